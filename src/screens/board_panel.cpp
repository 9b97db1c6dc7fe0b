/*
 * Shows one level's board and steps through the levels of a theme. OpenFor and Step settle level_
 * within the theme, then Refresh writes the title at once and asks the Leaderboard for the view;
 * the rows and own place are written when its callback runs. RowsText and OwnText turn a view into
 * text without touching the panel.
 */
#include "screens/board_panel.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/game_object.h"
#include "screens/localize.h"
#include "services/leaderboard.h"

namespace vellaby {
namespace {

std::string Stars(int n) { return fmt::format("{}/3 {}", n, Localized("board_stars", "stars")); }

// A place of 0 leaves the number out, and a negative time or arrow count shows as "-".
std::string Row(const BoardEntry& e, int place) {
  const std::string time = e.time < 0 ? "-" : fmt::format("{:.2f}s", e.time);
  const std::string arrows = e.arrows < 0 ? "-" : std::to_string(e.arrows);
  const std::string where = place > 0 ? std::to_string(place) + "." : "";
  return fmt::format("{:<4}{:<18}  {}  {:>8}  {:>3} {}", where, e.name, Stars(e.stars), time, arrows,
                     LocalizedCount("board_arrows", std::max(e.arrows, 0), "arrows"));
}

}  // namespace

BoardPanel::BoardPanel() {
  Listen("BoardStep", &BoardPanel::Step);
  Listen("BoardClose", &BoardPanel::Close);
}

void BoardPanel::Describe(Fields& f) {
  f("titleText", titleText);
  f("rowsText", rowsText);
  f("ownText", ownText);
}

bool BoardPanel::showing() const { return gameObject()->activeSelf(); }

void BoardPanel::OpenFor(int theme, int level, int levels) {
  theme_ = theme;
  // At least one level, so that clamp's upper bound below cannot fall under 0: with levels 0, any
  // level becomes 0.
  levels_ = std::max(1, levels);
  level_ = std::clamp(level, 0, levels_ - 1);
  gameObject()->SetActive(true);
  Refresh();
}

void BoardPanel::Close() { gameObject()->SetActive(false); }

void BoardPanel::Step(const MessageArg& by) {
  const int step = static_cast<int>(ArgFloat(by, 1.0f));
  // Only the sign counts: -5 goes back one level, while 0 and 5 go forward one.
  const int next = std::clamp(level_ + (step < 0 ? -1 : 1), 0, levels_ - 1);
  if (next == level_) return;
  level_ = next;
  Refresh();
}

void BoardPanel::Refresh() {
  if (Text* t = titleText.Get())
    t->SetText(Localized("board_title", "Best archers") + " - " + Localized("level_label", "Level") + " " +
               std::to_string(level_ + 1));
  Leaderboard* lb = Leaderboard::Find();
  if (!lb) return;
  Ref<BoardPanel> self(this);
  const int theme = theme_, level = level_;
  lb->Open(theme, level, [self, theme, level] {
    BoardPanel* me = self.Get();
    Leaderboard* board = Leaderboard::Find();
    // An answer for a panel that is gone, or for a level it has since left, is dropped rather than
    // shown under another level's title.
    if (!me || !board || me->theme_ != theme || me->level_ != level) return;
    if (Text* t = me->rowsText.Get()) t->SetText(RowsText(board->view()));
    if (Text* t = me->ownText.Get()) t->SetText(OwnText(board->view()));
  });
}

std::string BoardPanel::RowsText(const BoardView& v) {
  // Rows already in the view are shown even while it loads; the loading text is for an empty list.
  if (v.loading && v.top.empty()) return Localized("board_loading", "Loading the board...");
  if (v.top.empty()) return Localized("board_empty", "No wins on this level yet.");
  std::string out;
  for (size_t i = 0; i < v.top.size(); ++i) {
    if (!out.empty()) out += "\n";
    // Online, index 0 is place 1; offline rows pass 0 and so carry no place.
    out += Row(v.top[i], v.online ? static_cast<int>(i) + 1 : 0);
  }
  return out;
}

std::string BoardPanel::OwnText(const BoardView& v) {
  if (v.loading) return Localized("board_loading", "Loading the board...");
  if (!v.online) return Localized("board_offline", "Offline: your own best");
  if (v.ownPlace == 0) return Localized("board_no_place", "You are not on this board yet.");
  return LocalizedFormat("board_your_place", "Your place: {0}", std::to_string(v.ownPlace));
}

Json BoardPanel::DumpState(const BoardPanel* panel) {
  if (!panel) return nullptr;
  Json j = Json::object();
  j["showing"] = panel->showing();
  j["theme"] = panel->theme_;
  j["level"] = panel->level_;
  j["title"] = panel->titleText ? Json(panel->titleText->text()) : Json(nullptr);
  j["rows"] = panel->rowsText ? Json(panel->rowsText->text()) : Json(nullptr);
  j["own"] = panel->ownText ? Json(panel->ownText->text()) : Json(nullptr);
  return j;
}

}  // namespace vellaby
