/*
 * Holds a drop-down's chosen value and builds its open list by copying the template. Show creates
 * a clear blocker and a list with one item per option, then keeps both in refs; list_ alone
 * decides whether the drop-down counts as expanded. Clicks on an item come back through
 * OnSelectItem, which closes the list before it sets the value, and clicks on the blocker go
 * straight to Hide.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/canvas.h"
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
  std::string textPath = itemText ? PathBelow(itemTemplate->gameObject(), itemText->gameObject()) : "";
  if (itemPath.empty()) return;  // the item template must sit inside the list template

  // The blocker covers the whole canvas; the list goes above it, as the canvas's last children.
  GameObject* root = canvas->gameObject();
  GameObject* blocker = CreateObject("Blocker", root);
  auto* brt = blocker->AddComponent<RectTransform>();
  brt->SetAnchors({0, 0}, {1, 1});
  brt->SetSizeDelta({0, 0});
  // The pointer hits graphics only, so the blocker needs an image even though it is clear.
  auto* bimg = blocker->AddComponent<Image>();
  bimg->SetColor(Color::Clear());
  blocker->AddComponent<DropdownBlocker>()->dropdown = this;
  // Stored before the list is made, so that Hide can remove the blocker if the copy turns out
  // unusable.
  blocker_ = blocker;

  // Copied beside the template, so the list is first laid out under the same parent and its place
  // can be measured there.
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
  // Five options of height 40 give 5 * 40 + 2 * 8 = 216.
  float listHeight = static_cast<float>(options.size()) * itemHeight + 2 * kListPadding;
  lrt->SetSizeWithCurrentAnchors(1, listHeight);
  for (size_t i = 0; i < options.size(); ++i) {
    GameObject* copy = Instantiate(item, item->parent());
    copy->name = "Item " + std::to_string(i) + ": " + options[i].text;
    copy->SetActive(true);
    if (auto* crt = copy->GetComponent<RectTransform>()) {
      // Anchors and pivot go to the top edge, so offsets count downwards from it: with height 40,
      // item 2 sits at -8 - 80 = -88.
      crt->SetAnchors({crt->anchorMin().x, 1}, {crt->anchorMax().x, 1});
      crt->SetPivot({crt->pivot().x, 1});
      crt->SetAnchoredPosition(
          {crt->anchoredPosition().x, -kListPadding - static_cast<float>(i) * itemHeight});
    }
    if (GameObject* t = FindBelow(copy, textPath))
      if (auto* label = t->GetComponent<Text>()) label->SetText(options[i].text);
    auto* di = copy->AddComponent<DropdownItem>();
    di->dropdown = this;
    di->index = static_cast<int>(i);
  }
  item->SetActive(false);
  list->SetActive(true);
  // The list must be active by now, as inactive objects get no node and so no layout. The position
  // and size read below depend on this pass.
  Canvas::ForceUpdateCanvases();
  // Move the list under the canvas root where it was drawn, so it draws over the blocker.
  Affine2 m = lrt->LocalToCanvas();
  Vec2 size = lrt->size();
  list->SetParent(root, false);
  // Canvas units start at the canvas centre, so with centred anchors m.t serves directly as the
  // anchored position. The size was read before the move because the old anchors may tie it to the
  // old parent.
  lrt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  lrt->SetSizeDelta(size);
  lrt->SetAnchoredPosition(m.t);
  list_ = list;
}

void Dropdown::Hide() {
  // Harmless when nothing is open, since null refs are skipped. Each object is switched off before
  // Destroy, so it stops taking part at once.
  for (Ref<GameObject>* r : {&list_, &blocker_}) {
    if (GameObject* o = r->Get()) {
      o->SetActive(false);
      Destroy(o);
    }
    r->Reset();
  }
}

}  // namespace vellaby
