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
#include "progress/game_constants.h"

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
  if (nextBuildFrame_ == UINT64_MAX) return;  // every dialog is made ahead
  const uint64_t frame = Time::frameCount();
  if (frame < nextBuildFrame_) return;
  // Not while the boot's loading screen runs, nor on the first frame of a scene: both carry
  // enough of their own.
  const Scene* scene = gameObject()->world().engine().scenes().GetActiveScene();
  if (!scene || scene->buildIndex == GameConstants::LOADING_SCENE) return;
  if (scene->id != sceneId_) {
    sceneId_ = scene->id;
    nextBuildFrame_ = frame + 1;
    return;
  }
  // Nor while a dialog is open: its frames are the player's (a level held under the tutorial,
  // a pause), and the copy it took is made again once it has gone.
  if (IsShowing()) return;
  PrepareNext(frame);
}

void DialogDB::PrepareNext(uint64_t frame) {
  if (ready_.size() != baseDialogs.size()) {
    ready_.resize(baseDialogs.size());
    readyActive_.resize(baseDialogs.size(), true);
    unbuildable_.resize(baseDialogs.size(), false);
  }
  // A copy built on an earlier frame prepares what its show would make, a step a frame.
  if (preparing_ < ready_.size()) {
    GameObject* obj = ready_[preparing_].Get();
    Dialog* dialog = obj ? obj->GetComponent<Dialog>() : nullptr;
    bool more = false;
    try {
      more = dialog && dialog->PrepareAhead();
    } catch (const std::exception& e) {
      Log::Error("DialogDB: preparing {} ahead failed: {}", obj->name, e.what());
    }
    if (!more) preparing_ = SIZE_MAX;
    return;
  }
  for (size_t i = 0; i < baseDialogs.size(); ++i) {
    if (!baseDialogs[i] || unbuildable_[i] || ready_[i]) continue;
    bool active = true;
    try {
      ready_[i] = gameObject()->world().engine().scenes().Prebuild(baseDialogs[i], active);
      readyActive_[i] = active;
      preparing_ = i;
    } catch (const std::exception&) {
      // Its show builds it again and says what is wrong with it, as it always has.
      unbuildable_[i] = true;
    }
    return;  // one a frame
  }
  // All built: nothing to do until a show takes one.
  nextBuildFrame_ = UINT64_MAX;
  (void)frame;
}

GameObject* DialogDB::TakePrebuilt(size_t index) {
  if (index >= ready_.size()) return nullptr;
  GameObject* obj = ready_[index].Get();
  ready_[index].Reset();
  if (preparing_ == index) preparing_ = SIZE_MAX;
  if (!obj || obj->IsDestroying()) return nullptr;
  if (!obj->GetComponent<Dialog>()) {
    Destroy(obj);
    return nullptr;
  }
  gameObject()->world().engine().scenes().PlacePrebuilt(obj, readyActive_[index],
                                                        transform().position(),
                                                        transform().eulerAngles());
  // The next copy is made a while later, so the frames right after a show stay light.
  nextBuildFrame_ = std::min(nextBuildFrame_, Time::frameCount() + kRebuildDelayFrames);
  return obj;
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

  GameObject* obj = TakePrebuilt(static_cast<size_t>(index));
  if (!obj) obj = Instantiate(base, transform().position(), transform().eulerAngles());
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
