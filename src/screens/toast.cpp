/*
 * Plays queued messages one after another through a chain of routines. ShowMessage appends and
 * calls ShowOldest, which takes the front entry only while isShowing is false; ShowFor shows it,
 * waits, hides it and calls ShowOldest again for the next. isShowing is thus the lock that keeps
 * two messages off the strip at once.
 */
#include "screens/toast.h"

#include "platform/core/game_object.h"
#include "platform/ui/text.h"

namespace vellaby {

void Toast::Describe(Fields& f) {
  f("backgroundTransform", backgroundTransform);
  f("messageTransform", messageTransform);
  f("anim", anim);
  f("idleAnim", idleAnim);
  f("showAnim", showAnim);
  f("hideAnim", hideAnim);
}

void Toast::Awake() {
  MakeSingleton(true);
  if (Find() == this) ShowChildren(false);
}

void Toast::ShowChildren(bool show) {
  for (GameObject* child : gameObject()->children()) child->SetActive(show);
}

void Toast::PlayState(const AnimState& state) {
  if (Animator* a = anim.Get(); a && !state.clipName.empty()) a->Play(state.clipName, state.layerIndex);
}

void Toast::ShowMessage(const std::string& msg, float time) {
  queue.emplace_back(msg, time);
  ShowOldest();
}

void Toast::ShowOldest() {
  if (queue.empty() || isShowing) return;
  // The entry is copied before the pop, which would destroy what a reference points at.
  auto [msg, time] = queue.front();
  queue.pop_front();
  isShowing = true;
  StartRoutine(ShowFor(std::move(msg), time));
}

Routine Toast::ShowFor(std::string msg, float time) {
  Text* text = messageTransform ? messageTransform->gameObject()->GetComponent<Text>() : nullptr;
  if (text) text->SetText(msg);
  co_await NextFrame();
  if (RectTransform* bg = backgroundTransform.Get()) {
    // Looked up again, as the text may have gone during the frame's wait.
    Text* t = messageTransform ? messageTransform->gameObject()->GetComponent<Text>() : nullptr;
    // The strip's ends are half-circles: the text keeps clear of them.
    const float width = (t ? t->preferredWidth() : 0) + bg->size().y + kPadding;
    // A text 200 wide on a strip 60 tall gives 200 + 60 + 30 = 290.
    bg->SetSizeWithCurrentAnchors(0, width);
  }
  ShowChildren(true);
  PlayState(showAnim);
  co_await WaitRealSeconds(time);
  PlayState(hideAnim);
  const float hideLength =
      anim && !hideAnim.clipName.empty() ? anim->GetClipLength(hideAnim.clipName) : 0;
  // The children stay active until the hide clip has played, or it would be cut off.
  if (hideLength > 0) co_await WaitRealSeconds(hideLength);
  ShowChildren(false);
  // Cleared first: with it still set, ShowOldest would return at once and the queue would stop.
  isShowing = false;
  ShowOldest();
}

std::string Toast::ShownMessage() const {
  if (!isShowing || !messageTransform) return {};
  const Text* t = messageTransform->gameObject()->GetComponent<Text>();
  return t ? t->text() : std::string();
}

Json Toast::DumpMember() {
  if (!HasInstance()) return nullptr;
  Toast* t = Ins();
  Json pending = Json::array();
  for (const auto& [m, s] : t->queue) pending.push_back(m);
  return {{"showing", t->isShowing ? Json(t->ShownMessage()) : Json(nullptr)},
          {"queued", std::move(pending)}};
}

}  // namespace vellaby
