#pragma once
// Multicast: the one callback list of the game and the engine (the dialogs' notifications, the ad
// objects' events, the save record's load events, and the code-added listeners of a widget event).
// Handlers run in the order they were added, over a snapshot, so a handler may add or remove
// handlers (its own included) while the list runs.
//
// A handler that throws is logged, and the ones after it still run: one listener's fault must not
// keep the notification from the others, and the code that raised it (a frame-thread continuation,
// a dialog closing) has nothing better to do with the error.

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

  /// `handlerKind` names the handlers in the log line of one that throws.
  explicit Multicast(const char* handlerKind = "callback handler") : handlerKind_(handlerKind) {}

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
        Log::Error("a {} threw: {}", handlerKind_, e.what());
      }
    }
  }

 private:
  std::vector<std::pair<Id, Handler>> handlers_;
  Id nextId_ = 0;
  const char* handlerKind_;
};

}  // namespace vellaby
