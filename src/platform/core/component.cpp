/*
 * Fills the cast table behind Component::As, passes enable changes and routine requests on to the
 * owner's world and engine, and delivers named messages. Casts reach this code only when the
 * inline lookup in the header misses, and the answer stored here serves later lookups for the same
 * class and type. Listen stores a handler, and SendMessage finds it through Receive. The
 * transform, name and tag accessors dereference the owner unchecked, so the component must already
 * have one.
 */
#include "platform/core/component.h"

#include <algorithm>

#include <atomic>
#include <typeindex>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace vellaby {

namespace detail {

uint32_t NextQueryTypeId() {
  // One counter serves all threads, so a type has the same column in every thread's or arena's
  // cast table.
  static std::atomic<uint32_t> next{0};
  return next++;
}

}  // namespace detail

Component::~Component() = default;

int32_t Component::LearnCastOffset(uint32_t query, Learner learn) {
  auto& rows = detail::castRows();
  if (classSlot_ == 0) {
    // One row per class; row 0 stays empty for objects not placed yet.
    struct ClassSlots {
      std::unordered_map<std::type_index, uint32_t> of;
    };
    auto& slots = RunLocal<ClassSlots>().of;
    auto [it, added] = slots.try_emplace(std::type_index(typeid(*this)), 0u);
    if (added) {
      // On an empty table the placeholder goes in first, so the first class gets row 1 and the
      // next row 2.
      if (rows.empty()) rows.emplace_back();
      it->second = static_cast<uint32_t>(rows.size());
      rows.emplace_back();
    }
    classSlot_ = it->second;
  }
  auto& row = rows[classSlot_];
  // New columns must start as kUnknownCast, because 0 is a valid offset. Query 5 on a row of 2
  // grows it to 6.
  if (row.size() <= query) row.resize(query + 1, detail::kUnknownCast);
  // A failed cast is stored too, as kNotA, so it is not tried again.
  if (row[query] == detail::kUnknownCast) row[query] = learn(this);
  return row[query];
}

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name; }
const std::string& Component::tag() const { return owner_->tag; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Set before the world is told, so isActiveAndEnabled already reflects the change during the
  // callback.
  enabled_ = enabled;
  if (owner_) owner_->world().OnEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && !IsDestroying() && owner_->activeInHierarchy();
}

RoutineId Component::StartRoutine(Routine routine) {
  if (!owner_ || !owner_->activeInHierarchy() || IsDestroying()) {
    Log::Warning("a routine of {} on '{}' was not started: the object is inactive", TypeName(),
                 owner_ ? owner_->name : std::string("?"));
    return 0;
  }
  return owner_->world().engine().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
  if (owner_) owner_->world().engine().routines().Stop(id);
}

void Component::StopAllRoutines() {
  if (owner_) owner_->world().engine().routines().StopAll(Handle());
}

void Component::Listen(std::string name, std::function<void(const MessageArg&)> handler) {
  // Replacing in place keeps names unique, which lets Receive stop at its first match.
  for (auto& [n, h] : handlers_)
    if (n == name) {
      h = std::move(handler);
      return;
    }
  handlers_.emplace_back(std::move(name), std::move(handler));
}

bool Component::Receive(std::string_view message, const MessageArg& arg) {
  for (auto& [n, h] : handlers_)
    if (n == message) {
      h(arg);
      return true;
    }
  return false;
}

bool Component::Answers(std::string_view message) const {
  for (const auto& [n, h] : handlers_)
    if (n == message) return true;
  for (const std::string& n : laterMessages_)
    if (n == message) return true;
  return false;
}

std::vector<std::string> Component::AnsweredMessages() const {
  std::vector<std::string> out;
  for (const auto& [n, h] : handlers_) out.push_back(n);
  // A name announced by ListensLater and since registered through Listen is reported once.
  for (const std::string& n : laterMessages_)
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  return out;
}

void SendMessage(GameObject* obj, std::string_view message, const MessageArg& arg) {
  if (!obj || !obj->activeInHierarchy()) return;
  // Handlers may add or destroy components: walk a snapshot of handles.
  std::vector<Ref<Component>> targets;
  for (auto& c : obj->components()) targets.emplace_back(c.get());
  for (auto& ref : targets) {
    Component* c = ref.Get();
    if (!c || c->IsDestroying()) continue;
    // A std::exception from one handler is logged and the remaining components still get the
    // message; other thrown types propagate.
    try {
      c->Receive(message, arg);
    } catch (const std::exception& e) {
      Log::Error("message \"{}\" to {} on '{}' threw: {}", message, c->TypeName(), obj->name,
                 e.what());
    }
  }
}

}  // namespace vellaby
