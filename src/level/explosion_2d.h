#pragma once
// Explosion2D: the blast a bomb leaves. After explosionTimer it grows a trigger circle by
// explosionRate a physics step up to explosionSize, and pushes every body that comes inside away
// from its centre, harder the farther out (the offset is not normalised). It damages nothing
// itself; what it throws can set off other bombs. The blast's object is removed by its template
// (a timed self-destroy), and the blast leaves the state dump's props with it.

#include "platform/core/engine.h"
#include "platform/physics/circle_collider_2d.h"

namespace vellaby {

class Explosion2D : public Component {
  VELLABY_COMPONENT(Explosion2D)

 public:
  float explosionTimer = 0;
  float explosionRate = 1;
  float explosionSize = 2;
  float explosionForce = 500;
  float current_radius = 0;
  float explodeY = 2;
  float explodeX = 2;
  bool exploded = false;
  Ref<CircleCollider2D> explosion_radius;

  void Describe(Fields& f) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnDestroy() override;
};

}  // namespace vellaby
