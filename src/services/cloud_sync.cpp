/*
 * Brings the local player record and its cloud copy together by joining them instead of letting
 * one replace the other. A pass reads the cloud text with its etag, validates it, books local
 * changes into a ledger, joins both sides, stores and applies the result, and writes it only if
 * the etag still matches; a conflict goes back through the join. The join takes the larger
 * progress and coin counts and the newer settings, so meeting the same data twice adds nothing.
 * running_ allows one pass at a time, and Finish ends it, either closing it or planning a retry.
 */
#include "services/cloud_sync.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include "platform/core/log.h"
#include "platform/online/realtime_database.h"

namespace vellaby {

namespace {

constexpr const char* kSyncMember = "sync";

bool IsInt(const Json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

// A fingerprint of 16 hex digits, by which OnRead recognises a record it has already set aside
// without storing the text in the state.
std::string HashText(const std::string& text) {
  return fmt::format("{:016x}", std::hash<std::string>{}(text));
}

// Balances are summed in 64 bits but a record's token is an int: 3000000000 becomes 2147483647
// instead of wrapping to a negative number.
int ClampInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// An absent member keeps its default, but one that is present must be right: the first bad one
// refuses the whole ledger. `why` must not be null here; ReadCloudValue sees to that.
std::optional<SyncLedger> ReadLedger(const Json& j, const CloudLimits& limits, std::string* why) {
  auto no = [why](std::string w) -> std::optional<SyncLedger> {
    *why = std::move(w);
    return std::nullopt;
  };
  if (!j.is_object()) return no("\"sync\" is not an object");
  SyncLedger ledger;
  if (auto it = j.find("settingsAt"); it != j.end()) {
    if (!IsInt(*it) || it->get<int64_t>() < 0) return no("\"sync.settingsAt\" is not a time");
    ledger.settingsAt = it->get<int64_t>();
  }
  if (auto it = j.find("settingsBy"); it != j.end()) {
    if (!it->is_string() || it->get_ref<const std::string&>().size() > 64) return no("\"sync.settingsBy\" is not an id");
    ledger.settingsBy = it->get<std::string>();
  }
  auto coins = j.find("coins");
  if (coins == j.end()) return ledger;
  if (!coins->is_object()) return no("\"sync.coins\" is not an object");
  if (static_cast<int>(coins->size()) > limits.installations) return no("\"sync.coins\" names too many installations");
  for (auto& [id, pair] : coins->items()) {
    if (id.empty() || id.size() > 64) return no("\"sync.coins\" has an id that is not one");
    if (!pair.is_object()) return no("a coin count is not an object");
    CoinPair p;
    for (auto [name, field] : {std::pair{"earned", &p.earned}, std::pair{"spent", &p.spent}}) {
      auto it = pair.find(name);
      if (it == pair.end()) continue;  // the database keeps no zero it was not sent; 0 is sent
      if (!IsInt(*it)) return no(fmt::format("a coin count's \"{}\" is not a whole number", name));
      int64_t v = it->get<int64_t>();
      // The counts are running totals rather than balances, so they may go far beyond what a
      // player can hold: with maxCoins at 1000, an earned total of 100000 still passes.
      if (v < 0 || v > limits.maxCoins * 100) return no(fmt::format("a coin count's \"{}\" is out of range", name));
      *field = v;
    }
    ledger.coins[id] = p;
  }
  return ledger;
}

/// Ids of the form "<level>_<theme>" (or a plain number) in theme-major order, others after them.
std::tuple<int, long, long, std::string> OrderKey(const std::string& id) {
  // "3_1" gives {0, 1, 3} and so comes before "1_2" with {0, 2, 1}; "7" gives {0, 7, 0}. Ids that
  // do not parse start with 1 and follow all that do. Comparing numbers puts 10 after 9, and the
  // id at the end settles ties such as "1" and "01".
  char* end = nullptr;
  long first = std::strtol(id.c_str(), &end, 10);
  if (end == id.c_str()) return {1, 0, 0, id};
  if (*end == 0) return {0, first, 0, id};
  if (*end != '_') return {1, 0, 0, id};
  const char* rest = end + 1;
  long second = std::strtol(rest, &end, 10);
  if (end == rest || *end) return {1, 0, 0, id};
  return {0, second, first, id};
}

/// The join holds its lists in one order whatever order the sides held them in, so every
/// machine ends with the same text; for levels it is the order the level list reads them in.
void Canonical(PrefData& r) {
  auto byId = [](const auto& a, const auto& b) { return OrderKey(a.id) < OrderKey(b.id); };
  std::stable_sort(r.levelData.begin(), r.levelData.end(), byId);
  std::stable_sort(r.themeData.begin(), r.themeData.end(), byId);
  std::stable_sort(r.skinData.begin(), r.skinData.end(), byId);
}

}  // namespace

// With one installation at 100 earned and 30 spent and another at 20 earned and 0 spent, the
// balance is 90.
int64_t SyncLedger::Balance() const {
  int64_t sum = 0;
  for (auto& [id, p] : coins) sum += p.earned - p.spent;
  return sum;
}

// Checks the size before parsing, then the shape, then each range, then how the values agree with
// each other. One failure refuses the whole record; nothing is repaired or clamped.
std::optional<CloudValue> ReadCloudValue(const std::string& text, const CloudLimits& limits, std::string* why) {
  std::string scratch;
  if (!why) why = &scratch;
  auto no = [why](std::string w) -> std::optional<CloudValue> {
    *why = std::move(w);
    return std::nullopt;
  };
  if (text.size() > limits.maxBytes) return no(fmt::format("it is larger than {} bytes", limits.maxBytes));
  // The last argument turns off exceptions: bad text comes back as a discarded value, which the
  // next line tests.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) return no("it is not JSON");
  if (!j.is_object()) return no("it is not an object");
  // A record lacking its numbers is not a record: reading it would put defaults in their place.
  for (const char* member : {"musicVol", "soundVol", "gameLevel", "token", "curThemId", "curSkinId"})
    if (!j.contains(member)) return no(fmt::format("it lacks \"{}\"", member));
  auto record = ReadSaveText(text, why);
  if (!record) return std::nullopt;
  // This refers into `record`, which is moved into the result further down; after that move only
  // value.record may be read.
  const PrefData& r = *record;
  auto volume = [](float v) { return std::isfinite(v) && v >= 0 && v <= 1; };
  if (!volume(r.musicVol) || !volume(r.soundVol)) return no("a volume is outside 0 to 1");
  if (r.token < 0 || r.token > limits.maxCoins) return no(fmt::format("\"token\" {} is out of range", r.token));
  if (r.curThemId < 0 || r.curThemId >= limits.themes) return no(fmt::format("\"curThemId\" {} is out of range", r.curThemId));
  if (r.curSkinId < 0 || r.curSkinId >= limits.skins) return no(fmt::format("\"curSkinId\" {} is out of range", r.curSkinId));
  // One past the last level is allowed: with 100 levels, 101 passes and 102 does not.
  if (r.gameLevel < 0 || r.gameLevel > limits.levels + 1) return no("\"gameLevel\" is out of range");
  if (r.language < 0 || r.language > 255) return no("\"language\" is out of range");
  if (r.userRated < 0 || r.userRated > 1 || r.highScore < 0) return no("\"userRated\" or \"highScore\" is out of range");
  if (static_cast<int>(r.levelData.size()) > limits.levels) return no("it holds more levels than the game has");
  if (static_cast<int>(r.themeData.size()) > limits.themes) return no("it holds more themes than the game has");
  if (static_cast<int>(r.skinData.size()) > limits.skins) return no("it holds more skins than the game has");
  if (r.timeActions.size() > 64) return no("it holds too many timed actions");
  std::set<std::string> ids;
  int stars = 0;
  for (auto& l : r.levelData) {
    if (l.stars < 0 || l.stars > 3 || (l.unlocked != 0 && l.unlocked != 1)) return no("a level entry is out of range");
    if (!ids.insert(l.id).second) return no("a level appears twice");
    // Only unlocked levels count towards the stars that the theme check below relies on.
    if (l.unlocked) stars += l.stars;
  }
  for (auto* list : {&r.themeData, &r.skinData}) {
    // Themes and skins have separate id spaces, so a theme "1" and a skin "1" may both be present.
    ids.clear();
    for (auto& item : *list) {
      if (item.unlocked != 0 && item.unlocked != 1) return no("an unlocked flag is out of range");
      if (!ids.insert(item.id).second) return no("an entry appears twice");
    }
  }
  for (auto& t : r.themeData) {
    if (!t.unlocked) continue;
    char* end = nullptr;
    // The whole id must be a number: "2x" leaves text behind and is refused. Locked themes have
    // been skipped by now, so their ids are not held to this.
    long index = std::strtol(t.id.c_str(), &end, 10);
    if (end == t.id.c_str() || *end || index < 0 || index >= limits.themes) return no("a theme entry is not a theme");
    // Stars are a threshold and are not used up, so each theme is compared with the full sum. With
    // prices 0, 20 and 45 and 30 stars, theme 1 passes and theme 2 has the record refused.
    if (index < static_cast<long>(limits.themePrices.size()) && limits.themePrices[index] > stars)
      return no("a theme is unlocked that its stars do not pay for");
  }
  CloudValue value;
  value.record = std::move(*record);
  if (auto it = j.find(kSyncMember); it != j.end()) {
    auto ledger = ReadLedger(*it, limits, why);
    if (!ledger) return std::nullopt;
    // The token repeats what the ledger already says, so a difference means that the two halves of
    // the record do not belong together.
    if (ledger->Balance() != value.record.token) return no("\"token\" is not what the coin counts add up to");
    value.ledger = std::move(*ledger);
    value.hasLedger = true;
  } else {
    // An older record: its balance is one entry of its own, the same on every machine reading it.
    value.ledger.coins["before-sync"] = CoinPair{value.record.token, 0};
  }
  return value;
}

// The save text is the base, so the cloud record has a local save's members plus "sync".
// ReadCloudValue relies on that when it reads the same text once as a save and once for the
// ledger.
std::string WriteCloudValue(const PrefData& record, const SyncLedger& ledger) {
  Json j = Json::parse(WriteSaveText(record));
  Json coins = Json::object();
  for (auto& [id, p] : ledger.coins) coins[id] = {{"earned", p.earned}, {"spent", p.spent}};
  j[kSyncMember] = {{"coins", coins}, {"settingsAt", ledger.settingsAt}, {"settingsBy", ledger.settingsBy}};
  return j.dump();
}

Json SyncState::ToJson() const {
  Json coins = Json::object();
  for (auto& [id, p] : ledger.coins) coins[id] = {{"earned", p.earned}, {"spent", p.spent}};
  return {{"installId", installId}, {"joined", joined}, {"coins", coins}, {"settingsAt", ledger.settingsAt},
          {"settingsBy", ledger.settingsBy}, {"accounted", accounted}, {"settings", settings},
          {"pending", pending}, {"setAside", setAside}, {"moved", moved}};
}

// Missing members take defaults, so a state lacking some of them still reads. Without "joined" the
// installation counts as new, and AccountLocal sets its starting point afresh.
SyncState SyncState::FromJson(const Json& j) {
  SyncState s;
  if (!j.is_object()) return s;
  s.installId = j.value("installId", std::string());
  s.joined = j.value("joined", false);
  s.ledger.settingsAt = j.value("settingsAt", int64_t{0});
  s.ledger.settingsBy = j.value("settingsBy", std::string());
  s.accounted = j.value("accounted", int64_t{0});
  s.settings = j.value("settings", Json());
  s.pending = j.value("pending", false);
  s.moved = j.value("moved", false);
  if (auto it = j.find("setAside"); it != j.end() && it->is_array())
    for (auto& h : *it)
      if (h.is_string()) s.setAside.push_back(h.get<std::string>());
  if (auto it = j.find("coins"); it != j.end() && it->is_object())
    for (auto& [id, p] : it->items())
      if (p.is_object()) s.ledger.coins[id] = {p.value("earned", int64_t{0}), p.value("spent", int64_t{0})};
  return s;
}

// A snapshot that AccountLocal compares with the previous one to see whether the player changed a
// setting. The volumes go in as their saved text, so they are compared in the form a save holds.
Json SettingsOf(const PrefData& r) {
  Json actions = Json::array();
  for (auto& a : r.timeActions) actions.push_back({a.key, a.value});
  return {{"musicVol", FormatSaveFloat(r.musicVol)}, {"soundVol", FormatSaveFloat(r.soundVol)},
          {"language", r.language}, {"curThemId", r.curThemId}, {"curSkinId", r.curSkinId},
          {"timeActions", actions}};
}

// Books what changed locally since the last pass. The record holds only a coin total, so the
// difference from `accounted` tells what happened: from 100, a token of 130 adds 30 to earned and
// a token of 80 adds 20 to spent.
void AccountLocal(SyncState& state, const PrefData& local, int64_t nowMs, std::optional<int64_t> cloudBalance) {
  if (!state.joined) {
    // Coins this installation holds beyond the cloud's balance are its own; up to it they are
    // taken for the cloud's own coins, restored or copied here before.
    state.accounted = std::min<int64_t>(local.token, cloudBalance.value_or(0));
    state.settings = SettingsOf(local);
    // A new installation's settings give way to any the cloud already holds.
    state.ledger.settingsAt = cloudBalance ? -1 : nowMs;
    state.ledger.settingsBy = state.installId;
  }
  CoinPair& own = state.ledger.coins[state.installId];
  const int64_t delta = static_cast<int64_t>(local.token) - state.accounted;
  // Both counts only grow. JoinRecords depends on this when it takes the larger count as the later
  // one.
  if (delta > 0) own.earned += delta;
  else own.spent += -delta;
  // Moving the mark makes a second call with the same record book nothing.
  state.accounted = local.token;
  Json settings = SettingsOf(local);
  if (state.joined && settings != state.settings) {
    // The stamp must rise even when this clock is behind the machine that set the last one: with a
    // stamp of 5000 and a clock at 4200 it becomes 5001. Otherwise the player's change would lose
    // to the older settings.
    state.ledger.settingsAt = std::max(nowMs, state.ledger.settingsAt + 1);
    state.ledger.settingsBy = state.installId;
    state.settings = std::move(settings);
  }
}

PrefData JoinRecords(const PrefData& local, const SyncLedger& mine, const PrefData& cloud, const SyncLedger& theirs,
                     SyncLedger* joined) {
  // The time decides, and the installation id breaks a tie, so two machines joining the same pair
  // choose the same winner. The settings are then taken from one side as a group and not mixed.
  const bool cloudNewer = std::tie(theirs.settingsAt, theirs.settingsBy) > std::tie(mine.settingsAt, mine.settingsBy);
  const PrefData& settingsFrom = cloudNewer ? cloud : local;
  // The local record is the base: fields not set below keep its values.
  PrefData out = local;
  out.musicVol = settingsFrom.musicVol;
  out.soundVol = settingsFrom.soundVol;
  out.language = settingsFrom.language;
  out.curThemId = settingsFrom.curThemId;
  out.curSkinId = settingsFrom.curSkinId;
  out.timeActions = settingsFrom.timeActions;
  // The larger value wins, so a join does not take back progress made on either side.
  out.gameLevel = std::max(local.gameLevel, cloud.gameLevel);
  out.userRated = std::max(local.userRated, cloud.userRated);
  out.highScore = std::max(local.highScore, cloud.highScore);

  auto joinItems = [](std::vector<BaseItemPref>& into, const std::vector<BaseItemPref>& other) {
    for (auto& item : other) {
      // Entries are matched by id and not by position, as the two sides may hold them in different
      // orders or lack some.
      auto it = std::find_if(into.begin(), into.end(), [&](const BaseItemPref& i) { return i.id == item.id; });
      if (it == into.end()) into.push_back(item);
      else it->unlocked = std::max(it->unlocked, item.unlocked);
    }
  };
  joinItems(out.themeData, cloud.themeData);
  joinItems(out.skinData, cloud.skinData);
  for (auto& level : cloud.levelData) {
    auto it = std::find_if(out.levelData.begin(), out.levelData.end(), [&](const LevelPref& l) { return l.id == level.id; });
    if (it == out.levelData.end()) {
      out.levelData.push_back(level);
    } else {
      it->unlocked = std::max(it->unlocked, level.unlocked);
      it->stars = std::max(it->stars, level.stars);
    }
  }

  SyncLedger result;
  result.coins = mine.coins;
  for (auto& [id, p] : theirs.coins) {
    // An installation raises only its own entry, so the larger count is the later one. If A is 50
    // earned and 10 spent here but 40 and 10 there, and B is 30 and 0 there, the result is A 50
    // and 10, B 30 and 0, a balance of 70. Adding the sides would count A's coins twice.
    CoinPair& q = result.coins[id];
    q.earned = std::max(q.earned, p.earned);
    q.spent = std::max(q.spent, p.spent);
  }
  result.settingsAt = cloudNewer ? theirs.settingsAt : mine.settingsAt;
  result.settingsBy = cloudNewer ? theirs.settingsBy : mine.settingsBy;
  // The token comes from the joined ledger. Taking the larger of the two tokens would lose coins
  // earned on one side or bring back coins spent on the other.
  out.token = ClampInt(result.Balance());
  Canonical(out);
  if (joined) *joined = std::move(result);
  return out;
}

// --- the exchange ---

CloudSync::CloudSync(RealtimeDatabase& db, std::string path, std::string legacyPath, Host host, CloudLimits limits)
    : db_(db), path_(std::move(path)), legacyPath_(std::move(legacyPath)), host_(std::move(host)), limits_(limits) {}

CloudSync::~CloudSync() = default;

bool CloudSync::pending() const { return host_.loadState().pending; }

void CloudSync::Sync() {
  // Calls made during a pass are only noted, and however many there are they lead to one more
  // pass, which Finish starts once this one succeeds.
  if (running_) {
    again_ = true;
    return;
  }
  running_ = true;
  again_ = false;
  conflicts_ = 0;
  retriedAuth_ = false;
  Read();
}

// True means that `retry` has been handed to the host and the pass is still running, so the caller
// must return without calling Finish. It is granted once per pass; a second 401 is handled as an
// ordinary failure.
bool CloudSync::Unauthorized(int status, std::function<void()> retry) {
  if (status != 401 || retriedAuth_ || !host_.unauthorized) return false;
  retriedAuth_ = true;
  host_.unauthorized(std::move(retry));
  return true;
}

void CloudSync::Read() {
  // The answer may arrive after this object is destroyed. The watch has then expired, and it must
  // be tested before any member is touched.
  std::weak_ptr<char> watch = alive_;
  db_.GetTagged(path_, [this, watch](const TaggedRead& read) {
    if (watch.expired()) return;
    ++stats_.reads;
    if (!read.ok) {
      if (Unauthorized(read.status, [this, watch] { if (!watch.expired()) Read(); })) return;
      Finish(false, "the cloud record could not be read, " + read.error);
      return;
    }
    if (!read.snapshot.Exists() && !legacyPath_.empty() && !host_.loadState().moved) {
      // Nothing under the account yet: the record may still sit under the key used before.
      db_.GetValue(legacyPath_, [this, watch, etag = read.etag](const DatabaseRead& old) {
        if (watch.expired()) return;
        // This must not be taken for an empty record: going on would set `moved` in JoinAndWrite,
        // and the old key would not be looked at again.
        if (!old.ok) {
          Finish(false, "the cloud record under the old key could not be read, " + old.error);
          return;
        }
        if (old.snapshot.Exists()) Log::Info("the cloud record under the old key is taken in");
        // The etag is the one read at the new path, not the old key's, because the write goes to
        // path_.
        OnRead(old.snapshot, etag);
      });
      return;
    }
    OnRead(read.snapshot, read.etag);
  });
}

// A record that fails its checks leaves `cloud` empty, so the pass goes on as if none existed and
// the local record is written over it under the same etag. The host is handed the raw text before
// that happens.
void CloudSync::OnRead(const DataSnapshot& snapshot, const std::string& etag) {
  std::optional<CloudValue> cloud;
  if (snapshot.Exists()) {
    std::string why;
    cloud = ReadCloudValue(snapshot.GetRawJsonValue(), limits_, &why);
    if (!cloud) {
      SyncState state = host_.loadState();
      const std::string hash = HashText(snapshot.GetRawJsonValue());
      // The same bad text may be read again on a later pass; its hash keeps it from being logged
      // and kept a second time.
      if (std::find(state.setAside.begin(), state.setAside.end(), hash) == state.setAside.end()) {
        Log::Warning("the cloud copy of the player data is not a sound record, {}; it is kept aside and "
                     "the local record goes on",
                     why);
        if (host_.keepAside) host_.keepAside(snapshot.GetRawJsonValue(), why);
        state.setAside.push_back(hash);
        // The list is capped at 16 hashes, and the oldest goes first.
        if (state.setAside.size() > 16) state.setAside.erase(state.setAside.begin());
        host_.storeState(state);
        ++stats_.setAside;
      }
    }
  }
  JoinAndWrite(cloud, etag);
}

void CloudSync::JoinAndWrite(const std::optional<CloudValue>& cloud, const std::string& etag) {
  SyncState state = host_.loadState();
  const PrefData local = host_.record();
  // An absent cloud record is passed as nullopt and not as 0, because a new installation's
  // settings give way only to a record that exists.
  AccountLocal(state, local, host_.nowMs(), cloud ? std::optional<int64_t>(cloud->ledger.Balance()) : std::nullopt);
  SyncLedger ledger = state.ledger;
  PrefData joined = local;
  if (cloud) joined = JoinRecords(local, state.ledger, cloud->record, cloud->ledger, &ledger);
  else joined.token = ClampInt(ledger.Balance()), Canonical(joined);
  state.ledger = ledger;
  // The joined values become the new starting point. If local held 100 and the join gives 130,
  // leaving this at 100 would make the next pass book the other 30 as earned here.
  state.accounted = joined.token;
  state.settings = SettingsOf(joined);
  state.joined = true;
  state.moved = true;
  // A cloud record without a ledger does not count as the same, so it is rewritten with one even
  // when everything else agrees.
  const bool same = cloud && cloud->hasLedger && cloud->record == joined && cloud->ledger == ledger;
  state.pending = !same;
  // Stored before the record is applied and before the write is sent. If the write fails,
  // `pending` stays true and the next pass starts from the joined ledger without booking the same
  // coins again.
  host_.storeState(state);
  if (!(joined == local)) host_.apply(joined);
  if (same) {
    Finish(true, {});
    return;
  }
  Write(WriteCloudValue(joined, ledger), etag);
}

// Writes only if the record still has the etag it was joined against, so another machine's write
// made in between is not lost. The text and etag are captured for the repeat after a 401.
void CloudSync::Write(const std::string& text, const std::string& etag) {
  std::weak_ptr<char> watch = alive_;
  db_.PutIfMatch(path_, text, etag, [this, watch, text, etag](const ConditionalWrite& w) {
    if (watch.expired()) return;
    using O = ConditionalWrite::Outcome;
    if (w.outcome == O::Written) {
      ++stats_.writes;
      // Loaded again rather than carried over from the join, since the stored state may have
      // changed while the write was under way.
      SyncState state = host_.loadState();
      state.pending = false;
      host_.storeState(state);
      Finish(true, {});
      return;
    }
    if (w.outcome == O::Conflict) {
      ++stats_.conflicts;
      // Someone wrote since the read: join what is there now and try again.
      if (++conflicts_ > kMaxConflicts) {
        Finish(false, "the cloud record kept changing under every write");
        return;
      }
      // A conflict answer that carries the current record and its etag saves a read; lacking
      // either, the pass starts over from Read.
      if (w.current && !w.etag.empty()) OnRead(*w.current, w.etag);
      else Read();
      return;
    }
    // The repeat uses the same etag: if the record has changed by then, it comes back as a
    // conflict and is joined.
    if (Unauthorized(w.status, [this, watch, text, etag] { if (!watch.expired()) Write(text, etag); })) return;
    Finish(false, "the cloud record could not be written, " + w.error);
  });
}

void CloudSync::Finish(bool ok, const std::string& problem) {
  // Lowered first, because the Sync call below would otherwise only note another request and
  // return.
  running_ = false;
  if (ok) {
    synced_ = true;
    failuresInRow_ = 0;
    if (again_) Sync();
    return;
  }
  ++stats_.failures;
  stats_.lastProblem = problem;
  // Nothing is written after a failed read; the next try waits longer each time, up to 5 min.
  const double wait = std::min(300.0, 2.0 * (1 << std::min(failuresInRow_, 8)));
  // The wait runs 2, 4, 8 and so on to 256 s, then stays at 300. The log takes the 1st, 9th and
  // 17th failure in a row, so a long time offline does not fill it.
  if (failuresInRow_ == 0 || failuresInRow_ % 8 == 0)
    Log::Warning("{}; nothing is written, and the next try is in {:g} s", problem, wait);
  ++failuresInRow_;
  // A host without a timer gets no retry of its own; the next try then waits for another Sync
  // call.
  if (host_.after) {
    std::weak_ptr<char> watch = alive_;
    host_.after(wait, [this, watch] {
      if (!watch.expired()) Sync();
    });
  }
}

}  // namespace vellaby
