#pragma once
// Engine objects and the generational handles that refer to them.
//
// Every scene object and component is an Object with a slot in one process-wide table. A Ref<T>
// keeps the slot index and the generation it saw; once the object is gone the slot's generation
// moves on and the Ref reads as empty. Slot 0 is never used, so a default Ref is empty.

#include <cassert>
#include <cstdint>
#include <type_traits>

namespace vellaby {

struct HandleId {
  uint32_t index = 0;
  uint32_t generation = 0;
  constexpr bool operator==(const HandleId&) const = default;
  constexpr explicit operator bool() const { return index != 0; }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  HandleId Handle() const { return handle_; }
  /// True from Destroy() until the object is gone at the end of the frame.
  bool IsDestroying() const { return destroying_; }

  /// The live object in a slot, or nullptr if the handle is stale. Main thread only.
  static Object* Resolve(HandleId id);

 protected:
  bool destroying_ = false;

 private:
  friend class World;
  HandleId handle_;
};

template <class T>
class Ref {
 public:
  constexpr Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: empty by nullptr reads naturally
  Ref(T* p) : id_(p ? static_cast<const Object*>(p)->Handle() : HandleId{}) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : id_(o.Id()) {}  // NOLINT: upcast

  T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
  T* operator->() const {
    T* p = Get();
    assert(p && "dereferencing an empty Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return Get() == p; }
  HandleId Id() const { return id_; }
  void Reset() { id_ = {}; }

  /// Builds a Ref from a raw handle; the caller vouches that the slot holds a T.
  static Ref FromId(HandleId id) {
    Ref r;
    r.id_ = id;
    return r;
  }

 private:
  HandleId id_;
};

/// Checked downcast of a Ref: empty if the object is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
  return Ref<U>(dynamic_cast<U*>(r.Get()));
}

}  // namespace vellaby
