// The RTF form of a range of a text body, as the clipboard offers it to other programs:
// paragraphs, line, page and column breaks, tabs, fonts, sizes, colours and the character
// effects; inline objects are left out.
#pragma once

#include <string>

class CTextBody;

// Empty for an empty range.
std::string TextBodyToRtf(CTextBody& body, int start, int end);
