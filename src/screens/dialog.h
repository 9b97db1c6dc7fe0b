#pragma once
// Dialog: the base of every pop-up screen. Made from a template by DialogDB, shown with an
// optional in-animation, closed with an optional out-animation, destroyed at the end of its close.
//
//   made -> opening (animating in) -> showing -> closing (animating out) -> destroyed
//                      showing -> hidden (another dialog stacked over it) -> opening again
//
// Content binds buttons to its messages: "Close" closes the dialog.
//
// The back key belongs to the dialog on top: it closes the manager's current dialog when that one
// is showing and allows it (`enableEscape`), whichever dialog notices the press; one press closes
// one dialog and is used up, so a screen under the dialogs never sees it.

#include "platform/core/component.h"
#include "platform/ui/text.h"
#include "screens/dialog_type.h"
#include "platform/core/multicast.h"

namespace vellaby {

class DialogAnim;

class Dialog : public Component {
  VELLABY_COMPONENT(Dialog)
 public:
  Dialog();

  Ref<Text> title;
  Ref<Text> message;
  /// Raised by Show, at once (not when the in-animation ends).
  Multicast<Dialog*> onDialogOpened{"dialog notification handler"};
  /// Raised by Close.
  Multicast<Dialog*> onDialogClosed{"dialog notification handler"};
  /// Raised when the close has finished, just before the dialog destroys itself.
  Multicast<> onDialogCompleteClosed{"dialog notification handler"};
  /// Stamped by DialogDB::GetDialog.
  DialogType dialogType = DialogType::YesNo;
  /// Whether the back key closes this dialog while it is the manager's current one.
  bool enableEscape = true;
  /// From the end of the in-animation (or from Show without one) until Close or Hide.
  bool isShowing = false;

  void Describe(Fields& f) override;
  void Awake() override;
  void Start() override;
  /// Activates the dialog and plays its in-animation; raises onDialogOpened.
  virtual void Show();
  /// Ignored unless showing; plays the out-animation, then destroys the dialog.
  virtual void Close();
  /// Deactivates the dialog without a notification; it stays on the manager's stack.
  virtual void Hide();
  /// The close has finished; subclasses put what follows a close here and call the base.
  virtual void OnDialogCompleteClosed();
  /// Called by the manager on a copy it made ahead of its show, still inactive and asleep, once
  /// a frame from the frame after it was built, for as long as it returns true: a dialog whose
  /// show makes copies of its own parts (the cards of a grid) makes them here, so that its show
  /// only fills them in. The base has nothing to do.
  virtual bool PrepareAhead() { return false; }

  /// The back key; subclasses do not override it (keys of their own go in OnShowingFrame).
  void Update() final;
  /// Raises onDialogCompleteClosed and destroys the object (at the end of the frame).
  void DoClose();
  bool IsShowing() const { return isShowing; }
  DialogAnim* Anim() const;

 protected:
  /// Each frame while the dialog is showing, before the back key: a dialog's own keys.
  virtual void OnShowingFrame() {}

 private:
  Ref<DialogAnim> anim_;
  Multicast<>::Id completeClosedId_ = 0;
};

}  // namespace vellaby
