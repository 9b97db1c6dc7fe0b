// The floor a start-up is measured against: a program that does nothing but say when its main()
// began (CLOCK_MONOTONIC, the clock the load bench's parent reads before it spawns). Built twice:
// plain, with only the C library, and linked to every library the game's start-up loads.

#include <cstdio>
#include <ctime>

int main() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  std::printf("main_ns=%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
  return 0;
}
