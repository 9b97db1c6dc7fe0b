#pragma once
// The records of a pool set: Pool, one template and the copies made of it, and PoolerCategory,
// a named group that pools belong to (for the people who lay the pools out).

#include <string>
#include <vector>

#include "platform/core/fields.h"

namespace vellaby {

struct PoolerCategory {
  std::string name;
  std::string id;

  void Describe(Fields& f) {
    f("name", name);
    f("id", id);
  }
};

struct Pool {
  std::string poolName;
  /// The key callers ask for.
  std::string id;
  /// Copies handed out so far; an inactive one is free to be handed out again.
  std::vector<Ref<GameObject>> pooledObjects;
  /// The template new copies are made of.
  Prefab prefab;
  /// Where a pre-filled pool would keep its copies; the game does not pre-fill.
  Ref<GameObject> startingParent;
  int32_t startingQuantity = 0;
  /// The id of a PoolerCategory of the same pool set.
  std::string category;

  void Describe(Fields& f) {
    f("poolName", poolName);
    f("id", id);
    f("pooledObjects", pooledObjects);
    f("prefab", prefab);
    f("startingParent", startingParent);
    f("startingQuantity", startingQuantity);
    f("category", category);
  }
};

}  // namespace vellaby
