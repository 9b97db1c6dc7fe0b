// Controllers plugged in and pulled out while the game runs, through SDL's own virtual
// controller: the added and removed events reach the input state, and what a pad held when it
// went is let go.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/gamepads.h"

namespace vellaby::test {
namespace {

class GamepadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");  // only the virtual pad, whatever is plugged in
    if (SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
      GTEST_SKIP() << "no controller interface: " << SDL_GetError();
    DrainEvents();
  }
  void TearDown() override {
    pads.CloseAll();
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
  }
  /// Feeds every waiting event; returns how many the pads took.
  int Pump() {
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    int taken = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (pads.Handle(e, input)) ++taken;
    return taken;
  }
  void DrainEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {}
  }
  int Plug() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    return SDL_JoystickAttachVirtualEx(&desc);
  }
  SDL_Joystick* Joystick() {
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  }

  Gamepads pads;
  InputState input;
  int device = -1;
};

TEST_F(GamepadsTest, APadPluggedInFeedsItsButtonsAndPulledOutLetsGo) {
  device = Plug();
  ASSERT_GE(device, 0) << SDL_GetError();
  Pump();
  ASSERT_EQ(pads.count(), 1) << "the added event opened it";
  EXPECT_EQ(input.padCount(), 1);

  SDL_Joystick* js = Joystick();
  ASSERT_NE(js, nullptr);
  input.BeginFrame();
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed away: up
  Pump();
  EXPECT_TRUE(input.GetPadButtonDown(PadButton::A));
  EXPECT_NEAR(input.GetPadAxis(PadAxis::LeftY), 1.0f, 1e-4) << "the game's y grows up";

  input.BeginFrame();
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
  device = -1;
  Pump();
  EXPECT_EQ(pads.count(), 0);
  EXPECT_EQ(input.padCount(), 0);
  EXPECT_TRUE(input.GetPadButtonUp(PadButton::A)) << "the pad that went cannot send its release";
  EXPECT_FLOAT_EQ(input.GetPadAxis(PadAxis::LeftY), 0);

  // And in again: a second plug works as the first.
  device = Plug();
  ASSERT_GE(device, 0) << SDL_GetError();
  Pump();
  EXPECT_EQ(pads.count(), 1);
  EXPECT_EQ(input.padCount(), 1);
}

TEST_F(GamepadsTest, UnderAScriptButtonsAreTakenButNotFed) {
  device = Plug();
  ASSERT_GE(device, 0) << SDL_GetError();
  Pump();
  input.BeginFrame();
  SDL_JoystickSetVirtualButton(Joystick(), SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
  SDL_JoystickUpdate();
  SDL_GameControllerUpdate();
  SDL_Event e;
  while (SDL_PollEvent(&e)) pads.Handle(e, input, /*feed=*/false);
  EXPECT_FALSE(input.GetPadButton(PadButton::Start));
}

}  // namespace
}  // namespace vellaby::test
