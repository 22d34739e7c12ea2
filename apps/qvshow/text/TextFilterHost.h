// The text engine's side of the PowerPoint filter: a slide text, a text style and the font
// table answered as the filter's interfaces, each by a small COM object that keeps its owner.
#pragma once

#include "platform/win/WinDef.h"

#include <span>

class CPText;
class CPTextStyle;
class CPFontTable;
struct CPParaFormat;
struct IQVPPTText;
struct IQVPPTTextStyle;
struct IQVPPTFonts;

namespace qvshow::filterhost {

// One reference for the caller; null for a null owner.
IQVPPTText* TextInterface(CPText* text);
IQVPPTTextStyle* TextStyleInterface(CPTextStyle* style);
IQVPPTFonts* FontsInterface(CPFontTable* fonts);

// The filter's paragraph block (48 bytes, then its tab stops when mask bit 0x2000 is set):
// its size, at most 48 + 4 × 32; 0 for a null block or a negative tab count.
size_t ParaBlockSize(const BYTE* block);
// False (out untouched) for a null block or a negative tab count. A bullet font or colour the
// block's flags turn off is left to the text (DropBulletFieldsItsFlagsTurnOff).
bool ReadParaBlock(const BYTE* block, CPParaFormat& out);
// A task-allocator block the caller frees; null when out of memory.
BYTE* NewParaBlock(const CPParaFormat& format);

} // namespace qvshow::filterhost
