// Scripted input: events land on their frames, in the window's coordinates.
#include <gtest/gtest.h>

#include "platform/input/scripted_input.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

using ScriptedInputTest = HeadlessTest;

TEST_F(ScriptedInputTest, PointerAndKeysArriveOnTheirFrames) {
  auto script = ScriptedInput::FromJson(Json::parse(R"({"events": [
      {"frame": 1, "pointer": "down", "x": 0.5, "y": 0.25},
      {"frame": 2, "pointer": "move", "x": 0.25, "y": 0.5},
      {"frame": 4, "pointer": "up", "x": 0.25, "y": 0.5},
      {"frame": 3, "key": "Escape"}]})"), "script.json");
  engine.input().SetSource(&script);
  struct Seen {
    bool down, held, up, esc;
    Vec2 at;
  };
  std::vector<Seen> seen;
  for (int i = 0; i < 6; ++i) {
    Frame();
    seen.push_back({Input::GetButtonDown("Fire1"), Input::GetButton("Fire1"), Input::GetButtonUp("Fire1"),
                    Input::GetKeyDown(KeyCode::Escape), Input::mousePosition()});
  }
  EXPECT_FALSE(seen[0].down);
  EXPECT_TRUE(seen[1].down && seen[1].held);
  EXPECT_EQ(seen[1].at, Vec2(960, 270));
  EXPECT_TRUE(!seen[2].down && seen[2].held);
  EXPECT_EQ(seen[2].at, Vec2(480, 540));
  EXPECT_TRUE(seen[3].esc && seen[3].held);
  EXPECT_FALSE(seen[4].esc);
  EXPECT_TRUE(seen[4].up && !seen[4].held);
  EXPECT_FALSE(seen[5].up || seen[5].held);
  EXPECT_FALSE(Input::GetButtonDown("Jump")) << "only Fire1 is a button";
}

TEST(ScriptedInputErrors, NameTheFileAndEvent) {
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
  };
  for (auto& [json, message] : cases) {
    try {
      ScriptedInput::FromJson(Json::parse(json), "in.json");
      ADD_FAILURE() << json;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("in.json: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace vellaby::test
