/*
 * Cuts an outline into counter-clockwise convex pieces. SplitConvex removes repeated corners,
 * drops outlines without area, reverses clockwise ones, returns a small convex one whole and clips
 * ears off the rest until a triangle is left.
 */
#include "platform/physics/convex_split.h"

#include <algorithm>
#include <cmath>

namespace vellaby {
namespace {

// Positive when o, a, b turn left, negative when they turn right, 0 when they are in line.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool IsConvex(const std::vector<Vec2>& p) {
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i)
    if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0) return false;
  return true;
}

// The border counts as inside, so a corner lying on the cut blocks the ear.
bool InTriangle(Vec2 q, Vec2 a, Vec2 b, Vec2 c) {
  return Cross(a, b, q) >= 0 && Cross(b, c, q) >= 0 && Cross(c, a, q) >= 0;
}

}  // namespace

// The unit square gives 2 counter-clockwise and -2 clockwise.
float SignedArea2(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return a;
}

std::vector<std::vector<Vec2>> SplitConvex(std::vector<Vec2> p) {
  // Drop repeated corners; Box2D welds points closer than its slop anyway.
  std::vector<Vec2> clean;
  for (Vec2 v : p)
    if (clean.empty() || (v - clean.back()).SqrLength() > 1e-10f) clean.push_back(v);
  while (clean.size() > 1 && (clean.front() - clean.back()).SqrLength() <= 1e-10f) clean.pop_back();
  p = std::move(clean);
  if (p.size() < 3 || std::fabs(SignedArea2(p)) < 1e-8f) return {};
  if (SignedArea2(p) < 0) std::reverse(p.begin(), p.end());
  if (p.size() <= 8 && IsConvex(p)) return {p};

  std::vector<std::vector<Vec2>> out;
  std::vector<Vec2> rest = p;
  // Bounds the search: 9 corners get 81 tries, so an outline that yields no ear still ends.
  size_t guard = rest.size() * rest.size();
  size_t i = 0;
  while (rest.size() > 3 && guard-- > 0) {
    const size_t n = rest.size();
    Vec2 a = rest[(i + n - 1) % n], b = rest[i % n], c = rest[(i + 1) % n];
    // A reflex or straight corner cannot be an ear.
    bool ear = Cross(a, b, c) > 1e-9f;
    for (size_t k = 0; ear && k < n; ++k) {
      const Vec2& q = rest[k];
      if (k == (i + n - 1) % n || k == i % n || k == (i + 1) % n) continue;
      if (InTriangle(q, a, b, c)) ear = false;
    }
    if (ear) {
      out.push_back({a, b, c});
      rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i % n));
      i = 0;
    } else {
      ++i;
    }
  }
  if (rest.size() == 3 && Cross(rest[0], rest[1], rest[2]) > 1e-9f) out.push_back(rest);
  return out;
}

}  // namespace vellaby
