#pragma once
// Game controllers through SDL's game-controller interface: plugged in and pulled out while the
// game runs, their buttons and axes fed into the input state. All the controllers plugged in
// read as one pad.

#include <map>

#include "platform/input/input.h"

union SDL_Event;
struct _SDL_GameController;

namespace vellaby {

class Gamepads {
 public:
  Gamepads() = default;
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  /// Handles a controller event (added, removed, button, axis); false for any other event.
  /// With `feed` false a button or axis is taken but not fed (a script drives the input).
  bool Handle(const SDL_Event& e, InputState& input, bool feed = true);
  /// Closes every controller (before SDL's controller interface is shut down).
  void CloseAll();
  /// Controllers open now.
  int count() const { return static_cast<int>(open_.size()); }

 private:
  std::map<int, _SDL_GameController*> open_;  // by joystick instance id
};

}  // namespace vellaby
