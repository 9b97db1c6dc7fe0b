// Load costs as a player meets them: the game's own start-up (RunApp, the code of the vellaby
// command) from the start of the process to the first frame of the main menu, or of a level
// booted with --scene, presented; headless and in a window. And in a window, in the busiest
// level, the frame in which each dialog template shows for the first time: from the show, made
// at the start of a frame where a click makes it, to the start of the next frame, once the
// frame has been presented; its work part ends with the render phase (what is left is the GL
// driver finishing the picture). Vsync is off for the dialogs, or every frame would measure the
// display's period.
//
// Every sample is a fresh process with a fresh data folder, as a launch is: nothing cached by an
// earlier run in the same process (fonts, pictures) flatters the figure. The window samples need
// a display (scripts/bench runs this under xvfb-run); without one they are left out.
//
// Prints ms_to_menu_headless, ms_to_level_headless, ms_to_menu_window, ms_to_level_window
// (medians of --runs samples, 5 by default, at most 3 in a window); with valgrind,
// instructions_to_menu_headless; against the figures recorded before sprites stopped being
// rasterised at load, *_before and *_vs_before; first_show_ms_<Dialog> per template,
// worst_first_show_ms, worst_first_show_dialog and worst_first_show_work_ms;
// worst_show_anim_frame_ms (the slowest frame of the in-animations that follow);
// level_frame_ms_window and level_worst_frame_ms_window (the median and the slowest of a second
// of the level's ordinary frames), for scale.

#include <SDL.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "screens/dialog_db.h"

namespace vellaby {
namespace {
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// The busiest shipped level (the most objects and sprites).
constexpr int kLevelScene = 5;
constexpr int kMenuScene = 2;
// Frames a dialog gets to animate in, and to go again before the next one shows.
constexpr int kShowFrames = 40;
constexpr int kCloseFrames = 40;
constexpr int kSettleFrames = 60;
// The headless start-up to the menu of the game that rasterised every SVG at load to learn its
// size (commit 548e568, a Release build, this benchmark): the median time on the 15-core machine
// the work was done on, under the load of a working day, and the instructions callgrind counts.
constexpr double kMsToMenuHeadlessBefore = 91.8;
constexpr double kInstructionsToMenuHeadlessBefore = 937869415;

double Ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// --- the child: one start-up of the game, observed through its log and an engine system ---

/// Watches frames from the moment the awaited scene has loaded: the first frame after it draws
/// the scene, and the start of the one after that comes once the drawn frame was presented.
class Probe : public EngineSystem {
 public:
  std::function<void(Probe&)> onShown;  // at the start of the frame after the first drawn one
  std::function<void(Probe&)> onFrameStart;
  Engine* engine = nullptr;
  int framesSinceLoad = 0;

  SteadyClock::time_point drawnAt{};  // the render phase has drawn (its commands are queued)
  void Render() override { drawnAt = SteadyClock::now(); }
  void AfterInput() override {
    ++framesSinceLoad;
    if (framesSinceLoad == 2 && onShown) onShown(*this);
    if (framesSinceLoad > 2 && onFrameStart) onFrameStart(*this);
  }
};

/// A fresh data folder, removed when it goes.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "vellaby-load-XXXXXX").string();
    if (!mkdtemp(t.data())) {
      fmt::print(stderr, "load bench: cannot make a temporary folder\n");
      std::exit(1);
    }
    path = t;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

/// Runs the game until `target` has loaded and then as `probe` says; returns RunApp's code.
int RunGame(bool window, int target, Probe& probe) {
  TempDir data;
  AppOptions o;
  o.headless = !window;
  o.dataDir = data.path.string();
  o.contentDir = VELLABY_SOURCE_CONTENT;
  if (target != kMenuScene) o.scene = target;
  o.frames = 20000;  // a bound, should the awaited scene never come
  // "scene loaded: MainMenu (build index 2)"
  const std::string awaited = "(build index " + std::to_string(target) + ")";
  int sink = Log::AddSink([&](LogLevel, std::string_view line) {
    if (probe.engine || !line.starts_with("scene loaded: ") || !line.ends_with(awaited)) return;
    probe.engine = Engine::TryCurrent();
    if (probe.engine) probe.engine->AddSystem(&probe);
  });
  int code = RunApp(o);
  Log::RemoveSink(sink);
  if (probe.engine) probe.engine = nullptr;
  return code;
}

int ChildBoot(bool window, int target, SteadyClock::time_point start) {
  Probe probe;
  std::optional<double> ms;
  probe.onShown = [&](Probe& p) {
    ms = Ms(SteadyClock::now() - start);
    p.engine->RequestQuit();
  };
  RunGame(window, target, probe);
  if (!ms) return 1;
  fmt::print("ms={:.3f}\n", *ms);
  return 0;
}

/// In a level, in a window: each dialog template shown once, frame by frame.
int ChildDialogs() {
  struct Step {
    int type = -1;
    std::string name;
    double firstShow = 0, work = 0, worstAnim = 0;
  };
  std::vector<Step> steps;
  std::vector<double> ordinary;
  size_t next = 0;
  int phase = 0, framesInPhase = 0;  // 0 settle, 1 showing, 2 closing
  SteadyClock::time_point last{}, showAt{};
  bool failed = false;

  Probe probe;
  probe.onShown = [&](Probe&) {
    // The level's clock stands still, so its own end dialogs cannot come in between; dialogs
    // animate on real time and go on.
    probe.engine->clock().SetTimeScale(0);
    DialogDB* db = DialogDB::Ins();
    for (size_t i = 0; i < db->baseDialogs.size(); ++i)
      if (db->baseDialogs[i])
        steps.push_back({static_cast<int>(i), DialogTypeName(static_cast<DialogType>(i))});
    last = SteadyClock::now();
  };
  probe.onFrameStart = [&](Probe& p) {
    const auto now = SteadyClock::now();
    const double frame = Ms(now - last);
    last = now;
    ++framesInPhase;
    if (phase == 0) {
      if (framesInPhase > 5) ordinary.push_back(frame);
      if (framesInPhase < kSettleFrames) return;
    } else if (phase == 1) {
      Step& s = steps[next];
      if (framesInPhase == 1) {
        s.firstShow = Ms(now - showAt);
        s.work = Ms(p.drawnAt - showAt);
      } else {
        s.worstAnim = std::max(s.worstAnim, frame);
      }
      if (framesInPhase < kShowFrames) return;
      DialogDB::Ins()->CloseCurrent();
      ++next;
      phase = 2;
      framesInPhase = 0;
      return;
    } else if (framesInPhase < kCloseFrames) {
      return;
    }
    if (next >= steps.size()) {
      p.engine->RequestQuit();
      return;
    }
    // Shown at the start of a frame, where a button's click shows one.
    showAt = SteadyClock::now();
    try {
      DialogDB* db = DialogDB::Ins();
      db->Show(db->GetDialog(static_cast<DialogType>(steps[next].type)), ShowType::REPLACE_CURRENT);
    } catch (const std::exception& e) {
      fmt::print(stderr, "load bench: {} did not show: {}\n", steps[next].name, e.what());
      failed = true;
    }
    phase = 1;
    framesInPhase = 0;
  };
  // Frames as fast as they go: vsync would round every frame up to the display's period.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  RunGame(true, kLevelScene, probe);
  if (steps.empty() || next < steps.size() || failed) return 1;
  for (const Step& s : steps)
    fmt::print("first_show_ms {}={:.3f}\nwork_ms {}={:.3f}\nanim_ms {}={:.3f}\n", s.name,
               s.firstShow, s.name, s.work, s.name, s.worstAnim);
  std::sort(ordinary.begin(), ordinary.end());
  if (!ordinary.empty())
    fmt::print("frame_ms={:.3f}\nworst_frame_ms={:.3f}\n", ordinary[ordinary.size() / 2],
               ordinary.back());
  return 0;
}

// --- the parent: samples in fresh processes, medians ---

/// Runs a program with `args` and returns what it printed; nothing when it failed.
std::optional<std::string> Sample(const std::string& program,
                                  const std::vector<std::string>& args) {
  std::string cmd = program;
  for (const auto& a : args) cmd += " " + a;
  cmd +=
      " 2>&1";  // shown only when the sample fails (the sound library talks a lot without a device)
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fmt::print(stderr, "load bench: {} failed:\n{}\n", cmd, out);
    return std::nullopt;
  }
  return out;
}

/// The name=number lines of a sample's output (the rest is the libraries talking).
std::map<std::string, double> Figures(const std::string& out) {
  std::map<std::string, double> f;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(at, end - at);
    at = end + 1;
    size_t eq = line.rfind('=');
    if (eq == std::string::npos || eq == 0) continue;
    char* stop = nullptr;
    double v = std::strtod(line.c_str() + eq + 1, &stop);
    if (stop != line.c_str() + eq + 1 && *stop == '\0') f[line.substr(0, eq)] = v;
  }
  return f;
}

/// Instructions a headless start-up to `target` runs, counted by callgrind (a figure that does not
/// move with the machine's load); nothing without valgrind.
std::optional<double> BootInstructions(const std::string& self, int target) {
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) return std::nullopt;
  std::string file =
      (fs::temp_directory_path() / ("vellaby-load-" + std::to_string(getpid()) + ".callgrind"))
          .string();
  auto out =
      Sample("valgrind", {"--tool=callgrind", "--callgrind-out-file=" + file, self, "--child",
                          "boot", "--headless", "--target", std::to_string(target)});
  std::error_code ec;
  fs::remove(file, ec);
  if (!out) return std::nullopt;
  // "==123== Collected : 123456789"
  size_t at = out->find("Collected : ");
  if (at == std::string::npos) return std::nullopt;
  return std::strtod(out->c_str() + at + 12, nullptr);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

/// The median of `runs` start-ups, in milliseconds.
std::optional<double> BootMedian(const std::string& self, bool window, int target, int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto out = Sample(self, {"--child", "boot", window ? "--window" : "--headless", "--target",
                             std::to_string(target)});
    if (!out) return std::nullopt;
    auto f = Figures(*out);
    if (!f.count("ms")) return std::nullopt;
    ms.push_back(f["ms"]);
  }
  return Median(ms);
}

int Parent(const std::string& self, int runs) {
  const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  int code = 0;
  auto report = [&](const char* name, std::optional<double> v) {
    if (v) {
      fmt::print("{}={:.1f}\n", name, *v);
    } else {
      fmt::print(stderr, "load bench: {} could not be measured\n", name);
      code = 1;
    }
  };
  std::optional<double> menu = BootMedian(self, false, kMenuScene, runs);
  report("ms_to_menu_headless", menu);
  fmt::print("ms_to_menu_headless_before={:.1f}\n", kMsToMenuHeadlessBefore);
  if (menu) fmt::print("ms_to_menu_headless_vs_before={:.2f}\n", *menu / kMsToMenuHeadlessBefore);
  if (std::optional<double> n = BootInstructions(self, kMenuScene)) {
    fmt::print(
        "instructions_to_menu_headless={:.0f}\ninstructions_to_menu_headless_before={:.0f}\n", *n,
        kInstructionsToMenuHeadlessBefore);
    fmt::print("instructions_to_menu_headless_vs_before={:.2f}\n",
               *n / kInstructionsToMenuHeadlessBefore);
  }
  report("ms_to_level_headless", BootMedian(self, false, kLevelScene, runs));
  if (!display) {
    fmt::print(stderr, "load bench: no display, so no window figures (run it under xvfb-run)\n");
    return code;
  }
  // A window's start-up also waits for the loading bar, which fills in real time.
  const int windowRuns = std::min(runs, 3);  // each waits for the bar
  report("ms_to_menu_window", BootMedian(self, true, kMenuScene, windowRuns));
  report("ms_to_level_window", BootMedian(self, true, kLevelScene, windowRuns));

  // The dialogs: the worst of each template's median over a few runs.
  std::map<std::string, std::vector<double>> first, work, anim;
  std::vector<double> frames, worstFrames;
  for (int i = 0; i < windowRuns; ++i) {
    auto out = Sample(self, {"--child", "dialogs"});
    if (!out) {
      fmt::print(stderr, "load bench: the dialog run failed\n");
      return 1;
    }
    for (auto& [k, v] : Figures(*out)) {
      if (k.starts_with("first_show_ms "))
        first[k.substr(14)].push_back(v);
      else if (k.starts_with("work_ms "))
        work[k.substr(8)].push_back(v);
      else if (k.starts_with("anim_ms "))
        anim[k.substr(8)].push_back(v);
      else if (k == "frame_ms")
        frames.push_back(v);
      else if (k == "worst_frame_ms")
        worstFrames.push_back(v);
    }
  }
  double worst = 0, worstWork = 0, worstAnim = 0;
  std::string worstName;
  for (auto& [name, v] : first) {
    double m = Median(v);
    fmt::print("first_show_ms_{}={:.2f}\n", name, m);
    if (m > worst) {
      worst = m;
      worstName = name;
    }
  }
  for (auto& [name, v] : work) worstWork = std::max(worstWork, Median(v));
  for (auto& [name, v] : anim) worstAnim = std::max(worstAnim, Median(v));
  fmt::print("worst_first_show_ms={:.2f}\nworst_first_show_dialog={}\n", worst, worstName);
  fmt::print("worst_first_show_work_ms={:.2f}\n", worstWork);
  fmt::print("worst_show_anim_frame_ms={:.2f}\n", worstAnim);
  fmt::print("level_frame_ms_window={:.2f}\n", Median(frames));
  fmt::print("level_worst_frame_ms_window={:.2f}\n", Median(worstFrames));
  return code;
}

}  // namespace
}  // namespace vellaby

int main(int argc, char** argv) {
  const auto start = vellaby::SteadyClock::now();
  std::vector<std::string> args(argv + 1, argv + argc);
  auto has = [&](const char* a) { return std::find(args.begin(), args.end(), a) != args.end(); };
  auto value = [&](const char* a) -> std::string {
    auto it = std::find(args.begin(), args.end(), a);
    return it != args.end() && it + 1 != args.end() ? *(it + 1) : std::string();
  };
  if (has("--child")) {
    vellaby::Log::SetStderrEnabled(false);
    std::string kind = value("--child");
    if (kind == "boot")
      return vellaby::ChildBoot(has("--window"), std::stoi(value("--target")), start);
    if (kind == "dialogs") return vellaby::ChildDialogs();
    return 2;
  }
  int runs = 5;
  if (std::string r = value("--runs"); !r.empty()) runs = std::max(1, std::stoi(r));
  std::error_code ec;
  std::string self = std::filesystem::canonical("/proc/self/exe", ec).string();
  return vellaby::Parent(self, runs);
}
