// The keyboard focus: arrows move it to the nearest widget that way, Tab in reading order,
// Return activates; widgets a dialog covers, disabled ones and hidden ones cannot take it; the
// pointer and gameplay take the keys back.
#include <gtest/gtest.h>

#include <string>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_fixture.h"

namespace vellaby::test {
namespace {

class FocusTest : public UiTest {
 protected:
  FocusTest() {
    GameObject* screen = MakeCanvas("Screen", 0);
    behind = MakeButton(screen, "Behind", {-700, 0});
    dialog = MakeCanvas("Dialog", 5);
    GameObject* blocker = Widget(dialog, "Blocker", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    blocker->AddComponent<Image>()->SetColor({0, 0, 0, 0.5f});
    volume = MakeButton(dialog, "Volume", {0, 250});
    replay = MakeButton(dialog, "Replay", {-300, 0});
    resume = MakeButton(dialog, "Resume", {0, 0});
    home = MakeButton(dialog, "Home", {300, -20});  // a little lower: still the one to the right
    Frame();
  }
  Button* MakeButton(GameObject* canvas, const std::string& name, Vec2 at) {
    GameObject* o = Box(canvas, name, at, {200, 100});
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    b->onClick.AddListener([this, name] { clicks += name + " "; });
    return b;
  }
  std::string Press(KeyCode k) {
    pointer.Key(k);
    Frame();
    GameObject* o = events().selectedObject();
    return o ? o->name : "(none)";
  }
  EventSystem& events() { return engine.Service<EventSystem>(); }

  Button *behind, *volume, *replay, *resume, *home;
  GameObject* dialog;
  std::string clicks;
};

TEST_F(FocusTest, ArrowsMoveAcrossTheDialogsButtonsAndNeverBehindIt) {
  struct Step {
    KeyCode key;
    const char* focused;
  };
  const Step steps[] = {
      {KeyCode::DownArrow, "Volume"},    // nothing focused: the first in reading order
      {KeyCode::DownArrow, "Resume"},    // straight below beats the nearer-askew
      {KeyCode::LeftArrow, "Replay"},
      {KeyCode::LeftArrow, "Replay"},    // the button behind the dialog cannot be reached
      {KeyCode::RightArrow, "Resume"},
      {KeyCode::RightArrow, "Home"},
      {KeyCode::RightArrow, "Home"},     // nothing further: it stays
      {KeyCode::UpArrow, "Volume"},
      {KeyCode::Tab, "Replay"},          // reading order: the row below, from the left
      {KeyCode::Tab, "Resume"},
      {KeyCode::Tab, "Home"},
      {KeyCode::Tab, "Volume"},          // and round again
  };
  for (const Step& s : steps) EXPECT_EQ(Press(s.key), s.focused) << KeyName(s.key);
  EXPECT_EQ(volume->state(), Selectable::State::Highlighted) << "the focus shows";
  EXPECT_EQ(home->state(), Selectable::State::Normal);
  EXPECT_EQ(clicks, "") << "moving clicks nothing";
}

TEST_F(FocusTest, ReturnActivatesTheFocusedButtonOnceAndIsUsedUp) {
  Press(KeyCode::Tab);
  Press(KeyCode::DownArrow);
  ASSERT_EQ(Press(KeyCode::RightArrow), "Home");
  pointer.Key(KeyCode::Return);
  Frame();
  EXPECT_EQ(clicks, "Home ");
  EXPECT_FALSE(InputState::Of(engine).GetKeyDown(KeyCode::Return))
      << "a button bound to Return elsewhere must not fire as well";
  pointer.Key(KeyCode::Space);
  Frame();
  EXPECT_EQ(clicks, "Home Home ");
}

TEST_F(FocusTest, DisabledAndHiddenButtonsAreSkipped) {
  resume->SetInteractable(false);
  Press(KeyCode::Tab);
  Press(KeyCode::DownArrow);
  EXPECT_EQ(events().selectedObject()->name, "Replay") << "Resume is disabled";
  EXPECT_EQ(Press(KeyCode::RightArrow), "Home");
  home->gameObject()->SetActive(false);
  Frame();
  EXPECT_EQ(events().selectedObject(), nullptr) << "a hidden widget loses the focus";
}

TEST_F(FocusTest, ADialogOpeningOverTheFocusTakesIt) {
  dialog->SetActive(false);
  Frame();
  EXPECT_EQ(Press(KeyCode::Tab), "Behind");
  dialog->SetActive(true);
  Frame();
  EXPECT_EQ(events().selectedObject(), nullptr) << "covered: it cannot be activated unseen";
  EXPECT_EQ(behind->state(), Selectable::State::Normal);
  pointer.Key(KeyCode::Return);
  Frame();
  EXPECT_EQ(clicks, "");
}

TEST_F(FocusTest, ThePointerAndGameplayTakeTheKeysBack) {
  EXPECT_EQ(Press(KeyCode::Tab), "Volume");
  pointer.Move({100, 100});
  Frame();
  EXPECT_EQ(events().selectedObject(), nullptr) << "the pointer moved";
  EXPECT_EQ(volume->state(), Selectable::State::Normal);

  EXPECT_EQ(Press(KeyCode::Tab), "Volume");
  events().SetNavigationHeld(true);  // the arrow keys aim the bow
  EXPECT_EQ(events().selectedObject(), nullptr);
  pointer.Key(KeyCode::Space);
  Frame();
  EXPECT_TRUE(InputState::Of(engine).GetKeyDown(KeyCode::Space)) << "left to gameplay";

  // Tab and Return still reach the buttons around the game (a level's pause button), while the
  // arrows and Space stay gameplay's.
  EXPECT_EQ(Press(KeyCode::Tab), "Volume");
  events().SetNavigationHeld(true);  // held again each frame: the focus Tab gave stays
  EXPECT_EQ(Press(KeyCode::DownArrow), "Volume");
  EXPECT_TRUE(InputState::Of(engine).GetKey(KeyCode::DownArrow));
  pointer.Key(KeyCode::Space);
  Frame();
  EXPECT_EQ(clicks, "") << "Space lets the bow go, it presses nothing";
  pointer.Key(KeyCode::Return);
  Frame();
  EXPECT_EQ(clicks, "Volume ");
  EXPECT_FALSE(InputState::Of(engine).GetKeyDown(KeyCode::Return));
  events().SetNavigationHeld(false);
  EXPECT_EQ(Press(KeyCode::Tab), "Replay");
}

TEST_F(FocusTest, MovingTheFocusCastsOnlyWhenAKeyIsPressed) {
  Press(KeyCode::Tab);
  const uint64_t before = events().castCount();
  Frames(30);
  EXPECT_EQ(events().castCount(), before) << "a still frame with a focus costs no cast";
}

}  // namespace
}  // namespace vellaby::test
