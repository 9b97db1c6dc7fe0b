/*
 * Compares the equipped skin id with the last one applied each frame, and swaps sprites only when
 * they differ.
 */
#include "screens/home_archer.h"

#include "progress/game_data.h"

namespace vellaby {

void HomeArcher::Describe(Fields& f) {
  f("body", body);
  f("head", head);
  f("arm", arm);
  f("bow", bow);
  f("looks", looks);
}

void HomeArcher::Update() {
  if (GameData::Ins()->prefData.curSkinId != worn_) Wear();
}

void HomeArcher::Wear() {
  // Stored before the range check, so an id without a look is not retried every frame and the
  // sprites stay as they are.
  worn_ = GameData::Ins()->prefData.curSkinId;
  if (worn_ < 0 || worn_ >= static_cast<int>(looks.size())) return;
  const HomeArcherLook& look = looks[static_cast<size_t>(worn_)];
  const std::pair<SpriteRenderer*, const Sprite*> parts[] = {
      {body.Get(), &look.body}, {head.Get(), &look.head}, {arm.Get(), &look.arm}, {bow.Get(), &look.bow}};
  for (auto [r, s] : parts)
    if (r && *s) r->sprite = *s;
}

}  // namespace vellaby
