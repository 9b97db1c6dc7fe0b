#pragma once
// Leaderboard: a board per level in the player's Firebase database, at
// leaderboards/<theme>_<level>/<account id>, each entry the account's best win of that level:
// {"stars", "time", "arrows", "name"}. One result ranks above another with more stars, then
// less time, then fewer arrows; the board shows the top ten in that order and the player's own
// place.
//
// A win is kept as the player's own best on this machine (preference "leaderboard_bests") when
// it improves on it, and posted when it improves on the entry the database holds (read first, so
// a better result sent from another machine is never replaced). A best won offline is posted the
// next time a board of that level is read signed in, or sooner: a best not yet known to be on the
// board is listed in preference "leaderboard_pending" until a post of it is written (or the board
// holds one as good), and the list is sent once the account is ready, after a restart too, and
// again after a failure (every kPendingRetrySeconds). Signed out, without a database, or when the
// read fails, the board shows the player's own best: the stars of the save record, with the time
// and arrows this machine kept.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "progress/singleton.h"

namespace vellaby {

class RealtimeDatabase;

struct BoardEntry {
  std::string uid;   // the account id; the dump and the screen never show it
  std::string name;  // the display name
  int stars = 0;
  double time = -1;  // seconds the win took; -1 when not known (a win from before the board)
  int arrows = -1;   // arrows shot; -1 when not known

  /// Whether this ranks above `other`: more stars, then less time, then fewer arrows (an unknown
  /// time or count ranks below any known one).
  bool RanksAbove(const BoardEntry& other) const;
  Json ToJson() const;  // the stored form, without the uid
};

struct BoardView {
  std::string board;  // "<theme>_<level>", empty before a board is opened
  bool online = false;   // read from the database; false: the player's own best only
  bool loading = false;  // a read is on the way
  std::vector<BoardEntry> top;  // best first, at most kTop
  int ownPlace = 0;             // 1-based among every entry read; 0 when not on the board
  std::optional<BoardEntry> own;
};

class Leaderboard : public Singleton<Leaderboard> {
  VELLABY_COMPONENT(Leaderboard)

 public:
  static constexpr size_t kTop = 10;
  static constexpr size_t kMaxName = 32;     // bytes of a display name
  static constexpr double kMaxTime = 86400;  // seconds
  static constexpr int kMaxArrows = 1000;
  static constexpr const char* kBestsKey = "leaderboard_bests";
  static constexpr const char* kRoot = "leaderboards";
  static constexpr const char* kPendingKey = "leaderboard_pending";
  /// How often the pending bests are tried while some are left.
  static constexpr float kPendingRetrySeconds = 30;

  /// Where the board goes: the database and the signed-in account.
  struct Account {
    RealtimeDatabase* db = nullptr;
    std::string uid;
    std::string name;
  };
  /// The account of the run: the Firebase database and user once both are ready; nothing when
  /// signed out. A test sets its own.
  std::function<std::optional<Account>()> account;

  static std::string BoardKey(int theme, int level);
  /// An entry from its stored form; nothing when it is not one (wrong shape, out of range).
  static std::optional<BoardEntry> ParseEntry(const std::string& uid, const Json& j);
  /// The view of a board's stored text for the player `ownUid`; entries that are not sound are
  /// left out.
  static BoardView Rank(const std::string& board, const std::string& rawJson, const std::string& ownUid);
  /// `name` cut to kMaxName bytes on a character boundary, control characters dropped.
  static std::string BoundName(const std::string& name);

  /// A won level: kept and posted when it improves on the player's best.
  void Submit(int theme, int level, int stars, double time, int arrows);
  /// Opens the board of a level: the player's own best at once, the database's board when the
  /// read answers. `changed` (may be empty) runs when the view changes.
  void Open(int theme, int level, std::function<void()> changed = {});
  const BoardView& view() const { return view_; }
  /// Posts on the way or the last one's outcome, for the dump and tests.
  int postsSent() const { return posts_; }
  /// Reads and posts not answered yet.
  int inFlight() const { return inFlight_; }

  /// The "leaderboard" member of the state dump.
  static Json DumpMember();

  /// This machine's best of a board, or nothing.
  static std::optional<BoardEntry> LocalBest(const std::string& board);
  /// The boards whose best is not yet known to be posted, in the order they were won.
  static std::vector<std::string> PendingBoards();
  /// Sends every pending best now, when signed in (each read first, as a win is).
  void PostPending();

 protected:
  void Awake() override;

 private:
  static void KeepLocalBest(const std::string& board, const BoardEntry& best);
  /// The offline view: the record's stars with this machine's time and arrows.
  static BoardView OwnView(const std::string& board, int theme, int level);
  /// Posts `best` when it ranks above what the database holds for the account (`held`); the
  /// board leaves the pending list once the post is written or nothing needs posting.
  void PostIfBetter(const Account& a, const std::string& board, BoardEntry best,
                    const std::optional<BoardEntry>& held);
  /// Reads the account's entry of `board` and posts this machine's best over it if better.
  void ReadAndPost(const Account& a, const std::string& board);
  static void SetPending(const std::string& board, bool pending);
  /// Tries the pending list now and again every kPendingRetrySeconds (nothing to do when none is
  /// left or the player is signed out).
  void SchedulePending();

  BoardView view_;
  std::set<std::string> busy_;  // boards with a read or post of their best on the way
  int posts_ = 0;
  int inFlight_ = 0;
  int reads_ = 0;  // tells a late answer from the read of the board now open
};

}  // namespace vellaby
