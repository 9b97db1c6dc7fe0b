// Windmills turn for ever, their way set by DirectRight.
#include "level/wind_mill.h"
#include "props_fixture.h"

namespace vellaby::test {
namespace {

class WindMillTest : public PropsTest {};

TEST_F(WindMillTest, ItTurnsBySpeedASecondTheWayDirectRightSays) {
  struct Case {
    bool right;
    float speed, start, afterOneSecond;
  };
  // DirectRight true adds the speed to the z angle and false subtracts it, so a speed of -40 with
  // false turns 10 into 50. The last case crosses the half turn: 170 + 40 = 210, read back as
  // -150.
  for (Case c : {Case{true, 40, 0, 40}, Case{false, 40, 0, -40}, Case{false, -40, 10, 50},
                 Case{true, 40, 170, -150}}) {
    SCOPED_TRACE(::testing::Message() << "DirectRight " << c.right << ", speed " << c.speed
                                      << ", from " << c.start);
    auto* mill = Spawn("Sails")->AddComponent<WindMill>();
    mill->DirectRight = c.right;
    mill->speed = c.speed;
    mill->transform().SetLocalEulerAngles({0, 0, c.start});
    Frames(60);
    EXPECT_NEAR(mill->transform().localEulerAngles().z, c.afterOneSecond, 0.01f);
    Frames(60);
    // The first second's change is added again and wrapped. From 170 that is -150 + (-150 - 170) =
    // -470, which wraps to -110, the same angle as 170 + 80 = 250.
    EXPECT_NEAR(mill->transform().localEulerAngles().z,
                mathf::WrapAngle(c.afterOneSecond + (c.afterOneSecond - c.start)), 0.01f)
        << "the same way on";
    Destroy(mill->gameObject());
    Frame();
  }
}

}  // namespace
}  // namespace vellaby::test
