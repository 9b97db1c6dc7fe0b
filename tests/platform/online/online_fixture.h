#pragma once
// Peers on loopback for the online clients: a local HTTP server that records what it is sent and
// answers as a test says, a child process (firebase-server, openssl s_server), and a pump that
// runs the frame thread's queue until a condition holds.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/main_thread.h"

namespace vellaby::test {

/// Drains `queue` until `done()` holds or `seconds` of real time pass; returns done().
inline bool PumpUntil(MainThreadQueue& queue, const std::function<bool()>& done, double seconds = 10) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    if (queue.Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

struct Recorded {
  std::string method, path, body;
  httplib::Params params;
  std::string Param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? "" : it->second;
  }
};

/// An HTTP server on 127.0.0.1 and a free port, on its own thread; routes are added before Start.
class LocalServer {
 public:
  LocalServer() = default;
  ~LocalServer() { Stop(); }

  httplib::Server& server() { return server_; }

  /// Handlers record every request through this.
  void Record(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    requests_.push_back({req.method, req.path, req.body, req.params});
  }
  std::vector<Recorded> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  /// Records every request to any path, then hands it to `handler`.
  void Answer(std::function<void(const httplib::Request&, httplib::Response&)> handler) {
    auto h = [this, handler](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      handler(req, res);
    };
    server_.Get(".*", h);
    server_.Post(".*", h);
    server_.Put(".*", h);
  }

  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0) << "no free loopback port";
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the listening loop is running would be missed, and the join would hang.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    ReleaseWaits();
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  /// For a handler that must hang: waits up to `seconds`, or until the server stops.
  void Wait(double seconds) {
    std::unique_lock lock(mutex_);
    waitCv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return released_; });
  }
  void ReleaseWaits() {
    std::lock_guard lock(mutex_);
    released_ = true;
    waitCv_.notify_all();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable waitCv_;
  bool released_ = false;
  std::vector<Recorded> requests_;
};

/// A child process with its standard input and output on pipes; standard input is closed and
/// the process ended when this goes.
class ChildProcess {
 public:
  /// Starts `argv` (argv[0] searched on PATH) with `env` added to the environment; false when
  /// it could not be started.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  ~ChildProcess() { Stop(); }
  /// The next line of its output, without the newline; nothing when none comes within `seconds`
  /// or the output ends.
  std::optional<std::string> ReadLine(double seconds);
  /// Writes `text` to its standard input, then closes it when `close`.
  bool Write(const std::string& text, bool close);
  void Stop();

 private:
  int pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffered_;
};

/// An ID token of the form the account service issues (unsigned here): `label` rides along as
/// its "label" claim so tests can tell tokens apart; `aud`/`iss` name `project` when given.
inline std::string IdTokenFor(const std::string& label, const std::string& uid = "u1", double exp = 4102444800,
                              const std::string& project = {}) {
  auto b64url = [](const std::string& in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    int val = 0, bits = -6;
    for (unsigned char c : in) {
      val = (val << 8) + c;
      bits += 8;
      while (bits >= 0) {
        out.push_back(a[(val >> bits) & 0x3F]);
        bits -= 6;
      }
    }
    if (bits > -6) out.push_back(a[((val << 8) >> (bits + 8)) & 0x3F]);
    return out;
  };
  Json claims = {{"label", label}, {"user_id", uid}, {"sub", uid}, {"exp", exp}};
  if (!project.empty()) {
    claims["aud"] = project;
    claims["iss"] = "https://securetoken.google.com/" + project;
  }
  return b64url(R"({"alg":"none","typ":"JWT"})") + "." + b64url(claims.dump()) + ".";
}

/// Whether `program` is on PATH.
bool OnPath(const std::string& program);

}  // namespace vellaby::test
