/*
 * Turns a proven level into a database record and back, and carries both across the network. Share
 * checks and packs a level with Record, then writes it under the id from IdFor; Browse reads the
 * whole list and passes its text through Newest, which parses, sorts and cuts it. Both answer
 * through a callback and note the outcome in a per-engine slot, which DumpMember reads under the
 * same lock.
 */
#include "services/shared_levels.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/online/realtime_database.h"

namespace vellaby {

namespace {

// What the dump shows: the engine's last share and the last list it read.
struct Seen {
  // Held for every read or write of the three fields below.
  std::mutex mutex;
  std::string lastShared;
  std::string lastError;
  std::vector<std::string> browsed;
};

// Characters outside the set are dropped, not replaced: "ab.c" becomes "abc".
std::string Clean(const std::string& s) {
  std::string out;
  for (char c : s)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') out += c;
  return out;
}

}  // namespace

std::optional<Json> SharedLevels::Record(const Json& level, const std::string& uid, const std::string& name,
                                         double timeMs, std::string* why) {
  auto refuse = [&](const std::string& w) -> std::optional<Json> {
    if (why) *why = w;
    return std::nullopt;
  };
  if (!level.is_object()) return refuse("the level is not a description");
  const auto proof = level.find("proof");
  // The object test has to come first, as value() throws on anything else. A missing "stars"
  // counts as 0 and so is refused.
  if (proof == level.end() || !proof->is_object() || proof->value("stars", 0) < 1 || !proof->contains("script"))
    return refuse("the level is not proven: prove it before sharing it");
  if (uid.empty()) return refuse("not signed in");
  Json description = level;
  // The proof travels as its own text, so it leaves the copy here; LevelOf puts it back.
  description.erase("proof");
  const std::string d = description.dump(), p = proof->dump();
  // Sizes are in bytes of JSON text, each text measured alone; exactly kMaxText still passes.
  if (d.size() > kMaxText || p.size() > kMaxText) return refuse("the level is too large to share");
  std::string shown = name.substr(0, kMaxName);
  return Json{{"description", d}, {"proof", p}, {"author", uid}, {"name", shown}, {"time", std::floor(timeMs)}};
}

std::optional<SharedLevel> SharedLevels::Parse(const std::string& id, const Json& j) {
  if (!j.is_object()) return std::nullopt;
  // Presence is tested before j[k], because indexing a const object with a missing key is
  // undefined.
  for (const char* k : {"description", "proof", "author", "name"})
    if (!j.contains(k) || !j[k].is_string()) return std::nullopt;
  if (!j.contains("time") || !j["time"].is_number()) return std::nullopt;
  SharedLevel s;
  s.id = id;
  auto d = TryParseJson(j["description"].get<std::string>());
  auto p = TryParseJson(j["proof"].get<std::string>());
  if (!d || !p || !d->is_object() || !p->is_object()) return std::nullopt;
  s.description = std::move(*d);
  s.proof = std::move(*p);
  s.author = j["author"].get<std::string>();
  s.name = j["name"].get<std::string>();
  s.time = j["time"].get<double>();
  return s;
}

std::string SharedLevels::IdFor(const std::string& uid, double timeMs) {
  // For uid "ab.c" at 1700.9 this gives "abc-1700". One account sharing twice within a millisecond
  // gets the same id.
  return fmt::format("{}-{}", Clean(uid).substr(0, 24), static_cast<long long>(timeMs));
}

std::vector<SharedLevel> SharedLevels::Newest(const std::string& raw) {
  std::vector<SharedLevel> out;
  auto j = TryParseJson(raw);
  if (!j || !j->is_object()) return out;
  for (auto it = j->begin(); it != j->end(); ++it)
    if (auto s = Parse(it.key(), it.value())) out.push_back(std::move(*s));
  // Equal times fall back to the id, so the order is the same on every read. Sorting precedes the
  // cut, so the oldest entries are the ones lost.
  std::sort(out.begin(), out.end(), [](const SharedLevel& a, const SharedLevel& b) {
    return a.time != b.time ? a.time > b.time : a.id < b.id;
  });
  if (out.size() > kNewest) out.resize(kNewest);
  return out;
}

Json SharedLevels::LevelOf(const SharedLevel& s) {
  Json level = s.description;
  level["proof"] = s.proof;
  return level;
}

void SharedLevels::Share(const Account& a, const Json& level, double timeMs,
                         std::function<void(bool, const std::string&)> done) {
  std::string why;
  // Without a database Record is not run and why stays empty, hence the separate message below.
  const std::optional<Json> record = a.db ? Record(level, a.uid, a.name, timeMs, &why) : std::nullopt;
  if (!record) {
    if (done) done(false, a.db ? why : "the database is not set up");
    return;
  }
  const std::string id = IdFor(a.uid, timeMs);
  // Taken now, so the outcome lands in the slot of the engine that asked, whichever is current
  // when the answer comes.
  Engine* engine = &Engine::Current();
  a.db->SetAt({kRoot, id}, record->dump(), [engine, id, done](WriteOutcome o) {
    const bool ok = o == WriteOutcome::Written;
    {
      // The inner block frees the lock before done runs, so done may itself call DumpMember.
      Seen& s = SlotOf<Seen>(*engine);
      std::lock_guard<std::mutex> lock(s.mutex);
      if (ok) s.lastShared = id;
      else s.lastError = "sharing " + id + " failed";
    }
    if (done) done(ok, ok ? id : "the database refused the level");
  });
}

void SharedLevels::Browse(const Account& a,
                          std::function<void(bool, const std::vector<SharedLevel>&, const std::string&)> done) {
  if (!a.db || a.uid.empty()) {
    if (done) done(false, {}, "not signed in");
    return;
  }
  Engine* engine = &Engine::Current();
  a.db->GetAt({kRoot}, [engine, done](const DatabaseRead& r) {
    std::vector<SharedLevel> levels;
    // A successful read of an empty list still reports ok, with no levels; a failed one also
    // empties browsed.
    if (r.ok && r.snapshot.Exists()) levels = Newest(r.snapshot.GetRawJsonValue());
    {
      Seen& s = SlotOf<Seen>(*engine);
      std::lock_guard<std::mutex> lock(s.mutex);
      s.browsed.clear();
      for (const SharedLevel& l : levels) s.browsed.push_back(l.id);
      if (!r.ok) s.lastError = r.error;
    }
    if (done) done(r.ok, levels, r.ok ? "" : r.error);
  });
}

Json SharedLevels::DumpMember(Engine& engine) {
  Seen& s = SlotOf<Seen>(engine);
  std::lock_guard<std::mutex> lock(s.mutex);
  return {{"lastShared", s.lastShared.empty() ? Json(nullptr) : Json(s.lastShared)},
          {"browsed", s.browsed},
          {"error", s.lastError.empty() ? Json(nullptr) : Json(s.lastError)}};
}

}  // namespace vellaby
