/*
 * Turns each call's key or pad state into a press, a release and a drag that is the aim turned
 * round. Both branches share pulling_ and aim_, but the keys move aim_ by a step per call and keep
 * it, whereas the pad overwrites it from the stick every time.
 */
#include "platform/input/virtual_pull.h"

#include <algorithm>

namespace vellaby {
namespace {

Vec2 ClampLength(Vec2 v, float max) {
  float len = v.Length();
  return len > max ? v * (max / len) : v;
}

}  // namespace

VirtualPull::Step VirtualPull::Update(const InputState& in, float dt) {
  Step s;
  if (device_ == Device::Keys) {
    const bool left = in.GetKey(KeyCode::LeftArrow), right = in.GetKey(KeyCode::RightArrow);
    const bool up = in.GetKey(KeyCode::UpArrow), down = in.GetKey(KeyCode::DownArrow);
    const bool pressed = in.GetKeyDown(KeyCode::LeftArrow) || in.GetKeyDown(KeyCode::RightArrow) ||
                         in.GetKeyDown(KeyCode::UpArrow) || in.GetKeyDown(KeyCode::DownArrow);
    if (!pulling_ && pressed) {
      pulling_ = true;
      s.press = true;
    }
    if (pulling_) {
      Vec2 dir{(right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f), (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f)};
      // A negative dt counts as zero. With Right held, a 0.1 s step adds 0.25 * 0.1 = 0.025 to x,
      // until the length reaches 0.4.
      aim_ = ClampLength(aim_ + dir * (kKeyRate * std::max(dt, 0.0f)), kMaxReach);
      if (!s.press && in.GetKeyDown(KeyCode::Space)) {
        pulling_ = false;
        s.release = true;
      }
    }
    s.drag = aim_ * -1.0f;
    return s;
  }

  Vec2 stick{in.GetPadAxis(PadAxis::LeftX), in.GetPadAxis(PadAxis::LeftY)};
  if (stick.Length() < kStickDeadZone) stick = {};
  const bool triggerDown = std::max(in.GetPadAxis(PadAxis::TriggerLeft),
                                    in.GetPadAxis(PadAxis::TriggerRight)) >= kTriggerPress;
  const bool triggerPressed = triggerDown && !triggerWasDown_;
  // Stored even with no pull on, so a trigger already held when the pull starts does not release
  // it.
  triggerWasDown_ = triggerDown;
  if (!pulling_ && stick.SqrLength() > 0) {
    pulling_ = true;
    s.press = true;
  }
  aim_ = ClampLength(stick * kStickReach, kMaxReach);
  // The !s.press test keeps one step from being both press and release.
  if (pulling_ && !s.press && (in.GetPadButtonDown(PadButton::A) || triggerPressed)) {
    pulling_ = false;
    s.release = true;
  }
  s.drag = aim_ * -1.0f;
  return s;
}

}  // namespace vellaby
