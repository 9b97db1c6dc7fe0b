#pragma once
// What a shot of the bow does, worked out on paper: where the arrow leaves the bow for an aim,
// how fast for a pull, and the flight under gravity until it meets a rope piece, a wall or the
// ground. The checker asks it whether a rope can be reached at all; the solver aims with it
// before the real simulation refines the shot. It leaves out what the flight meets on the way
// that is not a wall or a platform (other characters, props), so it errs towards "reachable".

#include <optional>
#include <vector>

#include "level/level_description.h"

namespace vellaby {

struct ShotModel {
  // The bow as the archer prefab and BowManager set it up.
  float arrowForce = 1800;    // BowManager.arrowForce
  float arrowMass = 0.7f;     // the arrow's Rigidbody2D
  float fixedStep = 0.02f;    // the force acts for one physics step
  float gravity = -9.81f;
  float maxPull = 0.5f;       // the force's cap on the pull
  float minPull = 0.1f;       // a shorter pull does not shoot
  float dragDistanceScale = 1.5f;
  float groundY = -4.2f;

  /// Launch speed in units per second for a pull (BowManager.distance).
  float Speed(float pull) const;
  /// Where the arrow leaves the bow for an aim in degrees (0 to the right, up positive).
  Vec2 LaunchPoint(Vec2 archerFeet, float aimDegrees) const;
  /// The drag that makes a pull: its length as a fraction of the window.
  float DragLength(float pull) const { return pull / dragDistanceScale; }
};

/// What a flight meets first.
struct FlightEnd {
  int rope = -1;     // index into the level's ropes, or -1
  int segment = -1;  // the piece of that rope
  bool blocked = false;  // a wall or platform, or the ground
  float time = 0;    // seconds of flight
};

/// Traces one shot across the level. `cut` marks ropes already cut (their pieces are skipped).
FlightEnd TraceShot(const ShotModel& m, const LevelDesc& level, float aimDegrees, float pull,
                    const std::vector<bool>& cut = {});

/// The aims (degrees) that would carry the arrow, at `pull`, through `target`, ignoring walls:
/// none, one, or the flat and the lobbed one.
std::vector<float> AimsThrough(const ShotModel& m, Vec2 archerFeet, Vec2 target, float pull);

}  // namespace vellaby
