#pragma once
// HttpClient: the one way the game talks HTTP. Requests run on a worker thread that owns its
// curl handles; completions come back on the frame thread through the main-thread queue, and
// only while the owner that asked still lives.
//
// What it guarantees, whatever a caller asks:
//  - TLS peer and host verification stay on; plain http is refused except to a loopback host,
//    so a token never crosses the network in the clear;
//  - redirects are not followed (a reply names its own host, never another's);
//  - every request ends: a total timeout, and a cap on the reply's size;
//  - the log gets the method, the host and the status of a request that failed, and nothing of
//    its path, query, headers or bodies (they carry tokens, codes and the player's record).

#include <cstddef>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/main_thread.h"

namespace vellaby {

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT, PATCH or DELETE
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  /// Total time allowed, in seconds; 0 takes the client's.
  double timeoutSeconds = 0;
  /// The largest reply body accepted, in bytes; 0 takes the client's.
  size_t maxReplyBytes = 0;
};

struct HttpResponse {
  /// The HTTP status; 0 when no complete reply came.
  int status = 0;
  std::string body;
  /// Empty when a whole reply came (whatever its status); else why not, in words fit for the log.
  std::string error;
  /// The reply's header fields, names in lower case, in the order they came.
  std::vector<std::pair<std::string, std::string>> headers;

  /// The value of header `name` (any case), or empty when the reply has none.
  std::string Header(std::string_view name) const;

  bool ok() const { return error.empty() && status >= 200 && status < 300; }
  /// "status 500", "timed out after 2 s", ...: what went wrong, or empty when ok().
  std::string Problem() const;
};

/// Held by whoever sends requests; completions of an owner that is gone (or Reset) are dropped.
/// Frame-thread only, like the completions it guards.
class RequestOwner {
 public:
  RequestOwner() : alive_(std::make_shared<char>()) {}
  RequestOwner(const RequestOwner&) = delete;
  RequestOwner& operator=(const RequestOwner&) = delete;
  /// Drops every completion still to come for this owner.
  void Reset() { alive_ = std::make_shared<char>(); }
  std::weak_ptr<void> Watch() const { return alive_; }
  /// Runs `step` on the frame thread at a coming drain of `queue`, unless this owner is gone.
  void Later(MainThreadQueue& queue, std::function<void()> step) const {
    queue.Post([watch = Watch(), step = std::move(step)] {
      if (!watch.expired()) step();
    });
  }

 private:
  std::shared_ptr<char> alive_;
};

struct HttpClientOptions {
  double timeoutSeconds = 15;
  double connectTimeoutSeconds = 10;
  size_t maxReplyBytes = 4 * 1024 * 1024;
  /// How many requests may be on the wire at once; more wait their turn.
  int maxParallel = 8;
};

class HttpClient {
 public:
  using Done = std::function<void(const HttpResponse&)>;

  /// Completions are posted to `frameQueue`, which must outlive this client.
  explicit HttpClient(MainThreadQueue& frameQueue, HttpClientOptions options = {});
  /// Stops the worker at once: requests on the wire are abandoned and their completions dropped.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Thread-safe; returns at once. `done` runs later on the frame thread, exactly once, unless
  /// `owner` is gone by then or this client is destroyed first.
  void Send(HttpRequest request, const RequestOwner& owner, Done done);

  /// Requests sent whose completion has not been posted yet.
  size_t InFlight() const;
  const HttpClientOptions& options() const { return options_; }
  /// Where completions go; services built on this client post their own answers there too, so
  /// that no completion ever runs inside the call that asked for it.
  MainThreadQueue& frameQueue() const { return queue_; }

  /// "host" or "host:port" of `url`, for log lines; "?" when it has none.
  static std::string HostOf(const std::string& url);
  /// Whether `url`'s host is 127.0.0.0/8, ::1 or localhost.
  static bool IsLoopbackUrl(const std::string& url);
  /// Percent-encodes every byte outside the unreserved set (RFC 3986).
  static std::string Escape(std::string_view text);
  /// key=value&... with both sides escaped, for query strings and form bodies.
  static std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

 private:
  struct Worker;
  /// The worker, started by the first request: a run that sends none (the online settings
  /// empty) never loads the HTTP library nor starts its thread.
  Worker& TheWorker();
  MainThreadQueue& queue_;
  HttpClientOptions options_;
  std::mutex workerMutex_;
  std::unique_ptr<Worker> worker_;
  std::atomic<Worker*> started_{nullptr};
};

}  // namespace vellaby
