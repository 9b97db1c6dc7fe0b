// SelfDestroy: gone a delay after it is enabled; switched off before, it stays and waits anew.
#include "level/self_destroy.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

class SelfDestroyTest : public HeadlessTest {};

TEST_F(SelfDestroyTest, ItGoesAfterItsDelayAndADeactivationStartsTheWaitOver) {
  GameObject* obj = Spawn("Burst");
  obj->AddComponent<SelfDestroy>()->delay = 0.5f;
  Ref<GameObject> burst(obj);
  RunFor(0.4);
  burst->SetActive(false);
  RunFor(1);
  ASSERT_TRUE(burst) << "switched off before its time: the removal is dropped";
  burst->SetActive(true);
  RunFor(0.4);
  EXPECT_TRUE(burst) << "a new delay from its enabling";
  RunFor(0.2);
  EXPECT_FALSE(burst);
}

}  // namespace
}  // namespace vellaby::test
