/*
 * Makes the physics component types known to the registry it is given. Collider2D is not among
 * them because it is abstract and cannot be created; a new concrete collider needs its own line.
 */
#include "platform/physics/physics_components.h"

#include "platform/core/component_registry.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/physics/edge_collider_2d.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/physics/rigidbody_2d.h"

namespace vellaby {

void RegisterPhysicsComponents(ComponentRegistry& r) {
  r.Add<Rigidbody2D>();
  r.Add<BoxCollider2D>();
  r.Add<CircleCollider2D>();
  r.Add<PolygonCollider2D>();
  r.Add<EdgeCollider2D>();
  r.Add<HingeJoint2D>();
}

}  // namespace vellaby
