#pragma once
// One headless run of the game, in this process: the same boot as `vellaby --headless --scene N`
// (fresh player data, kept in memory), driven frame by frame. Its engine belongs to the thread
// that made it: make, run and destroy a run on one thread (or, for a run made inside a
// RunArena, with that arena active, on one thread at a time). Runs on other threads share
// nothing with it, so the solver plays its shots side by side (sim/sim_worker.h).

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/input/scripted_input.h"

namespace vellaby {

class Engine;
class PrefStore;

/// A press, a drag and a release, in window fractions as the game reads its pointer.
struct Shot {
  int pressFrame = 0;  // frames from the start of the run
  float aim = 0;       // degrees, 0 to the right
  float pull = 0.5f;   // BowManager.distance at release
  /// Frames the drag takes and the pause before the release.
  static constexpr int kDragFrames = 10;
  static constexpr int kHoldFrames = 4;
  int ReleaseFrame() const { return pressFrame + kDragFrames + kHoldFrames; }
};

/// The events of a script: the first-run tutorial's close tap, then the shots.
Json ScriptJson(const std::vector<Shot>& shots, bool withTutorialTap = true);
/// The frame of the tutorial's close tap, and the first frame a shot may press at.
inline constexpr int kTutorialTapFrame = 150;
inline constexpr int kFirstShotFrame = 170;

struct LevelOutcome {
  int state = 0;       // GameManager::GameState
  int stars = 0;
  float curTime = 0;   // seconds left
  float curArrow = 0;
  int rescued = 0;     // characters cut down
  uint32_t rescuedMask = 0;
  int lifeLost = 0;    // hits on characters
  int frames = 0;      // frames run
  /// The closest a flying arrow came to a piece of a rope still up, from the tracked frame on.
  float miss = 1e9f;
  /// The feet of the archer in play (a teleport moves them).
  float archerX = 0, archerY = 0;
};

/// The lengths of the sound files the runs of one search load, each file read once: a boot
/// loads every clip of the level, and reading them all again was a quarter of a shot's time.
/// Shared by runs on several threads.
class SoundLengths {
 public:
  struct Length {
    bool ok = false;
    float seconds = 0;
    std::string error;
  };
  /// What the headless backend's probe says of `fullPath`, read on the first ask.
  Length Of(const std::string& fullPath);

 private:
  std::mutex mutex_;
  std::map<std::string, Length> known_;
};

/// How a run starts when it is to stand where a player's level stands: the player's save and
/// whether the first-run tutorial was passed, and from the level's first frame on the steps the
/// player's frames took (a window's frames vary) and where between two fixed steps the level
/// began. Left empty, a run is a fresh player's at the fixed step.
struct RunStart {
  std::string saveText;  // the save record as the game writes it; empty for a fresh player
  bool tutorialPassed = false;
  std::vector<double> steps;  // seconds, from the level's first frame on; later frames 1/60
  double phase = -1;          // the fixed-step accumulator at the level's first frame; < 0 leaves it
};

class LevelSim {
 public:
  /// Boots into `buildIndex`. `buildList`, when given, is a build list file to read instead of
  /// the content's (a fixture level's scene at its index). `sounds`, when given, answers for
  /// the sound files and must outlive the run. Throws ContentError.
  LevelSim(const std::string& contentDir, int buildIndex, const std::string& buildList = {},
           SoundLengths* sounds = nullptr, const RunStart* start = nullptr);
  ~LevelSim();
  LevelSim(const LevelSim&) = delete;
  LevelSim& operator=(const LevelSim&) = delete;

  /// Events to play from now on; frames count from the start of the run.
  void SetScript(const Json& events);
  void RunTo(int frame);
  /// Runs until the level is won or lost (the win is known before its dialog), or `lastFrame`.
  /// From `trackFrom` on (when not negative) it keeps the arrows' closest pass to a rope.
  void RunUntilOutcome(int lastFrame, int trackFrom = -1);
  int frame() const { return frame_; }
  /// The frame the level's scene started in, or -1 while it has not.
  int levelFrame() const { return levelFrame_; }
  LevelOutcome Outcome() const;
  Engine& engine() { return *engine_; }

 private:
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ScriptedInput> script_;
  int frame_ = 0;
  int buildIndex_ = 0;
  int levelFrame_ = -1;
  RunStart start_;
  float miss_ = 1e9f;
  void TrackMiss();
  /// One frame, at the step RunStart gives it.
  void Step();
};

}  // namespace vellaby
