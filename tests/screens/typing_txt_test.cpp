// Typing a text into a label, one character per real-time wait.
#include "screens/typing_txt.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// A power of two, so frame times add up without rounding and a wait of 0.125 s ends on a known
// frame.
constexpr double kStep = 1.0 / 64;

// Label and typing component share one object, and a listener counts completions. Most tests start
// the routine themselves; the looping one leaves that to the component.
class TypingTxtTest : public HeadlessTest {
 protected:
  TypingTxtTest() {
    GameObject* obj = Spawn("Typing");
    label = obj->AddComponent<Text>();
    typing = obj->AddComponent<TypingTxt>();
    typing->contentTxt = label;
    typing->animTime = 0.125f;  // 8 frames of kStep
    typing->OnCompleted.AddListener([this] { ++completed; });
  }
  void Run(double seconds) { RunFor(seconds, kStep); }

  Text* label;
  TypingTxt* typing;
  int completed = 0;
};

TEST_F(TypingTxtTest, TypesOneCharacterPerWaitWithLineBreaksForUnderscores) {
  typing->content = "ab_defgh";
  label->SetText("old");
  engine.clock().SetTimeScale(0);  // real time
  typing->StartRoutine(typing->TypingAnim());
  EXPECT_EQ(label->text(), "a") << "the first character comes at once";
  Run(0.25);
  EXPECT_EQ(label->text(), "ab\n");
  // Characters come at 0, 0.125, 0.25 s and so on, so the eighth is on the label at 0.875 s.
  // Completion waits for that character's own wait to end, at 1.0 s.
  Run(0.125 * 5);
  EXPECT_EQ(label->text(), "ab\ndefgh");
  EXPECT_EQ(completed, 0) << "the eighth wait is still running";
  Run(0.125);
  EXPECT_EQ(completed, 1);
  Run(1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(label->text(), "ab\ndefgh");
}

TEST_F(TypingTxtTest, EmptyContentClearsTheLabelAndCompletesAtOnce) {
  label->SetText("old");
  // The content is still empty here. No frame is run, so clearing and completing must both happen
  // inside StartRoutine.
  typing->StartRoutine(typing->TypingAnim());
  EXPECT_EQ(label->text(), "");
  EXPECT_EQ(completed, 1);
}

TEST_F(TypingTxtTest, WithoutALabelItStillWaitsThroughEveryCharacter) {
  typing->contentTxt = nullptr;
  typing->content = "abc";
  typing->StartRoutine(typing->TypingAnim());
  // Three characters take three waits, 0.375 s in all, so completion must not come at 0.25 s.
  Run(0.125 * 2);
  EXPECT_EQ(completed, 0);
  Run(0.125);
  EXPECT_EQ(completed, 1);
}

TEST_F(TypingTxtTest, LoopingWaitsAFurtherBeatAfterEveryCharacterAndStartsOver) {
  typing->content = "ab";
  typing->loop = true;
  typing->auto_ = true;
  Frame(kStep);  // the first frame starts it
  EXPECT_EQ(label->text(), "a");
  // Each wait starts on the frame the previous one ended, so allow a frame or two either way.
  Run(0.4);
  // The next character is due after 0.125 + 0.3 = 0.425 s, between the checks at 0.4 and 0.45 s.
  EXPECT_EQ(label->text(), "a") << "each character is followed by 0.3 s more";
  Run(0.05);
  EXPECT_EQ(label->text(), "ab");
  // The clearing comes once the last character's own wait is over, at about 0.55 s, and before its
  // further 0.3 s, which the next run covers.
  Run(0.125);
  EXPECT_EQ(label->text(), "") << "cleared at the end of the text";
  Run(0.3);
  EXPECT_EQ(label->text(), "a");
  // A pass takes about 0.85 s, so several go by, and a looping text does not report completion
  // after any of them.
  Run(5);
  EXPECT_EQ(completed, 0);
}

TEST_F(TypingTxtTest, CountsCharactersNotBytes) {
  // In UTF-8 each accented letter takes two bytes, so stepping by bytes would put half a letter on
  // the label first.
  typing->content = "é_ü";
  typing->StartRoutine(typing->TypingAnim());
  EXPECT_EQ(label->text(), "é");
  Run(0.125);
  EXPECT_EQ(label->text(), "é\n");
}

}  // namespace
}  // namespace vellaby::test
