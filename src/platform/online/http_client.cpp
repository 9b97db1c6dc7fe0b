/*
 * Carries HTTP requests on one background thread that drives a libcurl multi handle, and brings
 * results back through the frame queue. Send puts a Job in incoming and wakes the thread; Run
 * moves it to waiting, Start turns it into a Transfer in active, and Collect passes the finished
 * one to Finish, which posts the completion. A refused request goes from Start straight to Finish.
 * The mutex guards incoming and stop; waiting and active belong to the worker thread until it is
 * joined.
 */
#include "platform/online/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/online/http_url.h"

namespace vellaby {
using http_detail::IsLoopbackHost;
using http_detail::SplitUrl;
using http_detail::UrlParts;
namespace {

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Seconds(double s) { return fmt::format("{:g} s", s); }

struct Job {
  HttpRequest request;
  std::weak_ptr<void> owner;
  HttpClient::Done done;
};

// curl keeps raw pointers to this object and to the request body inside it, so it stays at one
// heap address until Release.
struct Transfer {
  Job job;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  std::vector<std::pair<std::string, std::string>> replyHeaders;
  size_t cap = 0;
  double timeout = 0;
  bool tooLarge = false;
  std::string method, host;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // With a cap of 10 and 8 bytes held, 2 more fit and 3 are refused. tooLarge records the reason,
  // since curl itself reports only a write error.
  if (t->body.size() + n > t->cap) {
    t->tooLarge = true;
    return 0;  // curl ends the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

size_t WriteHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string_view line(data, n);
  // A new status line (an interim reply, or none yet) starts a new set of fields.
  if (line.rfind("HTTP/", 0) == 0) {
    t->replyHeaders.clear();
    return n;
  }
  size_t colon = line.find(':');
  // Lines without a colon, such as the blank one that ends the headers, and fields past the
  // hundredth are skipped; returning n keeps the transfer going.
  if (colon == std::string_view::npos || t->replyHeaders.size() >= 100) return n;
  std::string name(line.substr(0, colon));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
    value.remove_suffix(1);
  t->replyHeaders.emplace_back(std::move(name), std::string(value.substr(0, 8192)));
  return n;
}

std::string Describe(CURLcode code, const Transfer& t) {
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    return fmt::format("reply larger than {} bytes", t.cap);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "timed out after " + Seconds(t.timeout);
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR: return "connection closed mid-reply";
    case CURLE_GOT_NOTHING: return "connection closed without a reply";
    case CURLE_COULDNT_CONNECT: return "could not connect";
    case CURLE_COULDNT_RESOLVE_HOST: return "host not found";
    case CURLE_PEER_FAILED_VERIFICATION: return "TLS: the server's certificate did not verify";
    default: return curl_easy_strerror(code);
  }
}

}  // namespace

// The backend's own reading of a URL (see http_url.h).
namespace http_detail {
bool SplitUrl(const std::string& url, UrlParts* out) {
  CURLU* u = curl_url();
  if (!u) return false;
  // With no flags set, curl refuses a URL that lacks a scheme. A part the URL leaves out, such as
  // the port, keeps what out already held.
  bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  auto part = [&](CURLUPart which, std::string* into) {
    char* text = nullptr;
    if (curl_url_get(u, which, &text, 0) == CURLUE_OK && text) *into = text;
    curl_free(text);
  };
  if (ok) {
    part(CURLUPART_SCHEME, &out->scheme);
    part(CURLUPART_HOST, &out->host);
    part(CURLUPART_PORT, &out->port);
  }
  curl_url_cleanup(u);
  return ok && !out->host.empty();
}
}  // namespace http_detail

struct HttpClient::Worker {
  MainThreadQueue& queue;
  HttpClientOptions options;
  CURLM* multi = nullptr;

  mutable std::mutex mutex;
  std::deque<Job> incoming;  // guarded by mutex
  bool stop = false;         // guarded by mutex
  std::atomic<size_t> inFlight{0};

  // Worker-thread only (and the destructor, after the join).
  std::deque<Job> waiting;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
  std::thread thread;

  Worker(MainThreadQueue& q, HttpClientOptions o) : queue(q), options(o) {
    GlobalInitOnce();
    multi = curl_multi_init();
    assert(multi && "curl_multi_init failed");
    thread = std::thread([this] { Run(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    // Ends a poll in progress, so the join need not wait out its timeout. After the join the
    // worker thread no longer touches the containers.
    curl_multi_wakeup(multi);
    thread.join();
    for (auto& [easy, t] : active) Release(*t);
    active.clear();  // the abandoned completions go here, on the caller's thread
    waiting.clear();
    incoming.clear();
    curl_multi_cleanup(multi);
  }

  void Release(Transfer& t) {
    // The handle must leave multi before it is cleaned up, and the header list must outlast the
    // handle that points to it.
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.headers);
    t.easy = nullptr;
    t.headers = nullptr;
  }

  void Finish(Job job, HttpResponse response, const std::string& method, const std::string& host) {
    if (!response.ok())
      Log::Warning("HTTP {} {}: {}", method, host, response.Problem());
    auto done = std::move(job.done);
    auto owner = std::move(job.owner);
    // The owner is checked when the queue runs the step, not now, so a request whose owner has
    // gone by then ends without a call.
    queue.Post([owner = std::move(owner), done = std::move(done), response = std::move(response)] {
      if (!owner.expired() && done) done(response);
    });
    // Counted down after the post: at zero every completion has been queued, though it may not
    // have run.
    inFlight.fetch_sub(1);
  }

  void Start(Job job) {
    const HttpRequest& req = job.request;
    UrlParts parts;
    std::string host = SplitUrl(req.url, &parts) ? parts.host + (parts.port.empty() ? "" : ":" + parts.port) : "?";
    static const char* kMethods[] = {"GET", "POST", "PUT", "PATCH", "DELETE"};
    bool knownMethod = std::find(std::begin(kMethods), std::end(kMethods), req.method) != std::end(kMethods);
    std::string refusal;
    if (host == "?") refusal = "refused: not a URL";
    else if (!knownMethod) refusal = "refused: unknown method";
    else if (parts.scheme == "http" && !IsLoopbackHost(parts.host)) refusal = "refused: plain http to a remote host";
    else if (parts.scheme != "http" && parts.scheme != "https") refusal = "refused: not an http or https URL";
    if (!refusal.empty()) {
      // Copied out first, because req refers into the job about to be moved.
      std::string method = knownMethod ? req.method : "?";
      Finish(std::move(job), HttpResponse{0, {}, refusal, {}}, method, host);
      return;
    }

    auto t = std::make_unique<Transfer>();
    t->method = req.method;
    t->host = host;
    t->cap = req.maxReplyBytes ? req.maxReplyBytes : options.maxReplyBytes;
    t->timeout = req.timeoutSeconds > 0 ? req.timeoutSeconds : options.timeoutSeconds;
    t->job = std::move(job);
    CURL* e = curl_easy_init();
    t->easy = e;
    // The job has moved, so req no longer holds the request and r replaces it.
    const HttpRequest& r = t->job.request;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back as an ordinary reply; following it would reach an address the checks
    // above never saw.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Loopback requests go direct even if the environment names a proxy.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
    // Rounded up, so 0.0004 s becomes 1 ms; a truncated 0 would not set the limit asked for.
    auto ms = [](double s) { return static_cast<long>(std::ceil(s * 1000)); };
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms(t->timeout));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms(std::min(t->timeout, options.connectTimeoutSeconds)));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WriteHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (r.method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
      // POSTFIELDS makes the request a POST, and for other methods only the verb is replaced. The
      // explicit size lets a body contain zero bytes; curl does not copy the body, so r must
      // outlive the transfer.
      if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.c_str());
    }
    // No "Expect: 100-continue" wait on larger bodies: our peers answer at once.
    t->headers = curl_slist_append(t->headers, "Expect:");
    for (auto& [name, value] : r.headers)
      t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_multi_add_handle(multi, e);
    active.emplace(e, std::move(t));
  }

  void Collect() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = active.find(msg->easy_handle);
      if (it == active.end()) continue;
      std::unique_ptr<Transfer> t = std::move(it->second);
      active.erase(it);
      HttpResponse response;
      // Read before Release, since removing the handle invalidates msg. CURLE_OK means a complete
      // reply, whatever its status: a 404 takes this branch and keeps its body.
      CURLcode code = msg->data.result;
      if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        response.body = std::move(t->body);
        response.headers = std::move(t->replyHeaders);
      } else {
        response.error = Describe(code, *t);
      }
      Release(*t);
      Finish(std::move(t->job), std::move(response), t->method, t->host);
    }
  }

  void Run() {
    for (;;) {
      {
        // The lock covers only this hand-over, so Send does not wait while transfers run.
        std::lock_guard lock(mutex);
        if (stop) return;
        while (!incoming.empty()) {
          waiting.push_back(std::move(incoming.front()));
          incoming.pop_front();
        }
      }
      // A maxParallel of 0 or less counts as 1, or nothing would ever start. With a limit of 2 and
      // three jobs, the third waits until Collect frees a slot.
      while (!waiting.empty() && static_cast<int>(active.size()) < std::max(1, options.maxParallel)) {
        Job job = std::move(waiting.front());
        waiting.pop_front();
        Start(std::move(job));
      }
      int running = 0;
      curl_multi_perform(multi, &running);
      Collect();
      // A slot came free while jobs are waiting, so go round again rather than sleep.
      if (!waiting.empty() && static_cast<int>(active.size()) < std::max(1, options.maxParallel)) continue;
      // A wakeup sent before this call still ends it at once, so a request queued since the lock
      // was released does not sit until the timeout.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }
};

HttpClient::HttpClient(MainThreadQueue& frameQueue, HttpClientOptions options)
    : queue_(frameQueue), options_(options) {}

HttpClient::~HttpClient() = default;

HttpClient::Worker& HttpClient::TheWorker() {
  // The acquire pairs with the release below, so a thread that sees the pointer also sees a fully
  // built worker and can skip the mutex. The second check, under the mutex, keeps two first
  // callers from building two workers.
  if (Worker* w = started_.load(std::memory_order_acquire)) return *w;
  std::lock_guard lock(workerMutex_);
  if (!worker_) {
    worker_ = std::make_unique<Worker>(queue_, options_);
    started_.store(worker_.get(), std::memory_order_release);
  }
  return *worker_;
}

void HttpClient::Send(HttpRequest request, const RequestOwner& owner, Done done) {
  Worker& worker = TheWorker();
  // Counted before the worker can see the job; otherwise Finish could subtract first and wrap the
  // unsigned count.
  worker.inFlight.fetch_add(1);
  {
    std::lock_guard lock(worker.mutex);
    worker.incoming.push_back(Job{std::move(request), owner.Watch(), std::move(done)});
  }
  curl_multi_wakeup(worker.multi);
}

size_t HttpClient::InFlight() const {
  // Reads started_ instead of calling TheWorker, so asking does not start the thread.
  const Worker* w = started_.load(std::memory_order_acquire);
  return w ? w->inFlight.load() : 0;
}

}  // namespace vellaby
