/*
 * Models a shot with plain projectile arithmetic. Speed and LaunchPoint give the starting state,
 * TraceShot steps it through boxes built from the level, and AimsThrough solves the reverse
 * problem, from a target back to the aim.
 */
#include "level/shot_model.h"

#include <cmath>

namespace vellaby {

namespace {
constexpr float kDeg = 3.14159265f / 180.0f;
}

float ShotModel::Speed(float pull) const {
  const float p = std::fmin(std::fmax(pull, 0.0f), maxPull);
  // Force over mass times one step gives the speed: the full pull of 0.5 with the default values
  // makes 0.5 * 1800 / 0.7 * 0.02, about 25.7 units per second.
  return p * arrowForce / arrowMass * fixedStep;
}

Vec2 ShotModel::LaunchPoint(Vec2 feet, float aim) const {
  // The bow hand at (0.06, 0.76) of the archer turns by the aim; the arrow sits at (0.795, 0.10)
  // of the hand. The archer is drawn at 1.25.
  const float c = std::cos(aim * kDeg), s = std::sin(aim * kDeg);
  // At aim 0 this is simply (0.795, 0.10), which puts the launch point k * (0.855, 0.86) from the
  // feet.
  const float hx = 0.795f * c - 0.10f * s, hy = 0.795f * s + 0.10f * c;
  const float k = static_cast<float>(kCharacterScale);
  return feet + Vec2{k * (0.06f + hx), k * (0.76f + hy)};
}

FlightEnd TraceShot(const ShotModel& m, const LevelDesc& level, float aim, float pull,
                    const std::vector<bool>& cut) {
  FlightEnd end;
  std::vector<RopeGeometry> ropes;
  for (const RopeDesc& r : level.ropes) ropes.push_back(GeometryOf(r));
  std::vector<Box> solid;
  for (const WallDesc& w : level.walls) solid.push_back(BoxOf(w));
  for (const PlatformDesc& p : level.platforms) solid.push_back(BoxOf(p));
  Vec2 p = m.LaunchPoint(level.archer, aim);
  const float v = m.Speed(pull);
  Vec2 vel{v * std::cos(aim * kDeg), v * std::sin(aim * kDeg)};
  const float dt = 0.004f;
  for (float t = 0; t < 4.0f; t += dt) {
    for (size_t i = 0; i < ropes.size(); ++i) {
      // `cut` may be shorter than the rope list; ropes past its end count as uncut.
      if (i < cut.size() && cut[i]) continue;
      const RopeGeometry& g = ropes[i];
      for (size_t k = 0; k < g.segmentCentres.size(); ++k) {
        Vec2 d = p - g.segmentCentres[k];
        // The arrow is long and thin; an arrow head within its half-length counts.
        if (std::fabs(d.x) <= g.segmentHalfWidth + 0.1f && std::fabs(d.y) <= g.segmentHalfLength) {
          end.rope = static_cast<int>(i);
          end.segment = static_cast<int>(k);
          end.time = t;
          return end;
        }
      }
    }
    // Ropes are tested before solids, so a rope piece overlapping a wall still counts as hit.
    for (const Box& b : solid)
      if (b.Contains(p)) {
        end.blocked = true;
        end.time = t;
        return end;
      }
    if (p.y < m.groundY || std::fabs(p.x) > 14) {
      end.blocked = true;
      end.time = t;
      return end;
    }
    // At 25.7 units per second one step covers about 0.1 units, which bounds how thin a box can be
    // and still be noticed.
    p = p + vel * dt;
    vel.y += m.gravity * dt;
  }
  end.blocked = true;
  return end;
}

std::vector<float> AimsThrough(const ShotModel& m, Vec2 feet, Vec2 target, float pull) {
  // The launch point moves a little with the aim; two rounds of fixing it are plenty.
  std::vector<float> out;
  const float v = m.Speed(pull), g = -m.gravity;
  for (int branch = 0; branch < 2; ++branch) {
    float aim = 0;
    bool ok = true;
    // The first round solves from the launch point at aim 0, the later ones from the point that
    // the previous answer gives.
    for (int round = 0; round < 3 && ok; ++round) {
      Vec2 d = target - m.LaunchPoint(feet, aim);
      const float disc = v * v * v * v - g * (g * d.x * d.x + 2 * d.y * v * v);
      // A negative value means the target is out of reach at this speed; a target straight above
      // or below would divide by almost zero.
      if (disc < 0 || std::fabs(d.x) < 1e-4f) {
        ok = false;
        break;
      }
      const float root = std::sqrt(disc);
      // Branch 0 takes the smaller root, the flat shot, and branch 1 the larger, the lob.
      const float tanA = (v * v + (branch ? root : -root)) / (g * d.x);
      aim = std::atan(tanA) / kDeg;
      // atan only covers -90 to 90 degrees, so a target to the left needs a half turn: -10 becomes
      // 170, left and upwards.
      if (d.x < 0) aim += 180;
    }
    if (ok) out.push_back(aim);
  }
  return out;
}

}  // namespace vellaby
