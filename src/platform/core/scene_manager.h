#pragma once
// Scenes by build index (content/build.json), loaded single or additive, at the end of the frame
// or asynchronously, with a scene-loaded event; and copies of prefabs and live objects.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace vellaby {

class Engine;
class GameObject;
class ObjectBuilder;

struct Scene {
  int id = 0;           // unique per load; objects carry it
  int buildIndex = -1;  // -1 for a scene loaded straight from a file
  std::string name;
  std::string path;
};

enum class LoadSceneMode { Single, Additive };

/// An asynchronous load in progress; `isDone` turns true once its scene has loaded (or failed).
class AsyncLoad {
 public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : (started_ ? 0.9f : 0.0f); }
  /// False if the load failed (the error was logged).
  bool succeeded() const { return ok_; }

 private:
  friend class SceneManager;
  bool done_ = false, started_ = false, ok_ = false;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);

  /// Reads the build list (paths of scene files by index). Throws ContentError.
  void LoadBuildList(const std::string& path = "build.json");
  int sceneCountInBuildSettings() const { return static_cast<int>(buildList_.size()); }
  /// The scene file of a build index; throws ContentError when there is none.
  const std::string& ScenePath(int buildIndex) const;

  /// Loads at the end of this frame. A bad index or file is logged and changes nothing.
  void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  void LoadSceneFile(const std::string& path, LoadSceneMode mode = LoadSceneMode::Single);
  /// Loads at the end of the next frame, leaving this one undisturbed; poll `isDone`.
  std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex,
                                            LoadSceneMode mode = LoadSceneMode::Single);
  /// Loads now and returns the scene. Throws ContentError; then nothing has changed.
  const Scene& LoadSceneNow(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  const Scene& LoadSceneFileNow(const std::string& path, LoadSceneMode mode = LoadSceneMode::Single,
                                int buildIndex = -1);

  /// Builds a scene file asleep and throws it away: every component, field and reference is
  /// checked and no hook runs. Throws ContentError naming the file, object and field.
  void CheckSceneFile(const std::string& path);
  /// The same for a prefab file on its own, as Instantiate would read it.
  void CheckPrefabFile(const std::string& path);

  /// The scene singly loaded last; null before any load.
  const Scene* GetActiveScene() const;
  const std::vector<Scene>& loadedScenes() const { return loaded_; }
  bool IsLoaded(int buildIndex) const;

  using SceneLoaded = std::function<void(const Scene&, LoadSceneMode)>;
  /// Called after a scene's objects have woken (Awake, OnEnable) and before their Start.
  int AddSceneLoaded(SceneLoaded handler);
  void RemoveSceneLoaded(int id);
  /// Called when a requested load fails (after its one log line), with the build index (-1 for a
  /// file) and the reason. A game that cannot go on without the scene stops here.
  using LoadFailed = std::function<void(int buildIndex, const std::string& error)>;
  int AddLoadFailed(LoadFailed handler);
  void RemoveLoadFailed(int id);

  /// Carries out the loads that are due (the engine calls it at the end of each frame).
  void EndOfFrame();

  // --- copies ---
  /// A new copy of a prefab in the active scene, woken; under `parent` with its local transform.
  /// Throws ContentError for a bad prefab file.
  GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
  GameObject* Instantiate(const Prefab& prefab, Vec3 position, Vec3 eulerAngles,
                          GameObject* parent = nullptr);
  /// A copy of a live object and its children; references inside the copied tree point into the
  /// copy, others stay. Without a parent the copy is a root at the original's world transform.
  GameObject* Instantiate(GameObject* original, GameObject* parent = nullptr);
  /// A copy of a prefab made ahead of its use, off the frame that needs it: built and its fields
  /// read as Instantiate does, but with its root inactive and in no scene, so nothing of it has
  /// woken and no scene load takes it. `rootActive` says whether the file's root is active.
  /// Throws ContentError for a bad prefab file.
  GameObject* Prebuild(const Prefab& prefab, bool& rootActive);
  /// Hands a copy made by Prebuild to the active scene, as a root at `position` and
  /// `eulerAngles`, active as its file has it: it wakes then, as Instantiate's copy would have.
  void PlacePrebuilt(GameObject* root, bool rootActive, Vec3 position, Vec3 eulerAngles);

 private:
  struct PendingLoad {
    int buildIndex;
    std::string path;
    LoadSceneMode mode;
    std::shared_ptr<AsyncLoad> async;
    uint64_t dueFrame;
  };
  void Perform(PendingLoad& load);
  const Json& ReadSceneFile(const std::string& path);
  void BuildScene(const Json& doc, const std::string& path, ObjectBuilder& builder);
  GameObject* InstantiatePrefab(const Prefab& prefab, GameObject* parent, const Vec3* position,
                                const Vec3* euler);
  uint64_t RequestFrame() const;

  Engine& engine_;
  std::vector<std::string> buildList_;
  std::vector<Scene> loaded_;
  int activeSceneId_ = 0;
  int nextSceneId_ = 1;
  std::vector<PendingLoad> pending_;
  std::vector<std::pair<int, SceneLoaded>> listeners_;
  std::vector<std::pair<int, LoadFailed>> failedListeners_;
  int nextListener_ = 1;
};

/// Instantiate on the current engine.
GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Vec3 position, Vec3 eulerAngles,
                        GameObject* parent = nullptr);
GameObject* Instantiate(GameObject* original, GameObject* parent = nullptr);
template <class T>
T* Instantiate(T* component, GameObject* parent = nullptr) {
  if (!component) return nullptr;
  GameObject* copy = Instantiate(component->gameObject(), parent);
  return copy ? copy->template GetComponent<T>() : nullptr;
}

}  // namespace vellaby
