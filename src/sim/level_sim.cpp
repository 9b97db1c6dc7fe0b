#include "sim/level_sim.h"

#include <cmath>

#include "sim/components.h"
#include "level/arrow.h"
#include "level/bow_manager.h"
#include "level/game_manager.h"
#include "level/hanging_character.h"
#include "level/level_state.h"
#include "platform/app/frame_overlay.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/sound_file.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/log_quiet.h"
#include "platform/core/run_arena.h"
#include "platform/input/input.h"
#include "platform/storage/pref_store.h"
#include "progress/game_constants.h"
#include "progress/pref_cipher.h"
#include "progress/prefs.h"
#include "platform/online/reachability.h"
#include "screens/loading_scene.h"
#include "services/internet_checking.h"

namespace vellaby {

namespace {
constexpr float kDeg = 3.14159265f / 180.0f;

Json Pointer(int frame, const char* what, float x, float y) {
  // Written at the four places the replay needs, as a double so that the file says 0.4708 and
  // not the float's 0.4708000123500824; the game reads it back as the same float.
  auto round4 = [](float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; };
  return {{"frame", frame}, {"pointer", what}, {"x", round4(x)}, {"y", round4(y)}};
}

/// The headless backend, its probes answered by a search's SoundLengths.
class KnownLengthsAudio final : public AudioBackend {
 public:
  explicit KnownLengthsAudio(SoundLengths& lengths) : lengths_(lengths) {}
  bool Probe(const std::string& fullPath, float& seconds, std::string& error) override {
    const SoundLengths::Length l = lengths_.Of(fullPath);
    seconds = l.seconds;
    error = l.error;
    return l.ok;
  }
  int Play(const AudioClip& clip, const std::string& fullPath, float volume, bool loop,
           const std::string& source, bool oneShot) override {
    return null_.Play(clip, fullPath, volume, loop, source, oneShot);
  }
  void Stop(int voice) override { null_.Stop(voice); }
  void SetVolume(int voice, float volume) override { null_.SetVolume(voice, volume); }
  bool IsPlaying(int voice) const override { return null_.IsPlaying(voice); }
  void Update(float realSeconds) override { null_.Update(realSeconds); }

 private:
  SoundLengths& lengths_;
  NullAudioBackend null_;
};
}  // namespace

SoundLengths::Length SoundLengths::Of(const std::string& fullPath) {
  std::lock_guard lock(mutex_);
  auto it = known_.find(fullPath);
  if (it == known_.end()) {
    // Shared by the runs of a search: made on the heap, not in the asking run's arena. The copy
    // returned is the run's.
    ArenaPause outside;
    Length l;
    l.ok = ReadSoundLength(fullPath, l.seconds, l.error);
    it = known_.emplace(fullPath, std::move(l)).first;
  }
  return it->second;
}

Json ScriptJson(const std::vector<Shot>& shots, bool withTutorialTap) {
  Json events = Json::array();
  if (withTutorialTap) {
    // Closes the first-run tutorial where it shows; elsewhere a tap without a drag does nothing.
    events.push_back(Pointer(kTutorialTapFrame, "down", 0.5f, 0.3f));
    events.push_back(Pointer(kTutorialTapFrame + 2, "up", 0.5f, 0.3f));
  }
  for (const Shot& s : shots) {
    // The drag runs away from the aim; its length is the pull over BowManager.dragDistanceScale.
    const float len = s.pull / 1.5f;
    const float dx = -std::cos(s.aim * kDeg) * len, dy = -std::sin(s.aim * kDeg) * len;
    events.push_back(Pointer(s.pressFrame, "down", 0.5f, 0.5f));
    for (int i = 1; i <= 5; ++i)
      events.push_back(Pointer(s.pressFrame + i * Shot::kDragFrames / 5, "move", 0.5f + dx * i / 5,
                               0.5f + dy * i / 5));
    events.push_back(Pointer(s.ReleaseFrame(), "up", 0.5f + dx, 0.5f + dy));
  }
  return Json{{"events", events}};
}

LevelSim::LevelSim(const std::string& contentDir, int buildIndex, const std::string& buildList,
                   SoundLengths* sounds, const RunStart* start)
    : buildIndex_(buildIndex) {
  // A search plays many runs, often beside the game, each on a thread of the search's: their
  // lines stay off the terminal, and the game's own still reach it.
  SetThreadStderrEnabled(false);
  if (start) start_ = *start;
  EngineOptions eo;
  eo.contentDir = contentDir;
  eo.seed = 1;
  engine_ = std::make_unique<Engine>(eo);
  if (sounds) engine_->Service<AudioSystem>().SetBackend(std::make_unique<KnownLengthsAudio>(*sounds));
  RegisterComponents(engine_->registry());
  engine_->scenes().LoadBuildList(buildList.empty() ? "build.json" : buildList);
  (void)PrefSalts::Current();
  prefs_ = PrefStore::InMemory();  // a shot never touches a player's data
  engine_->SetPrefs(prefs_.get());
  // The player's own save and tutorial, read by the boot as the game reads them.
  if (start_.tutorialPassed) Prefs::SetIsTutorialPassed(true);
  if (!start_.saveText.empty()) Prefs::SetGameData(start_.saveText);
  script_ = std::make_unique<ScriptedInput>(ScriptedInput::FromJson(Json{{"events", Json::array()}}, "solver"));
  InputState::Of(*engine_).SetSource(script_.get());
  (void)engine_->Service<FrameOverlay>();  // as the game makes it
  engine_->scenes().AddSceneLoaded([buildIndex](const Scene& s, LoadSceneMode) {
    if (s.buildIndex == buildIndex) LevelState::PlayLevelScene(buildIndex);
    // The connection check answers from one look at the system per process, as its poller
    // would, without the poller's thread and the web client's: a run has no thread of its own,
    // so that a copy of it is all of it.
    for (InternetChecking* c : FindObjectsOfType<InternetChecking>(true))
      if (!c->reachable) c->reachable = [] {
        static const bool online = Reachability::ProbeSystem();
        return online;
      };
  });
  LoadingScene::SetTargetScene(*engine_, buildIndex);
  engine_->scenes().LoadSceneNow(GameConstants::LOADING_SCENE);
}

LevelSim::~LevelSim() {
  engine_->routines().Clear();
  engine_->world().DestroyAllNow();
  engine_->SetPrefs(nullptr);
}

void LevelSim::SetScript(const Json& events) {
  // Only what is still to come: a run paused after its opening has played the rest already.
  Json future = Json::array();
  for (const Json& e : events.at("events"))
    if (e.at("frame").get<int>() >= frame_) future.push_back(e);
  script_ = std::make_unique<ScriptedInput>(ScriptedInput::FromJson(Json{{"events", future}}, "solver"));
  InputState::Of(*engine_).SetSource(script_.get());
}

void LevelSim::Step() {
  // A run may go on from a kept copy on another of the search's threads than the one that
  // booted it: whichever thread plays it keeps its lines off the terminal.
  SetThreadStderrEnabled(false);
  if (levelFrame_ < 0) {
    const Scene* s = engine_->scenes().GetActiveScene();
    if (s && s->buildIndex == buildIndex_) {
      levelFrame_ = frame_;
      if (start_.phase >= 0) engine_->clock().SetAccumulated(start_.phase);
    }
  }
  double step = 1.0 / 60.0;
  if (levelFrame_ >= 0 && static_cast<size_t>(frame_ - levelFrame_) < start_.steps.size())
    step = start_.steps[static_cast<size_t>(frame_ - levelFrame_)];
  engine_->Frame(step);
  ++frame_;
}

void LevelSim::RunTo(int frame) {
  while (frame_ < frame && !engine_->quitRequested()) Step();
}

void LevelSim::TrackMiss() {
  if (!GameManager::HasInstance()) return;
  std::vector<Vec2> arrows;
  for (Arrow* a : FindObjectsOfType<Arrow>())
    if (a->isFiring) {
      Vec3 p = a->transform().position();
      arrows.push_back({p.x, p.y});
    }
  if (arrows.empty()) return;
  for (const Ref<HangingCharacter>& ref : GameManager::Ins()->vics_) {
    const HangingCharacter* c = ref.Get();
    if (!c || c->isRescued || c->isDead) continue;
    for (const GameObject* part : c->gameObject()->children()) {
      if (part->name != "rope") continue;
      for (const GameObject* seg : part->children()) {
        Vec3 q = seg->transform().position();
        for (Vec2 a : arrows) miss_ = std::min(miss_, (a - Vec2{q.x, q.y}).Length());
      }
    }
  }
}

void LevelSim::RunUntilOutcome(int lastFrame, int trackFrom) {
  while (frame_ < lastFrame && !engine_->quitRequested()) {
    Step();
    if (trackFrom >= 0 && frame_ >= trackFrom) TrackMiss();
    if (GameManager::HasInstance()) {
      auto s = GameManager::Ins()->state;
      if (s == GameManager::GameState::Success || s == GameManager::GameState::Fail) return;
    }
  }
}

LevelOutcome LevelSim::Outcome() const {
  LevelOutcome o;
  o.frames = frame_;
  o.miss = miss_;
  if (!GameManager::HasInstance()) return o;
  GameManager* gm = GameManager::Ins();
  o.state = static_cast<int>(gm->state);
  o.stars = gm->stars_;
  o.curTime = gm->curTime_;
  o.curArrow = gm->curArrow_;
  if (BowManager* player = gm->CurPlayer()) {
    const Vec3 feet = player->transform().position();
    o.archerX = feet.x;
    o.archerY = feet.y;
  }
  for (size_t i = 0; i < gm->vics_.size(); ++i) {
    const HangingCharacter* c = gm->vics_[i].Get();
    if (!c) continue;
    if (c->isRescued) {
      ++o.rescued;
      o.rescuedMask |= 1u << i;
    }
    o.lifeLost += std::max(0, gm->data.victimLife - c->curLife_);
  }
  return o;
}

}  // namespace vellaby
