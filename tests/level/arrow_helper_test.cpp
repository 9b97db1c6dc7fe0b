// Helper archers: the turn they have made when struck, the double helper's opposite arrows, and
// a released arrow that wins the level or loses it.
#include "level/arrow_helper.h"
#include "level/double_arrow_helper.h"
#include "props_fixture.h"

namespace vellaby::test {
namespace {

// Strikes helper archers, by a direct Damage message or by a real arrow flying into them, then
// runs frames and inspects the arrows they release. Those arrows are told from the player's by
// belongHelper. Gravity is off, so a heading measured some frames after release is still the one
// the arrow left with.
class ArrowHelperTest : public PropsTest {
 protected:
  ArrowHelperTest() { NoGravity(); }
  std::vector<Arrow*> Released() {
    std::vector<Arrow*> out;
    for (Arrow* a : FindObjectsOfType<Arrow>())
      if (a->belongHelper) out.push_back(a);
    return out;
  }
  // Degrees from atan2, between -180 and 180. The headings compared here, up to 120, stay clear of
  // the wrap.
  static float Heading(Vec2 v) { return std::atan2(v.y, v.x) * kRad2Deg; }
};

TEST_F(ArrowHelperTest, StruckAfterTurningForOnePointEightSecondsItShootsNinetyDegreesOn) {
  StartLevel(1);
  for (float start : {0.0f, 30.0f}) {
    SCOPED_TRACE(start);
    Load(Prefab("arrow_helper", 0, 0, R"("rotation": )" + Num(start) +
                                          R"(, "overrides": {"ArrowHelper": {"rotate": true}})"));
    GameObject* helper = FindObjectOfType<ArrowHelper>()->gameObject();
    // 108 frames at 60 a second are 1.8 s, and 1.8 * 50 = 90 degrees, so the helper that started
    // at 30 should shoot at 120.
    Frames(108);  // 1.8 s at 50 degrees a second
    SendMessage(helper, "Damage");
    EXPECT_EQ(PropState("ArrowHelper"), "struck");
    // The strike only changes the state at first; the arrow is looked for after these frames, by
    // when the helper itself is gone.
    Frames(10);
    auto arrows = Released();
    ASSERT_EQ(arrows.size(), 1u);
    ASSERT_TRUE(arrows[0]->isFiring);
    EXPECT_NEAR(Heading(arrows[0]->rig->velocity()), start + 90, 0.1f);
    EXPECT_NEAR(arrows[0]->transform().rotation(), start + 90, 0.1f) << "a helper's arrow faces its flight";
    EXPECT_EQ(Count<ArrowHelper>(), 0u) << "the helper is gone";
    EXPECT_EQ(PropState("ArrowHelper"), "launched");
    EXPECT_TRUE(log.Contains("ArrowHelper rotation"));
    // Without this the next pass would find two released arrows; the frame after it lets the
    // removal take effect before the next helper is loaded.
    Destroy(arrows[0]->gameObject());
    Frame();
  }
}

TEST_F(ArrowHelperTest, ADoubleHelpersArrowsLeaveExactlyOppositeAndNeitherCatchesTheOther) {
  Load(Prefab("arrow_helper2", 0, 0, R"("rotation": 20)"));
  StartLevel(1);
  SendMessage(FindObjectOfType<DoubleArrowHelper>()->gameObject(), "Damage");
  Frames(20);
  auto arrows = Released();
  ASSERT_EQ(arrows.size(), 2u);
  const Vec2 a = arrows[0]->rig->velocity(), b = arrows[1]->rig->velocity();
  // Comparing negated components checks equal speed as well as opposite direction, which comparing
  // headings alone would not.
  EXPECT_NEAR(a.x, -b.x, 1e-3f);
  EXPECT_NEAR(a.y, -b.y, 1e-3f);
  EXPECT_NEAR(Heading(a), 20, 0.1f) << "the first the way the helper faced";
  for (Arrow* arrow : arrows) EXPECT_TRUE(arrow->isFiring) << "flying, not stuck in the other";
  EXPECT_GT((arrows[0]->transform().position() - arrows[1]->transform().position()).Length(), 5);
  EXPECT_EQ(PropState("DoubleArrowHelper"), "launched");
}

// One ending of the same shot. The text in `what` also becomes the test's name suffix, so it must
// be unique and made of characters a test name allows.
struct OutcomeCase {
  const char* what;
  bool ropeAbove;  // else a wall above, and the character hangs out of the way
  GameManager::GameState outcome;
};
// GoogleTest finds this by its name and prints the case's text in place of the struct's raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.what; }

class ArrowHelperOutcomeTest : public ArrowHelperTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ArrowHelperOutcomeTest, ItsArrowWinsByCuttingTheLastRopeAndLosesByRestingWithNoArrowsLeft) {
  const OutcomeCase& c = GetParam();
  // The player's last arrow flies right through a helper that faces up, and on into nothing.
  Load(ArrowAt(-2, 0) + "," + Prefab("arrow_helper", 0, 0, R"("rotation": 90)") + "," +
       (c.ropeAbove ? Character("Girl", 0, 3) : Character("Girl", 6, 6) + "," + Wall("Wall", 0, 3, 2, 0.3f)));
  // In the wall case the girl hangs at (6, 6), off both the player's path along y = 0 and the
  // helper's path up x = 0, so neither arrow can cut her free.
  StartLevel(0);
  // Leaves the player nothing more to shoot, so the helper's arrow decides the level: it wins by
  // cutting the rope or loses by coming to rest.
  gm->curArrow_ = 0;
  SendMessage(ArrowNamed("Arrow")->gameObject(), "Fire", 900.0f);
  RunFor(1);
  EXPECT_EQ(gm->state, c.outcome);
  auto released = Released();
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0]->isFiring, c.ropeAbove) << "flying on, or stuck in the wall";
  // Matters most in the losing case: the level fails while this arrow is still in flight, so its
  // coming to rest cannot be what ended it.
  EXPECT_TRUE(ArrowNamed("Arrow")->isFiring) << "the player's arrow never came to rest";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowHelperOutcomeTest,
    ::testing::Values(OutcomeCase{"rope", true, GameManager::GameState::Success},
                      OutcomeCase{"wall", false, GameManager::GameState::Fail}),
    [](const ::testing::TestParamInfo<OutcomeCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace vellaby::test
