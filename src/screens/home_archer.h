#pragma once
// HomeArcher: the archer standing on the home screen wears the equipped skin, and changes as
// soon as the shop equips another one.

#include <vector>

#include "platform/render/sprite_renderer.h"

namespace vellaby {

struct HomeArcherLook {
  Sprite body, head, arm, bow;
  void Describe(Fields& f) {
    f("body", body);
    f("head", head);
    f("arm", arm);
    f("bow", bow);
  }
};

class HomeArcher : public Component {
  VELLABY_COMPONENT(HomeArcher)
 public:
  Ref<SpriteRenderer> body, head, arm, bow;
  /// One look per skin index.
  std::vector<HomeArcherLook> looks;

  void Describe(Fields& f) override;
  void Start() override { Wear(); }
  void Update() override;

 private:
  void Wear();
  int worn_ = -1;
};

}  // namespace vellaby
