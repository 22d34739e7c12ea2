// A slide text as Rich Text Format and back, through Rich Edit's text services: what the
// clipboard carries of a text and what it pastes.
#pragma once

#include "platform/win/WinDef.h"

#include <span>
#include <vector>

class CPFontTable;
class CPSlide;
class CPText;

namespace qvshow::rtf {

// The text's characters and the formats it shows; empty when the services cannot be made.
// Null fonts or slide: faces "Arial" and colours as stored.
std::vector<BYTE> FromText(const CPText& text, CPFontTable* fonts, CPSlide* slide);
// The RTF's characters and runs become the text's (without undo); false when nothing was read.
bool IntoText(CPText& text, std::span<const BYTE> rtf, CPFontTable* fonts, CPSlide* slide);

} // namespace qvshow::rtf
