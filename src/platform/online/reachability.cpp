#include "platform/online/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

namespace vellaby {
namespace {

std::vector<std::vector<std::string>> Rows(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string f; fields >> f;) row.push_back(std::move(f));
    if (!row.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

[[maybe_unused]] std::string ReadAll(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr unsigned kRouteUp = 0x1;  // RTF_UP

}  // namespace

bool Reachability::HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                                   const std::set<std::string>& upInterfaces) {
  // /proc/net/route: "Iface Destination Gateway Flags RefCnt Use Metric Mask ...", hex fields,
  // after one heading line.
  auto v4 = Rows(ipv4Routes);
  for (size_t i = 1; i < v4.size(); ++i) {
    const auto& r = v4[i];
    if (r.size() < 8) continue;
    unsigned long flags = std::strtoul(r[3].c_str(), nullptr, 16);
    if (r[1] == "00000000" && r[7] == "00000000" && (flags & kRouteUp) && upInterfaces.count(r[0])) return true;
  }
  // /proc/net/ipv6_route: "dest destlen src srclen nexthop metric refcnt use flags iface", no
  // heading. The default route is ::/0; the kernel's unreachable ::/0 entry sits on "lo".
  for (const auto& r : Rows(ipv6Routes)) {
    if (r.size() < 10) continue;
    unsigned long flags = std::strtoul(r[8].c_str(), nullptr, 16);
    if (r[0] == std::string(32, '0') && r[1] == "00" && (flags & kRouteUp) && upInterfaces.count(r[9])) return true;
  }
  return false;
}

bool Reachability::ProbeSystem() {
#ifdef __EMSCRIPTEN__
  // In a page the browser knows: navigator.onLine is false only when no network is up at all.
  return EM_ASM_INT({ return (typeof navigator == 'undefined' || navigator.onLine) ? 1 : 0; }) != 0;
#else
  std::set<std::string> up;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      unsigned flags = a->ifa_flags;
      if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK) && a->ifa_name) up.insert(a->ifa_name);
    }
    ::freeifaddrs(list);
  }
  if (up.empty()) return false;
  return HasDefaultRoute(ReadAll("/proc/net/route"), ReadAll("/proc/net/ipv6_route"), up);
#endif
}

Reachability::Reachability(double pollSeconds, Probe probe) : probe_(probe ? std::move(probe) : Probe(&ProbeSystem)) {
  reachable_ = probe_();
  polls_ = 1;
#ifdef __EMSCRIPTEN__
  // No threads in the page: the browser's timer polls between frames.
  interval_ = emscripten_set_interval(
      [](void* self) {
        auto* r = static_cast<Reachability*>(self);
        r->reachable_ = r->probe_();
        ++r->polls_;
      },
      (pollSeconds > 0 ? pollSeconds : 1) * 1000.0, this);
#else
  thread_ = std::thread([this, pollSeconds] { Run(pollSeconds); });
#endif
}

Reachability::~Reachability() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
#ifdef __EMSCRIPTEN__
  emscripten_clear_interval(interval_);
#else
  thread_.join();
#endif
}

void Reachability::Run(double pollSeconds) {
  auto interval = std::chrono::duration<double>(pollSeconds > 0 ? pollSeconds : 1);
  std::unique_lock lock(mutex_);
  // False means the interval ran out and it is time to poll; true means stop. The flag is tested
  // before sleeping, so a stop set during a probe ends the loop at once.
  while (!wake_.wait_for(lock, interval, [this] { return stop_; })) {
    // The probe runs unlocked, so the destructor can set the flag meanwhile; its join still waits
    // for that probe to end.
    lock.unlock();
    reachable_ = probe_();
    ++polls_;
    lock.lock();
  }
}

}  // namespace vellaby
