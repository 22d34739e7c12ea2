// Pasting text from the clipboard into a sheet: CF_TEXT as tab-separated 8-bit text,
// CF_UNICODETEXT as tab-separated UTF-16 text and the suite's comma text (string 10103) as
// comma-separated 8-bit text, from the target cell on, as one undo step.
#pragma once

#include "platform/win/WinDef.h"

#include <span>

class CSTable;

// False when the clipboard holds no data of the format, the format is none of the three, or a
// target cell is protected (the sheet warns; nothing changes).
bool PasteClipboardText(CSTable& sheet, UINT format, int col, int row);
// The same over text already taken from the clipboard; it ends at its first NUL.
bool PasteText(CSTable& sheet, UINT format, std::span<const BYTE> bytes, int col, int row);
