#pragma once
// A drop-down list: shows the chosen option in its caption; pressed, it opens a list made from
// its template (one copy of the item template per option) over everything else, with a blocker
// behind it that closes the list when the player presses elsewhere. onValueChanged tells of the
// player's choices only; a value set from code raises nothing.
//
// Content gives the drop-down an inactive `template` (the list panel), an `itemTemplate` inside
// it and the `itemText` label inside that item.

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

  void Describe(Fields& f) override;
  void Start() override { RefreshShownValue(); }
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

 private:
  void Set(int v, bool notify);
  int value_ = 0;
  Ref<GameObject> list_;
  Ref<GameObject> blocker_;
};

/// An item of an open drop-down list.
class DropdownItem : public Component, public IPointerClickHandler {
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
