#pragma once
// Icicle: a spike of ice hanging still (a kinematic body) from a ledge or a ring. Arrows crack it
// ("Damage"); the hit that makes `hitsToBreak` snaps it off and it drops under gravity, straight
// down from where it hung. Falling, it cuts every rope it passes through (the character is
// rescued, as by an arrow) and shatters on the first solid thing it lands on, giving that thing
// "Damage": a character it lands on loses a life, a bomb goes off, another icicle is struck.
// Its states for the dump: "hanging", "cracked" (struck, not yet loose), "falling", "shattered".

#include <cstdint>
#include <set>

#include "platform/core/engine.h"
#include "platform/render/sprite.h"

namespace vellaby {

class Icicle : public Component {
  VELLABY_COMPONENT(Icicle)

 public:
  Icicle();

  /// Arrow hits it takes to snap off: 1 to kMaxHits.
  int hitsToBreak = 1;
  /// Shown once it is cracked and still hanging; the sprite stays as it is when left empty.
  Sprite crackedSprite;
  /// Left where it shatters (shards); none when left empty.
  Prefab ShatterFX;

  static constexpr int kMaxHits = 3;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnCollisionEnter2D(const Collision2D& c) override;
  void OnTriggerEnter2D(Collider2D* other) override;

  /// An arrow (or anything else that hurts) struck it.
  void Damage();
  bool falling() const { return falling_; }
  int hits() const { return hits_; }

 private:
  void Fall();
  void Shatter();

  int hits_ = 0;
  bool falling_ = false;
  bool shattered_ = false;
  /// Characters whose rope it has cut already (a rope is many pieces).
  std::set<int64_t> cut_;
};

}  // namespace vellaby
