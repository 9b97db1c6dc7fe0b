/*
 * The first contact with an object tagged "Arrow" destroys guard and arrow together; other
 * contacts change nothing.
 */
#include "level/rope_guard.h"

#include "platform/core/engine.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/rigidbody_2d.h"

namespace vellaby {

void RopeGuard::OnCollisionEnter2D(const Collision2D& c) {
  if (!c.gameObject || !c.gameObject->CompareTag("Arrow")) return;
  Destroy(gameObject());
  Destroy(c.gameObject);
}

}  // namespace vellaby
