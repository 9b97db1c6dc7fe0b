#include "level/level_components.h"

#include "audio/audio_controller.h"
#include "level/arrow.h"
#include "level/bow.h"
#include "level/bow_pose.h"
#include "level/hanging_character.h"
#include "level/level_controller.h"
#include "level/level_hud.h"
#include "level/toggle_sprite.h"
#include "platform/core/component_registry.h"
#include "services/mediation_ads.h"

namespace vellaby {

void RegisterLevelComponents(ComponentRegistry& r) {
  r.Add<GameManager>();
  r.Add<BowManager>();
  r.Add<CharacterManager>();
  r.Add<BowPose>();
  r.Add<Arrow>();
  r.Add<ArrowTeleport>();
  r.Add<HangingCharacter>();
  r.Add<RopeInvi>();
  r.Add<GUIManager>();
  r.Add<ImageFilled>();
  r.Add<Indicator>();
  r.Add<ToggleSprite>();
  // Long-lived helpers level play relies on.
  r.Add<AudioController>();
  r.Add<MediationAds>();
}

}  // namespace vellaby
