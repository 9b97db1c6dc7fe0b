#pragma once
// Builds scene objects from their JSON descriptions: scene files, prefabs with overrides, and the
// snapshots that copy live objects. Building runs in two passes, objects first and fields second,
// so a reference may name any object of its file; nothing wakes until both passes succeeded.
//
// An object description:
//   { "id": "bow", "name": "Bow", "tag": "Untagged", "active": true, "static": false,
//     "position": [x, y(, z)], "rotation": z or [x, y, z], "scale": s or [x, y(, z)],
//     "components": [ { "type": "BowManager", "enabled": true, "arrowForce": 12 } ],
//     "children": [ ... ] }
// A prefab instance: { "prefab": "prefabs/arrow.json", "id": ..., "name"/"position"/... for its
//   root, "components" and "children" added to it, and "overrides":
//   { "Arrow": {fields of the root's Arrow}, "Tip:SpriteRenderer": {fields of a child's},
//     "Tip": {"active": false, "position": [...]} } }
// References are object ids of the same file ("bow"), or "instance/inner" for an id inside a
// prefab instance; a reference to a component type takes that object's first such component.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/json.h"

namespace vellaby {

class Engine;
class GameObject;

class ObjectBuilder {
 public:
  ObjectBuilder(Engine& engine, int sceneId);
  ~ObjectBuilder();

  /// Builds one description (asleep) under `parent`; ids register in the file's scope.
  GameObject* BuildFromFile(const Json& desc, const std::string& file, GameObject* parent);
  /// Builds the root object of a prefab file.
  GameObject* BuildPrefab(const std::string& path, GameObject* parent);
  /// Builds a copy of a live tree.
  GameObject* BuildCopy(GameObject* original, GameObject* parent);

  /// Reads every pending field set. Throws ContentError.
  void LoadFields();
  /// Wakes what was built, roots in build order.
  void Wake();
  /// Destroys what was built, without hooks (nothing has woken).
  void Discard();

  const std::vector<GameObject*>& roots() const { return roots_; }

  /// The snapshot a copy is built from: the object description with every field written out.
  static Json Snapshot(GameObject* root, RefCodec& refs);

 private:
  class Scope;
  struct Pending;
  GameObject* Build(const Json& desc, GameObject* parent, Scope& scope, const std::string& path);
  GameObject* BuildPrefabInto(const std::string& path, GameObject* parent, int depth);
  void ApplyObjectProps(GameObject* obj, const Json& desc, bool copying, const std::string& where);
  void AddComponents(GameObject* obj, const Json& list, Scope& scope, const std::string& where);
  /// `type` itself, or the type it was renamed to (warning once per file that still uses it).
  std::string CurrentTypeName(const std::string& type, const std::string& file);

  Engine& engine_;
  int sceneId_;
  std::vector<GameObject*> roots_;
  std::vector<Ref<GameObject>> made_;  // everything built, to discard on failure
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::vector<std::unique_ptr<Pending>> pending_;
  std::vector<std::unique_ptr<Json>> ownedDocs_;
  int prefabDepth_ = 0;
  int objectDepth_ = 0;  // of the object being built, through prefab instances
  int fileObjects_ = 0;  // built from files by this builder, through prefab instances
};

}  // namespace vellaby
