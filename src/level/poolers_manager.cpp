/*
 * Routes each request, by kind and pool id, to the pool sets held in objectPoolers. Spawn and
 * GetPrefab both get the matching sets from SetsFor and try them in list order until one delivers,
 * while the clearing and roll-back calls walk objectPoolers directly. DumpState only reads the
 * same sets and turns them into JSON.
 */
#include "level/poolers_manager.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vellaby {

void PoolersManager::Describe(Fields& f) {
  f("dontDestroyOnloadPool", dontDestroyOnloadPool);
  f("objectPoolers", objectPoolers);
}

// The pointers lead to the elements of objectPoolers itself, so they hold only until that vector
// grows, shrinks or is replaced; use them at once and don't store them.
std::vector<ObjectPooler*> PoolersManager::SetsFor(PoolerTarget target) {
  std::vector<ObjectPooler*> out;
  for (ObjectPooler& p : objectPoolers)
    if (p.target == target) out.push_back(&p);
  if (out.empty())
    Log::Warning("Pooler for {} is Null.Please add it to Pooler Manager!.", PoolerTargetName(target));
  return out;
}

GameObject* PoolersManager::Spawn(PoolerTarget target, const std::string& poolId, Vec3 position,
                                  Vec3 rotation, GameObject* parentTransform) {
  GameObject* result = nullptr;
  for (ObjectPooler* set : SetsFor(target)) {
    result = set->Spawn(poolId, position, rotation, parentTransform);
    // A set that yields nothing hands the request on to the next set of the same kind.
    if (!result) continue;
    if (dontDestroyOnloadPool) {
      // Only a root can outlive its scene; keeping a child would keep the whole tree it hangs in.
      if (result->parent())
        Log::Warning("pooled '{}' stays with its scene: it has a parent", result->name);
      else
        DontDestroyOnLoad(result);
    }
    break;
  }
  // A kind that no set serves logs two warnings, the one from SetsFor and this one.
  if (!result) Log::Warning("Pool key does not exist in pooler for {}", PoolerTargetName(target));
  return result;
}

Prefab PoolersManager::GetPrefab(PoolerTarget target, const std::string& poolId) {
  Prefab result;
  for (ObjectPooler* set : SetsFor(target))
    if (Pool* pool = set->FindPool(poolId)) {
      result = pool->prefab;
      // A pool with the right id but an empty template doesn't end the search; a later set may
      // still supply one.
      if (result) break;
    }
  if (!result) Log::Warning("Pool key does not exist in pooler for {}", PoolerTargetName(target));
  return result;
}

// Unlike Spawn, this logs nothing when no set serves the kind.
void PoolersManager::Clear(PoolerTarget target) {
  for (ObjectPooler& p : objectPoolers)
    if (p.target == target) p.ClearPooledObjects();
}

void PoolersManager::ClearAll() {
  for (ObjectPooler& p : objectPoolers) p.ClearPooledObjects();
}

void PoolersManager::RollBackAllToPools() {
  for (ObjectPooler& p : objectPoolers) p.BackToPools();
}

Json PoolersManager::DumpState() {
  // Being static, this can run before a manager exists, so the instance is checked first.
  if (!HasInstance()) return nullptr;
  PoolersManager* m = Ins();
  Json sets = Json::array();
  for (const ObjectPooler& set : m->objectPoolers) {
    Json categories = Json::array();
    for (const PoolerCategory& c : set.categories) categories.push_back({{"id", c.id}, {"name", c.name}});
    Json pools = Json::array();
    for (const Pool& p : set.pools) {
      int active = 0, free = 0;
      for (const Ref<GameObject>& o : p.pooledObjects) {
        // Entries that are null or being destroyed count as neither: of five entries with one
        // null, one being destroyed and two active, the dump says active 2, free 1.
        if (!o || o->IsDestroying()) continue;
        (o->activeSelf() ? active : free) += 1;
      }
      pools.push_back({{"id", p.id}, {"poolName", p.poolName}, {"category", p.category},
                       {"prefab", p.prefab.path}, {"active", active}, {"free", free}});
    }
    sets.push_back({{"id", set.id}, {"target", PoolerTargetName(set.target)},
                    {"categories", std::move(categories)}, {"pools", std::move(pools)}});
  }
  return {{"dontDestroyOnloadPool", m->dontDestroyOnloadPool}, {"objectPoolers", std::move(sets)}};
}

}  // namespace vellaby
