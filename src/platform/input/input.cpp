/*
 * Turns presses and releases fed by a source into per-frame state: what went down, what went up
 * and what is held. At the start of a frame the system below clears the one-frame flags, then lets
 * the source and the overlay feed events, so game code later in the frame sees a settled picture.
 * Repeated presses and stray releases are dropped on entry, and pad buttons also pass through the
 * key functions, which apply the same rule.
 */
#include "platform/input/input.h"

#include <algorithm>

namespace vellaby {
namespace {
// An engine's input: the core runs frames and knows no device, so the state and its source
// ride in the engine as a system that reads them first in every frame.
class InputSystem final : public EngineSystem {
 public:
  explicit InputSystem(Engine& engine) : engine_(engine) {
    FollowScreen();
    engine.AddSystem(this);
  }
  ~InputSystem() override { engine_.RemoveSystem(this); }

  void ReadInput() override {
    FollowScreen();
    // Must come before the pumps, or it would wipe the presses they feed.
    state.BeginFrame();
    // The clock has already counted the current frame, while sources count from 0: a count of 1 is
    // frame 0 to them.
    if (state.source()) state.source()->Pump(engine_.clock().frameCount() - 1, state);
    if (state.overlay()) state.overlay()->Pump(engine_.clock().frameCount() - 1, state);
  }
  void FollowScreen() { state.SetScreenSize(engine_.screenWidth(), engine_.screenHeight()); }

  InputState state;

 private:
  Engine& engine_;
};
}  // namespace

InputState& InputState::Of(Engine& engine) {
  auto& system = engine.Service<InputSystem>();
  // Refreshed here as well, so a caller between frames gets the engine's present size.
  system.FollowScreen();
  return system.state;
}

KeyCode KeyFromName(std::string_view name) {
  const auto& names = EnumNames<KeyCode>::names;
  // Index 0 is "None", which is also the answer for an unknown name, so callers cannot tell the
  // two apart.
  for (size_t i = 1; i < names.size(); ++i)
    if (names[i] == name) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

std::string_view KeyName(KeyCode key) {
  auto i = static_cast<size_t>(key);
  return i < EnumNames<KeyCode>::names.size() ? EnumNames<KeyCode>::names[i] : "None";
}

std::optional<PadButton> PadButtonFromName(std::string_view name) {
  const auto& names = EnumNames<PadButton>::names;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<PadButton>(i);
  return std::nullopt;
}

std::optional<PadAxis> PadAxisFromName(std::string_view name) {
  const auto& names = EnumNames<PadAxis>::names;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<PadAxis>(i);
  return std::nullopt;
}

namespace {
/// The key a pad button also presses, so menus and dialogs answer the controller.
KeyCode KeyOfPadButton(PadButton b) {
  switch (b) {
    case PadButton::A: return KeyCode::Return;
    case PadButton::B: return KeyCode::Escape;
    case PadButton::DpadUp: return KeyCode::UpArrow;
    case PadButton::DpadDown: return KeyCode::DownArrow;
    case PadButton::DpadLeft: return KeyCode::LeftArrow;
    case PadButton::DpadRight: return KeyCode::RightArrow;
    // KeyDown() and KeyUp() ignore None, so the other buttons press no key.
    default: return KeyCode::None;
  }
}
}  // namespace

bool InputState::GetButtonDown(std::string_view button) const {
  return button == "Fire1" && pointerDown_;
}
bool InputState::GetButtonUp(std::string_view button) const {
  return button == "Fire1" && pointerUp_;
}
bool InputState::GetButton(std::string_view button) const {
  return button == "Fire1" && pointerHeld_;
}

// Held states, axes, the pointer position and the pad count carry over; what is cleared here lasts
// one frame.
void InputState::BeginFrame() {
  pointerDown_ = pointerUp_ = false;
  dropped_.clear();
  keysDown_.fill(false);
  keysUp_.fill(false);
  padDown_.fill(false);
  padUp_.fill(false);
  focusLost_ = false;
}

void InputState::PointerDown(Vec2 pixels) {
  pointer_ = pixels;
  // The position is taken even when the press is not new. A press and release within one frame
  // leave pointerDown_ and pointerUp_ both true and pointerHeld_ false, so a quick click is not
  // lost.
  if (pointerHeld_) return;
  pointerDown_ = true;
  pointerHeld_ = true;
}

void InputState::PointerUp(Vec2 pixels) {
  pointer_ = pixels;
  if (!pointerHeld_) return;
  pointerUp_ = true;
  pointerHeld_ = false;
}

void InputState::KeyDown(KeyCode k) {
  if (k <= KeyCode::None || k >= KeyCode::Count) return;
  auto i = static_cast<size_t>(k);
  if (keysHeld_[i]) return;  // key repeat is not a new press
  keysDown_[i] = true;
  keysHeld_[i] = true;
}

void InputState::KeyUp(KeyCode k) {
  if (k <= KeyCode::None || k >= KeyCode::Count) return;
  auto i = static_cast<size_t>(k);
  if (!keysHeld_[i]) return;
  keysUp_[i] = true;
  keysHeld_[i] = false;
}

// Goes through the normal release functions, so readers see the releases this frame. With pad A
// held, the loop lets go of Return, then ReleasePad() reports A up and its KeyUp(Return) finds
// nothing held.
void InputState::ReleaseAll() {
  if (pointerHeld_) PointerUp(pointer_);
  for (size_t i = 1; i < keysHeld_.size(); ++i)
    if (keysHeld_[i]) KeyUp(static_cast<KeyCode>(i));
  ReleasePad();
}

void InputState::FocusLost() {
  ReleaseAll();
  focusLost_ = true;
}

void InputState::PadButtonDown(PadButton b) {
  if (b >= PadButton::Count) return;
  auto i = static_cast<size_t>(b);
  if (padHeld_[i]) return;
  padDown_[i] = padHeld_[i] = true;
  KeyDown(KeyOfPadButton(b));
}

void InputState::PadButtonUp(PadButton b) {
  if (b >= PadButton::Count) return;
  auto i = static_cast<size_t>(b);
  if (!padHeld_[i]) return;
  padUp_[i] = true;
  padHeld_[i] = false;
  KeyUp(KeyOfPadButton(b));
}

void InputState::SetPadAxis(PadAxis a, float value) {
  if (a >= PadAxis::Count) return;
  const bool trigger = a == PadAxis::TriggerLeft || a == PadAxis::TriggerRight;
  // A stick at 1.3 becomes 1 and at -0.2 stays; a trigger at -0.2 becomes 0.
  axes_[static_cast<size_t>(a)] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

void InputState::PadAdded() { ++pads_; }

void InputState::PadRemoved() {
  // The count stops at 0 if a removal arrives without a matching addition.
  if (pads_ > 0) --pads_;
  // The pad pulled out cannot send its releases; with several plugged in they read as one, so
  // what one of them held is let go too.
  ReleasePad();
}

void InputState::ReleasePad() {
  for (size_t i = 0; i < padHeld_.size(); ++i)
    if (padHeld_[i]) PadButtonUp(static_cast<PadButton>(i));
  // Zero is the centre for a stick and released for a trigger.
  axes_.fill(0.0f);
}

}  // namespace vellaby
