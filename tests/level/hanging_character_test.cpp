// Hanging characters: hits, death, the fall, and rescue.
#include "level/toggle_sprite.h"
#include "level_fixture.h"
#include "platform/physics/rigidbody_2d.h"

namespace vellaby::test {
namespace {

class CharacterTest : public LevelTest {
 protected:
  /// A character with three life icons, `sprites` damage faces and a body that can fall.
  HangingCharacter* Dressed(HangingCharacter* c, int sprites) {
    // The face is a child of its own, so swapping the damage sprite does not touch the renderers
    // of the hearts.
    c->sp = Spawn("face", c->gameObject())->AddComponent<SpriteRenderer>();
    const char* faces[] = {"hurt", "hurt2", "dead"};
    // The name list holds three faces, so `sprites` may be at most 3; passing 2 leaves out "dead".
    for (int i = 0; i < sprites; ++i)
      c->damageSprites.push_back(
          Sprite::Load(std::string("sprites/level/characters/girl_face_") + faces[i] + ".svg"));
    c->hpBar = Spawn("hp", c->gameObject());
    for (int i = 0; i < 3; ++i) {
      GameObject* heart = Spawn("heart" + std::to_string(i), c->hpBar.Get());
      heart->AddComponent<SpriteRenderer>();
      auto* t = heart->AddComponent<ToggleSprite>();
      t->on = Sprite::Load("sprites/level/characters/heart_full.svg");
      t->off = Sprite::Load("sprites/level/characters/heart_empty.svg");
      t->Toggle(true);
      c->lifeUis.emplace_back(t);
    }
    GameObject* body = Spawn("torso", c->gameObject());
    // With no gravity and a 40 degree tilt the torso has a known start, which the fall test checks
    // before and after it is set upright.
    body->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    body->transform().SetEulerAngles({0, 0, 40});
    c->body = body;
    return c;
  }
  // Reads the icon from the path of the sprite on show: "heart_full.svg" contains "full" and
  // "heart_empty.svg" does not, so renaming either file can break this.
  bool IconOn(HangingCharacter* c, int i) {
    return c->lifeUis[i]->sp_->sprite.path().find("full") != std::string::npos;
  }
};

TEST_F(CharacterTest, ThreeHitsPutTheIconsOutFromTheTopAndAdvanceTheFaces) {
  StartLevel(2);
  // The second character has one face fewer than it has lives, to cover running out of faces.
  for (int sprites : {3, 2}) {
    HangingCharacter* c = Dressed(vics[sprites == 3 ? 0 : 1], sprites);
    const char* expectFace[] = {"hurt.svg", "hurt2.svg", sprites == 3 ? "dead.svg" : "hurt2.svg"};
    for (int hit = 0; hit < 3; ++hit) {
      c->Damage();
      // The counter is the index of the face on show and stops at the last one: three hits give 0,
      // 1, 2 with three sprites, but 0, 1, 1 with two.
      EXPECT_EQ(c->damageCounting_, std::min(hit, sprites - 1));
      EXPECT_NE(c->sp->sprite.path().find(expectFace[hit]), std::string::npos)
          << sprites << " sprites, hit " << hit;
      // After the first hit (hit = 0) icons 0 and 1 stay lit and icon 2 goes out; after the third,
      // none is lit.
      for (int i = 0; i < 3; ++i) EXPECT_EQ(IconOn(c, i), i < 2 - hit) << "icon " << i;
    }
    EXPECT_TRUE(c->IsDead());
    EXPECT_FALSE(c->hpBar->activeSelf());
  }
  EXPECT_FLOAT_EQ(gm->lostLives_, 6);
  EXPECT_EQ(Plays("Hit"), 6);
}

TEST_F(CharacterTest, AHitAfterTheRescueOnlySounds) {
  StartLevel(2);
  HangingCharacter* c = Dressed(vics[0], 3);
  c->Rescued();
  c->Damage();
  EXPECT_EQ(Plays("Hit"), 1);
  EXPECT_EQ(c->CurLife(), 3);
  // The counter is still -1 because no hit has shown a face; the first counted hit makes it 0.
  EXPECT_EQ(c->damageCounting_, -1);
  EXPECT_FLOAT_EQ(gm->lostLives_, 0);
  EXPECT_EQ(gm->curVics_, 1);
  c->Rescued();
  EXPECT_EQ(gm->curVics_, 1) << "a second cut counts nothing";
  // This one was never dressed, so it also shows that damage works without faces, icons or a body.
  for (int i = 0; i < 3; ++i) vics[1]->Damage();
  EXPECT_EQ(gm->state, GameManager::GameState::Success) << "one saved, one lost: a win";
}

TEST_F(CharacterTest, ADeadCharacterFallsAndIsSetUprightHalfASecondLater) {
  StartLevel(2);
  HangingCharacter* c = Dressed(vics[0], 3);
  for (int i = 0; i < 3; ++i) c->Damage();
  RunFor(0.4);
  EXPECT_EQ(Plays("Falled"), 0);
  EXPECT_NEAR(c->body->transform().rotation(), 40, 0.5);
  // The two runs add up to 0.6 seconds, so the checks fall on either side of the half-second mark.
  RunFor(0.2);
  EXPECT_EQ(Plays("Falled"), 1);
  EXPECT_NEAR(c->body->transform().rotation(), 0, 0.01);
  EXPECT_TRUE(c->body->GetComponent<Rigidbody2D>()->freezeRotation());
  c->Rescued();
  EXPECT_FALSE(c->isRescued) << "the dead are not rescued by a later cut";
}

TEST_F(CharacterTest, TheLastLivingCharacterKilledLosesAndNoWinFollows) {
  StartLevel(2);
  for (int i = 0; i < 3; ++i) vics[0]->Damage();
  for (int i = 0; i < 3; ++i) vics[1]->Damage();
  EXPECT_EQ(gm->state, GameManager::GameState::Fail);
  EXPECT_EQ(ads->WinCounting(), 0);
  EXPECT_EQ(Level(0, 0)->stars, 0) << "a loss leaves the stars as they were";
}

}  // namespace
}  // namespace vellaby::test
