// Load costs as a player meets them: the game's own start-up (RunApp, the code of the vellaby
// command) from the exec of its process to the first frame of the main menu, or of a level
// booted with --scene, presented; headless and in a window. And in a window, in the busiest
// level, the frame in which each dialog template shows for the first time: from the show, made
// at the start of a frame where a click makes it, to the start of the next frame, once the
// frame has been presented; its work part ends with the render phase (what is left is the GL
// driver finishing the picture). Vsync is off for the dialogs, or every frame would measure the
// display's period.
//
// Every sample is a fresh process with a fresh data folder, as a launch is: nothing cached by an
// earlier run in the same process (fonts, pictures) flatters the figure. The parent reads the
// monotonic clock just before it spawns the child and the child reads it when its frame is
// shown, so the time the dynamic loader takes is in the figure. The floors are measured the
// same way in the same run, side by side: an empty program linked to the same libraries the
// child loads at exec (floor_linked), and a plain empty program (floor_plain), each to the
// start of its main(). The window samples need a display (scripts/bench runs this under
// xvfb-run); without one they are left out.
//
// Prints ms_to_menu_headless, ms_to_level_headless, ms_to_menu_window, ms_to_level_window
// (medians of --runs samples, 5 by default, at most 3 in a window); ms_floor_plain and
// ms_floor_linked and ms_to_menu_headless_vs_floor_plain / _vs_floor_linked; with valgrind,
// the instructions callgrind counts from exec (the loader's among them):
// instructions_to_menu_headless, instructions_floor_plain, instructions_floor_linked and the
// ratios instructions_to_menu_headless_vs_floor_plain / _vs_floor_linked; first_show_ms_<Dialog>
// per template, worst_first_show_ms, worst_first_show_dialog and worst_first_show_work_ms;
// worst_show_anim_frame_ms (the slowest frame of the in-animations that follow);
// level_frame_ms_window and level_worst_frame_ms_window (the median and the slowest of a second
// of the level's ordinary frames), for scale.

#include <SDL.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "busiest_level.h"
#include "app/game_app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "screens/dialog_db.h"

namespace vellaby {
namespace {
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

const int kLevelScene = BusiestLevelScene();
constexpr int kMenuScene = 2;
// Frames a dialog gets to animate in, and to go again before the next one shows.
constexpr int kShowFrames = 40;
constexpr int kCloseFrames = 40;
constexpr int kSettleFrames = 60;

double Ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
long long Ns(SteadyClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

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

int ChildBoot(bool window, int target) {
  Probe probe;
  std::optional<long long> shown;
  probe.onShown = [&](Probe& p) {
    shown = Ns(SteadyClock::now());  // the parent subtracts the moment it spawned this process
    p.engine->RequestQuit();
  };
  RunGame(window, target, probe);
  if (!shown) return 1;
  fmt::print("shown_ns={}\n", *shown);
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

/// What a sample printed, and the moment just before its process was spawned.
struct SampleOut {
  std::string text;
  long long spawnedNs = 0;
};

/// Runs a program with `args` (no shell between: its start would count) and returns what it
/// printed; nothing when it failed.
std::optional<SampleOut> Spawn(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stderr too: shown only when the sample fails (the sound library talks a lot without a device)
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  SampleOut out;
  pid_t pid = 0;
  out.spawnedNs = Ns(SteadyClock::now());
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    fmt::print(stderr, "load bench: cannot run {}\n", program);
    return std::nullopt;
  }
  std::array<char, 4096> buf;
  for (ssize_t n; (n = read(fds[0], buf.data(), buf.size())) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out.text.append(buf.data(), static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string cmd;
    for (auto& a : all) cmd += (cmd.empty() ? "" : " ") + a;
    fmt::print(stderr, "load bench: {} failed:\n{}\n", cmd, out.text);
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> Sample(const std::string& program, const std::vector<std::string>& args) {
  auto out = Spawn(program, args);
  if (!out) return std::nullopt;
  return out->text;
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

/// Instructions a program runs from its exec (the loader's among them), counted by callgrind: a
/// figure that does not move with the machine's load; nothing without valgrind.
std::optional<double> Instructions(const std::string& program, const std::vector<std::string>& args) {
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) return std::nullopt;
  std::string file =
      (fs::temp_directory_path() / ("vellaby-load-" + std::to_string(getpid()) + ".callgrind")).string();
  std::vector<std::string> all{"--tool=callgrind", "--callgrind-out-file=" + file, program};
  all.insert(all.end(), args.begin(), args.end());
  auto out = Sample("valgrind", all);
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

/// The milliseconds from the spawn of `program` to the moment it prints as `key` (nanoseconds of
/// the monotonic clock).
std::optional<double> SpawnToMark(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& key) {
  auto out = Spawn(program, args);
  if (!out) return std::nullopt;
  auto f = Figures(out->text);
  if (!f.count(key)) return std::nullopt;
  return (f[key] - static_cast<double>(out->spawnedNs)) / 1e6;
}

std::vector<std::string> BootArgs(bool window, int target) {
  return {"--child", "boot", window ? "--window" : "--headless", "--target", std::to_string(target)};
}

/// The median of `runs` start-ups, in milliseconds.
std::optional<double> BootMedian(const std::string& self, bool window, int target, int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto m = SpawnToMark(self, BootArgs(window, target), "shown_ns");
    if (!m) return std::nullopt;
    ms.push_back(*m);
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
  // The game's start-up and its two floors in turn, round after round, so a change in the
  // machine's load falls on all three alike.
  std::vector<double> menuMs, plainMs, linkedMs;
  bool measured = true;
  for (int i = 0; i < runs && measured; ++i) {
    auto m = SpawnToMark(self, BootArgs(false, kMenuScene), "shown_ns");
    auto p = SpawnToMark(VELLABY_FLOOR_PLAIN, {}, "main_ns");
    auto l = SpawnToMark(VELLABY_FLOOR_LINKED, {}, "main_ns");
    measured = m && p && l;
    if (measured) {
      menuMs.push_back(*m);
      plainMs.push_back(*p);
      linkedMs.push_back(*l);
    }
  }
  if (measured) {
    const double menu = Median(menuMs), plain = Median(plainMs), linked = Median(linkedMs);
    fmt::print("ms_to_menu_headless={:.2f}\nms_floor_plain={:.2f}\nms_floor_linked={:.2f}\n", menu, plain, linked);
    fmt::print("ms_to_menu_headless_vs_floor_plain={:.2f}\nms_to_menu_headless_vs_floor_linked={:.2f}\n",
               menu / plain, menu / linked);
  } else {
    report("ms_to_menu_headless", std::nullopt);
  }
  auto n = Instructions(self, BootArgs(false, kMenuScene));
  auto plain = Instructions(VELLABY_FLOOR_PLAIN, {});
  auto linked = Instructions(VELLABY_FLOOR_LINKED, {});
  if (n && plain && linked) {
    fmt::print("instructions_to_menu_headless={:.0f}\ninstructions_floor_plain={:.0f}\ninstructions_floor_linked={:.0f}\n",
               *n, *plain, *linked);
    fmt::print("instructions_to_menu_headless_vs_floor_plain={:.1f}\n"
               "instructions_to_menu_headless_vs_floor_linked={:.2f}\n",
               *n / *plain, *n / *linked);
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
      return vellaby::ChildBoot(has("--window"), std::stoi(value("--target")));
    if (kind == "dialogs") return vellaby::ChildDialogs();
    return 2;
  }
  int runs = 5;
  if (std::string r = value("--runs"); !r.empty()) runs = std::max(1, std::stoi(r));
  std::error_code ec;
  std::string self = std::filesystem::canonical("/proc/self/exe", ec).string();
  return vellaby::Parent(self, runs);
}
