// Engine start and the international settings.
#pragma once

// Prepares the engine (the function table, the default format tables, the default lead/trail
// strings); safe to call again.
void QVCellInit();
// Reads the user's locale again (after a language change): separators, names and the
// currency come from it from then on.
void InitInternationalSettings();
