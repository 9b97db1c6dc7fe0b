/*
 * Checks the two halves of Reachability apart from each other. HasDefaultRoute is a pure function
 * over text, so it gets hand-written IPv4 and IPv6 route tables and a set of interfaces that are
 * up. The polled answer is tested with a live object whose probe is a flag the test flips.
 */
#include "platform/online/reachability.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vellaby::test {
namespace {

constexpr const char* kHeading =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct RouteCase {
  const char* name;
  std::string ipv4, ipv6;
  std::set<std::string> up;
  bool reachable;
};

const std::string kV6Default = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n";
// Has the same all-zero destination and prefix length as the entry above, so the destination alone
// can't tell them apart. This one sits on lo, which its case does not list as up.
const std::string kV6LoopbackUnreachable = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";

TEST(ReachabilityRoutes, ADefaultRouteThroughAnUpInterfaceIsReachable) {
  std::vector<RouteCase> cases = {
      {"ipv4 default via eth0", std::string(kHeading) + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "", {"eth0"}, true},
      {"only a local subnet", std::string(kHeading) + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", "", {"eth0"}, false},
      {"default route on a downed interface", std::string(kHeading) + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "", {"wlan0"}, false},
      {"default route not up", std::string(kHeading) + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", "", {"eth0"}, false},
      {"ipv6 default via wlan0", std::string(kHeading), kV6Default, {"wlan0"}, true},
      {"ipv6 only the kernel's unreachable entry", std::string(kHeading), kV6LoopbackUnreachable, {"wlan0"}, false},
      {"no tables at all", "", "", {"eth0"}, false},
      {"garbage", "x\ny z\n", "1 2 3\n", {"eth0"}, false},
  };
  for (auto& c : cases) EXPECT_EQ(Reachability::HasDefaultRoute(c.ipv4, c.ipv6, c.up), c.reachable) << c.name;
}

TEST(ReachabilityPolling, TheCachedAnswerFollowsTheSystemWithoutBlockingItsReader) {
  // Declared before reach, so it outlives the object whose probe refers to it.
  std::atomic<bool> online{true};
  Reachability reach(0.01, [&] { return online.load(); });
  EXPECT_TRUE(reach.IsReachable());  // known from the first frame
  online = false;
  // The ten seconds are only a ceiling for a slow machine; the loop ends as soon as the answer
  // changes.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (reach.IsReachable() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_FALSE(reach.IsReachable());
  // One call of the probe gives one answer, so having seen both true and false takes at least two
  // polls.
  EXPECT_GE(reach.polls(), 2);
}

}  // namespace
}  // namespace vellaby::test
