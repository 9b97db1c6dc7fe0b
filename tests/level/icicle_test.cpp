// Icicles: the arrow hits they take to snap off, the fall that cuts every rope under it, the
// shatter that hurts what it lands on, and a hanging icicle that leaves a rope touching it alone.
#include "level/explosion_2d.h"
#include "level/icicle.h"
#include "level/tnt_bomb.h"
#include "platform/physics/rigidbody_2d.h"
#include "props_fixture.h"

namespace vellaby::test {
namespace {

class IcicleTest : public PropsTest {
 protected:
  static std::string IcicleAt(float x, float y, int hits = 1, const std::string& name = "Icicle") {
    return Prefab("snow/icicle", x, y,
                  R"("name": ")" + name + R"(", "overrides": {"Icicle": {"hitsToBreak": )" + std::to_string(hits) + "}}");
  }
  /// A character whose body (tagged "Body", hanging still) is a box at (x, y).
  static std::string CharacterWithBody(const std::string& name, float x, float y) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "HangingCharacter"}],
      "children": [{"name": "parts", "children": [{"name": "torso", "tag": "Body", "position": )" +
           At(x, y) + R"(, "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"},
             {"type": "BoxCollider2D", "size": [0.4, 0.6]}]}]}]})";
  }
  Icicle* IcicleNamed(const std::string& name) {
    for (Icicle* i : FindObjectsOfType<Icicle>(true))
      if (i->gameObject()->name == name) return i;
    return nullptr;
  }
  /// Fires the arrow waiting at `at` flat to the right at the bow's full force.
  void Shoot(const std::string& arrow) {
    SendMessage(ArrowNamed(arrow)->gameObject(), "Fire", 900.0f);
  }
  /// The board's state of the newest prop named `name` ("" when none).
  std::string StateOf(const std::string& name) {
    std::string state;
    for (const Json& p : engine.Service<LevelProps>().Dump())
      if (p["name"] == name) state = p["state"];
    return state;
  }
};

TEST_F(IcicleTest, ItSnapsOffOnTheHitThatMakesItsCountAndHangsStillBefore) {
  for (int hits : {1, 2, 3}) {
    SCOPED_TRACE("hitsToBreak " + std::to_string(hits));
    std::string scene = IcicleAt(2, 2, hits);
    for (int i = 0; i < hits; ++i) scene += "," + ArrowAt(-1, 2 - 0.1f * i, "Arrow" + std::to_string(i));
    Load(scene);
    if (!gm) StartLevel(1);
    Icicle* ice = IcicleNamed("Icicle");
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(StateOf("Icicle"), "hanging");
    for (int i = 0; i < hits; ++i) {
      Shoot("Arrow" + std::to_string(i));
      RunFor(0.3);
      const bool last = i == hits - 1;
      EXPECT_EQ(ice->hits(), i + 1);
      EXPECT_EQ(ice->falling(), last);
      EXPECT_EQ(StateOf("Icicle"), last ? "falling" : "cracked");
      if (!last) {
        EXPECT_NEAR(ice->transform().position().y, 2, 1e-4f) << "a cracked icicle still hangs";
      }
    }
    RunFor(0.3);
    EXPECT_LT(ice->transform().position().y, 1.5f) << "it drops once loose";
    EXPECT_NEAR(ice->transform().position().x, 2, 0.05f) << "straight down from where it hung";
    Destroy(ice->gameObject());
    for (Arrow* a : FindObjectsOfType<Arrow>(true)) Destroy(a->gameObject());
    Frame();
  }
}

TEST_F(IcicleTest, FallingItCutsEveryRopeUnderItAndShattersOnTheFloor) {
  Load(IcicleAt(0, 3) + "," + Character("Girl", 0, 1) + "," + Character("Farmer", 0.1f, -0.5f) + "," +
       Character("Aside", 0.8f, 0) + "," + Wall("Floor", 0, -2, 6, 0.4f) + "," + ArrowAt(-3, 3));
  StartLevel(0);
  Shoot("Arrow");
  for (int i = 0; i < 200 && Count<Icicle>() > 0; ++i) Frame();
  EXPECT_NE(engine.world().Find("IceShatter"), nullptr) << "shards where it struck";
  RunFor(0.3);
  auto* girl = engine.world().Find("Girl")->GetComponent<HangingCharacter>();
  auto* farmer = engine.world().Find("Farmer")->GetComponent<HangingCharacter>();
  auto* aside = engine.world().Find("Aside")->GetComponent<HangingCharacter>();
  EXPECT_TRUE(girl->isRescued);
  EXPECT_TRUE(farmer->isRescued);
  EXPECT_FALSE(aside->isRescued) << "a rope beside its fall line is not touched";
  EXPECT_EQ(Plays("RopeCut"), 2) << "once per rope";
  EXPECT_EQ(Count<Icicle>(), 0u);
  EXPECT_EQ(StateOf("Icicle"), "shattered") << "the board keeps its last state";
  RunFor(1);
  EXPECT_EQ(engine.world().Find("IceShatter"), nullptr) << "the shards clear themselves away";
}

TEST_F(IcicleTest, WhatItLandsOnIsStruck) {
  struct Case {
    const char* what;
    std::string below;
    std::string expectKind, expectState;
  };
  for (const Case& c : {Case{"a bomb", Prefab("tnt_bomb", 0, -2.5f), "TNTBomb", "exploded"},
                        Case{"another icicle", IcicleAt(0, -0.5f, 1, "Lower"), "", "falling"}}) {
    SCOPED_TRACE(c.what);
    Load(IcicleAt(0, 3) + "," + c.below + "," + Wall("Floor", 0, -3, 6, 0.4f) + "," + ArrowAt(-3, 3));
    if (!gm) StartLevel(1);
    Shoot("Arrow");
    RunFor(1.1);
    if (!c.expectKind.empty()) {
      EXPECT_EQ(PropState(c.expectKind), c.expectState);
    } else {
      EXPECT_EQ(StateOf("Lower"), c.expectState) << "the one it lands on snaps off in turn";
    }
    EXPECT_EQ(StateOf("Icicle"), "shattered");
    for (const char* n : {"Floor", "Arrow", "Lower", "TNT", "Blast", "Icicle"})
      while (GameObject* o = engine.world().Find(n)) { Destroy(o); Frame(); }
    for (Explosion2D* e : FindObjectsOfType<Explosion2D>(true)) Destroy(e->gameObject());
    Frame();
  }
}

TEST_F(IcicleTest, LandingOnACharacterCostsALife) {
  Load(IcicleAt(0, 3) + "," + CharacterWithBody("Girl", 0, 0) + "," + ArrowAt(-3, 3));
  StartLevel(0);
  auto* girl = engine.world().Find("Girl")->GetComponent<HangingCharacter>();
  const int life = girl->CurLife();
  Shoot("Arrow");
  RunFor(1.5);
  EXPECT_EQ(girl->CurLife(), life - 1);
  EXPECT_FALSE(girl->isRescued);
  EXPECT_EQ(StateOf("Icicle"), "shattered");
}

TEST_F(IcicleTest, AHangingIcicleLeavesARopeThatTouchesItAlone) {
  // The rope piece overlaps the icicle from the start and moves through it: only a falling icicle cuts.
  Load(IcicleAt(0, 0) + "," + Character("Girl", 0, 0));
  StartLevel(0);
  engine.world().Find("seg")->GetComponent<Rigidbody2D>()->SetVelocity({0, -0.5f});
  RunFor(1);
  EXPECT_FALSE(engine.world().Find("Girl")->GetComponent<HangingCharacter>()->isRescued);
  EXPECT_EQ(StateOf("Icicle"), "hanging");
  EXPECT_EQ(Plays("RopeCut"), 0);
}

// The last arrow drops the icicle: the level waits while the ice falls, and is won when it cuts
// the last climber's rope, lost when it lands on nothing.
class IcicleLastArrowTest : public IcicleTest {
 protected:
  GameManager::GameState Play(float ropeX) {
    Load(IcicleAt(0, 3) + "," + Character("Girl", ropeX, 1) + "," + Wall("Floor", 0, -2, 8, 0.4f) + "," +
         ArrowAt(-3, 3));
    StartLevel(0);
    gm->SetCurArrow(0);  // the arrow on the string was the last
    Shoot("Arrow");
    RunFor(0.3);
    EXPECT_EQ(gm->state, GameManager::GameState::Playing) << "the ice is still falling";
    RunFor(1.5);
    return gm->state;
  }
};

TEST_F(IcicleLastArrowTest, IceOverTheLastRopeWins) { EXPECT_EQ(Play(0), GameManager::GameState::Success); }

TEST_F(IcicleLastArrowTest, IceOverNobodyLosesOnceItHasLanded) { EXPECT_EQ(Play(3), GameManager::GameState::Fail); }

}  // namespace
}  // namespace vellaby::test

