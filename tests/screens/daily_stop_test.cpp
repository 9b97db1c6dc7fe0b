// The day's level is made on a worker while the game runs; a game told to end (SIGTERM from the
// desktop, SIGINT from a terminal) in a real window ends promptly even while that search is
// going on: the search gives up between two simulations, its worker is joined, nothing half
// made is cached, and the date is not taken for one without a level.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DailyStop, ASignalEndsTheGameWhileTheDaysLevelIsBeingMade) {
  if (!Installed("xvfb-run")) GTEST_SKIP() << "needs xvfb-run (scripts/setup)";
  struct Case {
    const char* name;
    int sig;
  } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::temp_directory_path() / ("vellaby-daily-stop-" + std::to_string(getpid()) + "-" + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const fs::path err = dir / "err.txt", pidFile = dir / "pid", log = dir / "data" / "vellaby.log";
    // A date no run has cached: the level is made from the start. The shell writes its process
    // id and becomes the game, so the signal goes to the game alone, as a terminal's would (a
    // game started in the background of a shell would ignore SIGINT).
    const std::string inner = "export ASAN_OPTIONS=${ASAN_OPTIONS}:detect_leaks=0; echo $$ > " + pidFile.string() +
                              "; exec " + std::string(VELLABY_APP_BINARY) + " --content " + VELLABY_SOURCE_CONTENT +
                              " --data-dir " + (dir / "data").string() + " --date 2031-05-05 --frames 100000 2>>" +
                              err.string() + " >/dev/null";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setpgid(0, 0);
      execl("/bin/sh", "sh", "-c", ("xvfb-run -a -s '-screen 0 1280x800x24' sh -c '" + inner + "' >/dev/null 2>&1").c_str(),
            nullptr);
      _exit(127);
    }
    setpgid(child, child);
    int status = 0;
    // Up, and the search under way (a loaded machine may take a while to start the display).
    const auto upBy = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < upBy &&
           Read(log).find("daily: making 2031-05-05 in the background") == std::string::npos) {
      ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the game ended before the signal: " << Read(err);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(Read(log).find("daily: making 2031-05-05"), std::string::npos) << Read(err);
    const pid_t gamePid = std::stoi(Read(pidFile));
    ASSERT_GT(gamePid, 0);
    ASSERT_EQ(kill(gamePid, c.sig), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (done == 0) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the game was still running 15 s after the signal: " << Read(err);
      fs::remove_all(dir);
      continue;
    }
    // The log file has every line (a search quiets standard error while it runs).
    const std::string text = Read(log);
    if (text.find("daily: 2031-05-05 made from") != std::string::npos) {
      // The search won before the signal came: the ending was prompt, but nothing was stopped.
      fs::remove_all(dir);
      continue;
    }
    EXPECT_NE(text.find("daily: stopped making 2031-05-05"), std::string::npos) << text;
    EXPECT_EQ(text.find("daily: 2031-05-05: "), std::string::npos) << "a stopped search is no verdict: " << text;
    EXPECT_FALSE(fs::exists(dir / "data" / "daily" / "2031-05-05.json")) << "nothing half made is cached";
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace vellaby::test
