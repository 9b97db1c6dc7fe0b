#pragma once
// The headless fixture: an engine with every component registered, driven frame by frame with
// time advanced by hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/json.h"

namespace vellaby::test {

class HeadlessTest : public ::testing::Test {
 protected:
  /// Content comes from the test data folder unless a test names another.
  explicit HeadlessTest(std::string contentDir = VELLABY_TEST_DATA);

  /// Runs `n` frames of `dt` real seconds each.
  void Frames(int n, double dt = 1.0 / 60.0);
  void Frame(double dt = 1.0 / 60.0) { Frames(1, dt); }
  /// Runs frames until `seconds` of real time have passed.
  void RunFor(double seconds, double dt = 1.0 / 60.0);

  GameObject* Spawn(const std::string& name, GameObject* parent = nullptr) {
    return engine.world().Create(name, parent);
  }
  /// Loads a scene from JSON text, as if it were a file (written to a temporary folder).
  const Scene& LoadSceneJson(const std::string& json, LoadSceneMode mode = LoadSceneMode::Single);
  /// Writes a file under the temporary folder and returns its full path.
  std::string WriteTemp(const std::string& name, const std::string& text);
  std::string TempDir();

  LogCapture log;
  Engine engine;

 private:
  std::string tempDir_;
};

}  // namespace vellaby::test
