// The frame of a real scene, as a player's machine runs it headless: the game boots as the app
// does (loading scene, player data, then the scene), a second of play goes by, and then a fixed
// number of frames is measured, for the busiest level of the build list and for the main menu.
//
//   instructions_per_frame, menu_instructions_per_frame   counted by callgrind (when valgrind is
//       installed) over the measured frames only: a figure that does not move with the load of
//       a shared machine
//   us_per_frame, menu_us_per_frame                       wall time of the same frames, natively
//
// The counts come from a child run of this binary under `valgrind --tool=callgrind`, which turns
// the instrumentation on for the measured frames alone (callgrind.h's macros where the header is
// installed, otherwise --toggle-collect on the function that runs them).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/components.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/pref_store.h"
#include "progress/game_constants.h"
#include "level/level_state.h"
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
constexpr int kMeasuredFrames = 600;

/// A game booted headless into one scene of the build list, a second after that scene loaded.
class BootedScene {
 public:
  explicit BootedScene(int buildIndex) : engine_(Options()) {
    RegisterComponents(engine_.registry());
    prefs_ = PrefStore::InMemory();
    engine_.SetPrefs(prefs_.get());
    engine_.scenes().LoadBuildList("build.json");
    if (buildIndex >= GameConstants::GAME_PLAY_SCENE)
      engine_.scenes().AddSceneLoaded([buildIndex](const Scene& s, LoadSceneMode) {
        if (s.buildIndex == buildIndex) LevelState::PlayLevelScene(buildIndex);
      });
    LoadingScene::targetScene = buildIndex;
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
};

// Not inlined, so that --toggle-collect can name it.
[[gnu::noinline]] void MeasuredFrames(Engine& engine, int frames) {
  for (int i = 0; i < frames; ++i) engine.Frame(kStep);
}

/// The level of the build list with the most components once it runs.
int BusiestLevel(std::string& name) {
  int best = -1;
  size_t most = 0;
  int count = 0;
  {
    Engine probe(EngineOptions{VELLABY_SOURCE_CONTENT});
    probe.scenes().LoadBuildList("build.json");
    count = probe.scenes().sceneCountInBuildSettings();
  }
  for (int i = GameConstants::GAME_PLAY_SCENE; i < count; ++i) {
    BootedScene s(i);
    if (s.components() > most) {
      most = s.components();
      best = i;
      name = s.name();
    }
  }
  return best;
}

double MicrosecondsPerFrame(int buildIndex) {
  BootedScene s(buildIndex);
  MeasuredFrames(s.engine(), 60);  // caches warm
  auto t0 = std::chrono::steady_clock::now();
  MeasuredFrames(s.engine(), kMeasuredFrames);
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / kMeasuredFrames;
}

/// The child's side: boots, then counts the measured frames alone.
int CountChild(int buildIndex) {
  BootedScene s(buildIndex);
#if VELLABY_HAVE_CALLGRIND_H
  CALLGRIND_START_INSTRUMENTATION;
  MeasuredFrames(s.engine(), kMeasuredFrames);
  CALLGRIND_STOP_INSTRUMENTATION;
#else
  MeasuredFrames(s.engine(), kMeasuredFrames);
#endif
  return 0;
}

bool HaveValgrind() { return std::system("valgrind --version >/dev/null 2>&1") == 0; }

/// Instructions per measured frame, from a callgrind run of this binary; negative on failure.
double InstructionsPerFrame(int buildIndex) {
  fs::path out = fs::temp_directory_path() /
                 ("vellaby-level-frame-" + std::to_string(getpid()) + "-" +
                  std::to_string(buildIndex) + ".callgrind");
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  std::string cmd = "valgrind --tool=callgrind --callgrind-out-file=" + out.string();
#if VELLABY_HAVE_CALLGRIND_H
  cmd += " --instr-atstart=no";
#else
  cmd += " '--toggle-collect=*MeasuredFrames*'";
#endif
  cmd += " '" + exe + "' --count " + std::to_string(buildIndex) + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  double ir = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      // "summary: N" (or "totals: N"): the first event is Ir, instructions executed.
      if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) {
        std::istringstream words(line.substr(line.find(':') + 1));
        long long n = 0;
        if (words >> n) ir = static_cast<double>(n) / kMeasuredFrames;
      }
    }
  }
  std::error_code ec;
  fs::remove(out, ec);
  return ir;
}

int Run() {
  std::string levelName;
  const int level = BusiestLevel(levelName);
  if (level < 0) {
    std::fprintf(stderr, "level_frame: the build list has no level\n");
    return 1;
  }
  const int menu = GameConstants::MAIN_MENU_SCENE;
  std::printf("level=%s\n", levelName.c_str());
  std::printf("measured_frames=%d\n", kMeasuredFrames);
  if (HaveValgrind()) {
    double li = InstructionsPerFrame(level), mi = InstructionsPerFrame(menu);
    if (li >= 0) std::printf("instructions_per_frame=%.0f\n", li);
    if (mi >= 0) std::printf("menu_instructions_per_frame=%.0f\n", mi);
    if (li < 0 || mi < 0) std::printf("instructions_per_frame=unavailable (callgrind failed)\n");
  } else {
    std::printf("instructions_per_frame=unavailable (valgrind is not installed)\n");
  }
  std::printf("us_per_frame=%.2f\n", MicrosecondsPerFrame(level));
  std::printf("menu_us_per_frame=%.2f\n", MicrosecondsPerFrame(menu));
  return 0;
}

}  // namespace
}  // namespace vellaby

int main(int argc, char** argv) {
  vellaby::Log::SetStderrEnabled(false);
  if (argc == 3 && std::string(argv[1]) == "--count") return vellaby::CountChild(std::atoi(argv[2]));
  return vellaby::Run();
}
