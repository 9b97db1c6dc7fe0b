// Level effects: the camera shake, colour and white flashes, the sorting counters and the
// self-removal timers.
#include <climits>
#include <cmath>

#include "level/auto_destroy.h"
#include "level/cam_controller.h"
#include "level/flash_vfx.h"
#include "level/level_auto_destroy.h"
#include "level/sprite_flasher.h"
#include "level/sprites_auto_order.h"
#include "level/vfx_controller.h"
#include "level_fixture.h"

namespace vellaby::test {
namespace {

float Distance(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The helpers put a component in the state its behaviour depends on: a camera at rest, a component
// whose OnEnable runs with its fields filled in, a renderer with a chosen order. Timing is then
// checked by stepping frames and reading fields between them.
class EffectsTest : public LevelTest {
 protected:
  /// A level camera at rest off the origin, its controller past its first frame.
  CamController* Camera() {
    GameObject* cam = Spawn("Main Camera");
    // The position is set before the controller gets its frame, so this is the rest it returns to.
    // None of its coordinates is zero, so a shake that ended at the origin would be noticed.
    cam->transform().SetLocalPosition(kRest);
    auto* c = cam->AddComponent<CamController>();
    Frame();
    return c;
  }
  /// A component of type T added to an inactive object, set up by `setup`, then woken, so its
  /// OnEnable sees the fields.
  template <class T, class F>
  T* Woken(const std::string& name, F setup) {
    GameObject* o = Spawn(name);
    o->SetActive(false);
    T* t = o->AddComponent<T>();
    setup(*t);
    o->SetActive(true);
    return t;
  }
  SpriteRenderer* Renderer(int order = 0) {
    auto* r = Spawn("sprite")->AddComponent<SpriteRenderer>();
    r->sortingOrder = order;
    return r;
  }
  static constexpr Vec3 kRest{1, 2, -10};
};

// --- camera shake ---------------------------------------------------------------------------

TEST_F(EffectsTest, AShakeLastsItsGameTimeAndEndsExactlyAtRest) {
  struct Case {
    float duration, factor;
    double dt;
    // Frames that end with the shake still on, which is duration / factor / dt: 0.5 s at factor 2
    // and 1/60 s a frame gives 15. The frame after these puts the camera back.
    int shakenFrames;
  };
  for (Case c : {Case{0.5f, 1, 1.0 / 60, 30}, Case{0.5f, 2, 1.0 / 60, 15}, Case{0.5f, 1, 1.0 / 30, 15},
                 Case{0.3f, 1, 1.0 / 50, 15}, Case{0.05f, 1, 1.0 / 60, 3}}) {
    SCOPED_TRACE(::testing::Message() << c.duration << " s, factor " << c.factor << ", dt " << c.dt);
    CamController* cam = Camera();
    Transform& t = cam->gameObject()->transform();
    cam->ShakeTrigger(c.duration, 0.3f, c.factor);
    int shaken = 0;
    // The bound allows one frame more than expected, so a shake that runs too long leaves the loop
    // with a count one too high and fails below instead of looping for ever.
    while (shaken <= c.shakenFrames) {
      Frame(c.dt);
      if (!cam->canShake_) break;
      ++shaken;
      EXPECT_NE(t.localPosition(), kRest);
      EXPECT_LE(Distance(t.localPosition(), kRest), 0.3f + 1e-6f);
    }
    EXPECT_EQ(shaken, c.shakenFrames);
    EXPECT_EQ(t.localPosition(), kRest) << "back exactly at rest, not near it";
    EXPECT_EQ(cam->shakeDuration, 0);
    Frames(3);
    EXPECT_EQ(t.localPosition(), kRest);
    Destroy(cam->gameObject());
    Frame();
  }
}

TEST_F(EffectsTest, APausedGameHoldsTheShakeWhereItIs) {
  CamController* cam = Camera();
  Transform& t = cam->gameObject()->transform();
  cam->ShakeTrigger(0.2f, 0.3f, 1);
  Frames(3);
  const Vec3 held = t.localPosition();
  const float left = cam->shakeDuration;
  // At scale 0 frames still run but no game time passes, so both the offset and the time left must
  // stay as recorded above.
  Time::SetTimeScale(0);
  Frames(20);
  EXPECT_EQ(t.localPosition(), held) << "no jitter while no game time passes";
  EXPECT_EQ(cam->shakeDuration, left);
  Time::SetTimeScale(1);
  RunFor(0.25);
  EXPECT_FALSE(cam->canShake_);
  EXPECT_EQ(t.localPosition(), kRest);
}

// The same message name carries either a number, which starts a shake, or a bool, where false ends
// it.
TEST_F(EffectsTest, SwitchingTheShakeOffPutsTheCameraBackAtOnce) {
  CamController* cam = Camera();
  Transform& t = cam->gameObject()->transform();
  SendMessage(cam->gameObject(), "ShakeTrigger", 1.0f);  // a number: seconds, own amount
  Frames(2);
  EXPECT_TRUE(cam->canShake_);
  EXPECT_FLOAT_EQ(cam->shakeAmount, 0.7f);
  EXPECT_GT(Distance(t.localPosition(), kRest), 0);
  SendMessage(cam->gameObject(), "ShakeTrigger", false);
  // Compared before another frame runs, so the message itself has to move the camera back.
  EXPECT_EQ(t.localPosition(), kRest);
  Frames(5);
  EXPECT_EQ(t.localPosition(), kRest);
}

TEST_F(EffectsTest, AnEffectShakesTheCameraAndSoundsEachTimeItIsEnabled) {
  CamController* cam = Camera();
  AudioClipPtr hit = audio->Hit;
  auto* blast = Woken<VfxController>("Blast", [&](VfxController& v) {
    v.gameObject()->AddComponent<AudioSource>();
    v.useCameraShake = true;
    v.shakeDuration = 0.4f;
    v.shakeAmount = 0.2f;
    v.decreaseFactor = 1.5f;
    v.sounds = {hit};
  });
  EXPECT_TRUE(cam->canShake_);
  EXPECT_FLOAT_EQ(cam->shakeDuration, 0.4f);
  EXPECT_FLOAT_EQ(cam->shakeAmount, 0.2f);
  EXPECT_FLOAT_EQ(cam->decreaseFactor, 1.5f);
  EXPECT_EQ(Plays("Hit"), 1);
  EXPECT_TRUE(blast->aus->isPlaying());
  blast->gameObject()->SetActive(false);
  EXPECT_FALSE(blast->aus->isPlaying()) << "its sound stops with it";

  // The first effect's shake is ended here, or canShake_ would still be set from it and hide what
  // the second one does.
  cam->ShakeTrigger(false);
  Woken<VfxController>("Puff", [&](VfxController& v) { v.sounds = {hit}; });
  EXPECT_FALSE(cam->canShake_) << "no shake unless the effect asks for one";
  EXPECT_EQ(Plays("Hit"), 2);
}

// --- flashes --------------------------------------------------------------------------------

TEST_F(EffectsTest, ASecondFlashNeitherRestartsNorLengthensTheFirst) {
  const Color red{1, 0.2f, 0.2f, 1};
  SpriteRenderer* r = Renderer();
  auto* fx = Spawn("Girl")->AddComponent<FlashVfx>();
  fx->spriteRenderers = {r};
  fx->flashRate = 0.1f;
  fx->flashColor = red;
  fx->Flash(0.5f);
  EXPECT_EQ(r->color, red);
  RunFor(0.25);
  // Asked for in the middle of the first flash and ten times as long: if it were queued or run
  // alongside, red frames would still come long after 0.6 s.
  fx->Flash(5.0f);
  // Rounds of 0.3 s: the one begun at 0.3 s is the last, so the flash is over by 0.6 s.
  RunFor(0.45);
  EXPECT_FALSE(fx->isFlashing_);
  int redFrames = 0;
  for (int i = 0; i < 120; ++i) {
    Frame();
    redFrames += r->color == red;
  }
  EXPECT_EQ(redFrames, 0) << "the second request ran a flash of its own";
  EXPECT_EQ(r->color, Color::White());
}

// StopFlash has to reach the flash that really runs; a second request that replaced the record of
// it would leave the first one going.
TEST_F(EffectsTest, StopFlashStopsTheRunningFlashEvenAfterASecondRequest) {
  const Color red{1, 0.2f, 0.2f, 1};
  SpriteRenderer* r = Renderer();
  auto* fx = Spawn("Girl")->AddComponent<FlashVfx>();
  fx->spriteRenderers = {r};
  fx->flashRate = 0.1f;
  fx->flashColor = red;
  fx->Flash(5.0f);
  RunFor(0.05);
  fx->Flash(5.0f);
  fx->StopFlash();
  const Color frozen = r->color;
  for (int i = 0; i < 40; ++i) {
    Frame();
    ASSERT_EQ(r->color, frozen) << "frame " << i << ": the flash kept going";
  }
  EXPECT_FALSE(fx->isFlashing_);

  fx->Flash(5.0f);
  fx->gameObject()->SetActive(false);
  EXPECT_EQ(r->color, Color::White()) << "disabling leaves the normal colour";
  fx->Flash(1.0f);
  EXPECT_FALSE(fx->isFlashing_) << "an inactive object does not flash";
}

// The waits read a cycle of 0.1 s lit and 0.4 s dark away from its edges: 0.15 s falls in the
// dark, and 0.55 s in the second blink, due from about 0.5 s to 0.6 s.
TEST_F(EffectsTest, TheWhiteFlasherBlinksInItsRhythmUntilDisabled) {
  SpriteRenderer* r = Renderer();
  auto* f = Spawn("Girl")->AddComponent<SpriteFlasher>();
  f->spriteRenderers = {r};
  f->flashRate = 0.1f;
  f->flashTime = 0.4f;
  f->flashamount = 0.8f;
  auto amount = [&] { return r->material().GetFloat(kFlashAmount); };
  f->FlashMe();
  EXPECT_FLOAT_EQ(amount(), 0.8f) << "the first blink is at once";
  RunFor(0.15);
  EXPECT_FLOAT_EQ(amount(), 0);
  RunFor(0.4);
  EXPECT_FLOAT_EQ(amount(), 0.8f) << "and it comes back";
  RunFor(0.15);
  f->FlashMe();
  EXPECT_FLOAT_EQ(amount(), 0.8f) << "asking again blinks at once";
  RunFor(0.15);
  EXPECT_FLOAT_EQ(amount(), 0);
  // This is 0.45 s after the second request, short of the 0.5 s at which the restarted cycle
  // blinks again, so a lit renderer here would have to come from the first cycle.
  RunFor(0.3);
  EXPECT_FLOAT_EQ(amount(), 0) << "one rhythm, not the old one alongside";
  f->SetEnabled(false);
  EXPECT_FLOAT_EQ(amount(), 0);
  for (int i = 0; i < 90; ++i) {
    Frame();
    ASSERT_FLOAT_EQ(amount(), 0) << "frame " << i << ": a disabled flasher blinked";
  }
  EXPECT_FALSE(f->blinking());
}

TEST_F(EffectsTest, AHitCharacterBlinksUntilItHasFallen) {
  StartLevel(2);
  for (bool rescued : {true, false}) {
    SCOPED_TRACE(rescued ? "rescued" : "killed");
    HangingCharacter* c = vics[rescued ? 0 : 1];
    SpriteRenderer* face = Spawn("face", c->gameObject())->AddComponent<SpriteRenderer>();
    auto* f = c->gameObject()->AddComponent<SpriteFlasher>();
    f->spriteRenderers = {face};
    c->Damage();
    EXPECT_TRUE(f->blinking());
    EXPECT_FLOAT_EQ(face->material().GetFloat(kFlashAmount), 1) << "the hit flashes at once";
    RunFor(0.2);
    EXPECT_FLOAT_EQ(face->material().GetFloat(kFlashAmount), 0);
    // The first hit took one of three lives, so two more kill the second character. Both ways lead
    // to a fall.
    if (rescued) c->Rescued();
    else for (int i = 0; i < 2; ++i) c->Damage();
    // The blinking has to stop between 0.45 s and 0.55 s after the rescue or the death, the same
    // in both cases.
    RunFor(0.45);
    EXPECT_TRUE(f->blinking()) << "still blinking while it falls";
    RunFor(0.1);
    EXPECT_FALSE(f->blinking());
    RunFor(1.5);
    EXPECT_FLOAT_EQ(face->material().GetFloat(kFlashAmount), 0);
  }
}

// --- sorting counters -----------------------------------------------------------------------

TEST_F(EffectsTest, SpriteGroupsAreLiftedByTheStoredCounters) {
  // A row gives the two stored counters, the orders as authored, the orders after waking, and the
  // counters afterwards. A plain group adds the sprite counter to each order, so 5 with counter 4
  // becomes 9, and steps that counter to 5. A body part group adds the body part counter instead,
  // steps it by one, and also raises the sprite counter: from 3 up to 10 when it was behind, from
  // 20 to 21 when it was ahead.
  struct Case {
    const char* what;
    bool bodyParts;
    int spriteOrder, bodyPartOrder;
    std::vector<int> authored;  // INT_MIN stands for a renderer that is gone
    std::vector<int> lifted;
    int spriteOrderAfter, bodyPartOrderAfter;
  };
  const std::vector<Case> cases = {
      {"plain group", false, 4, 9, {5, 7, INT_MIN, -2}, {9, 11, 0, 2}, 5, 9},
      {"body parts", true, 3, 10, {4, 9, INT_MIN, 2}, {14, 19, 0, 12}, 10, 11},
      {"body parts below the counter", true, 20, 1, {4, 9}, {5, 10}, 21, 2},
      {"no renderers", false, 4, 9, {}, {}, 4, 9},
      {"no renderers, body parts", true, 4, 9, {}, {}, 4, 9},
      {"a counter at the top stays there", false, INT_MAX, 0, {5, -5}, {INT_MAX, INT_MAX - 5},
       INT_MAX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prefs::SetSpriteOrder(c.spriteOrder);
    Prefs::SetBodyPartSpriteOrder(c.bodyPartOrder);
    std::vector<SpriteRenderer*> rs;
    Woken<SpritesAutoOrder>("Group", [&](SpritesAutoOrder& o) {
      o.bodypartAnimSorting = c.bodyParts;
      for (int order : c.authored) {
        // An empty reference goes into the group and a null into rs, so the group has to step over
        // it and the indexes still match lifted.
        if (order == INT_MIN) {
          o.renderers.emplace_back();
          rs.push_back(nullptr);
          continue;
        }
        rs.push_back(Renderer(order));
        o.renderers.emplace_back(rs.back());
      }
    });
    for (size_t i = 0; i < rs.size(); ++i) {
      if (!rs[i]) continue;
      EXPECT_EQ(rs[i]->sortingOrder, c.lifted[i]) << "renderer " << i;
    }
    EXPECT_EQ(Prefs::spriteOrder(), c.spriteOrderAfter);
    EXPECT_EQ(Prefs::bodyPartSpriteOrder(), c.bodyPartOrderAfter);
  }
}

// From a counter of 0 the first group ends at 30 and 31 and the second at 31 and 32: the counter
// moves by one a group, not by one a renderer.
TEST_F(EffectsTest, ALaterGroupDrawsOneAboveAnEarlierOne) {
  auto group = [&](std::vector<SpriteRenderer*>& out) {
    return Woken<SpritesAutoOrder>("Burst", [&](SpritesAutoOrder& o) {
      for (int order : {30, 31}) {
        out.push_back(Renderer(order));
        o.renderers.emplace_back(out.back());
      }
    });
  };
  std::vector<SpriteRenderer*> first, second;
  group(first);
  group(second);
  EXPECT_EQ(second[0]->sortingOrder, first[0]->sortingOrder + 1);
  EXPECT_EQ(second[1]->sortingOrder, first[1]->sortingOrder + 1);
  EXPECT_EQ(second[1]->sortingOrder - second[0]->sortingOrder, 1) << "authored gaps stay";
  EXPECT_EQ(Prefs::spriteOrder(), 2) << "kept in the store for the next level and run";
}

// --- self-removal ---------------------------------------------------------------------------

TEST_F(EffectsTest, PuttingItAwayCancelsAPendingRemovalAndEnablingStartsANewDelay) {
  for (bool wholeObject : {true, false}) {
    for (bool disableOnly : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (wholeObject ? "object deactivated, " : "component disabled, ")
                                        << (disableOnly ? "disable only" : "destroy"));
      auto* a = Woken<AutoDestroy>("Burst", [&](AutoDestroy& d) {
        d.delay = 1.0f;
        d.disableOnly = disableOnly;
      });
      Ref<GameObject> obj = a->gameObject();
      // Deactivating the object and disabling the component alone must have the same result: the
      // pending delay is dropped, not paused.
      auto putAway = [&](bool away) {
        if (wholeObject) obj->SetActive(!away);
        else a->SetEnabled(!away);
      };
      RunFor(0.6);
      putAway(true);  // something else puts it away first
      EXPECT_FALSE(a->pending());
      RunFor(0.2);
      putAway(false);  // at 0.8 s: a new second starts
      RunFor(0.4);     // 1.2 s: the first delay would have ended at 1.0 s
      ASSERT_TRUE(obj);
      EXPECT_TRUE(obj->activeSelf());
      RunFor(0.7);  // 1.9 s, past 0.8 + 1.0
      if (disableOnly) {
        ASSERT_TRUE(obj);
        EXPECT_FALSE(obj->activeSelf());
      } else {
        EXPECT_FALSE(obj);
      }
    }
  }
}

// With isOverride set, enabling starts no delay, which a wait of more than three times the delay
// shows. The trigger then starts the delay rather than removing the object at once.
TEST_F(EffectsTest, AnOverriddenAutoDestroyWaitsToBeTriggered) {
  auto* a = Woken<AutoDestroy>("Crate", [](AutoDestroy& d) {
    d.delay = 0.3f;
    d.isOverride = true;
  });
  Ref<GameObject> obj = a->gameObject();
  RunFor(1.0);
  ASSERT_TRUE(obj);
  EXPECT_FALSE(a->pending());
  SendMessage(obj.Get(), "DestroyTrigger");  // as an animation event would
  EXPECT_TRUE(a->pending());
  RunFor(0.35);
  EXPECT_FALSE(obj);
}

// The fields are filled in after the component joins an active object, without Woken, which works
// because the delay starts from the first frame and not from waking. With 2.0 s set, the object is
// still there at 1.95 s and gone or inactive at 2.05 s.
TEST_F(EffectsTest, ALevelAutoDestroyRemovesItsObjectFromItsFirstFrame) {
  for (bool onlyDeactivated : {true, false}) {
    SCOPED_TRACE(onlyDeactivated ? "deactivates" : "destroys");
    auto* a = Spawn("Smoke")->AddComponent<LevelAutoDestroy>();
    a->onlyDeactivated = onlyDeactivated;
    a->destroyAfterTime = 2.0f;
    Ref<GameObject> obj = a->gameObject();
    RunFor(1.95);
    ASSERT_TRUE(obj);
    EXPECT_TRUE(obj->activeSelf());
    RunFor(0.1);
    if (onlyDeactivated) {
      ASSERT_TRUE(obj);
      EXPECT_FALSE(obj->activeSelf());
    } else {
      EXPECT_FALSE(obj);
    }
  }
}

}  // namespace
}  // namespace vellaby::test
