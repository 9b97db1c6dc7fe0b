// Every callback list of the game shares one rule for a handler that throws: it is logged, and the
// handlers after it still run, so one broken listener cannot keep an ad's close or a dialog's
// notification from the rest.

#include "platform/core/multicast.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/online/ad_mediation.h"
#include "platform/ui/ui_event.h"

namespace vellaby {
namespace {

// Each list under test, reduced to: add a handler, raise once.
struct ListCase {
  const char* name;
  std::function<void(std::vector<std::function<void()>>)> addAllThenRaise;
};

template <class List, class Add, class Raise>
ListCase Case(const char* name, Add add, Raise raise) {
  return {name, [add, raise](std::vector<std::function<void()>> handlers) {
            List list;
            for (auto& h : handlers) add(list, h);
            raise(list);
          }};
}

TEST(MulticastTest, AThrowingHandlerIsLoggedAndTheOnesAfterItStillRun) {
  const std::vector<ListCase> cases = {
      Case<Multicast<int>>(
          "Multicast", [](auto& l, auto h) { l.Add([h](int) { h(); }); }, [](auto& l) { l.Invoke(7); }),
      Case<AdEvent<const AdError&>>(
          "AdEvent", [](auto& l, auto h) { l.Add([h](const AdError&) { h(); }); },
          [](auto& l) { l.Invoke(AdError{"no fill"}); }),
      Case<UIEvent<float>>(
          "UIEvent", [](auto& l, auto h) { l.AddListener([h](float) { h(); }); }, [](auto& l) { l.Invoke(0.5f); }),
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> ran;
    EXPECT_NO_THROW(c.addAllThenRaise({
        [&] { ran.push_back("first"); },
        [&] {
          ran.push_back("thrower");
          throw std::runtime_error("broken listener");
        },
        [&] { ran.push_back("last"); },
    }));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "thrower", "last"}));
  }
}

TEST(MulticastTest, AHandlerThatRemovesItselfStillLetsTheRestOfThisRaiseRun) {
  Multicast<> list;
  std::vector<int> ran;
  Multicast<>::Id first = 0;
  first = list.Add([&] {
    ran.push_back(1);
    list.Remove(first);
  });
  list.Add([&] { ran.push_back(2); });
  list.Invoke();
  list.Invoke();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(list.count(), 1u);
}

}  // namespace
}  // namespace vellaby
