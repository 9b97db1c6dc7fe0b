/*
 * Provides inline arithmetic on small values that are passed by copy. Angles are in degrees at
 * every interface and become radians only inside Affine2. A matrix is built by Compose, chained
 * with *, undone by Inverse and split again by Decompose.
 */
#pragma once
// Small value types shared by the whole engine: vectors, colours, a 2D affine matrix.

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vellaby {

inline constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison per component, without tolerance; Approximately is the tolerant one for
  // floats.
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float SqrLength() const { return x * x + y * y; }
  Vec2 Normalized() const {
    float l = Length();
    // Vectors too short to have a reliable direction give zero instead of a division by almost
    // nothing.
    return l > 1e-6f ? Vec2{x / l, y / l} : Vec2{};
  }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: Vec2 widens like a point on the plane
  constexpr Vec2 xy() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  static constexpr Vec3 One() { return {1, 1, 1}; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace mathf {
inline float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// Wraps an angle in degrees into (-180, 180].
inline float WrapAngle(float deg) {
  // fmod keeps the sign and leaves less than one full turn, so a single correction is enough: 270
  // becomes -90, and -180 becomes 180.
  deg = std::fmod(deg, 360.0f);
  if (deg > 180.0f) deg -= 360.0f;
  if (deg <= -180.0f) deg += 360.0f;
  return deg;
}
// The tolerance grows with the larger value but never drops below 1e-6: about 0.001 around 1000,
// and 1e-6 near zero.
inline bool Approximately(float a, float b) {
  return std::fabs(a - b) <= std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
}  // namespace mathf

/// A 2D affine transform: columns (a, b) are the images of the x and y axes, t the translation.
struct Affine2 {
  Vec2 a{1, 0}, b{0, 1}, t{0, 0};

  // Scales first, then rotates, then moves. A 90 degree turn with scale (2, 1) gives a = (0, 2)
  // and b = (-1, 0).
  static Affine2 Compose(Vec2 pos, float rotDeg, Vec2 scale) {
    float c = std::cos(rotDeg * kDeg2Rad), s = std::sin(rotDeg * kDeg2Rad);
    return {{c * scale.x, s * scale.x}, {-s * scale.y, c * scale.y}, pos};
  }
  Affine2 operator*(const Affine2& o) const {
    // The right-hand transform acts first. Axes are directions and skip the translation; only o.t
    // is moved as a point.
    return {Apply(o.a), Apply(o.b), Transform(o.t)};
  }
  Vec2 Apply(Vec2 v) const { return a * v.x + b * v.y; }
  Vec2 Transform(Vec2 p) const { return Apply(p) + t; }
  // Negative when the transform mirrors, zero when it flattens the plane.
  float Det() const { return a.x * b.y - b.x * a.y; }
  Affine2 Inverse() const {
    float d = Det();
    // A flattened transform cannot be undone, so the identity is returned and callers get finite
    // numbers.
    if (std::fabs(d) < 1e-12f) return {};
    Affine2 r{{b.y / d, -a.y / d}, {-b.x / d, a.x / d}, {}};
    // Chosen so that the inverse maps t back to the origin.
    r.t = -r.Apply(t);
    return r;
  }
  /// Splits into rotation (degrees) and scale, with the y scale kept positive and any mirror
  /// carried by the x scale. Exact when there is no shear.
  void Decompose(float& rotDeg, Vec2& scale) const {
    float sy = b.Length();
    // Without a usable y axis the angle comes from the x axis, and the x scale is then never
    // negative.
    if (sy < 1e-12f) {
      rotDeg = std::atan2(a.y, a.x) * kRad2Deg;
      scale = {a.Length(), 0};
      return;
    }
    float c = b.y / sy, s = -b.x / sy;
    rotDeg = std::atan2(s, c) * kRad2Deg;
    // Measures the x axis along the rotated x direction, so a mirror makes it negative. A scale of
    // (1, -1) without rotation comes back as a half turn with scale (-1, 1), which is the same
    // matrix.
    scale = {a.x * c + a.y * s, sy};
  }
};

}  // namespace vellaby
