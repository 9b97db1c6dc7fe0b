#pragma once
// LoopbackRedirect: the listener on 127.0.0.1 that the browser is sent back to at the end of an
// OAuth sign-in (a loopback redirect URI, as installed apps use). It answers the browser with a
// short page and hands over the redirect's query (code and state, or error).

#include <atomic>
#include <cstddef>
#include <map>
#include <string>

namespace vellaby {

class LoopbackRedirect {
 public:
  struct Result {
    bool ok = false;
    /// Why no redirect came, in words fit for the log.
    std::string error;
    /// The redirect's query, decoded.
    std::map<std::string, std::string> params;
  };

  LoopbackRedirect() = default;
  ~LoopbackRedirect();
  LoopbackRedirect(const LoopbackRedirect&) = delete;
  LoopbackRedirect& operator=(const LoopbackRedirect&) = delete;

  /// Listens on 127.0.0.1 and a free port (and on ::1 with the same port where it can); false,
  /// with `why`, when it cannot.
  bool Open(std::string* why);
  int port() const { return port_; }
  /// "http://127.0.0.1:<port>".
  std::string RedirectUri() const;
  /// Blocks until the browser comes back to the redirect URI with `state` and a code or an
  /// error, `seconds` pass, or `cancel` turns true. Requests for other paths (a favicon) are
  /// answered 404, and ones with another state (not this sign-in's) 400, and waiting goes on.
  Result Wait(double seconds, const std::string& state, const std::atomic<bool>& cancel);

  /// Decodes an application/x-www-form-urlencoded query.
  static std::map<std::string, std::string> ParseQuery(const std::string& query);

 private:
  int fd_ = -1;
  int fd6_ = -1;  // ::1 on the same port, when the machine has IPv6
  int port_ = 0;
  static constexpr size_t kMaxClients = 16;
};

}  // namespace vellaby
