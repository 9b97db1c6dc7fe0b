/*
 * Compares the equipped skin with the last one worn on each update and changes the sprites only
 * when they differ.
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
  if (GameData::Ins()->prefData.curSkinId != m_worn) Wear();
}

void HomeArcher::Wear() {
  // Stored before the range check, so a skin without a look is tried once rather than every frame,
  // and the old sprites stay on.
  m_worn = GameData::Ins()->prefData.curSkinId;
  if (m_worn < 0 || m_worn >= static_cast<int>(looks.size())) return;
  const HomeArcherLook& look = looks[static_cast<size_t>(m_worn)];
  const std::pair<SpriteRenderer*, const Sprite*> parts[] = {
      {body.Get(), &look.body}, {head.Get(), &look.head}, {arm.Get(), &look.arm}, {bow.Get(), &look.bow}};
  for (auto [r, s] : parts)
    if (r && *s) r->sprite = *s;
}

}  // namespace vellaby
