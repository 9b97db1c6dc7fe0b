/*
 * Forwards each hint call to the callback in the current engine's door and falls back where none
 * is set: to a failed job, a log line or the given text.
 */
#include "level/hint_door.h"

#include "platform/core/engine_slot.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {
HintDoor& Door() { return CurrentSlot<HintDoor>(); }
}  // namespace

void Hints::Install(HintDoor door) { Door() = std::move(door); }

bool Hints::Installed() { return static_cast<bool>(Door().search); }

std::shared_ptr<HintJob> Hints::Search(const HintRequest& request) {
  if (Door().search) return Door().search(request);
  // A finished job, not null, so the caller takes its usual path and gets the error as an answer.
  auto job = std::make_shared<HintJob>();
  job->answer.error = "no hint finder in this run";
  job->done = true;
  return job;
}

void Hints::ShowOutOfCoins() {
  if (Door().showOutOfCoins) Door().showOutOfCoins();
  else Log::Warning("no dialog manager: the out-of-coins dialog is not shown");
}

std::string Hints::Text(const std::string& key, const std::string& fallback) {
  return Door().text ? Door().text(key, fallback) : fallback;
}

}  // namespace vellaby
