/*
 * Sends reads and writes to the database as HTTP requests and keeps unusable ones from going out.
 * A call first checks the configuration, the key or path and the JSON text, then obtains a token
 * through WithToken, builds its address with UrlFor and sends under owner_. Refusals are queued
 * for the frame thread, so a caller's callback does not run inside the call that was refused.
 * SetRawJsonValue and StartWrite share the slots in writes_ to keep one write per key on the wire;
 * the versioned calls and SetAt go around those slots.
 */
#include "platform/online/realtime_database.h"

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/online/firebase_auth.h"
#include "platform/online/reply_json.h"

namespace vellaby {
namespace {

constexpr size_t kMaxKeyBytes = 768;

// Returns the raw text after "name=" in the first matching pair: for "x=1&ns=demo" and "ns" it
// gives "demo". The comparison starts at the beginning of a pair, so "xns=demo" does not match.
// Nothing is percent-decoded, and an absent name gives an empty string.
std::string QueryParam(const std::string& query, const std::string& name) {
  size_t at = 0;
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    std::string_view pair(query.data() + at, end - at);
    if (pair.substr(0, name.size() + 1) == name + "=") return std::string(pair.substr(name.size() + 1));
    at = end + 1;
  }
  return {};
}

/// The scheme and host of `url` (with its port), for a log line: a user, password, path or query
/// may carry a secret and is left out.
std::string Origin(const std::string& url) {
  size_t scheme = url.find("://");
  size_t hostAt = scheme == std::string::npos ? 0 : scheme + 3;
  size_t end = url.find_first_of("/?#", hostAt);
  std::string authority = url.substr(hostAt, end == std::string::npos ? std::string::npos : end - hostAt);
  if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  return url.substr(0, hostAt) + authority;
}

}  // namespace

// With no URL configured, problem_ stays empty and enabled() is false through the settings alone.
// A URL that is set but unusable fills problem_, which turns enabled() off as well.
RealtimeDatabase::RealtimeDatabase(HttpClient& http, OnlineSettings::Database settings, FirebaseAuth* auth)
    : http_(http), settings_(std::move(settings)), auth_(auth) {
  if (!settings_.enabled()) return;
  const std::string& url = settings_.url;
  size_t q = url.find('?');
  base_ = url.substr(0, q);
  std::string query = q == std::string::npos ? "" : url.substr(q + 1);
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
  bool https = base_.rfind("https://", 0) == 0;
  bool plain = base_.rfind("http://", 0) == 0;
  bool loopback = HttpClient::IsLoopbackUrl(base_);
  if (!https && !plain) problem_ = "the database URL is not an http or https URL";
  else if (plain && !loopback) {
    problem_ = "the database URL is plain http to a remote host";
    Log::Warning("Realtime Database: the address {} is refused because it is not https (plain http "
                 "would carry the player's sign-in token and save in the clear); nothing is sent",
                 Origin(base_));
  }
  // A remote address gets no namespace_, so an ns in its query is not passed on.
  if (loopback) namespace_ = QueryParam(query, "ns");
}

bool RealtimeDatabase::IsValidKey(std::string_view key, std::string* why) {
  auto no = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (key.empty()) return no("it is empty");
  // The limit counts bytes, not characters: 384 letters of two UTF-8 bytes each just fit, and one
  // more is refused.
  if (key.size() > kMaxKeyBytes) return no(fmt::format("it is longer than {} bytes", kMaxKeyBytes));
  // The bytes are read as unsigned so that those of non-ASCII UTF-8 text, 0x80 and up, do not turn
  // negative and fail the control-character test.
  for (unsigned char c : key) {
    if (c < 0x20 || c == 0x7f) return no("it contains a control character");
    switch (c) {
      case '.': case '$': case '#': case '[': case ']': case '/':
        return no(fmt::format("it contains \"{}\"", static_cast<char>(c)));
      default: break;
    }
  }
  return true;
}

bool RealtimeDatabase::IsValidPath(std::string_view path, std::string* why) {
  if (path.empty()) {
    if (why) *why = "it is empty";
    return false;
  }
  // Each piece between slashes has to pass IsValidKey by itself, so the byte limit applies per
  // piece. A leading, trailing or doubled slash makes an empty piece, and "users//abc" is refused
  // with "it is empty".
  size_t at = 0;
  for (;;) {
    size_t slash = path.find('/', at);
    std::string_view segment = path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
    if (!IsValidKey(segment, why)) return false;
    if (slash == std::string_view::npos) return true;
    at = slash + 1;
  }
}

std::string RealtimeDatabase::UrlFor(const std::string& key, const std::string& idToken, bool silent) const {
  // Each segment of a path is escaped on its own, so "users/abc" stays a path.
  std::string escaped;
  size_t at = 0;
  for (;;) {
    size_t slash = key.find('/', at);
    escaped += HttpClient::Escape(std::string_view(key).substr(at, slash == std::string::npos ? std::string::npos : slash - at));
    if (slash == std::string::npos) break;
    escaped += "/";
    at = slash + 1;
  }
  // For "users/abc" with no token and silent set, on a remote database, this gives base_ followed
  // by "/users/abc.json?print=silent".
  std::string url = base_ + "/" + escaped + ".json";
  std::vector<std::pair<std::string, std::string>> query;
  if (!namespace_.empty()) query.emplace_back("ns", namespace_);
  // The token travels in the query, so the finished URL must not be written to a log.
  if (!idToken.empty()) query.emplace_back("auth", idToken);
  if (silent) query.emplace_back("print", "silent");
  if (!query.empty()) url += "?" + HttpClient::FormEncode(query);
  return url;
}

// True means the caller must stop and report the refusal itself; this only logs the reason. The
// word in `what` goes into the log line.
bool RealtimeDatabase::Refuse(const std::string& key, const char* what) {
  if (!enabled()) {
    // Said once: a game signed in without a database would otherwise say it at every save.
    if (!toldOff_) Log::Warning("Realtime Database: no usable database is configured; nothing is sent");
    toldOff_ = true;
    return true;
  }
  std::string why;
  if (!IsValidKey(key, &why)) {
    Log::Warning("Realtime Database: the key is not a valid database key ({}); the {} is not sent", why, what);
    return true;
  }
  return false;
}

bool RealtimeDatabase::RefusePath(const std::string& path, const char* what) {
  // Refuse returns at its own enabled() test here, so the path is not judged as a single key,
  // which its slashes would fail.
  if (!enabled()) return Refuse(path, what);
  std::string why;
  if (!IsValidPath(path, &why)) {
    Log::Warning("Realtime Database: the path is not a valid database path ({}); the {} is not sent", why, what);
    return true;
  }
  return false;
}

namespace {

/// The reason a request failed, with the database's own "error" text when the reply has one.
std::string FailureOf(const HttpResponse& r) {
  std::string problem = r.Problem();
  if (r.status >= 400) {
    // An error reply need not be JSON, so one that does not parse adds nothing and the basic
    // problem text stands.
    if (auto reply = ParseReplyJson(r.body, nullptr); reply && reply->is_object()) {
      auto it = reply->find("error");
      if (it != reply->end() && it->is_string()) problem += ": " + it->get<std::string>();
    }
  }
  return problem;
}

}  // namespace

void RealtimeDatabase::GetTagged(const std::string& path, TaggedReadDone done) {
  if (RefusePath(path, "read")) {
    owner_.Later(http_.frameQueue(), [done] {
      TaggedRead read;
      read.error = "refused";
      done(read);
    });
    return;
  }
  // Counted before the token is asked for, so TaggedInFlight also covers requests still waiting
  // for one.
  ++tagged_;
  WithToken([this, path, done = std::move(done)](const std::string& token) {
    HttpRequest req;
    req.url = UrlFor(path, token, false);
    req.headers = {{"X-Firebase-ETag", "true"}};
    http_.Send(std::move(req), owner_, [this, done](const HttpResponse& r) {
      // Lowered before `done` runs, so a callback that looks at TaggedInFlight no longer finds its
      // own request in it.
      --tagged_;
      TaggedRead read;
      read.status = r.status;
      if (!r.ok()) {
        read.error = FailureOf(r);
        done(read);
        return;
      }
      std::string why;
      auto value = ParseReplyJson(r.body, &why);
      read.etag = r.Header("etag");
      // A value without its ETag counts as a failed read, because PutIfMatch refuses an empty ETag
      // and the caller could not write back.
      if (!value || read.etag.empty()) {
        read.error = value ? "the reply carries no ETag" : "the reply is " + why;
        Log::Warning("Realtime Database: a versioned read failed: {}", read.error);
        done(read);
        return;
      }
      read.ok = true;
      // A JSON null means nothing is stored at the path. The read still succeeds and carries an
      // ETag, so a first write can be conditional too.
      read.snapshot.exists = !value->is_null();
      if (read.snapshot.exists) read.snapshot.rawJson = r.body;
      done(read);
    });
  });
}

void RealtimeDatabase::PutIfMatch(const std::string& path, std::string json, const std::string& etag,
                                  ConditionalDone done) {
  std::string why;
  // The checks run in turn and stop at the first failure, so one refused write logs one reason at
  // most and ends in the single exit below.
  bool refused = RefusePath(path, "write");
  if (!refused && !ParseReplyJson(json, &why)) {
    Log::Warning("Realtime Database: the value to write is {}; the write is not sent", why);
    refused = true;
  }
  if (!refused && etag.empty()) {
    // Never a blind write: without the version read there is nothing to make the write safe.
    Log::Warning("Realtime Database: a versioned write without an ETag is not sent");
    refused = true;
  }
  if (refused) {
    owner_.Later(http_.frameQueue(), [done] {
      ConditionalWrite w;
      w.outcome = ConditionalWrite::Outcome::Refused;
      w.error = "refused";
      done(w);
    });
    return;
  }
  ++tagged_;
  WithToken([this, path, etag, json = std::move(json), done = std::move(done)](const std::string& token) mutable {
    HttpRequest req;
    req.method = "PUT";
    req.url = UrlFor(path, token, false);
    req.headers = {{"Content-Type", "application/json"}, {"if-match", etag}, {"X-Firebase-ETag", "true"}};
    // The text is moved out, so this callback is good for a single call.
    req.body = std::move(json);
    http_.Send(std::move(req), owner_, [this, done](const HttpResponse& r) {
      --tagged_;
      ConditionalWrite w;
      w.status = r.status;
      w.etag = r.Header("etag");
      if (r.ok()) {
        w.outcome = ConditionalWrite::Outcome::Written;
      } else if (r.error.empty() && r.status == 412) {
        w.outcome = ConditionalWrite::Outcome::Conflict;
        // A conflict whose body does not parse is still a Conflict but leaves `current` unset, so
        // callers have to test it before merging.
        if (auto value = ParseReplyJson(r.body, nullptr)) {
          DataSnapshot now;
          now.exists = !value->is_null();
          if (now.exists) now.rawJson = r.body;
          w.current = now;
        }
      } else {
        w.error = FailureOf(r);
      }
      done(w);
    });
  });
}

void RealtimeDatabase::WithToken(std::function<void(const std::string&)> use) {
  // Without an auth object `use` runs at once, inside this call, with an empty token, and UrlFor
  // then leaves out the auth parameter.
  if (!auth_) {
    use({});
    return;
  }
  // The token may arrive after this database is gone. `use` holds a bare `this`, so the watch on
  // owner_ is tested first and a late token is dropped.
  auth_->WithIdToken([watch = owner_.Watch(), use = std::move(use)](const std::string& token) {
    if (!watch.expired()) use(token);
  });
}

namespace {

/// "a/b/c" from a path's keys (each is checked, and escaped, where the path is used).
std::string JoinedPath(const std::vector<std::string>& path) {
  std::string joined;
  for (const std::string& key : path) joined += (joined.empty() ? "" : "/") + key;
  return joined;
}

/// A plain read's outcome from the database's reply.
DatabaseRead ReadOf(const HttpResponse& r) {
  DatabaseRead read;
  if (!r.ok()) {
    read.error = r.Problem();
    return read;
  }
  std::string why;
  auto value = ParseReplyJson(r.body, &why);
  if (!value) {
    read.error = "the reply is " + why;
    Log::Warning("Realtime Database: the reply to a read is {}", why);
    return read;
  }
  read.ok = true;
  // A stored null, or nothing at the key, gives ok with exists false and an empty rawJson.
  read.snapshot.exists = !value->is_null();
  if (read.snapshot.exists) read.snapshot.rawJson = r.body;
  return read;
}

}  // namespace

void RealtimeDatabase::GetValue(const std::string& key, ReadDone done) {
  if (Refuse(key, "read")) {
    owner_.Later(http_.frameQueue(), [done] { done(DatabaseRead{false, "refused", {}}); });
    return;
  }
  WithToken([this, key, done = std::move(done)](const std::string& token) {
    HttpRequest req;
    req.url = UrlFor(key, token, false);
    http_.Send(std::move(req), owner_, [done](const HttpResponse& r) { done(ReadOf(r)); });
  });
}

void RealtimeDatabase::SetRawJsonValue(const std::string& key, std::string json, WriteDone done) {
  auto refuse = [&] {
    if (done) owner_.Later(http_.frameQueue(), [done] { done(WriteOutcome::Refused); });
  };
  if (Refuse(key, "write")) return refuse();
  std::string why;
  if (!ParseReplyJson(json, &why)) {
    Log::Warning("Realtime Database: the value to write is {}; the write is not sent", why);
    return refuse();
  }
  // The slot is touched only after the checks, so a refused write neither creates one nor
  // displaces a write that is waiting.
  Slot& slot = writes_[key];
  if (slot.onTheWire) {
    // If A is on the wire and B waits, a new C takes B's place: B's callback gets Superseded, and
    // C is sent once A has its reply.
    if (slot.next && slot.next->done) {
      auto superseded = std::move(slot.next->done);
      owner_.Later(http_.frameQueue(), [superseded] { superseded(WriteOutcome::Superseded); });
    }
    slot.next = PendingWrite{std::move(json), std::move(done)};
    return;
  }
  StartWrite(key, PendingWrite{std::move(json), std::move(done)});
}

void RealtimeDatabase::StartWrite(const std::string& key, PendingWrite write) {
  // Set before the token is requested, so a second write made during that wait queues up instead
  // of overtaking this one.
  writes_[key].onTheWire = true;
  WithToken([this, key, write = std::move(write)](const std::string& token) mutable {
    HttpRequest req;
    req.method = "PUT";
    req.url = UrlFor(key, token, true);
    req.headers = {{"Content-Type", "application/json"}};
    req.body = std::move(write.json);
    http_.Send(std::move(req), owner_, [this, key, done = std::move(write.done)](const HttpResponse& r) {
      // The slot still counts as busy while `done` runs. A write to the same key made from inside
      // the callback therefore lands in `next` and is started below.
      if (done) done(r.ok() ? WriteOutcome::Written : WriteOutcome::Failed);
      // Looked up only after the callback, which may have changed the slot. A waiting write goes
      // out even if this one failed; the failed one is not sent again.
      auto it = writes_.find(key);
      if (it == writes_.end()) return;
      it->second.onTheWire = false;
      if (it->second.next) {
        PendingWrite next = std::move(*it->second.next);
        it->second.next.reset();
        StartWrite(key, std::move(next));
      } else {
        // Idle keys are removed, so the map holds only keys with a write under way.
        writes_.erase(it);
      }
    });
  });
}

size_t RealtimeDatabase::PendingWrites() const {
  size_t n = 0;
  // A key adds at most two, one on the wire and one waiting. Writes made by SetAt and PutIfMatch
  // are not in writes_ and are not counted.
  for (auto& [key, slot] : writes_) n += (slot.onTheWire ? 1 : 0) + (slot.next ? 1 : 0);
  return n;
}

void RealtimeDatabase::GetAt(const std::vector<std::string>& path, ReadDone done) {
  const std::string joined = JoinedPath(path);
  // An empty list joins to an empty path, which is refused, so it cannot turn into a read of the
  // whole database.
  if (RefusePath(joined, "read")) {
    owner_.Later(http_.frameQueue(), [done] { done(DatabaseRead{false, "refused", {}}); });
    return;
  }
  WithToken([this, joined, done = std::move(done)](const std::string& token) {
    HttpRequest req;
    req.url = UrlFor(joined, token, false);
    http_.Send(std::move(req), owner_, [done](const HttpResponse& r) { done(ReadOf(r)); });
  });
}

void RealtimeDatabase::SetAt(const std::vector<std::string>& path, std::string json, WriteDone done) {
  const std::string joined = JoinedPath(path);
  std::string why;
  bool refused = RefusePath(joined, "write");
  if (!refused && !ParseReplyJson(json, &why)) {
    Log::Warning("Realtime Database: the value to write is {}; the write is not sent", why);
    refused = true;
  }
  if (refused) {
    if (done) owner_.Later(http_.frameQueue(), [done] { done(WriteOutcome::Refused); });
    return;
  }
  // No slot is taken here, so two calls for the same path can be on the wire together and neither
  // supersedes the other.
  WithToken([this, joined, json = std::move(json), done = std::move(done)](const std::string& token) mutable {
    HttpRequest req;
    req.method = "PUT";
    req.url = UrlFor(joined, token, true);
    req.headers = {{"Content-Type", "application/json"}};
    req.body = std::move(json);
    http_.Send(std::move(req), owner_, [done](const HttpResponse& r) {
      if (done) done(r.ok() ? WriteOutcome::Written : WriteOutcome::Failed);
    });
  });
}

}  // namespace vellaby
