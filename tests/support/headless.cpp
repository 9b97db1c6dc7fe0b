/*
 * Builds an engine for a test and advances it only when the test asks. Components are registered
 * in the constructor, before a test can load a scene that uses them. JSON scenes go through a real
 * file in the fixture's temporary folder, so the engine loads them by its file path.
 */
#include "support/headless.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "sim/components.h"

namespace vellaby::test {
namespace fs = std::filesystem;

namespace {
EngineOptions Options(const std::string& content) {
  EngineOptions o;
  o.contentDir = content;
  return o;
}
}  // namespace

HeadlessTest::HeadlessTest(std::string contentDir) : engine(Options(contentDir)) {
  RegisterComponents(engine.registry());
}

void HeadlessTest::Frames(int n, double dt) {
  for (int i = 0; i < n; ++i) engine.Frame(dt);
}

void HeadlessTest::RunFor(double seconds, double dt) {
  // Adding 0.5 rounds to the nearest frame, so a quotient just under 60 still gives 60. With dt
  // 0.1, 0.25 seconds gives 3 frames and 0.12 gives 1.
  int n = static_cast<int>(seconds / dt + 0.5);
  Frames(n, dt);
}

std::string HeadlessTest::TempDir() {
  if (tempDir_.empty()) {
    std::random_device rd;
    auto info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "test";
    // Parameterised tests have slashes in their names, which would otherwise split the folder name
    // into nested folders.
    for (auto& c : name)
      if (c == '/') c = '_';
    tempDir_ = (fs::temp_directory_path() / ("vellaby-test-" + name + "-" + std::to_string(rd())))
                   .string();
    fs::create_directories(tempDir_);
  }
  return tempDir_;
}

std::string HeadlessTest::WriteTemp(const std::string& name, const std::string& text) {
  fs::path p = fs::path(TempDir()) / name;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

const Scene& HeadlessTest::LoadSceneJson(const std::string& json, LoadSceneMode mode) {
  // Shared by every test in the process, so a second load writes scene2.json and leaves
  // scene1.json as it was.
  static int n = 0;
  return engine.scenes().LoadSceneFileNow(WriteTemp("scene" + std::to_string(++n) + ".json", json),
                                          mode);
}

}  // namespace vellaby::test
