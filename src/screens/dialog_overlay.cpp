#include "screens/dialog_overlay.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "screens/dialog_db.h"

namespace vellaby {

void DialogOverlay::Awake() { overlay = gameObject()->GetComponent<Image>(); }

void DialogOverlay::Start() {
  Ref<DialogOverlay> self(this);
  DialogDB* db = DialogDB::Ins();
  m_openedId = db->onDialogsOpened.Add([self] {
    if (self) self->OnDialogsOpened();
  });
  m_closedId = db->onDialogsClosed.Add([self] {
    if (self) self->OnDialogsClosed();
  });
}

void DialogOverlay::OnEnable() {
  Ref<DialogOverlay> self(this);
  m_sceneLoadedId = Engine::Current().scenes().AddSceneLoaded([self](const Scene&, LoadSceneMode) {
    if (self) self->OnSceneLoaded();
  });
}

void DialogOverlay::OnDisable() {
  if (m_sceneLoadedId) Engine::Current().scenes().RemoveSceneLoaded(m_sceneLoadedId);
  m_sceneLoadedId = 0;
}

void DialogOverlay::OnDestroy() {
  if (!DialogDB::HasInstance()) return;
  DialogDB* db = DialogDB::Ins();
  db->onDialogsOpened.Remove(m_openedId);
  db->onDialogsClosed.Remove(m_closedId);
}

void DialogOverlay::OnDialogsOpened() {
  if (overlay) overlay->SetEnabled(true);
}

void DialogOverlay::OnDialogsClosed() {
  if (overlay) overlay->SetEnabled(false);
}

void DialogOverlay::OnSceneLoaded() {
  if (overlay) overlay->SetEnabled(false);
  DialogDB* db = DialogDB::Ins();
  db->current.Reset();
  db->dialogs.clear();
}

}  // namespace vellaby
