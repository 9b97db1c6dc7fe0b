#pragma once
// DialogDB: makes dialogs from their templates, applies the show rules, keeps the stack of opened
// dialogs and raises the opened/closed notifications the dimming overlay follows.
//
// Show(dialog, option), with a live current dialog:
//   STACK                       the current one hides and stays on the stack
//   REPLACE_CURRENT             the current one closes (which may bring back the one below it)
//   NOT_SHOW_WHEN_OTHER_ACTIVE  the new dialog is destroyed unshown; nothing is raised
//   SHOW_PREVIOUS, OVER_CURRENT the current one is left as it is
// then the new dialog becomes current and is shown; every rule but SHOW_PREVIOUS pushes it.
// Closing the current dialog pops it and shows the one below again with SHOW_PREVIOUS.
//
// The manager only holds references: each dialog destroys itself at the end of its close.
// Every notification is raised inside the call that causes it.

#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/json.h"
#include "progress/singleton.h"
#include "screens/dialog.h"
#include "screens/dialog_type.h"
#include "platform/core/multicast.h"

namespace vellaby {

class DialogDB : public Singleton<DialogDB> {
  VELLABY_COMPONENT(DialogDB)
 public:
  DialogDB();

  /// The dialog most recently shown through the manager; empty when none is open.
  Ref<Dialog> current;
  /// Templates (prefabs) indexed by DialogType value.
  std::vector<Prefab> baseDialogs;
  /// Raised after every show through the manager.
  Multicast<> onDialogsOpened{"dialog notification handler"};
  /// Raised when the current dialog closes, or when a dialog closes while none is current.
  Multicast<> onDialogsClosed{"dialog notification handler"};
  /// The opened dialogs, bottom first; the last one is normally `current`.
  std::vector<Ref<Dialog>> dialogs;

  void Describe(Fields& f) override;
  /// From the frame after the manager came up, reads one template file (or a template it
  /// nests) per frame ahead of its first show, so that show only builds the dialog.
  void Update() override;

  /// A new dialog made from the template of `type`, not yet shown, as a root of the active
  /// scene at the manager's world position and rotation. Throws ContentError naming the type
  /// when it has no template (or the template is no dialog).
  Dialog* GetDialog(DialogType type);
  /// Shows a dialog made by GetDialog under the rule `option`.
  void Show(Dialog* dialog, ShowType option);
  void Show(DialogType type, ShowType option);
  /// The form content's buttons use: NOT_SHOW_WHEN_OTHER_ACTIVE.
  void Show(int type);
  void CloseCurrent();
  /// Closes the current dialog only if it is of `type`.
  void Close(DialogType type);
  bool IsShowing() const;
  bool IsShowing(DialogType type) const;
  void OnOneDialogOpened(Dialog* dialog);
  void OnOneDialogClosed(Dialog* dialog);

  /// The "dialogs" member of the state dump: the current type, the stack's types bottom first,
  /// and the types of every dialog that is showing.
  static Json StateJson();

  /// Whether the back key pressed this frame is still unclaimed; the first caller claims it and
  /// uses the press up, so no later reader sees it. One press closes one dialog, even when the
  /// one below shows again within the same frame.
  bool ClaimBackKey();
  /// The back key, noticed by a showing dialog: claims it and closes the current dialog if that
  /// one is showing and lets the back key close it. A dialog that does not (a level's result)
  /// stays, and so does one still animating in.
  void HandleBackKey();

 private:
  /// Reads the next template file not read yet, if any; a file that does not read is left
  /// for its show to report.
  void PrepareNext();

  uint64_t backKeyFrame_ = UINT64_MAX;
  // Template files still to read ahead (nested templates join as they are found), and the
  // first frame the manager was updated in: nothing is read on that frame.
  std::vector<std::string> toPrepare_;
  size_t prepared_ = 0;
  bool preparing_ = false;
  uint64_t firstFrame_ = UINT64_MAX;
};

}  // namespace vellaby
