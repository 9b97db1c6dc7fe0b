#include "platform/online/cloud_backup.h"

#include "platform/core/engine.h"

namespace vellaby {
namespace {

// Per engine, so a test's engine never sees another's backup.
struct CloudBackupSlot : EngineSystem {
  explicit CloudBackupSlot(Engine&) {}
  CloudBackup none;
  CloudBackup* installed = nullptr;
};

}  // namespace

CloudBackup& CloudBackup::Current() {
  auto& slot = Engine::Current().Service<CloudBackupSlot>();
  return slot.installed ? *slot.installed : slot.none;
}

void CloudBackup::Install(CloudBackup* backup) {
  Engine::Current().Service<CloudBackupSlot>().installed = backup;
}

}  // namespace vellaby
