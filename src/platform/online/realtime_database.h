#pragma once
// RealtimeDatabase: values under top-level keys of a Firebase Realtime Database, over its REST
// interface: GET and PUT of raw JSON at <database URL>/<key>.json, with the signed-in player's
// ID token. Frame thread only; completions arrive on the frame thread.
//
// Writes to one key reach the database in the order they were made: one is on the wire at a
// time, and while it is, only the newest of the writes made since waits behind it (an older
// pending text is superseded, never sent after a newer one).
//
// A loopback database URL ("http://127.0.0.1:9000?ns=<name>") is an emulator: requests name the
// database with ?ns=, as the emulator expects.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/online/http_client.h"
#include "platform/online/online_settings.h"

namespace vellaby {

class FirebaseAuth;

/// A value read from the database.
struct DataSnapshot {
  bool exists = false;
  /// The value's JSON text as the database sent it; empty when it does not exist.
  std::string rawJson;

  bool Exists() const { return exists; }
  const std::string& GetRawJsonValue() const { return rawJson; }
};

struct DatabaseRead {
  bool ok = false;
  /// Why the read failed, in words fit for the log.
  std::string error;
  DataSnapshot snapshot;
};

enum class WriteOutcome { Written, Superseded, Failed, Refused };

/// A read that also names the version it saw, for a write that must not pass over another.
struct TaggedRead {
  bool ok = false;
  /// The HTTP status (0 when no reply came).
  int status = 0;
  /// Why the read failed, in words fit for the log, with the server's own message when it sent one.
  std::string error;
  DataSnapshot snapshot;
  /// The database's ETag of the value read ("null_etag" style for no value); empty on failure.
  std::string etag;
};

/// The outcome of a write made only if the value is still the one read.
struct ConditionalWrite {
  enum class Outcome { Written, Conflict, Failed, Refused };
  Outcome outcome = Outcome::Failed;
  int status = 0;
  std::string error;
  /// Written: the ETag of the new value. Conflict: the ETag of the value found instead.
  std::string etag;
  /// Conflict: the value the database holds now, when the reply carried it.
  std::optional<DataSnapshot> current;
};

class RealtimeDatabase {
 public:
  using ReadDone = std::function<void(const DatabaseRead&)>;
  using WriteDone = std::function<void(WriteOutcome)>;

  /// `http` and `auth` (which may be null: requests then carry no token) must outlive this.
  RealtimeDatabase(HttpClient& http, OnlineSettings::Database settings, FirebaseAuth* auth);

  bool enabled() const { return settings_.enabled() && problem_.empty(); }
  /// Why the configured URL cannot be used (not http or https, plain http to a remote host);
  /// empty when it can, or when none is configured.
  const std::string& configProblem() const { return problem_; }

  /// Reads the value at `key`; a missing value reads as not existing, not as a failure.
  void GetValue(const std::string& key, ReadDone done);
  /// Replaces the value at `key` with `json`, not awaited by the database's reply (print=silent).
  /// A key or text that cannot be sent is refused with a log line and nothing goes out.
  void SetRawJsonValue(const std::string& key, std::string json, WriteDone done = {});
  /// Writes on the wire or waiting behind one.
  size_t PendingWrites() const;

  // --- versioned access: a value at a path ("users/abc"), read with its ETag and written back
  // only if nobody has written it since ---
  using TaggedReadDone = std::function<void(const TaggedRead&)>;
  using ConditionalDone = std::function<void(const ConditionalWrite&)>;
  /// Reads the value at `path` with its ETag.
  void GetTagged(const std::string& path, TaggedReadDone done);
  /// Replaces the value at `path` with `json` if its ETag is still `etag`; a 412 comes back as
  /// Conflict with the value that is there now, so the caller can merge and try again.
  void PutIfMatch(const std::string& path, std::string json, const std::string& etag, ConditionalDone done);
  /// Requests of either kind on the wire.
  size_t TaggedInFlight() const { return tagged_; }

  /// Whether `path` is one or more valid keys joined by "/".
  static bool IsValidPath(std::string_view path, std::string* why = nullptr);
  /// The same read and write at a nested path: `path` names the keys from the top down, each
  /// one a valid key (IsValidPath checks the joined path). Writes here are not ordered behind one another: each is
  /// sent as it is made.
  void GetAt(const std::vector<std::string>& path, ReadDone done);
  void SetAt(const std::vector<std::string>& path, std::string json, WriteDone done = {});

  /// Whether `key` may name a top-level value: not empty, at most 768 bytes, and free of
  /// ".", "$", "#", "[", "]", "/" and control characters. `why` says what is wrong.
  static bool IsValidKey(std::string_view key, std::string* why = nullptr);
  /// The request URL for `key` (for tests of the two forms); `idToken` may be empty.
  std::string UrlFor(const std::string& key, const std::string& idToken, bool silent) const;

 private:
  struct PendingWrite {
    std::string json;
    WriteDone done;
  };
  struct Slot {
    bool onTheWire = false;
    std::optional<PendingWrite> next;
  };

  bool Refuse(const std::string& key, const char* what);
  bool RefusePath(const std::string& path, const char* what);
  void StartWrite(const std::string& key, PendingWrite write);
  void WithToken(std::function<void(const std::string&)> use);

  HttpClient& http_;
  OnlineSettings::Database settings_;
  FirebaseAuth* auth_;
  std::string base_;       // scheme://host[:port][/path], no trailing slash
  std::string namespace_;  // the emulator's ?ns=, or empty
  std::string problem_;
  bool toldOff_ = false;
  RequestOwner owner_;
  std::map<std::string, Slot> writes_;
  size_t tagged_ = 0;
};

}  // namespace vellaby
