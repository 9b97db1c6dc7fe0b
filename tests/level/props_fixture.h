#pragma once
// Level props without a level file: the level fixture with the props' sounds loaded, scene
// snippets loaded additively, and the pieces the prop tests share (arrows, characters, walls).

#include <string>
#include <vector>

#include "level/arrow.h"
#include "level/level_props.h"
#include "level_fixture.h"
#include "platform/physics/physics_world.h"

namespace vellaby::test {

class PropsTest : public LevelTest {
 protected:
  PropsTest() {
    auto& sys = engine.Service<AudioSystem>();
    audio->bird = sys.LoadClip("sounds/bird.wav");
    audio->Sheep = sys.LoadClip("sounds/Sheep.wav");
    audio->BombExplode = sys.LoadClip("sounds/BomdExplode.wav");
  }

  void NoGravity() { engine.Service<PhysicsWorld>().SetGravity({0, 0}); }
  void Load(const std::string& objects) {
    LoadSceneJson(R"({"objects": [)" + objects + "]}", LoadSceneMode::Additive);
  }
  static std::string Num(float v) { return std::to_string(v); }
  static std::string At(float x, float y) { return "[" + Num(x) + ", " + Num(y) + "]"; }

  /// A player's arrow waiting at (x, y), in the arrows' collision group as the game's are.
  static std::string ArrowAt(float x, float y, const std::string& name = "Arrow") {
    return R"({"name": ")" + name + R"(", "tag": "Arrow", "position": )" + At(x, y) + R"(,
      "components": [{"type": "Rigidbody2D", "mass": 0.7, "collisionDetection": "Continuous"},
        {"type": "BoxCollider2D", "size": [0.66, 0.06], "offset": [-0.21, 0], "group": -1},
        {"type": "Arrow"}]})";
  }
  /// A character hanging by one kinematic rope piece at (x, y), its body far away.
  static std::string Character(const std::string& name, float x, float y) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "HangingCharacter"}],
      "children": [{"name": "rope", "children": [{"name": "seg", "tag": "Rope", "position": )" +
           At(x, y) + R"(, "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"},
             {"type": "BoxCollider2D", "isTrigger": true, "size": [0.14, 0.25]},
             {"type": "HingeJoint2D"}]}]}]})";
  }
  static std::string Wall(const std::string& name, float x, float y, float w, float h) {
    return R"({"name": ")" + name + R"(", "static": true, "position": )" + At(x, y) +
           R"(, "components": [{"type": "BoxCollider2D", "size": )" + At(w, h) + "}]}";
  }
  static std::string Prefab(const std::string& file, float x, float y, const std::string& more = "") {
    return R"({"prefab": "prefabs/level/)" + file + R"(.json", "position": )" + At(x, y) +
           (more.empty() ? "" : ", " + more) + "}";
  }

  Arrow* ArrowNamed(const std::string& name) {
    for (Arrow* a : FindObjectsOfType<Arrow>(true))
      if (a->gameObject()->name == name) return a;
    return nullptr;
  }
  template <class T>
  size_t Count() {
    return FindObjectsOfType<T>(true).size();
  }
  /// The board's state of the latest prop of `kind`, or "" when it has none.
  std::string PropState(const std::string& kind) {
    std::string state;
    for (const Json& p : engine.Service<LevelProps>().Dump())
      if (p["kind"] == kind) state = p["state"];
    return state;
  }
};

}  // namespace vellaby::test
