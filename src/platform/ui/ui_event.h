#pragma once
// A widget event (a click, a value change): listeners that code adds and removes, and calls that
// content wires in the scene file, each a message sent to an object:
//
//   "onClick": [ { "target": "dialog", "message": "Back" } ]
//
// A wired call passes the event's argument (a slider's value, a drop-down's index) with its
// message unless it names its own "arg". Listeners run in the order they were added, over a
// snapshot, so a listener may add or remove listeners freely.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/message.h"
#include "platform/core/multicast.h"

namespace vellaby {

/// One call content wired to an event.
struct WiredCall {
  Ref<GameObject> target;
  std::string message;
  MessageArg arg;  // monostate: pass the event's own argument
  bool hasArg = false;
};

using ListenerId = uint64_t;

template <class... A>
class UIEvent {
 public:
  using Listener = std::function<void(A...)>;

  /// Returns an id for RemoveListener.
  ListenerId AddListener(Listener l) { return listeners_.Add(std::move(l)); }
  void RemoveListener(ListenerId id) { listeners_.Remove(id); }
  /// Removes the listeners code added; the calls content wired stay.
  void RemoveAllListeners() { listeners_.Clear(); }
  size_t listenerCount() const { return listeners_.count(); }

  void Invoke(A... args) {
    auto calls = wired;
    for (const WiredCall& c : calls) {
      if (!c.target || c.message.empty()) continue;
      SendMessage(c.target.Get(), c.message, c.hasArg ? c.arg : AsArg(args...));
    }
    listeners_.Invoke(args...);
  }

  std::vector<WiredCall> wired;

 private:
  static MessageArg AsArg() { return {}; }
  template <class T>
  static MessageArg AsArg(T v) {
    if constexpr (std::is_same_v<T, bool>) return v;
    else if constexpr (std::is_integral_v<T>) return static_cast<int>(v);
    else if constexpr (std::is_floating_point_v<T>) return static_cast<float>(v);
    else if constexpr (std::is_convertible_v<T, std::string>) return std::string(v);
    else return {};
  }
  Multicast<A...> listeners_{"widget event listener"};
};

namespace detail {
void ReadWiredCalls(const Json& j, std::vector<WiredCall>& out, Fields& f);
Json WriteWiredCalls(const std::vector<WiredCall>& calls, Fields& f);
}  // namespace detail

template <class... A>
struct FieldCodec<UIEvent<A...>> {
  static void Read(const Json& j, UIEvent<A...>& v, Fields& f) { detail::ReadWiredCalls(j, v.wired, f); }
  static Json Write(const UIEvent<A...>& v, Fields& f) { return detail::WriteWiredCalls(v.wired, f); }
};

}  // namespace vellaby
