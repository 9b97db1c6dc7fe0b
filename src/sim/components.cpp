#include "sim/components.h"

#include "platform/anim/anim_components.h"
#include "platform/audio/audio_components.h"
#include "platform/core/component_registry.h"
#include "platform/physics/physics_components.h"
#include "level/level_components.h"
#include "platform/ui/ui_components.h"
#include "progress/config_controller.h"
#include "progress/progress_components.h"
#include "screens/end_dialogs_components.h"
#include "screens/loading_scene.h"
#include "screens/screens_components.h"
#include "services/services_components.h"

namespace vellaby {

void RegisterComponents(ComponentRegistry& r) {
  // platform
  RegisterPhysicsComponents(r);
  RegisterAnimComponents(r);
  RegisterAudioComponents(r);
  RegisterUiComponents(r);
  // progress
  r.Add<ConfigController>();
  RegisterProgressComponents(r);
  // services
  RegisterServicesComponents(r);
  // screens
  r.Add<LoadingScene>();
  RegisterScreensComponents(r);
  RegisterEndDialogComponents(r);
  // level play
  RegisterLevelComponents(r);

  // Renamed this release; players' and authors' own level files may still say the old names.
  // Drop these when the next release ships.
  r.AddFormerName("ScreenFiter", "ScreenFitter");
  r.AddFormerName("ScrollRect_Fix", "FixedBarScrollRect");
  r.AddFormerName("ChacBird", "CompanionBird");
  r.AddFormerName("ArrowHelper2", "DoubleArrowHelper");
  r.AddFormerName("BtnBase", "ButtonBase");
  r.AddFormerName("RopeInvi", "RopeGuard");
}

}  // namespace vellaby
