#pragma once
// DialogDB lives in dialog_manager.h; this name is kept for a moment while a branch catches up.
#include "screens/dialog_manager.h"
