#include "platform/core/object.h"

#include <vector>

#include "platform/core/run_arena.h"

namespace vellaby {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

struct SlotTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
  std::vector<uint32_t> free;
};

// One table per thread: objects live on the thread of their engine, and handles resolve there.
// A run kept in an arena has its own, which a copy of the arena carries.
SlotTable& Table() { return RunLocal<SlotTable>(); }

}  // namespace

Object::Object() {
  auto& t = Table();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[index].object = this;
  handle_ = {index, t.slots[index].generation};
}

Object::~Object() {
  auto& t = Table();
  Slot& s = t.slots[handle_.index];
  s.object = nullptr;
  // Generation 0 is never handed out, so skip it on wrap-around.
  if (++s.generation == 0) s.generation = 1;
  t.free.push_back(handle_.index);
}

Object* Object::Resolve(HandleId id) {
  if (id.index == 0) return nullptr;
  auto& t = Table();
  if (id.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

}  // namespace vellaby
