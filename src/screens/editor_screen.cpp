/*
 * Lists, starts and imports workshop levels, and edits one of them. An EditorSession held per
 * engine carries the model, selection, tool and proof across scene loads, while the
 * WorkshopScreen, LevelEditor and WorkshopReturn components last as long as their scenes.
 * OpenEditor fills the session and loads a compiled scene with a LevelEditor in it; input changes
 * the model, Edited autosaves and redraws, and Update compiles the scene again once the model's
 * revision has moved on. PollWorkers collects background checks and proofs, and does not credit an
 * earlier revision's result to the present level. Play loads the level with a WorkshopReturn,
 * which reopens the editor from the autosave.
 */
#include "screens/editor_screen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "level/game_manager.h"
#include "level/level_state.h"
#include "level/shot_model.h"
#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progress/game_constants.h"
#include "progress/theme_shop.h"
#include "screens/localize.h"
#include "screens/shared_levels_panel.h"
#include "screens/workshop_levels.h"

namespace vellaby {
namespace fs = std::filesystem;

// Held through a shared_ptr by both the worker and the session, so either may let go first. There
// is no mutex: the worker fills `problems` and then sets `done`, and PollWorkers reads `problems`
// only after it has seen `done` true. Touching `problems` after setting `done` would be a data
// race.
struct CheckJob {
  // The model revision the check was started on. PollWorkers drops the result when the model has
  // changed since.
  uint64_t revision = 0;
  std::atomic<bool> done{false};
  std::vector<LevelProblem> problems;
};

// The session belongs to the engine and not to a scene, so the LevelEditor of a rebuilt scene
// finds the model, selection and armed tool where the one before it left them.
EditorSession& EditorSession::Of(Engine& engine) { return SlotOf<EditorSession>(engine); }
EditorProverDoor& EditorProverDoor::Of(Engine& engine) { return SlotOf<EditorProverDoor>(engine); }

namespace {

std::string T(const std::string& key, const std::string& fallback) { return Localized(key, fallback); }

std::string ContentDir(Engine& e) { return e.resources().root(); }
// With no workshop folder set, levels go to a folder in the system's temporary directory, so the
// callers below always get a usable path string and never an empty one.
std::string LevelsDir(Engine& e) {
  const std::string& d = WorkshopFolder::Of(e).dir;
  return d.empty() ? (fs::temp_directory_path() / "vellaby-levels").string() : d;
}

// --- widgets built in code -------------------------------------------------------------------

GameObject* MakeCanvas(const std::string& name, int order) {
  GameObject* o = CreateObject(name);
  o->AddComponent<Canvas>([order](Canvas& c) { c.sortingOrder = order; });
  return o;
}

// Both anchors are the same point, so the box keeps its size when the parent's changes, and `pos`
// is the distance from that point of the parent to the widget's pivot. For example anchor {0.5, 1}
// with pos {0, -70} puts the pivot 70 below the middle of the parent's top edge.
RectTransform* PlaceWidget(GameObject* o, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
  auto* rt = o->GetComponent<RectTransform>();
  // An object that already has a RectTransform keeps it; a second one is never added.
  if (!rt) rt = o->AddComponent<RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(pivot);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return rt;
}

Image* MakeRect(GameObject* parent, const std::string& name, Color c, Vec2 anchor, Vec2 pos, Vec2 size,
                Vec2 pivot = {0.5f, 0.5f}) {
  GameObject* o = CreateObject(name, parent);
  PlaceWidget(o, anchor, pos, size, pivot);
  // Plain rectangles do not take the pointer, so markers and panels cannot swallow a click meant
  // for a button.
  auto* img = o->AddComponent<Image>([](Image& i) { i.raycastTarget = false; });
  img->SetColor(c);
  return img;
}

Text* MakeText(GameObject* parent, const std::string& name, const std::string& text, int size, Vec2 anchor,
               Vec2 pos, Vec2 box, TextAnchor align = TextAnchor::MiddleCenter, Color c = Color{1, 0.96f, 0.85f, 1}) {
  GameObject* o = CreateObject(name, parent);
  PlaceWidget(o, anchor, pos, box);
  auto* label = o->AddComponent<Text>([size, align](Text& t) {
    t.fontSize = size;
    t.alignment = align;
    t.raycastTarget = false;
  });
  label->SetColor(c);
  label->SetText(text);
  return label;
}

// The button's own image is left as a pointer target, while its label is not, so the whole face
// answers as one. `onClick` may be null: the palette's buttons are built that way, because
// HandlePointer reads the press and the release itself to tell a click from a drag.
GameObject* MakeButton(GameObject* parent, const std::string& name, const std::string& label, Vec2 anchor,
                       Vec2 pos, Vec2 size, std::function<void()> onClick, Color back = Color{0.18f, 0.32f, 0.5f, 0.92f}) {
  GameObject* o = CreateObject(name, parent);
  PlaceWidget(o, anchor, pos, size);
  auto* img = o->AddComponent<Image>();
  img->SetColor(back);
  auto* b = o->AddComponent<Button>();
  if (onClick) b->onClick.AddListener(std::move(onClick));
  MakeText(o, "Label", label, 26, {0.5f, 0.5f}, {0, 0}, size, TextAnchor::MiddleCenter);
  return o;
}

// --- the palette -----------------------------------------------------------------------------

std::vector<PaletteItem> PaletteFor(Engine& e, int theme) {
  // Collects what the player can place: the configured rope characters, then wall and platform,
  // then the configured props. The order matters beyond looks, since `armed`, `dragPalette_` and
  // the digit keys all refer to items by their position in this list.
  std::vector<PaletteItem> out;
  Json cfg;
  try {
    cfg = e.resources().LoadJson("config/workshop.json");
  } catch (const ContentError& err) {
    // Without a readable config the palette still gets its wall and its platform, because `cfg`
    // stays null and both loops are skipped.
    Log::Warning("{}", err.what());
  }
  // The slash at the end is needed: the character's name is joined straight on. With the name
  // "farmer" the file looked for is "sprites/level/characters/farmer_body.svg" under the content
  // folder. A theme's own characterSprites must end in a slash too.
  std::string chars = "sprites/level/characters/";
  try {
    const ThemeDesc t = ReadThemeDesc(
        (fs::path(ContentDir(e)) / "levels" / ("theme_" + std::to_string(theme)) / "theme.json").string());
    chars = t.doc.value("characterSprites", chars);
  } catch (const ContentError&) {
  }
  // The overloads that take an error code report a missing file as false and do not throw.
  std::error_code ec;
  if (cfg.is_object() && cfg.contains("characters"))
    for (const Json& c : cfg["characters"]) {
      const std::string name = c.value("character", "");
      if (fs::is_regular_file(fs::path(ContentDir(e)) / (chars + name + "_body.svg"), ec))
        out.push_back({"rope", "", name, c.value("label", "editor_rope")});
    }
  out.push_back({"wall", "", "", "editor_wall"});
  out.push_back({"platform", "", "", "editor_platform"});
  if (cfg.is_object() && cfg.contains("props"))
    for (const Json& p : cfg["props"]) {
      // A prop whose template is missing from the content folder is left out. An empty template is
      // left out as well, since the path is then the content folder itself, which is no regular
      // file.
      const std::string tpl = p.value("template", "");
      if (fs::is_regular_file(fs::path(ContentDir(e)) / tpl, ec))
        out.push_back({"prop", tpl, "", p.value("label", tpl)});
    }
  return out;
}

// Three steps: the translation of the label, else the English name in this table, else the label
// itself. A new prop in the config therefore shows up with its raw key until it has a translation
// or a row here.
std::string PaletteLabel(const PaletteItem& p) {
  static const std::map<std::string, std::string> fallback = {
      {"editor_rope_girl", "Rope: girl"}, {"editor_rope_farmer", "Rope: farmer"}, {"editor_wall", "Wall"},
      {"editor_platform", "Platform"}, {"editor_prop_bird", "Bird"}, {"editor_prop_sheep", "Sheep"},
      {"editor_prop_bomb", "Bomb"}, {"editor_prop_windmill", "Windmill"}, {"editor_prop_helper", "Helper"},
      {"editor_prop_helper2", "Double helper"}, {"editor_prop_teleport", "Teleport"},
      {"editor_prop_crate", "Hanging block"}, {"editor_prop_barrel", "Barrel"}};
  auto it = fallback.find(p.label);
  return T(p.label, it != fallback.end() ? it->second : p.label);
}

// --- building the editor's scene ---------------------------------------------------------------

std::string SceneFilePath(Engine& e, const char* name) { return (fs::path(LevelsDir(e)) / name).string(); }

/// The compiled level with `extra` appended, written where the scene manager reads it.
bool WriteLevelScene(Engine& e, const Json& doc, const Json& extra, const std::string& path, std::string* error) {
  // Anything thrown while reading, compiling or writing ends up as text in `error` and a false
  // result, so callers need no try block of their own. The caller's scene is loaded only after
  // this returns true.
  try {
    const LevelDesc d = DescForPlay(doc, ContentDir(e), false);
    const ThemeDesc t = ReadThemeDesc(ThemeFileFor(d.file));
    Json scene = CompileLevel(d, t, ContentDir(e));
    // The name comes from the level document, with a stock name when it has none.
    scene["name"] = doc.value("name", std::string("Workshop level"));
    // `extra` is the object that decides what the scene does: one with a LevelEditor makes it
    // editable, one with a WorkshopReturn leads back to the editor, and a bare named one just
    // plays.
    scene["objects"].push_back(extra);
    if (!WriteFileAtomic(path, SceneText(scene), error)) return false;
    // The same few file names are written again and again, so whatever the resources hold for this
    // path is out of date after the write. Without this the next load could show the level as it
    // was before the edit.
    e.resources().Forget(path);
    return true;
  } catch (const std::exception& ex) {
    if (error) *error = ex.what();
    return false;
  }
}

// The kinds of component a frozen level keeps running: pictures, the camera and the HUD's look.
bool KeepsRunning(std::string_view type) {
  // Exact names here, and any name containing Collider, Rigidbody or Joint below, such as
  // BoxCollider2D. A component type that the editor needs to see running has to be covered by one
  // of the two, or Awake switches it off.
  static const std::vector<std::string_view> keep = {"SpriteRenderer", "Camera", "Canvas", "RectTransform",
                                                     "Image", "Text", "CanvasGroup", "Mask", "LevelEditor",
                                                     "SpritesAutoOrder"};
  if (std::find(keep.begin(), keep.end(), type) != keep.end()) return true;
  return type.find("Collider") != std::string_view::npos || type.find("Rigidbody") != std::string_view::npos ||
         type.find("Joint") != std::string_view::npos;
}

// Turns a problem's object into a name that Refresh can match against EditorObject::Name(), so the
// problem can be drawn at that object's marker. A name that fits none of the patterns is returned
// unchanged.
std::string ObjectOfProblem(const LevelProblem& p) {
  // "ropes[1] (farmer)" names ropes[1]; a setting's fields name the level's limits.
  const std::string& o = p.object;
  // Calling rfind with position 0 tests for a prefix only. In "ropes[1] (farmer)" the bracket
  // closes at index 7, so the first 8 characters, "ropes[1]", are kept.
  for (const char* list : {"ropes[", "walls[", "platforms[", "props["}) {
    if (o.rfind(list, 0) == 0) {
      const size_t close = o.find(']');
      if (close != std::string::npos) return o.substr(0, close + 1);
    }
  }
  if (o.rfind("goals", 0) == 0 || o.rfind("arrowLimits", 0) == 0 || o == "timeLimit" || o == "victimLife")
    return "limits";
  return o.empty() ? "level" : o;
}

// A list not named here, props among them, gets the last colour.
Color KindColor(const std::string& list) {
  if (list == "archer") return {0.25f, 0.55f, 1, 1};
  if (list == "ropes") return {1, 0.85f, 0.2f, 1};
  if (list == "walls") return {0.7f, 0.7f, 0.72f, 1};
  if (list == "platforms") return {0.35f, 0.85f, 0.35f, 1};
  return {0.8f, 0.45f, 1, 1};
}

// Runs when a level is opened, after an edit and after a proof, so the file on disk keeps up with
// the model. A failed write is only logged, and editing goes on.
void SaveWork(Engine& e) {
  EditorSession& s = EditorSession::Of(e);
  std::string error;
  if (!WriteAutosave(LevelsDir(e), s.file, s.model.doc(), &error)) Log::Warning("{}", error);
}

}  // namespace

// --- opening ---------------------------------------------------------------------------------

void OpenWorkshop(Engine& e) {
  // Clearing `open` stops the rest of LevelEditor::Update in the frame that asked to leave;
  // otherwise it could load the editor's scene over this one. The clock is set going because the
  // editor had stopped it.
  EditorSession& s = EditorSession::Of(e);
  s.open = false;
  e.clock().SetTimeScale(1);
  e.scenes().LoadSceneFile((fs::path(ContentDir(e)) / "scenes/workshop.json").string());
}

// Picks the document from one of three places: the autosave, the given file, or a new empty level
// in `theme`. On failure to read the file, only the message changes and the session's level stays
// as it was.
void OpenEditor(Engine& e, const std::string& file, int theme) {
  EditorSession& s = EditorSession::Of(e);
  const std::string dir = LevelsDir(e);
  Json doc;
  std::error_code ec;
  // The work in progress on this very file comes back first: the game may have been killed.
  if (auto a = ReadAutosave(dir); a && (file.empty() || a->file == file)) {
    // With an empty `file`, any autosave is taken up, so asking for a new level returns to
    // unfinished work and `theme` goes unused. The file name comes from the autosave, so a later
    // Save goes to the level it belongs to.
    doc = a->level;
    s.file = a->file;
  } else if (!file.empty() && fs::is_regular_file(file, ec)) {
    LevelFileCheck c = CheckLevelPath(file, ContentDir(e));
    if (!c.ok) {
      s.message = c.line;
      return;
    }
    doc = c.doc;
    s.file = file;
  } else {
    // The number is one more than the levels now listed: with 4 levels the new one is called "My
    // level 5". FreshLevelPath then picks the file for it.
    const int n = static_cast<int>(ListWorkshopLevels(dir).size()) + 1;
    const std::string name = fmt::format("{} {}", T("editor_new_level_name", "My level"), n);
    doc = EditorModel::EmptyLevel(theme, name, T("editor_author_default", "Player"));
    s.file = FreshLevelPath(dir, name);
  }
  s.model = EditorModel(doc);
  s.selection.reset();
  s.tool = "select";
  s.armed = -1;
  s.handle = -1;
  s.cursor = {0, 0};
  s.problems.clear();
  // The largest 64-bit value stands for "no revision". It differs from the model's own, so the
  // first PollWorkers starts a check.
  s.checkedRevision = ~0ull;
  s.proof.reset();
  // A proof carried by the document counts without a new search. It holds stars, shots and script
  // but no ghost shots, so no arcs are drawn until the level is proven again.
  s.proofState = doc.contains("proof") ? "proven" : "none";
  s.ghosts.clear();
  s.palette = PaletteFor(e, doc.value("theme", 0));
  s.open = true;
  s.playing = false;
  s.sceneRevision = ~0ull;
  s.message.clear();
  // Saved before the scene is built, so the level is already on disk if building fails, and a
  // return from Play finds it there.
  SaveWork(e);
  std::string error;
  const std::string path = SceneFilePath(e, ".editor_scene.json");
  if (!WriteLevelScene(e, s.model.doc(), {{"name", "Level Editor"}, {"components", Json::array({{{"type", "LevelEditor"}}})}},
                       path, &error)) {
    Log::Error("the editor cannot show the level: {}", error);
    s.open = false;
    return;
  }
  // Set before the load, so the new LevelEditor sees its scene as up to date and does not build it
  // a second time in its first Update.
  s.sceneRevision = s.model.revision();
  s.lastGoodScene = path;
  e.scenes().LoadSceneFile(path);
}

bool PlayLevelFile(Engine& e, const std::string& path, std::string* error) {
  // Checked before anything is written, so a bad file leaves the current scene and the clock alone
  // and its reason goes to `error`.
  LevelFileCheck c = CheckLevelPath(path, ContentDir(e));
  if (!c.ok) {
    if (error) *error = c.line;
    return false;
  }
  const std::string scene = SceneFilePath(e, ".play_scene.json");
  // The extra object has no components, so nothing in this scene leads back to the editor.
  if (!WriteLevelScene(e, c.doc, {{"name", "Level file"}}, scene, error)) return false;
  e.clock().SetTimeScale(1);
  e.scenes().LoadSceneFile(scene);
  return true;
}

void ImportDroppedFile(Engine& e, const std::string& path) {
  // Copies the level into the workshop but does not open it. The outcome goes into the session's
  // message, which both the workshop screen and the editor show.
  EditorSession& s = EditorSession::Of(e);
  ImportResult r = ImportLevelFile(path, LevelsDir(e), ContentDir(e));
  if (r.ok) {
    s.message = LocalizedFormat("editor_imported", "Imported {0}", fs::path(r.path).filename().string());
    Log::Info("workshop: imported {} as {}", path, r.path);
  } else {
    s.message = r.line;
    Log::Warning("workshop: import refused: {}", r.line);
  }
}

// --- the workshop screen ---------------------------------------------------------------------

void WorkshopScreen::Start() { Build(); }

void WorkshopScreen::Build() {
  Engine& e = Engine::Current();
  // The list holds the canvas alone; the widgets are its children and go with it. The whole screen
  // is rebuilt instead of patched, so Build can be called at any time after an import or a change
  // in the shared panel.
  for (auto& r : rows_)
    if (r) Destroy(r.Get());
  rows_.clear();
  GameObject* canvas = MakeCanvas("Workshop Canvas", 20);
  rows_.emplace_back(canvas);
  MakeRect(canvas, "Backdrop", {0.1f, 0.16f, 0.24f, 1}, {0.5f, 0.5f}, {0, 0}, {1920, 1080});
  MakeText(canvas, "Title", T("workshop_title", "Workshop"), 64, {0.5f, 1}, {0, -70}, {1200, 90});
  MakeText(canvas, "New", T("workshop_new_level", "New level"), 38, {0.5f, 1}, {-480, -170}, {600, 60});
  // The two sides of the choice differ in kind, so the result is a temporary copy of the list,
  // which the const reference keeps alive to the end of Build.
  const auto& themes = ThemeShop::Find() ? ThemeShop::Find()->items : std::vector<ThemeShopItem>{};
  // Without a theme shop three themes are offered under plain numbered names, which agrees with
  // the keys 1 to 3 in Update.
  const int count = themes.empty() ? 3 : static_cast<int>(themes.size());
  for (int t = 0; t < count; ++t) {
    const std::string name = t < static_cast<int>(themes.size()) ? LocalizedName("theme", themes[t].name)
                                                                  : "Theme " + std::to_string(t);
    Engine* ep = &e;
    MakeButton(canvas, "New " + std::to_string(t), name, {0.5f, 1}, {-480, -250.0f - 80.0f * t}, {420, 66},
               [ep, t] { OpenEditor(*ep, "", t); });
  }
  MakeText(canvas, "Mine", T("workshop_my_levels", "My levels"), 38, {0.5f, 1}, {360, -170}, {800, 60});
  const auto levels = ListWorkshopLevels(LevelsDir(e));
  if (levels.empty())
    MakeText(canvas, "None", T("workshop_no_levels", "No levels yet: start one on the left."), 28, {0.5f, 1},
             {360, -250}, {800, 60});
  // Nine rows fit: the last is centred at -250 - 80 * 8 = -890, and half its height of 66 takes it
  // to -923. A tenth at -970 would run over the message line near the bottom of the 1080-high
  // layout.
  for (size_t i = 0; i < levels.size() && i < 9; ++i) {
    const WorkshopEntry& l = levels[i];
    // One asterisk per star, so a level proven with 2 stars reads "**".
    const std::string stars = l.proven ? std::string(static_cast<size_t>(l.stars), '*') : T("workshop_unproven", "unproven");
    Engine* ep = &e;
    const std::string path = l.path;
    MakeButton(canvas, "Level " + std::to_string(i), l.name + "   " + stars, {0.5f, 1},
               {360, -250.0f - 80.0f * static_cast<float>(i)}, {760, 66}, [ep, path] { OpenEditor(*ep, path); },
               Color{0.2f, 0.42f, 0.28f, 0.95f});
  }
  MakeButton(canvas, "Back", T("editor_back", "Back"), {0, 0}, {150, 70}, {220, 70}, [] {
    Engine::Current().scenes().LoadScene(GameConstants::MAIN_MENU_SCENE);
  });
  {
    Engine* ep = &e;
    MakeButton(canvas, "Browse", T("workshop_browse", "Shared levels"), {1, 1}, {-230, -70}, {360, 70},
               [ep] { OpenSharedBrowser(*ep); }, Color{0.45f, 0.3f, 0.55f, 0.95f});
  }
  message_ = MakeText(canvas, "Message", EditorSession::Of(e).message, 26, {0.5f, 0}, {0, 150}, {1600, 60});
  MakeText(canvas, "Hint", T("workshop_hint", "Drop a level file on the window to import it  ·  Esc: back"), 24,
           {0.5f, 0}, {0, 70}, {1600, 50});
  Image* fill = nullptr;
  BuildSharedPanel(e, canvas, &fill);
  sharedFill_ = fill;
  // Remembering the version the panel was built from lets Update notice a change and rebuild once,
  // not on every frame.
  sharedVersion_ = SharedBrowser::Of(e).version;
}

void WorkshopScreen::Update() {
  Engine& e = Engine::Current();
  InputState& in = InputState::Of(e);
  for (const std::string& f : in.droppedFiles()) {
    // The screen is rebuilt after each dropped file, so an imported level appears in the list in
    // the same frame.
    ImportDroppedFile(e, f);
    Build();
  }
  // The text is compared first, so the label is only set when the message has really changed.
  if (Text* t = message_.Get(); t && t->text() != EditorSession::Of(e).message) t->SetText(EditorSession::Of(e).message);
  // The shared levels' panel, while it is open, has the keys: a digit picks, P plays, Esc closes.
  SharedBrowser& shared = SharedBrowser::Of(e);
  PollSharedBrowser(e);
  if (shared.version != sharedVersion_) Build();
  if (Image* fill = sharedFill_.Get()) {
    // The full bar is 900 wide, so progress 0.5 gives 450. The size is set only when it differs
    // from the present one.
    const float w = 900 * SharedProgress(e);
    if (fill->rectTransform()->sizeDelta().x != w) fill->rectTransform()->SetSizeDelta({w, 18});
  }
  if (shared.open) {
    // Adding to Alpha1 relies on the digit keys having consecutive codes; i = 0 is key 1 and i = 8
    // is key 9.
    for (int i = 0; i < 9; ++i)
      if (in.GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + i))) PickSharedLevel(e, i);
    if (in.GetKeyDown(KeyCode::P) || in.GetKeyDown(KeyCode::Return)) PlaySharedLevel(e);
    else if (in.GetKeyDown(KeyCode::Escape)) CloseSharedBrowser(e);
    // Leaves before the screen's own keys, where the same digits would start new levels and Escape
    // would go to the main menu.
    return;
  }
  if (in.GetKeyDown(KeyCode::B)) {
    OpenSharedBrowser(e);
    return;
  }
  if (in.GetKeyDown(KeyCode::Escape)) e.scenes().LoadScene(GameConstants::MAIN_MENU_SCENE);
  // Keys: 1-3 start a level in that theme, Return opens the newest of the player's levels.
  for (int t = 0; t < 3; ++t)
    if (in.GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + t))) OpenEditor(e, "", t);
  if (in.GetKeyDown(KeyCode::Return)) {
    const auto levels = ListWorkshopLevels(LevelsDir(e));
    if (!levels.empty()) OpenEditor(e, levels.front().path);
  }
}

// --- the editor ------------------------------------------------------------------------------

void LevelEditor::Awake() {
  // Freezes the compiled level by switching components off one by one and then stopping the clock.
  // Nothing is removed, and the scene is thrown away when the level is edited or played.
  Engine& e = Engine::Current();
  // The level as it will play, standing still: only its pictures and colliders stay awake.
  // Only the level's own objects: the game's services (kept across scenes) run on.
  const int scene = gameObject()->sceneId();
  for (Component* c : FindObjectsOfType<Component>()) {
    if (c == this || KeepsRunning(c->TypeName())) continue;
    if (!c->gameObject() || c->gameObject()->sceneId() != scene) continue;
    // Components that share the editor's own object are left alone, whatever their type.
    if (c->gameObject() && c->gameObject()->GetComponent<LevelEditor>()) continue;
    c->SetEnabled(false);
  }
  // With the time scale at 0, code in the editor that moves by time has to use the unscaled delta,
  // as HandleKeys does for the stick.
  e.clock().SetTimeScale(0);
}

// Undoes Awake's stop for whatever scene comes next. A rebuild swaps one LevelEditor for another,
// so the old one has to be destroyed before the new one's Awake, or the frozen level would be left
// with a running clock.
void LevelEditor::OnDestroy() { Engine::Current().clock().SetTimeScale(1); }

void LevelEditor::Start() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  // Play set this flag, and Update returns early while it is set. Clearing it here lets a fresh
  // editor poll its workers and rebuild again.
  s.playing = false;
  s.watching = false;
  BuildUi();
  Refresh();
}

// Builds the fixed panels once per scene and keeps references to the texts and the bar that
// change. Refresh fills those in later, so most labels start empty here.
void LevelEditor::BuildUi() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  GameObject* canvas = MakeCanvas("Editor Canvas", 40);
  canvas_ = canvas;
  // The markers have a parent of their own because Refresh destroys everything under it and draws
  // anew; the panels must not be among its children.
  GameObject* markers = CreateObject("Markers", canvas);
  PlaceWidget(markers, {0.5f, 0.5f}, {0, 0}, {1920, 1080});
  markers_ = markers;

  // The palette down the left side.
  GameObject* palette = MakeRect(canvas, "Palette", {0.05f, 0.08f, 0.12f, 0.78f}, {0, 0.5f}, {95, -20}, {180, 800})->gameObject();
  // Each panel is listed so that OverUi can tell a press on it from a press on the level. A panel
  // left out of this list would let clicks through to the objects behind it.
  panels_.emplace_back(palette);
  MakeText(palette, "Title", T("editor_palette", "Palette"), 28, {0.5f, 1}, {0, -24}, {170, 40});
  for (size_t i = 0; i < s.palette.size(); ++i) {
    // No click handler: HandlePointer compares the pointer with these buttons, found again by
    // their index in `paletteButtons_`, which is the same as in the palette.
    GameObject* b = MakeButton(palette, "Palette " + std::to_string(i), PaletteLabel(s.palette[i]), {0.5f, 1},
                               {0, -70.0f - 54.0f * static_cast<float>(i)}, {166, 48}, nullptr);
    paletteButtons_.emplace_back(b);
  }

  // The tools along the bottom.
  GameObject* bar = MakeRect(canvas, "Tools", {0.05f, 0.08f, 0.12f, 0.82f}, {0.5f, 0}, {0, 40}, {1920, 80})->gameObject();
  panels_.emplace_back(bar);
  struct Tool {
    const char* key;
    const char* fallback;
    std::function<void()> act;
  };
  LevelEditor* self = this;
  Ref<LevelEditor> ref(this);
  // Wraps an action so that it runs with the editor if it still exists and does nothing otherwise.
  // The button keeps a Ref and not a bare pointer, since a rebuild destroys the editor.
  auto guard = [ref](auto f) {
    return [ref, f] {
      if (ref) f(ref.Get());
    };
  };
  std::vector<Tool> tools = {
      {"editor_undo", "Undo", guard([](LevelEditor* ed) { if (EditorSession::Of(Engine::Current()).model.Undo()) ed->Edited(); })},
      {"editor_redo", "Redo", guard([](LevelEditor* ed) { if (EditorSession::Of(Engine::Current()).model.Redo()) ed->Edited(); })},
      {"editor_grid", "Grid", guard([](LevelEditor* ed) {
         auto& m = EditorSession::Of(Engine::Current()).model;
         // Changing the grid edits no object, so this redraws without Edited and writes no
         // autosave.
         m.snap = !m.snap;
         ed->Refresh();
       })},
      {"editor_duplicate", "Duplicate", guard([](LevelEditor* ed) {
         auto& es = EditorSession::Of(Engine::Current());
         if (es.selection)
           if (auto c = es.model.Duplicate(*es.selection)) {
             // The copy becomes the selection, so pressing the button again duplicates the copy.
             es.selection = c;
             ed->Edited();
           }
       })},
      {"editor_delete", "Delete", guard([](LevelEditor* ed) {
         auto& es = EditorSession::Of(Engine::Current());
         if (es.selection && es.model.Delete(*es.selection)) {
           // The selection names an object by list and index, so it is cleared as soon as that
           // object is gone and before Edited reads it.
           es.selection.reset();
           ed->Edited();
         }
       })},
      {"editor_rotate", "Rotate", guard([](LevelEditor* ed) {
         auto& es = EditorSession::Of(Engine::Current());
         if (es.selection && es.model.Rotate(*es.selection, 15)) ed->Edited();
       })},
      {"editor_play", "Play", guard([](LevelEditor* ed) { ed->Play(false); })},
      {"editor_prove", "Prove", guard([](LevelEditor* ed) { ed->StartProof(); })},
      {"editor_watch", "Watch", guard([](LevelEditor* ed) { ed->Play(true); })},
      {"editor_save", "Save", guard([](LevelEditor* ed) { ed->Save(); })},
      {"editor_export", "Export", guard([](LevelEditor* ed) { ed->Export(); })},
      {"editor_back", "Back", guard([](LevelEditor* ed) { ed->Back(); })},
  };
  (void)self;
  const float w = 150, gap = 8;
  // Centres the row on the bar. Twelve tools take 12 * 158 - 8 = 1888, so the centres run from
  // -944 + 75 = -869 to 869. The bar is 1920 wide, so a thirteenth tool needs narrower buttons.
  const float x0 = -(tools.size() * (w + gap) - gap) / 2 + w / 2;
  for (size_t i = 0; i < tools.size(); ++i)
    MakeButton(bar, std::string("Tool ") + tools[i].fallback, T(tools[i].key, tools[i].fallback), {0.5f, 0.5f},
               {x0 + static_cast<float>(i) * (w + gap), 0}, {w, 60}, tools[i].act);

  // The limits, the proof and the problems on the right.
  GameObject* side = MakeRect(canvas, "Side", {0.05f, 0.08f, 0.12f, 0.72f}, {1, 0.5f}, {-160, -20}, {320, 800})->gameObject();
  panels_.emplace_back(side);
  limitsText_ = MakeText(side, "Limits", "", 24, {0.5f, 1}, {0, -95}, {300, 150}, TextAnchor::UpperLeft);
  auto limitButton = [&](const char* name, const char* label, Vec2 pos, std::function<void()> f) {
    MakeButton(side, name, label, {0.5f, 1}, pos, {60, 40}, std::move(f));
  };
  // Makes a click handler from a function that changes the model and says whether it did. When the
  // model refuses the value the function returns false, and nothing is saved or redrawn. The
  // editor is looked up at the time of the click, so the handler holds no pointer to it.
  auto limits = [](auto f) {
    return [f] {
      Engine& en = Engine::Current();
      auto& m = EditorSession::Of(en).model;
      if (f(m))
        for (LevelEditor* ed : FindObjectsOfType<LevelEditor>()) ed->Edited();
    };
  };
  // A document without limits counts as 5 arrows and 35 seconds. Refresh shows the same fallbacks,
  // so the first press steps from the number on the screen: minus gives 4 arrows, or 30 seconds.
  auto arrows = [](const EditorModel& m) { return m.doc().contains("limits") ? m.doc()["limits"].value("arrows", 5) : 5; };
  auto seconds = [](const EditorModel& m) {
    return m.doc().contains("limits") ? m.doc()["limits"].value("timeLimit", 35.0) : 35.0;
  };
  limitButton("Arrows -", "-", {-125, -68}, limits([arrows](EditorModel& m) { return m.SetArrows(arrows(m) - 1); }));
  limitButton("Arrows +", "+", {-60, -68}, limits([arrows](EditorModel& m) { return m.SetArrows(arrows(m) + 1); }));
  limitButton("Time -", "-", {60, -68}, limits([seconds](EditorModel& m) { return m.SetTimeLimit(seconds(m) - 5); }));
  limitButton("Time +", "+", {125, -68}, limits([seconds](EditorModel& m) { return m.SetTimeLimit(seconds(m) + 5); }));
  proofText_ = MakeText(side, "Proof", "", 24, {0.5f, 1}, {0, -250}, {300, 110}, TextAnchor::UpperLeft);
  MakeRect(side, "Progress", {0.2f, 0.2f, 0.25f, 1}, {0.5f, 1}, {0, -320}, {280, 18});
  // The pivot is at the left edge and x = -140 is the left end of the 280-wide track behind it, so
  // setting the width alone makes the bar grow to the right.
  progressFill_ = MakeRect(side, "Progress Fill", {0.35f, 0.8f, 0.4f, 1}, {0.5f, 1}, {-140, -320}, {0, 18}, {0, 0.5f});
  // Sharing goes with the proof: only a proven level is shared.
  MakeButton(side, "Tool Share", T("editor_share", "Share"), {0.5f, 1}, {0, -362}, {280, 44},
             guard([](LevelEditor* ed) { ed->Share(); }), Color{0.45f, 0.3f, 0.55f, 0.95f});
  problemsText_ = MakeText(side, "Problems", "", 20, {0.5f, 1}, {0, -600}, {300, 400}, TextAnchor::UpperLeft,
                           Color{1, 0.7f, 0.6f, 1});
  // The two lines at the top read in light ink over the sky and over white clouds alike.
  MakeRect(canvas, "Help Strip", {0.05f, 0.08f, 0.12f, 0.55f}, {0.5f, 1}, {0, -136}, {1780, 72});
  status_ = MakeText(canvas, "Status", "", 24, {0.5f, 1}, {0, -150}, {1400, 40});
  helpText_ = MakeText(canvas, "Help",
                       T("editor_keys", "Drag from the palette · 1-9 arm · Enter place/select · arrows move · "
                                        "Tab next · Q/E rotate · D duplicate · Backspace delete · Z/Y undo/redo · "
                                        "G grid · H handle · K/L length"),
                       17, {0.5f, 1}, {0, -118}, {1760, 30});
}

// Goes from the world through screen pixels to the canvas's own coordinates, where markers are
// placed. Returns false without a camera or a canvas, and `local` is then not to be used; callers
// skip the marker.
bool LevelEditor::CanvasAt(Vec2 world, Vec2& local) const {
  Camera* cam = Camera::main();
  GameObject* c = canvas_.Get();
  if (!cam || !c) return false;
  auto* rt = c->GetComponent<RectTransform>();
  return rt && rt->ScreenToLocal(cam->WorldToScreenPoint({world.x, world.y, 0}), local);
}

// The way back from a pixel to the level. Without a camera it returns false and leaves `world`
// untouched.
bool LevelEditor::WorldAt(Vec2 pixels, Vec2& world) const {
  Camera* cam = Camera::main();
  if (!cam) return false;
  const Vec3 w = cam->ScreenToWorldPoint(pixels);
  world = {w.x, w.y};
  return true;
}

bool LevelEditor::OverUi(Vec2 pixels) const {
  for (const auto& p : panels_)
    if (p)
      if (auto* rt = p->GetComponent<RectTransform>(); rt && rt->ContainsScreenPoint(pixels)) return true;
  return false;
}

// Picking another object drops the active handle, since a handle number means something only for
// the object it was chosen on. The keyboard's point jumps to the object; with nothing selected it
// stays put. The level is not changed, so nothing is saved.
void LevelEditor::Select(std::optional<EditorObject> o) {
  EditorSession& s = EditorSession::Of(Engine::Current());
  s.selection = o;
  s.handle = -1;
  if (o) s.cursor = s.model.PositionOf(*o);
  Refresh();
}

// To be called after any change to the model made from the editor. It brings the session into
// line, autosaves and redraws; the scene itself is rebuilt later, when Update sees the new
// revision.
void LevelEditor::Edited() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  // Undo can take away the very object that is selected, and Refresh would then ask the model for
  // the position of something that is not there.
  if (s.selection && !s.model.Exists(*s.selection)) s.selection.reset();
  if (s.proofState == "proven" && !s.model.doc().contains("proof")) s.proofState = "none";
  // Works in both directions with the line above: an edit that drops the proof resets the state,
  // and an undo that brings back a document with its proof makes it proven again.
  if (s.model.doc().contains("proof")) s.proofState = "proven";
  SaveWork(e);
  Refresh();
}

void LevelEditor::Place(int i, Vec2 at) {
  EditorSession& s = EditorSession::Of(Engine::Current());
  // The index comes from keys and from drags, so it is checked against the palette as it is now;
  // -1, meaning nothing armed, is turned away here too.
  if (i < 0 || i >= static_cast<int>(s.palette.size())) return;
  if (auto o = s.model.Place(s.palette[static_cast<size_t>(i)], at)) {
    // `armed` is left as it is, so the same item can be placed again and again with the keys.
    s.selection = o;
    s.cursor = s.model.PositionOf(*o);
    Edited();
  }
}

void LevelEditor::Save() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  std::string error;
  // Writes the level to its own file. The autosave is kept, as the session goes on; Back is what
  // clears it.
  if (WriteFileAtomic(s.file, LevelFileText(s.model.doc()), &error)) {
    s.message = LocalizedFormat("editor_saved", "Saved {0}", fs::path(s.file).filename().string());
    Log::Info("workshop: saved {}", s.file);
  } else {
    s.message = error;
  }
  Refresh();
}

void LevelEditor::Export() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  // The document is asked and not `proofState`, since the exported file has to carry the proof
  // itself.
  if (!s.model.doc().contains("proof")) {
    s.message = T("editor_prove_first", "Prove the level before it leaves the workshop.");
    Refresh();
    return;
  }
  // Exports go beside the levels folder and not into it: for "/tmp/vellaby-levels" that is
  // "/tmp/exports". The workshop's list is read from the levels folder, so exported copies do not
  // turn up in it.
  const fs::path out = fs::path(LevelsDir(e)).parent_path() / "exports";
  const std::string path = FreshLevelPath(out.string(), s.model.doc().value("name", std::string("level")));
  std::string error;
  if (WriteFileAtomic(path, LevelFileText(s.model.doc()), &error)) {
    s.message = LocalizedFormat("editor_exported", "Exported to {0}", path);
    Log::Info("workshop: exported {}", path);
  } else {
    s.message = error;
  }
  Refresh();
}

void LevelEditor::Share() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  // A proof of an earlier revision is no proof of this one: Edited() drops it with the edit.
  const bool proven = s.proofState == "proven" && s.model.doc().contains("proof");
  Json doc = s.model.doc();
  // Only the local copy loses its proof; the model is not touched.
  if (!proven) doc.erase("proof");
  // The number of problems is passed on only if the last check was made on this very revision.
  // While a newer check is still running, 0 is passed.
  s.message = ShareLevel(e, doc, s.checkedRevision == s.model.revision() ? s.problems.size() : 0);
  sharedVersion_ = SharedBrowser::Of(e).version;
  Refresh();
}

void LevelEditor::Play(bool watch) {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  if (watch && !s.model.doc().contains("proof")) {
    s.message = T("editor_prove_first", "Prove the level before it leaves the workshop.");
    Refresh();
    return;
  }
  std::string error;
  const std::string scene = SceneFilePath(e, ".play_scene.json");
  if (!WriteLevelScene(e, s.model.doc(), {{"name", "Workshop Return"}, {"components", Json::array({{{"type", "WorkshopReturn"}}})}},
                       scene, &error)) {
    s.message = error;
    Refresh();
    return;
  }
  // From here on Update leaves before its rebuild step, which could otherwise load the editor's
  // scene over the one about to play. The flag is cleared by Start or by WorkshopReturn.
  s.playing = true;
  s.watching = watch;
  e.clock().SetTimeScale(1);
  e.scenes().LoadSceneFile(scene);
}

void LevelEditor::Back() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  // Leaving keeps the level: it is saved where it belongs, and the autosave is no longer needed.
  std::string error;
  // The autosave goes only after the real file has been written. If the write fails it stays, and
  // the work comes back the next time the level is opened.
  if (WriteFileAtomic(s.file, LevelFileText(s.model.doc()), &error)) ClearAutosave(LevelsDir(e));
  else Log::Warning("{}", error);
  s.message.clear();
  OpenWorkshop(e);
}

// Checks a copy of the level away from the frame thread. The result is not used here: PollWorkers
// picks it up once `done` is set.
void LevelEditor::StartCheck() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  auto job = std::make_shared<CheckJob>();
  job->revision = s.model.revision();
  // The worker gets its own copy, because the player may go on editing the model while the check
  // runs.
  const Json doc = s.model.doc();
  const std::string content = ContentDir(e);
  s.check = job;
  auto work = [job, doc, content] {
    // An exception must not leave the thread's function, as that would end the program. It becomes
    // a problem in the list, so a level that will not load shows its reason like any other fault.
    try {
      const LevelDesc d = DescForPlay(doc, content, false);
      const ThemeDesc t = ReadThemeDesc(ThemeFileFor(d.file));
      job->problems = CheckLevel(d, t, content, ShotModel{}, true);
    } catch (const std::exception& ex) {
      job->problems.push_back({"", "level", ex.what()});
    }
    // Has to come last, on success and on failure alike. Without it the session would hold the job
    // for good and no further check would start.
    job->done = true;
  };
#ifdef __EMSCRIPTEN__
  work();  // a page has no threads: the check is done here, between frames
#else
  std::thread worker(work);
  // A headless run waits, so the result is there in the same frame. Otherwise the thread is let
  // go; it needs nothing from the editor, since it holds the job and its copies itself.
  if (EditorProverDoor::Of(e).waitForResult) worker.join();
  else worker.detach();
#endif
}

void LevelEditor::StartProof() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  // One search at a time: a second press while one is running is ignored.
  if (s.proofState == "running") return;
  auto& door = EditorProverDoor::Of(e);
  if (!door.prove) {
    s.message = T("editor_no_prover", "This build cannot prove levels.");
    Refresh();
    return;
  }
  try {
    const LevelDesc d = DescForPlay(s.model.doc(), ContentDir(e), true);
    s.proof = door.prove(d, ContentDir(e));
    // Set after `prove` has returned, so a level that throws while being prepared leaves the state
    // as it was and only changes the message.
    s.proofState = "running";
    // Remembered so that PollWorkers can tell whether a win still belongs to the level on the
    // screen.
    s.proofRevision = s.model.revision();
    Log::Info("workshop: proving {}", s.file);
  } catch (const ContentError& ex) {
    s.message = ex.what();
  }
  // Holds the frame until the worker sets `done`, looking every 5 milliseconds; PollWorkers below
  // then takes the result in the same frame.
  if (s.proof && door.waitForResult)
    while (!s.proof->done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  PollWorkers();
  Refresh();
}

// Takes finished jobs into the session and starts a new check when the last one is out of date. At
// most one check is held at a time, so edits made during a check are covered by a single new one
// after it.
void LevelEditor::PollWorkers() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  if (s.check && s.check->done) {
    // An outdated result is dropped, but the job is still released below, which lets the next line
    // start a check of the present revision.
    if (s.check->revision == s.model.revision()) {
      s.problems = s.check->problems;
      s.checkedRevision = s.check->revision;
    }
    s.check.reset();
    Refresh();
  }
  if (!s.check && s.checkedRevision != s.model.revision()) StartCheck();
  // The check may have finished inside StartCheck, when there are no threads or the run waits. One
  // more pass collects it; its revision then matches, so no new check starts and the calls end
  // there.
  if (s.check && s.check->done) PollWorkers();
  if (s.proof && s.proof->done) {
    // The result fields are plain members that the worker writes, so they are read under the job's
    // lock.
    std::lock_guard<std::mutex> lock(s.proof->mutex);
    if (!s.proof->error.empty()) {
      s.proofState = "failed";
      s.message = s.proof->error;
    } else if (s.proof->won && s.proofRevision == s.model.revision()) {
      s.proofState = "proven";
      // The proof becomes part of the document, so Save, Export and Share carry it along. The
      // ghosts and the start frame stay in the session alone.
      s.model.SetProof({{"stars", s.proof->stars}, {"shots", s.proof->shots}, {"script", s.proof->script}});
      s.ghosts = s.proof->ghosts;
      s.levelStartFrame = s.proof->levelStartFrame;
      s.checkedRevision = s.model.revision();  // the proof changes no object
      SaveWork(e);
    } else if (!s.proof->won) {
      s.proofState = "unsolvable";
    } else {
      s.proofState = "none";  // the level changed while the search ran
    }
    Log::Info("workshop: proof {} ({} stars, {} shots)", s.proofState, s.proof->stars, s.proof->shots);
    s.proof.reset();
    Refresh();
  }
}

// Redraws from the session everything that can change: markers, texts and the progress bar. It
// keeps no state of its own, so it can be called after any change, and it does nothing once the
// markers' parent is gone.
void LevelEditor::Refresh() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  GameObject* markers = markers_.Get();
  if (!markers) return;
  for (GameObject* c : markers->children()) Destroy(c);
  // The problems on the objects they name, and as lines in the list.
  std::map<std::string, std::string> onObject;
  std::string lines;
  for (const LevelProblem& p : s.problems) {
    const std::string o = ObjectOfProblem(p);
    // Only the first problem of an object is written at its marker; the list on the right has them
    // all.
    if (!onObject.count(o)) onObject[o] = p.what;
    lines += "- " + (p.object.empty() ? "" : p.object + ": ") + p.what + "\n";
  }
  if (Text* t = problemsText_.Get())
    t->SetText(s.problems.empty() ? (s.checkedRevision == s.model.revision() ? T("editor_no_problems", "No problems found.")
                                                                              : T("editor_checking", "Checking..."))
                                  : T("editor_problems", "Problems:") + "\n" + lines);
  for (const EditorObject& o : s.model.Objects()) {
    Vec2 local;
    // Without a camera or a canvas position there is no place to draw, so the object is skipped.
    if (!CanvasAt(s.model.PositionOf(o), local)) continue;
    const bool selected = s.selection && *s.selection == o;
    const bool bad = onObject.count(o.Name()) > 0;
    // The squares get smaller, from 34 to 28 to 20, and are made in that order, so the selection
    // and the problem show as rims around the object's own colour.
    if (selected) MakeRect(markers, "Selected " + o.Name(), {1, 1, 1, 0.95f}, {0.5f, 0.5f}, local, {34, 34});
    if (bad) MakeRect(markers, "Problem " + o.Name(), {0.95f, 0.15f, 0.1f, 1}, {0.5f, 0.5f}, local, {28, 28});
    MakeRect(markers, "Marker " + o.Name(), KindColor(o.list), {0.5f, 0.5f}, local, {20, 20});
    if (bad)
      MakeText(markers, "Problem text " + o.Name(), onObject[o.Name()], 18, {0.5f, 0.5f}, {local.x, local.y + 40},
               {420, 60}, TextAnchor::LowerCenter, Color{1, 0.55f, 0.45f, 1});
  }
  // Handles of the selection: a rope's or wall's length, a bird's patrol points.
  if (s.selection) {
    const EditorObject& o = *s.selection;
    for (int w = 0; w < 2; ++w)
      if (auto p = s.model.PatrolPoint(o, w)) {
        Vec2 local;
        if (CanvasAt(*p, local))
          MakeRect(markers, "Patrol " + std::to_string(w), s.handle == w ? Color{1, 1, 1, 1} : Color{0.2f, 0.9f, 1, 1},
                   {0.5f, 0.5f}, local, {22, 22});
      }
    if (o.list == "ropes" || o.list == "walls" || o.list == "platforms") {
      Vec2 at = s.model.PositionOf(o);
      // The handle sits at the far end of the object: below the top for a rope, above the position
      // for a wall, to the right for a platform. One unit of length is a scaled rope segment, a
      // full unit and 0.64 of a unit respectively. HandlePointer works out the rope's handle in
      // the same way, so the two must be changed together.
      const int n = s.model.LengthOf(o);
      Vec2 h = o.list == "ropes" ? Vec2{at.x, static_cast<float>(at.y - n * kRopeSegment * kCharacterScale)}
               : o.list == "walls" ? Vec2{at.x, at.y + static_cast<float>(n)}
                                   : Vec2{static_cast<float>(at.x + n * 0.64), at.y};
      Vec2 local;
      if (CanvasAt(h, local))
        MakeRect(markers, "Length handle", s.handle == 2 ? Color{1, 1, 1, 1} : Color{1, 0.6f, 0.1f, 1}, {0.5f, 0.5f},
                 local, {22, 22});
    }
  }
  // The keyboard's point.
  {
    Vec2 local;
    if (CanvasAt(s.cursor, local)) {
      MakeRect(markers, "Cursor h", {1, 1, 1, 0.8f}, {0.5f, 0.5f}, local, {30, 3});
      MakeRect(markers, "Cursor v", {1, 1, 1, 0.8f}, {0.5f, 0.5f}, local, {3, 30});
    }
  }
  // Ghost shots of the proof: each arc from the bow, dotted.
  if (s.proofState == "proven" && !s.ghosts.empty()) {
    ShotModel m;
    // Shots are drawn from where the archer stands in the model now.
    Vec2 feet = s.model.PositionOf({"archer", 0});
    for (size_t g = 0; g < s.ghosts.size(); ++g) {
      const GhostShot& shot = s.ghosts[g];
      const Vec2 from = m.LaunchPoint(feet, shot.aim);
      const float v = m.Speed(shot.pull);
      // Degrees to radians: an aim of 30 gives about 0.524.
      const float rad = shot.aim * 3.14159265f / 180.0f;
      // 39 dots, one for each 0.05 seconds of flight from 0.05 to 1.95. For aim 0 at t = 1 the dot
      // is v to the right of the launch point and half of `gravity` away in height, so `gravity`
      // has to be negative for the arc to fall. Walls and targets are not considered.
      for (int k = 1; k < 40; ++k) {
        const float t = k * 0.05f;
        const Vec2 p{from.x + std::cos(rad) * v * t, from.y + std::sin(rad) * v * t + 0.5f * m.gravity * t * t};
        Vec2 local;
        if (CanvasAt(p, local))
          MakeRect(markers, "Ghost " + std::to_string(g), {1, 1, 1, 0.55f}, {0.5f, 0.5f}, local, {7, 7});
      }
    }
  }
  if (Text* t = limitsText_.Get()) {
    const Json lim = s.model.doc().value("limits", Json::object());
    std::string goals;
    // A goal of 3 stars with timeRequire 0.5 is written as "3*: 50%".
    for (const Json& g : lim.value("goals", Json::array()))
      goals += fmt::format("{}*: {:.0f}%  ", g.value("stars", 0), g.value("timeRequire", 1.0) * 100);
    t->SetText(fmt::format("{} {}        {} {:.0f}s\n\n{}\n{}", T("editor_arrows", "Arrows"), lim.value("arrows", 5),
                           T("editor_time", "Time"), lim.value("timeLimit", 35.0), T("editor_goals", "Star goals (time used)"),
                           goals));
  }
  if (Text* t = proofText_.Get()) {
    std::string line;
    if (s.proofState == "running") line = T("editor_proving", "Proving...");
    else if (s.proofState == "proven") {
      const Json p = s.model.doc().value("proof", Json::object());
      line = LocalizedFormat("editor_proven", "Solvable: {0}", fmt::format("{}*, {} {}", p.value("stars", 0), T("editor_shots", "shots:"), p.value("shots", 0)));
    } else if (s.proofState == "unsolvable") line = T("editor_unsolvable", "The solver found no win.");
    else if (s.proofState == "failed") line = T("editor_proof_failed", "The level would not load.");
    else line = T("editor_unproven", "Not proven yet.");
    t->SetText(line);
  }
  if (Image* fill = progressFill_.Get()) {
    // With no search running the bar is either full, for a proven level, or empty.
    const float p = s.proof ? s.proof->progress.load() : (s.proofState == "proven" ? 1.0f : 0.0f);
    fill->rectTransform()->SetSizeDelta({280 * p, 18});
  }
  if (Text* t = status_.Get()) {
    std::string line = s.model.doc().value("name", std::string()) + "  ·  " +
                       (s.selection ? s.selection->Name() : T("editor_nothing_selected", "nothing selected")) + "  ·  " +
                       (s.model.snap ? T("editor_grid_on", "grid on") : T("editor_grid_off", "grid off"));
    if (s.armed >= 0 && s.armed < static_cast<int>(s.palette.size()))
      line += "  ·  " + PaletteLabel(s.palette[static_cast<size_t>(s.armed)]);
    if (!s.message.empty()) line += "  ·  " + s.message;
    t->SetText(line);
  }
}

// Reads this frame's keys and pad buttons. Changes to the level are gathered in `changed` and
// changes to the view in `moved`, so one Edited or Refresh at the end serves them all. Actions
// that select, place or load a scene return at once instead.
void LevelEditor::HandleKeys() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  InputState& in = InputState::Of(e);
  auto down = [&](KeyCode k) { return in.GetKeyDown(k); };
  auto pad = [&](PadButton b) { return in.GetPadButtonDown(b); };
  bool changed = false, moved = false;
  for (int i = 0; i < 9; ++i)
    if (down(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + i)) && i < static_cast<int>(s.palette.size())) {
      // The same digit again disarms: pressing 2 sets `armed` to 1, and pressing 2 once more sets
      // it back to -1.
      s.armed = s.armed == i ? -1 : i;
      s.tool = s.armed >= 0 ? "place" : "select";
      moved = true;
    }
  // The point moves a grid step (a whole unit with the grid off) per press; it carries the
  // selection, or its active handle, with it.
  Vec2 step{0, 0};
  const float d = s.model.snap ? static_cast<float>(EditorModel::kGrid) : 0.05f;
  if (down(KeyCode::LeftArrow)) step.x -= d;
  if (down(KeyCode::RightArrow)) step.x += d;
  if (down(KeyCode::UpArrow)) step.y += d;
  if (down(KeyCode::DownArrow)) step.y -= d;
  const float sx = in.GetPadAxis(PadAxis::LeftX), sy = in.GetPadAxis(PadAxis::LeftY);
  // A tilt of up to 0.3 counts as rest. Beyond it the stick moves the point alone, never the
  // selection, at 6 units a second when fully tilted; the unscaled time is needed because the
  // editor's clock stands still.
  if (std::abs(sx) > 0.3f || std::abs(sy) > 0.3f) {
    s.cursor = {s.cursor.x + sx * 6 * Time::unscaledDeltaTime(), s.cursor.y + sy * 6 * Time::unscaledDeltaTime()};
    moved = true;
  }
  if (step.x != 0 || step.y != 0) {
    if (s.selection && s.handle >= 0 && s.handle < 2) {
      // Handles 0 and 1 are patrol points, and 2 is the length. A press moves the patrol point by
      // the step from where the model has it now.
      if (auto p = s.model.PatrolPoint(*s.selection, s.handle))
        changed |= s.model.SetPatrolPoint(*s.selection, s.handle, {p->x + step.x, p->y + step.y});
    } else if (s.selection && s.handle == 2) {
      const int dir = (step.y < 0 || step.x > 0) == (s.selection->list == "ropes") ? 1 : -1;
      changed |= s.model.SetLength(*s.selection, s.model.LengthOf(*s.selection) + (s.selection->list == "ropes" ? dir : -dir));
    } else if (s.selection) {
      const Vec2 at = s.model.PositionOf(*s.selection);
      changed |= s.model.Move(*s.selection, {at.x + step.x, at.y + step.y});
      // Read back from the model and not computed, so the point sits where the object really ended
      // up.
      s.cursor = s.model.PositionOf(*s.selection);
    } else {
      s.cursor = {s.cursor.x + step.x, s.cursor.y + step.y};
      moved = true;
    }
  }
  if (down(KeyCode::Return) || pad(PadButton::A)) {
    if (s.armed >= 0) {
      Place(s.armed, s.cursor);
      return;
    }
    Select(s.model.Pick(s.cursor, 0.6));
    return;
  }
  if (down(KeyCode::Escape)) {
    // Escape works in two stages: it first lets go of the selection and the armed item, and only
    // with neither of them does it leave the editor.
    if (s.selection || s.armed >= 0) {
      s.armed = -1;
      s.tool = "select";
      Select(std::nullopt);
    } else {
      Back();
    }
    return;
  }
  if (down(KeyCode::Tab) || pad(PadButton::X)) {
    const auto all = s.model.Objects();
    // Starts with the first object when nothing is selected and wraps at the end: with 5 objects,
    // index 4 is followed by (4 + 1) % 5 = 0.
    size_t next = 0;
    if (s.selection)
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == *s.selection) next = (i + 1) % all.size();
    Select(all[next]);
    return;
  }
  if (s.selection) {
    if (down(KeyCode::Q) || pad(PadButton::LeftShoulder)) changed |= s.model.Rotate(*s.selection, -15);
    if (down(KeyCode::E) || pad(PadButton::RightShoulder)) changed |= s.model.Rotate(*s.selection, 15);
    if (down(KeyCode::L)) changed |= s.model.SetLength(*s.selection, s.model.LengthOf(*s.selection) + 1);
    if (down(KeyCode::K)) changed |= s.model.SetLength(*s.selection, s.model.LengthOf(*s.selection) - 1);
    if (down(KeyCode::C) && s.selection->list == "ropes") {
      // The next character of the palette's ropes.
      std::vector<std::string> chars;
      for (const PaletteItem& p : s.palette)
        if (p.kind == "rope") chars.push_back(p.character);
      // If the rope's character is last in the palette or not in it at all, the first one is
      // taken.
      const std::string cur = s.model.doc()["ropes"][s.selection->index].value("character", "");
      auto it = std::find(chars.begin(), chars.end(), cur);
      if (!chars.empty())
        changed |= s.model.SetCharacter(*s.selection, it == chars.end() || it + 1 == chars.end() ? chars.front() : *(it + 1));
    }
    if (down(KeyCode::H)) {
      // Through the handles the selection has: patrol points, then the length.
      std::vector<int> hs;
      for (int w = 0; w < 2; ++w)
        if (s.model.PatrolPoint(*s.selection, w)) hs.push_back(w);
      if (s.model.LengthOf(*s.selection) > 0) hs.push_back(2);
      auto it = std::find(hs.begin(), hs.end(), s.handle);
      // An object with two patrol points and no length goes from -1 to 0, to 1 and back to -1; one
      // with only a length switches between -1 and 2. The search for -1 finds nothing, which leads
      // to the first handle.
      s.handle = hs.empty() ? -1 : it == hs.end() ? hs.front() : (it + 1 == hs.end() ? -1 : *(it + 1));
      moved = true;
    }
    if (down(KeyCode::Backspace) || down(KeyCode::X)) {
      if (s.model.Delete(*s.selection)) {
        s.selection.reset();
        changed = true;
      }
    }
    if (down(KeyCode::D) || pad(PadButton::Y)) {
      if (auto c = s.model.Duplicate(*s.selection)) {
        s.selection = c;
        changed = true;
      }
    }
  }
  const float tl = in.GetPadAxis(PadAxis::TriggerLeft), tr = in.GetPadAxis(PadAxis::TriggerRight);
  // A trigger gives a steady value and no key press, so it fires on crossing 0.5: from 0.4 to 0.6
  // is one undo, while from 0.6 to 0.9 does nothing more.
  if (down(KeyCode::Z) || (tl > 0.5f && prevTriggerL_ <= 0.5f)) changed |= s.model.Undo();
  if (down(KeyCode::Y) || (tr > 0.5f && prevTriggerR_ <= 0.5f)) changed |= s.model.Redo();
  prevTriggerL_ = tl;
  prevTriggerR_ = tr;
  if (down(KeyCode::G) || pad(PadButton::Back)) {
    s.model.snap = !s.model.snap;
    moved = true;
  }
  if (down(KeyCode::N)) changed |= s.model.SetArrows(s.model.doc()["limits"].value("arrows", 5) - 1);
  if (down(KeyCode::M)) changed |= s.model.SetArrows(s.model.doc()["limits"].value("arrows", 5) + 1);
  if (down(KeyCode::J)) changed |= s.model.SetTimeLimit(s.model.doc()["limits"].value("timeLimit", 35.0) - 5);
  if (down(KeyCode::U)) changed |= s.model.SetTimeLimit(s.model.doc()["limits"].value("timeLimit", 35.0) + 5);
  if (down(KeyCode::S)) Save();
  if (down(KeyCode::V)) StartProof();
  if (down(KeyCode::O)) Export();
  if (down(KeyCode::F)) Share();
  if (down(KeyCode::P) || pad(PadButton::Start)) {
    Play(false);
    return;
  }
  if (down(KeyCode::W)) {
    Play(true);
    return;
  }
  if (changed) Edited();
  else if (moved) Refresh();
}

// Follows the left button through three stages: the press decides what is dragged, holding moves a
// preview, and the release makes the change. The model is not altered before the release, so one
// drag is one edit.
void LevelEditor::HandlePointer() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  InputState& in = InputState::Of(e);
  const Vec2 px = in.mousePosition();
  Vec2 world{};
  const bool inWorld = WorldAt(px, world);
  if (in.GetMouseButtonDown(0)) {
    drag_ = Drag::None;
    for (size_t i = 0; i < paletteButtons_.size(); ++i)
      if (GameObject* b = paletteButtons_[i].Get())
        if (auto* rt = b->GetComponent<RectTransform>(); rt && rt->ContainsScreenPoint(px)) {
          drag_ = Drag::Palette;
          dragPalette_ = static_cast<int>(i);
        }
    if (drag_ == Drag::None && inWorld && !OverUi(px)) {
      // A handle of the selection first, then any object.
      if (s.selection) {
        for (int w = 0; w < 2; ++w)
          if (auto p = s.model.PatrolPoint(*s.selection, w); p && std::hypot(p->x - world.x, p->y - world.y) < 0.4) {
            drag_ = Drag::Handle;
            s.handle = w;
          }
        const int n = s.model.LengthOf(*s.selection);
        const Vec2 at = s.model.PositionOf(*s.selection);
        if (s.selection->list == "ropes" && n > 0) {
          const Vec2 h{at.x, static_cast<float>(at.y - n * kRopeSegment * kCharacterScale)};
          if (std::hypot(h.x - world.x, h.y - world.y) < 0.4) {
            drag_ = Drag::Handle;
            s.handle = 2;
          }
        }
      }
      // Reached only if no handle was near enough, within 0.4 of a unit. Handles come first
      // because they may lie close to an object that Pick would take.
      if (drag_ == Drag::None) {
        auto o = s.model.Pick(world, 0.6);
        Select(o);
        if (o) drag_ = Drag::Object;
        // Comes after Select, which puts the point on the object, so a click leaves the keyboard's
        // point at the clicked spot.
        s.cursor = s.model.Snap(world);
      }
    }
    dragWorld_ = world;
    Refresh();
  }
  if (drag_ != Drag::None && in.GetMouseButton(0) && inWorld) {
    // While held, a marker shows where the drop will land.
    if (GameObject* g = dragGhost_.Get()) Destroy(g);
    Vec2 local;
    if (CanvasAt(s.model.Snap(world), local) && markers_)
      dragGhost_ = MakeRect(markers_.Get(), "Drop", {1, 1, 1, 0.6f}, {0.5f, 0.5f}, local, {26, 26})->gameObject();
  }
  if (in.GetMouseButtonUp(0) && drag_ != Drag::None) {
    if (GameObject* g = dragGhost_.Get()) Destroy(g);
    const Drag d = drag_;
    // Cleared before any of the ways out below, so a release outside the world still ends the
    // drag. Update also waits for this before it rebuilds the scene.
    drag_ = Drag::None;
    if (!inWorld) return;
    if (d == Drag::Palette) {
      // Dropped on the level: placed there; clicked on the palette: armed for the keys.
      if (!OverUi(px)) Place(dragPalette_, world);
      else {
        s.armed = dragPalette_;
        s.tool = "place";
        Refresh();
      }
    } else if (d == Drag::Object && s.selection) {
      const Vec2 at = s.model.PositionOf(*s.selection);
      // The object moves by the distance the pointer covered and so keeps its offset from it: held
      // at (2.2, 1.1) while standing at (2, 1) and let go at (3.2, 1.1), it is asked to go to (3,
      // 1). Movements of 0.05 or less count as a click and change nothing.
      const Vec2 to{at.x + (world.x - dragWorld_.x), at.y + (world.y - dragWorld_.y)};
      if (std::hypot(world.x - dragWorld_.x, world.y - dragWorld_.y) > 0.05 && s.model.Move(*s.selection, to)) {
        s.cursor = s.model.PositionOf(*s.selection);
        Edited();
      }
    } else if (d == Drag::Handle && s.selection) {
      bool changed = false;
      if (s.handle < 2) changed = s.model.SetPatrolPoint(*s.selection, s.handle, world);
      else {
        const Vec2 at = s.model.PositionOf(*s.selection);
        // Turns the drop's distance below the rope's top into whole segments, to the nearest: 3.4
        // segments give 3 and 3.6 give 4. A drop above the top gives zero or less, which goes to
        // SetLength as it is.
        const int n = static_cast<int>(std::lround((at.y - world.y) / (kRopeSegment * kCharacterScale)));
        changed = s.model.SetLength(*s.selection, n);
      }
      if (changed) Edited();
    }
  }
}

void LevelEditor::Update() {
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  InputState& in = InputState::Of(e);
  for (const std::string& f : in.droppedFiles()) {
    ImportDroppedFile(e, f);
    Refresh();
  }
  HandlePointer();
  // The keys must not act on an editor that is already on its way out.
  if (IsDestroying()) return;
  HandleKeys();
  // A share on its way answers later: its line shows in the status when it does.
  if (SharedBrowser::Of(e).version != sharedVersion_) {
    sharedVersion_ = SharedBrowser::Of(e).version;
    Refresh();
  }
  // HandleKeys may just have called Play or Back. Their scene has been asked for, so nothing below
  // may load the editor's scene in its place.
  if (!s.open || s.playing) return;
  PollWorkers();
  if (s.proof) {
    if (Image* fill = progressFill_.Get()) fill->rectTransform()->SetSizeDelta({280 * s.proof->progress.load(), 18});
  }
  // The scene shows the description it was built from; an edit builds it again.
  if (s.sceneRevision != s.model.revision() && drag_ == Drag::None) {
    // The load replaces this component, and `drag_` and the rest of the drag live in it. That is
    // why the rebuild waits until the button is up.
    const std::string path = SceneFilePath(e, ".editor_scene.json");
    std::string error;
    if (WriteLevelScene(e, s.model.doc(), {{"name", "Level Editor"}, {"components", Json::array({{{"type", "LevelEditor"}}})}},
                        path, &error)) {
      s.sceneRevision = s.model.revision();
      e.scenes().LoadSceneFile(path);
    } else {
      // The revision counts as shown even though the build failed, so the same failure is not
      // repeated in every frame. The old picture stays, and the next edit tries again.
      s.sceneRevision = s.model.revision();
      s.message = error;
      Refresh();
    }
  }
}

// --- back from a level played from the editor ------------------------------------------------

void WorkshopReturn::Update() {
  // Starts the proof's playback if the level is being watched, then waits for the end of the
  // level, or for Backspace, to go back to the editor.
  Engine& e = Engine::Current();
  EditorSession& s = EditorSession::Of(e);
  if (s.watching && s.proof == nullptr && !watchStarted_) {
    watchStarted_ = true;
    // The proof's script, its frames moved to count from this level's first frame.
    const Json script = s.model.doc().value("proof", Json::object()).value("script", Json::array());
    Json events = Json::array();
    // Moves the script from the search's frame count to this run's. If the level loaded at frame
    // 100 in the search and the count is 130 now, the shift is 30, and an event recorded at frame
    // 112 is played at 142.
    const long long shift = static_cast<long long>(e.clock().frameCount()) - s.levelStartFrame;
    for (Json ev : script) {
      ev["frame"] = ev["frame"].get<long long>() + shift;
      events.push_back(ev);
    }
    watchScript_ = std::make_unique<ScriptedInput>(ScriptedInput::FromJson({{"events", events}}, "proof"));
    // The input gets a bare pointer, and this component owns the script. The overlay must
    // therefore be taken off before the script goes, both here when leaving and in OnDestroy.
    InputState::Of(e).SetOverlay(watchScript_.get());
  }
  // Unscaled time, so the two seconds pass even if the clock is slowed or stopped while the
  // outcome shows.
  if (LevelState::OutcomeShowing()) shownFor_ += Time::unscaledDeltaTime();
  if (shownFor_ >= 2.0f || InputState::Of(e).GetKeyDown(KeyCode::Backspace)) {
    InputState::Of(e).SetOverlay(nullptr);
    s.playing = false;
    s.watching = false;
    // The autosave for this file is still there, since Play does not clear it, so unsaved edits
    // come back with the level.
    OpenEditor(e, s.file);
  }
}

void WorkshopReturn::OnDestroy() {
  // Covers the scene being left in some other way than through Update, for instance by a menu of
  // the level itself.
  if (watchScript_) InputState::Of(Engine::Current()).SetOverlay(nullptr);
}

// --- the state dump --------------------------------------------------------------------------

Json EditorDumpMember(Engine& e) {
  // Describes the session for a state dump and changes nothing in it. The level list is read from
  // the folder on each call, so it shows the files as they are at that moment.
  EditorSession& s = EditorSession::Of(e);
  Json j;
  j["open"] = s.open;
  j["playing"] = s.playing;
  j["file"] = s.file;
  j["tool"] = s.tool;
  // Null when nothing is armed or the index lies outside the palette, so a reader can tell that
  // apart from an item.
  j["armed"] = s.armed >= 0 && s.armed < static_cast<int>(s.palette.size()) ? Json(s.palette[s.armed].label) : Json();
  j["handle"] = s.handle;
  j["selection"] = s.selection ? Json(s.selection->Name()) : Json();
  j["snap"] = s.model.snap;
  j["cursor"] = Json::array({s.cursor.x, s.cursor.y});
  Json objects = Json::array();
  for (const EditorObject& o : s.model.Objects()) {
    const Vec2 p = s.model.PositionOf(o);
    objects.push_back({{"name", o.Name()}, {"position", Json::array({p.x, p.y})}});
  }
  j["objects"] = objects;
  Json problems = Json::array();
  for (const LevelProblem& p : s.problems) problems.push_back({{"object", p.object}, {"what", p.what}});
  j["problems"] = problems;
  // Tells an empty problem list that is a result from one that is still waiting for its check.
  j["checked"] = s.checkedRevision == s.model.revision();
  j["undoDepth"] = s.model.undoDepth();
  j["redoDepth"] = s.model.redoDepth();
  j["proof"] = {{"state", s.proofState},
                {"progress", s.proof ? s.proof->progress.load() : (s.proofState == "proven" ? 1.0f : 0.0f)},
                {"stars", s.model.doc().value("proof", Json::object()).value("stars", 0)},
                {"shots", s.model.doc().value("proof", Json::object()).value("shots", 0)}};
  j["message"] = s.message;
  j["level"] = s.model.doc();
  Json levels = Json::array();
  for (const WorkshopEntry& l : ListWorkshopLevels(LevelsDir(e)))
    levels.push_back({{"file", fs::path(l.path).filename().string()}, {"name", l.name}, {"theme", l.theme},
                      {"stars", l.stars}, {"proven", l.proven}});
  j["workshop"] = {{"levels", levels}};
  return j;
}

}  // namespace vellaby
