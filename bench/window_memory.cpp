// Peak memory of the game in a window on the busiest level: the app itself (the built `vellaby`)
// plays 2-7's win script in a window, once with SDL's OpenGL renderer (Mesa's under Xvfb) and
// once with its software renderer, and once headless for the floor; each run's peak resident set
// is the kernel's count for that child alone. The state dump of each windowed run says what its
// textures hold. Needs a display (scripts/bench gives it one); without one only the headless run
// is measured.
//
//   peak_rss_mb_opengl, peak_rss_mb_software, peak_rss_mb_headless
//   texture_mb_<renderer>        sprite rasters and their white copies, four bytes a texel
//   text_texture_mb_<renderer>   texts drawn
//   kept_alpha_mb_<renderer>     alpha kept for white copies not made yet
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "busiest_level.h"

namespace {
namespace fs = std::filesystem;

constexpr int kFrames = 600;  // the win script's shots and the win dialog coming up

struct RunResult {
  bool ok = false;
  double peakMb = 0;
  nlohmann::json textures;
};

RunResult RunGame(const std::string& driver) {
  const fs::path dir = fs::temp_directory_path() /
                       ("vellaby-window-memory-" + std::to_string(getpid()) + "-" + driver);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string dump = (dir / "dump.json").string();
  const std::string data = (dir / "data").string();
  const std::string script = std::string(VELLABY_SOURCE_CONTENT) + "/replays/level_2_7_win.json";
  const std::string scene = std::to_string(BusiestLevelScene());
  const std::string frames = std::to_string(kFrames);
  std::vector<std::string> args = {VELLABY_APP,  "--content", VELLABY_SOURCE_CONTENT, "--data-dir",
                                   data,         "--scene",   scene,                  "--input",
                                   script,       "--frames",  frames,                 "--dump-state",
                                   dump};
  if (driver == "headless") args.insert(args.begin() + 1, "--headless");
  RunResult r;
  std::fflush(stdout);  // the child's freopen would write what is buffered a second time
  const pid_t kid = fork();
  if (kid == 0) {
    if (driver != "headless") setenv("SDL_RENDER_DRIVER", driver.c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (kid > 0 && wait4(kid, &status, 0, &usage) == kid && WIFEXITED(status) &&
      WEXITSTATUS(status) == 0) {
    r.ok = true;
    r.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    std::ifstream in(dump);
    const nlohmann::json d = nlohmann::json::parse(in, nullptr, false);
    if (d.is_object() && d.contains("textures")) r.textures = d["textures"];
  }
  fs::remove_all(dir);
  return r;
}

double Mb(const nlohmann::json& j, const char* key) {
  return j.is_object() && j.contains(key) && j[key].is_number() ? j[key].get<double>() / (1024.0 * 1024.0) : 0;
}

}  // namespace

int main() {
  const RunResult headless = RunGame("headless");
  if (headless.ok) std::printf("peak_rss_mb_headless=%.1f\n", headless.peakMb);
  else std::printf("peak_rss_mb_headless=unavailable (the run failed)\n");
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf("peak_rss_mb_opengl=unavailable (no display)\n");
    return 0;
  }
  for (const char* driver : {"opengl", "software"}) {
    const RunResult r = RunGame(driver);
    if (!r.ok) {
      std::printf("peak_rss_mb_%s=unavailable (the run failed)\n", driver);
      continue;
    }
    std::printf("peak_rss_mb_%s=%.1f\n", driver, r.peakMb);
    std::printf("texture_mb_%s=%.1f\n", driver, Mb(r.textures, "textureBytes"));
    std::printf("text_texture_mb_%s=%.1f\n", driver, Mb(r.textures, "textBytes"));
    std::printf("kept_alpha_mb_%s=%.1f\n", driver, Mb(r.textures, "keptAlphaBytes"));
    if (r.textures.is_object() && r.textures.contains("largest"))
      for (const auto& t : r.textures["largest"])
        if (t.is_object() && t.contains("path") && t.contains("size"))
          std::printf("largest_texture_%s=%s %dx%d\n", driver, t["path"].get<std::string>().c_str(),
                      t["size"][0].get<int>(), t["size"][1].get<int>());
  }
  return 0;
}
