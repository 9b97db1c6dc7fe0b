/*
 * Keeps the player's best win of each level in preferences, sends it to the database and builds
 * the view of a board. Submit stores an improved win and marks its board pending before any
 * network step, so being signed out or a failed write only delays the post. ReadAndPost and Open
 * both read the database first and pass what it holds to PostIfBetter, which writes only a better
 * result. The set busy_ keeps a second read-and-post or write of the same board from starting.
 * Answers arrive in callbacks that check the component still exists.
 */
#include "services/leaderboard.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/timer.h"
#include "platform/online/firebase_auth.h"
#include "platform/online/online_services.h"
#include "platform/online/realtime_database.h"
#include "progress/game_data.h"
#include "progress/preferences.h"
#include "services/firebase_controller.h"

namespace vellaby {
namespace {

constexpr const char* kDefaultName = "Archer";

/// An unknown (negative) value ranks below every known one.
template <class T>
int CompareLower(T a, T b) {
  const bool ka = a >= 0, kb = b >= 0;
  // Exactly one value is known here: (-1, 40) gives 1, so the unknown side ranks lower although -1
  // is the smaller number.
  if (ka != kb) return ka ? -1 : 1;
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

/// `offline`: the view holds the player's own best alone, which is theirs though it has no uid.
Json EntryDump(const BoardEntry& e, const std::string& ownUid, bool offline) {
  Json j = e.ToJson();
  j["own"] = offline || (!ownUid.empty() && e.uid == ownUid);
  return j;
}

// Evaluated afresh at each use, so a sign-in that completes after Awake is picked up by the next
// attempt.
std::optional<Leaderboard::Account> FirebaseAccount() {
  FirebaseController* fc = FirebaseController::Find();
  if (!fc || !fc->Db() || !fc->Db()->enabled()) return std::nullopt;
  Engine* engine = Engine::TryCurrent();
  if (!engine) return std::nullopt;
  const FirebaseUser* user = engine->Service<OnlineServices>().Firebase().Auth().CurrentUser();
  if (!user || user->userId.empty()) return std::nullopt;
  return Leaderboard::Account{fc->Db(), user->userId, user->displayName};
}

}  // namespace

// A strict order: equal results rank above each other in neither direction. Three stars in 90
// seconds beat two stars in 10; with equal stars, 41.20 beats 41.25, and arrows count only when
// the times are equal too.
bool BoardEntry::RanksAbove(const BoardEntry& other) const {
  if (stars != other.stars) return stars > other.stars;
  if (int c = CompareLower(time, other.time)) return c < 0;
  if (int c = CompareLower(arrows, other.arrows)) return c < 0;
  return false;
}

Json BoardEntry::ToJson() const {
  Json j = Json::object();
  j["stars"] = stars;
  j["time"] = time;
  j["arrows"] = arrows;
  j["name"] = name;
  return j;
}

// Theme comes first here, while the save record read in OwnView is keyed level first: theme 2,
// level 5 is board "2_5" but record "5_2".
std::string Leaderboard::BoardKey(int theme, int level) {
  return std::to_string(theme) + "_" + std::to_string(level);
}

// Copies whole UTF-8 characters until the next would pass the limit or the bytes stop being valid.
// With 31 ASCII bytes followed by a two-byte character, 33 exceeds 32, so the result keeps the 31.
std::string Leaderboard::BoundName(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0x80 matches no case and gives 0, which ends the scan.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (len == 0 || i + len > name.size()) break;  // not UTF-8 from here on
    bool sound = true;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(name[i + k]) & 0xc0) != 0x80) sound = false;
    if (!sound) break;
    if (out.size() + len > kMaxName) break;
    // Control characters are skipped without ending the scan, and they use up none of the byte
    // limit.
    if (!(len == 1 && (c < 0x20 || c == 0x7f))) out.append(name, i, len);
    i += len;
  }
  return out;
}

// Reads both database entries and the bests in preferences, so both obey the same limits. One bad
// field rejects the whole entry; a missing or empty name only falls back to the default.
std::optional<BoardEntry> Leaderboard::ParseEntry(const std::string& uid, const Json& j) {
  if (!j.is_object() || !j.contains("stars") || !j.contains("time") || !j.contains("arrows")) return std::nullopt;
  const Json& s = j["stars"];
  const Json& t = j["time"];
  const Json& a = j["arrows"];
  // Time may be a whole or fractional number, since 41 and 41.5 are both valid seconds; stars and
  // arrows must be stored as integers.
  if (!s.is_number_integer() || !t.is_number() || !a.is_number_integer()) return std::nullopt;
  BoardEntry e;
  e.uid = uid;
  e.stars = s.get<int>();
  e.time = t.get<double>();
  e.arrows = a.get<int>();
  if (e.stars < 0 || e.stars > 3 || !std::isfinite(e.time) || e.time < 0 || e.time > kMaxTime || e.arrows < 0 ||
      e.arrows > kMaxArrows)
    return std::nullopt;
  if (j.contains("name")) {
    if (!j["name"].is_string()) return std::nullopt;
    e.name = BoundName(j["name"].get<std::string>());
  }
  if (e.name.empty()) e.name = kDefaultName;
  return e;
}

// Text that does not parse to an object gives an empty board that still counts as online.
BoardView Leaderboard::Rank(const std::string& board, const std::string& rawJson, const std::string& ownUid) {
  BoardView v;
  v.board = board;
  v.online = true;
  std::vector<BoardEntry> all;
  if (auto parsed = TryParseJson(rawJson); parsed && parsed->is_object())
    for (auto& [uid, value] : parsed->items())
      if (auto e = ParseEntry(uid, value)) all.push_back(std::move(*e));
  // Ties keep an order that does not depend on how the database sent them.
  std::sort(all.begin(), all.end(), [](const BoardEntry& a, const BoardEntry& b) {
    if (a.RanksAbove(b)) return true;
    if (b.RanksAbove(a)) return false;
    return a.uid < b.uid;
  });
  // The place is found before the list is cut, so a player ranked 14th gets ownPlace 14 and an own
  // entry while top holds ten others.
  for (size_t i = 0; i < all.size(); ++i)
    if (!ownUid.empty() && all[i].uid == ownUid) {
      v.ownPlace = static_cast<int>(i) + 1;
      v.own = all[i];
    }
  if (all.size() > kTop) all.resize(kTop);
  v.top = std::move(all);
  return v;
}

void Leaderboard::Awake() {
  Singleton::Awake();
  if (!account) account = FirebaseAccount;
  SchedulePending();
}

void Leaderboard::SchedulePending() {
  // Real time, so a paused game still sends; the step goes with this object.
  Timer::Schedule(this, kPendingRetrySeconds, [self = Ref<Leaderboard>(this)] {
    if (!self) return;
    // Each step arms the next, so the chain is started once, in Awake; starting it again elsewhere
    // would leave two chains running side by side.
    self->SchedulePending();
  }, [self = Ref<Leaderboard>(this)] { if (self) self->PostPending(); }, true);
}

// A missing or unreadable preference counts as an empty list, and entries that are not strings or
// exceed 16 bytes are dropped.
std::vector<std::string> Leaderboard::PendingBoards() {
  std::vector<std::string> boards;
  auto text = CPlayerPrefs::TryGetString(kPendingKey, nullptr);
  if (!text) return boards;
  auto parsed = TryParseJson(*text);
  if (!parsed || !parsed->is_array()) return boards;
  for (const Json& b : *parsed)
    if (b.is_string() && b.get_ref<const std::string&>().size() <= 16) boards.push_back(b.get<std::string>());
  return boards;
}

void Leaderboard::SetPending(const std::string& board, bool pending) {
  std::vector<std::string> boards = PendingBoards();
  const auto at = std::find(boards.begin(), boards.end(), board);
  // Returns when the list already says so, which keeps a board from being listed twice and avoids
  // a needless save.
  if ((at != boards.end()) == pending) return;
  if (pending) boards.push_back(board);
  else boards.erase(at);
  CPlayerPrefs::SetString(kPendingKey, Json(boards).dump());
  CPlayerPrefs::Save();
}

void Leaderboard::PostPending() {
  auto a = account ? account() : std::nullopt;
  if (!a) return;
  // PendingBoards returns its own vector, so SetPending calls made by answers do not disturb this
  // loop.
  for (const std::string& board : PendingBoards()) ReadAndPost(*a, board);
}

void Leaderboard::ReadAndPost(const Account& a, const std::string& board) {
  if (!busy_.insert(board).second) return;  // the one on the way ends it
  ++inFlight_;
  a.db->GetAt({kRoot, board, a.uid}, [self = Ref<Leaderboard>(this), a, board](const DatabaseRead& r) {
    if (!self) return;
    --self->inFlight_;
    // Released before PostIfBetter, which claims the same board again for its write and would
    // otherwise give up at once.
    self->busy_.erase(board);
    if (!r.ok) return;  // still pending: tried again later
    std::optional<BoardEntry> held;
    if (r.snapshot.Exists())
      if (auto j = TryParseJson(r.snapshot.GetRawJsonValue())) held = ParseEntry(a.uid, *j);
    // Read when the answer arrives and not when the request left, so a win made in between is the
    // one compared and posted.
    std::optional<BoardEntry> mine = LocalBest(board);
    if (!mine) {
      SetPending(board, false);
      return;
    }
    self->PostIfBetter(a, board, *mine, held);
  });
}

std::optional<BoardEntry> Leaderboard::LocalBest(const std::string& board) {
  auto text = CPlayerPrefs::TryGetString(kBestsKey, nullptr);
  if (!text) return std::nullopt;
  auto bests = TryParseJson(*text);
  if (!bests || !bests->is_object() || !bests->contains(board)) return std::nullopt;
  return ParseEntry({}, (*bests)[board]);
}

// Rewrites the whole map with one entry replaced; unreadable old content gives way to a fresh
// object. The name is left out because PostIfBetter takes it from the account when posting.
void Leaderboard::KeepLocalBest(const std::string& board, const BoardEntry& best) {
  Json bests = Json::object();
  if (auto text = CPlayerPrefs::TryGetString(kBestsKey, nullptr))
    if (auto parsed = TryParseJson(*text); parsed && parsed->is_object()) bests = std::move(*parsed);
  Json e = best.ToJson();
  e.erase("name");
  bests[board] = e;
  CPlayerPrefs::SetString(kBestsKey, bests.dump());
  CPlayerPrefs::Save();
}

BoardView Leaderboard::OwnView(const std::string& board, int theme, int level) {
  BoardView v;
  v.board = board;
  std::optional<BoardEntry> best = LocalBest(board);
  int recordStars = 0;
  if (GameData* gd = GameData::Find())
    if (const LevelPref* p = gd->GetLevelPref(std::to_string(level) + "_" + std::to_string(theme)))
      recordStars = p->stars;
  // The record is the player's progress; a best kept here with fewer stars is older than it.
  if (!best || best->stars < recordStars) {
    if (recordStars > 0) best = BoardEntry{{}, {}, recordStars, -1, -1};
    else best.reset();
  }
  if (best) {
    best->name = kDefaultName;
    v.own = best;
    v.top.push_back(*best);
  }
  return v;
}

void Leaderboard::Submit(int theme, int level, int stars, double time, int arrows) {
  const std::string board = BoardKey(theme, level);
  BoardEntry won{{}, {}, std::clamp(stars, 0, 3), std::clamp(time, 0.0, kMaxTime), std::clamp(arrows, 0, kMaxArrows)};
  // Rounded before the comparison, so 41.237 becomes 41.24 and ties with a stored 41.24; a tie is
  // not an improvement and ends the submit.
  won.time = std::round(won.time * 100) / 100;  // hundredths: what the board shows
  std::optional<BoardEntry> best = LocalBest(board);
  if (best && !won.RanksAbove(*best)) return;
  KeepLocalBest(board, won);
  // Marked before the account is looked up, so a win made while signed out is found later by
  // PostPending.
  SetPending(board, true);
  auto a = account ? account() : std::nullopt;
  if (!a) return;
  ++reads_;
  ReadAndPost(*a, board);
}

void Leaderboard::PostIfBetter(const Account& a, const std::string& board, BoardEntry best,
                               const std::optional<BoardEntry>& held) {
  // An entry held in the database that is equal or better settles the matter, so the board leaves
  // the pending list without a write.
  if ((best.time < 0 || best.arrows < 0) ||  // a win from before the board: nothing to post
      (held && !best.RanksAbove(*held))) {
    SetPending(board, false);
    return;
  }
  if (!busy_.insert(board).second) return;  // a post of it is on the way
  best.uid = a.uid;
  best.name = BoundName(a.name);
  if (best.name.empty()) best.name = kDefaultName;
  ++posts_;
  ++inFlight_;
  a.db->SetAt({kRoot, board, a.uid}, best.ToJson().dump(), [self = Ref<Leaderboard>(this), board, best](WriteOutcome o) {
    if (!self) return;
    --self->inFlight_;
    self->busy_.erase(board);
    // A failed write leaves the board on the pending list, and the freed busy_ entry lets the next
    // retry start over with a read.
    if (o != WriteOutcome::Written) {
      Log::Warning("Leaderboard: the entry for board {} was not written", board);
      return;  // still pending
    }
    // A better best won while the post was on its way stays pending.
    if (auto now = LocalBest(board); !now || !now->RanksAbove(best)) SetPending(board, false);
    Log::Info("Leaderboard: posted the best of board {}", board);
  });
}

// The view is filled from local data first, so changed runs once before any answer, and again when
// the read for this opening comes back.
void Leaderboard::Open(int theme, int level, std::function<void()> changed) {
  const std::string board = BoardKey(theme, level);
  view_ = OwnView(board, theme, level);
  const int read = ++reads_;
  auto a = account ? account() : std::nullopt;
  view_.loading = a.has_value();
  if (changed) changed();
  if (!a) return;
  ++inFlight_;
  a->db->GetAt({kRoot, board}, [self = Ref<Leaderboard>(this), a = *a, board, read, theme, level,
                                changed](const DatabaseRead& r) {
    if (!self) return;
    --self->inFlight_;
    // An answer to an older read must not replace the view: when a second board is opened before
    // the first one answers, the first answer carries a smaller number and is dropped.
    if (self->reads_ != read) return;
    if (!r.ok) {
      Log::Warning("Leaderboard: board {} could not be read ({}); showing the player's own best", board, r.error);
      self->view_ = OwnView(board, theme, level);
    } else {
      self->view_ = Rank(board, r.snapshot.Exists() ? r.snapshot.GetRawJsonValue() : "{}", a.uid);
      // The board just read already contains the player's entry, so it serves as the held value
      // and no separate read is needed.
      if (auto mine = LocalBest(board)) self->PostIfBetter(a, board, *mine, self->view_.own);
      // Signed in and reachable, so the other waiting boards are sent too; a board whose post has
      // just started is skipped through busy_.
      self->PostPending();
    }
    self->view_.loading = false;
    if (changed) changed();
  });
}

Json Leaderboard::DumpMember() {
  Leaderboard* lb = Find();
  if (!lb) return nullptr;
  const BoardView& v = lb->view_;
  // Taken from the view's own entry, which may lie beyond the top ten; then no row of top is
  // flagged as own.
  std::string ownUid = v.own ? v.own->uid : std::string();
  Json top = Json::array();
  for (const BoardEntry& e : v.top) top.push_back(EntryDump(e, ownUid, !v.online));
  Json j = Json::object();
  j["board"] = v.board.empty() ? Json(nullptr) : Json(v.board);
  j["online"] = v.online;
  j["loading"] = v.loading;
  j["top"] = std::move(top);
  j["ownPlace"] = v.ownPlace;
  j["own"] = v.own ? Json(EntryDump(*v.own, ownUid, !v.online)) : Json(nullptr);
  j["posts"] = lb->posts_;
  j["inFlight"] = lb->inFlight_;
  return j;
}

}  // namespace vellaby
