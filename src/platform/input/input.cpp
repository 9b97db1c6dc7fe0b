#include "platform/input/input.h"

namespace vellaby {

KeyCode KeyFromName(std::string_view name) {
  const auto& names = EnumNames<KeyCode>::names;
  for (size_t i = 1; i < names.size(); ++i)
    if (names[i] == name) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

std::string_view KeyName(KeyCode key) {
  auto i = static_cast<size_t>(key);
  return i < EnumNames<KeyCode>::names.size() ? EnumNames<KeyCode>::names[i] : "None";
}

bool InputState::GetButtonDown(std::string_view button) const {
  return button == "Fire1" && pointerDown_;
}
bool InputState::GetButtonUp(std::string_view button) const {
  return button == "Fire1" && pointerUp_;
}
bool InputState::GetButton(std::string_view button) const {
  return button == "Fire1" && pointerHeld_;
}

void InputState::BeginFrame() {
  pointerDown_ = pointerUp_ = false;
  keysDown_.fill(false);
  keysUp_.fill(false);
}

void InputState::PointerDown(Vec2 pixels) {
  pointer_ = pixels;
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

void InputState::ReleaseAll() {
  if (pointerHeld_) PointerUp(pointer_);
  for (size_t i = 1; i < keysHeld_.size(); ++i)
    if (keysHeld_[i]) KeyUp(static_cast<KeyCode>(i));
}

}  // namespace vellaby
