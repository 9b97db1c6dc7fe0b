#pragma once
// Singleton<T>: the base of every controller that exists once in a game. The one instance is
// registered in its engine's GameContext by its creation step; later copies destroy themselves.
// Nothing is made on read: a service the boot did not make is a programming error, named.
//
//   T::Ins()   the registered instance; a service every scene of the game relies on. Fails loudly
//              (a log line naming T, then abort) when there is none.
//   T::Find()  the registered instance or null: for scene controllers (the level's GameManager
//              on the home screen is null) and for code that also runs without the full boot.

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeindex>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "progress/game_context.h"

namespace vellaby {

template <class T>
class Singleton : public Component {
 public:
  static T* Ins() {
    if (T* t = Find()) return t;
    const std::string why = fmt::format(
        "no {} in this game: the boot scenes make it, and a test that needs it adds it", T::StaticTypeName());
    Log::Error("{}", why);
    std::fprintf(stderr, "vellaby: %s\n", why.c_str());  // even where the log is captured
    std::abort();
  }
  static T* Find() {
    Engine* engine = Engine::TryCurrent();
    return engine ? GameContext::Of(*engine).Find<T>() : nullptr;
  }
  /// Whether an instance is registered and alive.
  static bool HasInstance() { return Find() != nullptr; }

  /// Registers this component, or, if another live instance is registered, destroys this
  /// component's whole object. `destroyOnload` true keeps the instance across scene loads (the
  /// name says the opposite; true is what the long-lived singletons pass).
  void MakeSingleton(bool destroyOnload) {
    T* self = static_cast<T*>(this);
    if (!GameContext::Current().Register(std::type_index(typeid(T)), self)) {
      Destroy(gameObject());
      return;
    }
    if (destroyOnload) DontDestroyOnLoad(gameObject()->Root());
  }

 protected:
  void Awake() override { MakeSingleton(true); }
};

}  // namespace vellaby
