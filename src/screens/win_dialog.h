#pragma once
// WinDialog: opens when the level is passed. Shows the level number, the coins earned and the
// stars popping in one after another, asks for an interstitial, and offers the next level, a
// replay or the theme and level lists.

#include "screens/end_dialog.h"

namespace vellaby {

class BoardPanel;

class WinDialog : public EndDialog {
  VELLABY_COMPONENT(WinDialog)

 public:
  WinDialog();

  void Next();
  void Replay();
  void LevelList();
  /// Opens the board of the level just won.
  void ShowBoard();

  /// The level board, hidden until the "Board" button opens it.
  Ref<BoardPanel> board;
  void Describe(Fields& f) override;
  /// Derives, one a frame, the ciphers of the preference keys the show's board entry seals.
  bool PrepareAhead() override;

 protected:
  void OnFirstShow(int got) override;

 private:
  /// Pops star `i` (sound, scale 8 shrinking to 0.98), and the next one when that ends, up
  /// to `upTo` stars.
  void PopStar(size_t i, int upTo);

  size_t keysPrepared_ = 0;
};

}  // namespace vellaby
