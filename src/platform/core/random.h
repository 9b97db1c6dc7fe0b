#pragma once
// The engine's random source: seeded, so a headless run with the same seed repeats exactly.

#include <cstdint>
#include <random>

namespace vellaby {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void Seed(uint64_t seed) { gen_.seed(seed); }
  /// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return minInclusive + static_cast<int>(gen_() % static_cast<uint64_t>(maxExclusive - minInclusive));
  }
  /// Float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive) {
    double u = static_cast<double>(gen_() >> 11) * (1.0 / 9007199254740991.0);
    return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * u);
  }
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937_64 gen_;
};

}  // namespace vellaby
