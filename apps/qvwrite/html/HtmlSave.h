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

// Makes CWDocument open and save .htm and .html files through the HTML route: saved in the
// plain flavour when the document's type is 1080, else with the style sheet. The program calls
// it once at start-up.
void InstallHtmlRoutes();
