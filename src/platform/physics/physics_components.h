#pragma once

namespace vellaby {

class ComponentRegistry;

/// Registers Rigidbody2D, the colliders and HingeJoint2D for scene files.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace vellaby
