#pragma once

#include <vector>

#include "platform/core/json.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "screens/snap_scroll_rect.h"
#include "screens/tutorial_content.h"

namespace vellaby {

/// What the two page-turning dialogs share: building the pages and following the page changes.
class BookPages {
 public:
  Ref<RectTransform> gridRoot;
  Ref<Image> itemUI;
  Ref<Text> titleText;
  Ref<SnapScrollRect> snapScroll;

  void DescribeParts(Fields& f);
  void Listen(const std::vector<TutorialContent>& pages);
  void Build(const std::vector<TutorialContent>& pages);
  void Unlisten();
  void OnPageChanged(int idx);
  /// {"page", "pages", "caption"} of what shows now.
  Json Dump() const;

 private:
  const std::vector<TutorialContent>* pages_ = nullptr;
};

}  // namespace vellaby
