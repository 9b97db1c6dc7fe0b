#pragma once
// Component: the unit of behaviour on a scene object, with the hooks the frame calls.
//
// Frame order: input, fixed steps (FixedUpdate, physics, contact callbacks), Start of components
// new this frame, Update, routines, animators and tweens, LateUpdate, render, end of frame.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/message.h"
#include "platform/core/object.h"
#include "platform/core/run_arena.h"
#include "platform/core/routine.h"

namespace vellaby {

class GameObject;
class Transform;
class Fields;
class Collider2D;
struct Collision2D;

/// Declares the type name a component is registered and written under, and lets the world
/// learn which per-frame hooks the class overrides, so a frame calls only those.
#define VELLABY_COMPONENT(Name)                                                         \
 public:                                                                                \
  static constexpr std::string_view StaticTypeName() { return #Name; }                  \
  std::string_view TypeName() const override { return #Name; }                          \
  ::vellaby::HookSet OverriddenHooks() const override {                                 \
    using VellabySelf_ = std::remove_cvref_t<decltype(*this)>;                          \
    return ::vellaby::detail::HooksOf<VellabySelf_>(typeid(*this) == typeid(VellabySelf_)); \
  }                                                                                     \
                                                                                        \
 private:

/// The per-frame hooks a component class overrides, as bits.
using HookSet = uint32_t;
inline constexpr HookSet kHookUpdate = 1u << 0;
inline constexpr HookSet kHookFixedUpdate = 1u << 1;
inline constexpr HookSet kHookLateUpdate = 1u << 2;
inline constexpr HookSet kAllHooks = kHookUpdate | kHookFixedUpdate | kHookLateUpdate;

namespace detail {

/// Small dense ids for the types code looks components up by, assigned on first use.
uint32_t NextQueryTypeId();
template <class T>
uint32_t QueryTypeId() {
  static const uint32_t id = NextQueryTypeId();
  return id;
}
/// Casts are cached as the offset from the Component part to the T part; these two mark a
/// pair not seen yet and a class that is not a T.
inline constexpr int32_t kUnknownCast = INT32_MIN;
inline constexpr int32_t kNotA = INT32_MIN + 1;
template <class T>
int32_t LearnCast(Component* c);
/// Per class of component (row) and looked-up type (column): the cached cast. One table per
/// thread (or run arena), like the objects it serves.
struct CastRows {
  std::vector<std::vector<int32_t>> rows;
};
inline std::vector<std::vector<int32_t>>& castRows() { return RunLocal<CastRows>().rows; }
/// A component class reached from Component by a plain (non-virtual) derivation.
template <class T>
inline constexpr bool kStaticDowncast =
    std::is_base_of_v<Component, T> && requires(Component* c) { static_cast<T*>(c); };

/// Which hooks T overrides: a hook whose member pointer still has Component's type was not
/// overridden anywhere between Component and T. `exact` is false when the object's class is a
/// subclass of T that did not declare itself, whose overrides cannot be seen: all hooks then.
template <class T>
constexpr HookSet HooksOf(bool exact);

}  // namespace detail

class Component : public Object {
 public:
  ~Component() override;

  virtual std::string_view TypeName() const = 0;
  /// The per-frame hooks this object's class overrides; VELLABY_COMPONENT answers it. Without
  /// the macro, or for a subclass that leaves it out, every hook is called as before.
  virtual HookSet OverriddenHooks() const { return kAllHooks; }

  /// This component as a T (a component class or an interface it implements), or null. Found
  /// through a table keyed by the object's class and T, filled the first time each pair meets,
  /// so the frame pays neither RTTI walks nor name compares. Main thread only.
  template <class T>
  T* As() {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, Component>) {
      return this;
    } else {
      const int32_t offset = CastOffset(detail::QueryTypeId<U>(), &detail::LearnCast<U>);
      if (offset == detail::kNotA) return nullptr;
      if constexpr (detail::kStaticDowncast<U>) return static_cast<U*>(this);
      else return reinterpret_cast<U*>(reinterpret_cast<char*>(this) + offset);
    }
  }
  template <class T>
  const T* As() const {
    return const_cast<Component*>(this)->As<T>();
  }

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
  /// True when this component handles `message`, or has said it will (ListensLater). Scene and
  /// prefab loading asks this of a wired call's target, so a misspelt name is a content error.
  bool Answers(std::string_view message) const;
  /// The messages Answers knows, in registration order, for error messages.
  std::vector<std::string> AnsweredMessages() const;

 protected:
  /// For a handler registered after construction (in Awake, once the fields it needs are read):
  /// names its message from the constructor, so the load-time check of wired calls knows it.
  void ListensLater(std::string name) { laterMessages_.push_back(std::move(name)); }
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  using Learner = int32_t (*)(Component*);
  int32_t CastOffset(uint32_t query, Learner learn) {
    const auto& rows = detail::castRows();
    if (classSlot_ < rows.size()) {
      const auto& row = rows[classSlot_];
      if (query < row.size() && row[query] != detail::kUnknownCast) return row[query];
    }
    return LearnCastOffset(query, learn);
  }
  int32_t LearnCastOffset(uint32_t query, Learner learn);

  GameObject* owner_ = nullptr;
  uint32_t classSlot_ = 0;  // row of this object's class in the cast table; 0 until first asked
  HookSet hooks_ = kAllHooks;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
  std::vector<std::pair<std::string, std::function<void(const MessageArg&)>>> handlers_;
  std::vector<std::string> laterMessages_;
};

namespace detail {

template <class T>
int32_t LearnCast(Component* c) {
  T* t = dynamic_cast<T*>(c);
  if (!t) return kNotA;
  return static_cast<int32_t>(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c));
}

template <class T>
constexpr HookSet HooksOf(bool exact) {
  if (!exact) return kAllHooks;
  HookSet h = 0;
  // An overloaded name cannot be told apart: such a class gets the hook called, as before.
  if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>; })
    h |= kHookUpdate;
  if constexpr (!requires {
                  requires std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>;
                })
    h |= kHookFixedUpdate;
  if constexpr (!requires {
                  requires std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>;
                })
    h |= kHookLateUpdate;
  return h;
}

}  // namespace detail

/// Sends a named message to every component of `obj` that listens for it; no receiver is
/// required. Inactive or missing objects get nothing.
void SendMessage(GameObject* obj, std::string_view message, const MessageArg& arg = {});

}  // namespace vellaby
