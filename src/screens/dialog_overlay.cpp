/*
 * Switches the dimming image on and off as the manager reports dialogs opening and closing. The
 * manager subscriptions last from Start to OnDestroy, while the scene-load one is renewed with
 * each enable and dropped on disable. The callbacks test their Ref before calling back.
 */
#include "screens/dialog_overlay.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "screens/dialog_db.h"

namespace vellaby {

void DialogOverlay::Awake() { overlay = gameObject()->GetComponent<Image>(); }

void DialogOverlay::Start() {
  Ref<DialogOverlay> self(this);
  DialogDB* db = DialogDB::Ins();
  openedId_ = db->onDialogsOpened.Add([self] {
    if (self) self->OnDialogsOpened();
  });
  closedId_ = db->onDialogsClosed.Add([self] {
    if (self) self->OnDialogsClosed();
  });
}

void DialogOverlay::OnEnable() {
  Ref<DialogOverlay> self(this);
  sceneLoadedId_ = Engine::Current().scenes().AddSceneLoaded([self](const Scene&, LoadSceneMode) {
    if (self) self->OnSceneLoaded();
  });
}

void DialogOverlay::OnDisable() {
  if (sceneLoadedId_) Engine::Current().scenes().RemoveSceneLoaded(sceneLoadedId_);
  sceneLoadedId_ = 0;
}

void DialogOverlay::OnDestroy() {
  // Ins is reached only while the manager exists, so teardown in either order works.
  if (!DialogDB::HasInstance()) return;
  DialogDB* db = DialogDB::Ins();
  db->onDialogsOpened.Remove(openedId_);
  db->onDialogsClosed.Remove(closedId_);
}

void DialogOverlay::OnDialogsOpened() {
  if (overlay) overlay->SetEnabled(true);
}

void DialogOverlay::OnDialogsClosed() {
  if (overlay) overlay->SetEnabled(false);
}

// Emptying the manager here raises no closed notification, so the image is switched off directly.
void DialogOverlay::OnSceneLoaded() {
  if (overlay) overlay->SetEnabled(false);
  DialogDB* db = DialogDB::Ins();
  db->current.Reset();
  db->dialogs.clear();
}

}  // namespace vellaby
