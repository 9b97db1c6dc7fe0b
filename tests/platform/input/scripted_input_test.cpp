// Scripted input: events land on their frames, in the window's coordinates.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

using ScriptedInputTest = HeadlessTest;

// Entry i of seen is what the game sees while script frame i is current. Frames count from 0, and
// frame 0 has no event, so nothing may be down there.
TEST_F(ScriptedInputTest, PointerAndKeysArriveOnTheirFrames) {
  // The Escape event for frame 3 stands after the one for frame 4, so the test also shows that the
  // order of the list does not decide when an event plays.
  auto script = ScriptedInput::FromJson(Json::parse(R"({"events": [
      {"frame": 1, "pointer": "down", "x": 0.5, "y": 0.25},
      {"frame": 2, "pointer": "move", "x": 0.25, "y": 0.5},
      {"frame": 4, "pointer": "up", "x": 0.25, "y": 0.5},
      {"frame": 3, "key": "Escape"}]})"), "script.json");
  // The engine gets the address of this local, so script must outlive the Frame() calls below.
  InputState::Of(engine).SetSource(&script);
  struct Seen {
    bool down, held, up, esc;
    Vec2 at;
  };
  std::vector<Seen> seen;
  // Six rounds cover frames 0 to 5. The last is one past the final event, to show that the release
  // lasts a single frame.
  for (int i = 0; i < 6; ++i) {
    Frame();
    seen.push_back({Input::GetButtonDown("Fire1"), Input::GetButton("Fire1"), Input::GetButtonUp("Fire1"),
                    Input::GetKeyDown(KeyCode::Escape), Input::mousePosition()});
  }
  EXPECT_FALSE(seen[0].down);
  EXPECT_TRUE(seen[1].down && seen[1].held);
  // Fractions are scaled by a 1920 by 1080 window: 0.5 * 1920 = 960 and 0.25 * 1080 = 270. A y
  // axis counted from the other edge would give 810 instead.
  EXPECT_EQ(seen[1].at, Vec2(960, 270));
  EXPECT_TRUE(!seen[2].down && seen[2].held);
  EXPECT_EQ(seen[2].at, Vec2(480, 540));
  // Frame 3 has no pointer event, so Fire1 must stay held from the press on frame 1.
  EXPECT_TRUE(seen[3].esc && seen[3].held);
  EXPECT_FALSE(seen[4].esc);
  // In the frame of the release the button already counts as not held.
  EXPECT_TRUE(seen[4].up && !seen[4].held);
  EXPECT_FALSE(seen[5].up || seen[5].held);
  EXPECT_FALSE(Input::GetButtonDown("Jump")) << "only Fire1 is a button";
}

TEST_F(ScriptedInputTest, PadButtonsAxesAndFocusLossArriveOnTheirFrames) {
  // Button a carries an explicit "down" and stays held until something lets go of it. Button b
  // names no action, which makes it a tap: down on frame 3, up on frame 4.
  auto script = ScriptedInput::FromJson(Json::parse(R"({"events": [
      {"frame": 1, "pad": "added"},
      {"frame": 1, "pad": "axis", "axis": "leftx", "value": -0.6},
      {"frame": 1, "pad": "axis", "axis": "lefty", "value": 0.25},
      {"frame": 2, "pad": "button", "button": "a", "action": "down"},
      {"frame": 3, "pad": "button", "button": "b"},
      {"frame": 5, "window": "focus_lost"},
      {"frame": 6, "pad": "removed"}]})"), "script.json");
  InputState::Of(engine).SetSource(&script);
  const InputState& in = InputState::Of(engine);
  // This call plays frame 0, which has no events, so the next one is frame 1.
  Frame();
  Frame();  // frame 1
  EXPECT_EQ(in.padCount(), 1);
  EXPECT_FLOAT_EQ(in.GetPadAxis(PadAxis::LeftX), -0.6f);
  EXPECT_FLOAT_EQ(in.GetPadAxis(PadAxis::LeftY), 0.25f);
  Frame();  // 2
  EXPECT_TRUE(in.GetPadButtonDown(PadButton::A));
  EXPECT_TRUE(in.GetKeyDown(KeyCode::Return)) << "A also presses Return, for the menus";
  Frame();  // 3
  EXPECT_TRUE(in.GetPadButton(PadButton::A) && !in.GetPadButtonDown(PadButton::A));
  EXPECT_TRUE(in.GetPadButtonDown(PadButton::B));
  EXPECT_TRUE(in.GetKeyDown(KeyCode::Escape)) << "B is back";
  Frame();  // 4: the tap lets go
  EXPECT_TRUE(in.GetPadButtonUp(PadButton::B) && in.GetKeyUp(KeyCode::Escape));
  Frame();  // 5
  // The script never releases a or centres the stick. The focus loss alone must produce the
  // releases of A and its Return key, and bring LeftX from -0.6 back to 0.
  EXPECT_TRUE(in.focusLost());
  EXPECT_FALSE(in.GetPadButton(PadButton::A)) << "everything held is let go";
  EXPECT_TRUE(in.GetPadButtonUp(PadButton::A) && in.GetKeyUp(KeyCode::Return));
  EXPECT_FLOAT_EQ(in.GetPadAxis(PadAxis::LeftX), 0);
  Frame();  // 6
  EXPECT_FALSE(in.focusLost()) << "only for the frame it happened in";
  EXPECT_EQ(in.padCount(), 0);
}

// Drives InputState directly, without script or engine, so the test has to call BeginFrame itself.
TEST(PadState, PullingThePadOutLetsGoOfWhatItHeld) {
  InputState in;
  in.PadAdded();
  in.BeginFrame();
  in.PadButtonDown(PadButton::DpadLeft);
  in.SetPadAxis(PadAxis::TriggerRight, 1.5f);
  EXPECT_TRUE(in.GetKey(KeyCode::LeftArrow));
  EXPECT_FLOAT_EQ(in.GetPadAxis(PadAxis::TriggerRight), 1.0f) << "clamped to its range";
  in.SetPadAxis(PadAxis::TriggerRight, -1.0f);
  EXPECT_FLOAT_EQ(in.GetPadAxis(PadAxis::TriggerRight), 0.0f) << "a trigger does not go below rest";
  // Moves the stick off centre so that the zero expected after the removal proves a reset.
  in.SetPadAxis(PadAxis::LeftY, -1.0f);
  // A new frame separates the press from the removal, so the release is checked in a frame of its
  // own.
  in.BeginFrame();
  in.PadRemoved();
  EXPECT_EQ(in.padCount(), 0);
  EXPECT_TRUE(in.GetPadButtonUp(PadButton::DpadLeft));
  EXPECT_FALSE(in.GetKey(KeyCode::LeftArrow)) << "the key it pressed is let go too";
  EXPECT_FLOAT_EQ(in.GetPadAxis(PadAxis::LeftY), 0);
  in.PadRemoved();
  EXPECT_EQ(in.padCount(), 0) << "never below none";
}

// Each broken script must throw a ContentError whose text starts with the file name and contains
// the given fragment.
TEST(ScriptedInputErrors, NameTheFileAndEvent) {
  // The fragments are partial on purpose, so the rest of a message may be reworded. In the third
  // case both events are bad and event 0 must be the one reported. The frame 18446744073709551615
  // is 2^64 - 1, too large for a signed 64-bit number.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"events": [{"frame": -1, "pointer": "down", "x": 0, "y": 0}]})", "event 0: \"frame\""},
      {R"({"events": [{"frame": 1, "pointer": "tap", "x": 0, "y": 0}]})", "event 0: \"pointer\""},
      {R"({"events": [{"frame": 1}, {"frame": 2, "pointer": "down", "x": 2, "y": 0}]})", "event 0: needs"},
      {R"({"events": [{"frame": 2, "pointer": "down", "x": 2, "y": 0}]})", "fraction of the window"},
      {R"({"events": [{"frame": 2, "key": "Hyper"}]})", "unknown key"},
      {R"({"events": [{"frame": 2, "key": "A", "mods": 1}]})", "unknown member \"mods\""},
      {R"({"events": [{"frame": 2, "key": "A", "action": 5}]})", "event 0: \"action\" must be"},
      {R"({"events": [{"frame": 2, "key": "A", "action": "hold"}]})", "event 0: \"action\" must be"},
      {R"({"events": [{"frame": 18446744073709551615, "key": "A"}]})", "event 0: \"frame\" must be"},
      {R"({"events": [{"frame": 2, "key": ["A"]}]})", "event 0: unknown key [\"A\"]"},
      {R"([1, 2])", "expected an object with an \"events\" list"},
      {R"({"events": [{"frame": 2, "pad": "button", "button": "z"}]})", "event 0: unknown pad button \"z\""},
      {R"({"events": [{"frame": 2, "pad": "button"}]})", "event 0: unknown pad button (none)"},
      {R"({"events": [{"frame": 2, "pad": "axis", "axis": "leftz", "value": 0}]})", "unknown pad axis"},
      {R"({"events": [{"frame": 2, "pad": "axis", "axis": "leftx"}]})", "\"value\" must be a number"},
      {R"({"events": [{"frame": 2, "pad": "axis", "axis": "leftx", "value": 1.5}]})", "stick's \"value\" goes from -1 to 1"},
      {R"({"events": [{"frame": 2, "pad": "axis", "axis": "lefttrigger", "value": -0.5}]})", "trigger's \"value\" goes from 0 to 1"},
      {R"({"events": [{"frame": 2, "pad": "button", "button": "a", "action": "hold"}]})", "\"action\" must be"},
      {R"({"events": [{"frame": 2, "pad": "wiggle"}]})", "\"pad\" must be"},
      {R"({"events": [{"frame": 2, "window": "focus_gained"}]})", "\"window\" must be \"focus_lost\""},
  };
  for (auto& [json, message] : cases) {
    try {
      // Reaching the next line means the script was accepted. ADD_FAILURE records that and lets
      // the loop go on to the remaining cases.
      ScriptedInput::FromJson(Json::parse(json), "in.json");
      ADD_FAILURE() << json;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      // rfind with position 0 can match at the start only, so this is a prefix check.
      EXPECT_EQ(std::string(e.what()).rfind("in.json: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace vellaby::test
