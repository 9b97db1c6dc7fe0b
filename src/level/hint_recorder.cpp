/*
 * Records a level's input while passing it through. Wrap makes this object the input's source;
 * each Pump lets the real source fill the input, adds the frame's step, and has Note write down
 * what differs from the frame before. Restart empties the recording and takes new starting values.
 * The number of steps doubles as the frame counter, so the step must be added before Note, whose
 * events carry frames() - 1.
 */
#include "level/hint_recorder.h"

#include <algorithm>

namespace vellaby {

// The engine is going: its input goes with it and reads no source any more.
HintRecorder::~HintRecorder() = default;

void HintRecorder::Wrap() {
  InputState& in = InputState::Of(engine_);
  // A second Wrap would make the recorder its own inner source, and Pump would call itself without
  // end.
  if (in.source() == this) return;
  inner_ = in.source();
  in.SetSource(this);
  wrapped_ = true;
}

void HintRecorder::Unwrap() {
  if (!wrapped_) return;
  InputState& in = InputState::Of(engine_);
  // Put back only if the recorder is still the source; one set in the meantime stays.
  if (in.source() == this) in.SetSource(inner_);
  inner_ = nullptr;
  wrapped_ = false;
}

void HintRecorder::Restart() {
  recording_ = true;
  events_ = Json::array();
  steps_.clear();
  phase_ = engine_.clock().accumulated();
  lastTime_ = engine_.clock().unscaledTime();
  const InputState& in = InputState::Of(engine_);
  // Sticks and controllers as they are now become the starting point, so only later changes turn
  // into events.
  for (size_t a = 0; a < axes_.size(); ++a) axes_[a] = in.GetPadAxis(static_cast<PadAxis>(a));
  pads_ = in.padCount();
}

void HintRecorder::Pump(uint64_t frame, InputState& input) {
  // Runs even when nothing is being recorded, and first, so that Note sees this frame's input.
  if (inner_) inner_->Pump(frame, input);
  if (!recording_) return;
  // The step as the clock summed it, so that a run fed these steps sums the same.
  const double now = engine_.clock().unscaledTime();
  steps_.push_back(now - lastTime_);
  lastTime_ = now;
  Note(input);
}

Json HintRecorder::At(const char* what, Vec2 f) const {
  return {{"frame", frames() - 1}, {"pointer", what}, {"x", f.x}, {"y", f.y}};
}

void HintRecorder::Note(InputState& in) {
  const int frame = frames() - 1;
  // At least 1, so a window without a size does not divide by zero. A pointer at 400 of 800 pixels
  // is stored as 0.5.
  const float w = static_cast<float>(std::max(1, in.screenWidth()));
  const float h = static_cast<float>(std::max(1, in.screenHeight()));
  const Vec2 px = in.mousePosition();
  const Vec2 at{std::clamp(px.x / w, 0.0f, 1.0f), std::clamp(px.y / h, 0.0f, 1.0f)};
  // A press and a release in one frame: the order that leaves the button as it is now.
  const bool down = in.GetMouseButtonDown(0), up = in.GetMouseButtonUp(0), held = in.GetMouseButton(0);
  if (at.x != lastPointer_.x || at.y != lastPointer_.y) events_.push_back(At("move", at));
  if (down && up && held) {
    events_.push_back(At("up", at));
    events_.push_back(At("down", at));
  } else {
    if (down) events_.push_back(At("down", at));
    if (up) events_.push_back(At("up", at));
  }
  lastPointer_ = at;

  // Keys and controller buttons follow the mouse button's order rule: one tapped and let go within
  // a frame gives down, up; one let go and pressed again gives up, down. Holding on adds no event.
  auto press = [&](Json base, bool pressed, bool released, bool stillHeld) {
    auto with = [&](const char* action) {
      Json e = base;
      e["frame"] = frame;
      e["action"] = action;
      events_.push_back(std::move(e));
    };
    if (pressed && released && stillHeld) {
      with("up");
      with("down");
    } else {
      if (pressed) with("down");
      if (released) with("up");
    }
  };
  for (int k = static_cast<int>(KeyCode::None) + 1; k < static_cast<int>(KeyCode::Count); ++k) {
    const KeyCode key = static_cast<KeyCode>(k);
    if (in.GetKeyDown(key) || in.GetKeyUp(key))
      press({{"key", std::string(KeyName(key))}}, in.GetKeyDown(key), in.GetKeyUp(key), in.GetKey(key));
  }
  if (in.padCount() != pads_) {
    // Only one of these two loops runs. Going from 1 controller to 3 writes "added" twice.
    for (int n = pads_; n < in.padCount(); ++n) events_.push_back({{"frame", frame}, {"pad", "added"}});
    for (int n = in.padCount(); n < pads_; ++n) events_.push_back({{"frame", frame}, {"pad", "removed"}});
    pads_ = in.padCount();
  }
  for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) {
    const PadButton button = static_cast<PadButton>(b);
    if (in.GetPadButtonDown(button) || in.GetPadButtonUp(button))
      press({{"pad", "button"}, {"button", std::string(EnumNames<PadButton>::names[static_cast<size_t>(b)])}},
            in.GetPadButtonDown(button), in.GetPadButtonUp(button), in.GetPadButton(button));
  }
  for (size_t a = 0; a < axes_.size(); ++a) {
    const float v = in.GetPadAxis(static_cast<PadAxis>(a));
    if (v == axes_[a]) continue;
    axes_[a] = v;
    events_.push_back({{"frame", frame}, {"pad", "axis"}, {"axis", std::string(EnumNames<PadAxis>::names[a])}, {"value", v}});
  }
  if (in.focusLost()) events_.push_back({{"frame", frame}, {"window", "focus_lost"}});
}

}  // namespace vellaby
