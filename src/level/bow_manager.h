#pragma once
// BowManager: the player's archer. Press, drag away and release: the drag turns the head and bow
// hand towards the aim (opposite to the drag), mirrors the archer when the aim crosses over,
// and sets the pull; the release starts the firing animation, whose events call Fire (launch the
// waiting arrow, spend one) and ResetFire. The keys and a controller pull the same string
// through a virtual press point (platform/input/virtual_pull.h), so one set of rules decides
// every shot. Losing the window's focus or pressing Start pauses the level. CharacterManager
// activates the archer of the equipped skin.

#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/input/virtual_pull.h"

namespace vellaby {

class BowManager : public Component {
  VELLABY_COMPONENT(BowManager)

 public:
  BowManager();

  Prefab Arrow;
  float dragDistanceScale = 1.5f;
  float arrowForce = 1800;
  Ref<GameObject> head;
  Ref<GameObject> hand;
  Ref<GameObject> shootingPoint;
  Ref<GameObject> animArrow;
  float handRotRate = 1;
  float minLimited = -2;
  float maxLimited = -0.25f;
  Vec2 pos1{};
  Vec2 pos2{};
  bool isDragging = false;
  float distance = 0;
  Ref<GameObject> arrowClone;
  Ref<Animator> anim_;
  bool isFiring_ = false;
  float dragX = 0;
  float dragXReverse = 0;
  float handStartingRot_ = 0;

  void Describe(Fields& f) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  bool IsDragging() const { return isDragging; }
  float Distance() const { return distance; }
  bool IsFiring() const { return isFiring_; }
  float DragXReverse() const { return dragXReverse; }

  void SpawnArrow();
  void Fire();
  void ResetFire();
  Routine CreateNextArrow(float time);

 private:
  enum class PullSource { Pointer, Keys, Pad };
  /// What the device holding the string did this frame; `at` is in fractions of the screen.
  struct PullInput {
    bool press = false;
    bool release = false;
    Vec2 at{};
  };
  /// Where a key or pad pull starts, in fractions of the screen.
  static constexpr Vec2 kPullAnchor{0.5f, 0.5f};
  /// Picks the device that holds the string and reads its press, drag and release.
  PullInput ArbitratePull();
  /// Starts, ends or drops the pull from this frame's press and release.
  void UpdatePullState(const PullInput& in);
  /// Turns the bow to the pull; false while the pull is too short to aim.
  bool Aim(Vec2 at);
  /// The pointer in fractions of the screen.
  static Vec2 PointerNormalised();
  /// Whether a press this frame belongs to the interface rather than the bow.
  static bool PressTakenElsewhere(bool pointer);
  /// Opens the pause dialog on a focus loss, Start or a pause key, dropping the pull; true when asked.
  bool PauseAsked();
  void Mirror();
  bool pressIgnored_ = false;
  PullSource source_ = PullSource::Pointer;
  VirtualPull keys_{VirtualPull::Device::Keys};
  VirtualPull pad_{VirtualPull::Device::Pad};
};

}  // namespace vellaby
