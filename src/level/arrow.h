#pragma once
// Arrow: waits on the bow as a kinematic body, is launched by the message "Fire" with a force,
// faces its flight, and decides by the tag of what it touches what that thing suffers: ropes
// ("Rope") are cut and their character rescued, bodies ("Body"), animals ("Animal") and props
// get "Damage", a teleport target ("Teleport") moves the archer. A solid hit sticks the arrow
// and reports to the level controller, leaving a burst (`hitVfx`) where it struck.
//
// A stuck arrow is out of play: it has no collider and no say in the level any more. The scene
// keeps the newest kMaxStuckArrows of them; sticking one more removes the oldest, so a long
// session of shots does not pile up bodies.

#include <cstddef>

#include "platform/audio/audio_clip.h"
#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/physics/rigidbody_2d.h"

namespace vellaby {

class Arrow : public Component {
  VELLABY_COMPONENT(Arrow)

 public:
  Arrow();

  bool belongHelper = false;
  AudioClipPtr fireSound, ropeSound, staticSound;
  bool isFiring = false;
  Ref<Rigidbody2D> rig;
  int64_t GirlID = 0;
  /// The burst made where a solid hit lands; none when content leaves it empty.
  Prefab hitVfx;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnCollisionEnter2D(const Collision2D& c) override;
  void OnTriggerEnter2D(Collider2D* other) override;

  /// Launches along the arrow's own x axis with `force` newtons for one fixed step.
  void Fire(float force);

  /// The identity an arrow keeps of a character whose rope it cut.
  static int64_t IdentityOf(const GameObject* obj);

  /// Stuck arrows kept at once, far more than a level's quiver.
  static constexpr size_t kMaxStuckArrows = 32;
  /// The state dump's "arrows": every arrow object there is ("live", waiting ones included),
  /// those in flight ("flying") and the stuck ones kept ("stuck").
  static Json DumpState();

 private:
  void TakeBody();
  void SpawnHitVfx(Vec3 at);
  /// Keeps this stuck arrow, removing the oldest kept one beyond kMaxStuckArrows.
  void KeepStuck();
};

}  // namespace vellaby
