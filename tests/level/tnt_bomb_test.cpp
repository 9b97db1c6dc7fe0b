// Bombs and blasts: the knock that sets a bomb off, the arrow that leaves two blasts, the push
// that grows with the distance from the centre, and bodies asleep when the blast comes.
#include "level/explosion_2d.h"
#include "level/tnt_bomb.h"
#include "props_fixture.h"

namespace vellaby::test {
namespace {

class TNTBombTest : public PropsTest {
 protected:
  /// A free box of 1 kg at (x, y) moving at `v`.
  GameObject* Box(const std::string& name, float x, float y, Vec2 v = {}) {
    Load(R"({"name": ")" + name + R"(", "position": )" + At(x, y) + R"(, "components": [
        {"type": "Rigidbody2D", "mass": 1}, {"type": "BoxCollider2D", "size": [0.5, 0.5]}]})");
    GameObject* o = engine.world().Find(name);
    o->GetComponent<Rigidbody2D>()->SetVelocity(v);
    return o;
  }
  static std::string Bomb(float x, float y) { return Prefab("tnt_bomb", x, y); }
};

TEST_F(TNTBombTest, AKnockOfFiveSetsItOffAndOneJustUnderDoesNot) {
  struct Case {
    const char* what;
    float speed;
    bool bombMoves;  // the bomb flies into a wall rather than a box into the bomb
    bool explodes;
  };
  for (Case c : {Case{"a box at 4.9", 4.9f, false, false}, Case{"a box at 5.0", 5.0f, false, true},
                 Case{"into a wall at 4.9", 4.9f, true, false}, Case{"into a wall at 5.0", 5.0f, true, true}}) {
    SCOPED_TRACE(c.what);
    NoGravity();
    Load(Bomb(0, 0));
    GameObject* other;
    if (c.bombMoves) {
      Load(Wall("Wall", 1, 0, 0.2f, 2));
      other = engine.world().Find("Wall");
      FindObjectOfType<TNTBomb>()->gameObject()->GetComponent<Rigidbody2D>()->SetVelocity({c.speed, 0});
    } else {
      other = Box("Box", -1, 0, {c.speed, 0});
    }
    RunFor(0.5);
    EXPECT_EQ(Count<TNTBomb>(), c.explodes ? 0u : 1u);
    EXPECT_EQ(Count<Explosion2D>(), c.explodes ? 1u : 0u);
    EXPECT_EQ(PropState("TNTBomb"), c.explodes ? "exploded" : "armed");
    for (auto* o : FindObjectsOfType<TNTBomb>()) Destroy(o->gameObject());
    for (auto* o : FindObjectsOfType<Explosion2D>()) Destroy(o->gameObject());
    Destroy(other);
    Frame();
  }
}

TEST_F(TNTBombTest, AnArrowTakesTheBombAndLeavesTwoBlastsWhicheverSideHearsFirst) {
  // Which contact handler runs first follows the order the two bodies were made in.
  for (bool bombFirst : {true, false}) {
    SCOPED_TRACE(bombFirst ? "bomb made first" : "arrow made first");
    NoGravity();
    if (bombFirst) Load(Bomb(1, 0) + "," + ArrowAt(-1, 0));
    else Load(ArrowAt(-1, 0) + "," + Bomb(1, 0));
    if (!gm) StartLevel(1);
    SendMessage(ArrowNamed("Arrow")->gameObject(), "Fire", 900.0f);
    RunFor(0.3);
    EXPECT_EQ(ArrowNamed("Arrow"), nullptr) << "the bomb takes the arrow";
    EXPECT_EQ(Count<TNTBomb>(), 0u);
    auto blasts = FindObjectsOfType<Explosion2D>(true);
    ASSERT_EQ(blasts.size(), 2u);
    EXPECT_EQ(blasts[0]->transform().position(), blasts[1]->transform().position());
    EXPECT_NEAR(blasts[0]->transform().position().x, 1, 0.3f) << "where the knocked bomb was";
    for (auto* b : blasts) Destroy(b->gameObject());
    Frame();
  }
}

TEST_F(TNTBombTest, TheBlastPushesAwayFromItsCentreHarderFartherOut) {
  NoGravity();
  // Probes of 1 kg on both sides, one out of reach. The blast has no collider of its own: it
  // makes its trigger circle.
  for (auto [name, x, y] : {std::tuple{"Near", -0.5f, 0.0f}, {"Far", 2.0f, 0.0f}, {"Out", 0.0f, -2.2f}})
    Load(R"({"name": ")" + std::string(name) + R"(", "position": )" + At(x, y) + R"(, "components": [
        {"type": "Rigidbody2D", "mass": 1, "gravityScale": 0},
        {"type": "CircleCollider2D", "radius": 0.05}]})");
  Load(R"({"name": "Blast", "components": [{"type": "Explosion2D"}]})");
  RunFor(0.3);
  auto v = [&](const char* n) { return engine.world().Find(n)->GetComponent<Rigidbody2D>()->velocity(); };
  // 500 N x offset x 2 for one 0.02 s step on 1 kg: 20 m/s per metre of offset.
  EXPECT_NEAR(v("Near").x, -10, 0.01f);
  EXPECT_NEAR(v("Far").x, 40, 0.01f);
  EXPECT_NEAR(v("Far").x / -v("Near").x, 4, 1e-3f) << "2.0 away is pushed four times as hard as 0.5";
  EXPECT_NEAR(v("Near").y, 0, 1e-4f);
  EXPECT_EQ(v("Out").Length(), 0.0f);
  auto* blast = FindObjectOfType<Explosion2D>(true);
  EXPECT_TRUE(blast->explosion_radius->isTrigger());
  EXPECT_EQ(blast->current_radius, 2.0f);
  EXPECT_FALSE(blast->enabled()) << "spent";
  EXPECT_EQ(blast->explosionForce, 0.0f);
  EXPECT_EQ(PropState("Explosion2D"), "spent");
  EXPECT_EQ(Plays("BomdExplode"), 1);
}

TEST_F(TNTBombTest, ABlastThrowsACrateThatHasFallenAsleepAndClearsItselfAway) {
  Load(Wall("Floor", 0, -0.5f, 10, 1) + "," + Prefab("crate", 0.9f, 0.28f));
  GameObject* crate = engine.world().Find("Crate");
  auto* rb = crate->GetComponent<Rigidbody2D>();
  RunFor(2);
  ASSERT_FALSE(rb->IsAwake()) << "resting long enough to sleep";
  Load(Prefab("blast", 0, 0.3f));
  RunFor(0.2);
  EXPECT_GT(rb->velocity().x, 1) << "thrown away from the blast";
  RunFor(1);
  EXPECT_EQ(Count<Explosion2D>(), 0u) << "the blast's template removes it";
}

}  // namespace
}  // namespace vellaby::test
