// The manager's show rules, its stack and its notifications, where they meet.
#include "screens/dialog_db.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/content_error.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "screens/dialog_fixture.h"
#include "screens/ok_dialog.h"
#include "screens/open_dialog_btn.h"
#include "screens/yes_no_dialog.h"

namespace vellaby::test {
namespace {

using Events = std::vector<std::string>;
using Types = std::vector<DialogType>;

// Open runs no frame, so the checks before Settle see the dialog at the very start of its
// in-animation. The two answers differ on purpose: the manager counts a dialog from the moment
// Show accepts it, while the dialog's own isShowing waits for the animation to end.
TEST_F(DialogTest, ADialogIsShowingOnlyOnceItsInAnimationEnds) {
  LoadManager();
  Dialog* d = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  EXPECT_EQ(events, Events{"opened"});
  EXPECT_FALSE(d->isShowing) << "opening";
  EXPECT_TRUE(db->IsShowing());
  EXPECT_TRUE(db->IsShowing(DialogType::Pause));
  EXPECT_FALSE(db->IsShowing(DialogType::Win));
  EXPECT_TRUE(overlay->enabled());
  d->Close();
  EXPECT_EQ(events, Events{"opened"}) << "a dialog still opening cannot be closed";
  // Half a second of frames is longer than the 0.3 second in-animation of the fixture, so it has
  // ended when the flag is read.
  Settle();
  EXPECT_TRUE(d->isShowing);
  EXPECT_EQ(d->dialogType, DialogType::Pause) << "stamped by GetDialog";
}

TEST_F(DialogTest, NotShowWhenOtherActiveRefusesWithoutANotification) {
  LoadManager();
  Dialog* pause = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  Settle();
  // Drops the "opened" of Pause, so that the list speaks for the refused show alone.
  events.clear();
  // Held through a Ref because the refused dialog is destroyed in the next frame; the Ref then
  // tests false, where a raw pointer would dangle.
  Ref<Dialog> win = Open(DialogType::Win, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(win->isShowing);
  EXPECT_EQ(db->current.Get(), pause);
  EXPECT_EQ(Stack(), Types{DialogType::Pause});
  Frame();
  EXPECT_FALSE(win) << "destroyed unshown";
  EXPECT_TRUE(pause->isShowing);
  EXPECT_TRUE(overlay->enabled());
}

// STACK switches the dialog below off instead of closing it, so it keeps its place in the stack
// but loses its showing state. Stack() lists from the bottom up, so the last entry is the current
// dialog.
TEST_F(DialogTest, StackHidesTheCurrentAndClosingBringsItBackWithItsInAnimation) {
  LoadManager();
  Dialog* a = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  Settle();
  Ref<Dialog> b = Open(DialogType::Ok, ShowType::STACK);
  EXPECT_FALSE(Active(a));
  EXPECT_FALSE(a->isShowing);
  EXPECT_EQ(Stack(), (Types{DialogType::Pause, DialogType::Ok}));
  Settle();
  events.clear();

  b->Close();
  // No frame has run since Close, so both notifications belong to the start of the out-animation.
  // The closing dialog has left the stack by then, though its object lives on until Settle.
  EXPECT_EQ(events, (Events{"closed", "opened"})) << "closed, then the one below opened again";
  EXPECT_EQ(db->current.Get(), a);
  EXPECT_EQ(Stack(), Types{DialogType::Pause});
  EXPECT_TRUE(Active(a));
  EXPECT_FLOAT_EQ(PanelScale(a), 0) << "the scale in-animation starts again from nothing";
  EXPECT_FALSE(a->isShowing);
  Settle();
  EXPECT_TRUE(a->isShowing);
  EXPECT_FLOAT_EQ(PanelScale(a), 1);
  EXPECT_FALSE(b) << "gone at the end of its out-animation";
}

// REPLACE_CURRENT closes the current dialog first, and that close brings back whatever lay below
// before the new one is pushed. The stack goes from Pause, Ok to Pause, then to Pause, YesNo,
// which is why two "opened" follow the one "closed".
TEST_F(DialogTest, ReplaceCurrentOverAHiddenDialogBringsItBackBelowTheNewOne) {
  LoadManager();
  Dialog* a = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  Settle();
  Ref<Dialog> b = Open(DialogType::Ok, ShowType::STACK);
  Settle();
  events.clear();

  Dialog* c = Open(DialogType::YesNo, ShowType::REPLACE_CURRENT);
  EXPECT_EQ(events, (Events{"closed", "opened", "opened"})) << "B closed, A back, C shown";
  EXPECT_EQ(db->current.Get(), c);
  EXPECT_EQ(Stack(), (Types{DialogType::Pause, DialogType::YesNo}));
  EXPECT_TRUE(Active(a));
  EXPECT_TRUE(Active(c));
  // A came back after C was made, and C is still drawn (and takes the pointer) over it.
  const auto order = engine.Service<Renderer>().DrawOrder();
  // Index of the dialog's canvas in the draw order. A larger index is drawn later and so lies on
  // top.
  auto at = [&](Dialog* d) {
    return std::find(order.begin(), order.end(), d->gameObject()->GetComponent<Canvas>()) - order.begin();
  };
  EXPECT_GT(at(c), at(a));
  Settle();
  EXPECT_FALSE(b);
  EXPECT_TRUE(a->isShowing);
  EXPECT_TRUE(c->isShowing);

  events.clear();
  c->Close();
  EXPECT_EQ(events, (Events{"closed", "opened"}));
  EXPECT_EQ(db->current.Get(), a);
  EXPECT_EQ(Stack(), Types{DialogType::Pause});
  // Read without settling first: A had stayed active under C, so its flag must already be true
  // here, unlike a dialog that STACK had hidden.
  EXPECT_TRUE(a->isShowing) << "A was showing; being shown again leaves it so";
}

TEST_F(DialogTest, ReplaceCurrentWhileItAnimatesInPushesAboveIt) {
  LoadManager();
  Dialog* a = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  // One frame is far less than the 0.3 second in-animation, so A is still opening when the
  // replacement arrives. A dialog that is opening ignores Close, so A stays on the stack and no
  // "closed" is sent.
  Frame();
  Dialog* c = Open(DialogType::YesNo, ShowType::REPLACE_CURRENT);
  EXPECT_EQ(events, (Events{"opened", "opened"})) << "A's close was ignored";
  EXPECT_EQ(Stack(), (Types{DialogType::Pause, DialogType::YesNo}));
  EXPECT_EQ(db->current.Get(), c);
  Settle();
  EXPECT_TRUE(Active(a));
  EXPECT_TRUE(a->isShowing);
}

// Unlike STACK, OVER_CURRENT leaves the dialog below active. When the upper one closes, the lower
// is shown again and its panel starts from scale 0, but isShowing must hold throughout the replay.
TEST_F(DialogTest, OverCurrentLeavesTheOneBelowShowingAndReplaysIt) {
  LoadManager();
  Dialog* a = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  Settle();
  Dialog* b = Open(DialogType::Ok, ShowType::OVER_CURRENT);
  EXPECT_TRUE(Active(a));
  EXPECT_TRUE(a->isShowing);
  Settle();
  b->Close();
  EXPECT_EQ(db->current.Get(), a);
  EXPECT_FLOAT_EQ(PanelScale(a), 0) << "the in-animation replays";
  // Checked on each frame because a brief drop of the flag would not be seen at the end. The
  // assertion stops at the first bad frame, and the loop runs long enough for the scale to be back
  // at 1.
  for (int i = 0; i < 30; ++i) {
    Frame();
    ASSERT_TRUE(a->isShowing) << "never leaves the showing state, frame " << i;
  }
  EXPECT_FLOAT_EQ(PanelScale(a), 1);
}

// The back key goes to the manager's current dialog, whichever showing dialog notices it, and
// closes it only when that dialog allows it: a dialog below that allows it cannot close one on
// top that does not (a level's result under a dialog over it).
struct BackKeyCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters and
  // digits.
  const char* name;
  // The first two are written to enableEscape of the lower and upper dialog; topCloses is the
  // expected outcome.
  bool belowAllows, topAllows, topCloses;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures; without it the
// struct would be shown as raw bytes.
void PrintTo(const BackKeyCase& c, std::ostream* os) { *os << c.name; }

class BackKeyRule : public DialogTest, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(BackKeyRule, TheCurrentDialogClosesOnlyWhenItAllowsIt) {
  const BackKeyCase& c = GetParam();
  LoadManager();
  Ref<Dialog> a = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  Settle();
  Ref<Dialog> b = Open(DialogType::Ok, ShowType::OVER_CURRENT);
  Settle();
  // Set on the live dialogs after both have settled, so the result depends on permission alone and
  // not on a dialog that is still opening.
  a->enableEscape = c.belowAllows;
  b->enableEscape = c.topAllows;
  events.clear();
  // Only queues the key. The press reaches the input state when the next Frame pumps the source,
  // and the frame after that releases it.
  keys.Press(KeyCode::Escape);
  Frame();
  // Safe to read after a close too: one frame has run, and the dialog exists until its
  // out-animation ends, with isShowing already false.
  EXPECT_EQ(b->isShowing, !c.topCloses);
  EXPECT_EQ(db->current.Get(), c.topCloses ? a.Get() : b.Get());
  // When the top closes, "opened" comes from the lower dialog being shown again. When the key is
  // refused, nothing may be sent.
  EXPECT_EQ(events, c.topCloses ? (Events{"closed", "opened"}) : Events{});
  Settle();
  EXPECT_TRUE(a->isShowing) << "one press closes one dialog at most";
}

// The last argument names each instance after its case, so a failure ends in /NeitherDoes rather
// than in an index.
INSTANTIATE_TEST_SUITE_P(Cases, BackKeyRule,
                         ::testing::Values(BackKeyCase{"TopAllowsBelowDoesNot", false, true, true},
                                           BackKeyCase{"BelowAllowsTopDoesNot", true, false, false},
                                           BackKeyCase{"NeitherDoes", false, false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Whether the back key was still there for a screen updated after the dialogs.
class BackKeyProbe : public Component {
  VELLABY_COMPONENT(BackKeyProbe)
 public:
  // Overwritten on every Update, so it tells only about the latest frame.
  bool sawIt = false;
  void Update() override { sawIt = Input::GetKeyDown(KeyCode::Escape); }
};

TEST_F(DialogTest, TheBackKeyIsUsedUpByTheDialogsAndLeftAloneWhileTheTopOneOpens) {
  LoadManager();
  Ref<Dialog> a = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  Settle();
  auto* probe = Spawn("Screen")->AddComponent<BackKeyProbe>();
  Frame();
  keys.Press(KeyCode::Escape);
  Frame();
  EXPECT_FALSE(a->isShowing);
  EXPECT_FALSE(probe->sawIt) << "the screen under the dialogs does not take the same press";

  // Accepted although the first dialog is still animating out: closing took it off the stack at
  // once, so no other dialog counts as active.
  Ref<Dialog> b = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  // Escape is still held from the last frame. The key source releases it and presses it again in
  // one pump, so this counts as a new key-down.
  keys.Press(KeyCode::Escape);
  Frame();
  EXPECT_TRUE(b) << "a dialog still animating in is not closed by the key";
  EXPECT_EQ(db->current.Get(), b.Get());
}

// Without animations the dialog below shows again at once, in the same frame as the back key that
// closed the one above it; it must not take that press as its own too. The second press closes it.
TEST_F(DialogTest, OneBackKeyPressClosesOneDialogEvenWithoutAnimations) {
  LoadManager();
  // Message and Win have no DialogAnim, so showing and closing complete inside the call. They are
  // made in the opposite order to the one they are shown in, so creation order and stack order
  // differ.
  Ref<Dialog> b = db->GetDialog(DialogType::Message);
  Ref<Dialog> a = db->GetDialog(DialogType::Win);
  db->Show(a.Get(), ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  db->Show(b.Get(), ShowType::OVER_CURRENT);
  Frame();
  events.clear();
  keys.Press(KeyCode::Escape);
  Frame();
  EXPECT_EQ(events, (Events{"closed", "opened"}));
  EXPECT_FALSE(b);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->isShowing) << "the dialog below is back, and stays";
  keys.Press(KeyCode::Escape);
  Frame();
  // No second "opened" follows, because nothing is left below to bring back.
  EXPECT_EQ(events, (Events{"closed", "opened", "closed"}));
  EXPECT_FALSE(a);
  EXPECT_FALSE(db->IsShowing());
  EXPECT_TRUE(db->dialogs.empty());
}

// With no out-animation to wait for, Close does everything before it returns. The listeners record
// the order as seen from inside the notifications, which checks made after the call could not
// tell.
TEST_F(DialogTest, WithoutAnimationCloseDestroysThenNotifiesAndIsPoppedInTheSameCall) {
  LoadManager();
  Dialog* d = Open(DialogType::Message, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  EXPECT_TRUE(d->isShowing) << "showing from Show on";
  Frame();
  Events order;
  d->onDialogCompleteClosed.Add([&] { order.push_back("complete"); });
  d->onDialogClosed.Add([&](Dialog* x) {
    // IsDestroying is already true here, so a listener gets a dialog that is on its way out but
    // can still be read.
    order.push_back(x->IsDestroying() ? "closed after destroy" : "closed");
    // Reads the stack during the notification itself: "popped" means the manager had removed the
    // dialog before this listener ran.
    order.push_back(db->dialogs.empty() ? "popped" : "not popped");
  });
  Ref<Dialog> ref = d;
  d->Close();
  EXPECT_EQ(order, (Events{"complete", "closed after destroy", "popped"}));
  EXPECT_FALSE(db->current);
  EXPECT_TRUE(ref) << "still readable until the end of the frame";
  Frame();
  EXPECT_FALSE(ref);
}

// The load arrives with one dialog hidden in mid-animation and another just opening, so both the
// stack and running tweens have to be cleaned up. The manager and its overlay survive the load,
// which is why db and overlay can still be used afterwards.
TEST_F(DialogTest, ASceneLoadEmptiesTheManagerAndSwitchesTheOverlayOff) {
  LoadManager();
  Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  Frame();  // mid-animation
  Open(DialogType::Ok, ShowType::STACK);
  ASSERT_TRUE(overlay->enabled());
  LoadSceneJson(R"({"name": "Next", "objects": [{"name": "Thing"}]})");
  EXPECT_FALSE(overlay->enabled());
  EXPECT_FALSE(db->current);
  EXPECT_TRUE(db->dialogs.empty());
  // Leaves out the copies the manager keeps in the persistent scene, which a load does not remove.
  EXPECT_TRUE(SceneDialogs().empty());
  EXPECT_EQ(DialogDB::Ins(), db) << "the manager lives on";
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // Runs past the time at which the animations would have ended, so a callback reaching a
  // destroyed dialog would have shown up in the log.
  Settle();
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << "the killed animations end quietly";

  Open(DialogType::Win, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  EXPECT_TRUE(overlay->enabled()) << "still subscribed after the load";
}

// Covers two kinds of bad type: Gameover has a slot but a null template, while 40 and -1 lie
// outside the 22 slots altogether. Each must end in a ContentError.
TEST_F(DialogTest, ATypeWithoutTemplateIsAnErrorNamingIt) {
  LoadManager();
  try {
    db->GetDialog(DialogType::Gameover);
    FAIL() << "no error";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("Gameover"), std::string::npos) << e.what();
  }
  EXPECT_THROW(db->GetDialog(static_cast<DialogType>(40)), ContentError);
  EXPECT_THROW(db->GetDialog(static_cast<DialogType>(-1)), ContentError);

  // From a button wired in content the error is logged and nothing changes.
  SendMessage(db->gameObject(), "Show", 20);
  EXPECT_TRUE(log.Contains("Gameover"));
  EXPECT_FALSE(db->current);
  EXPECT_TRUE(events.empty());
}

TEST_F(DialogTest, CloseByTypeAndCloseCurrentIgnoreWhatDoesNotMatch) {
  LoadManager();
  db->CloseCurrent();
  db->Close(DialogType::Win);
  EXPECT_TRUE(events.empty());
  Dialog* d = Open(DialogType::Win, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  db->Close(DialogType::Pause);
  // Win has no animation, so it is showing as soon as Open returns, and closing it by type takes
  // effect within the call as well.
  EXPECT_TRUE(d->isShowing);
  db->Close(DialogType::Win);
  EXPECT_FALSE(db->IsShowing());
}

TEST_F(DialogTest, ButtonsOpenDialogsAndAnswerQuestions) {
  LoadManager();
  GameObject* obj = Spawn("Open");
  auto* button = obj->AddComponent<Button>();
  auto* opener = obj->AddComponent<OpenDialogBtn>();
  opener->dialogType = DialogType::YesNo;
  opener->dialogShow = ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE;
  Frame();
  button->onClick.Invoke();
  // The cast proves that the template's own class was made. It also gives null when there is no
  // current dialog, so the assertion guards the uses below.
  auto* question = dynamic_cast<YesNoDialog*>(db->current.Get());
  ASSERT_NE(question, nullptr);
  // Two counters, so that the test sees both that the right handler ran once and that the other
  // did not run.
  int yes = 0, no = 0;
  question->onYesClick = [&] { ++yes; };
  question->onNoClick = [&] { ++no; };
  Settle();
  // Calls the method by its name, the way a button wired in content does.
  SendMessage(question->gameObject(), "OnYesClick");
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 0);
  EXPECT_FALSE(question->isShowing) << "answering closes";

  Settle();
  button->onClick.Invoke();
  auto* notice = dynamic_cast<YesNoDialog*>(db->current.Get());
  ASSERT_NE(notice, nullptr);
  // The opener goes by the type it holds at the click, so the same button now asks for Ok. This
  // first click is refused because the notice is open; the one after it has gone succeeds.
  opener->dialogType = DialogType::Ok;
  button->onClick.Invoke();
  EXPECT_EQ(db->current.Get(), notice) << "refused while another is open";
  Settle();
  SendMessage(notice->gameObject(), "Close");
  EXPECT_FALSE(notice->isShowing);
  Settle();
  button->onClick.Invoke();
  auto* ok = dynamic_cast<OkDialog*>(db->current.Get());
  ASSERT_NE(ok, nullptr);
  int oks = 0;
  ok->onOkClick = [&] { ++oks; };
  Settle();
  SendMessage(ok->gameObject(), "OnOkClick");
  EXPECT_EQ(oks, 1);
  EXPECT_FALSE(ok->isShowing);
}

TEST_F(DialogTest, StateDumpListsCurrentStackAndShowing) {
  LoadManager();
  // With nothing open the keys are still present: current is null and both lists are empty.
  EXPECT_EQ(DialogDB::StateJson(), Json::parse(R"({"current": null, "stack": [], "showing": []})"));
  Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  Settle();
  Open(DialogType::Ok, ShowType::STACK);
  Json j = DialogDB::StateJson();
  EXPECT_EQ(j["current"], "Ok");
  // Listed from the bottom up, with the current dialog last.
  EXPECT_EQ(j["stack"], Json::parse(R"(["Pause", "Ok"])"));
  EXPECT_EQ(j["showing"], Json::array()) << "Pause hidden, Ok still opening";
  Settle();
  EXPECT_EQ(DialogDB::StateJson()["showing"], Json::parse(R"(["Ok"])"));
}

}  // namespace
}  // namespace vellaby::test

namespace vellaby::test {
namespace {

/// The names of an object's tree, depth first, with each object's component count.
std::string TreeOf(GameObject* o) {
  // A parent with three components and a child with one give "P(3) C(1)". Equal strings mean the
  // same names, order and component counts.
  std::string out = o->name + "(" + std::to_string(o->components().size()) + ")";
  for (GameObject* ch : o->children()) out += " " + TreeOf(ch);
  return out;
}

// Two templates with equal content take different routes: B is built from its files at once, A
// only after being read ahead and having its files deleted. Comparing the two trees as text shows
// that both routes give the same dialog.
TEST_F(DialogTest, TemplatesReadAheadShowTheSameDialogsAndBrokenOnesStillSayWhy) {
  // Two copies of a template that nests another, and a template whose file is not there.
  auto write = [this](const std::string& tag) {
    // Written first because the outer template refers to it by path. The tag changes only the file
    // names, not the object names, so the trees of A and B stay comparable.
    const std::string inner = WriteTemp("inner" + tag + ".json",
        R"({"name": "Inner", "components": [{"type": "RectTransform"}]})");
    const std::string outer = WriteTemp("outer" + tag + ".json",
        R"({"name": "Outer", "components": [{"type": "Canvas"}, {"type": "Dialog"}],
            "children": [{"name": "Holder", "children": [{"prefab": ")" + inner + R"("}]}]})");
    return std::vector<std::string>{outer, inner};
  };
  const std::vector<std::string> ahead = write("A"), asIs = write("B");
  // One entry for each slot, indexed by the type's number. The entries are JSON text, so a path
  // needs its own quotes and an empty slot is the bare word null.
  std::vector<std::string> base(22, "null");
  base[static_cast<size_t>(DialogType::Ok)] = "\"" + ahead[0] + "\"";
  base[static_cast<size_t>(DialogType::Message)] = "\"" + asIs[0] + "\"";
  base[static_cast<size_t>(DialogType::Pause)] = "\"" + ahead[0] + ".gone\"";
  std::string list;
  for (auto& b : base) list += (list.empty() ? "" : ", ") + b;
  LoadSceneJson(R"({"name": "Manager", "objects": [{"name": "DialogDB",
    "components": [{"type": "DialogDB", "baseDialogs": [)" + list + R"(]}]}]})");
  Frame();
  // This test loads its own scene instead of calling LoadManager, so it has to fetch the manager
  // itself.
  db = DialogDB::Ins();
  // On the manager's first frame nothing is read ahead: this one is built from its files.
  Dialog* reference = db->GetDialog(DialogType::Message);
  const std::string built = TreeOf(reference->gameObject());
  // Makes sure that the nested template is in the reference; otherwise two trees both lacking it
  // would compare equal.
  EXPECT_NE(built.find("Inner"), std::string::npos) << built;
  Frames(10);  // the manager reads every template ahead, nested ones too
  // The files read ahead are no longer needed, and their dialog is made just the same.
  for (const std::string& file : ahead) std::filesystem::remove(file);
  EXPECT_EQ(TreeOf(db->GetDialog(DialogType::Ok)->gameObject()), built);
  try {
    db->GetDialog(DialogType::Pause);
    ADD_FAILURE() << "a missing template makes no dialog";
  } catch (const std::exception& e) {
    // The failed read ahead does not hide the cause: asking for the dialog still gives an error
    // with the missing path in it.
    EXPECT_NE(std::string(e.what()).find(".gone"), std::string::npos) << e.what();
  }
}

TEST_F(DialogTest, DialogsMadeAheadStaySilentUntilShownThenLiveInTheSceneTheyShowIn) {
  LoadManager();
  // Moved away from the origin so that the later check of x against 3 shows that a dialog appears
  // at the manager's position.
  db->transform().SetPosition({3, -2, 0});
  Frames(30);  // every template is built ahead, one a frame
  // Made ahead but nowhere to be seen: inactive, and nothing of them has woken.
  EXPECT_TRUE(engine.world().FindObjectsOfType<Dialog>().empty());
  // Passing true includes inactive objects, which the search above left out; that is how the
  // waiting copies are found.
  for (Dialog* d : engine.world().FindObjectsOfType<Dialog>(true)) {
    EXPECT_FALSE(d->gameObject()->activeSelf());
    EXPECT_EQ(d->Anim(), nullptr) << "no Awake before the show";
  }
  EXPECT_TRUE(DialogDB::StateJson()["showing"].empty());

  // Waiting copies live in the persistent scene, so matching this id proves that the dialog was
  // moved on being shown.
  const int scene = engine.scenes().GetActiveScene()->id;
  Dialog* pause = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  EXPECT_EQ(pause->dialogType, DialogType::Pause);
  EXPECT_NE(pause->Anim(), nullptr) << "woken when handed out, as a fresh copy is";
  EXPECT_EQ(pause->gameObject()->sceneId(), scene);
  EXPECT_EQ(pause->transform().position().x, 3);
  Settle();
  EXPECT_TRUE(pause->isShowing);
  EXPECT_EQ(DialogDB::StateJson()["showing"], Json::array({"Pause"}));

  // Nothing is built under an open dialog; a second after it has gone another copy is ready.
  auto madeAhead = [this] {
    // Of the fixture's templates only Pause has both a DialogAnim and the object name "Dialog", so
    // this counts spare Pause copies. The scene check leaves out one that has been shown. Each
    // match adds 1, since the condition is a bool.
    size_t n = 0;
    for (Dialog* d : engine.world().FindObjectsOfType<Dialog>(true))
      n += d->gameObject()->GetComponent<DialogAnim>() && d->gameObject()->name == "Dialog" &&
           d->gameObject()->sceneId() == kPersistentSceneId;
    return n;
  };
  // The same 61 frames are run with the dialog open and again after it has gone; the counts 0 and
  // 1 show that the open dialog is what holds the building back.
  Frames(61);
  EXPECT_EQ(madeAhead(), 0u);
  pause->Close();
  Settle();
  Frames(61);
  EXPECT_EQ(madeAhead(), 1u);
  pause = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  EXPECT_EQ(madeAhead(), 0u) << "taken by the show";
  // A scene load takes the shown dialog with its scene.
  Ref<Dialog> shown(pause);
  LoadSceneJson(R"({"name": "Next", "objects": []})");
  Frame();
  EXPECT_FALSE(shown);
  // The spare copy went to the previous show, so this one has to work without relying on it. The
  // scene id is read afresh because the load has changed the active scene.
  Dialog* again = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  EXPECT_EQ(again->gameObject()->sceneId(), engine.scenes().GetActiveScene()->id);
  Settle();
  EXPECT_TRUE(again->isShowing);
}

}  // namespace
}  // namespace vellaby::test
