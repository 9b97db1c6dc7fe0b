/*
 * Translates SDL controller events into calls on an InputState. Handle opens a controller when it
 * is added and files the handle under its instance id, the key by which the removal event finds it
 * again. Button and axis events go on without a look at which controller sent them. The open
 * handles are the only state kept here; what is pressed or tilted lives in the InputState.
 */
#include "platform/input/gamepads.h"

#include <SDL.h>

#include "platform/core/log.h"

namespace vellaby {
namespace {

// Buttons with no PadButton, such as the guide button and the stick clicks, give nullopt, and
// Handle then takes the event without feeding anything.
std::optional<PadButton> FromSdl(uint8_t b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    default: return std::nullopt;
  }
}

}  // namespace

Gamepads::~Gamepads() { CloseAll(); }

// Emptying the map lets the destructor run this again after an explicit call without closing a
// handle twice. No InputState is told, so its pad count stays as it was.
void Gamepads::CloseAll() {
  for (auto& [id, pad] : open_) SDL_GameControllerClose(pad);
  open_.clear();
}

bool Gamepads::Handle(const SDL_Event& e, InputState& input, bool feed) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // The added event names a device index; the rest name the joystick's instance id.
      SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
      if (!pad) {
        Log::Warning("a controller was plugged in but cannot be opened: {}", SDL_GetError());
        return true;
      }
      int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      if (open_.count(id)) {
        // Opening a controller that is already open only raises SDL's reference count, so this
        // close drops the extra reference and the pointer kept in open_ stays valid.
        SDL_GameControllerClose(pad);  // already open: SDL reports pads present at start twice
        return true;
      }
      open_[id] = pad;
      const char* name = SDL_GameControllerName(pad);
      Log::Info("controller plugged in: {}", name ? name : "(no name)");
      input.PadAdded();
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = open_.find(e.cdevice.which);
      // A controller that failed to open has no entry, so PadRemoved is called only for pads that
      // were counted with PadAdded.
      if (it == open_.end()) return true;
      SDL_GameControllerClose(it->second);
      open_.erase(it);
      Log::Info("controller pulled out");
      input.PadRemoved();
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (!feed) return true;
      auto b = FromSdl(e.cbutton.button);
      if (!b) return true;
      if (e.type == SDL_CONTROLLERBUTTONDOWN) input.PadButtonDown(*b);
      else input.PadButtonUp(*b);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (!feed) return true;
      // Raw values run from -32768 to 32767, so the far negative end comes out just below -1;
      // SetPadAxis clamps it.
      const float v = static_cast<float>(e.caxis.value) / 32767.0f;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: input.SetPadAxis(PadAxis::LeftX, v); break;
        // SDL's y grows downwards; the game's grows up.
        case SDL_CONTROLLER_AXIS_LEFTY: input.SetPadAxis(PadAxis::LeftY, -v); break;
        case SDL_CONTROLLER_AXIS_RIGHTX: input.SetPadAxis(PadAxis::RightX, v); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: input.SetPadAxis(PadAxis::RightY, -v); break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: input.SetPadAxis(PadAxis::TriggerLeft, v); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: input.SetPadAxis(PadAxis::TriggerRight, v); break;
        default: break;
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace vellaby
