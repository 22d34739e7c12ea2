// Bits of a column block's count (ColumnBlock::count) above its low byte, the column count.
#pragma once

#include "platform/win/WinDef.h"

// The block starts a section that goes on on the same page (a continuous break): it is not
// merged with the block before it even when their columns are alike, so the columns before the
// break are balanced there and the section starts below them.
inline constexpr INT kColumnBlockKeptStart = 0x100;
