#include "level/level_props.h"

#include <algorithm>

namespace vellaby {

void LevelProps::Report(const Component& prop, std::string_view state) {
  if (Engine* e = Engine::TryCurrent()) e->Service<LevelProps>().Set(prop, state);
}

void LevelProps::Leave(const Component& prop) {
  // Also called while the engine tears down, when the board may already be gone.
  Engine* e = Engine::TryCurrent();
  LevelProps* board = e ? e->FindService<LevelProps>() : nullptr;
  if (!board) return;
  const HandleId id = prop.Handle();
  std::erase_if(board->records_, [id](const Record& r) { return r.prop == id; });
}

bool LevelProps::SceneLoaded(int sceneId) const {
  const auto& scenes = engine_.scenes().loadedScenes();
  return std::any_of(scenes.begin(), scenes.end(), [&](const Scene& s) { return s.id == sceneId; });
}

void LevelProps::Set(const Component& prop, std::string_view state) {
  const HandleId id = prop.Handle();
  for (Record& r : records_)
    if (r.prop == id) {
      r.state = state;
      return;
    }
  // A new prop: the records of scenes unloaded since go first, so a long session stays small.
  std::erase_if(records_, [this](const Record& r) { return !SceneLoaded(r.sceneId); });
  GameObject* obj = prop.gameObject();
  records_.push_back({id, Ref<GameObject>(obj), obj->sceneId(), obj->name, std::string(prop.TypeName()),
                      std::string(state)});
}

Json LevelProps::Dump() const {
  Json list = Json::array();
  for (const Record& r : records_) {
    if (!SceneLoaded(r.sceneId)) continue;
    GameObject* obj = r.object.Get();
    if (obj && !obj->IsDestroying() && !obj->activeInHierarchy()) continue;
    list.push_back({{"name", r.name}, {"kind", r.kind}, {"state", r.state}});
  }
  return list;
}

}  // namespace vellaby
