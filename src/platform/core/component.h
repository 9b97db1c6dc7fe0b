#pragma once
// Component: the unit of behaviour on a scene object, with the hooks the frame calls.
//
// Frame order: input, fixed steps (FixedUpdate, physics, contact callbacks), Start of components
// new this frame, Update, routines, animators and tweens, LateUpdate, render, end of frame.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/message.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace vellaby {

class GameObject;
class Transform;
class Fields;
class Collider2D;
struct Collision2D;

/// Declares the type name a component is registered and written under.
#define VELLABY_COMPONENT(Name)                                    \
 public:                                                           \
  static constexpr std::string_view StaticTypeName() { return #Name; } \
  std::string_view TypeName() const override { return #Name; }         \
                                                                   \
 private:

class Component : public Object {
 public:
  ~Component() override;

  virtual std::string_view TypeName() const = 0;

  /// Fields that content sets; one description serves loading, copying and state dumps.
  virtual void Describe(Fields&) {}

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const { return tag() == t; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  bool awoken() const { return awoken_; }

  // --- hooks ---
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}
  /// The application was paused (minimised) or resumed.
  virtual void OnApplicationPause(bool /*paused*/) {}

  // --- routines ---
  /// Starts a routine hosted on this component; it runs at once up to its first wait. A host
  /// whose object is inactive refuses (with a warning), as the routine could never run.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // --- messages ---
  /// Handles `message` on this component. Register from the constructor, so copies have it too.
  void Listen(std::string name, std::function<void(const MessageArg&)> handler);
  template <class C>
  void Listen(std::string name, void (C::*method)()) {
    auto* self = static_cast<C*>(this);
    Listen(std::move(name), [self, method](const MessageArg&) { (self->*method)(); });
  }
  template <class C>
  void Listen(std::string name, void (C::*method)(const MessageArg&)) {
    auto* self = static_cast<C*>(this);
    Listen(std::move(name), [self, method](const MessageArg& a) { (self->*method)(a); });
  }
  /// Calls this component's handler for `message`; false if it has none.
  bool Receive(std::string_view message, const MessageArg& arg);

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
  std::vector<std::pair<std::string, std::function<void(const MessageArg&)>>> handlers_;
};

/// Sends a named message to every component of `obj` that listens for it; no receiver is
/// required. Inactive or missing objects get nothing.
void SendMessage(GameObject* obj, std::string_view message, const MessageArg& arg = {});

}  // namespace vellaby
