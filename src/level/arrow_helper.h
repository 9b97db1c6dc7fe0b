#pragma once
// ArrowHelper: a helper archer. It may turn in place; when one of the player's arrows strikes
// it, it vanishes and 0.05 s later releases a fresh arrow the way it was facing, then is gone.
// The released arrow is an ordinary Arrow (a template with belongHelper set): it cuts ropes,
// hurts characters, sets off bombs and reports to the level controller, at no cost to the player.

#include "platform/core/engine.h"

namespace vellaby {

class ArrowHelper : public Component {
  VELLABY_COMPONENT(ArrowHelper)

 public:
  ArrowHelper();

  bool rotate = false;
  /// Degrees per second.
  float speedRotate = 50;
  float fireForce = 850;
  Prefab arrow;
  Ref<GameObject> obj;

  /// How long after the strike the arrow leaves, in seconds of game time.
  static constexpr float kFireDelay = 0.05f;

  void Describe(Fields& f) override;
  void Awake() override;
  void Update() override;
  void Damage();
  Routine WaitAndFire(float time);

  /// A copy of `arrow` waiting at `position` turned to `euler`, shown even when the template is
  /// the bow's (which waits hidden until the bow shows it).
  static GameObject* PlaceArrow(const Prefab& arrow, Vec3 position, Vec3 euler);
  /// Launches a placed arrow along its own x axis.
  static void Launch(GameObject* placed, float force);
  /// Turns a helper about its own z axis for one frame.
  static void Turn(Transform& t, float degreesPerSecond);
  /// Switches off a struck helper's circle collider (it reacts once) and sprite (it vanishes).
  static void Hide(GameObject* helper);

 private:
  bool m_struck = false;
};

}  // namespace vellaby
