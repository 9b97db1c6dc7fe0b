#include "app/bare_services.h"

#include <string>

#include "audio/audio_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "progress/config_controller.h"
#include "progress/game_context.h"
#include "progress/game_data.h"
#include "progress/skin_shop.h"
#include "progress/theme_shop.h"
#include "screens/dialog_db.h"
#include "screens/manual_book.h"

namespace vellaby {
namespace {

template <class T>
void MakeIfMissing(Engine& engine) {
  if (GameContext::Of(engine).Find<T>()) return;
  engine.world().Create(std::string(T::StaticTypeName()))->AddComponent<T>();
}

}  // namespace

void MakeBareServices(Engine& engine) {
  MakeIfMissing<ConfigController>(engine);
  MakeIfMissing<GameData>(engine);
  MakeIfMissing<AudioController>(engine);
  MakeIfMissing<DialogDB>(engine);
  MakeIfMissing<SkinShop>(engine);
  MakeIfMissing<ThemeShop>(engine);
  MakeIfMissing<ManualBook>(engine);
}

}  // namespace vellaby
