/*
 * Runs a find-or-create step per service type, so one the loaded scene already registered keeps
 * its content.
 */
#include "app/bare_services.h"

#include "audio/audio_controller.h"
#include "progress/config_controller.h"
#include "progress/game_data.h"
#include "progress/skin_shop.h"
#include "progress/theme_shop.h"
#include "screens/dialog_db.h"
#include "screens/manual_book.h"

namespace vellaby {

void MakeBareServices(Engine& engine) {
  // These lines run in creation order, so a new service goes at its place in the boot's sequence.
  EnsureService<ConfigController>(engine);
  EnsureService<GameData>(engine);
  EnsureService<AudioController>(engine);
  EnsureService<DialogDB>(engine);
  EnsureService<SkinShop>(engine);
  EnsureService<ThemeShop>(engine);
  EnsureService<ManualBook>(engine);
}

}  // namespace vellaby
