/*
 * Drives one dialog through its show and close, with isShowing deciding whether Close and the key
 * handling do anything. With a DialogAnim, its completion callbacks finish each step; without one,
 * Show and Close finish it themselves. Both ways of closing end in DoClose.
 */
#include "screens/dialog.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "screens/dialog_anim.h"
#include "screens/dialog_db.h"

namespace vellaby {

Dialog::Dialog() { Listen("Close", &Dialog::Close); }

void Dialog::Describe(Fields& f) {
  f("title", title);
  f("message", message);
  f("dialogType", dialogType);
  f("enableEscape", enableEscape);
}

DialogAnim* Dialog::Anim() const { return anim_.Get(); }

void Dialog::Awake() { anim_ = gameObject()->GetComponent<DialogAnim>(); }

void Dialog::Start() {
  completeClosedId_ = onDialogCompleteClosed.Add([this] { OnDialogCompleteClosed(); });
  if (auto* canvas = gameObject()->GetComponentInChildren<Canvas>(true))
    canvas->worldCamera = Camera::main();
}

void Dialog::Show() {
  // The object is activated before the animation is asked for, because Awake is what fills anim_.
  gameObject()->SetActive(true);
  if (DialogAnim* anim = Anim()) {
    Ref<Dialog> self(this);
    anim->ShowInAnim([self] {
      if (self) self->isShowing = true;
    });
  } else {
    isShowing = true;
  }
  onDialogOpened.Invoke(this);
}

void Dialog::Close() {
  if (!isShowing) return;
  // Cleared before the out-animation starts, so a second Close during it returns at the check
  // above and DoClose is not started twice.
  isShowing = false;
  if (DialogAnim* anim = Anim()) {
    Ref<Dialog> self(this);
    anim->ShowOutAnim([self] {
      if (self) self->DoClose();
    });
  } else {
    DoClose();
  }
  // Without an animation DoClose has already run, so onDialogCompleteClosed comes before this
  // event. With an animation that is still playing, it comes after.
  onDialogClosed.Invoke(this);
}

void Dialog::Hide() {
  gameObject()->SetActive(false);
  isShowing = false;
}

void Dialog::OnDialogCompleteClosed() { onDialogCompleteClosed.Remove(completeClosedId_); }

void Dialog::Update() {
  if (!isShowing) return;
  OnShowingFrame();
  // isShowing is tested again because OnShowingFrame may have closed or hidden the dialog.
  if (isShowing && Input::GetKeyDown(KeyCode::Escape)) DialogDB::Ins()->HandleBackKey();
}

void Dialog::DoClose() {
  onDialogCompleteClosed.Invoke();
  Destroy(gameObject());
}

}  // namespace vellaby
