#pragma once
// BoardPanel: the level board inside a dialog (the level list, the win dialog). Hidden until the
// dialog opens it for a level; shows the top ten as rows of place, name, stars, time and arrows,
// the player's own place under them, and steps to the previous or next level of the theme.
// Signed out, or when the board cannot be read, it shows the player's own best instead.
//
// Messages: "BoardStep" (arg -1 or 1), "BoardClose".

#include <string>

#include "platform/core/json.h"
#include "platform/core/message.h"
#include "platform/ui/text.h"

namespace vellaby {

struct BoardView;

class BoardPanel : public Component {
  VELLABY_COMPONENT(BoardPanel)

 public:
  BoardPanel();

  Ref<Text> titleText;
  Ref<Text> rowsText;
  Ref<Text> ownText;

  void Describe(Fields& f) override;

  /// Shows the panel with the board of `level` of `theme`, out of `levels` in the theme.
  void OpenFor(int theme, int level, int levels);
  void Close();
  void Step(const MessageArg& by);
  bool showing() const;
  int level() const { return level_; }

  /// The rows as the panel writes them, for a view (tests read them too).
  static std::string RowsText(const BoardView& v);
  static std::string OwnText(const BoardView& v);

  /// {"showing", "theme", "level", "rows", "own"} of the panel in `dialog`, or null.
  static Json DumpState(const BoardPanel* panel);

 private:
  void Refresh();
  int theme_ = 0;
  int level_ = 0;
  int levels_ = 1;
};

}  // namespace vellaby
