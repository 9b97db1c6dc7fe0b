#pragma once

namespace vellaby {

/// Build indices of the fixed scenes. The level of index L in theme T is scene
/// L + maxLevel * T + GAME_PLAY_SCENE.
struct GameConstants {
  static constexpr int LOADING_SCENE = 0;
  static constexpr int DATA_TRANSFER_SCENE = 1;
  static constexpr int MAIN_MENU_SCENE = 2;
  static constexpr int GAME_PLAY_SCENE = 3;
};

}  // namespace vellaby
