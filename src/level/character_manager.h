#pragma once

#include <vector>

#include "level/bow_manager.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"

namespace vellaby {

class CharacterManager : public Component {
  VELLABY_COMPONENT(CharacterManager)

 public:
  std::vector<Ref<BowManager>> characters;

  void Describe(Fields& f) override { f("characters", characters); }
  void Start() override;
  /// Plays the archer at `index`, or the first one when the level has none there.
  void ActivateChac(int index);
};

}  // namespace vellaby
