// The golden file's update mode rewrites what differs and still fails the run: a rewrite must be
// reviewed before it is committed, never pass for a comparison.
#include "platform/golden_file.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

// Runs GoldenFile::Check against a scratch file, with updating on and off, and compares both the
// failures it reports and the file's text afterwards. Check reports through gtest itself, so
// Failures intercepts those results to keep them from failing the test that expects them. Each
// test sets or clears the update variable before its first Check, because the mode is read from
// the environment.
class GoldenFileTest : public ::testing::Test {
 protected:
  GoldenFileTest() {
    path_ = fs::temp_directory_path() / ("vellaby-golden-file-" + std::to_string(getpid()) + ".golden");
    std::ofstream(path_) << "# values\nkept = 1\nchanged = 2\n";
  }
  ~GoldenFileTest() override {
    // The environment outlives the fixture; left set, the variable would put later golden checks
    // in this process into update mode.
    unsetenv("VELLABY_UPDATE_GOLDEN");
    fs::remove(path_);
  }
  /// The failures `check` reports, in order.
  template <class F>
  std::vector<std::string> Failures(F check) {
    ::testing::TestPartResultArray results;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      // Only failures raised on this thread are intercepted. The reporter goes at the end of this
      // block, so the test's own assertions are reported normally again.
      check();
    }
    std::vector<std::string> out;
    for (int i = 0; i < results.size(); ++i) out.emplace_back(results.GetTestPartResult(i).message());
    return out;
  }
  std::string Text() const {
    std::ifstream in(path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path path_;
};

TEST_F(GoldenFileTest, UpdatingRewritesWhatDiffersAndStillFails) {
  setenv("VELLABY_UPDATE_GOLDEN", "1", 1);
  GoldenFile golden(path_.string());
  EXPECT_TRUE(Failures([&] { golden.Check("kept", "1"); }).empty()) << "a value that matches passes";

  std::vector<std::string> f = Failures([&] { golden.Check("changed", "3"); });
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NE(f[0].find("rewritten"), std::string::npos) << f[0];
  EXPECT_NE(f[0].find("reviewed"), std::string::npos) << f[0];

  f = Failures([&] { golden.Check("added", "4"); });
  ASSERT_EQ(f.size(), 1u) << "a new line is a rewrite too";
  EXPECT_NE(f[0].find("rewritten"), std::string::npos) << f[0];

  // Each save writes all the lines held in memory, so the comment and the order survive and the
  // new key lands at the end.
  EXPECT_EQ(Text(), "# values\nkept = 1\nchanged = 3\nadded = 4\n");
}

TEST_F(GoldenFileTest, ComparingLeavesTheFileAsItWas) {
  // The run itself may have been started with the variable set.
  unsetenv("VELLABY_UPDATE_GOLDEN");
  GoldenFile golden(path_.string());
  // A differing value and an absent key take separate branches in Check; neither may save when not
  // updating.
  EXPECT_EQ(Failures([&] { golden.Check("changed", "3"); }).size(), 1u);
  EXPECT_EQ(Failures([&] { golden.Check("missing", "5"); }).size(), 1u);
  EXPECT_EQ(Text(), "# values\nkept = 1\nchanged = 2\n");
}

}  // namespace
}  // namespace vellaby::test
