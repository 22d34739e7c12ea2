// The document stream of a presentation without slides: the document container with its
// document atom, one persist directory and the user edit that closes the stream.
#pragma once

#include "platform/win/WinDef.h"

#include <vector>

namespace pptconv {

struct PageSetup {
    LONG sizeType = 0;
    LONG cx = 5760; // 10 inches in master units
    LONG cy = 4320; // 7.5 inches
};

// The user edit atom is the stream's last record, 36 bytes from its end.
std::vector<BYTE> WriteEmptyDocumentStream(const PageSetup& page);

// The "Current User" stream for a document stream of docLength bytes.
std::vector<BYTE> WriteCurrentUserStream(DWORD docLength);

} // namespace pptconv
