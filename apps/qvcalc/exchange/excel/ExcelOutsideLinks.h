// The tokens of a formula that reads another workbook, kept as the file wrote them: their
// EXTERNSHEET indexes renumbered for the file they go into.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <span>
#include <vector>

// The BIFF8 tokens with each EXTERNSHEET index (3-D references and areas, their error forms and
// external names) replaced by what `renumber` gives for it. False, and nothing in `out`, for
// tokens holding one that `renumber` refuses (-1), a defined name, a shared formula's or a
// relative token, or a token not known; and, with `needOutside`, for tokens with no index.
bool RenumberExternSheets(std::span<const BYTE> tokens, const std::function<int(int)>& renumber, std::vector<BYTE>& out,
                          bool needOutside = false);

// A shared formula's BIFF8 tokens as the cell at (row, col) holds them on its own: each
// reference relative to the cell (its N forms, and the relative parts of 3-D references, which
// a shared formula gives as offsets too) becomes the reference it means there. False, and
// nothing in `out`, for tokens not known or cut short.
bool SharedTokensAt(std::span<const BYTE> tokens, int row, int col, std::vector<BYTE>& out);
