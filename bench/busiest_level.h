#pragma once
// The busiest shipped level, which the render and load benches play: the most sprites drawn a
// frame (2-7, 129 draws). Found by its file in the build list, so a level added before it does
// not move the benches to another.
#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

inline int BusiestLevelScene() {
  static const int index = [] {
    std::ifstream in(std::string(VELLABY_SOURCE_CONTENT) + "/build.json");
    const nlohmann::json build = nlohmann::json::parse(in, nullptr, false);
    if (build.is_object() && build.contains("scenes") && build["scenes"].is_array())
      for (size_t i = 0; i < build["scenes"].size(); ++i)
        if (build["scenes"][i] == "scenes/levels/level_2_7.json") return static_cast<int>(i);
    fmt::print(stderr, "bench: scenes/levels/level_2_7.json is not in the build list\n");
    std::exit(1);
  }();
  return index;
}
