#pragma once
// LevelDialogs: how level play opens its dialogs (win, game-over, pause, first-run tutorial, book) and
// asks whether one is current. The dialogs live above level play, so they install a door here
// when their components are registered; level code never includes the dialog manager.

#include <string>

#include "level/game_setting.h"

namespace vellaby {

/// The dialog types level play opens; the values are the dialog manager's DialogType values, each
/// checked against it at compile time in screens/level_dialog_door.cpp (add a line there with a
/// new value).
enum class LevelDialog : int { Pause = 4, Book = 15, FirstTutorial = 16, Gameover = 20, Win = 21 };

/// What the dialog side provides. Plain functions: they find the manager of the current engine.
struct LevelDialogDoor {
  void (*showUnlessOtherActive)(LevelDialog type) = nullptr;
  void (*showBook)(BookType type) = nullptr;
  bool (*isShowing)() = nullptr;
  bool (*isShowingType)(LevelDialog type) = nullptr;
  std::string (*currentName)() = nullptr;
  void (*showPause)() = nullptr;
};

struct LevelDialogs {
  /// Installs the dialog side's door; called once when the dialog components are registered.
  static void Install(const LevelDialogDoor& door);

  /// Shows the dialog unless another is current (the end-of-level and tutorial rule).
  static void ShowUnlessOtherActive(LevelDialog type);
  /// Opens the pause dialog, as the level screen's pause button does (the window lost focus,
  /// or the controller's Start).
  static void ShowPause();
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
