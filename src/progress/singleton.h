#pragma once
// Singleton<T>: the base of every controller that exists once. `Ins()` finds or makes the
// instance; `MakeSingleton` keeps the first one and lets later copies destroy themselves.

#include <string>

#include "platform/core/engine.h"
#include "progress/preferences.h"

namespace vellaby {

template <class T>
class Singleton : public Component {
 public:
  /// The registered instance; else an active one in the loaded scenes; else a new object named
  /// after the type with a bare T (its Awake runs at once). Never null. Read it from Start on.
  static T* Ins() {
    if (T* t = Registered()) return t;
    if (T* found = FindObjectOfType<T>()) {
      m_ins = found;
      return found;
    }
    GameObject* obj = CreateObject(std::string(T::StaticTypeName()));
    T* made = obj->AddComponent<T>();
    if (!Registered()) m_ins = made;
    return made;
  }

  /// Registers this component, or, if another live instance is registered, destroys this
  /// component's whole object. `destroyOnload` true keeps the instance across scene loads (the
  /// name says the opposite; true is what the long-lived singletons pass).
  void MakeSingleton(bool destroyOnload) {
    T* self = static_cast<T*>(this);
    if (T* live = Registered(); live && live != self) {
      Destroy(gameObject());
      return;
    }
    m_ins = self;
    if (destroyOnload) DontDestroyOnLoad(gameObject()->Root());
  }

  /// Whether an instance is registered and alive (does not create one).
  static bool HasInstance() { return Registered() != nullptr; }

 protected:
  void Awake() override { MakeSingleton(true); }
  void Start() override { CPlayerPrefs::useRijndael(true); }

  static T* Registered() {
    T* t = m_ins.Get();
    return t && !t->IsDestroying() ? t : nullptr;
  }
  static inline Ref<T> m_ins;
};

}  // namespace vellaby
