#include "level/object_pooler.h"

#include <algorithm>

#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"

namespace vellaby {

Pool* ObjectPooler::FindPool(const std::string& poolId) {
  for (Pool& p : pools)
    if (p.id == poolId) return &p;
  return nullptr;
}

GameObject* ObjectPooler::Spawn(const std::string& poolId, Vec3 position, Vec3 rotation,
                                GameObject* parentTransform) {
  Pool* pool = FindPool(poolId);
  if (!pool) {
    Log::Error("There's no pool named \"{}\"! Check the spelling or add a new pool with that name.",
               poolId);
    return nullptr;
  }
  // Copies go with the scene they were made in; forget them rather than scan them for ever.
  std::erase_if(pool->pooledObjects, [](const Ref<GameObject>& o) { return !o || o->IsDestroying(); });
  for (Ref<GameObject>& ref : pool->pooledObjects) {
    GameObject* obj = ref.Get();
    if (obj->activeSelf()) continue;
    obj->SetActive(true);
    obj->transform().SetLocalPosition(position);
    obj->transform().SetLocalEulerAngles(rotation);
    if (parentTransform) obj->SetParent(parentTransform, true);
    return obj;
  }
  if (!pool->prefab) return nullptr;
  GameObject* made = nullptr;
  try {
    made = Instantiate(pool->prefab, position, rotation);
  } catch (const ContentError& e) {
    Log::Error("pool \"{}\": {}", poolId, e.what());
    return nullptr;
  }
  // A fresh copy goes under the parent as a free one would, so the first spawn of a pool is
  // placed like every later one.
  if (parentTransform) made->SetParent(parentTransform, true);
  pool->pooledObjects.emplace_back(made);
  return made;
}

void ObjectPooler::ClearPooledObjects() {
  for (Pool& p : pools) p.pooledObjects.clear();
}

void ObjectPooler::BackToPools() {
  for (Pool& p : pools)
    for (Ref<GameObject>& o : p.pooledObjects)
      if (o && !o->IsDestroying()) o->SetActive(false);
}

std::map<std::string, std::string> ObjectPooler::GetPoolIds() const {
  std::map<std::string, std::string> out;
  for (const Pool& p : pools) {
    if (out.count(p.id)) continue;  // the first pool with an id is the one callers get
    std::string text = p.poolName.empty() ? p.id : p.poolName;
    for (const PoolerCategory& c : categories)
      if (c.id == p.category) {
        text += " (" + (c.name.empty() ? c.id : c.name) + ")";
        break;
      }
    out.emplace(p.id, std::move(text));
  }
  return out;
}

bool ObjectPooler::IsPoolerExist(const std::string& poolId) const {
  return std::any_of(pools.begin(), pools.end(), [&](const Pool& p) { return p.id == poolId; });
}

}  // namespace vellaby
