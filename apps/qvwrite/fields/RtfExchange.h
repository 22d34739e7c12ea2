// Rich text (RTF) into and out of a text body, through the drawing-object library's rich-text
// helper: the body's text, character formats and paragraph formats become the helper's text and
// run lists and back. Inline objects, tables and pictures do not take part.
#pragma once

#include "platform/win/WinDef.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CTextBody;
class CWDocument;

namespace qvo::arg {
class I_buff;
class I_out_buff;
} // namespace qvo::arg

namespace wrtf {

// Reads the whole file and imports it at the body's caret: 0 when text was imported, 1 when
// not, E_INVALIDARG without a body, E_FAIL when the file cannot be read. parsed (optional)
// tells whether the bytes were RTF at all, so that an empty rich text can be told from damage.
HRESULT ImportRtfFile(CTextBody* body, LPCTSTR path, bool* parsed = nullptr);
// Inserts the rich text's text at the caret with its character and paragraph formats, its
// paragraphs' bullets and numbers as list labels; false when nothing was inserted.
bool ImportRtf(CTextBody& body, const qvo::arg::I_buff* rtf, bool* parsed = nullptr);
// Writes the body's rich text to path: 0 on completion, 1 without a body or when the export
// failed, E_FAIL when the file cannot be written. The file is written beside the target and
// renamed over it, so a failure leaves any previous file as it was.
HRESULT ExportRtfFile(CTextBody* body, LPCTSTR path);
// The body's text, character runs and paragraph runs as RTF into out; a list label as its
// paragraph's numbering where that holds it, else as its text.
bool ExportRtf(CTextBody& body, qvo::arg::I_out_buff* out);
// A header or footer group of a rich text ({\header ...}, {\footerf ...}) as a rich text of its
// own (the file's opening words and font and colour tables around the group's content), with
// the section's body it fills: 0 first page, 1 other pages, 2 even pages, 3 to 5 the footers.
struct RtfHeaderFooter {
    int slot = 0;
    std::string rtf;
};
// The first group of each kind; none for bytes that are no rich text.
std::vector<RtfHeaderFooter> RtfHeadersFooters(std::string_view rtf);
// Fills the first section's empty header and footer bodies from the rich text's groups, their
// switches on, and the first-page and even-page switches where the file sets \titlepg or
// \facingp. ImportRtfFile does this when it reads a file into an empty main text.
void ImportRtfHeadersFooters(CWDocument& document, std::string_view rtf);
// The first section's page as the rich text sets it, in twips (each absent where it says
// nothing): the document's paper and margins (\paperw, \margl...), over which the first
// section's own (\pgwsxn, \marglsxn...) stand; header and footer distances (\headery, \footery).
struct RtfPageSetup {
    std::optional<LONG> width, height, left, right, top, bottom, header, footer;
    bool landscape = false;
};
RtfPageSetup RtfPageSetupOf(std::string_view rtf);
// Gives the first section the rich text's page. ImportRtfFile does this when it reads a file into
// an empty main text.
void ImportRtfPageSetup(CWDocument& document, std::string_view rtf);
// No inline-object placeholder (character 1) in the body's text.
bool HasNoInlineObjects(const CTextBody& body);

} // namespace wrtf
