#include "progress/local_data_start.h"

#include "progress/game_data.h"

namespace vellaby {

void LocalDataStart::Start() {
  GameData* data = GameData::Ins();
  if (data->isDataReady) return;  // a start-up already ran in this run
  data->LoadLocal();
  data->isDataReady = true;
}

}  // namespace vellaby
