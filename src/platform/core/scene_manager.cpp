/*
 * Builds scenes and prefab copies from content files and keeps the lists of loaded scenes, queued
 * loads and handlers. A queued load carries the frame it is due in; EndOfFrame takes out the due
 * ones and Perform runs each, turning a content error into a log line and a call to the failure
 * handlers. Building goes through an ObjectBuilder in a fixed order: objects, then their fields,
 * then placement or the swap of scenes, then the wake. An error while building discards the
 * half-built objects and is thrown on before any loaded scene is touched.
 */
#include "platform/core/scene_manager.h"

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object_builder.h"

namespace vellaby {

namespace {

/// Runs `build`, turning whatever else it throws (nlohmann's type_error or out_of_range for a
/// value read without its kind checked, a reader's own exception) into the content error of
/// `file` that it is, so that a bad file never ends the game.
template <class F>
decltype(auto) ReadingContent(const std::string& file, F&& build) {
  try {
    return build();
  } catch (const ContentError&) {
    // Rethrown unchanged, ahead of the handlers below, so a message that already names its file
    // does not get the name twice.
    throw;
  } catch (const Json::exception& e) {
    throw ContentError(file + ": " + Fields::JsonReason(e));
  } catch (const std::exception& e) {
    throw ContentError(file + ": " + e.what());
  }
}

}  // namespace

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

void SceneManager::LoadBuildList(const std::string& path) {
  const Json& doc = engine_.resources().LoadJson(path);
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    throw ContentError(path + ": expected an object with a \"scenes\" list of scene files");
  // Filled aside and moved in at the end, so a bad entry leaves the previous build list in force.
  std::vector<std::string> list;
  for (size_t i = 0; i < doc["scenes"].size(); ++i) {
    const Json& s = doc["scenes"][i];
    if (!s.is_string())
      throw ContentError(path + ": scene " + std::to_string(i) + " must be a file path");
    list.push_back(s.get<std::string>());
  }
  buildList_ = std::move(list);
}

const std::string& SceneManager::ScenePath(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings())
    throw ContentError("there is no scene with build index " + std::to_string(buildIndex) +
                       " (the build list has " + std::to_string(buildList_.size()) + ")");
  // The reference points into the build list and goes stale when LoadBuildList replaces it.
  return buildList_[static_cast<size_t>(buildIndex)];
}

// With frameCount 10, a request made during the frame gives 10 and one made between frames gives
// 11.
uint64_t SceneManager::RequestFrame() const {
  // Between frames a request belongs to the frame about to run.
  return engine_.clock().frameCount() + (engine_.inFrame() ? 0 : 1);
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  pending_.push_back({buildIndex, {}, mode, nullptr, RequestFrame()});
}

void SceneManager::LoadSceneFile(const std::string& path, LoadSceneMode mode) {
  // The index -1 tells Perform to load by path.
  pending_.push_back({-1, path, mode, nullptr, RequestFrame()});
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncLoad>();
  // Set at once, so progress reads 0.9 while the load waits and 1 when it is done.
  op->started_ = true;
  // Asked for during frame 10, this is due at the end of frame 11. The caller shares the
  // AsyncLoad, so it can be polled after the queue entry is gone.
  pending_.push_back({buildIndex, {}, mode, op, RequestFrame() + 1});
  return op;
}

void SceneManager::EndOfFrame() {
  const uint64_t frame = engine_.clock().frameCount();
  // Loads requested by scene-loaded handlers wait for the next end of frame.
  std::vector<PendingLoad> due;
  // The due loads are moved out before any of them runs, because handlers may push onto pending_
  // and would invalidate these iterators. Requests keep their order.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->dueFrame <= frame) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& load : due) Perform(load);
}

void SceneManager::Perform(PendingLoad& load) {
  bool ok = false;
  std::string error;
  try {
    if (load.buildIndex >= 0) LoadSceneNow(load.buildIndex, load.mode);
    else LoadSceneFileNow(load.path, load.mode);
    ok = true;
  } catch (const ContentError& e) {
    Log::Error("scene not loaded: {}", e.what());
    error = e.what();
  }
  // On success the scene-loaded handlers have already run and saw isDone false; the failure
  // handlers below see it true.
  if (load.async) {
    load.async->ok_ = ok;
    load.async->done_ = true;
  }
  if (!ok) {
    // A copy, so a handler may add or remove handlers while the loop runs; one removed meanwhile
    // is still called this time.
    auto listeners = failedListeners_;
    for (auto& [id, fn] : listeners) fn(load.buildIndex, error);
  }
}

const Json& SceneManager::ReadSceneFile(const std::string& path) {
  const Json& doc = engine_.resources().LoadJson(path);
  if (!doc.is_object()) throw ContentError(path + ": a scene file must be a JSON object");
  // An unknown member is an error, so a misspelt "objects" does not pass as an empty scene.
  // Leaving "objects" out is allowed and gives a scene with none.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "name" && it.key() != "objects")
      throw ContentError(path + ": unknown member \"" + it.key() + "\"");
  if (doc.contains("objects") && !doc["objects"].is_array())
    throw ContentError(path + ": \"objects\" must be a list");
  return doc;
}

void SceneManager::BuildScene(const Json& doc, const std::string& path, ObjectBuilder& builder) {
  try {
    // Fields are loaded after the last object is built, so the file's objects all exist when the
    // first field is read.
    ReadingContent(path, [&] {
      if (doc.contains("objects"))
        for (const Json& d : doc["objects"]) builder.BuildFromFile(d, path, nullptr);
      builder.LoadFields();
    });
  } catch (...) {
    builder.Discard();
    throw;
  }
}

void SceneManager::CheckSceneFile(const std::string& path) {
  ObjectBuilder builder(engine_, 0);
  BuildScene(ReadSceneFile(path), path, builder);
  // Reached only when the build succeeded; BuildScene has already discarded the objects of one
  // that failed.
  builder.Discard();
}

void SceneManager::CheckPrefabFile(const std::string& path) {
  ObjectBuilder builder(engine_, 0);
  try {
    ReadingContent(path, [&] {
      builder.BuildPrefab(path, nullptr);
      builder.LoadFields();
    });
  } catch (...) {
    builder.Discard();
    throw;
  }
  builder.Discard();
}

const Scene& SceneManager::LoadSceneNow(int buildIndex, LoadSceneMode mode) {
  return LoadSceneFileNow(ScenePath(buildIndex), mode, buildIndex);
}

const Scene& SceneManager::LoadSceneFileNow(const std::string& path, LoadSceneMode mode,
                                            int buildIndex) {
  const Json& doc = ReadSceneFile(path);
  Scene scene;
  // A load that fails in BuildScene has used up its id: after scene 1, a failure with id 2 makes
  // the next scene 3.
  scene.id = nextSceneId_++;
  scene.buildIndex = buildIndex;
  scene.path = path;
  // Without a string "name" the file's stem serves: "levels/cave.json" gives "cave".
  scene.name = doc.contains("name") && doc["name"].is_string()
                   ? doc["name"].get<std::string>()
                   : std::filesystem::path(path).stem().string();

  // Build the whole scene asleep first: a bad file leaves the running scenes as they were.
  World& world = engine_.world();
  ObjectBuilder builder(engine_, scene.id);
  BuildScene(doc, path, builder);

  // The new objects already exist at this point, but under their own scene id, so destroying the
  // old ids leaves them alone.
  if (mode == LoadSceneMode::Single) {
    std::vector<Scene> old = std::move(loaded_);
    // A moved-from vector has no promised contents, hence the clear. While the old scenes are
    // destroyed, GetActiveScene returns null.
    loaded_.clear();
    for (auto& s : old) world.DestroyScene(s.id);
    world.DestroyScene(0);  // objects made before any scene
    activeSceneId_ = scene.id;
    world.SetNewObjectSceneId(scene.id);
  } else if (activeSceneId_ == 0) {
    // An additive load becomes active only when no scene is active yet; later ones leave the
    // active scene, and the scene new objects join, as they are.
    activeSceneId_ = scene.id;
    world.SetNewObjectSceneId(scene.id);
  }
  // Listed before the wake, so code run by Wake already finds this scene among the loaded ones.
  loaded_.push_back(scene);
  Log::Info("scene loaded: {} (build index {})", scene.name, scene.buildIndex);
  builder.Wake();

  // Copied so that handlers may change the list; one that throws is logged and the rest still run.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) {
    try {
      fn(scene, mode);
    } catch (const std::exception& e) {
      Log::Error("a scene-loaded handler threw: {}", e.what());
    }
  }
  // Looked up again by id, since a handler may itself have loaded scenes and so moved or replaced
  // the entries of loaded_.
  for (auto& s : loaded_)
    if (s.id == scene.id) return s;
  // A handler's single load has replaced this scene, so the newest one is returned instead.
  return loaded_.back();
}

const Scene* SceneManager::GetActiveScene() const {
  // The pointer is into loaded_, so it must not be kept across another load.
  for (auto& s : loaded_)
    if (s.id == activeSceneId_) return &s;
  return nullptr;
}

bool SceneManager::IsLoaded(int buildIndex) const {
  for (auto& s : loaded_)
    if (s.buildIndex == buildIndex) return true;
  return false;
}

int SceneManager::AddSceneLoaded(SceneLoaded handler) {
  int id = nextListener_++;
  listeners_.emplace_back(id, std::move(handler));
  return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
  std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

int SceneManager::AddLoadFailed(LoadFailed handler) {
  // Both kinds of handler draw from one counter, so an id given out here never matches a
  // scene-loaded handler.
  int id = nextListener_++;
  failedListeners_.emplace_back(id, std::move(handler));
  return id;
}

void SceneManager::RemoveLoadFailed(int id) {
  std::erase_if(failedListeners_, [id](auto& l) { return l.first == id; });
}

GameObject* SceneManager::Instantiate(const Prefab& prefab, GameObject* parent) {
  return InstantiatePrefab(prefab, parent, nullptr, nullptr);
}

GameObject* SceneManager::Instantiate(const Prefab& prefab, Vec3 position, Vec3 euler,
                                      GameObject* parent) {
  return InstantiatePrefab(prefab, parent, &position, &euler);
}

GameObject* SceneManager::InstantiatePrefab(const Prefab& prefab, GameObject* parent,
                                            const Vec3* position, const Vec3* euler) {
  // An empty prefab throws, whereas copying a null object returns null.
  if (!prefab) throw ContentError("Instantiate: no prefab given");
  ObjectBuilder b(engine_, engine_.world().newObjectSceneId());
  GameObject* root;
  try {
    root = ReadingContent(prefab.path, [&] {
      GameObject* r = b.BuildPrefab(prefab.path, parent);
      b.LoadFields();
      return r;
    });
  } catch (...) {
    b.Discard();
    throw;
  }
  // Placed before waking, so Awake and OnEnable already see where the copy stands.
  if (position) root->transform().SetPosition(*position);
  if (euler) root->transform().SetEulerAngles(*euler);
  b.Wake();
  return root;
}

GameObject* SceneManager::Prebuild(const Prefab& prefab, bool& rootActive) {
  if (!prefab) throw ContentError("Instantiate: no prefab given");
  ObjectBuilder b(engine_, kPersistentSceneId);
  GameObject* root;
  try {
    root = ReadingContent(prefab.path, [&] {
      GameObject* r = b.BuildPrefab(prefab.path, nullptr);
      b.LoadFields();
      return r;
    });
  } catch (...) {
    b.Discard();
    throw;
  }
  // Read before the root is switched off, or it would always come out false.
  rootActive = root->activeSelf();
  root->SetActive(false);  // still being built: no hook runs
  b.Wake();                // wakes nothing under an inactive root; the tree is complete
  return root;
}

void SceneManager::PlacePrebuilt(GameObject* root, bool rootActive, Vec3 position, Vec3 euler) {
  // The copy may have been destroyed since it was prebuilt; then there is nothing to place.
  if (!root || root->IsDestroying()) return;
  engine_.world().MoveToScene(root, engine_.world().newObjectSceneId());
  root->transform().SetPosition(position);
  root->transform().SetEulerAngles(euler);
  // Last, because activating the root wakes the tree, which must already be in its scene and
  // position.
  root->SetActive(rootActive);
}

GameObject* SceneManager::Instantiate(GameObject* original, GameObject* parent) {
  if (!original || original->IsDestroying()) return nullptr;
  ObjectBuilder b(engine_, engine_.world().newObjectSceneId());
  GameObject* root;
  try {
    // A live object has no file, so its name stands in the error message.
    root = ReadingContent("copy of '" + original->name + "'", [&] {
      GameObject* r = b.BuildCopy(original, parent);
      b.LoadFields();
      return r;
    });
  } catch (...) {
    b.Discard();
    throw;
  }
  if (!parent) {
    Transform& t = root->transform();
    t.SetPosition(original->transform().position());
    t.SetEulerAngles(original->transform().eulerAngles());
    // A root's local scale is its world scale, so the original's world scale is taken: scale 2
    // under a parent of scale 3 becomes 6.
    t.SetLocalScale(original->transform().lossyScale());
  }
  b.Wake();
  return root;
}

GameObject* Instantiate(const Prefab& prefab, GameObject* parent) {
  return Engine::Current().scenes().Instantiate(prefab, parent);
}
GameObject* Instantiate(const Prefab& prefab, Vec3 position, Vec3 eulerAngles, GameObject* parent) {
  return Engine::Current().scenes().Instantiate(prefab, position, eulerAngles, parent);
}
GameObject* Instantiate(GameObject* original, GameObject* parent) {
  return Engine::Current().scenes().Instantiate(original, parent);
}

}  // namespace vellaby
