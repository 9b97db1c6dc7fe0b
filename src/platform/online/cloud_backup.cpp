/*
 * Looks up and sets the backup through the engine slot's provider helpers, keeping no state here.
 */
#include "platform/online/cloud_backup.h"

#include "platform/core/engine_slot.h"

namespace vellaby {
CloudBackup& CloudBackup::Current() { return CurrentProvider<CloudBackup>(); }

void CloudBackup::Install(CloudBackup* backup) { InstallProvider<CloudBackup>(backup); }

}  // namespace vellaby
