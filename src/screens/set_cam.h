#pragma once
// SetCam: keeps the long-lived dialog canvas it sits on bound to each new scene's main camera.

#include "platform/ui/canvas.h"
#include "progress/singleton.h"

namespace vellaby {

class SetCam : public Singleton<SetCam> {
  VELLABY_COMPONENT(SetCam)
 public:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnSceneLoaded();
  int sceneLoadedId_ = 0;
};

}  // namespace vellaby
