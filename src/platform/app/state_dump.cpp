#include "platform/app/state_dump.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vellaby {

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
  if (!s) return {{"buildIndex", nullptr}, {"name", nullptr}, {"loaded", loaded}};
  return {{"buildIndex", s->buildIndex}, {"name", s->name}, {"loaded", loaded},
          {"frame", engine.clock().frameCount()}, {"time", engine.clock().time()}};
}

}  // namespace vellaby
