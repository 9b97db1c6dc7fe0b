// Fuzzes GameData.LoadData with arbitrary save texts. Nothing may crash, and whatever a text
// puts in place must write out as a text that reads back to the same record (floats to within
// the seven digits the text keeps).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_engine.h"
#include "progress/game_data.h"

using namespace vellaby;

namespace {
Engine* g_engine = nullptr;
GameData* g_data = nullptr;

bool Close(float a, float b) { return std::abs(a - b) <= 1e-6f * std::max(std::abs(a), std::abs(b)); }

bool SameRecord(PrefData a, PrefData b) {
  if (!Close(a.musicVol, b.musicVol) || !Close(a.soundVol, b.soundVol)) return false;
  a.musicVol = b.musicVol;
  a.soundVol = b.soundVol;
  return a == b;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_engine = fuzz::NewEngine(true);
  g_data = g_engine->world().Create("GameData")->AddComponent<GameData>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  g_data->prefData = PrefData{};
  g_data->prefData.token = 12345;
  g_data->LoadData(std::string(reinterpret_cast<const char*>(bytes), size));
  std::string written = WriteSaveText(g_data->prefData);
  auto back = ReadSaveText(written);
  if (!back || !SameRecord(*back, g_data->prefData)) std::abort();
  return 0;
}
