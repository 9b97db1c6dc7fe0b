// Scene changes behind the screen fader (the committed fader of the boot scene), the dialog
// canvas following each scene's camera, Return for the home screen's Play, and its entrance.
#include <fstream>

#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "screens/button_key.h"
#include "screens/scene_utils.h"
#include "screens/dialog_db.h"
#include "screens/main_gui_anim.h"
#include "screens/screen_fader.h"
#include "screens/set_cam.h"
#include "support/headless.h"

#include "app/bare_services.h"

namespace vellaby::test {
namespace {

// Drives scene changes, a key press and the home screen's entrance by stepping a headless engine
// and reading state between steps. The fader fixture writes three small scenes and a build list,
// puts the fader alone in a scene of its own, and records in loads the name of each scene that
// finishes loading. Its tests ask SceneUtils::LoadScene for a build index, run some time, then
// compare loads, the busy flag and the cover. The other two fixtures add nothing and play scenes
// written inline.
class ScreenFaderTest : public HeadlessTest {
 protected:
  ScreenFaderTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {
    std::string a = WriteTemp("a.json", R"({"name": "A", "objects": []})");
    std::string b = WriteTemp("b.json", R"({"name": "B", "objects": [
        {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})");
    std::string broken = WriteTemp("broken.json", R"({"name": "Broken", "objects": [{"components": [{"type": "Nope"}]}]})");
    // The order here gives the build indices the tests use: 0 is A, 1 is B and 2 is Broken, so 9
    // is past the end.
    engine.scenes().LoadBuildList(
        WriteTemp("build.json", R"({"scenes": [")" + a + "\", \"" + b + "\", \"" + broken + "\"]}"));
    // The fader exactly as the boot scene places it.
    std::ifstream in(std::string(VELLABY_SOURCE_CONTENT) + "/scenes/loading.json");
    Json boot = Json::parse(in);
    Json scene = {{"name", "Boot"}, {"objects", Json::array()}};
    for (const Json& o : boot["objects"])
      if (o.value("name", "") == "ScreenFader") scene["objects"].push_back(o);
    LoadSceneJson(scene.dump());
    Frame();
    // These pointers are kept across scene changes, so the tests rely on the fader outliving the
    // scene it was loaded in.
    fader = ScreenFader::Ins();
    animator = fader->gameObject()->GetComponent<Animator>();
    // Added after the fader's own scene is in, so loads starts empty and holds just the changes a
    // test asks for.
    engine.scenes().AddSceneLoaded([this](const Scene& s, LoadSceneMode) { loads.push_back(s.name); });
  }
  bool Covered() const { return fader->cover->enabled(); }

  ScreenFader* fader = nullptr;
  Animator* animator = nullptr;
  std::vector<std::string> loads;
};

TEST_F(ScreenFaderTest, ASecondTapDuringTheFadeOutIsIgnored) {
  SceneUtils::LoadScene(1, true);
  // Still inside the fade-out: the test below finds no scene loaded after 0.2 s and one loaded by
  // 0.4 s.
  RunFor(0.1);
  EXPECT_TRUE(fader->isLoading_);
  SceneUtils::LoadScene(0, true);
  RunFor(1.0);
  EXPECT_EQ(loads, std::vector<std::string>{"B"});
  EXPECT_FALSE(fader->isLoading_);
}

TEST_F(ScreenFaderTest, OnlyAFadedChangeFadesTheNewSceneIn) {
  struct Case {
    bool faded;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.faded ? "faded" : "direct");
    // A faded change has to start with the flag clear, since a set flag makes the fader ignore the
    // request.
    fader->isLoading_ = !c.faded;  // a direct load clears a busy flag all the same
    SceneUtils::LoadScene(1, c.faded);
    if (c.faded) {
      RunFor(0.2);
      EXPECT_TRUE(Covered());
      EXPECT_TRUE(animator->IsInState(0, ScreenFader::kOutState));
      const float halfway = fader->cover->color().a;
      // Loose bounds show a cover partly drawn, neither clear nor opaque, without fixing the
      // fade's exact curve.
      EXPECT_GT(halfway, 0.2f);
      EXPECT_LT(halfway, 0.9f);
      EXPECT_TRUE(loads.empty()) << "the scene waits for the cover";
    }
    // The faded change gets 0.4 s in all; the direct one must be done within a single frame.
    RunFor(c.faded ? 0.2 : 1.0 / 60);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_FALSE(fader->isLoading_);
    Frame();
    EXPECT_EQ(animator->IsInState(0, ScreenFader::kInState), c.faded);
    EXPECT_EQ(Covered(), c.faded);
    RunFor(0.5);
    EXPECT_FALSE(Covered());
    EXPECT_FALSE(animator->IsInState(0, ScreenFader::kOutState));
    // The second case expects exactly one load again, so the first one's entry has to go.
    loads.clear();
  }
}

TEST_F(ScreenFaderTest, AChangeToASceneThatIsNotThereOrDoesNotLoadLeavesTheScreenUncovered) {
  // An index outside the list is refused within the call: the flag and cover are checked before
  // any frame runs.
  SceneUtils::LoadScene(9, true);
  EXPECT_FALSE(fader->isLoading_);
  EXPECT_FALSE(Covered());
  // This index is in the list, but its scene names a component type that does not load, so the
  // change fails after it was accepted and the cover has to be taken away again.
  SceneUtils::LoadScene(2, true);
  RunFor(1.0);
  EXPECT_TRUE(loads.empty());
  EXPECT_FALSE(fader->isLoading_);
  EXPECT_FALSE(Covered());
  SceneUtils::LoadScene(1, true);  // and the fader still works
  RunFor(1.0);
  EXPECT_EQ(loads, std::vector<std::string>{"B"});
}

TEST_F(ScreenFaderTest, TheDialogCanvasTakesEachNewScenesCamera) {
  GameObject* canvas = Spawn("Dialog Canvas");
  auto* c = canvas->AddComponent<Canvas>();
  canvas->AddComponent<SetCam>();
  SceneUtils::LoadScene(1, false);
  Frame();
  // Checked first because two null cameras would compare equal and let the next line pass.
  ASSERT_NE(Camera::main(), nullptr);
  EXPECT_EQ(c->worldCamera.Get(), Camera::main());
}

class ButtonKeyTest : public HeadlessTest {};

TEST_F(ButtonKeyTest, ReturnPressesPlayOnlyWhileNoDialogIsCurrent) {
  LoadSceneJson(R"({"name": "Home", "objects": [{"name": "Play", "components": [
      {"type": "Button"}, {"type": "ButtonKey", "keyCode": "Return"}]}]})");
  Frame();
  int presses = 0;
  engine.world().Find("Play")->GetComponent<Button>()->onClick.AddListener([&] { ++presses; });
  // Lives outside the lambda because the input state is handed a pointer to it; each press
  // overwrites it in place.
  ScriptedInput script;
  auto pressReturn = [&] {
    // The event carries the current frame number, so a press falls due now however many frames
    // have already run.
    script = ScriptedInput::FromJson(Json::parse(R"({"events": [{"frame": )" +
                                                 std::to_string(engine.clock().frameCount()) +
                                                 R"(, "key": "Return"}]})"),
                                     "keys.json");
    InputState::Of(engine).SetSource(&script);
    Frames(2);
  };
  pressReturn();
  EXPECT_EQ(presses, 1);
  // Setting current is enough to block the key; the dialog is never opened through Show.
  EnsureService<DialogDB>(engine)->current = Spawn("Dialog")->AddComponent<Dialog>();
  pressReturn();
  EXPECT_EQ(presses, 1) << "the open dialog has the keyboard";
}

class MainGUIAnimTest : public HeadlessTest {};

// The checks fall at 0.15, 0.32, 0.64 and 0.94 s from the start, as each RunFor adds to the one
// before.
TEST_F(MainGUIAnimTest, TitleAndCoinsSlideInThenTheDecorationsThenTheButtonsGrow) {
  LoadSceneJson(R"({"name": "Home", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [
      {"id": "t", "name": "Title", "components": [{"type": "RectTransform", "anchoredPosition": [0, 300]}]},
      {"id": "c", "name": "Coins", "components": [{"type": "RectTransform", "anchoredPosition": [-200, 0]}]},
      {"id": "m", "name": "Meat", "components": [{"type": "RectTransform", "anchoredPosition": [400, -900]}]},
      {"id": "f", "name": "Face", "components": [{"type": "RectTransform", "anchoredPosition": [300, -140]}]},
      {"id": "p", "name": "Play", "scale": 0, "components": [{"type": "RectTransform"}]},
      {"id": "r", "name": "Rate", "scale": 0, "components": [{"type": "RectTransform"}]}]},
    {"name": "Anim", "components": [{"type": "MainGUIAnim", "title": "t", "coins": "c", "meat": "m",
      "face": "f", "playBtn": "p", "rateBtn": "r"}]}]})");
  auto pos = [&](const char* name) {
    return engine.world().Find(name)->GetComponent<RectTransform>()->anchoredPosition();
  };
  auto scale = [&](const char* name) { return engine.world().Find(name)->transform().localScale().x; };
  RunFor(0.15);
  EXPECT_EQ(pos("Meat"), Vec2(400, -900)) << "the decorations wait for the coins";
  RunFor(0.17);
  // Exact equality: the slide has to end on its target, not merely near it.
  EXPECT_EQ(pos("Title"), Vec2(0, -220));
  EXPECT_EQ(pos("Coins"), Vec2(194.5f, 0));
  // Meat travels 550 units, from -900 to -350, so at 0.32 s it has covered less than 100 of them.
  EXPECT_LT(pos("Meat").y, -800) << "and have only just set off";
  EXPECT_EQ(scale("Play"), 0) << "the buttons wait half a second";
  RunFor(0.32);
  EXPECT_EQ(pos("Meat"), Vec2(400, -350));
  EXPECT_EQ(pos("Face"), Vec2(-400, -140));
  EXPECT_GT(scale("Play"), 0);
  RunFor(0.3);
  EXPECT_FLOAT_EQ(scale("Play"), 1);
  EXPECT_FLOAT_EQ(scale("Rate"), 1);
}

}  // namespace
}  // namespace vellaby::test
