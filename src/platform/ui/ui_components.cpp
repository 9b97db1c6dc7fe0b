/*
 * Adds the UI component types, along with Camera and SpriteRenderer, to the registry it is given.
 * Each type needs its own line, helpers such as DropdownItem included, since one call adds one
 * type. Selectable, the base of Slider and Scrollbar, has no entry; the widgets built on it do.
 */
#include "platform/ui/ui_components.h"

#include "platform/core/component_registry.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace vellaby {

void RegisterUiComponents(ComponentRegistry& r) {
  r.Add<Camera>();
  r.Add<SpriteRenderer>();
  r.Add<RectTransform>();
  r.Add<Canvas>();
  r.Add<CanvasGroup>();
  r.Add<Image>();
  r.Add<Text>();
  r.Add<Mask>();
  r.Add<Button>();
  r.Add<Slider>();
  r.Add<Scrollbar>();
  r.Add<ScrollRect>();
  r.Add<Dropdown>();
  r.Add<DropdownItem>();
  r.Add<DropdownBlocker>();
  r.Add<DropdownScrollArrow>();
  r.Add<GridLayoutGroup>();
}

}  // namespace vellaby
