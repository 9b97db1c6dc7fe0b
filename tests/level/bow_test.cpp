// The bow: aiming dead zones, mirroring, the force cap, presses the bow must leave alone, the
// deferred failure after the last arrow, the same shot from the pointer, the keys and a
// controller, and the pause when the window loses focus.
#include <deque>
#include <functional>

#include "level/bow_manager.h"
#include "level/character_manager.h"
#include "level/gui_manager.h"
#include "level/level_dialogs.h"
#include "level_fixture.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "screens/dialog.h"
#include "screens/dialog_db.h"
#include "screens/level_dialog_door.h"

#include "app/bare_services.h"

namespace vellaby::test {
namespace {

/// Pointer actions for the next frame, in fractions of the screen.
class Pointer : public InputSource {
 public:
  void Pump(uint64_t, InputState& in) override {
    for (auto& step : next) step(in);
    next.clear();
  }
  Vec2 Px(Vec2 f) const { return {f.x * 1920, f.y * 1080}; }
  void Down(Vec2 f) { next.push_back([=, this](InputState& in) { in.PointerDown(Px(f)); }); }
  void Move(Vec2 f) { next.push_back([=, this](InputState& in) { in.PointerMove(Px(f)); }); }
  void Up(Vec2 f) { next.push_back([=, this](InputState& in) { in.PointerUp(Px(f)); }); }
  void Then(std::function<void(InputState&)> f) { next.push_back(std::move(f)); }
  std::vector<std::function<void(InputState&)>> next;
};

/// Remembers the force of the "Fire" message an arrow gets.
class ForceProbe : public Component {
  VELLABY_COMPONENT(ForceProbe)
 public:
  ForceProbe() {
    Listen("Fire", [this](const MessageArg& a) { forces.push_back(ArgFloat(a)); });
  }
  std::vector<float> forces;
};

class BowTest : public LevelTest {
 protected:
  BowTest() { InputState::Of(engine).SetSource(&pointer); }

  BowManager* Archer() {
    GameObject* archer = Spawn("Archer");
    GameObject* hand = Spawn("hand", archer);
    GameObject* head = Spawn("head", archer);
    GameObject* point = Spawn("shootingPoint", hand);
    point->transform().SetLocalPosition({0.8f, 0.1f, 0});
    auto* bow = archer->AddComponent<BowManager>();
    bow->Arrow = Prefab{"prefabs/level/arrow.json"};
    bow->hand = hand;
    bow->head = head;
    bow->shootingPoint = point;
    return bow;
  }
  /// Press at the centre, drag by `d` (fractions of the screen), let go.
  void Drag(Vec2 d, bool release = true) {
    pointer.Down({0.5f, 0.5f});
    Frame();
    pointer.Move({0.5f + d.x, 0.5f + d.y});
    Frame();
    if (!release) return;
    pointer.Up({0.5f + d.x, 0.5f + d.y});
    Frame();
  }
  ForceProbe* Probe(BowManager* bow) {
    return bow->arrowClone->AddComponent<ForceProbe>();
  }

  Pointer pointer;
};

TEST_F(BowTest, ShortDragsNeitherAimNorShoot) {
  StartLevel(1);
  BowManager* bow = Archer();
  Frame();
  Drag({0.02f, 0.0f}, false);  // 0.03 after the multiplier: under the aiming threshold
  EXPECT_TRUE(bow->IsDragging());
  EXPECT_FLOAT_EQ(bow->hand->transform().rotation(), 0);
  pointer.Move({0.45f, 0.47f});  // 0.087: aims, but is too short to shoot
  Frame();
  EXPECT_NE(bow->hand->transform().rotation(), 0);
  pointer.Up({0.45f, 0.47f});
  Frame();
  EXPECT_FALSE(bow->IsFiring()) << "a weak release goes straight back to idle";
  EXPECT_FLOAT_EQ(gm->curArrow_, 3);
}

TEST_F(BowTest, DraggingPastThePressPointMirrorsTheArcherAndTurnsTheForceAtOnce) {
  StartLevel(1);
  BowManager* bow = Archer();
  Frame();
  Drag({-0.1f, -0.1f}, false);  // pulling back-down aims up-right
  EXPECT_GT(bow->transform().localScale().x, 0);
  EXPECT_GT(bow->arrowForce, 0);
  EXPECT_NEAR(bow->head->transform().rotation(), 45, 0.5);
  pointer.Move({0.6f, 0.4f});  // to the right of the press: the aim crosses to the left
  Frame();
  EXPECT_LT(bow->transform().localScale().x, 0);
  EXPECT_LT(bow->arrowForce, 0) << "in the same frame";
  pointer.Move({0.62f, 0.42f});
  Frame();
  EXPECT_LT(bow->transform().localScale().x, 0) << "stays mirrored while aiming left";
}

TEST_F(BowTest, TheLaunchForceIsCappedAndEachShotSpendsAnArrow) {
  StartLevel(1);
  BowManager* bow = Archer();
  Frame();
  ForceProbe* probe = Probe(bow);
  Drag({-0.45f, -0.3f});
  EXPECT_TRUE(bow->IsFiring());
  bow->Fire();  // what the firing animation's event calls
  ASSERT_EQ(probe->forces.size(), 1u);
  EXPECT_FLOAT_EQ(probe->forces[0], 900);
  EXPECT_FLOAT_EQ(gm->curArrow_, 2);
  EXPECT_TRUE(gm->firedFirstShoot);
  Ref<GameObject> fired = bow->arrowClone;
  RunFor(0.25);
  EXPECT_NE(bow->arrowClone.Get(), fired.Get()) << "the next arrow is on the bow";
  bow->ResetFire();
  EXPECT_FALSE(bow->IsFiring());
}

TEST_F(BowTest, PressesOnWidgetsOrUnderADialogAreNotTheBows) {
  StartLevel(1);
  BowManager* bow = Archer();
  GameObject* canvas = Spawn("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* button = Spawn("Button", canvas);
  auto* rect = button->AddComponent<RectTransform>();
  rect->SetSizeDelta({200, 200});
  button->AddComponent<Image>();
  button->AddComponent<Button>();
  Frame();

  Drag({-0.3f, -0.2f});  // starts on the button at the centre
  EXPECT_FALSE(bow->IsFiring());
  EXPECT_FLOAT_EQ(gm->curArrow_, 3);

  button->SetActive(false);
  auto* db = EnsureService<DialogDB>(engine);
  db->current = Spawn("Pause")->AddComponent<Dialog>();
  Drag({-0.3f, -0.2f});
  EXPECT_FALSE(bow->IsDragging());
  EXPECT_FALSE(bow->IsFiring());

  db->current.Reset();  // the dialog closes while the pointer is up: the next press is the bow's
  Drag({-0.3f, -0.2f});
  EXPECT_TRUE(bow->IsFiring());
}

TEST_F(BowTest, AReleaseAfterTheDialogClosesDoesNotShootWithTheOldPull) {
  StartLevel(1);
  BowManager* bow = Archer();
  Frame();
  Drag({-0.3f, -0.2f});
  bow->Fire();
  bow->ResetFire();
  auto* db = EnsureService<DialogDB>(engine);
  db->current = Spawn("Pause")->AddComponent<Dialog>();
  pointer.Down({0.5f, 0.5f});  // the press lands on the dialog's button...
  Frame();
  db->current.Reset();  // ...which closes the dialog
  pointer.Up({0.5f, 0.5f});
  Frame();
  EXPECT_FALSE(bow->IsFiring());
  EXPECT_FLOAT_EQ(gm->curArrow_, 2);
}

TEST_F(BowTest, ATapStartsFromZeroPullAndDoesNotShootWithTheLastOne) {
  StartLevel(1);
  BowManager* bow = Archer();
  Frame();
  ForceProbe* first = Probe(bow);
  Drag({-0.45f, -0.3f});  // a full pull, aimed up-right
  bow->Fire();
  bow->ResetFire();
  ASSERT_EQ(first->forces.size(), 1u);
  const float aim = bow->head->transform().rotation();
  RunFor(0.25);  // the next arrow is on the bow
  ForceProbe* next = Probe(bow);

  pointer.Down({0.2f, 0.8f});  // pressed and let go within one frame, elsewhere on the screen
  pointer.Up({0.2f, 0.8f});
  Frame();
  EXPECT_FALSE(bow->IsFiring());
  EXPECT_FLOAT_EQ(bow->Distance(), 0);
  EXPECT_TRUE(next->forces.empty());
  EXPECT_FLOAT_EQ(gm->curArrow_, 2);
  EXPECT_FLOAT_EQ(bow->head->transform().rotation(), aim) << "nothing was aimed";

  pointer.Down({0.5f, 0.5f});  // a press held still: no pull yet
  Frame();
  EXPECT_TRUE(bow->IsDragging());
  EXPECT_FLOAT_EQ(bow->Distance(), 0);
}

TEST_F(BowTest, WhilePausedTheBowIgnoresInput) {
  StartLevel(1);
  BowManager* bow = Archer();
  Frame();
  gm->state = GameManager::GameState::Pause;
  Drag({-0.3f, -0.2f});
  EXPECT_FALSE(bow->IsDragging());
  EXPECT_FALSE(bow->IsFiring());
}

TEST_F(BowTest, TheLastArrowFailsTwoSecondsLaterUnlessTheLevelIsWonMeanwhile) {
  for (bool winInTime : {false, true}) {
    StartLevel(1);
    BowManager* bow = Archer();
    Frame();
    gm->curArrow_ = 1;
    bow->distance = 0.3f;
    bow->Fire();
    bow->Fire();  // an extra event cannot overspend
    EXPECT_FLOAT_EQ(gm->curArrow_, 0);
    RunFor(1.5);
    EXPECT_EQ(gm->state, GameManager::GameState::Playing);
    if (winInTime) vics.back()->Rescued();
    RunFor(0.6);
    EXPECT_EQ(gm->state, winInTime ? GameManager::GameState::Success : GameManager::GameState::Fail);
    EXPECT_EQ(ads->LoseCounting(), 1) << "only the first round was lost";
    Destroy(gm->gameObject());
    Destroy(bow->gameObject());
    for (auto* v : vics) Destroy(v->gameObject());
    vics.clear();
    Frame();
  }
}

// Which archer plays: the equipped skin's, or the first when the level lacks the one asked for
// (a save from a newer build, a switch to a skin this level has no archer for). The save keeps
// its choice either way, and the fallback is said once.
TEST_F(BowTest, TheArcherInPlayIsTheChosenOneOrElseTheFirst) {
  struct Case {
    const char* what;
    int saved;     // the record's curSkinId at the level's start
    int switchTo;  // an archer asked for afterwards, or -1
    size_t playing;
    int fallbacks;
  };
  const Case cases[] = {
      {"the equipped skin's archer", 1, -1, 1, 0},
      {"a saved archer the level lacks", 7, -1, 0, 1},
      {"switching to an archer the level lacks", 1, 5, 0, 1},
  };
  StartLevel(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    data->prefData.curSkinId = c.saved;
    auto* chars = Spawn("Characters")->AddComponent<CharacterManager>();
    BowManager* archers[] = {Archer(), Archer()};
    chars->characters = {archers[0], archers[1]};
    Frame();
    if (c.switchTo >= 0) chars->ActivateChac(c.switchTo);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(archers[i]->gameObject()->activeSelf(), i == c.playing) << i;
    EXPECT_EQ(gm->CurPlayer(), archers[c.playing]);
    EXPECT_EQ(data->prefData.curSkinId, c.saved) << "the save keeps its choice";
    EXPECT_EQ(log.Count("is not in this level; the first archer plays"), c.fallbacks);
    for (BowManager* archer : archers) Destroy(archer->gameObject());
    Destroy(chars->gameObject());
    Frame();
  }
}


/// What a shot came to: the pull, the direction of the force and the aim of the head.
struct Shot {
  bool fired = false;
  float distance = 0;
  float force = 0;
  float aim = 0;
};

class BowDevicesTest : public BowTest {
 protected:
  Shot Measure(BowManager* bow) {
    return {bow->IsFiring(), bow->Distance(), std::clamp(bow->Distance(), 0.0f, 0.5f) * bow->arrowForce,
            bow->head->transform().rotation()};
  }
  Shot ByPointer(Vec2 drag) {
    BowManager* bow = Archer();
    Frame();
    Drag(drag, false);
    Frame();  // held still a frame: an aim that mirrored the archer is measured mirrored
    pointer.Up({0.5f + drag.x, 0.5f + drag.y});
    Frame();
    return Finish(bow);
  }
  /// The arrow keys held for whole frames: the drag is a whole number of key steps.
  Shot ByKeys(Vec2 drag) {
    BowManager* bow = Archer();
    Frame();
    const float step = VirtualPull::kKeyRate / 60.0f;
    const int across = static_cast<int>(std::lround(std::fabs(drag.x) / step));
    const int up = static_cast<int>(std::lround(std::fabs(drag.y) / step));
    // The aim is opposite to the drag.
    const KeyCode h = drag.x < 0 ? KeyCode::RightArrow : KeyCode::LeftArrow;
    const KeyCode v = drag.y < 0 ? KeyCode::UpArrow : KeyCode::DownArrow;
    for (int f = 0; f < std::max(across, up); ++f) {
      pointer.Then([=](InputState& in) {
        if (f < across) in.KeyDown(h); else in.KeyUp(h);
        if (f < up) in.KeyDown(v); else in.KeyUp(v);
      });
      Frame();
    }
    pointer.Then([=](InputState& in) {
      in.KeyUp(h);
      in.KeyUp(v);
      in.KeyDown(KeyCode::Space);
    });
    Frame();
    pointer.Then([](InputState& in) { in.KeyUp(KeyCode::Space); });
    return Finish(bow);
  }
  Shot ByStick(Vec2 drag, bool trigger) {
    BowManager* bow = Archer();
    Frame();
    const Vec2 stick = drag * (-1.0f / VirtualPull::kStickReach);
    pointer.Then([=](InputState& in) {
      in.SetPadAxis(PadAxis::LeftX, stick.x);
      in.SetPadAxis(PadAxis::LeftY, stick.y);
    });
    Frames(2);  // held a frame, as the pointer is
    pointer.Then([=](InputState& in) {
      if (trigger) in.SetPadAxis(PadAxis::TriggerRight, 1.0f);
      else in.PadButtonDown(PadButton::A);
    });
    Frame();
    pointer.Then([](InputState& in) {
      in.ReleasePad();
    });
    Frame();
    return Finish(bow);
  }
  Shot Finish(BowManager* bow) {
    Shot s = Measure(bow);
    Destroy(bow->gameObject());
    Frame();
    return s;
  }
};

TEST_F(BowDevicesTest, ThePointerTheKeysAndTheStickMakeTheSameShot) {
  StartLevel(1);
  const float step = VirtualPull::kKeyRate / 60.0f;
  struct Case {
    const char* name;
    Vec2 drag;  // whole key steps, within the stick's reach
    bool fires;
  };
  const Case cases[] = {
      {"up and to the right", {-48 * step, -36 * step}, true},
      {"up and to the left: the archer turns round", {60 * step, -24 * step}, true},
      {"flat to the right, a full pull", {-80 * step, 0}, true},
      // The stick's dead zone is wider than the bow's: it cannot pull this little at all.
      {"too short a pull to shoot", {-12 * step, -6 * step}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shot pointerShot = ByPointer(c.drag);
    EXPECT_EQ(pointerShot.fired, c.fires);
    const std::pair<const char*, Shot> others[] = {
        {"keys", ByKeys(c.drag)}, {"stick and A", ByStick(c.drag, false)},
        {"stick and trigger", ByStick(c.drag, true)}};
    for (const auto& [device, shot] : others) {
      SCOPED_TRACE(device);
      EXPECT_EQ(shot.fired, pointerShot.fired);
      if (!c.fires && std::string(device) != "keys") continue;
      EXPECT_NEAR(shot.distance, pointerShot.distance, 1e-4);
      EXPECT_NEAR(shot.force, pointerShot.force, 0.2);
      EXPECT_NEAR(shot.aim, pointerShot.aim, 0.05);
    }
  }
  EXPECT_FLOAT_EQ(gm->curArrow_, 3) << "nothing was launched: the firing animation never ran";
}

TEST_F(BowDevicesTest, AStickInsideItsDeadZoneDoesNotPull) {
  StartLevel(1);
  BowManager* bow = Archer();
  Frame();
  pointer.Then([](InputState& in) { in.SetPadAxis(PadAxis::LeftX, VirtualPull::kStickDeadZone * 0.9f); });
  Frame();
  EXPECT_FALSE(bow->IsDragging());
  pointer.Then([](InputState& in) { in.PadButtonDown(PadButton::A); });
  Frame();
  EXPECT_FALSE(bow->IsFiring());
}

/// Counts the pause requests that reach the dialog side.
int g_pauses = 0;

TEST_F(BowDevicesTest, LosingFocusOrStartPausesWithoutShooting) {
  LevelDialogDoor door;
  door.showPause = [] { ++g_pauses; };
  door.isShowing = [] { return false; };
  LevelDialogs::Install(door);
  struct Case {
    const char* name;
    std::function<void(InputState&)> ask;
  };
  const Case cases[] = {
      {"the window lost focus", [](InputState& in) { in.FocusLost(); }},
      {"the controller's Start", [](InputState& in) { in.PadButtonDown(PadButton::Start); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartLevel(1);
    BowManager* bow = Archer();
    Frame();
    Drag({-0.3f, -0.2f}, false);  // mid-pull
    ASSERT_TRUE(bow->IsDragging());
    pointer.Then(c.ask);
    Frame();
    EXPECT_FALSE(bow->IsDragging());
    EXPECT_FALSE(bow->IsFiring()) << "letting go on the way out is not a shot";
    EXPECT_EQ(g_pauses, 1);
    EXPECT_FLOAT_EQ(gm->curArrow_, 3);
    g_pauses = 0;
    Destroy(bow->gameObject());
    Destroy(gm->gameObject());
    Frame();
  }
  InstallLevelDialogDoor();
}

TEST_F(BowDevicesTest, OutsidePlayAFocusLossOpensNothing) {
  StartLevel(1);
  BowManager* bow = Archer();
  Frame();
  gm->state = GameManager::GameState::Success;
  LevelDialogDoor door;
  door.showPause = [] { ++g_pauses; };
  LevelDialogs::Install(door);
  pointer.Then([](InputState& in) { in.FocusLost(); });
  Frame();
  EXPECT_EQ(g_pauses, 0);
  EXPECT_FALSE(bow->IsDragging());
  InstallLevelDialogDoor();
}

}  // namespace
}  // namespace vellaby::test
