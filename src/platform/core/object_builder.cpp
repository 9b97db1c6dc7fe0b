/*
 * Turns JSON descriptions of objects into live GameObjects in phases. Build first creates the
 * whole hierarchy asleep, going through BuildPrefabInto for prefab instances, and queues a Pending
 * entry for each component and component override. LoadFields then reads the queued fields, when
 * every id of the load is known, so a reference may point to an object described later. Wake
 * starts the finished roots, while Discard removes what was made when a load is given up. Copying
 * a live object takes the same path: Snapshot writes it as JSON and Build reads that back under a
 * copying Scope.
 */
#include "platform/core/object_builder.h"

#include <algorithm>
#include <limits>
#include <map>

#include "platform/core/component_registry.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vellaby {

namespace {

// A chain of 16 prefabs loads and the 17th throws. This is the limit that ends a prefab whose root
// is an instance of itself: such a root adds neither object depth nor object count, so the two
// limits below would never be reached.
constexpr int kMaxPrefabDepth = 16;
// Objects in objects, through prefab instances too. Building, waking and destroying walk the
// hierarchy recursively; our levels stay below ten.
constexpr int kMaxObjectDepth = 100;
// Objects one load may build from files, counted through prefab instances: our busiest level has
// about 210 and a dialog about 30. Every object costs on every frame; thousands of bodies piled
// together take seconds a step.
constexpr int kMaxObjectsPerLoad = 1000;
// Components on one object: ours carry at most 6.
constexpr size_t kMaxComponentsPerObject = 32;

// Build refuses any member not listed here, so a key it learns to read must be added too.
const char* const kObjectKeys[] = {"id",       "name",       "tag",      "active",
                                   "static",   "position",   "rotation", "scale",
                                   "components", "children", "prefab",   "overrides"};
// Exactly the members ApplyObjectProps reads. An override that names no component type goes
// straight there, so "id", "components" or "children" in one is refused rather than ignored.
const char* const kPropKeys[] = {"name", "tag", "active", "static", "position", "rotation", "scale"};

template <size_t N>
bool OneOf(const std::string& key, const char* const (&list)[N]) {
  for (const char* k : list)
    if (key == k) return true;
  return false;
}

/// Encodes references for a snapshot: objects inside the copied tree by their place in it,
/// everything else by handle.
class SnapshotCodec : public RefCodec {
 public:
  // Numbers the tree at once, before anything is encoded, so a component may refer to an object
  // that Snapshot reaches later.
  explicit SnapshotCodec(GameObject* root) { Index(root); }
  Object* Decode(const Json&) override { throw ContentError("a snapshot codec only writes"); }
  Json Encode(Object* target) override {
    // The target must not be null. An object is written as its place with -1 for "no component",
    // so [2, -1] is the third object itself and [2, 0] is its first component.
    if (auto* go = dynamic_cast<GameObject*>(target)) {
      auto it = objects_.find(go);
      if (it != objects_.end()) return Json{{"$copy", Json::array({it->second, -1})}};
    } else if (auto* c = dynamic_cast<Component*>(target)) {
      auto it = objects_.find(c->gameObject());
      if (it != objects_.end()) {
        int ci = 0;
        for (auto& own : c->gameObject()->components()) {
          // Snapshot leaves out components being destroyed, so they must not count here either, or
          // the position would point at a neighbour in the copy.
          if (own->IsDestroying()) continue;
          if (own.get() == c) return Json{{"$copy", Json::array({it->second, ci})}};
          ++ci;
        }
      }
    }
    // Reached for targets outside the tree and for ones inside it that are being destroyed. The
    // copy then refers to the same live object as the original does.
    HandleId h = target->Handle();
    return Json{{"$handle", Json::array({h.index, h.generation})}};
  }

 private:
  // Numbers parents before children, depth first: a root with children A and C, where A holds B,
  // gives root 0, A 1, B 2, C 3. Build fills copies() in the same order from the snapshot, and
  // both this walk and Snapshot skip children being destroyed. Changing the order in one place
  // alone would make "$copy" references land on the wrong objects.
  void Index(GameObject* o) {
    int i = static_cast<int>(objects_.size());
    objects_[o] = i;
    for (auto* ch : o->children())
      if (!ch->IsDestroying()) Index(ch);
  }
  std::map<GameObject*, int> objects_;
};

float ReadFloat(const Json& j, bool copying, const std::string& what) {
  try {
    return Fields::ReadNumber<float>(j, copying);
  } catch (const Fields::FieldError& e) {
    throw ContentError(what + ": " + e.what());
  }
}

// A single number is taken only where uniformAllowed is set, as for scale: 2 becomes (2, 2, 2). A
// list of two keeps the z of the fallback, so position [3, 4] leaves the object's present z alone
// and scale [2, 2] gets z 1.
Vec3 ReadVec3(const Json& j, Vec3 fallback, bool uniformAllowed, bool copying,
              const std::string& what) {
  if (j.is_number()) {
    if (!uniformAllowed) throw ContentError(what + ": expected a list of numbers");
    float s = ReadFloat(j, copying, what);
    return Vec3{s, s, s};
  }
  if (!j.is_array() || j.size() < 2 || j.size() > 3)
    throw ContentError(what + ": expected [x, y] or [x, y, z]");
  Vec3 v = fallback;
  float* c[3] = {&v.x, &v.y, &v.z};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) throw ContentError(what + ": expected numbers");
    *c[i] = ReadFloat(j[i], copying, what);
  }
  return v;
}

/// Moves a depth count for the length of a scope, however the scope is left.
struct DepthStep {
  int& depth;
  int by;
  DepthStep(int& d, int step) : depth(d), by(step) { depth += by; }
  ~DepthStep() { depth -= by; }
  DepthStep(const DepthStep&) = delete;
  DepthStep& operator=(const DepthStep&) = delete;
};

/// The two whole numbers of a "$copy" or "$handle" reference, or false.
template <class T>
bool ReadPair(const Json& pair, T& a, T& b) {
  // The outputs may be partly written when this returns false, so callers must not use them then.
  if (!pair.is_array() || pair.size() != 2) return false;
  T* out[2] = {&a, &b};
  for (size_t i = 0; i < 2; ++i) {
    const Json& n = pair[i];
    if (!n.is_number_integer()) return false;
    // Values held as unsigned are compared as unsigned, since one above the range of long long
    // would turn negative in the other branch and could slip past the upper bound. For uint32_t,
    // 4294967295 passes while 4294967296 and -1 are refused.
    if (n.is_number_unsigned()) {
      if (n.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
        return false;
    } else if (long long v = n.get<long long>();
               v < static_cast<long long>(std::numeric_limits<T>::min()) ||
               v > static_cast<long long>(std::numeric_limits<T>::max())) {
      return false;
    }
    *out[i] = n.get<T>();
  }
  return true;
}

}  // namespace

// The names one file, prefab or copy can refer to. Each prefab instance gets its own, so the same
// prefab can be used twice without its ids clashing. Pending entries hold plain pointers to
// scopes, so a scope must live until LoadFields has run.
class ObjectBuilder::Scope : public RefCodec {
 public:
  explicit Scope(std::string file) : file_(std::move(file)) {}
  const std::string& file() const { return file_; }

  void Register(const std::string& id, GameObject* obj, const std::string& where) {
    if (!ids_.emplace(id, obj).second)
      throw ContentError(where + ": the id \"" + id + "\" is used twice");
  }
  // Makes a prefab's inner ids reachable from outside: with the instance id "door", the inner id
  // "knob" becomes "door/knob". Ids imported into the prefab earlier come along, so deeper nesting
  // gives longer paths. An id already present is kept, as emplace does not overwrite.
  void Import(const std::string& prefix, const Scope& inner) {
    for (auto& [k, o] : inner.ids_) ids_.emplace(prefix + "/" + k, o);
  }
  std::vector<GameObject*>& copies() { return copies_; }
  bool copying() const override { return copying_; }
  void SetCopying() { copying_ = true; }

  Object* Decode(const Json& v) override {
    if (v.is_string()) {
      auto it = ids_.find(v.get<std::string>());
      if (it == ids_.end())
        throw ContentError("no object has the id \"" + v.get<std::string>() + "\" in " + file_);
      return it->second;
    }
    // Places in the copied tree and handles of live objects are what a snapshot writes; a file
    // names objects by id only.
    if (copying_ && v.is_object() && v.size() == 1 && v.contains("$copy")) {
      // A malformed pair is an error, but a well-formed place that does not exist reads as an
      // empty reference. A negative component number means the object itself.
      int i = 0, c = 0;
      if (!ReadPair(v["$copy"], i, c)) throw ContentError("a malformed copy reference " + v.dump());
      if (i < 0 || static_cast<size_t>(i) >= copies_.size()) return nullptr;
      GameObject* o = copies_[static_cast<size_t>(i)];
      if (c < 0) return o;
      auto& comps = o->components();
      return static_cast<size_t>(c) < comps.size() ? comps[static_cast<size_t>(c)].get() : nullptr;
    }
    if (copying_ && v.is_object() && v.size() == 1 && v.contains("$handle")) {
      uint32_t index = 0, generation = 0;
      if (!ReadPair(v["$handle"], index, generation))
        throw ContentError("a malformed handle reference " + v.dump());
      // A handle whose object has gone since the snapshot resolves to null, so the copy's
      // reference is simply empty.
      return Object::Resolve({index, generation});
    }
    // Cut to 80 characters, 77 and the dots, so a large value written where an id belongs does not
    // flood the message.
    std::string shown = v.dump();
    if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
    throw ContentError("a reference must be an object id (text), found " + shown);
  }
  Json Encode(Object*) override { throw ContentError("file scopes only read"); }
  // A copy is read from the running game, whose handlers code may have changed since the file
  // was loaded; only files are checked.
  void AfterFields(std::function<void()> check) override {
    if (!copying_) checks_.push_back(std::move(check));
  }
  /// Runs the checks kept while reading; the first that fails fails the load.
  void RunChecks() {
    // The list is emptied before the checks run, so none is left to run again in a later
    // LoadFields, even if one throws.
    std::vector<std::function<void()>> checks = std::move(checks_);
    checks_.clear();
    for (auto& check : checks) check();
  }

 private:
  std::vector<std::function<void()>> checks_;
  std::string file_;
  std::map<std::string, GameObject*> ids_;
  std::vector<GameObject*> copies_;  // a copy's objects in snapshot order
  bool copying_ = false;
};

// A component whose fields are still to be read. The scope kept here is that of the file the entry
// stands in, so an override's references use the ids of the outer file, not those of the prefab.
struct ObjectBuilder::Pending {
  // A Ref, so a component destroyed before LoadFields reads as empty and is skipped.
  Ref<Component> component;
  // Points into the parsed document without owning it, so that document must stay alive and
  // unchanged until LoadFields.
  const Json* entry;
  Scope* scope;
  std::string where;
  bool fullEntry;  // a component entry ("type" and "enabled" are not fields)
};

ObjectBuilder::ObjectBuilder(Engine& engine, int sceneId) : engine_(engine), sceneId_(sceneId) {}
ObjectBuilder::~ObjectBuilder() = default;

// Touches only the members present, which lets the same code serve new objects, prefab instances
// and overrides. Unknown members are not reported here; Build checks them beforehand.
void ObjectBuilder::ApplyObjectProps(GameObject* obj, const Json& d, bool copying,
                                     const std::string& where) {
  auto str = [&](const char* k) {
    if (!d[k].is_string()) throw ContentError(where + ": \"" + k + "\" must be a text");
    return d[k].get<std::string>();
  };
  auto flag = [&](const char* k) {
    if (!d[k].is_boolean()) throw ContentError(where + ": \"" + k + "\" must be true or false");
    return d[k].get<bool>();
  };
  if (d.contains("name")) obj->name = str("name");
  if (d.contains("tag")) obj->tag = str("tag");
  if (d.contains("static")) obj->isStatic = flag("static");
  if (d.contains("active")) obj->SetActive(flag("active"));
  Transform& t = obj->transform();
  if (d.contains("position"))
    t.SetLocalPosition(
        ReadVec3(d["position"], t.localPosition(), false, copying, where + ": \"position\""));
  if (d.contains("rotation")) {
    // A single number turns about z: 90 means (0, 0, 90).
    const Json& r = d["rotation"];
    if (r.is_number()) t.SetLocalEulerAngles({0, 0, ReadFloat(r, copying, where + ": \"rotation\"")});
    else t.SetLocalEulerAngles(ReadVec3(r, {}, false, copying, where + ": \"rotation\""));
  }
  if (d.contains("scale"))
    t.SetLocalScale(ReadVec3(d["scale"], Vec3::One(), true, copying, where + ": \"scale\""));
}

void ObjectBuilder::AddComponents(GameObject* obj, const Json& list, Scope& scope,
                                  const std::string& where) {
  // May run twice on one object, for the prefab's root and then for the instance that adds to it.
  // The limit therefore counts what is already attached: a root with 30 components can take 2
  // more.
  if (!list.is_array()) throw ContentError(where + ": \"components\" must be a list");
  if (obj->components().size() + list.size() > kMaxComponentsPerObject)
    throw ContentError(where + ": more than " + std::to_string(kMaxComponentsPerObject) +
                       " components on one object");
  for (const Json& entry : list) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
      throw ContentError(where + ": each component needs a \"type\"");
    std::string type = CurrentTypeName(entry["type"].get<std::string>(), scope.file());
    auto c = engine_.registry().Create(type);
    if (!c) throw ContentError(where + ": unknown component type '" + type + "'");
    Component* raw = obj->Attach(std::move(c), false);
    if (entry.contains("enabled")) {
      if (!entry["enabled"].is_boolean())
        throw ContentError(where + ": " + type + ": \"enabled\" must be true or false");
      raw->SetEnabled(entry["enabled"].get<bool>());
    }
    // Fields wait because they may name objects not built yet. Type and enabled need no
    // references, so they are settled above.
    pending_.push_back(std::make_unique<Pending>(
        Pending{raw, &entry, &scope, where + ": " + type, true}));
  }
}

// Builds one object and everything below it. The path holds the names of the parents within this
// file and is empty for its root; it serves error messages, where a child Knob under "Room/Door"
// is shown as "Room/Door/Knob".
GameObject* ObjectBuilder::Build(const Json& d, GameObject* parent, Scope& scope,
                                 const std::string& path) {
  if (!d.is_object())
    throw ContentError(scope.file() + ": " +
                       (path.empty() ? std::string("an object") : "a child of '" + path + "'") +
                       " must be a JSON object, found " + Fields::TypeOf(d));
  std::string shown = d.contains("name") && d["name"].is_string() ? d["name"].get<std::string>()
                                                                  : std::string("GameObject");
  std::string where = scope.file() + ": object '" + (path.empty() ? shown : path + "/" + shown) + "'";
  for (auto it = d.begin(); it != d.end(); ++it)
    if (!OneOf(it.key(), kObjectKeys))
      throw ContentError(where + ": unknown member \"" + it.key() + "\"");
  // Tested before the step below, so 100 levels pass and the 101st throws.
  if (objectDepth_ >= kMaxObjectDepth)
    throw ContentError(scope.file() + ": object '" + shown + "': objects nest more than " +
                       std::to_string(kMaxObjectDepth) + " deep (children and prefab instances)");
  DepthStep deeper(objectDepth_, 1);
  // A prefab instance is counted once, as the root its prefab builds; copies of live objects
  // were counted when their files loaded.
  if (!scope.copying() && !d.contains("prefab") && ++fileObjects_ > kMaxObjectsPerLoad)
    throw ContentError(scope.file() + ": object '" + shown + "': more than " +
                       std::to_string(kMaxObjectsPerLoad) +
                       " objects in one load (counted through prefab instances)");

  GameObject* obj;
  Scope* inner = nullptr;
  if (d.contains("prefab")) {
    if (!d["prefab"].is_string()) throw ContentError(where + ": \"prefab\" must be a path");
    // BuildPrefabInto adds its own scope before any nested prefab adds another, so the scope at
    // this index is the instance's own even when many more follow it.
    size_t before = scopes_.size();
    // Takes back the level added above, because the nested Build adds it again for the same
    // object. The step ends with this block, so the instance's own children count from the right
    // depth.
    DepthStep sameObject(objectDepth_, -1);  // the prefab's root is this very object
    obj = BuildPrefabInto(d["prefab"].get<std::string>(), parent, prefabDepth_ + 1);
    inner = scopes_[before].get();
  } else {
    obj = engine_.world().CreateAsleep(shown, parent);
  }
  // Recorded right after creation, so that Discard can find the object if a later step throws. A
  // prefab's root is recorded twice, by the inner Build and here.
  made_.emplace_back(obj);
  if (!parent) obj->sceneId_ = sceneId_;
  // Must come before the children are built, to keep the numbering of SnapshotCodec::Index.
  if (scope.copying()) scope.copies().push_back(obj);
  // For an instance this follows the prefab's own values, so the instance wins. The label is
  // rebuilt afterwards because an instance without a name of its own now bears the prefab root's
  // name.
  ApplyObjectProps(obj, d, scope.copying(), where);
  where = scope.file() + ": object '" + (path.empty() ? obj->name : path + "/" + obj->name) + "'";
  if (d.contains("id")) {
    if (!d["id"].is_string()) throw ContentError(where + ": \"id\" must be a text");
    std::string id = d["id"].get<std::string>();
    scope.Register(id, obj, where);
    // The prefab is fully built by now, so all its ids are known. An instance without an id keeps
    // them out of reach of the outer file.
    if (inner) scope.Import(id, *inner);
  }
  if (d.contains("components")) AddComponents(obj, d["components"], scope, where);
  std::string childPath = path.empty() ? obj->name : path + "/" + obj->name;
  if (d.contains("children")) {
    if (!d["children"].is_array()) throw ContentError(where + ": \"children\" must be a list");
    for (const Json& ch : d["children"]) Build(ch, obj, scope, childPath);
  }
  // Comes after components and children, so an override can also reach those the instance itself
  // added.
  if (d.contains("overrides")) {
    if (!inner) throw ContentError(where + ": \"overrides\" needs a \"prefab\"");
    const Json& ov = d["overrides"];
    if (!ov.is_object()) throw ContentError(where + ": \"overrides\" must be an object");
    for (auto it = ov.begin(); it != ov.end(); ++it) {
      const std::string& key = it.key();
      if (!it->is_object())
        throw ContentError(where + ": override \"" + key + "\" must be an object");
      // The part before the first colon is a path below the instance and the part after it a
      // component type: "Arm/Hand:Sprite" is the Sprite on Arm/Hand. Without a colon, a known
      // type, current or former, means a component on the root, and anything else is a path. A
      // child named like a type can still be reached with a trailing colon, as in "Sprite:", which
      // leaves the type empty.
      size_t colon = key.find(':');
      std::string objPath, type;
      if (colon != std::string::npos) {
        objPath = key.substr(0, colon);
        type = key.substr(colon + 1);
      } else if (engine_.registry().Has(key) || engine_.registry().CurrentNameOf(key)) {
        type = key;
      } else {
        objPath = key;
      }
      if (!type.empty()) type = CurrentTypeName(type, scope.file());
      GameObject* target = obj;
      if (!objPath.empty()) {
        Transform* t = obj->transform().Find(objPath);
        if (!t) throw ContentError(where + ": override \"" + key + "\": the prefab has no child '" + objPath + "'");
        target = &t->gameObject();
      }
      if (type.empty()) {
        for (auto p = it->begin(); p != it->end(); ++p)
          if (!OneOf(p.key(), kPropKeys))
            throw ContentError(where + ": override \"" + key + "\": unknown member \"" + p.key() + "\"");
        ApplyObjectProps(target, *it, scope.copying(), where + ": override \"" + key + "\"");
        continue;
      }
      // With several components of the same type, the first one attached is the one overridden.
      Component* comp = nullptr;
      for (auto& c : target->components())
        if (c->TypeName() == type) {
          comp = c.get();
          break;
        }
      if (!comp)
        throw ContentError(where + ": override \"" + key + "\": the prefab's object '" +
                           target->name + "' has no " + type);
      if (it->contains("enabled")) {
        if (!(*it)["enabled"].is_boolean())
          throw ContentError(where + ": override \"" + key + "\": \"enabled\" must be true or false");
        comp->SetEnabled((*it)["enabled"].get<bool>());
      }
      // Queued after the component's own entry, so LoadFields applies the override second and its
      // values win.
      pending_.push_back(std::make_unique<Pending>(
          Pending{comp, &*it, &scope, where + ": override \"" + key + "\"", true}));
    }
  }
  return obj;
}

// Gives the present name of a component type that was renamed. A name the registry does not know
// at all comes back unchanged, so the caller's error shows what the file says.
std::string ObjectBuilder::CurrentTypeName(const std::string& type, const std::string& file) {
  ComponentRegistry& registry = engine_.registry();
  if (registry.Has(type)) return type;
  const std::string* now = registry.CurrentNameOf(type);
  if (!now) return type;
  if (registry.FirstUseOfFormerName(file, type)) {
    // The parsed document has no line numbers; the first quoted mention in the text is the one
    // an author would look for.
    std::string shown = file, line;
    try {
      shown = engine_.resources().FullPath(file);
      const std::string text = engine_.resources().LoadText(file);
      const size_t at = text.find('"' + type + '"');
      if (at != std::string::npos)
        line = " line " + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + ":";
    } catch (const ContentError&) {
      // a file that cannot be read again still gets its warning, without the line
    }
    Log::Warning("{}:{} component type \"{}\" is now \"{}\"; the old name is read for one more release",
                 shown, line, type, *now);
  }
  return *now;
}

GameObject* ObjectBuilder::BuildPrefabInto(const std::string& path, GameObject* parent, int depth) {
  if (depth > kMaxPrefabDepth)
    throw ContentError(path + ": prefabs nest too deep (does a prefab contain itself?)");
  // Pending entries point into this document, so the reference must hold until LoadFields is done.
  const Json& doc = engine_.resources().LoadJson(path);
  scopes_.push_back(std::make_unique<Scope>(path));
  Scope& scope = *scopes_.back();
  // Put back after the build so that prefabs standing side by side count as equally deep; only one
  // inside another goes deeper.
  int saved = prefabDepth_;
  prefabDepth_ = depth;
  GameObject* root = Build(doc, parent, scope, {});
  prefabDepth_ = saved;
  return root;
}

GameObject* ObjectBuilder::BuildFromFile(const Json& desc, const std::string& file,
                                         GameObject* parent) {
  // Calls for the same file share the front scope, so the objects of one file can refer to each
  // other across calls. Inserting at the front moves the owning pointers but not the scopes
  // themselves, so pointers held by pending entries stay good.
  if (scopes_.empty() || scopes_.front()->file() != file)
    scopes_.insert(scopes_.begin(), std::make_unique<Scope>(file));
  GameObject* root = Build(desc, parent, *scopes_.front(), {});
  roots_.push_back(root);
  return root;
}

GameObject* ObjectBuilder::BuildPrefab(const std::string& path, GameObject* parent) {
  GameObject* root = BuildPrefabInto(path, parent, 1);
  roots_.push_back(root);
  return root;
}

GameObject* ObjectBuilder::BuildCopy(GameObject* original, GameObject* parent) {
  // The snapshot is finished before anything is built, so a parent inside the original cannot make
  // the copy contain itself. The document is kept in ownedDocs_ because pending entries point into
  // it.
  SnapshotCodec codec(original);
  ownedDocs_.push_back(std::make_unique<Json>(Snapshot(original, codec)));
  scopes_.push_back(std::make_unique<Scope>("copy of '" + original->name + "'"));
  Scope& scope = *scopes_.back();
  scope.SetCopying();
  GameObject* root = Build(*ownedDocs_.back(), parent, scope, {});
  roots_.push_back(root);
  return root;
}

// Writes the form Build reads, with no ids or prefab links: a copied prefab instance becomes plain
// objects with their present values.
Json ObjectBuilder::Snapshot(GameObject* o, RefCodec& refs) {
  const Transform& t = o->transform();
  Vec3 p = t.localPosition(), r = t.localEulerAngles(), s = t.localScale();
  Json d = {{"name", o->name},
            {"tag", o->tag},
            {"active", o->activeSelf()},
            {"static", o->isStatic},
            {"position", {p.x, p.y, p.z}},
            {"rotation", {r.x, r.y, r.z}},
            {"scale", {s.x, s.y, s.z}}};
  Json comps = Json::array();
  for (auto& c : o->components()) {
    if (c->IsDestroying()) continue;
    Json entry = {{"type", std::string(c->TypeName())}, {"enabled", c->enabled()}};
    // The same Describe that reads a component's fields writes them here. They are laid beside
    // "type" and "enabled" in one flat object, as in a file's component entry.
    Json fields = WriteFields([&](Fields& f) { c->Describe(f); }, &refs);
    for (auto it = fields.begin(); it != fields.end(); ++it) entry[it.key()] = it.value();
    comps.push_back(std::move(entry));
  }
  d["components"] = std::move(comps);
  Json kids = Json::array();
  for (auto* ch : o->children())
    if (!ch->IsDestroying()) kids.push_back(Snapshot(ch, refs));
  d["children"] = std::move(kids);
  return d;
}

// To be called once all building is done and before Wake, so that components wake with their
// fields filled. Entries are read in the order they were queued, which overrides depend on.
void ObjectBuilder::LoadFields() {
  for (auto& p : pending_) {
    Component* c = p->component.Get();
    if (!c) continue;
    Fields f(Fields::Mode::Read, const_cast<Json&>(*p->entry), p->scope, p->where);
    if (p->fullEntry) {
      f.Reserve("type");
      f.Reserve("enabled");
    }
    // The order of the handlers matters: Json::exception derives from std::exception, so it must
    // be caught before the general case to get its own wording. A ContentError passes through
    // unchanged.
    try {
      c->Describe(f);
    } catch (const ContentError&) {
      throw;
    } catch (const Json::exception& e) {
      throw ContentError(p->where + ": " + Fields::JsonReason(e));
    } catch (const std::exception& e) {
      // A reader that trusted the file too far: still the file's mistake, and named as one.
      throw ContentError(p->where + ": " + e.what());
    }
    f.CheckUnknown();
  }
  pending_.clear();
  // Every object and component of the load exists now, so what the fields name can be checked
  // against what is there (a wired call's message against its target's handlers).
  for (auto& scope : scopes_) scope->RunChecks();
}

// Only roots are listed, as the objects below them are woken through the hierarchy.
void ObjectBuilder::Wake() {
  for (GameObject* r : roots_) engine_.world().Wake(r);
}

void ObjectBuilder::Discard() {
  // Goes through Refs because discarding one object may take others on the list with it, and a
  // prefab's root stands there twice; entries already gone read as empty and are skipped.
  for (auto& ref : made_)
    if (GameObject* o = ref.Get()) engine_.world().DiscardNow(o);
  made_.clear();
  roots_.clear();
  pending_.clear();
}

}  // namespace vellaby
