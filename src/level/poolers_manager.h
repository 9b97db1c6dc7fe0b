#pragma once
// PoolersManager: the run-long keeper of the pool sets (ObjectPooler). A caller asks for an
// object by the kind of thing it is and a pool id, and gets a free pooled copy woken again or a
// new copy of the pool's template. The level's own code makes and destroys its objects directly;
// the pools are there for content.

#include <string>
#include <vector>

#include "level/object_pooler.h"
#include "platform/core/json.h"
#include "progress/singleton.h"

namespace vellaby {

class PoolersManager : public Singleton<PoolersManager> {
  VELLABY_COMPONENT(PoolersManager)

 public:
  /// Copies handed out survive scene loads.
  bool dontDestroyOnloadPool = false;
  std::vector<ObjectPooler> objectPoolers;

  void Describe(Fields& f) override;

  /// Asks the sets serving `target`, in order, for pool `poolId`; the first copy wins. Null,
  /// with warnings logged, when no set serves the kind or none has the pool.
  GameObject* Spawn(PoolerTarget target, const std::string& poolId, Vec3 position, Vec3 rotation,
                    GameObject* parentTransform = nullptr);
  /// The template of the first pool `poolId` among the sets serving `target`; empty when none.
  Prefab GetPrefab(PoolerTarget target, const std::string& poolId);
  void Clear(PoolerTarget target);
  void ClearAll();
  void RollBackAllToPools();

  /// The "pools" member of the level's state dump; null without a manager.
  static Json DumpState();

 private:
  std::vector<ObjectPooler*> SetsFor(PoolerTarget target);
};

}  // namespace vellaby
