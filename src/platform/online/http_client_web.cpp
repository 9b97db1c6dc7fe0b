// HttpClient in a page: the browser's fetch carries the requests (there is no curl and no
// thread); completions come back through the main-thread queue as on the desktop. The browser
// verifies TLS itself. What it does not let a page do: refuse a redirect (it follows them, within
// the same rules of origin) or cap a reply while it arrives (the cap is checked once it is in).
#include "platform/online/http_client.h"

#include <emscripten/fetch.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>

#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/online/http_url.h"

namespace vellaby {
using http_detail::IsLoopbackHost;
using http_detail::SplitUrl;
using http_detail::UrlParts;
namespace {

std::string Seconds(double s) { return fmt::format("{:g} s", s); }

}  // namespace

// The backend's own reading of a URL (see http_url.h).
namespace http_detail {
// scheme://[user@]host[:port][/...]; an IPv6 host keeps its brackets, as curl gives it.
bool SplitUrl(const std::string& url, UrlParts* out) {
  size_t colon = url.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  size_t begin = colon + 3;
  size_t stop = url.find_first_of("/?#", begin);
  std::string authority = url.substr(begin, stop == std::string::npos ? std::string::npos : stop - begin);
  if (size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  std::string host = authority, port;
  // A bracketed IPv6 host has colons of its own, so the port is looked for only after the ']':
  // "[::1]:8080" gives "[::1]" and "8080".
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    host = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return false;
      port = authority.substr(close + 2);
    }
  } else if (size_t c = authority.rfind(':'); c != std::string::npos) {
    host = authority.substr(0, c);
    port = authority.substr(c + 1);
  }
  for (char ch : port)
    if (ch < '0' || ch > '9') return false;
  for (char& ch : host) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  out->scheme = scheme;
  out->host = host;
  out->port = port;
  return !host.empty();
}
}  // namespace http_detail

struct HttpClient::Worker {
  MainThreadQueue& queue;
  HttpClientOptions options;
  // Counts requests from Send until Finish, both waiting and running; onTheWire counts only
  // fetches that have started.
  size_t inFlight = 0;
  std::deque<std::function<void()>> waiting;  // requests past the parallel limit
  int onTheWire = 0;
  // Fetches outlive a client that is destroyed while they run: they check this first.
  std::shared_ptr<Worker*> self = std::make_shared<Worker*>(this);

  struct Transfer;
  static void Completed(emscripten_fetch_t* fetch);

  Worker(MainThreadQueue& q, HttpClientOptions o) : queue(q), options(o) {}
  ~Worker() { *self = nullptr; }

  // Ends a request, refused or completed: logs a failure, posts the completion and takes the
  // request out of inFlight. The owner is checked when the posted step runs, not here, since it
  // may go away while the step waits in the queue.
  void Finish(std::weak_ptr<void> owner, HttpClient::Done done, HttpResponse response,
              const std::string& method, const std::string& host) {
    if (!response.ok()) Log::Warning("HTTP {} {}: {}", method, host, response.Problem());
    queue.Post([owner = std::move(owner), done = std::move(done), response = std::move(response)] {
      if (!owner.expired() && done) done(response);
    });
    --inFlight;
  }

  // Called after a request is queued and after a slot frees, which together keep the queue moving.
  // A limit of 0 or less counts as 1; otherwise nothing would ever start.
  void StartWaiting() {
    while (!waiting.empty() && onTheWire < std::max(1, options.maxParallel)) {
      auto start = std::move(waiting.front());
      waiting.pop_front();
      start();
    }
  }
};

// What one fetch keeps while it runs; freed by its completion.
struct HttpClient::Worker::Transfer {
  std::weak_ptr<HttpClient::Worker*> worker;
  HttpRequest request;
  std::weak_ptr<void> owner;
  HttpClient::Done done;
  std::string host;
  size_t cap = 0;
  double timeout = 0;
  std::chrono::steady_clock::time_point started;
  std::vector<std::string> headerText;  // the request's headers, alive while the fetch runs
  std::vector<const char*> headerPointers;
};

// Serves as both onsuccess and onerror, so it sorts the outcomes itself: any status other than 0,
// 404 included, counts as a reply. Taking userData into a unique_ptr frees the Transfer on each
// way out.
void HttpClient::Worker::Completed(emscripten_fetch_t* fetch) {
  std::unique_ptr<Transfer> t(static_cast<Transfer*>(fetch->userData));
  HttpResponse response;
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t->started).count();
  if (fetch->status == 0) {
    // Status 0 carries no reason, so elapsed time decides: with a 15 s limit, a failure after 14.7
    // s or more is called a timeout. The 2% margin covers a timer that fires slightly early.
    response.error = took >= t->timeout * 0.98 ? "timed out after " + Seconds(t->timeout)
                                                : "could not connect (or the browser refused the request)";
  } else if (static_cast<size_t>(fetch->numBytes) > t->cap) {
    // The status stays 0 and the body empty, so a caller sees no part of an oversized reply; one
    // of exactly `cap` bytes is accepted.
    response.error = fmt::format("reply larger than {} bytes", t->cap);
  } else {
    response.status = fetch->status;
    response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    size_t length = emscripten_fetch_get_response_headers_length(fetch);
    std::string raw(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size());
    if (char** pairs = emscripten_fetch_unpack_response_headers(raw.c_str())) {
      // The unpacked list alternates names and values and ends with a null. At most 100 fields are
      // kept, each value cut to 8192 bytes; names are lowered because Header() lowers only the
      // name it is asked for.
      for (char** p = pairs; p[0] && p[1] && response.headers.size() < 100; p += 2) {
        std::string name = p[0];
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = p[1];
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
          value.pop_back();
        response.headers.emplace_back(std::move(name), value.substr(0, 8192));
      }
      emscripten_fetch_free_unpacked_response_headers(pairs);
    }
  }
  emscripten_fetch_close(fetch);
  auto alive = t->worker.lock();
  if (!alive || !*alive) return;  // the client is gone: its completions are dropped
  Worker& w = **alive;
  // The slot is given back before StartWaiting, which would otherwise still count this fetch
  // against the limit.
  --w.onTheWire;
  w.Finish(std::move(t->owner), std::move(t->done), std::move(response), t->request.method, t->host);
  w.StartWaiting();
}

HttpClient::HttpClient(MainThreadQueue& frameQueue, HttpClientOptions options)
    : queue_(frameQueue), options_(options), worker_(std::make_unique<Worker>(frameQueue, options)) {}

HttpClient::~HttpClient() = default;

void HttpClient::Send(HttpRequest request, const RequestOwner& owner, Done done) {
  Worker& w = *worker_;
  // Counted before any check, because Finish subtracts one for refused requests too.
  ++w.inFlight;
  UrlParts parts;
  std::string host = SplitUrl(request.url, &parts) ? parts.host + (parts.port.empty() ? "" : ":" + parts.port) : "?";
  static const char* kMethods[] = {"GET", "POST", "PUT", "PATCH", "DELETE"};
  bool knownMethod = std::find(std::begin(kMethods), std::end(kMethods), request.method) != std::end(kMethods);
  std::string refusal;
  if (host == "?") refusal = "refused: not a URL";
  else if (!knownMethod) refusal = "refused: unknown method";
  else if (parts.scheme == "http" && !IsLoopbackHost(parts.host)) refusal = "refused: plain http to a remote host";
  else if (parts.scheme != "http" && parts.scheme != "https") refusal = "refused: not an http or https URL";
  if (!refusal.empty()) {
    // A refusal also goes through the queue, so `done` never runs inside Send. An unknown method
    // is logged as "?", which keeps arbitrary caller text out of the log.
    w.Finish(owner.Watch(), std::move(done), HttpResponse{0, {}, refusal, {}}, knownMethod ? request.method : "?", host);
    return;
  }
  auto t = std::make_unique<Worker::Transfer>();
  t->worker = w.self;
  t->host = host;
  t->cap = request.maxReplyBytes ? request.maxReplyBytes : options_.maxReplyBytes;
  t->timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : options_.timeoutSeconds;
  t->owner = owner.Watch();
  t->done = std::move(done);
  t->request = std::move(request);
  // std::function needs a copyable callable, so the Transfer waits in a shared_ptr. When its turn
  // comes it is moved to a plain heap object that the fetch carries as userData and Completed
  // frees.
  w.waiting.push_back([t = std::shared_ptr<Worker::Transfer>(t.release()), &w]() mutable {
    auto* tr = new Worker::Transfer(std::move(*t));
    for (auto& [name, value] : tr->request.headers) {
      tr->headerText.push_back(name);
      tr->headerText.push_back(value);
    }
    // Pointers are taken only once headerText is full: growing it could move the strings and leave
    // earlier pointers dangling. The null ends the name, value, name, value list.
    for (auto& s : tr->headerText) tr->headerPointers.push_back(s.c_str());
    tr->headerPointers.push_back(nullptr);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", tr->request.method.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // Rounded up so that a tiny limit such as 0.0004 s becomes 1 ms; 0 would mean no limit.
    attr.timeoutMSecs = static_cast<unsigned long>(std::ceil(tr->timeout * 1000));
    attr.requestHeaders = tr->headerPointers.data();
    if (tr->request.method != "GET") {
      attr.requestData = tr->request.body.data();
      attr.requestDataSize = tr->request.body.size();
    }
    attr.userData = tr;
    attr.onsuccess = Worker::Completed;
    attr.onerror = Worker::Completed;
    tr->started = std::chrono::steady_clock::now();
    ++w.onTheWire;
    emscripten_fetch(&attr, tr->request.url.c_str());
  });
  w.StartWaiting();
}

size_t HttpClient::InFlight() const { return worker_->inFlight; }

}  // namespace vellaby
