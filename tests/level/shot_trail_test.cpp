// The last shot's dotted trail: where the arrow really flew, dot by dot, kept until the next shot,
// drawn or not as the player's setting says; and, through the game, the trail a player sees.
#include "level/shot_trail.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "level/arrow.h"
#include "level_fixture.h"
#include "platform/render/sprite_renderer.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {

// Two fixtures look at the same trail from two sides. The first builds a wall, an arrow and a
// trail in the test's own engine, where Load must run before Shoot because Shoot uses the pointers
// that Load fills. The second runs the game by its command line and reads the trail from the JSON
// state each run leaves. Both check the recorded points apart from whether they are drawn, since
// the setting may hide the dots but must not lose the flight.
float Dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

class ShotTrailTest : public LevelTest {
 protected:
  void Load() {
    // The wall covers x from 3.5 to 4.5 and the arrow starts at x = -6, so the flight spans over 9
    // units. At one dot per 0.3 that is about 30 dots, well above the 20 the first test asks for.
    LoadSceneJson(R"({"objects": [
      {"id": "trail", "name": "Shot Trail", "components": [{"type": "ShotTrail", "spacing": 0.3}]},
      {"id": "wall", "name": "Wall", "static": true, "position": [4, 0], "components": [
        {"type": "Rigidbody2D", "bodyType": "Static"}, {"type": "BoxCollider2D", "size": [1, 20]}]},
      {"id": "arrow", "name": "Arrow", "tag": "Arrow", "position": [-6, -2], "rotation": 20, "components": [
        {"type": "Rigidbody2D", "mass": 0.7, "collisionDetection": "Continuous"},
        {"type": "BoxCollider2D", "size": [0.66, 0.06], "offset": [-0.21, 0]},
        {"type": "Arrow"}]}]})",
                  LoadSceneMode::Additive);
    StartLevel(1);
    trail = ShotTrail::InScene();
    arrow = FindObjectOfType<Arrow>();
  }
  void Shoot() {
    // Follow comes before Fire: it records the arrow's place at once as the first point, which
    // must be the place the arrow leaves from.
    trail->Follow(arrow);
    SendMessage(arrow->gameObject(), "Fire", 700.0f);
  }
  int DotsShown() const {
    int n = 0;
    // The bool adds 0 or 1, so a renderer whose object is switched off is not counted.
    for (SpriteRenderer* r : trail->gameObject()->GetComponentsInChildren<SpriteRenderer>()) n += r->gameObject()->activeInHierarchy();
    return n;
  }
  ShotTrail* trail = nullptr;
  Arrow* arrow = nullptr;
};

TEST_F(ShotTrailTest, TheTrailIsTheFlightDotByDotFromTheBowToWhereTheArrowStuck) {
  Load();
  Shoot();
  RunFor(2);
  ASSERT_FALSE(arrow->isFiring) << "the arrow must have struck the wall";
  // A copy, so that the last check can compare the trail a second later with what it was here.
  const std::vector<Vec2> points = trail->points();
  ASSERT_GE(points.size(), 20u);
  EXPECT_LT(Dist(points.front(), {-6, -2}), 1e-3) << "the trail starts where the arrow left";
  for (size_t i = 1; i < points.size(); ++i) {
    ASSERT_NEAR(Dist(points[i - 1], points[i]), 0.3, 1e-3) << "dot " << i;
    ASSERT_LT(points[i - 1].x, points[i].x) << "dot " << i << ": the flight goes one way";
  }
  const Vec3 stuck = arrow->transform().position();
  // A further dot would be due at 0.3 from the last one, so what is left of the flight must be
  // shorter than that.
  EXPECT_LT(Dist(points.back(), {stuck.x, stuck.y}), 0.3f) << "the last dot is where the arrow stopped";
  EXPECT_GT(points[points.size() / 2].y, points.front().y) << "it rose before it fell: a real arc";
  EXPECT_FALSE(trail->following());
  EXPECT_EQ(DotsShown(), static_cast<int>(points.size()));
  RunFor(1);
  EXPECT_EQ(trail->points(), points) << "a stuck arrow adds nothing; the trail stays";
}

TEST_F(ShotTrailTest, TheNextShotStartsAFreshTrailAndTheSettingHidesTheDotsNotTheRecord) {
  Load();
  Shoot();
  RunFor(2);
  const size_t first = trail->points().size();
  // With more than one point here, the single point after the next Follow can only come from a
  // fresh trail.
  ASSERT_GT(first, 1u);
  Prefs::SetIsShotTrailOn(false);
  trail->RefreshVisible();
  EXPECT_FALSE(trail->visible());
  EXPECT_EQ(DotsShown(), 0);
  EXPECT_EQ(trail->points().size(), first) << "hidden, the last flight is still known";
  EXPECT_EQ(ShotTrail::DumpMember()["visible"], false);
  Prefs::SetIsShotTrailOn(true);
  trail->RefreshVisible();
  EXPECT_EQ(DotsShown(), static_cast<int>(first));
  // A second arrow: the old trail goes the moment it is released.
  trail->Follow(arrow);
  EXPECT_EQ(trail->points().size(), 1u);
  EXPECT_EQ(DotsShown(), 1);
  const Json dump = ShotTrail::DumpMember();
  EXPECT_EQ(dump["points"].size(), 1u);
  EXPECT_EQ(dump["visible"], true);
}

// Through the game: level 0-0 on a new player's data, a shot under the girl, then one into her.
class ShotTrailReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "vellaby-trail-" + std::to_string(getpid());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Runs that name the same `data` share a save folder, and a new name starts as a new player.
  Json Run(const std::string& args, const std::string& data) {
    return HeadlessState("--data-dir " + dir_ + "/" + data + " " + args, dir_ + "/state.json");
  }
  static std::string Script(const std::string& name) {
    return std::string("--input ") + VELLABY_SOURCE_CONTENT + "/replays/" + name;
  }
  std::string dir_;
};

TEST_F(ShotTrailReplayTest, ThePlayerSeesTheLastFlightUntilTheNextShotAndCanTurnItOff) {
  const std::string level = "--scene 3 " + Script("shot_trail.json");
  const Json before = Run(level + " --frames 200", "a");
  EXPECT_EQ(before["level"]["trail"]["points"], Json::array()) << "no shot yet, no trail";
  EXPECT_EQ(before["level"]["trail"]["visible"], true) << "on by default";
  // Each run replays the script from its start in a folder of its own; only the frame count
  // differs, so 400 frames end after the first shot and 640 after the second.
  const Json first = Run(level + " --frames 400", "b");
  const Json& p1 = first["level"]["trail"]["points"];
  ASSERT_GE(p1.size(), 10u);
  EXPECT_EQ(first["level"]["state"], "Playing") << "a miss: the level goes on";
  const Json second = Run(level + " --frames 640", "c");
  const Json& p2 = second["level"]["trail"]["points"];
  ASSERT_GE(p2.size(), 10u);
  EXPECT_NE(p2, p1) << "the second flight replaced the first";
  // Both start at the bow's shooting point, which turns with the aim.
  EXPECT_NEAR(p2[0][0].get<double>(), p1[0][0].get<double>(), 0.5);
  EXPECT_NEAR(p2[0][1].get<double>(), p1[0][1].get<double>(), 0.5);
  // Turned off on the home screen's settings, the next level draws none but still records.
  const Json settings = Run(Script("settings_trail.json") + " --frames 300", "d");
  EXPECT_EQ(settings["dialogs"]["settings"]["trail"], false);
  // The same folder "d" as the settings run, so the stored choice is what this run starts with.
  const Json off = Run(level + " --frames 400", "d");
  EXPECT_EQ(off["level"]["trail"]["visible"], false);
  // Exact equality holds only if the replay flies the same way each time and hiding changes
  // nothing in the record.
  EXPECT_EQ(off["level"]["trail"]["points"], p1);
}

}  // namespace
}  // namespace vellaby::test
