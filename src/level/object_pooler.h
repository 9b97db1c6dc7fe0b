#pragma once
// ObjectPooler: a pool set, a data asset that content writes (inline or as a file) and the
// PoolersManager holds: its id, the kind of thing it serves, its categories and its pools. Spawn
// hands out a free copy of a pool again, or makes a new one from the pool's template.

#include <map>
#include <string>
#include <vector>

#include "level/pool.h"
#include "level/pooler_target.h"

namespace vellaby {

struct ObjectPooler {
  std::string id;
  PoolerTarget target = PoolerTarget::NONE;
  std::vector<PoolerCategory> categories;
  std::vector<Pool> pools;

  void Describe(Fields& f) {
    f("id", id);
    f("target", target);
    f("categories", categories);
    f("pools", pools);
  }

  /// A free copy of pool `poolId` woken at local `position` and `rotation` (Euler degrees), or a
  /// new copy of its template at that world place; under `parentTransform` when one is given
  /// (keeping its world place). Null, with an error logged, when there is no such pool; null
  /// when nothing is free and the pool has no template.
  GameObject* Spawn(const std::string& poolId, Vec3 position, Vec3 rotation,
                    GameObject* parentTransform = nullptr);
  /// Forgets every copy (the copies themselves stay where they are).
  void ClearPooledObjects();
  /// Deactivates every copy, so that all are free again.
  void BackToPools();
  /// Pool id to a text for people: the pool's name and its category's.
  std::map<std::string, std::string> GetPoolIds() const;
  bool IsPoolerExist(const std::string& id) const;

  /// The first pool with this id; null when none has it.
  Pool* FindPool(const std::string& poolId);
};

}  // namespace vellaby
