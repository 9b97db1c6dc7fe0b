#pragma once
// A callback list that code adds to and removes from: the dialogs' and the manager's
// notifications. Handlers run in the order they were added, over a snapshot, so a handler may add
// or remove handlers (its own included) while the list runs.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace vellaby {

template <class... A>
class Multicast {
 public:
  using Handler = std::function<void(A...)>;
  using Id = uint64_t;

  /// Returns an id for Remove.
  Id Add(Handler h) {
    handlers_.emplace_back(++nextId_, std::move(h));
    return nextId_;
  }
  void Remove(Id id) {
    std::erase_if(handlers_, [id](const auto& e) { return e.first == id; });
  }
  void Clear() { handlers_.clear(); }
  size_t count() const { return handlers_.size(); }
  bool empty() const { return handlers_.empty(); }

  /// A handler that throws is logged; the ones after it still run.
  void Invoke(A... args) const {
    auto snapshot = handlers_;
    for (auto& [id, h] : snapshot) {
      try {
        h(args...);
      } catch (const std::exception& e) {
        Log::Error("a dialog notification handler threw: {}", e.what());
      }
    }
  }

 private:
  std::vector<std::pair<Id, Handler>> handlers_;
  Id nextId_ = 0;
};

}  // namespace vellaby
