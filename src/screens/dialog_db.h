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
  /// From the frame after the manager came up, builds one dialog per frame from its template
  /// ahead of its show, inactive and kept across scene loads, so that the show only places it
  /// (GetDialog takes it); a copy a show took is made again a second later, once no dialog is
  /// open. Nothing is built on the loading screen, on a scene's first frame or under a dialog.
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
  /// Builds the next dialog that has no copy made ahead, if any; a template that does not build
  /// is left for its show to report.
  void PrepareNext(uint64_t frame);
  /// The copy made ahead for the template at `index`, placed in the active scene at the
  /// manager's position and woken; null when there is none.
  GameObject* TakePrebuilt(size_t index);

  static constexpr uint64_t kRebuildDelayFrames = 60;

  uint64_t backKeyFrame_ = UINT64_MAX;
  // The copies made ahead, by template index, inactive and in no scene, with whether each
  // template's root is active; templates that failed to build are not tried again.
  std::vector<Ref<GameObject>> ready_;
  std::vector<bool> readyActive_;
  std::vector<bool> unbuildable_;
  // The frame the next copy may be made on.
  uint64_t nextBuildFrame_ = 0;
  // The copy whose PrepareAhead runs next frame (SIZE_MAX: none), and the scene last seen active.
  size_t preparing_ = SIZE_MAX;
  int sceneId_ = -1;
};

}  // namespace vellaby
