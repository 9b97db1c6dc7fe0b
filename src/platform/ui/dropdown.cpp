#include "platform/ui/dropdown.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"

namespace vellaby {
namespace {

/// The path of `obj` below `root` ("Viewport/Item"), or empty when it is not below it.
std::string PathBelow(GameObject* root, GameObject* obj) {
  // Built from the object upwards: "Item" first, then "Viewport/Item". Running out of parents
  // before meeting root gives an empty path, and so does obj being root itself.
  std::string path;
  for (GameObject* o = obj; o && o != root; o = o->parent()) {
    if (!o->parent()) return {};
    path = path.empty() ? o->name : o->name + "/" + path;
  }
  return path;
}

GameObject* FindBelow(GameObject* root, const std::string& path) {
  // With no itemText the text path is empty, so Show looks for the label on the item copy itself.
  if (path.empty()) return root;
  Transform* t = root->transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

constexpr float kListPadding = 8;

}  // namespace

void Dropdown::Describe(Fields& f) {
  Selectable::Describe(f);
  f("template", template_);
  f("itemTemplate", itemTemplate);
  f("itemText", itemText);
  f("captionText", captionText);
  f("options", options);
  f("value", value_);
  f("onValueChanged", onValueChanged);
  f("maxVisibleItems", maxVisibleItems);
  f("scrollArrow", scrollArrow);
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

void Dropdown::Set(int v, bool notify) {
  int n = static_cast<int>(options.size());
  // With 3 options, 7 becomes 2 and -1 becomes 0. No options is a case of its own, since
  // std::clamp needs a lower bound that is not above the upper one.
  int nv = n == 0 ? 0 : std::clamp(v, 0, n - 1);
  bool changed = nv != value_;
  value_ = nv;
  RefreshShownValue();
  // Raised last, so listeners already see the new value and caption.
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back({t, {}});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (!captionText) return;
  // value_ can be out of range here, because options is public and may have shrunk; the caption is
  // then blank.
  bool valid = value_ >= 0 && value_ < static_cast<int>(options.size());
  captionText->SetText(valid ? options[static_cast<size_t>(value_)].text : std::string());
}

void Dropdown::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (IsExpanded()) Hide();
  else Show();
}

void Dropdown::OnSelectItem(int index) {
  Hide();
  Set(index, true);
}

void Dropdown::Show() {
  if (IsExpanded() || !template_ || !itemTemplate || options.empty()) return;
  auto* rt = gameObject()->GetComponent<RectTransform>();
  Canvas* canvas = rt ? rt->rootCanvas() : nullptr;
  if (!canvas) return;
  GameObject* tpl = template_->gameObject();
  std::string itemPath = PathBelow(tpl, itemTemplate->gameObject());
  textPath_ = itemText ? PathBelow(itemTemplate->gameObject(), itemText->gameObject()) : "";
  if (itemPath.empty()) return;  // the item template must sit inside the list template
  // Opened from the keyboard (or a pad), the focus follows into the list.
  EventSystem& events = EventSystem::current();
  const bool byKeys = events.selectedObject() == gameObject();

  // The blocker covers the whole canvas; the list goes above it, as the canvas's last children.
  GameObject* root = canvas->gameObject();
  GameObject* blocker = CreateObject("Blocker", root);
  auto* brt = blocker->AddComponent<RectTransform>();
  brt->SetAnchors({0, 0}, {1, 1});
  brt->SetSizeDelta({0, 0});
  auto* bimg = blocker->AddComponent<Image>();
  bimg->SetColor(Color::Clear());
  blocker->AddComponent<DropdownBlocker>()->dropdown = this;
  blocker_ = blocker;

  GameObject* list = Instantiate(tpl, tpl->parent());
  list->name = "Dropdown List";
  auto* lrt = list->GetComponent<RectTransform>();
  GameObject* item = FindBelow(list, itemPath);
  if (!lrt || !item) {
    Destroy(list);
    Hide();
    return;
  }
  auto* irt = item->GetComponent<RectTransform>();
  float itemHeight = irt ? irt->size().y : 40;
  if (itemHeight <= 0) itemHeight = 40;
  // As many rows as the content allows and as fit between the list's top and the canvas's
  // bottom edge: a long list scrolls instead of running off the screen.
  list->SetActive(true);
  Canvas::ForceUpdateCanvases();
  const float top = lrt->LocalToCanvas().Transform({0, lrt->rect().y + lrt->rect().height}).y;
  const float room = top + canvas->size().y * 0.5f - 2 * kListPadding;
  const int n = static_cast<int>(options.size());
  int visible = std::max(1, std::min(n, static_cast<int>(std::floor(room / itemHeight))));
  if (maxVisibleItems > 0) visible = std::min(visible, maxVisibleItems);
  first_ = std::clamp(value_ - visible / 2, 0, n - visible);
  rowPixels_ = itemHeight * canvas->scaleFactor();
  dragged_ = 0;
  float listHeight = static_cast<float>(visible) * itemHeight + 2 * kListPadding;
  lrt->SetSizeWithCurrentAnchors(1, listHeight);
  rows_.clear();
  for (int i = 0; i < visible; ++i) {
    GameObject* copy = Instantiate(item, item->parent());
    copy->SetActive(true);
    if (auto* crt = copy->GetComponent<RectTransform>()) {
      crt->SetAnchors({crt->anchorMin().x, 1}, {crt->anchorMax().x, 1});
      crt->SetPivot({crt->pivot().x, 1});
      crt->SetAnchoredPosition(
          {crt->anchoredPosition().x, -kListPadding - static_cast<float>(i) * itemHeight});
    }
    copy->AddComponent<DropdownItem>()->dropdown = this;
    rows_.emplace_back(copy);
  }
  item->SetActive(false);
  if (visible < n && scrollArrow) {
    // Small arrows at the right end of the first and last rows (the labels keep to the left),
    // each paging by a window less a row.
    for (int dir : {-1, 1}) {
      GameObject* arrow = CreateObject(dir < 0 ? "More Above" : "More Below", list);
      auto* art = arrow->AddComponent<RectTransform>();
      const float edge = dir < 0 ? 1.0f : 0.0f;
      art->SetAnchors({1, edge}, {1, edge});
      art->SetSizeDelta({44, 30});
      const float fromEdge = kListPadding + itemHeight * 0.5f;
      art->SetAnchoredPosition({-40, dir < 0 ? -fromEdge : fromEdge});
      if (dir < 0) arrow->transform().SetLocalEulerAngles({0, 0, 180});
      auto* img = arrow->AddComponent<Image>();
      img->sprite = scrollArrow;
      // In the rows' ink, so the arrow reads on the list's own paper.
      if (itemText) img->SetColor(itemText->color());
      auto* a = arrow->AddComponent<DropdownScrollArrow>();
      a->dropdown = this;
      a->rows = dir * std::max(1, visible - 1);
      (dir < 0 ? moreAbove_ : moreBelow_) = arrow;
    }
  }
  FillRows();
  Canvas::ForceUpdateCanvases();
  // Move the list under the canvas root where it was drawn, so it draws over the blocker.
  Affine2 m = lrt->LocalToCanvas();
  Vec2 size = lrt->size();
  list->SetParent(root, false);
  lrt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  lrt->SetSizeDelta(size);
  lrt->SetAnchoredPosition(m.t);
  list_ = list;
  focusedBefore_ = -1;
  if (byKeys) {
    const int row = std::clamp(value_ - first_, 0, visible - 1);
    if (auto* sel = rows_[static_cast<size_t>(row)]->GetComponent<Selectable>()) events.SetSelected(sel);
  }
}

void Dropdown::FillRows() {
  const int n = static_cast<int>(options.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    GameObject* row = rows_[i].Get();
    if (!row) continue;
    const int option = first_ + static_cast<int>(i);
    const std::string& text = options[static_cast<size_t>(std::min(option, n - 1))].text;
    row->name = "Item " + std::to_string(option) + ": " + text;
    if (GameObject* t = FindBelow(row, textPath_))
      if (auto* label = t->GetComponent<Text>()) label->SetText(text);
    if (auto* di = row->GetComponent<DropdownItem>()) di->index = option;
  }
  if (GameObject* a = moreAbove_.Get()) a->SetActive(first_ > 0);
  if (GameObject* b = moreBelow_.Get()) b->SetActive(first_ + static_cast<int>(rows_.size()) < n);
}

void Dropdown::ScrollBy(int rows) {
  if (!IsExpanded() || rows_.empty()) return;
  const int n = static_cast<int>(options.size());
  const int first = std::clamp(first_ + rows, 0, n - static_cast<int>(rows_.size()));
  if (first == first_) return;
  first_ = first;
  FillRows();
}

void Dropdown::DragBy(float pixels) {
  // Dragging up brings the later options into view, a row for each row's height dragged.
  dragged_ += pixels;
  while (dragged_ >= rowPixels_) {
    dragged_ -= rowPixels_;
    ScrollBy(1);
  }
  while (dragged_ <= -rowPixels_) {
    dragged_ += rowPixels_;
    ScrollBy(-1);
  }
}

int Dropdown::FocusedRow() const {
  GameObject* focused = EventSystem::current().selectedObject();
  if (!focused) return -1;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].Get() == focused) return static_cast<int>(i);
  return -1;
}

void Dropdown::Update() {
  if (!IsExpanded() || rows_.empty()) return;
  // The focus moves between the rows by itself; an arrow key on the first or last row (one the
  // focus was already on, so a step onto it does not scroll too) moves the window instead.
  const int row = FocusedRow();
  if (row < 0 || row != focusedBefore_) return;
  if (row == static_cast<int>(rows_.size()) - 1 && Input::GetKeyDown(KeyCode::DownArrow)) ScrollBy(1);
  else if (row == 0 && Input::GetKeyDown(KeyCode::UpArrow)) ScrollBy(-1);
}

void Dropdown::LateUpdate() { focusedBefore_ = IsExpanded() ? FocusedRow() : -1; }

void Dropdown::Hide() {
  rows_.clear();
  moreAbove_.Reset();
  moreBelow_.Reset();
  first_ = 0;
  for (Ref<GameObject>* r : {&list_, &blocker_}) {
    if (GameObject* o = r->Get()) {
      o->SetActive(false);
      Destroy(o);
    }
    r->Reset();
  }
}

}  // namespace vellaby
