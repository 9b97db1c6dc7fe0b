#pragma once
// The workshop and its level editor.
//
// The workshop (scenes/workshop.json) lists the player's levels with their stars and starts a
// new one in a theme. The editor shows the level as it will play: its compiled scene, loaded
// with everything but the pictures asleep, and over it a palette, the tools, handles on the
// selected object, the checker's problems and the proof. Every edit goes to the level's model
// (editor_model.h), is saved to the autosave at once, and the scene is built again from the new
// description; the session lives in the engine, not in the scene, so it outlives each rebuild
// and a played level comes back to the editor as it was left.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/level_check.h"
#include "platform/core/component.h"
#include "platform/core/json.h"
#include "screens/editor_model.h"
#include "platform/input/scripted_input.h"
#include "screens/editor_prover.h"

namespace vellaby {

class Engine;
class GameObject;
class RectTransform;
class Text;
class Image;

/// A checker's run on one revision of the level, on a worker thread.
struct CheckJob;

/// What the editor keeps between its scenes.
struct EditorSession {
  bool open = false;
  std::string file;  // the level file being edited
  EditorModel model;
  std::optional<EditorObject> selection;
  /// "select", or "place" with `armed` the palette entry; "handle" with `handle` 0 or 1 a bird's
  /// patrol point, 2 the length.
  std::string tool = "select";
  int armed = -1;
  int handle = -1;
  Vec2 cursor{0, 0};  // the keyboard's and controller's point in the world
  std::vector<PaletteItem> palette;

  std::vector<LevelProblem> problems;
  uint64_t checkedRevision = ~0ull;
  std::shared_ptr<CheckJob> check;

  std::shared_ptr<ProofJob> proof;
  std::string proofState = "none";  // none, running, proven, unsolvable, failed
  uint64_t proofRevision = 0;  // the revision the running search is for
  std::vector<GhostShot> ghosts;
  int levelStartFrame = 0;

  std::string message;  // the last line for the player: saved, exported, what an import refused
  uint64_t sceneRevision = ~0ull;  // the revision the editor scene was built from
  bool playing = false;  // the level is being played from the editor
  bool watching = false;  // ... by its proof's script
  std::string lastGoodScene;

  static EditorSession& Of(Engine& engine);
};

/// The "editor" member of the state dump: the tool, the selection, the objects, the problems,
/// the undo depth and the proof; the workshop's levels when the workshop shows.
Json EditorDumpMember(Engine& engine);

/// Opens the workshop screen.
void OpenWorkshop(Engine& engine);
/// Starts editing `file` (a new level when it does not exist yet: `theme` then picks its scenery).
void OpenEditor(Engine& engine, const std::string& file, int theme = 0);
/// Loads a level file's scene and plays it as a player meets it. False with the line on stderr
/// and the log when the file does not check.
bool PlayLevelFile(Engine& engine, const std::string& path, std::string* error = nullptr);
/// Imports a dropped file into the player's levels; the message says what happened.
void ImportDroppedFile(Engine& engine, const std::string& path);

/// The workshop screen: new levels by theme, the player's levels, back to the home screen.
class WorkshopScreen : public Component {
  VELLABY_COMPONENT(WorkshopScreen)
 public:
  void Start() override;
  void Update() override;

 private:
  void Build();
  Ref<Text> message_;
  std::vector<Ref<GameObject>> rows_;
  int focus_ = 0;
  Ref<Image> sharedFill_;       // the browse panel's progress bar
  uint64_t sharedVersion_ = 0;  // the browse panel's state last built
};

/// The editor over the level's scene.
class LevelEditor : public Component {
  VELLABY_COMPONENT(LevelEditor)
 public:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BuildUi();
  void Refresh();
  void PollWorkers();
  void StartCheck();
  void StartProof();
  void HandleKeys();
  void HandlePointer();
  bool OverUi(Vec2 pixels) const;
  bool WorldAt(Vec2 pixels, Vec2& world) const;
  bool CanvasAt(Vec2 world, Vec2& local) const;
  void Select(std::optional<EditorObject> o);
  void Edited();
  void Save();
  void Export();
  void Share();
  void Play(bool watch);
  void Back();
  void Place(int paletteIndex, Vec2 at);

  Ref<GameObject> canvas_;
  Ref<GameObject> markers_;
  Ref<Text> status_, problemsText_, proofText_, helpText_, limitsText_;
  Ref<Image> progressFill_;
  std::vector<Ref<GameObject>> panels_;
  std::vector<Ref<GameObject>> paletteButtons_;
  // A drag in progress: from the palette (placing), of an object, or of a handle.
  enum class Drag { None, Palette, Object, Handle };
  Drag drag_ = Drag::None;
  int dragPalette_ = -1;
  Vec2 dragWorld_{};
  Ref<GameObject> dragGhost_;
  float ghostClock_ = 0;
  float prevTriggerL_ = 0, prevTriggerR_ = 0;
  uint64_t sharedVersion_ = 0;  // the sharing state last shown
};

/// Put into a level played from the editor: once the level is won or lost and its dialog has
/// shown a moment, or on Escape from the pause dialog's place, the editor comes back.
class WorkshopReturn : public Component {
  VELLABY_COMPONENT(WorkshopReturn)
 public:
  void Update() override;
  void OnDestroy() override;

 private:
  float shownFor_ = 0;
  bool watchStarted_ = false;
  std::unique_ptr<ScriptedInput> watchScript_;
};

}  // namespace vellaby
