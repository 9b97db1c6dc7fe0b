/*
 * Ties one book topic to its tutorial pages; Describe exposes both under the names content uses.
 */
#pragma once

#include <vector>

#include "level/game_setting.h"
#include "screens/tutorial_content.h"

namespace vellaby {

struct ManualBookItem {
  BookType type = BookType::ArrowShot;
  std::vector<TutorialContent> contents;
  void Describe(Fields& f) {
    f("type", type);
    f("contents", contents);
  }
};

}  // namespace vellaby
