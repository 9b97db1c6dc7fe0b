// The workshop's shared levels panel played by the game itself: the committed script goes from
// the home screen to the workshop and opens the panel. A headless run has no account (and no
// network to reach one), so the panel says why it lists nothing and the workshop goes on with
// files alone; listing, checking and proving against a database are in tests/services/shared_browse_test.cpp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

TEST(SharedBrowseReplay, ThePanelOpensFromTheWorkshopAndSaysWhyItListsNothing) {
  const fs::path dir = fs::temp_directory_path() / ("vellaby-shared-replay-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const std::string script = std::string(VELLABY_SOURCE_CONTENT) + "/replays/workshop_shared_browse.json";
  const Json d = HeadlessState("--data-dir " + (dir / "data").string() + " --input " + script + " --frames 520",
                               dir / "state.json");
  const Json& shared = d["shared"];
  EXPECT_EQ(shared["open"], true) << shared.dump();
  EXPECT_EQ(shared["state"], "refused");
  EXPECT_FALSE(shared["message"].get<std::string>().empty());
  EXPECT_TRUE(shared["entries"].empty());
  EXPECT_EQ(shared["share"]["state"], "none");
  EXPECT_EQ(d["editor"]["open"], false) << "still the workshop, not the editor";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vellaby::test
