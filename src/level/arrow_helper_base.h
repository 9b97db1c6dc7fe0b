#pragma once
// ArrowHelperBase: what the single and the double helper archer share. It may turn in place;
// when one of the player's arrows strikes it, it vanishes, places its arrows, and kFireDelay
// later launches them, then is gone. Each kind says how many arrows it places and where.

#include "platform/core/engine.h"

namespace vellaby {

class ArrowHelperBase : public Component {
 public:
  bool rotate = false;
  /// Degrees per second.
  float speedRotate = 50;
  float fireForce = 850;
  Prefab arrow;
  Ref<GameObject> obj;

  /// How long after the strike the arrows leave, in seconds of game time.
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

 protected:
  ArrowHelperBase();
  /// Places the arrows this helper releases, once struck.
  virtual void PlaceArrows() = 0;
  /// Launches the arrows PlaceArrows placed.
  virtual void LaunchArrows() = 0;

 private:
  bool struck_ = false;
};

}  // namespace vellaby
