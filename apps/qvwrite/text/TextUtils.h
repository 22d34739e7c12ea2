// Small shared text, font and link services of the word processor.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

#include <string>
#include <string_view>
#include <vector>

// CR LF keeps the CR, a lone LF becomes CR, the end-of-file mark 26 goes; the new length.
int NormalizeLineEnds(char* text);
int NormalizeLineEndsW(char16_t* text);
// Wildcards: '*' any run, "[...]" one character of a set or range.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view text);
BOOL IsHyperlinkText(std::u16string_view text);
// Lower-cases text in place; 1 and the full address (at most n units) in out, else 0 and empty.
int MakeHyperlinkAddress(int n, std::u16string& out, std::u16string& text);
void SplitCommaList(std::u16string_view text, std::vector<std::u16string>& items);
// Deletes every file of the folder whose name matches the pattern ('*' and '?'); folders stay.
// Nothing happens when folder and pattern together pass MAX_PATH characters.
void DeleteMatchingFiles(const std::u16string& pattern, const std::u16string& folder);
// The clipboard offers drawing shapes ("Office Drawing Shape Format") as a stream.
BOOL IsDrawingShapeOnClipboard();
// A family of exactly that face name is installed.
BOOL IsFontInstalled(const std::u16string& face);
// The face can show every character of text; a face that is not installed, or a symbol face,
// counts as covering.
BOOL FontCoversText(const std::u16string& face, std::u16string_view text);
// An installed face that covers no code page (a symbol face).
BOOL FontHasNoCodePages(const std::u16string& face);
namespace qvo::ctx {
class c_ctx;
}
// The string of a resource id from the drawing-object resource manager of a context (key 1025);
// empty without a manager or a string.
CString GetDrawingResourceString(UINT id, const qvo::ctx::c_ctx& context);

// 1 when an object of that display name is registered as running; a missing or unparsable name,
// or any failing step, gives 0.
BOOL IsNameInRunningObjectTable(const char16_t* name);
