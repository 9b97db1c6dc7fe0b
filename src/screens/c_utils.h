#pragma once
// CUtils: the game's small shared helpers: scene changes, and sending the player to rate the game.

namespace vellaby {

class CUtils {
 public:
  /// Changes to the scene with that build index, in single mode at the end of the frame; with
  /// `useScreenFader`, behind the screen fader (ScreenFader::GotoScene).
  static void LoadScene(int sceneIndex, bool useScreenFader);
  /// Opens the game's store page and remembers ("rate_game") that the player went to rate it.
  /// A page that cannot be opened is logged; the flag is set either way.
  static void RateGame();
};

}  // namespace vellaby
