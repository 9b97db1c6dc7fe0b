#include "progress/game_context.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace vellaby {

GameContext::~GameContext() = default;

Component* GameContext::Live(std::type_index type) const {
  for (const Entry& e : entries_)
    if (e.type == type) {
      Component* c = e.service.Get();
      return c && !c->IsDestroying() ? c : nullptr;
    }
  return nullptr;
}

bool GameContext::Register(std::type_index type, Component* service) {
  if (Component* live = Live(type)) return live == service;
  std::erase_if(entries_, [type](const Entry& e) { return e.type == type; });
  entries_.push_back({type, Ref<Component>(service)});
  return true;
}

void GameContext::Unregister(std::type_index type, const Component* service) {
  std::erase_if(entries_,
                [&](const Entry& e) { return e.type == type && e.service.Get() == service; });
}

void GameContext::DestroyAll() {
  while (!entries_.empty()) {
    Entry last = entries_.back();
    entries_.pop_back();
    Component* c = last.service.Get();
    if (!c || !c->gameObject()) continue;
    // One object may carry several services (the dialog canvas under the dialog manager): the
    // first to go takes the others with it, and they are skipped here.
    if (c->IsDestroying()) continue;
    engine_.world().Destroy(c->gameObject()->Root());
    engine_.world().FlushDestroyed();
  }
}

std::vector<std::string> GameContext::Names() const {
  std::vector<std::string> names;
  for (const Entry& e : entries_)
    if (Component* c = e.service.Get(); c && !c->IsDestroying()) names.emplace_back(c->TypeName());
  return names;
}

}  // namespace vellaby
