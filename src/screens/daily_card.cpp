/*
 * Runs the daily level: puts its card on a dialog, compiles and loads the level when the card is
 * clicked, and files the stars when it is won. The day's data is shared with a worker, so its
 * fields are read under the day's mutex. PlayDailyLevel registers OnLevelResult and sets the
 * playing flag before loading the scene, and a win is recorded only while that scene is the active
 * one. Stars are kept in a preference as JSON text, which RefreshCard reads back through
 * DailyStars.
 */
#include "screens/daily_card.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "level/game_manager.h"
#include "level/level_generator.h"
#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene_manager.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progress/level_results.h"
#include "progress/preferences.h"
#include "screens/localize.h"

namespace fs = std::filesystem;

namespace vellaby {

namespace {

constexpr const char* kCardName = "Daily Card";

// Text that does not parse, or is not an object, gives an empty object, so callers can look up and
// assign dates without checking.
Json ReadStars() {
  const std::string text = CPlayerPrefs::GetString(kDailyStarsKey, "{}");
  std::optional<Json> j = TryParseJson(text);
  return j && j->is_object() ? *j : Json::object();
}

// The flag tells that a daily level was started, and the path match tells that its scene is still
// the active one. Without the match, a win in another level could be filed under the day.
bool PlayingDaily(Engine& e) {
  DailyDoor& d = DailyDoor::Of(e);
  const Scene* s = e.scenes().GetActiveScene();
  return d.playing && s && !d.sceneFile.empty() && s->path == d.sceneFile;
}

void OnLevelResult(LevelResult result) {
  Engine& e = Engine::Current();
  if (result != LevelResult::Won || !PlayingDaily(e) || !GameManager::HasInstance()) return;
  DailyDoor& d = DailyDoor::Of(e);
  std::string date;
  {
    // The lock covers only the copy of the date, so the preference is written without holding up
    // the worker.
    std::lock_guard<std::mutex> lock(d.day->mutex);
    date = d.day->date;
  }
  const int stars = GameManager::Ins()->Stars();
  RecordDailyStars(date, stars);
  Log::Info("daily: {} won with {} star(s)", date, stars);
}

GameObject* Widget(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
  GameObject* o = CreateObject(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  // Anchors and pivot all sit at the centre, so pos is the offset from the parent's centre to the
  // child's centre.
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return o;
}

// The card's ink, as the theme cards' names; white on the green button.
constexpr Color kInk{0.29f, 0.173f, 0.114f, 1};
constexpr Color kOnButton{1, 1, 1, 1};

Text* Label(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, int fontSize, Color color = kInk) {
  auto* t = Widget(parent, name, pos, size)->AddComponent<Text>([fontSize](Text& x) {
    x.fontSize = fontSize;
    x.fit = true;
    x.alignment = TextAnchor::MiddleCenter;
    x.raycastTarget = false;
  });
  t->SetColor(color);
  return t;
}

Image* Picture(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& sprite) {
  auto* img = Widget(parent, name, pos, size)->AddComponent<Image>([](Image& i) { i.raycastTarget = false; });
  // A sprite that fails to load is logged and the image is returned without it, so the rest of the
  // card is still built.
  try {
    img->sprite = Sprite::Load(sprite);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
  }
  return img;
}

// Looks at direct children only and returns the first match, or null. RefreshCard finds the card's
// parts this way, so their names must match those given in ShowDailyCard.
GameObject* FindChild(GameObject* parent, const std::string& name) {
  const Transform& t = parent->transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (Transform* c = t.GetChild(i); c && c->gameObject().name == name) return &c->gameObject();
  return nullptr;
}

// The card's texts and stars as the day's level stands now.
void RefreshCard(GameObject* card) {
  Engine& e = Engine::Current();
  DailyDoor& d = DailyDoor::Of(e);
  std::string date, state;
  {
    std::lock_guard<std::mutex> lock(d.day->mutex);
    date = d.day->date;
    state = d.day->state;
  }
  const int stars = DailyStars(date);
  if (GameObject* o = FindChild(card, "Date"))
    if (auto* t = o->GetComponent<Text>()) t->SetText(date);
  // Any state other than ready or failed, "none" included, shows the making text.
  if (GameObject* o = FindChild(card, "State"))
    if (auto* t = o->GetComponent<Text>())
      t->SetText(state == "ready"    ? Localized("daily_play", "Play")
                 : state == "failed" ? Localized("daily_unavailable", "Not today")
                                     : Localized("daily_making", "Making..."));
  for (int i = 0; i < 3; ++i)
    if (GameObject* o = FindChild(card, "Star " + std::to_string(i)))
      if (auto* img = o->GetComponent<Image>()) {
        try {
          // With 2 stars won, images 0 and 1 are filled and image 2 is empty.
          img->sprite = Sprite::Load(i < stars ? "sprites/hud/star_filled.svg" : "sprites/hud/star_empty.svg");
        } catch (const ContentError& err) {
          Log::Error("{}", err.what());
        }
      }
}

}  // namespace

DailyDoor& DailyDoor::Of(Engine& engine) { return SlotOf<DailyDoor>(engine); }

// A missing date or an entry that is not an integer counts as 0, and a stored number outside 0 to
// 3 is clamped.
int DailyStars(const std::string& date) {
  const Json all = ReadStars();
  const auto it = all.find(date);
  return it != all.end() && it->is_number_integer() ? std::clamp(it->get<int>(), 0, 3) : 0;
}

void RecordDailyStars(const std::string& date, int stars) {
  // With 2 stars stored, a result of 1 or 2 returns here and 3 goes on to be written. A result of
  // 0 is never stored, since a missing date already reads as 0.
  if (date.empty() || stars <= DailyStars(date)) return;
  Json all = ReadStars();
  all[date] = std::clamp(stars, 0, 3);
  CPlayerPrefs::SetString(kDailyStarsKey, all.dump());
}

bool PlayDailyLevel(Engine& e, std::string* error) {
  DailyDoor& d = DailyDoor::Of(e);
  // The wait comes before the lock. Holding the mutex here would keep the worker from storing the
  // very state that is waited for.
  if (d.wait) d.wait();
  Json level;
  std::string path;
  {
    std::lock_guard<std::mutex> lock(d.day->mutex);
    if (d.day->state != "ready") {
      if (error)
        *error = d.day->state == "failed" ? "no level today: " + d.day->error : "the level is still being made";
      return false;
    }
    // The level is copied out, so compiling and writing the file run without the lock.
    level = d.day->level;
    path = d.sceneFile;
  }
  try {
    const Json scene = CompileGeneratedLevel(level, e.resources().root());
    std::error_code ec;
    // The error code is not looked at here: if the directory is missing, opening the file below
    // fails and that is reported.
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The scene is written beside its target and then renamed, so a write error caught below
    // leaves an earlier scene file untouched. For "a/day.scene" the temporary file is
    // "a/day.scene.part".
    const std::string tmp = path + ".part";
    {
      // The inner scope closes the stream before the rename, since some platforms refuse to rename
      // an open file.
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << SceneText(scene);
      if (!out) throw ContentError(path + ": cannot be written");
    }
    fs::rename(tmp, path, ec);
    if (ec) throw ContentError(path + ": cannot be written (" + ec.message() + ")");
  } catch (const ContentError& err) {
    if (error) *error = err.what();
    return false;
  }
  // Reached only when the scene file is in place, so a failed start leaves the playing flag as it
  // was.
  LevelResults::Listen(&OnLevelResult);
  d.playing = true;
  e.scenes().LoadSceneFile(path);
  Log::Info("daily: playing {}", path);
  return true;
}

void ShowDailyCard(GameObject* dialog) {
  if (!dialog) return;
  // The card sits right of the slider, level with the star counter on the left.
  GameObject* panel = FindChild(dialog, "Panel");
  // A dialog without a "Panel" child carries the card itself.
  GameObject* parent = panel ? panel : dialog;
  GameObject* card = FindChild(parent, kCardName);
  if (!card) {
    card = Widget(parent, kCardName, {640, 250}, {360, 230});
    // The frame takes the raycasts while the labels and pictures on it turn theirs off, so a click
    // on them reaches the card's Button.
    auto* back = card->AddComponent<Image>([](Image& i) { i.raycastTarget = true; });
    try {
      back->sprite = Sprite::Load("sprites/ui/card_frame.svg");
    } catch (const ContentError& e) {
      Log::Error("{}", e.what());
    }
    auto* button = card->AddComponent<Button>();
    button->onClick.AddListener([] {
      std::string error;
      if (!PlayDailyLevel(Engine::Current(), &error)) Log::Warning("daily: {}", error);
    });
    Label(card, "Title", {0, 74}, {320, 52}, 38)->SetText(Localized("daily_title", "Daily level"));
    Label(card, "Date", {0, 32}, {320, 36}, 28);
    // The stars stand at x = -60, 0 and 60. At 52 wide, that leaves a gap of 8 between neighbours.
    for (int i = 0; i < 3; ++i)
      Picture(card, "Star " + std::to_string(i), {-60.0f + 60.0f * static_cast<float>(i), -14}, {52, 52},
              "sprites/hud/star_empty.svg");
    Picture(card, "Button", {0, -72}, {230, 64}, "sprites/hud/btn_wide_green.svg");
    Label(card, "State", {0, -68}, {220, 48}, 32, kOnButton);
  }
  card->SetActive(true);
  RefreshCard(card);
}

Json DailyDumpMember(Engine& e) {
  DailyDoor& door = DailyDoor::Of(e);
  const bool playing = PlayingDaily(e);
  DailyDay& d = *door.day;
  // The mutex is not recursive, so nothing called from here on may lock it again. DailyStars only
  // reads the preference.
  std::lock_guard<std::mutex> lock(d.mutex);
  // Without a date there is no day to report, and the member is null.
  if (d.date.empty()) return nullptr;
  Json member = {{"date", d.date},
                 {"seed", d.seed.empty() ? Json(nullptr) : Json(d.seed)},
                 {"state", d.state},
                 {"stars", DailyStars(d.date)},
                 {"playing", playing}};
  if (!d.error.empty()) member["error"] = d.error;
  // Until a level is stored this value is null, and the theme, ropes and proof members are left
  // out.
  if (d.level.is_object()) {
    member["theme"] = d.level.value("theme", 0);
    member["ropes"] = d.level.contains("ropes") ? d.level["ropes"].size() : 0;
    if (d.level.contains("proof"))
      member["proof"] = {{"stars", d.level["proof"].value("stars", 0)}, {"shots", d.level["proof"].value("shots", 0)}};
  }
  return member;
}

}  // namespace vellaby
