#pragma once
// Pointer, keys and game controllers, as the game reads them each frame: the "Fire1" button (the
// left mouse button or a touch), the pointer position in pixels from the bottom-left corner, keys,
// and the buttons and axes of the controllers plugged in (all of them read as one pad).
//
// A pad's d-pad, A and B also press the arrow keys, Return and Escape, so everything that is
// driven by keys (moving between buttons, activating them, going back) works from a controller.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace vellaby {

enum class KeyCode {
  None, Escape, Return, Space, Backspace, Tab, F11, LeftArrow, RightArrow, UpArrow, DownArrow,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, F3, Pause,
  Count
};

template <>
struct EnumNames<KeyCode> {
  static constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> names{
      "None", "Escape", "Return", "Space", "Backspace", "Tab", "F11", "LeftArrow", "RightArrow",
      "UpArrow", "DownArrow", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
      "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1",
      "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9", "F3", "Pause"};
};

/// The key for a name ("Escape", "A", "Alpha1"...), or KeyCode::None.
KeyCode KeyFromName(std::string_view name);
std::string_view KeyName(KeyCode key);

enum class PadButton {
  A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight,
  Count
};

template <>
struct EnumNames<PadButton> {
  // The controller database's names.
  static constexpr std::array<std::string_view, static_cast<size_t>(PadButton::Count)> names{
      "a", "b", "x", "y", "back", "start", "leftshoulder", "rightshoulder", "dpup", "dpdown",
      "dpleft", "dpright"};
};

/// Sticks from -1 to 1 with y up (pushing the stick away from the player is positive); triggers
/// from 0 (released) to 1.
enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

template <>
struct EnumNames<PadAxis> {
  static constexpr std::array<std::string_view, static_cast<size_t>(PadAxis::Count)> names{
      "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
};

/// By name ("a", "leftx"); nullopt for an unknown name.
std::optional<PadButton> PadButtonFromName(std::string_view name);
std::optional<PadAxis> PadAxisFromName(std::string_view name);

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
  /// The input of `engine`, read at the start of each of its frames from the source set here.
  /// Its screen size is the engine's.
  static InputState& Of(Engine& engine);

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
  bool GetPadButtonDown(PadButton b) const { return PadBit(padDown_, b); }
  bool GetPadButtonUp(PadButton b) const { return PadBit(padUp_, b); }
  bool GetPadButton(PadButton b) const { return PadBit(padHeld_, b); }
  float GetPadAxis(PadAxis a) const {
    return a < PadAxis::Count ? axes_[static_cast<size_t>(a)] : 0.0f;
  }
  /// Controllers plugged in now.
  int padCount() const { return pads_; }
  /// True in the frame the window lost the keyboard focus (everything held was let go).
  bool focusLost() const { return focusLost_; }

  // --- fed by input sources ---
  void BeginFrame();
  void PointerMove(Vec2 pixels) { pointer_ = pixels; }
  void PointerDown(Vec2 pixels);
  void PointerUp(Vec2 pixels);
  void KeyDown(KeyCode k);
  void KeyUp(KeyCode k);
  /// Takes back this frame's press of `k`: whoever handled it first says so, and later readers
  /// see no press (the key is still held).
  void UseKey(KeyCode k) {
    if (k > KeyCode::None && k < KeyCode::Count) keysDown_[static_cast<size_t>(k)] = false;
  }
  /// Releases everything held, pointer, keys and pad.
  void ReleaseAll();
  /// The window lost the focus: everything held is let go and focusLost() is true this frame.
  void FocusLost();
  void PadButtonDown(PadButton b);
  void PadButtonUp(PadButton b);
  /// Clamped to the axis's range.
  void SetPadAxis(PadAxis a, float value);
  /// A controller was plugged in or pulled out; when the last goes, its buttons and axes let go.
  void PadAdded();
  void PadRemoved();
  /// Lets go of every pad button and centres the axes.
  void ReleasePad();

  void SetSource(InputSource* source) { source_ = source; }
  /// A second source read after the first each frame (a recorded run played over the window's
  /// own events); null for none.
  void SetOverlay(InputSource* source) { overlay_ = source; }
  InputSource* overlay() const { return overlay_; }
  /// Files dropped on the window this frame, as paths.
  void DropFile(std::string path) { dropped_.push_back(std::move(path)); }
  const std::vector<std::string>& droppedFiles() const { return dropped_; }
  InputSource* source() const { return source_; }
  /// Screen size in pixels, for sources that speak in fractions of the window.
  void SetScreenSize(int w, int h) { screenW_ = w; screenH_ = h; }
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }

 private:
  static bool Bit(const std::array<bool, static_cast<size_t>(KeyCode::Count)>& a, KeyCode k) {
    return k > KeyCode::None && k < KeyCode::Count && a[static_cast<size_t>(k)];
  }
  static bool PadBit(const std::array<bool, static_cast<size_t>(PadButton::Count)>& a,
                     PadButton b) {
    return b < PadButton::Count && a[static_cast<size_t>(b)];
  }
  Vec2 pointer_{};
  bool pointerDown_ = false, pointerUp_ = false, pointerHeld_ = false;
  std::array<bool, static_cast<size_t>(KeyCode::Count)> keysDown_{}, keysUp_{}, keysHeld_{};
  std::array<bool, static_cast<size_t>(PadButton::Count)> padDown_{}, padUp_{}, padHeld_{};
  std::array<float, static_cast<size_t>(PadAxis::Count)> axes_{};
  int pads_ = 0;
  bool focusLost_ = false;
  InputSource* source_ = nullptr;
  InputSource* overlay_ = nullptr;
  std::vector<std::string> dropped_;
  int screenW_ = 1920, screenH_ = 1080;
};

/// Game-facing input of the current engine.
struct Input {
  static InputState& Current() { return InputState::Of(Engine::Current()); }
  static bool GetButtonDown(std::string_view b) { return Current().GetButtonDown(b); }
  static bool GetButtonUp(std::string_view b) { return Current().GetButtonUp(b); }
  static bool GetButton(std::string_view b) { return Current().GetButton(b); }
  static Vec2 mousePosition() { return Current().mousePosition(); }
  static bool GetKeyDown(KeyCode k) { return Current().GetKeyDown(k); }
  static bool GetKey(KeyCode k) { return Current().GetKey(k); }
  static bool GetKeyUp(KeyCode k) { return Current().GetKeyUp(k); }
};

}  // namespace vellaby
