// Texts of the dialogs from the loaded language library.
#pragma once

#include "platform/mfc/CString.h"

namespace qvdialogs {
// The string of the id from the language library; empty without one or for a missing string.
CString LoadLangText(UINT id);
} // namespace qvdialogs
