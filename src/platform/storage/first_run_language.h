#pragma once
// The language a fresh record starts in. It reads the plain store, so it sits in the storage
// layer rather than beside the language names in the core.

#include "platform/core/system_language.h"

namespace vellaby {

/// The player's language (the plain preference "locale", else the desktop's) when the content
/// ships its text table, else English.
SystemLanguage FirstRunLanguage();

}  // namespace vellaby
