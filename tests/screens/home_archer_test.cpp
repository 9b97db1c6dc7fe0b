// The home screen's archer wears the equipped skin and follows the shop's choice.
#include <gtest/gtest.h>

#include "economy_fixture.h"
#include "screens/home_archer.h"

namespace vellaby::test {
namespace {

TEST_F(EconomyTest, TheHomeArcherWearsTheEquippedSkinAndChangesWithIt) {
  auto* body = Spawn("Body")->AddComponent<SpriteRenderer>();
  auto* head = Spawn("Head")->AddComponent<SpriteRenderer>();
  Spawn("Archer")->AddComponent<HomeArcher>([&](HomeArcher& a) {
    a.body = body;
    a.head = head;
    for (int i = 0; i < 3; ++i) {
      const std::string base = "sprites/level/archer/archer_" + std::to_string(i) + "_";
      a.looks.push_back({Sprite::Load(base + "body.svg"), Sprite::Load(base + "head.svg"), {}, {}});
    }
  });
  data->prefData.curSkinId = 1;
  Frames(2);
  EXPECT_EQ(body->sprite.path(), "sprites/level/archer/archer_1_body.svg");
  data->prefData.curSkinId = 2;
  Frame();
  EXPECT_EQ(head->sprite.path(), "sprites/level/archer/archer_2_head.svg");
  data->prefData.curSkinId = 7;  // no such look: the archer keeps what it wears
  Frame();
  EXPECT_EQ(head->sprite.path(), "sprites/level/archer/archer_2_head.svg");
}

}  // namespace
}  // namespace vellaby::test
