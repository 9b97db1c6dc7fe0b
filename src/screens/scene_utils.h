#pragma once
// SceneUtils: the game's small shared helpers: scene changes, sending the player to rate the game,
// and the local clock and stamps of the timed rewards (see progress/time_actions.h).

#include <string>

#include "progress/time_actions.h"

namespace vellaby {

class SceneUtils {
 public:
  /// Changes to the scene with that build index, in single mode at the end of the frame; with
  /// `useScreenFader`, behind the screen fader (ScreenFader::GotoScene).
  static void LoadScene(int sceneIndex, bool useScreenFader);
  /// Opens the game's store page and remembers ("rate_game") that the player went to rate it.
  /// A page that cannot be opened is logged; the flag is set either way.
  static void RateGame();

  /// Seconds from 1970-01-01 00:00 to now, both on the local clock (`--now` fixes it).
  static double GetCurrentTime() { return TimeActions::GetCurrentTime(); }
  static double GetActionTime(const std::string& name) { return TimeActions::GetActionTime(name); }
  static double GetActionDeltaTime(const std::string& name) {
    return TimeActions::GetActionDeltaTime(name);
  }
  static bool IsActionAvailable(const std::string& name, int time, bool availableFirstTime) {
    return TimeActions::IsActionAvailable(name, time, availableFirstTime);
  }
  static void SetActionTime(const std::string& name) { TimeActions::SetActionTime(name); }
  static void SetActionTime(const std::string& name, double time) {
    TimeActions::SetActionTime(name, time);
  }
};

}  // namespace vellaby
