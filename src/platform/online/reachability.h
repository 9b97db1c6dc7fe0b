#pragma once
// Reachability: whether this machine could reach the internet, as the operating system sees it:
// a default route (IPv4 or IPv6) through an interface that is up and not loopback. It says
// nothing of whether a given server answers; it costs no network traffic.
//
// A thread reads the system's tables at an interval; the frame thread reads the cached answer.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace vellaby {

class Reachability {
 public:
  /// What is asked of the system each poll; the default reads /proc/net and the interfaces.
  using Probe = std::function<bool()>;

  /// Probes once at once (so the first frame already knows), then every `pollSeconds`.
  explicit Reachability(double pollSeconds, Probe probe = {});
  ~Reachability();
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

  /// The last answer; cheap, for any frame.
  bool IsReachable() const { return reachable_.load(std::memory_order_relaxed); }
  /// How many polls have run (the first one included).
  int polls() const { return polls_.load(); }

  /// The system's answer now (blocking, a few file reads).
  static bool ProbeSystem();
  /// Whether the route tables (the text of /proc/net/route and /proc/net/ipv6_route) hold a
  /// default route through one of `upInterfaces`.
  static bool HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                              const std::set<std::string>& upInterfaces);

 private:
  void Run(double pollSeconds);

  Probe probe_;
  std::atomic<bool> reachable_{false};
  std::atomic<int> polls_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
#ifdef __EMSCRIPTEN__
  long interval_ = 0;  // the page's timer in place of the thread
#endif
};

}  // namespace vellaby
