#pragma once
// Shared levels: players' proven levels in the database, at shared_levels/<id>, each
// {"description", "proof", "author", "name", "time"}: the level description and its proof (stars,
// shots, the winning script) as JSON texts, the author's account id and display name, and when it
// was shared (milliseconds since 1970). The database's rules let signed-in players read them and
// each author write and remove only its own, with a size cap on the texts. Browsing lists the
// newest; a level from here is only data until the checker and the solver have passed it again
// (sim/daily_level.h, VerifyDownloadedLevel), which the caller does before it is played.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/json.h"

namespace vellaby {

class Engine;
class RealtimeDatabase;

struct SharedLevel {
  std::string id;
  Json description;  // the level description, parsed
  Json proof;        // {"stars", "shots", "script"}, parsed
  std::string author;
  std::string name;
  double time = 0;
};

class SharedLevels {
 public:
  static constexpr const char* kRoot = "shared_levels";
  /// The most characters of a description or a proof, as the rules hold them to.
  static constexpr size_t kMaxText = 20000;
  static constexpr size_t kMaxName = 32;
  static constexpr size_t kNewest = 20;

  struct Account {
    RealtimeDatabase* db = nullptr;
    std::string uid;
    std::string name;
  };

  /// The stored form of a proven level (a description with a "proof" member of at least one
  /// star); nothing when it is not proven or too large to share.
  static std::optional<Json> Record(const Json& level, const std::string& uid, const std::string& name,
                                    double timeMs, std::string* why = nullptr);
  /// An entry from its stored form; nothing when it is not one.
  static std::optional<SharedLevel> Parse(const std::string& id, const Json& stored);
  /// The id a level shared by `uid` at `timeMs` is stored under: letters, digits, '-' and '_'.
  static std::string IdFor(const std::string& uid, double timeMs);
  /// The entries of the list's stored text, newest first, at most kNewest; unsound ones left out.
  static std::vector<SharedLevel> Newest(const std::string& rawJson);
  /// The level as a level file holds it: the description with its proof.
  static Json LevelOf(const SharedLevel& shared);

  /// Publishes a proven level for the account; `done(ok, id or why)`.
  static void Share(const Account& a, const Json& level, double timeMs,
                    std::function<void(bool, const std::string&)> done);
  /// Reads the newest shared levels; `done(ok, levels, why)`.
  static void Browse(const Account& a,
                     std::function<void(bool, const std::vector<SharedLevel>&, const std::string&)> done);

  /// The "sharedLevels" member of the state dump: what was last shared and browsed.
  static Json DumpMember(Engine& engine);
};

}  // namespace vellaby
