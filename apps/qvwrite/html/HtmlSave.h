// The word processor's HTML save route: type 108 writes the style-sheet flavour, 1080 the plain
// one.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

class CWDocument;

inline constexpr INT HtmlCssType = 108;
inline constexpr INT HtmlPlainType = 1080;

// Writes the document as HTML at path; the document keeps its own path name and is marked
// saved. A failure shows one message, answers FALSE and leaves any previous file untouched.
BOOL SaveHtmlDocument(CWDocument& document, const CString& path, INT typeCode);
