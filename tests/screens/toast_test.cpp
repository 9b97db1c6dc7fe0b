// Toasts asked for in one frame come one after another, each for its own time.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "screens/toast.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// The fixture builds a small scene from JSON: a canvas object carrying the Toast, a strip under it
// and a label under the strip, tied to the Toast by the ids "strip" and "text". A frame runs
// before the constructor picks up the Toast through Toast::Ins().
class ToastTest : public HeadlessTest {
 protected:
  ToastTest() {
    LoadSceneJson(R"({"name": "T", "objects": [{"name": "Toast", "components": [{"type": "Canvas"},
      {"type": "Toast", "backgroundTransform": "strip", "messageTransform": "text"}],
      "children": [{"id": "strip", "name": "Strip", "components": [{"type": "RectTransform", "sizeDelta": [10, 90]}],
        "children": [{"id": "text", "name": "Text", "components": [{"type": "RectTransform"},
          {"type": "Text", "fontSize": 40, "wrap": false}]}]}]}]})");
    Frame();
    toast = Toast::Ins();
  }
  Toast* toast = nullptr;
};

TEST_F(ToastTest, StartsHiddenAndShowsThreeMessagesInTurnEachForItsOwnTime) {
  GameObject* strip = toast->backgroundTransform->gameObject();
  EXPECT_FALSE(strip->activeSelf());
  toast->ShowMessage("one", 1.0f);
  toast->ShowMessage("two", 2.0f);
  toast->ShowMessage("three", 0.5f);
  Frames(2);
  EXPECT_EQ(toast->ShownMessage(), "one");
  EXPECT_TRUE(strip->activeSelf());
  EXPECT_GT(toast->backgroundTransform->sizeDelta().x, Toast::kPadding) << "widened to the text";
  // The message on screen has already left the queue, so three requests leave two waiting.
  EXPECT_EQ(toast->queue.size(), 2u);
  // The checks fall at about 1.0, 2.9, 3.1 and 3.7 s. "two" follows the 1 s message and lasts
  // until 3 s, and "three" ends near 3.5 s.
  RunFor(1.0);
  EXPECT_EQ(toast->ShownMessage(), "two");
  RunFor(1.9);
  EXPECT_EQ(toast->ShownMessage(), "two");
  RunFor(0.2);
  EXPECT_EQ(toast->ShownMessage(), "three");
  RunFor(0.6);
  EXPECT_EQ(toast->ShownMessage(), "");
  EXPECT_FALSE(strip->activeSelf());
  EXPECT_TRUE(toast->queue.empty());
}

}  // namespace
}  // namespace vellaby::test
