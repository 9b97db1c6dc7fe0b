/*
 * Hands the component types of level play to the registry it is given, one Add per type.
 * CompileLevel writes several of them into a scene by name (GameManager, CharacterManager,
 * HangingCharacter, ToggleSprite, SpriteFlasher), and the engine that builds the scene needs them
 * in its registry. The function keeps no state of its own; the registry holds the result.
 */
#include "level/level_components.h"

#include "audio/audio_controller.h"
#include "audio/theme_music.h"
#include "level/arrow.h"
#include "level/arrow_helper.h"
#include "level/arrow_teleport.h"
#include "level/auto_destroy.h"
#include "level/bird.h"
#include "level/bow_manager.h"
#include "level/bow_pose.h"
#include "level/cam_controller.h"
#include "level/character_manager.h"
#include "level/companion_bird.h"
#include "level/double_arrow_helper.h"
#include "level/explosion_2d.h"
#include "level/fixed_camera.h"
#include "level/flash_vfx.h"
#include "level/game_manager.h"
#include "level/gui_manager.h"
#include "level/hint_button.h"
#include "level/hanging_character.h"
#include "level/icicle.h"
#include "level/image_filled.h"
#include "level/indicator.h"
#include "level/level_auto_destroy.h"
#include "level/poolers_manager.h"
#include "level/rope_guard.h"
#include "level/sheep.h"
#include "level/shot_trail.h"
#include "level/sprite_flasher.h"
#include "level/sprites_auto_order.h"
#include "level/tnt_bomb.h"
#include "level/toggle_sprite.h"
#include "level/vfx_controller.h"
#include "level/scenery_prop.h"
#include "level/wind_mill.h"
#include "platform/core/component_registry.h"

namespace vellaby {

// A new level component needs both its header included above and an Add here. SpriteRenderer, the
// colliders, Rigidbody2D and HingeJoint2D, which compiled levels also use, are not added here, so
// a registry needs them from elsewhere before such a scene can be built.
void RegisterLevelComponents(ComponentRegistry& r) {
  r.Add<GameManager>();
  r.Add<BowManager>();
  r.Add<CharacterManager>();
  r.Add<BowPose>();
  r.Add<Arrow>();
  r.Add<ArrowTeleport>();
  r.Add<HangingCharacter>();
  r.Add<RopeGuard>();
  r.Add<GUIManager>();
  r.Add<ImageFilled>();
  r.Add<Indicator>();
  r.Add<ToggleSprite>();
  // Effects: camera shake, flashes, sorting and self-removal.
  r.Add<CamController>();
  r.Add<VfxController>();
  r.Add<FlashVfx>();
  r.Add<SpriteFlasher>();
  r.Add<SpritesAutoOrder>();
  r.Add<ShotTrail>();
  r.Add<HintButton>();
  r.Add<AutoDestroy>();
  r.Add<LevelAutoDestroy>();
  r.Add<FixedCamera>();
  r.Add<PoolersManager>();
  // Hazards, moving props and helper archers.
  r.Add<Bird>();
  r.Add<Sheep>();
  r.Add<TNTBomb>();
  r.Add<Icicle>();
  r.Add<Explosion2D>();
  r.Add<WindMill>();
  r.Add<SceneryProp>();
  r.Add<CompanionBird>();
  r.Add<ArrowHelper>();
  r.Add<DoubleArrowHelper>();
  // Long-lived helpers level play relies on.
  r.Add<AudioController>();
  r.Add<ThemeMusic>();
}

}  // namespace vellaby
