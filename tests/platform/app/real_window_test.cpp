// The game in a real window on a virtual X display: it opens where it was closed under a window
// manager, start after start, wholly on the display; F11 with no window manager fills the
// display with the picture letterboxed in the middle, where the pointer finds it; and the boxes
// that stop a start (another game holds the player's data, no scene to go to) end on SIGTERM
// and SIGINT; and the workshop answers a player's real pointer and keys.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <fmt/format.h>

#include "platform/core/json.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

class RealWindowTest : public ::testing::Test {
 protected:
  RealWindowTest() {
    dir = fs::temp_directory_path() /
          ("vellaby-window-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  ~RealWindowTest() override { fs::remove_all(dir); }

  /// The shell line that runs `game` (arguments after the binary) on a display of `screen`
  /// ("1280x800"), with openbox managing it when `managed`. The display is a local one of
  /// xvfb-run's own, gone when the command ends.
  std::string OnDisplay(const std::string& screen, bool managed, const std::string& game,
                        const std::string& content = VELLABY_SOURCE_CONTENT) {
    // In a sanitizer build the display's own libraries (D-Bus, the X and GL drivers) leave
    // allocations behind at exit that are none of the game's; the leak check is for headless runs.
    const std::string run = "ASAN_OPTIONS=${ASAN_OPTIONS}:detect_leaks=0 " + std::string(VELLABY_APP_BINARY) +
                            " --content " + content + " --data-dir " + (dir / "data").string() + " " + game;
    const std::string inner = managed ? "openbox --sm-disable >/dev/null 2>&1 & wm=$!; sleep 1; " + run +
                                            "; rc=$?; kill $wm; exit $rc"
                                      : run;
    return "xvfb-run -a -s '-screen 0 " + screen + "x24' sh -c '" + inner + "' 2>>" +
           (dir / "err.txt").string() + " >/dev/null";
  }
  Json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return Json::parse(in, nullptr, false);
  }
  void WriteWindowFile(const std::string& text) { std::ofstream(dir / "data" / "window.json") << text; }
  std::string Err() {
    std::ifstream in(dir / "err.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir;
};

TEST_F(RealWindowTest, UnderAWindowManagerTheWindowReopensWhereItWasClosed) {
  if (!Installed("xvfb-run") || !Installed("openbox")) GTEST_SKIP() << "needs xvfb-run and openbox (scripts/setup)";
  WriteWindowFile(R"({"width": 800, "height": 500, "x": 200, "y": 150, "fullscreen": false})");
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ASSERT_EQ(std::system(OnDisplay("1280x800", true, "--frames 40 --dump-state " + (dir / "d.json").string()).c_str()), 0) << Err();
    const Json w = ReadJson(dir / "d.json")["window"];
    ASSERT_TRUE(w.is_object()) << Err();
    ASSERT_GT(w["frame"]["top"].get<int>(), 0) << "openbox frames the window";
    EXPECT_EQ(w["x"], 200);
    EXPECT_EQ(w["y"], 150);
    const Json kept = ReadJson(dir / "data" / "window.json");
    EXPECT_EQ(kept["x"], 200) << "the client area is kept, not the frame";
    EXPECT_EQ(kept["y"], 150);
  }
  // A place whose bottom is off the display (as a window that walked would end): the frame and
  // all come back onto it.
  WriteWindowFile(R"({"width": 800, "height": 600, "x": 100, "y": 400, "fullscreen": false})");
  ASSERT_EQ(std::system(OnDisplay("1280x800", true, "--frames 40 --dump-state " + (dir / "d.json").string()).c_str()), 0) << Err();
  const Json w = ReadJson(dir / "d.json")["window"];
  const Json& frame = w["frame"];
  EXPECT_GE(w["y"].get<int>() - frame["top"].get<int>(), 0);
  EXPECT_LE(w["y"].get<int>() + w["height"].get<int>() + frame["bottom"].get<int>(), 800) << w.dump();
  EXPECT_EQ(w["height"], 600);
}

TEST_F(RealWindowTest, FullscreenWithoutAWindowManagerLetterboxesTheWholeDisplay) {
  if (!Installed("xvfb-run") || !Installed("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (scripts/setup)";
  // A player's F11 and click, through the display: the key switches the window, and a click where
  // the Play button shows on the display must press it.
  std::ofstream(dir / "play.sh") << "ASAN_OPTIONS=${ASAN_OPTIONS}:detect_leaks=0 " + std::string(VELLABY_APP_BINARY) +
                                        " --content " + VELLABY_SOURCE_CONTENT +
                                        " --data-dir " + (dir / "data").string() +
                                        " --frames 420 --screenshot " + (dir / "shot.png").string() +
                                        " --dump-state " + (dir / "d.json").string() +
                                        " & game=$!\n"
                                        "sleep 4; xdotool key F11; sleep 2\n"
                                        // The Play button's centre: (0.5, 0.42 up) of the 16:9 picture.
                                        "xdotool mousemove 640 588 click 1\n"
                                        "wait $game\n";
  const fs::path shot = dir / "shot.png";
  ASSERT_EQ(std::system(("xvfb-run -a -s '-screen 0 1280x1024x24' sh " + (dir / "play.sh").string() + " 2>>" +
                         (dir / "err.txt").string() + " >/dev/null")
                            .c_str()),
            0)
      << Err();
  const Json w = ReadJson(dir / "d.json")["window"];
  ASSERT_TRUE(w.is_object()) << Err();
  EXPECT_EQ(w["fullscreen"], true);
  EXPECT_EQ(w["drawableWidth"], 1280);
  EXPECT_EQ(w["drawableHeight"], 1024);
  EXPECT_EQ(w["screen"], Json::array({1280, 1024})) << "the game follows the drawable";
  EXPECT_EQ(w["viewport"], Json::array({0, 152, 1280, 720})) << "16:9, centred";
  EXPECT_NE(ReadJson(dir / "d.json")["dialogs"]["current"], nullptr) << "the click pressed Play: " << Err();

  // The picture: two bars of one colour, the same above and below, and the game between them.
  SDL_Surface* loaded = IMG_Load(shot.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_EQ(s->w, 1280);
  ASSERT_EQ(s->h, 1024);
  auto at = [&](int x, int y) {
    return *reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
  };
  const uint32_t bar = at(0, 0);
  int barRows = 0, pictureRowsDiffering = 0;
  for (int y = 0; y < 1024; ++y) {
    const bool inBar = y < 152 || y >= 872;
    bool allBar = true;
    for (int x = 0; x < 1280; x += 16) allBar = allBar && at(x, y) == bar;
    if (inBar) barRows += allBar;
    else pictureRowsDiffering += !allBar;
  }
  EXPECT_EQ(barRows, 1024 - 720) << "every bar row is the bar's colour, top and bottom";
  EXPECT_GT(pictureRowsDiffering, 700) << "the game fills the rows between the bars";
  SDL_FreeSurface(s);
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST_F(RealWindowTest, TheBoxesThatStopAStartEndOnSigtermAndSigint) {
  if (!Installed("xvfb-run")) GTEST_SKIP() << "needs xvfb-run (scripts/setup)";
  // This test holds the data folder as a running game would.
  int lock = ::open((dir / "data" / "vellaby.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  // Content whose build list has no main menu: the boot's error is a box in a window, too.
  const fs::path noMenu = dir / "no_menu";
  fs::create_directories(noMenu);
  for (const auto& entry : fs::directory_iterator(VELLABY_SOURCE_CONTENT))
    if (entry.path().filename() != "build.json") fs::create_symlink(entry.path(), noMenu / entry.path().filename());
  std::ofstream(noMenu / "build.json") << R"({"scenes": ["scenes/loading.json", "scenes/data_transfer.json"]})";
  struct Case {
    const char* name;
    int sig;
    std::string content;
    const char* line;  // what the game writes to the terminal as its box goes up
  };
  const Case cases[] = {
      {"another game holds the data, SIGTERM", SIGTERM, VELLABY_SOURCE_CONTENT, "is in use by another Vellaby process"},
      {"another game holds the data, SIGINT", SIGINT, VELLABY_SOURCE_CONTENT, "is in use by another Vellaby process"},
      {"no main menu to go to, SIGTERM", SIGTERM, noMenu.string(), "there is no scene with build index 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int sig = c.sig;
    if (c.content != VELLABY_SOURCE_CONTENT && lock >= 0) {
      ::close(lock);
      lock = -1;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Its own group, so that the signal reaches the game inside xvfb-run's shell.
      setpgid(0, 0);
      execl("/bin/sh", "sh", "-c", OnDisplay("1280x800", false, "--frames 600", c.content).c_str(), nullptr);
      _exit(127);
    }
    setpgid(child, child);
    // Wait until the game has said why it stops (its box goes up next): a busy machine may take
    // a while to start the display and the game.
    const std::size_t linesBefore = Occurrences(Err(), c.line);
    int status = 0;
    pid_t game = 0;
    const auto upBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < upBy &&
           (game == 0 || Occurrences(Err(), c.line) == linesBefore)) {
      ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the game ended before the signal: " << Err();
      // The game alone, by its process id: the display and the shell stay up, so only the
      // signal can end it.
      if (FILE* p = popen(("pgrep -g " + std::to_string(child) + " -x vellaby").c_str(), "r")) {
        if (fscanf(p, "%d", &game) != 1) game = 0;
        pclose(p);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_GT(game, 0) << Err();
    ASSERT_GT(Occurrences(Err(), c.line), linesBefore) << Err();
    // The message is up and waiting for a click: nothing ends the game by itself.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the game ended before the signal: " << Err();
    ASSERT_EQ(kill(game, sig), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (done == 0) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the message stayed up after the signal";
    }
  }
  if (lock >= 0) ::close(lock);
  EXPECT_NE(Err().find("is in use by another Vellaby process"), std::string::npos) << Err();
  EXPECT_NE(Err().find("error: scene not loaded: there is no scene with build index 2"), std::string::npos) << Err();
}

TEST_F(RealWindowTest, TheWorkshopTakesAPlayersRealMouseAndKeys) {
  if (!Installed("xvfb-run") || !Installed("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (scripts/setup)";
  // The committed workshop session, up to its undo, as a player's pointer and keys through the
  // display: into the workshop from the world map, a new level, two ropes dragged from the
  // palette, one moved and the move undone. Each step waits half as long again as the script
  // does, and the first for the menu to be up.
  WriteWindowFile(R"({"width": 1280, "height": 720, "x": 0, "y": 0, "fullscreen": false})");
  std::ifstream in(std::string(VELLABY_SOURCE_CONTENT) + "/replays/editor_build_level.json");
  const Json script = Json::parse(in);
  const std::map<std::string, std::string> keys{{"Alpha1", "1"}, {"Z", "z"}};
  std::string drive = "until grep -q 'scene loaded: MainMenu' " + (dir / "err.txt").string() +
                      "; do sleep 0.2; done; sleep 2\n";
  int prev = script["events"][0]["frame"].get<int>(), undoAt = -1;
  for (const Json& e : script["events"]) {
    const int frame = e["frame"].get<int>();
    if (undoAt >= 0) break;
    const std::string pointer = e.value("pointer", "");
    drive += pointer == "move" ? "sleep 0.03\n" : fmt::format("sleep {:.2f}\n", (frame - prev) * 1.5 / 60);
    prev = frame;
    if (!pointer.empty()) {
      drive += fmt::format("xdotool mousemove {} {}\n", std::lround(e["x"].get<double>() * 1280),
                           std::lround((1 - e["y"].get<double>()) * 720));
      if (pointer != "move") drive += "xdotool mouse" + pointer + " 1\n";
    } else {
      const std::string key = e["key"].get<std::string>();
      ASSERT_TRUE(keys.count(key)) << key;
      drive += "xdotool key " + keys.at(key) + "\n";
      if (key == "Z") undoAt = frame;
    }
  }
  ASSERT_GE(undoAt, 0) << "the session undoes a move";
  const fs::path state = dir / "d.json";
  std::ofstream(dir / "play.sh") << "ASAN_OPTIONS=${ASAN_OPTIONS}:detect_leaks=0 " + std::string(VELLABY_APP_BINARY) +
                                        " --content " + VELLABY_SOURCE_CONTENT + " --data-dir " +
                                        (dir / "data").string() + " --dump-state " + state.string() +
                                        " 2>>" + (dir / "err.txt").string() + " & game=$!\n" + drive +
                                        "sleep 1; kill -TERM $game; wait $game\n";
  ASSERT_EQ(std::system(("xvfb-run -a -s '-screen 0 1280x720x24' sh " + (dir / "play.sh").string() +
                         " >/dev/null 2>>" + (dir / "err.txt").string())
                            .c_str()),
            0)
      << Err();
  const Json d = ReadJson(state);
  ASSERT_TRUE(d.is_object()) << Err();
  const Json& e = d["editor"];
  EXPECT_TRUE(e["open"]) << e.dump();
  ASSERT_EQ(e["level"]["ropes"].size(), 2u) << e.dump();
  EXPECT_EQ(e["undoDepth"], 2) << "two placings; the move was undone";
  EXPECT_EQ(e["redoDepth"], 1);
  EXPECT_EQ(e["level"]["ropes"][1]["anchor"], Json::array({4.75, 2.75})) << "back where it was placed";
  EXPECT_EQ(e["problems"].size(), 0u) << e["problems"].dump();
}

}  // namespace
}  // namespace vellaby::test
