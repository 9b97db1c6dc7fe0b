#pragma once
// A drop-down list: shows the chosen option in its caption; pressed, it opens a list made from
// its template (one copy of the item template per option) over everything else, with a blocker
// behind it that closes the list when the player presses elsewhere. onValueChanged tells of the
// player's choices only; a value set from code raises nothing.
//
// Content gives the drop-down an inactive `template` (the list panel), an `itemTemplate` inside
// it and the `itemText` label inside that item.
//
// A list longer than fits (`maxVisibleItems`, and the room between the list's top and the
// canvas's bottom edge) shows a window of the options that scrolls: the arrow keys (a pad's
// d-pad) past the first or last row shown move it a row, a drag over the rows moves it with the
// pointer, and the arrows at the list's ends (`scrollArrow`, when set) page it. Opened from the
// keyboard, the list gives the focus to the chosen option's row.

#include <string>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace vellaby {

class Dropdown : public Selectable, public IPointerClickHandler {
  VELLABY_COMPONENT(Dropdown)
 public:
  struct OptionData {
    std::string text;
    Sprite image;
    void Describe(Fields& f) {
      f("text", text);
      f("image", image);
    }
  };

  Ref<RectTransform> template_;
  Ref<RectTransform> itemTemplate;
  Ref<Text> itemText;
  Ref<Text> captionText;
  std::vector<OptionData> options;
  UIEvent<int> onValueChanged;
  /// The most rows the open list shows at once (0: as many as fit on the canvas).
  int maxVisibleItems = 0;
  /// Drawn at the list's bottom (and turned over at its top) while there are options that way.
  Sprite scrollArrow;

  void Describe(Fields& f) override;
  void Start() override { RefreshShownValue(); }
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

  int value() const { return value_; }
  /// Clamps into the options and shows it in the caption; raises no event.
  void SetValue(int v) { Set(v, false); }
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const { return static_cast<bool>(list_); }
  /// The open list, or null.
  GameObject* list() const { return list_.Get(); }

  void OnPointerClick(PointerEventData&) override;
  /// An item of the open list was chosen.
  void OnSelectItem(int index);
  /// Moves the open list's window by `rows` (later options for positive), within the options.
  void ScrollBy(int rows);
  /// A drag over the open list's rows by `pixels` up (positive) or down.
  void DragBy(float pixels);
  /// The option in the open list's first row, and how many rows it shows (0 when closed).
  int firstShown() const { return first_; }
  int rowsShown() const { return static_cast<int>(rows_.size()); }

 private:
  void Set(int v, bool notify);
  /// Puts the options of the window on the rows and the arrows where there is more.
  void FillRows();
  int FocusedRow() const;
  int value_ = 0;
  Ref<GameObject> list_;
  Ref<GameObject> blocker_;
  std::vector<Ref<GameObject>> rows_;
  std::string textPath_;
  Ref<GameObject> moreAbove_, moreBelow_;
  int first_ = 0;
  float rowPixels_ = 1;
  float dragged_ = 0;
  int focusedBefore_ = -1;
};

/// An item of an open drop-down list; a drag over it scrolls the list.
class DropdownItem : public Component, public IPointerClickHandler, public IBeginDragHandler, public IDragHandler {
  VELLABY_COMPONENT(DropdownItem)
 public:
  Ref<Dropdown> dropdown;
  int index = 0;
  void Describe(Fields& f) override {
    f("dropdown", dropdown);
    f("index", index);
  }
  void OnPointerClick(PointerEventData&) override {
    if (dropdown) dropdown->OnSelectItem(index);
  }
  void OnBeginDrag(PointerEventData&) override {}
  void OnDrag(PointerEventData& e) override {
    if (dropdown) dropdown->DragBy(e.delta.y);
  }
};

/// An arrow at an end of an open list that is longer than its window: a press pages that way.
class DropdownScrollArrow : public Component, public IPointerClickHandler {
  VELLABY_COMPONENT(DropdownScrollArrow)
 public:
  Ref<Dropdown> dropdown;
  int rows = 1;
  void Describe(Fields& f) override {
    f("dropdown", dropdown);
    f("rows", rows);
  }
  void OnPointerClick(PointerEventData&) override {
    if (dropdown) dropdown->ScrollBy(rows);
  }
};

/// The full-screen catch behind an open list: a press on it closes the list.
class DropdownBlocker : public Component, public IPointerClickHandler {
  VELLABY_COMPONENT(DropdownBlocker)
 public:
  Ref<Dropdown> dropdown;
  void Describe(Fields& f) override { f("dropdown", dropdown); }
  void OnPointerClick(PointerEventData&) override {
    if (dropdown) dropdown->Hide();
  }
};

}  // namespace vellaby
