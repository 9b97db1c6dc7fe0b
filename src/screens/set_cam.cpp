/*
 * Points the canvas on its own object at the main camera after each scene load, for as long as it
 * is enabled.
 */
#include "screens/set_cam.h"

#include "platform/core/game_object.h"
#include "platform/render/camera.h"

namespace vellaby {

void SetCam::OnEnable() {
  if (IsDestroying()) return;  // a second copy on its way out
  Ref<SetCam> self(this);
  sceneLoadedId_ = Engine::Current().scenes().AddSceneLoaded([self](const Scene&, LoadSceneMode) {
    if (self) self->OnSceneLoaded();
  });
}

void SetCam::OnDisable() {
  // Zero means not subscribed, so a copy that left OnEnable early removes nothing here.
  if (sceneLoadedId_) Engine::Current().scenes().RemoveSceneLoaded(sceneLoadedId_);
  sceneLoadedId_ = 0;
}

void SetCam::OnSceneLoaded() {
  if (auto* canvas = gameObject()->GetComponent<Canvas>()) canvas->worldCamera = Camera::main();
}

}  // namespace vellaby
