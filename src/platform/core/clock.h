#pragma once
// One clock for the engine, sampled once per frame: game time (scaled) and real time, and the
// fixed-step accumulator that paces physics.

#include <cstdint>

namespace vellaby {

class Clock {
 public:
  /// Game-time step of this frame in seconds; inside a fixed step, the fixed step.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  /// Game seconds since start (stands still at time scale 0).
  double time() const { return time_; }
  /// Real seconds since start.
  double unscaledTime() const { return unscaledTime_; }
  float timeScale() const { return timeScale_; }
  /// Negative scales are taken as 0.
  void SetTimeScale(float s) { timeScale_ = s > 0 ? s : 0; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float s) { if (s > 0) fixedDeltaTime_ = s; }
  /// Game time one frame may advance at most, so a stall does not become a leap.
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void SetMaximumDeltaTime(float s) { if (s > 0) maximumDeltaTime_ = s; }
  int maxFixedStepsPerFrame() const { return maxFixedSteps_; }
  void SetMaxFixedStepsPerFrame(int n) { if (n > 0) maxFixedSteps_ = n; }
  uint64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  /// Starts a frame that took `realSeconds` of real time.
  void BeginFrame(double realSeconds);
  /// How many fixed steps this frame runs; takes them out of the accumulator. Past the cap the
  /// remainder is dropped, so a slow frame does not snowball.
  int TakeFixedSteps();
  void SetInFixedStep(bool v) { inFixedStep_ = v; }
  /// Game time waiting for the next fixed step; a run replaying another's frames starts its
  /// level at the same point between two steps.
  double accumulated() const { return accumulator_; }
  void SetAccumulated(double seconds) { accumulator_ = seconds > 0 ? seconds : 0; }

 private:
  float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  double time_ = 0, unscaledTime_ = 0;
  float timeScale_ = 1;
  float fixedDeltaTime_ = 0.02f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  int maxFixedSteps_ = 8;
  double accumulator_ = 0;
  uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace vellaby
