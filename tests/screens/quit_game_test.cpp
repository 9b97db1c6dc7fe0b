// The home screen's back key asks whether to quit; yes quits, no plays on, Escape again closes.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "progress/game_constants.h"
#include "screens/dialog_db.h"
#include "screens/quit_game_dialog.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

class QuitGameTest : public HeadlessTest {
 protected:
  QuitGameTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {
    engine.scenes().LoadBuildList();
    engine.scenes().LoadSceneNow(GameConstants::LOADING_SCENE);
    RunFor(3.0);  // through the boot to the home screen
  }
  void PressEscape() {
    script = ScriptedInput::FromJson(
        Json::parse(R"({"events": [{"frame": )" + std::to_string(engine.clock().frameCount()) +
                    R"(, "key": "Escape"}]})"),
        "keys.json");
    InputState::Of(engine).SetSource(&script);
    Frames(2);
  }
  QuitGameDialog* Current() { return dynamic_cast<QuitGameDialog*>(DialogDB::Ins()->current.Get()); }
  ScriptedInput script;
};

TEST_F(QuitGameTest, EscapeAsksAndTheAnswersDoWhatTheySay) {
  ASSERT_EQ(engine.scenes().GetActiveScene()->buildIndex, GameConstants::MAIN_MENU_SCENE);
  PressEscape();
  ASSERT_NE(Current(), nullptr);
  RunFor(1.0);  // the in-animation
  Current()->OnNoClick();
  Frame();
  EXPECT_FALSE(DialogDB::Ins()->IsShowing());
  EXPECT_FALSE(engine.quitRequested());

  PressEscape();
  RunFor(1.0);
  PressEscape();  // the dialog's own back key closes it; no second dialog opens
  RunFor(1.0);
  EXPECT_FALSE(DialogDB::Ins()->IsShowing());
  EXPECT_FALSE(engine.quitRequested());

  PressEscape();
  RunFor(1.0);
  Current()->OnYesClick();
  EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
}  // namespace vellaby::test
