#pragma once
// DialogOverlay: the full-screen dimmer behind dialogs. It is on while the manager has a dialog
// open, and after every scene load it switches off and empties the manager (the dialogs were
// objects of the old scene). Content puts it on a canvas that survives scene loads: it
// subscribes to the manager once, on its first frame.

#include "platform/core/component.h"
#include "platform/ui/image.h"
#include "platform/core/multicast.h"

namespace vellaby {

class DialogOverlay : public Component {
  VELLABY_COMPONENT(DialogOverlay)
 public:
  Ref<Image> overlay;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnDialogsOpened();
  void OnDialogsClosed();
  void OnSceneLoaded();

  int sceneLoadedId_ = 0;
  Multicast<>::Id openedId_ = 0, closedId_ = 0;
};

}  // namespace vellaby
