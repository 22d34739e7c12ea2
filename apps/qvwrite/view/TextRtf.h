// The RTF form of a range of a text body, as the clipboard offers it to other programs:
// paragraphs, line, page and column breaks, tabs, fonts, sizes, colours and the character
// effects; inline objects are left out.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <string_view>
#include <vector>

class CTextBody;

// Empty for an empty range.
std::string TextBodyToRtf(CTextBody& body, int start, int end);

// A piece of text of one set of character effects (GFontStyle's bits).
struct RtfRun {
    std::u16string text;
    WORD effects = 0;
};

// The text of another program's RTF with its bold, italic, underline, strike-out and script
// effects: \par becomes a paragraph end, \line a line break, \tab a tab, \cell a tab and \row a
// paragraph end; font, colour and style tables, pictures, objects and \* groups are skipped.
// The final paragraph end of the RTF is left out. FALSE for bytes that are no RTF, unbalanced
// groups or nesting deeper than 256.
bool RtfToRuns(std::string_view rtf, std::vector<RtfRun>& runs);
