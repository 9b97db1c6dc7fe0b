/*
 * Gathers named JSON providers and runs them only when a dump is built, so the result shows the
 * state at that moment rather than at registration. Build is the shared path: WriteFile puts its
 * text on disk indented, and the page export returns it compact. The static scene and physics
 * members read the engine directly and keep nothing between calls.
 */
#include "platform/app/state_dump.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#endif

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody_2d.h"

namespace vellaby {

// A member name is held once: adding it again swaps the provider in place, so Build never runs two
// for one key.
void StateDump::Add(std::string member, Provider provider) {
  for (auto& [m, p] : providers_)
    if (m == member) {
      p = std::move(provider);
      return;
    }
  providers_.emplace_back(std::move(member), std::move(provider));
}

Json StateDump::Build() const {
  Json out = Json::object();
  for (auto& [member, provider] : providers_) {
    // A provider that throws a std::exception costs only its own member, which becomes null; the
    // rest are still built.
    try {
      out[member] = provider();
    } catch (const std::exception& e) {
      Log::Error("state dump: \"{}\" could not be written: {}", member, e.what());
      out[member] = nullptr;
    }
  }
  return out;
}

bool StateDump::WriteFile(const std::string& path, std::string* error) const {
  std::string text = Build().dump(2) + "\n";
  // Write beside and rename, so a reader never sees half a dump.
  std::string tmp = path + ".tmp";
  {
    // The flush brings buffered write errors out here, and the inner scope closes the stream
    // before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text) || !out.flush()) {
      if (error) *error = "cannot write the state dump " + path;
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = "cannot write the state dump " + path + ": " + ec.message();
    return false;
  }
  return true;
}

Json StateDump::SceneMember(Engine& engine) {
  const Scene* s = engine.scenes().GetActiveScene();
  Json loaded = Json::array();
  for (auto& sc : engine.scenes().loadedScenes())
    loaded.push_back({{"buildIndex", sc.buildIndex}, {"name", sc.name}});
  // With no active scene, "frame" and "time" are left out altogether.
  if (!s) return {{"buildIndex", nullptr}, {"name", nullptr}, {"loaded", loaded}};
  return {{"buildIndex", s->buildIndex}, {"name", s->name}, {"loaded", loaded},
          {"frame", engine.clock().frameCount()}, {"time", engine.clock().time()}};
}

Json StateDump::PhysicsMember(Engine& engine) {
  using Body = std::tuple<std::string, std::array<uint32_t, 6>>;
  std::vector<Body> bodies;
  auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
  for (Rigidbody2D* rb : engine.world().FindObjectsOfType<Rigidbody2D>(true)) {
    const Vec2 p = rb->position(), v = rb->velocity();
    bodies.emplace_back(rb->gameObject()->name,
                        std::array<uint32_t, 6>{bits(p.x), bits(p.y), bits(rb->rotation()), bits(v.x),
                                                bits(v.y), bits(rb->angularVelocity())});
  }
  // Tuples compare by name, then by value bits, so bodies sharing a name still get a fixed order;
  // fully equal ones are interchangeable.
  std::sort(bodies.begin(), bodies.end());
  // FNV-1a, 64 bits, over each body's name and the bits of its values.
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (const auto& [name, values] : bodies) {
    for (char c : name) mix(static_cast<uint8_t>(c));
    // The zero byte marks where the name ends and the values begin.
    mix(0);
    // Shifting feeds the low byte first whatever the machine's byte order: 1.0f, 0x3F800000, goes
    // in as 00 00 80 3F.
    for (uint32_t w : values)
      for (int i = 0; i < 4; ++i) mix(static_cast<uint8_t>(w >> (8 * i)));
  }
  // The hash is text because a JSON reader that uses doubles would round integers above 2^53.
  return {{"bodies", bodies.size()}, {"hash", fmt::format("{:016x}", h)}};
}

#ifdef __EMSCRIPTEN__
// The dump as a page reads it: Module._vellaby_state_json(Module.vellabyStateDump) gives a
// malloc'd UTF-8 text (the caller frees it); the same JSON --dump-state writes.
extern "C" EMSCRIPTEN_KEEPALIVE char* vellaby_state_json(const StateDump* dump) {
  const std::string text = dump ? dump->Build().dump() : std::string("null");
  // The extra byte holds the terminating zero; a failed allocation returns null.
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}
#endif

}  // namespace vellaby
