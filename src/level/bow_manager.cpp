#include "level/bow_manager.h"

#include <algorithm>
#include <cmath>

#include "level/game_manager.h"
#include "level/gui_manager.h"
#include "level/arrow.h"
#include "level/level_dialogs.h"
#include "level/shot_trail.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/timer.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "progress/game_data.h"

namespace vellaby {

BowManager::BowManager() {
  Listen("Fire", [this](const MessageArg&) { Fire(); });
  Listen("ResetFire", [this](const MessageArg&) { ResetFire(); });
}

void BowManager::Describe(Fields& f) {
  f("Arrow", Arrow);
  f("mulDistaceDrag", dragDistanceScale);
  f("arrowForce", arrowForce);
  f("head", head);
  f("hand", hand);
  f("shootingPoint", shootingPoint);
  f("animArrow", animArrow);
  f("handRotRate", handRotRate);
  f("minLimited", minLimited);
  f("maxLimited", maxLimited);
}

void BowManager::Awake() { anim_ = gameObject()->GetComponent<Animator>(); }

void BowManager::Start() {
  SpawnArrow();
  if (hand) handStartingRot_ = hand->transform().localEulerAngles().z;
}

Vec2 BowManager::PointerNormalised() {
  Engine& e = Engine::Current();
  Vec2 p = Input::mousePosition();
  return {p.x / static_cast<float>(std::max(1, e.screenWidth())),
          p.y / static_cast<float>(std::max(1, e.screenHeight()))};
}

bool BowManager::PressTakenElsewhere(bool pointer) {
  // A press on a button or a slider, or any press while a dialog is up, is the interface's:
  // dragging the pause dialog's volume slider must not aim the bow and shoot on resume.
  return LevelDialogs::IsShowing() ||
         (pointer && EventSystem::current().IsPointerOverGameObject());
}

void BowManager::Mirror() {
  Vec3 s = transform().localScale();
  s.x = -s.x;
  transform().SetLocalScale(s);
}

void BowManager::OnDisable() {
  if (auto* events = Engine::Current().FindService<EventSystem>()) events->SetNavigationHeld(false);
}

bool BowManager::PauseAsked() {
  InputState& in = InputState::Of(Engine::Current());
  // A window left in the middle of a shot pauses rather than plays on unwatched; a press of
  // Start is the controller's pause button, and Escape, P and the Pause key are the keyboard's
  // (used up, so the pause dialog opening now does not take the same press to close).
  bool key = false;
  for (KeyCode k : {KeyCode::Escape, KeyCode::P, KeyCode::Pause})
    if (in.GetKeyDown(k) && !LevelDialogs::IsShowing()) {
      in.UseKey(k);
      key = true;
    }
  if (!key && !in.focusLost() && !in.GetPadButtonDown(PadButton::Start)) return false;
  isDragging = false;
  pressIgnored_ = false;
  keys_.Cancel();
  pad_.Cancel();
  if (!LevelDialogs::IsShowing()) LevelDialogs::ShowPause();
  return true;
}

void BowManager::Update() {
  const bool playing = GameManager::Ins()->state == GameManager::GameState::Playing;
  // While the archer plays, arrows and Space are the bow's, not the interface's focus keys.
  EventSystem::current().SetNavigationHeld(playing && !LevelDialogs::IsShowing());
  if (!playing) return;
  if (PauseAsked()) return;

  const PullInput in = ArbitratePull();
  UpdatePullState(in);
  if (isDragging) {
    if (!isFiring_ && !Aim(in.at)) return;
  } else if (animArrow) {
    animArrow->SetActive(false);
  }

  const float sx = transform().localScale().x;
  if (sx > 0) arrowForce = std::fabs(arrowForce);
  else if (sx < 0) arrowForce = -std::fabs(arrowForce);
}

// The pointer, the keys and the pad each make a press, a drag and a release; one of them at a
// time holds the string, and the same rules decide the shot whichever it is.
BowManager::PullInput BowManager::ArbitratePull() {
  const InputState& in = InputState::Of(Engine::Current());
  const float dt = Time::deltaTime();
  const VirtualPull::Step keys = keys_.Update(in, dt);
  const VirtualPull::Step pad = pad_.Update(in, dt);
  if (!isDragging && !pressIgnored_) {
    if (Input::GetButtonDown("Fire1")) source_ = PullSource::Pointer;
    else if (keys_.pulling() || keys.release) source_ = PullSource::Keys;
    else if (pad_.pulling() || pad.release) source_ = PullSource::Pad;
  }
  PullInput pull;
  if (source_ == PullSource::Pointer) {
    pull.press = Input::GetButtonDown("Fire1");
    pull.release = Input::GetButtonUp("Fire1");
    pull.at = PointerNormalised();
  } else {
    VirtualPull& device = source_ == PullSource::Keys ? keys_ : pad_;
    const VirtualPull::Step& step = source_ == PullSource::Keys ? keys : pad;
    // A pull held while the bow could not take it (an arrow in flight, a dialog) is taken as
    // soon as it can be, rather than waiting for a new key press.
    pull.press = device.pulling() && !isDragging;
    pull.release = step.release;
    pull.at = kPullAnchor + step.drag;
    if (pull.press && LevelDialogs::IsShowing()) {
      device.Cancel();
      pull.press = false;
    }
  }
  // Only the holder's string counts: another device's pull started meanwhile is dropped.
  if (isDragging || pull.press) {
    if (source_ != PullSource::Keys) keys_.Cancel();
    if (source_ != PullSource::Pad) pad_.Cancel();
  }
  return pull;
}

void BowManager::UpdatePullState(const PullInput& in) {
  if (in.press && !isFiring_) {
    if (PressTakenElsewhere(source_ == PullSource::Pointer)) {
      pressIgnored_ = true;
    } else {
      pressIgnored_ = false;
      isDragging = true;
      pos1 = source_ == PullSource::Pointer ? in.at : kPullAnchor;
      // A new pull starts from nothing: a release in this same frame, before any drag step has
      // measured the pull, must not shoot with the last shot's.
      pos2 = pos1;
      distance = 0;
    }
  }
  // Only a release that ends a drag the bow took counts; a tap on the interface, or a release
  // after a press made while firing, must not shoot again with the last pull.
  if (in.release && !isFiring_ && isDragging && !pressIgnored_) {
    isDragging = false;
    isFiring_ = true;
    if (distance > 0.1f) {
      if (anim_) anim_->SetBool("Firing", true);
    } else {
      ResetFire();
    }
  } else if (in.release) {
    pressIgnored_ = false;
  }
}

bool BowManager::Aim(Vec2 at) {
  if (animArrow) animArrow->SetActive(true);
  pos2 = source_ == PullSource::Pointer ? at : pos1 + (at - kPullAnchor);
  distance = (pos2 - pos1).Length() * dragDistanceScale;
  if (distance < 0.05f) return false;
  // The bow points away from the pull; an archer facing left (a mirrored scale) measures it the
  // other way round, and turns its hand the other way from where it starts.
  // (The pull is subtracted the other way rather than negated: a level pull has a zero height,
  // and negating it would make that -0, which turns a shot aimed at 180 degrees into -180.)
  const float facing = transform().localScale().x > 0 ? 1.0f : -1.0f;
  const Vec2 d = facing > 0 ? pos1 - pos2 : pos2 - pos1;
  if (d.x < 0) Mirror();
  const float A = std::atan2(d.y, d.x) * kRad2Deg;
  if (hand) hand->transform().SetEulerAngles({0, 0, A * handRotRate + facing * handStartingRot_});
  if (head) head->transform().SetEulerAngles({0, 0, A});
  dragXReverse = distance - maxLimited;
  dragX = std::clamp(maxLimited - distance, minLimited, maxLimited);
  return true;
}

void BowManager::SpawnArrow() {
  if (!Arrow || !shootingPoint) return;
  Transform& sp = shootingPoint->transform();
  GameObject* a = Instantiate(Arrow, sp.position(), Vec3{0, 0, 0});
  if (!a) return;
  a->transform().SetParent(&sp, true);
  a->transform().SetLocalEulerAngles({0, 0, 0});
  Vec3 s = a->transform().localScale();
  a->transform().SetLocalScale({std::fabs(s.x), s.y, s.z});
  arrowClone = a;
}

void BowManager::Fire() {
  GameManager* gm = GameManager::Ins();
  if (gm->curArrow_ <= 0) return;
  if (arrowClone) arrowClone->SetActive(true);
  gm->curArrow_ -= 1;
  gm->firedFirstShoot = true;
  const float force = std::clamp(distance, 0.0f, 0.5f) * arrowForce;
  SendMessage(arrowClone.Get(), "Fire", force);
  // The last shot's trail gives way to this one's flight.
  if (ShotTrail* trail = ShotTrail::InScene(); trail && arrowClone)
    trail->Follow(arrowClone->GetComponent<vellaby::Arrow>());
  if (gm->curArrow_ > 0) StartRoutine(CreateNextArrow(0.2f));
  if (GUIManager* hud = GUIManager::Find()) hud->UpdateArrow(static_cast<int>(gm->curArrow_));
  if (gm->curArrow_ <= 0 && gm->state != GameManager::GameState::Success &&
      gm->state != GameManager::GameState::Fail) {
    Timer::Schedule(this, 2.0f, [] {
      if (!GameManager::HasInstance()) return;
      GameManager* g = GameManager::Ins();
      if (g->state != GameManager::GameState::Success && g->state != GameManager::GameState::Fail)
        g->Fail();
    });
  }
  gm->DebugHelp();
}

void BowManager::ResetFire() {
  isFiring_ = false;
  if (anim_) anim_->SetBool("Firing", false);
  dragX = 0;
}

Routine BowManager::CreateNextArrow(float time) {
  co_await WaitSeconds(time);
  SpawnArrow();
}

}  // namespace vellaby
