/*
 * Types a text into a label one character at a time. Start settles the localised text before the
 * routine begins, because TypingAnim splits content once and does not see later changes. With loop
 * set, a text that has characters starts over for ever and OnCompleted is not reached.
 */
#include "screens/typing_txt.h"

#include <vector>

#include "screens/localize.h"

namespace vellaby {
namespace {

// Characters are UTF-8 code points, so a translated text types one letter at a time.
std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    auto lead = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A byte that fits no pattern
    // counts as one, so the loop moves on even in malformed text.
    size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size()) n = s.size() - i;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string LineBreaks(std::string s) {
  for (char& c : s)
    if (c == '_') c = '\n';
  return s;
}

}  // namespace

void TypingTxt::Describe(Fields& f) {
  f("contentTxt", contentTxt);
  f("content", content);
  f("contentKey", contentKey);
  f("animTime", animTime);
  f("loop", loop);
  f("auto", auto_);
  f("OnCompleted", OnCompleted);
}

void TypingTxt::Start() {
  if (!contentKey.empty()) content = Localized(contentKey, content);
  if (auto_) StartRoutine(TypingAnim());
}

Routine TypingTxt::TypingAnim() {
  if (contentTxt) contentTxt->SetText("");
  const std::vector<std::string> chars = Characters(content);
  size_t next = 0;
  std::string typed;
  while (next < chars.size()) {
    if (contentTxt) {
      typed = LineBreaks(typed + chars[next]);
      contentTxt->SetText(typed);
    }
    ++next;
    co_await WaitRealSeconds(animTime);
    if (!loop) continue;
    if (next == chars.size()) {
      next = 0;
      typed.clear();
      if (contentTxt) contentTxt->SetText("");
    }
    // Looping adds this pause after each character, so an animTime of 0.1 makes 0.4 s a letter;
    // after the last one it holds the label empty.
    co_await WaitRealSeconds(0.3f);
  }
  OnCompleted.Invoke();
}

}  // namespace vellaby
