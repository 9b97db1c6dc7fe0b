// World transforms through parents, and reparenting that keeps what the player sees.
#include <gtest/gtest.h>

#include "support/headless.h"

namespace vellaby::test {
namespace {

using TransformTest = HeadlessTest;

// Compares with a tolerance, since turning through sine and cosine in floating point rarely gives
// exact values.
void ExpectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST_F(TransformTest, ChildWorldPositionFollowsParentRotationAndScale) {
  GameObject* p = Spawn("p");
  p->transform().SetLocalPosition({10, 0, 1});
  p->transform().SetLocalEulerAngles({0, 0, 90});
  p->transform().SetLocalScale({2, 2, 1});
  GameObject* c = Spawn("c", p);
  c->transform().SetLocalPosition({1, 0, 0.5f});
  // The local (1, 0) doubles to (2, 0), turns by 90 degrees to (0, 2) and moves by the parent's
  // (10, 0) to (10, 2). The z values add up to 1 + 0.5, as the scale in z is 1.
  ExpectNear(c->transform().position(), {10, 2, 1.5f}, "rotated 90 and doubled");
  // Runs the same chain backwards: the offset (-10, 0) turned back by 90 degrees is (0, 10), and
  // halved it gives a local (0, 5).
  c->transform().SetPosition({0, 0, 0});
  ExpectNear(c->transform().position(), {0, 0, 0}, "set back from world");
  EXPECT_NEAR(c->transform().eulerAngles().z, 90, 1e-4);
}

TEST_F(TransformTest, ReparentingKeepsWorldPositionRotationAndScale) {
  struct Case {
    const char* name;
    Vec3 parentPos, parentEuler, parentScale;
  };
  // The parents scale x and y by the same amount, apart from the sign. Unequal amounts combined
  // with a turn would shear the object, which position, rotation and scale alone cannot express.
  const Case cases[] = {
      {"plain", {3, 4, 0}, {0, 0, 0}, {1, 1, 1}},
      {"turned", {-2, 1, 0}, {0, 0, 37}, {1, 1, 1}},
      {"scaled", {0, 5, 0}, {0, 0, -120}, {0.5f, 0.5f, 1}},
      {"mirrored", {1, 1, 0}, {0, 0, 30}, {-1, 1, 1}},
  };
  for (const Case& k : cases) {
    GameObject* parent = Spawn("parent");
    parent->transform().SetLocalPosition(k.parentPos);
    parent->transform().SetLocalEulerAngles(k.parentEuler);
    parent->transform().SetLocalScale(k.parentScale);
    GameObject* obj = Spawn("obj");
    obj->transform().SetLocalPosition({7, -3, 0});
    obj->transform().SetLocalEulerAngles({0, 0, 15});
    obj->transform().SetLocalScale({1.5f, 1.5f, 1});
    Affine2 before = obj->transform().WorldMatrix();

    // Passing true keeps the world transform by recomputing the local values. The object goes in
    // and comes out again, and both results are held against the matrix from before, so a mistake
    // in either direction shows.
    obj->SetParent(parent, true);
    Affine2 inside = obj->transform().WorldMatrix();
    obj->SetParent(nullptr, true);
    Affine2 after = obj->transform().WorldMatrix();
    for (const Affine2* m : {&inside, &after}) {
      EXPECT_NEAR(m->t.x, before.t.x, 1e-4) << k.name;
      EXPECT_NEAR(m->t.y, before.t.y, 1e-4) << k.name;
      EXPECT_NEAR(m->a.x, before.a.x, 1e-4) << k.name;
      EXPECT_NEAR(m->a.y, before.a.y, 1e-4) << k.name;
      EXPECT_NEAR(m->b.x, before.b.x, 1e-4) << k.name;
      EXPECT_NEAR(m->b.y, before.b.y, 1e-4) << k.name;
    }
    // The angle is checked on its own, after the object has left the parent and its own rotation
    // is again the world rotation.
    EXPECT_NEAR(obj->transform().eulerAngles().z, 15, 1e-3) << k.name;
    Destroy(parent);
    Destroy(obj);
    Frame();
  }
}

TEST_F(TransformTest, ReparentingWithoutKeepingTakesTheLocalValues) {
  GameObject* parent = Spawn("parent");
  parent->transform().SetLocalPosition({5, 5, 0});
  GameObject* obj = Spawn("obj");
  obj->transform().SetLocalPosition({1, 0, 0});
  obj->SetParent(parent, false);
  // The local (1, 0) is now read relative to the parent at (5, 5), so the object jumps to (6, 5).
  ExpectNear(obj->transform().position(), {6, 5, 0}, "local kept");
}

TEST_F(TransformTest, SettingWorldRotationUnderAMirroredParent) {
  GameObject* parent = Spawn("parent");
  parent->transform().SetLocalScale({-1, 1, 1});
  GameObject* c = Spawn("c", parent);
  // Mirroring x reverses the sense of a turn, so a world angle of 40 degrees needs a local one of
  // -40.
  c->transform().SetEulerAngles({0, 0, 40});
  EXPECT_NEAR(c->transform().eulerAngles().z, 40, 1e-3);
  // The mirror sits in the x axis; the y axis shows the turn.
  Vec2 up = c->transform().up();
  EXPECT_NEAR(up.x, -std::sin(40 * kDeg2Rad), 1e-4);
  EXPECT_NEAR(up.y, std::cos(40 * kDeg2Rad), 1e-4);
}

TEST_F(TransformTest, FindWalksChildNames) {
  GameObject* root = Spawn("root");
  GameObject* a = Spawn("a", root);
  GameObject* b = Spawn("b", a);
  EXPECT_EQ(&root->transform().Find("a/b")->gameObject(), b);
  // A path whose last step is missing gives null, not the deepest object that was found.
  EXPECT_EQ(root->transform().Find("a/x"), nullptr);
}

}  // namespace
}  // namespace vellaby::test
