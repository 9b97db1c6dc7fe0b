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
  const float halfH = cam ? cam->orthographicSize : 5.4f;
  const float halfW = halfH * kDesignWidth / kDesignHeight;
  return std::fabs(at.x - eye.x) > halfW + kPastTheView || at.y < eye.y - halfH - kPastTheView;
}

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

void ShotTrail::Follow(Arrow* arrow) {
  m_points.clear();
  m_arrow = Ref<Arrow>(arrow);
  if (arrow) {
    const Vec3 at = arrow->transform().position();
    Add({at.x, at.y});
  }
  ShowDots();
}

void ShotTrail::LateUpdate() {
  Arrow* arrow = m_arrow.Get();
  if (!arrow) {
    m_arrow = {};
    return;
  }
  const Vec3 at3 = arrow->transform().position();
  const Vec2 at{at3.x, at3.y};
  const bool flying = arrow->isFiring && arrow->enabled();
  const Vec2 last = m_points.empty() ? at : m_points.back();
  const float dx = at.x - last.x, dy = at.y - last.y;
  const float flown = std::sqrt(dx * dx + dy * dy);
  // A fast arrow covers several dots in one frame: lay them along the straight piece it flew.
  if (flown >= spacing && spacing > 0) {
    const int n = static_cast<int>(flown / spacing);
    for (int i = 1; i <= n && static_cast<int>(m_points.size()) < maxPoints; ++i) {
      const float t = spacing * static_cast<float>(i) / flown;
      Add({last.x + dx * t, last.y + dy * t});
    }
    ShowDots();
  }
  if (!flying || static_cast<int>(m_points.size()) >= maxPoints || GoneFromView(at)) m_arrow = {};
}

void ShotTrail::Add(Vec2 p) { m_points.push_back(p); }

void ShotTrail::RefreshVisible() {
  m_visible = Prefs::IsShotTrailOn();
  ShowDots();
}

void ShotTrail::ShowDots() {
  const size_t shown = m_visible ? m_points.size() : 0;
  while (m_dots.size() < shown) {
    GameObject* obj = CreateObject("dot" + std::to_string(m_dots.size()), gameObject());
    obj->AddComponent<SpriteRenderer>([this](SpriteRenderer& r) {
      r.sprite = dot;
      r.color = color;
      r.sortingOrder = sortingOrder;
    });
    m_dots.emplace_back(obj);
  }
  for (size_t i = 0; i < m_dots.size(); ++i) {
    GameObject* obj = m_dots[i].Get();
    if (!obj) continue;
    const bool on = i < shown;
    if (on) obj->transform().SetPosition({m_points[i].x, m_points[i].y, 0});
    if (obj->activeSelf() != on) obj->SetActive(on);
  }
}

bool ShotTrail::following() const { return m_arrow.Get() != nullptr; }

ShotTrail* ShotTrail::InScene() { return FindObjectOfType<ShotTrail>(); }

Json ShotTrail::DumpMember() {
  Json j;
  Json points = Json::array();
  ShotTrail* trail = InScene();
  if (trail)
    for (Vec2 p : trail->m_points) points.push_back(Json::array({Rounded(p.x), Rounded(p.y)}));
  j["points"] = std::move(points);
  j["visible"] = trail && trail->m_visible;
  return j;
}

}  // namespace vellaby
