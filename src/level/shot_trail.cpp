/*
 * Follow starts a recording, LateUpdate extends points_ while arrow_ is set, and ShowDots makes
 * the dot objects match points_. Dropping arrow_ ends the recording but leaves the points, which
 * stay until the next Follow. Visibility affects only ShowDots, so RefreshVisible can bring up a
 * flight recorded while hidden.
 */
#include "level/shot_trail.h"

#include <cmath>

#include "level/arrow.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/render/sprite_renderer.h"
#include "progress/prefs.h"

namespace vellaby {

namespace {
// An arrow this far past the sides or the bottom of the view is gone for the player; above the
// top it is still recorded, as a lob comes back down.
constexpr float kPastTheView = 1.0f;

bool GoneFromView(Vec2 at) {
  const Camera* cam = Camera::main();
  const Vec3 eye = cam ? cam->transform().position() : Vec3{};
  // Without a main camera the view is taken as centred on the origin with a half height of 5.4.
  const float halfH = cam ? cam->orthographicSize : 5.4f;
  const float halfW = halfH * kDesignWidth / kDesignHeight;
  return std::fabs(at.x - eye.x) > halfW + kPastTheView || at.y < eye.y - halfH - kPastTheView;
}

// Three decimals, worked out in double so the dump shows 0.3 and not the float's longer expansion.
double Rounded(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }
}  // namespace

void ShotTrail::Describe(Fields& f) {
  f("dot", dot);
  f("color", color);
  f("sortingOrder", sortingOrder);
  f("spacing", spacing);
  f("maxPoints", maxPoints);
}

void ShotTrail::OnEnable() { RefreshVisible(); }

// The launch position becomes the first point, from which spacing is measured. A null arrow just
// empties the trail.
void ShotTrail::Follow(Arrow* arrow) {
  points_.clear();
  arrow_ = Ref<Arrow>(arrow);
  if (arrow) {
    const Vec3 at = arrow->transform().position();
    Add({at.x, at.y});
  }
  ShowDots();
}

void ShotTrail::LateUpdate() {
  Arrow* arrow = arrow_.Get();
  if (!arrow) {
    // The arrow no longer exists, so there is no position to take; the points laid so far are
    // kept.
    arrow_ = {};
    return;
  }
  const Vec3 at3 = arrow->transform().position();
  const Vec2 at{at3.x, at3.y};
  const bool flying = arrow->isFiring && arrow->enabled();
  const Vec2 last = points_.empty() ? at : points_.back();
  const float dx = at.x - last.x, dy = at.y - last.y;
  const float flown = std::sqrt(dx * dx + dy * dy);
  // A fast arrow covers several dots in one frame: lay them along the straight piece it flew.
  if (flown >= spacing && spacing > 0) {
    // With spacing 0.3 and 1.0 flown, n is 3 and dots land at 0.3, 0.6 and 0.9. The remaining 0.1
    // is not lost, as the next frame measures from the last dot.
    const int n = static_cast<int>(flown / spacing);
    for (int i = 1; i <= n && static_cast<int>(points_.size()) < maxPoints; ++i) {
      const float t = spacing * static_cast<float>(i) / flown;
      Add({last.x + dx * t, last.y + dy * t});
    }
    ShowDots();
  }
  // Tested after the dots are laid, so the stretch flown up to the stop or the edge of the view is
  // still recorded.
  if (!flying || static_cast<int>(points_.size()) >= maxPoints || GoneFromView(at)) arrow_ = {};
}

void ShotTrail::Add(Vec2 p) { points_.push_back(p); }

void ShotTrail::RefreshVisible() {
  visible_ = Prefs::IsShotTrailOn();
  ShowDots();
}

void ShotTrail::ShowDots() {
  const size_t shown = visible_ ? points_.size() : 0;
  // Dot objects are added only when there are too few and are reused by later shots; a hidden
  // trail creates none.
  while (dots_.size() < shown) {
    GameObject* obj = CreateObject("dot" + std::to_string(dots_.size()), gameObject());
    obj->AddComponent<SpriteRenderer>([this](SpriteRenderer& r) {
      r.sprite = dot;
      r.color = color;
      r.sortingOrder = sortingOrder;
    });
    dots_.emplace_back(obj);
  }
  for (size_t i = 0; i < dots_.size(); ++i) {
    GameObject* obj = dots_[i].Get();
    if (!obj) continue;
    // Dots beyond the current count, left from a longer flight or a trail now hidden, are switched
    // off rather than destroyed.
    const bool on = i < shown;
    if (on) obj->transform().SetPosition({points_[i].x, points_[i].y, 0});
    if (obj->activeSelf() != on) obj->SetActive(on);
  }
}

bool ShotTrail::following() const { return arrow_.Get() != nullptr; }

ShotTrail* ShotTrail::InScene() { return FindObjectOfType<ShotTrail>(); }

Json ShotTrail::DumpMember() {
  Json j;
  Json points = Json::array();
  ShotTrail* trail = InScene();
  // A scene without a trail still gives an empty list and visible false, so the dump keeps its
  // shape.
  if (trail)
    for (Vec2 p : trail->points_) points.push_back(Json::array({Rounded(p.x), Rounded(p.y)}));
  j["points"] = std::move(points);
  j["visible"] = trail && trail->visible_;
  return j;
}

}  // namespace vellaby
