#pragma once
// LevelDialogs: how level play opens its dialogs (win, game-over, first-run tutorial, book) and
// asks whether one is current. One small door, so level code does not depend on the shape of
// the dialog manager.

#include <string>

#include "level/game_setting.h"

namespace vellaby {

/// The dialog types level play opens; the values are the dialog manager's.
enum class LevelDialog : int { Pause = 4, Book = 15, FirstTutorial = 16, Gameover = 20, Win = 21 };

struct LevelDialogs {
  /// Shows the dialog unless another is current (the end-of-level and tutorial rule).
  static void ShowUnlessOtherActive(LevelDialog type);
  /// Opens the book on `type`'s pages, replacing the current dialog.
  static void ShowBook(BookType type);
  /// True while a dialog is current.
  static bool IsShowing();
  /// True while the current dialog is of `type`.
  static bool IsShowing(LevelDialog type);
  /// The current dialog's type name ("Win"), or empty.
  static std::string CurrentName();
  static const char* Name(LevelDialog type);
};

}  // namespace vellaby
