#include "level/companion_bird.h"

#include <cmath>

#include "level/level_props.h"
#include "level/move_towards.h"

namespace vellaby {

void CompanionBird::Awake() {
  m_anim = gameObject()->GetComponent<Animator>();
  m_startingPos = transform().localPosition();
  LevelProps::Report(*this, "resting");
}

void CompanionBird::SetFlags(bool flyingUp, bool rest) {
  // The animator hears only changes: the flags are looked up by name.
  const bool changed = !m_reported || flyingUp != m_flyingUp || rest != m_rest;
  if (!changed) return;
  if (m_anim && (!m_reported || flyingUp != m_flyingUp)) m_anim->SetBool("FlyingUP", flyingUp);
  if (m_anim && (!m_reported || rest != m_rest)) m_anim->SetBool("Rest", rest);
  m_flyingUp = flyingUp;
  m_rest = rest;
  m_reported = true;
  LevelProps::Report(*this, rest ? "resting" : flyingUp ? "flying up" : "returning");
}

void CompanionBird::Update() {
  BowManager* bow = chac.Get();
  if (!bow) return;
  m_movingStep = std::fabs(bow->Distance()) * 5;
  bool flyingUp = m_flyingUp;
  bool rest = m_rest;
  Vec3 p = transform().localPosition();
  if (bow->IsFiring()) {
    // the shot is leaving: hold where it is
  } else if (bow->IsDragging()) {
    p = MoveTowards(p, {p.x, m_startingPos.y + m_movingStep, p.z}, moveSpeed);
    transform().SetLocalPosition(p);
    flyingUp = true;
    rest = false;
  } else {
    p = MoveTowards(p, {p.x, m_startingPos.y, m_startingPos.z}, kReturnStep);
    transform().SetLocalPosition(p);
    flyingUp = false;
    rest = false;
  }
  if (Vec2::Distance(p.xy(), m_startingPos.xy()) <= kRestDistance && !bow->IsDragging()) {
    rest = true;
    transform().SetLocalPosition(m_startingPos);
  }
  SetFlags(flyingUp, rest);
}

}  // namespace vellaby
