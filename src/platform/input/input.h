#pragma once
// Pointer and keys, as the game reads them each frame: the "Fire1" button (the left mouse button
// or a touch), the pointer position in pixels from the bottom-left corner, and keys.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace vellaby {

enum class KeyCode {
  None, Escape, Return, Space, Backspace, Tab, F11, LeftArrow, RightArrow, UpArrow, DownArrow,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, F3,
  Count
};

template <>
struct EnumNames<KeyCode> {
  static constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> names{
      "None", "Escape", "Return", "Space", "Backspace", "Tab", "F11", "LeftArrow", "RightArrow",
      "UpArrow", "DownArrow", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
      "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1",
      "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9", "F3"};
};

/// The key for a name ("Escape", "A", "Alpha1"...), or KeyCode::None.
KeyCode KeyFromName(std::string_view name);
std::string_view KeyName(KeyCode key);

class InputState;

/// Where a frame's events come from: the window's event queue or a script.
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Feeds this frame's events (frames count from 0, the first frame of the run).
  virtual void Pump(uint64_t frame, InputState& input) = 0;
};

class InputState {
 public:
  /// Only "Fire1" is a button; other names read as never pressed.
  bool GetButtonDown(std::string_view button) const;
  bool GetButtonUp(std::string_view button) const;
  bool GetButton(std::string_view button) const;
  bool GetMouseButtonDown(int b) const { return b == 0 && pointerDown_; }
  bool GetMouseButtonUp(int b) const { return b == 0 && pointerUp_; }
  bool GetMouseButton(int b) const { return b == 0 && pointerHeld_; }
  /// Pixels, x from the left, y up from the bottom of the window.
  Vec2 mousePosition() const { return pointer_; }
  bool GetKeyDown(KeyCode k) const { return Bit(keysDown_, k); }
  bool GetKeyUp(KeyCode k) const { return Bit(keysUp_, k); }
  bool GetKey(KeyCode k) const { return Bit(keysHeld_, k); }

  // --- fed by input sources ---
  void BeginFrame();
  void PointerMove(Vec2 pixels) { pointer_ = pixels; }
  void PointerDown(Vec2 pixels);
  void PointerUp(Vec2 pixels);
  void KeyDown(KeyCode k);
  void KeyUp(KeyCode k);
  /// Releases everything held (the window lost focus).
  void ReleaseAll();

  void SetSource(InputSource* source) { source_ = source; }
  InputSource* source() const { return source_; }
  /// Screen size in pixels, for sources that speak in fractions of the window.
  void SetScreenSize(int w, int h) { screenW_ = w; screenH_ = h; }
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }

 private:
  static bool Bit(const std::array<bool, static_cast<size_t>(KeyCode::Count)>& a, KeyCode k) {
    return k > KeyCode::None && k < KeyCode::Count && a[static_cast<size_t>(k)];
  }
  Vec2 pointer_{};
  bool pointerDown_ = false, pointerUp_ = false, pointerHeld_ = false;
  std::array<bool, static_cast<size_t>(KeyCode::Count)> keysDown_{}, keysUp_{}, keysHeld_{};
  InputSource* source_ = nullptr;
  int screenW_ = 1920, screenH_ = 1080;
};

}  // namespace vellaby
