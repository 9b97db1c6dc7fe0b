#pragma once
// CUtils: the game's small shared helpers. Scene changes go through LoadScene.

namespace vellaby {

class CUtils {
 public:
  /// Changes to the scene with that build index, in single mode at the end of the frame; with
  /// `useScreenFader`, behind the screen fader once there is one in the game (until then, at once).
  static void LoadScene(int sceneIndex, bool useScreenFader);
};

}  // namespace vellaby
