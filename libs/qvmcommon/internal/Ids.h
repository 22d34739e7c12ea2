// Process-unique 32-bit identities of macro documents and modules (never 0, never reused).
#pragma once

#include "platform/win/WinDef.h"

namespace qvmacro {
LONG NextIdentity();
} // namespace qvmacro
