#pragma once
// The bow string pulled from the keyboard or a controller, as the press, drag and release the
// pointer makes: the press point stays put and the pull point moves away from it, so whatever
// turns a pointer drag into an aim and a force turns these into the same shot.
//
// The player points where the arrow should go; the pull is the other way, as the pointer drags
// away from the aim.
//   Keys: an arrow key starts a pull; held arrows move the aim (up, down, left, right) at
//   kKeyRate of the screen a second, up to kMaxReach; Space releases. The aim is kept after a
//   shot, so the next pull starts from it.
//   Pad: the left stick out of its dead zone starts a pull; the stick is the aim, kStickReach of
//   the screen at full tilt; A or a trigger pressed past half releases. A stick let back to the
//   centre eases the pull off (the release then shoots nothing).

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace vellaby {

class VirtualPull {
 public:
  enum class Device { Keys, Pad };

  static constexpr float kKeyRate = 0.25f;     // of the screen per second
  static constexpr float kMaxReach = 0.4f;     // of the screen
  static constexpr float kStickReach = 0.35f;  // of the screen at full tilt
  static constexpr float kStickDeadZone = 0.2f;
  static constexpr float kTriggerPress = 0.5f;

  /// What this frame did to the string. `drag` is the pull point from the press point, in
  /// fractions of the screen (the pointer's pos2 - pos1).
  struct Step {
    bool press = false;
    bool release = false;
    Vec2 drag{};
  };

  explicit VirtualPull(Device device) : device_(device) {}

  /// Reads this frame's keys or pad; `dt` is the real seconds of the frame.
  Step Update(const InputState& in, float dt);
  /// Forgets a pull in progress (the shot was taken elsewhere or the level stopped).
  void Cancel() { pulling_ = false; }
  bool pulling() const { return pulling_; }
  Vec2 aim() const { return aim_; }

 private:
  Device device_;
  bool pulling_ = false;
  Vec2 aim_{};
  bool triggerWasDown_ = false;
};

}  // namespace vellaby
