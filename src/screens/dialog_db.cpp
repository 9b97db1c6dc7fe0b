#include "screens/dialog_db.h"

#include <algorithm>

#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"

namespace vellaby {
namespace {

// Dialogs draw in the order their canvases came on; a dialog pushed over others goes to the front,
// also over one that came back within the same show (REPLACE_CURRENT brings the dialog below back
// after the new one was made from its template).
void BringToFront(Dialog& dialog) {
  auto* canvas = dialog.gameObject()->GetComponent<Canvas>();
  if (!canvas || !canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) return;
  Engine& engine = Engine::Current();
  Renderer& renderer = engine.Service<Renderer>();
  renderer.Unregister(canvas);
  renderer.Register(canvas);
  EventSystem& events = engine.Service<EventSystem>();
  events.RemoveCanvas(canvas);
  events.AddCanvas(canvas);
}

}  // namespace

DialogDB::DialogDB() {
  // Content's buttons: {"message": "Show", "arg": 4} opens the pause dialog.
  Listen("Show", [this](const MessageArg& a) {
    if (auto* i = std::get_if<int>(&a)) Show(*i);
    else Log::Error("DialogDB: \"Show\" needs a dialog type number as its argument");
  });
  Listen("CloseCurrent", &DialogDB::CloseCurrent);
}

void DialogDB::Describe(Fields& f) { f("baseDialogs", baseDialogs); }

void DialogDB::Update() {
  const uint64_t frame = Time::frameCount();
  if (firstFrame_ == UINT64_MAX) firstFrame_ = frame;
  if (frame == firstFrame_) return;  // the frame the menu comes up on carries enough
  PrepareNext();
}

namespace {

/// The templates a template's objects nest, by file.
void NestedTemplates(const Json& d, std::vector<std::string>& out) {
  if (d.is_object()) {
    if (auto it = d.find("prefab"); it != d.end() && it->is_string()) out.push_back(it->get<std::string>());
    for (const auto& [key, value] : d.items()) NestedTemplates(value, out);
  } else if (d.is_array()) {
    for (const Json& e : d) NestedTemplates(e, out);
  }
}

}  // namespace

void DialogDB::PrepareNext() {
  if (!preparing_) {
    preparing_ = true;
    for (const Prefab& p : baseDialogs)
      if (p) toPrepare_.push_back(p.path);
  }
  Resources& resources = gameObject()->world().engine().resources();
  while (prepared_ < toPrepare_.size()) {
    const std::string path = toPrepare_[prepared_++];
    if (std::find(toPrepare_.begin(), toPrepare_.begin() + static_cast<std::ptrdiff_t>(prepared_) - 1,
                  path) != toPrepare_.begin() + static_cast<std::ptrdiff_t>(prepared_) - 1)
      continue;  // read already
    try {
      std::vector<std::string> nested;
      NestedTemplates(resources.LoadJson(path), nested);
      toPrepare_.insert(toPrepare_.end(), nested.begin(), nested.end());
    } catch (const std::exception&) {
      // Its show reads it again and says what is wrong with it, as it always has.
    }
    return;  // one file a frame
  }
}

Dialog* DialogDB::GetDialog(DialogType type) {
  auto index = static_cast<int32_t>(type);
  std::string named = "DialogDB: no dialog template for type " + DialogTypeName(type) + " (" +
                      std::to_string(index) + ")";
  if (index < 0 || static_cast<size_t>(index) >= baseDialogs.size())
    throw ContentError(named + ": baseDialogs has " + std::to_string(baseDialogs.size()) +
                       " entries");
  const Prefab& base = baseDialogs[static_cast<size_t>(index)];
  if (!base) throw ContentError(named + ": its entry in baseDialogs is empty");

  GameObject* obj = Instantiate(base, transform().position(), transform().eulerAngles());
  auto* dialog = obj ? obj->GetComponent<Dialog>() : nullptr;
  if (!dialog) {
    Destroy(obj);
    throw ContentError("DialogDB: the template " + base.path + " for type " +
                       DialogTypeName(type) + " has no Dialog on its root object");
  }
  dialog->dialogType = type;
  return dialog;
}

void DialogDB::Show(Dialog* dialog, ShowType option) {
  if (!dialog || dialog->IsDestroying()) {
    Log::Warning("DialogDB: Show was given no dialog (or one already destroyed)");
    return;
  }
  if (Dialog* cur = current.Get()) {
    switch (option) {
      case ShowType::STACK:
        cur->Hide();
        break;
      case ShowType::REPLACE_CURRENT:
        cur->Close();  // may run into OnOneDialogClosed and bring back the dialog below
        break;
      case ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE:
        Destroy(dialog->gameObject());
        return;
      case ShowType::SHOW_PREVIOUS:
      case ShowType::OVER_CURRENT:
        break;
    }
  }
  current = dialog;
  if (option == ShowType::SHOW_PREVIOUS) {
    dialog->Show();
    onDialogsOpened.Invoke();
    return;
  }
  Ref<DialogDB> self(this);
  dialog->onDialogOpened.Add([self](Dialog* d) {
    if (self) self->OnOneDialogOpened(d);
  });
  dialog->onDialogClosed.Add([self](Dialog* d) {
    if (self) self->OnOneDialogClosed(d);
  });
  dialogs.emplace_back(dialog);
  dialog->Show();
  BringToFront(*dialog);
  onDialogsOpened.Invoke();
}

void DialogDB::Show(DialogType type, ShowType option) { Show(GetDialog(type), option); }

void DialogDB::Show(int type) {
  Show(GetDialog(static_cast<DialogType>(type)), ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
}

bool DialogDB::ClaimBackKey() {
  const uint64_t frame = Time::frameCount();
  if (frame == backKeyFrame_) return false;
  backKeyFrame_ = frame;
  Input::Current().UseKey(KeyCode::Escape);
  return true;
}

void DialogDB::HandleBackKey() {
  if (!ClaimBackKey()) return;
  Dialog* cur = current.Get();
  if (cur && cur->isShowing && cur->enableEscape) cur->Close();
}

void DialogDB::CloseCurrent() {
  if (Dialog* cur = current.Get()) cur->Close();
}

void DialogDB::Close(DialogType type) {
  if (Dialog* cur = current.Get(); cur && cur->dialogType == type) cur->Close();
}

bool DialogDB::IsShowing() const { return static_cast<bool>(current); }

bool DialogDB::IsShowing(DialogType type) const {
  Dialog* cur = current.Get();
  return cur && cur->dialogType == type;
}

void DialogDB::OnOneDialogOpened(Dialog*) {}

void DialogDB::OnOneDialogClosed(Dialog* dialog) {
  Dialog* cur = current.Get();
  if (!cur) {
    onDialogsClosed.Invoke();
    return;
  }
  if (cur != dialog) return;
  current.Reset();
  if (!dialogs.empty()) dialogs.pop_back();
  onDialogsClosed.Invoke();
  if (!dialogs.empty()) {
    Dialog* below = dialogs.back().Get();
    if (below) Show(below, ShowType::SHOW_PREVIOUS);
    else Log::Warning("DialogDB: the dialog below the closed one is gone; nothing is shown again");
  }
}

Json DialogDB::StateJson() {
  Json out = Json::object();
  out["current"] = nullptr;
  out["stack"] = Json::array();
  if (HasInstance()) {
    DialogDB* db = Ins();
    if (Dialog* cur = db->current.Get()) out["current"] = DialogTypeName(cur->dialogType);
    for (const Ref<Dialog>& d : db->dialogs)
      out["stack"].push_back(d ? Json(DialogTypeName(d->dialogType)) : Json(nullptr));
  }
  Json showing = Json::array();
  for (Dialog* d : FindObjectsOfType<Dialog>(true))
    if (d->isShowing && !d->IsDestroying()) showing.push_back(DialogTypeName(d->dialogType));
  out["showing"] = std::move(showing);
  return out;
}

}  // namespace vellaby
