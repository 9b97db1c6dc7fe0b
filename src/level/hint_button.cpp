/*
 * Takes a hint from the press to the ghost on screen as a small state machine. Press checks arrows
 * and coins and starts a search; Update polls the job and hands a finished answer to Deliver,
 * which charges for it and shows the first shot. Update then follows the arrow count to step
 * through the plan or take the ghost down. Lost tries, kept per level in a preference, decide the
 * price and whether the whole plan is shown. Refresh has to follow each change of state, because
 * the label is only written there.
 */
#include "level/hint_button.h"

#include <algorithm>
#include <cmath>

#include "level/bow_manager.h"
#include "level/bow_pose.h"
#include "level/game_manager.h"
#include "level/gui_manager.h"
#include "level/hint_recorder.h"
#include "level/level_dialogs.h"
#include "platform/core/content_error.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/sprite_renderer.h"
#include "progress/game_data.h"
#include "progress/level_results.h"
#include "progress/preferences.h"
#include "progress/prefs.h"
#include "progress/save_record.h"
#include "progress/theme_shop.h"

namespace vellaby {

namespace {
constexpr const char* kSettingsFile = "config/hints.json";

double Rounded(float v, double places = 1000.0) {
  return std::round(static_cast<double>(v) * places) / places;
}

GameManager* Level() { return GameManager::Find(); }

bool Playing() {
  GameManager* gm = Level();
  return gm && gm->state == GameManager::GameState::Playing && !LevelDialogs::IsShowing();
}

// Lost tries are counted by the level's own hint button, whichever screen tells the loss.
void OnLevelResult(LevelResult result) {
  if (result != LevelResult::Lost) return;
  // Looks the button up when the result arrives, so the listener holds no pointer to a component
  // that may be gone by then.
  if (HintButton* b = FindObjectOfType<HintButton>()) {
    b->Dismiss();
    // Without a shop or a level the id is empty, and CountFail ignores an empty id.
    HintButton::CountFail(ThemeShop::HasInstance() && Level()
                              ? ThemeShop::LevelId(ThemeShop::Ins()->CurLevel(), Level()->LevelTheme())
                              : std::string());
    b->Start();  // reads the count again and relabels
  }
}
}  // namespace

void HintSettings::Describe(Fields& f) {
  f("hintCost", hintCost);
  f("freeAfterFails", freeAfterFails);
  f("showMeAfterFails", showMeAfterFails);
}

HintSettings HintSettings::Load(Engine& engine) {
  HintSettings s;
  try {
    ReadFields(engine.resources().LoadJson(kSettingsFile), [&s](Fields& f) { s.Describe(f); }, nullptr,
               kSettingsFile);
  } catch (const ContentError& e) {
    Log::Error("{} (hints use their defaults)", e.what());
    // A read that throws midway may have filled some fields already; starting afresh keeps a
    // half-read mix out.
    s = HintSettings{};
  }
  // A negative cost becomes 0, which Press and Deliver treat as nothing to pay.
  s.hintCost = std::max(0, s.hintCost);
  return s;
}

void HintButton::Describe(Fields& f) {
  f("button", button);
  f("label", label);
  f("ghostBow", ghostBow);
  f("ghostArrow", ghostArrow);
  f("dot", dot);
  f("ghostColor", ghostColor);
  f("pathColor", pathColor);
  f("sortingOrder", sortingOrder);
  f("spacing", spacing);
  f("noneFoundSeconds", noneFoundSeconds);
}

void HintButton::Awake() {
  settings_ = HintSettings::Load(Engine::Current());
  // The level's scene is loading: what it is fed from the next frame on is its own.
  HintRecorder::Of(Engine::Current()).Restart();
  LevelResults::Listen(&OnLevelResult);
}

void HintButton::Start() {
  // OnLevelResult calls Start again after a lost try. Once levelId_ is set this block is skipped,
  // so the click listener is not added twice and only the count and label are renewed.
  if (levelId_.empty()) {
    levelId_ = LevelId();
    if (Button* b = button.Get()) b->onClick.AddListener([this] { Press(); });
  }
  fails_ = FailsOf(levelId_);
  Refresh();
}

void HintButton::OnDestroy() {
  HideGhost();
  // A search still under way finishes on its own and is dropped.
  job_.reset();
}

std::string HintButton::LevelId() const {
  GameManager* gm = Level();
  if (!gm || !ThemeShop::HasInstance()) return {};
  return ThemeShop::LevelId(ThemeShop::Ins()->CurLevel(), gm->LevelTheme());
}

int HintButton::FailsOf(const std::string& levelId) {
  const std::string text = CPlayerPrefs::GetString(kFailsKey);
  if (text.empty() || levelId.empty()) return 0;
  // With exceptions turned off, broken text parses to a discarded value, which is no object and so
  // counts as 0 fails.
  const Json j = Json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains(levelId) || !j[levelId].is_number_integer()) return 0;
  return std::max(0, j[levelId].get<int>());
}

void HintButton::CountFail(const std::string& levelId) {
  if (levelId.empty()) return;
  // The preference is one object with a member per level, so it is read and written whole to keep
  // the other levels' counts. Text that is no object is replaced by an empty one.
  Json j = Json::parse(CPlayerPrefs::GetString(kFailsKey, "{}"), nullptr, false);
  if (!j.is_object()) j = Json::object();
  const int n = FailsOf(levelId);
  // The count stops at a million, far from overflowing an int.
  j[levelId] = n < 1'000'000 ? n + 1 : n;
  CPlayerPrefs::SetString(kFailsKey, j.dump());
}

// The condition covers both calls before the question mark. With the default settings two lost
// tries still cost 30, and three cost 0.
int HintButton::Price() const { return Free() || ShowMe() ? 0 : settings_.hintCost; }

int HintButton::ArrowsLeft() const {
  GameManager* gm = Level();
  return gm ? static_cast<int>(gm->curArrow_) : 0;
}

// Null in every state but Shown and for an index past the plan, so callers need only test the
// pointer.
const HintShot* HintButton::Shown() const {
  return state_ == State::Shown && shot_ < answer_.plan.size() ? &answer_.plan[shot_] : nullptr;
}

HintRequest HintButton::Request() const {
  Engine& e = Engine::Current();
  HintRecorder& rec = HintRecorder::Of(e);
  HintRequest r;
  if (const Scene* s = e.scenes().GetActiveScene()) r.buildIndex = s->buildIndex;
  // Events and steps are copied, so frames recorded while the search runs do not change what it
  // was asked.
  r.events = rec.events();
  r.steps = rec.steps();
  r.phase = rec.phase();
  r.tutorialPassed = Prefs::IsTutorialPassed();
  if (GameData::HasInstance()) r.saveText = WriteSaveText(GameData::Ins()->prefData);
  return r;
}

void HintButton::Press() {
  if (state_ == State::Thinking) return;
  if (state_ == State::Shown) {
    Dismiss();
    return;
  }
  if (!Playing() || ArrowsLeft() <= 0) return;
  const int price = Price();
  // Coins are only checked here; Deliver takes them once a win is found.
  if (price > 0 && !(GameData::HasInstance() && GameData::Ins()->IsEnoughToken(price))) {
    Log::Info("hint: {} coins needed", price);
    Hints::ShowOutOfCoins();
    return;
  }
  // Price and kind are fixed at the press, so settings or a fail count that change during the
  // search do not alter what this hint costs or shows.
  pendingPrice_ = price;
  pendingShowMe_ = ShowMe();
  // The same moment in two counts, the engine's and the level's; DumpMember uses the pair to turn
  // a level frame into an engine frame.
  askedFrame_ = Time::frameCount();
  askedLevelFrame_ = HintRecorder::Of(Engine::Current()).frames();
  // Set before the search starts, because a job that is done at once runs Deliver inside this
  // call, and Deliver sets the final state.
  state_ = State::Thinking;
  Refresh();
  // The request is a temporary that ends with this statement, so a search that outlives the call
  // needs its own copy.
  job_ = Hints::Search(Request());
  if (job_ && job_->done) Deliver(std::move(job_->answer));
}

void HintButton::Deliver(HintAnswer answer) {
  // The answer was moved into the parameter, so letting go of the job does not touch it.
  job_.reset();
  if (!answer.error.empty()) Log::Warning("hint: {}", answer.error);
  // A level that ended while the search ran has no use for its answer.
  if (!Playing() && !(Level() && Level()->state == GameManager::GameState::Pause)) {
    state_ = State::Idle;
    Refresh();
    return;
  }
  if (!answer.found || answer.plan.empty()) {
    Log::Info("hint: no winning shot from here");
    state_ = State::NoneFound;
    noneFoundLeft_ = noneFoundSeconds;
    Refresh();
    return;
  }
  if (pendingPrice_ > 0) {
    GameData* gd = GameData::Ins();
    // The balance was checked at the press, perhaps many frames ago, so the spending can still
    // fail. In that case the answer is dropped unseen.
    if (!gd->SpendToken(pendingPrice_)) {
      state_ = State::Idle;
      Refresh();
      Hints::ShowOutOfCoins();
      return;
    }
    gd->SaveData();
    if (GUIManager* hud = GUIManager::Find()) hud->UpdateCoins();
  }
  answer_ = std::move(answer);
  // A plain hint keeps the first shot only. The test for an empty plan above guarantees there is
  // one to keep.
  if (!pendingShowMe_) answer_.plan.resize(1);
  shot_ = 0;
  arrowsAtShow_ = ArrowsLeft();
  state_ = State::Shown;
  const HintShot& s = answer_.plan.front();
  Log::Info("hint: aim {:.2f} pull {:.3f} ({} coins)", s.aim, s.pull, pendingPrice_);
  // Needs answer_, shot_ and state_ set first: ShowGhost reads the shot through Shown, which is
  // null outside the Shown state.
  ShowGhost();
  Refresh();
}

void HintButton::Dismiss() {
  HideGhost();
  answer_ = {};
  shot_ = 0;
  // A running search stays in Thinking, so Update still collects its result and a second press
  // cannot start another.
  if (state_ != State::Thinking) state_ = State::Idle;
  Refresh();
}

void HintButton::Update() {
  InputState& in = InputState::Of(Engine::Current());
  if (Playing() && (in.GetKeyDown(KeyCode::H) || in.GetPadButtonDown(PadButton::Y))) {
    in.UseKey(KeyCode::H);
    Press();
  }
  switch (state_) {
    case State::Thinking:
      if (job_ && job_->done) Deliver(std::move(job_->answer));
      break;
    case State::NoneFound:
      // Unscaled time, so the message also runs out while game time is slowed or stopped.
      noneFoundLeft_ -= Time::unscaledDeltaTime();
      if (noneFoundLeft_ <= 0) {
        state_ = State::Idle;
        Refresh();
      }
      break;
    case State::Shown: {
      GameManager* gm = Level();
      if (!gm || gm->state == GameManager::GameState::Success || gm->state == GameManager::GameState::Fail) {
        Dismiss();
      } else if (ArrowsLeft() < arrowsAtShow_) {
        // Shot: the ghost has done its part; the whole solution goes on to its next shot.
        if (shot_ + 1 < answer_.plan.size()) {
          ++shot_;
          arrowsAtShow_ = ArrowsLeft();
          ShowGhost();
          Refresh();
        } else {
          Dismiss();
        }
      }
      break;
    }
    case State::Idle:
      break;
  }
  if (Button* b = button.Get()) {
    // A shown hint can be put away at any time, even when the level is not in play; asking for a
    // new one needs a level in play and an arrow left.
    const bool can = state_ != State::Thinking && (state_ == State::Shown || (Playing() && ArrowsLeft() > 0));
    if (b->interactable() != can) b->SetInteractable(can);
  }
}

void HintButton::Refresh() {
  Text* t = label.Get();
  if (!t) return;
  std::string s;
  switch (state_) {
    case State::Idle:
      // Tested before Free, because at the default five lost tries both are true and the stronger
      // offer should be on the label.
      if (ShowMe()) s = Hints::Text("hint_show_me", "Show me");
      else if (Free()) s = Hints::Text("hint_free", "Hint: free");
      else s = Hints::Text("hint_button", "Hint") + " " + std::to_string(settings_.hintCost);
      break;
    case State::Thinking: s = Hints::Text("hint_thinking", "Thinking..."); break;
    case State::Shown: s = Hints::Text("hint_hide", "Hide hint"); break;
    case State::NoneFound: s = Hints::Text("hint_none_found", "No winning shot"); break;
  }
  t->SetText(s);
}

void HintButton::HideGhost() {
  if (GameObject* g = ghost_.Get()) Destroy(g);
  ghost_ = {};
}

void HintButton::ShowGhost() {
  // Clears the ghost of the shot before, so stepping through a plan leaves just one on screen.
  HideGhost();
  const HintShot* shot = Shown();
  GameManager* gm = Level();
  BowManager* player = gm ? gm->CurPlayer() : nullptr;
  if (!shot || !player) return;
  GameObject* root = CreateObject("HintGhost");
  ghost_ = root;
  auto sprite = [&](GameObject* parent, const std::string& name, const Sprite& pic, Color c, Vec3 at) {
    GameObject* o = CreateObject(name, parent);
    o->transform().SetLocalPosition(at);
    o->AddComponent<SpriteRenderer>([&](SpriteRenderer& r) {
      r.sprite = pic;
      r.color = c;
      r.sortingOrder = sortingOrder;
    });
    return o;
  };

  // The bow hand of the archer, turned to the aim: an aim behind the archer mirrors it, as the
  // bow does when the pull crosses over.
  const Vec3 feet = player->transform().position();
  // The sign of the x scale holds the facing, so the size is its absolute value.
  const float scale = std::fabs(player->transform().localScale().x);
  const bool facingNow = player->transform().localScale().x > 0;
  // An aim of 150 degrees has a cosine of about -0.87 and so faces left.
  const bool facingRight = std::cos(shot->aim * 3.14159265f / 180.0f) >= 0;
  Vec3 pivot = player->hand ? player->hand->transform().position() : feet + Vec3{0.06f * scale, 0.76f * scale, 0};
  // Mirrors the hand about the feet: with feet at x 2 and the hand at 2.5, the pivot moves to 1.5.
  if (facingNow != facingRight) pivot.x = 2 * feet.x - pivot.x;
  GameObject* hand = CreateObject("hand", root);
  hand->transform().SetPosition(pivot);
  hand->transform().SetLocalScale({facingRight ? scale : -scale, scale, 1});
  // A negative x scale already turns the bow to the left, so the angle is taken from there: 150
  // becomes -30, which on the mirrored bow points up and left at 150 again.
  hand->transform().SetLocalEulerAngles({0, 0, facingRight ? shot->aim : shot->aim - 180});
  Sprite bowPic = ghostBow;
  if (auto* pose = player->gameObject()->GetComponent<BowPose>(); pose && pose->drawn) bowPic = pose->drawn;
  sprite(hand, "bow", bowPic, ghostColor, {0.18f, 0, 0});
  // The arrow sits back on the string by as much as the shot pulls.
  sprite(hand, "arrow", ghostArrow, ghostColor, {0.39f - std::clamp(shot->pull, 0.0f, 0.5f) * 0.5f, 0.1f, 0});

  // The predicted flight, a dot every `spacing` units along it.
  GameObject* path = CreateObject("path", root);
  Vec2 last{};
  bool first = true;
  int n = 0;
  for (Vec2 p : shot->path) {
    // Distance is measured from the last dot drawn, not the last point read. On a straight path
    // with points 0.1 apart and a spacing of 0.35, dots land at 0, 0.4 and 0.8. The first point
    // always gets one.
    if (!first && (p - last).Length() < spacing) continue;
    sprite(path, "dot" + std::to_string(n++), dot, pathColor, {p.x, p.y, 0});
    last = p;
    first = false;
  }
}

Json HintButton::DumpMember() {
  HintButton* b = FindObjectOfType<HintButton>();
  if (!b) return nullptr;
  Json j;
  // The names are indexed by the enum's value, so their order has to match State.
  j["state"] = std::string(EnumNames<State>::names[static_cast<size_t>(b->state_)]);
  const HintShot* s = b->Shown();
  j["aim"] = s ? Json(Rounded(s->aim, 100.0)) : Json(nullptr);
  j["pull"] = s ? Json(Rounded(s->pull)) : Json(nullptr);
  // The engine frame the shot is planned for.
  j["frame"] = s ? Json(static_cast<long long>(b->askedFrame_) + (s->frame - b->askedLevelFrame_)) : Json(nullptr);
  j["cost"] = b->Price();
  j["free"] = b->Free();
  j["showMe"] = b->ShowMe();
  j["fails"] = b->fails_;
  j["shot"] = s ? Json(b->shot_) : Json(nullptr);
  j["shots"] = b->answer_.plan.size();
  j["path"] = s ? Json(s->path.size()) : Json(0);
  j["ghost"] = b->ghost_.Get() != nullptr;
  return j;
}

}  // namespace vellaby
