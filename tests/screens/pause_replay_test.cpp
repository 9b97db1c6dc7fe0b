// Through the game: a new player closes the first tutorial, opens the pause dialog with its
// button and leaves it with Escape. Showing the sliders must not touch the volumes: the saved
// music volume stays at the first run's 0.8 (showing the live 0.3 once set it to 0.3).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {

TEST(PauseReplay, OpeningAndClosingThePauseDialogKeepsTheMusicVolume) {
  const std::string dir = ::testing::TempDir() + "vellaby-pause-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  for (int frames : {250, 320}) {  // with the dialog up, and after it closed
    SCOPED_TRACE(frames);
    const HeadlessRun run = RunHeadless("--data-dir " + dir + "/data-" + std::to_string(frames) +
                                            " --scene 3 --frames " + std::to_string(frames) + " --input " +
                                            VELLABY_SOURCE_CONTENT + "/replays/pause_keeps_volume.json",
                                        dir + "/state.json");
    ASSERT_TRUE(run.Succeeded() && run.dumped) << run.Describe();
    const Json& d = run.state;
    EXPECT_EQ(d["dialogs"]["current"], frames == 250 ? Json("Pause") : Json(nullptr));
    EXPECT_FLOAT_EQ(d["save"]["musicVol"].get<float>(), 0.8f);
    EXPECT_FLOAT_EQ(d["save"]["soundVol"].get<float>(), 1.0f);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vellaby::test
