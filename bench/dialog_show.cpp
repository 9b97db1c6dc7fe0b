// The first show of every dialog, as a returning player meets it: the game boots headless as
// the app does into the busiest level (tutorial passed, in play), a few seconds go by (the
// manager's read-ahead and any building ahead it does over idle frames are done), and then one
// dialog is shown through the manager and one frame runs: the frame its Start hooks run in, it
// is laid out and drawn. The figure is the instructions of the show call and that frame
// together, counted by callgrind in a child run of this binary per dialog type (a fresh
// process each, so no dialog finds what an earlier one warmed):
//
//   first_show_instructions_<Type>   every dialog type the manager has a template for
//   first_show_instructions_worst    the largest of them, and worst_type= which one
//   still_frame_instructions         a frame of the same level with no dialog shown, for scale
//   first_show_us_<Type>             wall time of the same show and frame, natively
//
// Without valgrind only the wall times are printed.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "busiest_level.h"
#include "level/level_state.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/pref_store.h"
#include "progress/game_constants.h"
#include "progress/prefs.h"
#include "screens/dialog_db.h"
#include "screens/loading_scene.h"
#include "sim/components.h"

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
constexpr int kSettleFrames = 300;  // five seconds of play before the show

/// The busiest level in play, headless, a few seconds after it loaded.
class BootedLevel {
 public:
  BootedLevel() : engine_(Options()) {
    RegisterComponents(engine_.registry());
    prefs_ = PrefStore::InMemory();
    engine_.SetPrefs(prefs_.get());
    Prefs::SetIsTutorialPassed(true);
    engine_.scenes().LoadBuildList("build.json");
    const int level = BusiestLevelScene();
    engine_.scenes().AddSceneLoaded([level](const Scene& s, LoadSceneMode) {
      if (s.buildIndex == level) LevelState::PlayLevelScene(level);
    });
    LoadingScene::SetTargetScene(engine_, level);
    engine_.scenes().LoadSceneNow(GameConstants::LOADING_SCENE);
    for (int i = 0; i < 3600 && !Showing(level); ++i) engine_.Frame(kStep);
    if (!Showing(level)) {
      std::fprintf(stderr, "dialog_show: the busiest level never showed\n");
      std::exit(1);
    }
    for (int i = 0; i < kSettleFrames; ++i) engine_.Frame(kStep);
  }
  ~BootedLevel() {
    engine_.routines().Clear();
    engine_.world().DestroyAllNow();
    engine_.SetPrefs(nullptr);
  }
  Engine& engine() { return engine_; }

 private:
  static EngineOptions Options() {
    EngineOptions o;
    o.contentDir = VELLABY_SOURCE_CONTENT;
    return o;
  }
  bool Showing(int index) {
    const Scene* s = engine_.scenes().GetActiveScene();
    return s && s->buildIndex == index;
  }
  Engine engine_;
  std::unique_ptr<PrefStore> prefs_;
};

/// The types the manager has a template for (read from a booted game's manager).
std::vector<DialogType> DialogTypes() {
  BootedLevel b;
  std::vector<DialogType> out;
  const auto& bases = DialogDB::Ins()->baseDialogs;
  for (size_t i = 0; i < bases.size(); ++i)
    if (bases[i]) out.push_back(static_cast<DialogType>(i));
  return out;
}

// Not inlined, so that --toggle-collect can name it. A negative type shows nothing.
[[gnu::noinline]] void ShowAndFrame(Engine& engine, int type) {
  if (type >= 0)
    DialogDB::Ins()->Show(static_cast<DialogType>(type), ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  engine.Frame(kStep);
}

int CountChild(int type) {
  BootedLevel b;
#if VELLABY_HAVE_CALLGRIND_H
  CALLGRIND_START_INSTRUMENTATION;
#endif
  ShowAndFrame(b.engine(), type);
#if VELLABY_HAVE_CALLGRIND_H
  CALLGRIND_STOP_INSTRUMENTATION;
#endif
  // A show the manager refused, or one that made nothing, would flatter the figure.
  if (type >= 0 && !DialogDB::Ins()->IsShowing(static_cast<DialogType>(type))) {
    std::fprintf(stderr, "dialog_show: %s did not show\n",
                 DialogTypeName(static_cast<DialogType>(type)).c_str());
    return 1;
  }
  std::printf("shown\n");
  return 0;
}

bool HaveValgrind() { return std::system("valgrind --version >/dev/null 2>&1") == 0; }

/// Instructions of the show and its frame in a callgrind child; negative on failure.
double Instructions(int type) {
  fs::path out = fs::temp_directory_path() / ("vellaby-dialog-show-" + std::to_string(getpid()) +
                                              "-" + std::to_string(type + 1) + ".callgrind");
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  std::string cmd = "valgrind --tool=callgrind --callgrind-out-file=" + out.string();
#if VELLABY_HAVE_CALLGRIND_H
  cmd += " --instr-atstart=no";
#else
  cmd += " '--toggle-collect=*ShowAndFrame*'";
#endif
  cmd += " '" + exe + "' --count " + std::to_string(type) + " 2>/dev/null";
  bool shown = false;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, p)) shown |= std::string(line).rfind("shown", 0) == 0;
    int status = pclose(p);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) shown = false;
  }
  double ir = -1;
  std::ifstream in(out);
  std::string line;
  while (shown && std::getline(in, line)) {
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) {
      std::istringstream words(line.substr(line.find(':') + 1));
      long long n = 0;
      if (words >> n) ir = static_cast<double>(n);
    }
  }
  std::error_code ec;
  fs::remove(out, ec);
  return ir;
}

double Microseconds(int type) {
  BootedLevel b;
  auto t0 = std::chrono::steady_clock::now();
  ShowAndFrame(b.engine(), type);
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

int Run() {
  const std::vector<DialogType> types = DialogTypes();
  std::printf("dialog_types=%zu\n", types.size());
  if (HaveValgrind()) {
    const double still = Instructions(-1);
    if (still >= 0) std::printf("still_frame_instructions=%.0f\n", still);
    // The children run side by side, a few at a time: each is a boot under valgrind.
    std::vector<double> counts(types.size(), -1);
    const size_t parallel = 4;
    for (size_t from = 0; from < types.size(); from += parallel) {
      std::vector<pid_t> kids;
      std::vector<fs::path> files;
      for (size_t i = from; i < std::min(types.size(), from + parallel); ++i) {
        fs::path f = fs::temp_directory_path() /
                     ("vellaby-dialog-show-figure-" + std::to_string(getpid()) + "-" +
                      std::to_string(i));
        files.push_back(f);
        std::fflush(stdout);
        const pid_t kid = fork();
        if (kid == 0) {
          const double ir = Instructions(static_cast<int>(types[i]));
          std::ofstream(f) << ir;
          std::_Exit(0);
        }
        kids.push_back(kid);
      }
      for (pid_t k : kids) waitpid(k, nullptr, 0);
      for (size_t j = 0; j < files.size(); ++j) {
        std::ifstream(files[j]) >> counts[from + j];
        std::error_code ec;
        fs::remove(files[j], ec);
      }
    }
    size_t worst = 0;
    for (size_t i = 0; i < types.size(); ++i) {
      const std::string name = DialogTypeName(types[i]);
      if (counts[i] >= 0) std::printf("first_show_instructions_%s=%.0f\n", name.c_str(), counts[i]);
      else std::printf("first_show_instructions_%s=unavailable (callgrind failed)\n", name.c_str());
      if (counts[i] > counts[worst]) worst = i;
    }
    if (!types.empty() && counts[worst] >= 0) {
      std::printf("first_show_instructions_worst=%.0f\n", counts[worst]);
      std::printf("worst_type=%s\n", DialogTypeName(types[worst]).c_str());
    }
  } else {
    std::printf("first_show_instructions=unavailable (valgrind is not installed)\n");
  }
  for (DialogType t : types)
    std::printf("first_show_us_%s=%.0f\n", DialogTypeName(t).c_str(),
                Microseconds(static_cast<int>(t)));
  return 0;
}

}  // namespace
}  // namespace vellaby

int main(int argc, char** argv) {
  vellaby::Log::SetStderrEnabled(false);
  // --count <dialog type, or -1 for a frame without a show>
  if (argc >= 3 && std::string(argv[1]) == "--count") return vellaby::CountChild(std::atoi(argv[2]));
  return vellaby::Run();
}
