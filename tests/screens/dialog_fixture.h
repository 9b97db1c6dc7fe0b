#pragma once
// A manager scene for dialog tests: DialogDB with its overlay, and templates written to a
// temporary folder. Animated templates use a linear ease so positions can be checked mid-way.
//
//   YesNo  animated YesNoDialog    Ok     animated OkDialog     Pause  animated Dialog
//   Message  Dialog without animation                           Win    Dialog without animation
//   Gameover  no template

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/image.h"
#include "screens/dialog.h"
#include "screens/dialog_anim.h"
#include "screens/dialog_db.h"
#include "support/headless.h"

namespace vellaby::test {

/// Presses a key on the frames asked for (and lets it go on the next).
class KeyPresser : public InputSource {
 public:
  void Press(KeyCode k) { pending_ = k; }
  void Pump(uint64_t, InputState& input) override {
    if (held_ != KeyCode::None) input.KeyUp(held_);
    held_ = pending_;
    if (pending_ != KeyCode::None) input.KeyDown(pending_);
    pending_ = KeyCode::None;
  }

 private:
  KeyCode pending_ = KeyCode::None, held_ = KeyCode::None;
};

struct AnimSetup {
  std::string in = "Scale", out = "Scale";
  float inTime = 0.3f, outTime = 0.3f;
  bool withMain = true;
};

inline std::string DialogPrefab(const std::string& cls, const AnimSetup* anim) {
  std::string comps = R"({"type": "Canvas"}, {"type": ")" + cls + R"("})";
  if (anim) {
    comps += R"(, {"type": "DialogAnim", )" + std::string(anim->withMain ? R"("main": "panel", )" : "") +
             R"("inOption": {"anim": ")" + anim->in + R"(", "ease": "Linear"}, "outOption": {"anim": ")" +
             anim->out + R"(", "ease": "Linear"}, "inTime": )" + std::to_string(anim->inTime) +
             R"(, "outTime": )" + std::to_string(anim->outTime) + "}";
  }
  return R"({"name": ")" + cls + R"(", "components": [)" + comps + R"(],
    "children": [{"id": "panel", "name": "Panel", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 50], "sizeDelta": [600, 400]}]}]})";
}

class DialogTest : public HeadlessTest {
 protected:
  DialogTest() { InputState::Of(engine).SetSource(&keys); }

  /// Loads the manager scene and runs its first frame; `anim` sets up the animated templates.
  void LoadManager(const AnimSetup& anim = {}) {
    std::vector<std::string> base(22, "null");
    auto put = [&](DialogType t, const std::string& file, const std::string& text) {
      base[static_cast<size_t>(t)] = "\"" + WriteTemp(file, text) + "\"";
    };
    put(DialogType::YesNo, "yes_no.json", DialogPrefab("YesNoDialog", &anim));
    put(DialogType::Ok, "ok.json", DialogPrefab("OkDialog", &anim));
    put(DialogType::Pause, "pause.json", DialogPrefab("Dialog", &anim));
    put(DialogType::Message, "message.json", DialogPrefab("Dialog", nullptr));
    put(DialogType::Win, "win.json", DialogPrefab("Dialog", nullptr));
    std::string list;
    for (auto& b : base) list += (list.empty() ? "" : ", ") + b;
    LoadSceneJson(R"({"name": "Manager", "objects": [{"name": "DialogDB",
      "components": [{"type": "DialogDB", "baseDialogs": [)" + list + R"(]}],
      "children": [{"name": "Dialog Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Overlay", "components": [{"type": "RectTransform"},
          {"type": "Image", "enabled": false}, {"type": "DialogOverlay"}]}]}]}]})");
    Frame();
    db = DialogDB::Ins();
    overlay = engine.world().Find("Overlay")->GetComponent<Image>();
    db->onDialogsOpened.Add([this] { events.push_back("opened"); });
    db->onDialogsClosed.Add([this] { events.push_back("closed"); });
  }

  Dialog* Open(DialogType t, ShowType rule) {
    Dialog* d = db->GetDialog(t);
    db->Show(d, rule);
    return d;
  }
  /// Long enough for any in- or out-animation of the fixture.
  void Settle() { RunFor(0.5); }

  std::vector<DialogType> Stack() const {
    std::vector<DialogType> out;
    for (auto& d : db->dialogs) out.push_back(d->dialogType);
    return out;
  }
  static float PanelScale(Dialog* d) { return d->Anim()->main->transform().localScale().x; }
  static bool Active(Dialog* d) { return d->gameObject()->activeSelf(); }
  /// The dialogs of the scenes, leaving out the copies the manager keeps made ahead.
  std::vector<Dialog*> SceneDialogs() {
    std::vector<Dialog*> out;
    for (Dialog* d : engine.world().FindObjectsOfType<Dialog>(true))
      if (d->gameObject()->sceneId() != kPersistentSceneId) out.push_back(d);
    return out;
  }

  KeyPresser keys;
  DialogDB* db = nullptr;
  Image* overlay = nullptr;
  std::vector<std::string> events;
};

}  // namespace vellaby::test
