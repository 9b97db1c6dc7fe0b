#include "platform/core/clock.h"

#include <algorithm>

namespace vellaby {

void Clock::BeginFrame(double realSeconds) {
  realSeconds = std::max(0.0, realSeconds);
  ++frameCount_;
  unscaledDeltaTime_ = static_cast<float>(realSeconds);
  unscaledTime_ += realSeconds;
  double game = std::min(realSeconds, static_cast<double>(maximumDeltaTime_)) * timeScale_;
  deltaTime_ = static_cast<float>(game);
  time_ += game;
  accumulator_ += game;
}

int Clock::TakeFixedSteps() {
  // A hair of tolerance so 0.02 s frames give exactly one step despite rounding.
  const double step = fixedDeltaTime_;
  int n = 0;
  while (accumulator_ + 1e-9 >= step && n < maxFixedSteps_) {
    accumulator_ -= step;
    ++n;
  }
  if (accumulator_ >= step) accumulator_ = 0;
  if (accumulator_ < 0) accumulator_ = 0;
  return n;
}

}  // namespace vellaby
