#pragma once
// GameContext: the game's services of one engine (save data, configuration, shops, audio, ads,
// sign-in, dialogs, toast, fader, book...). Each is a component that content places in the boot
// scenes with its data, registers here in its creation step, and is reached through the engine
// it belongs to: never through a static, and never made because someone asked for it.
//
// Services register in the order the boot makes them and DestroyAll removes them in the reverse
// order, so a service may rely on those made before it for its whole life, teardown included.
// A scene's own controllers (the level's GameManager, the home screen's MainController) register
// here too, for as long as their scene lives.

#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace vellaby {

class GameContext : public EngineSystem {
 public:
  explicit GameContext(Engine& engine) : engine_(engine) {}
  ~GameContext() override;

  /// The context of `engine` (empty until its services register).
  static GameContext& Of(Engine& engine) { return engine.Service<GameContext>(); }
  static GameContext& Current() { return Of(Engine::Current()); }

  /// The registered, live T, or null.
  template <class T>
  T* Find() const {
    Component* c = Live(std::type_index(typeid(T)));
    return c ? static_cast<T*>(c) : nullptr;
  }

  /// Registers `service` as the one of its type; false, changing nothing, when a live one is
  /// registered already.
  bool Register(std::type_index type, Component* service);
  /// Forgets `service` if it is the registered one of its type.
  void Unregister(std::type_index type, const Component* service);

  /// Destroys every registered service's object now, the last registered first.
  void DestroyAll();

  /// The type names of the live services, in the order they registered (for the state dump).
  std::vector<std::string> Names() const;

 private:
  struct Entry {
    std::type_index type;
    Ref<Component> service;
  };
  Component* Live(std::type_index type) const;

  Engine& engine_;
  std::vector<Entry> entries_;  // in order of registration
};

}  // namespace vellaby
