// The frame of a real scene, as a player's machine runs it headless: the game boots as the app
// does (loading scene, player data, then the scene), a second of play goes by, and then frames
// are measured, for the busiest level of the build list and for the main menu:
//
//   instructions_per_frame, menu_instructions_per_frame   a still scene, over a fixed number of
//       frames, counted by callgrind when valgrind is installed: a figure that does not move
//       with the load of a shared machine. The still level is the one a first run sees: held
//       under the tutorial's page scroller
//   idle_instructions_per_frame                           the same level in play with the
//       tutorial passed, left alone (nothing aimed or shot)
//   play_instructions_per_frame                           the busiest level played by its
//       committed win script, from its first second until the win shows (aiming, shots,
//       ropes cut, bodies falling, the HUD counting)
//   play_physics_wrapper_ratio                            of those play frames, the instructions
//       of the physics step without its contact dispatch (the wrapper's syncing and sweeps, and
//       Box2D's step) over those of Box2D's own step alone: the same steps, so the ratio is what
//       the wrapper adds (from callgrind_annotate --inclusive)
//   play_physics_with_dispatch_ratio                      the same with the dispatch and the
//       game's contact handlers it runs (a win found there builds its dialog inside it)
//   us_per_frame, menu_us_per_frame, idle_us_per_frame, play_us_per_frame
//                                                         wall time of the same frames, natively
//
// The counts come from a child run of this binary under `valgrind --tool=callgrind`, which turns
// the instrumentation on for the measured frames alone (callgrind.h's macros where the header is
// installed, otherwise --toggle-collect on the function that runs them).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "sim/components.h"
#include "level/level_state.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/storage/pref_store.h"
#include "progress/game_constants.h"
#include "progress/prefs.h"
#include "screens/loading_scene.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VELLABY_HAVE_CALLGRIND_H 1
#else
#define VELLABY_HAVE_CALLGRIND_H 0
#endif

namespace vellaby {
namespace {
namespace fs = std::filesystem;

constexpr double kStep = 1.0 / 60.0;
constexpr int kStillFrames = 600;
constexpr int kPlayCap = 60 * 180;  // the app's cap for --until-outcome

/// A game booted headless into one scene of the build list, a second after that scene loaded;
/// with a script, the script drives the pointer from the first frame of the run, as --input does.
class BootedScene {
 public:
  BootedScene(int buildIndex, const std::string& script = {}, bool tutorialPassed = false)
      : engine_(Options()) {
    RegisterComponents(engine_.registry());
    prefs_ = PrefStore::InMemory();
    engine_.SetPrefs(prefs_.get());
    if (tutorialPassed) Prefs::SetIsTutorialPassed(true);
    engine_.scenes().LoadBuildList("build.json");
    if (!script.empty()) {
      script_ = std::make_unique<ScriptedInput>(ScriptedInput::FromFile(script));
      InputState::Of(engine_).SetSource(script_.get());
    }
    if (buildIndex >= GameConstants::GAME_PLAY_SCENE)
      engine_.scenes().AddSceneLoaded([buildIndex](const Scene& s, LoadSceneMode) {
        if (s.buildIndex == buildIndex) LevelState::PlayLevelScene(buildIndex);
      });
    LoadingScene::SetTargetScene(engine_, buildIndex);
    engine_.scenes().LoadSceneNow(GameConstants::LOADING_SCENE);
    // The boot takes a few seconds of its own; give it a minute at most.
    for (int i = 0; i < 3600 && !Showing(buildIndex); ++i) engine_.Frame(kStep);
    if (!Showing(buildIndex)) {
      std::fprintf(stderr, "level_frame: scene %d never showed\n", buildIndex);
      std::exit(1);
    }
    for (int i = 0; i < 60; ++i) engine_.Frame(kStep);
  }
  ~BootedScene() {
    InputState::Of(engine_).SetSource(nullptr);
    engine_.routines().Clear();
    engine_.world().DestroyAllNow();
    engine_.SetPrefs(nullptr);
  }

  Engine& engine() { return engine_; }
  std::string name() {
    const Scene* s = engine_.scenes().GetActiveScene();
    return s ? s->name : "?";
  }
  size_t components() { return engine_.world().FindObjectsOfType<Component>(true).size(); }

 private:
  static EngineOptions Options() {
    EngineOptions o;
    o.contentDir = VELLABY_SOURCE_CONTENT;
    return o;
  }
  bool Showing(int buildIndex) {
    const Scene* s = engine_.scenes().GetActiveScene();
    return s && s->buildIndex == buildIndex;
  }

  Engine engine_;
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<ScriptedInput> script_;
};

// Not inlined, so that --toggle-collect can name it. A cap of zero runs until the outcome shows.
[[gnu::noinline]] int MeasuredFrames(Engine& engine, int frames, bool untilOutcome) {
  int n = 0;
  while (n < frames) {
    engine.Frame(kStep);
    ++n;
    if (untilOutcome && LevelState::OutcomeShowing()) break;
  }
  return n;
}

struct Target {
  int buildIndex = -1;
  std::string script;  // empty: a still scene
  bool tutorialPassed = false;  // a level a returning player sees: in play, not under the tutorial
};

int FramesOf(const Target& t) { return t.script.empty() ? kStillFrames : kPlayCap; }

/// The level of the build list with the most components once it runs, and its win script.
Target BusiestLevel(std::string& name) {
  Target best;
  size_t most = 0;
  int count = 0;
  std::string bestPath;
  {
    Engine probe(EngineOptions{VELLABY_SOURCE_CONTENT});
    probe.scenes().LoadBuildList("build.json");
    count = probe.scenes().sceneCountInBuildSettings();
    for (int i = GameConstants::GAME_PLAY_SCENE; i < count; ++i) {
      BootedScene s(i);
      if (s.components() > most) {
        most = s.components();
        best.buildIndex = i;
        name = s.name();
        bestPath = probe.scenes().ScenePath(i);
      }
    }
  }
  if (best.buildIndex >= 0) {
    fs::path script = fs::path(VELLABY_SOURCE_CONTENT) / "replays" /
                      (fs::path(bestPath).stem().string() + "_win.json");
    if (fs::exists(script)) best.script = script.string();
  }
  return best;
}

double MicrosecondsPerFrame(const Target& t) {
  BootedScene s(t.buildIndex, t.script, t.tutorialPassed);
  if (t.script.empty()) MeasuredFrames(s.engine(), 60, false);  // caches warm
  auto t0 = std::chrono::steady_clock::now();
  const int n = MeasuredFrames(s.engine(), FramesOf(t), !t.script.empty());
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / n;
}

/// The child's side: boots, counts the measured frames alone, and says how many there were.
int CountChild(const Target& t) {
  BootedScene s(t.buildIndex, t.script, t.tutorialPassed);
#if VELLABY_HAVE_CALLGRIND_H
  CALLGRIND_START_INSTRUMENTATION;
#endif
  const int n = MeasuredFrames(s.engine(), FramesOf(t), !t.script.empty());
#if VELLABY_HAVE_CALLGRIND_H
  CALLGRIND_STOP_INSTRUMENTATION;
#endif
  std::printf("frames=%d\n", n);
  return 0;
}

bool HaveValgrind() { return std::system("valgrind --version >/dev/null 2>&1") == 0; }

/// The inclusive instructions of the first function whose name starts with `name` in a
/// callgrind output file; negative when it is not there.
double InclusiveOf(const fs::path& out, const std::string& name) {
  std::string cmd = "callgrind_annotate --inclusive=yes --threshold=100 '" + out.string() + "' 2>/dev/null";
  double best = -1;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) {
      std::string line(buf);
      const size_t at = line.find(name);
      if (at == std::string::npos) continue;
      // "  1,234,567 (12.34%)  file:function": the count is the first word, commas and all.
      std::string digits;
      for (char c : line.substr(0, line.find('(')))
        if (c >= '0' && c <= '9') digits += c;
      if (!digits.empty()) best = std::max(best, std::stod(digits));
    }
    pclose(p);
  }
  return best;
}

/// Instructions per measured frame, from a callgrind run of this binary; negative on failure.
/// With `wrapperRatio`, also the physics step's instructions over Box2D's own step's.
double InstructionsPerFrame(const Target& t, double* wrapperRatio = nullptr,
                            double* withDispatchRatio = nullptr) {
  fs::path out = fs::temp_directory_path() /
                 ("vellaby-level-frame-" + std::to_string(getpid()) + "-" +
                  std::to_string(t.buildIndex) + ".callgrind");
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  std::string cmd = "valgrind --tool=callgrind --callgrind-out-file=" + out.string();
#if VELLABY_HAVE_CALLGRIND_H
  cmd += " --instr-atstart=no";
#else
  cmd += " '--toggle-collect=*MeasuredFrames*'";
#endif
  cmd += " '" + exe + "' --count " + std::to_string(t.buildIndex);
  cmd += t.tutorialPassed ? " idle" : " first";
  if (!t.script.empty()) cmd += " '" + t.script + "'";
  cmd += " 2>/dev/null";
  int frames = 0;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, p)) std::sscanf(line, "frames=%d", &frames);
    int status = pclose(p);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) frames = 0;
  }
  double ir = -1;
  std::ifstream in(out);
  std::string line;
  while (frames > 0 && std::getline(in, line)) {
    // "summary: N" (or "totals: N"): the first event is Ir, instructions executed.
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) {
      std::istringstream words(line.substr(line.find(':') + 1));
      long long n = 0;
      if (words >> n) ir = static_cast<double>(n) / frames;
    }
  }
  if (wrapperRatio && ir >= 0) {
    const double ours = InclusiveOf(out, "vellaby::PhysicsWorld::FixedStep(");
    const double box2d = InclusiveOf(out, "b2World::Step(");
    const double dispatch = std::max(0.0, InclusiveOf(out, "vellaby::PhysicsWorld::Dispatch("));
    *wrapperRatio = ours > 0 && box2d > 0 ? (ours - dispatch) / box2d : -1;
    if (withDispatchRatio) *withDispatchRatio = ours > 0 && box2d > 0 ? ours / box2d : -1;
  }
  std::error_code ec;
  fs::remove(out, ec);
  return ir;
}

int Run() {
  std::string levelName;
  const Target busiest = BusiestLevel(levelName);
  if (busiest.buildIndex < 0) {
    std::fprintf(stderr, "level_frame: the build list has no level\n");
    return 1;
  }
  const Target level{busiest.buildIndex, {}};
  const Target idle{busiest.buildIndex, {}, true};
  const Target menu{GameConstants::MAIN_MENU_SCENE, {}};
  std::printf("level=%s\n", levelName.c_str());
  std::printf("still_frames=%d\n", kStillFrames);
  if (HaveValgrind()) {
    const std::pair<const char*, const Target*> counts[] = {
        {"instructions_per_frame", &level},
        {"idle_instructions_per_frame", &idle},
        {"menu_instructions_per_frame", &menu},
        {"play_instructions_per_frame", busiest.script.empty() ? nullptr : &busiest}};
    for (auto [figure, target] : counts) {
      if (!target) continue;
      double ratio = -1, withDispatch = -1;
      const bool play = target == &busiest;
      double ir = InstructionsPerFrame(*target, play ? &ratio : nullptr, play ? &withDispatch : nullptr);
      if (ir >= 0) std::printf("%s=%.0f\n", figure, ir);
      else std::printf("%s=unavailable (callgrind failed)\n", figure);
      if (target == &busiest) {
        if (ratio > 0) {
          std::printf("play_physics_wrapper_ratio=%.3f\n", ratio);
          std::printf("play_physics_with_dispatch_ratio=%.3f\n", withDispatch);
        } else {
          std::printf("play_physics_wrapper_ratio=unavailable (no annotated step)\n");
        }
      }
    }
  } else {
    std::printf("instructions_per_frame=unavailable (valgrind is not installed)\n");
  }
  std::printf("us_per_frame=%.2f\n", MicrosecondsPerFrame(level));
  std::printf("idle_us_per_frame=%.2f\n", MicrosecondsPerFrame(idle));
  std::printf("menu_us_per_frame=%.2f\n", MicrosecondsPerFrame(menu));
  if (!busiest.script.empty()) std::printf("play_us_per_frame=%.2f\n", MicrosecondsPerFrame(busiest));
  return 0;
}

}  // namespace
}  // namespace vellaby

int main(int argc, char** argv) {
  vellaby::Log::SetStderrEnabled(false);
  // --count <build index> idle|first [script]
  if (argc >= 4 && std::string(argv[1]) == "--count")
    return vellaby::CountChild(
        {std::atoi(argv[2]), argc >= 5 ? argv[4] : "", std::string(argv[3]) == "idle"});
  return vellaby::Run();
}
