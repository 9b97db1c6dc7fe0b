/*
 * Pairs a sprite with a text and exposes both to the field description.
 */
#pragma once

#include <string>

#include "platform/render/sprite.h"

namespace vellaby {

struct TutorialContent {
  Sprite pic;
  std::string content;
  void Describe(Fields& f) {
    f("pic", pic);
    f("content", content);
  }
};

}  // namespace vellaby
