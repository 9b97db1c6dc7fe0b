#pragma once
// CamController: the level camera's shake. A blast or a heavy hit asks for a shake of a given
// length and strength; the camera jitters round its rest position and, once the time is used up,
// stands exactly at rest again. One lives on the camera of every level scene.
//
// Content can shake it without code: the message "ShakeTrigger" to the camera's object with a
// number shakes for that many seconds at the controller's own amount and decrease factor; with a
// flag it switches shaking on or off. Effects usually go through a VfxController instead.

#include "platform/core/json.h"
#include "progress/singleton.h"

namespace vellaby {

class CamController : public Singleton<CamController> {
  VELLABY_COMPONENT(CamController)

 public:
  CamController();

  /// The object whose local position shakes; its own object when content leaves it empty.
  Ref<GameObject> camTransform;
  /// Seconds of shaking left (each frame takes its duration times `decreaseFactor`).
  float shakeDuration = 0;
  /// Radius of the jitter in world units.
  float shakeAmount = 0.7f;
  float decreaseFactor = 1;
  bool canShake_ = false;
  /// The rest position (local), taken when the controller is enabled.
  Vec3 originalPos;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

  /// Starts a shake of `dur` seconds of game time with a jitter of radius `amount`.
  void ShakeTrigger(float dur, float amount, float decreaseFactor);
  /// Switches shaking on or off; either way the camera goes back to rest now.
  void ShakeTrigger(bool isTrigger);

  /// The "camera" member of the level's state dump; null without a controller.
  static Json DumpState();
};

}  // namespace vellaby
