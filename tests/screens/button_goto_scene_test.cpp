// Scene buttons: a click or their key changes the scene, but the key waits while a dialog is up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "screens/button_goto_scene.h"
#include "screens/dialog_db.h"
#include "app/bare_services.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

// Tests a button that changes the scene by click or by key, using a two-scene content folder
// written on the spot. Content runs while the base class is being constructed, so the files exist
// before the engine is given the folder. The fixture then loads Home, whose button targets scene
// index 1, Level, and the tests read the active scene's name.
std::string Content() {
  fs::path dir = fs::temp_directory_path() / ("vellaby-goto-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "build.json") << R"({"scenes": ["home.json", "level.json"]})";
  std::ofstream(dir / "home.json") << R"({"name": "Home", "objects": [
      {"name": "Play", "components": [{"type": "Button"},
        {"type": "ButtonGotoScene", "sceneIndex": 1, "useKeyCode": true, "keyCode": "Return"}]}]})";
  std::ofstream(dir / "level.json") << R"({"name": "Level", "objects": []})";
  return dir.string();
}

class ButtonGotoSceneTest : public HeadlessTest {
 protected:
  ButtonGotoSceneTest() : HeadlessTest(Content()) {
    // The build list has to be loaded first, as it gives index 0 its meaning: home.json.
    engine.scenes().LoadBuildList();
    engine.scenes().LoadSceneNow(0);
    Frame();
  }
  void PressReturn() {
    // The event is stamped with the current frame count so that it falls due in the frames run
    // next. The script is a member because the input source is handed its address and reads it
    // during those frames.
    script = ScriptedInput::FromJson(
        Json::parse(R"({"events": [{"frame": )" + std::to_string(engine.clock().frameCount()) +
                    R"(, "key": "Return"}]})"),
        "keys.json");
    InputState::Of(engine).SetSource(&script);
    Frames(2);
  }
  ScriptedInput script;
};

TEST_F(ButtonGotoSceneTest, AClickLoadsTheScene) {
  engine.world().Find("Play")->GetComponent<ButtonGotoScene>()->button->onClick.Invoke();
  Frame();
  EXPECT_EQ(engine.scenes().GetActiveScene()->name, "Level");
}

TEST_F(ButtonGotoSceneTest, TheKeyActsOnlyWhileNoDialogIsCurrent) {
  GameObject* fake = Spawn("Dialog");
  // Setting current directly is enough to hold the key back; no dialog is opened. Clearing it and
  // pressing again shows that the dialog was the sole obstacle.
  EnsureService<DialogDB>(engine)->current = fake->AddComponent<Dialog>();
  PressReturn();
  EXPECT_EQ(engine.scenes().GetActiveScene()->name, "Home");
  EnsureService<DialogDB>(engine)->current = nullptr;
  PressReturn();
  EXPECT_EQ(engine.scenes().GetActiveScene()->name, "Level");
}

}  // namespace
}  // namespace vellaby::test
