#pragma once
// TypingTxt: types `content` into a label one character at a time, on real time; each "_" becomes
// a line break as it is typed. Optionally over and over.

#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace vellaby {

class TypingTxt : public Component {
  VELLABY_COMPONENT(TypingTxt)
 public:
  Ref<Text> contentTxt;
  std::string content;
  /// A text key: where the table in force holds it, its text is what is typed.
  std::string contentKey;
  /// Real seconds to wait after each character.
  float animTime = 0.1f;
  bool loop = false;
  /// Start typing on the first frame (the field "auto" in content).
  bool auto_ = false;
  /// Raised once when a text that does not loop is complete.
  UIEvent<> OnCompleted;

  void Describe(Fields& f) override;
  void Start() override;
  /// The typing routine; the caller starts it on this component.
  Routine TypingAnim();
};

}  // namespace vellaby
