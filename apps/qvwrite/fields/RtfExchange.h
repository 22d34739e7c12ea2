// Rich text (RTF) into and out of a text body, through the drawing-object library's rich-text
// helper: the body's text, character formats and paragraph formats become the helper's text and
// run lists and back. Inline objects, tables and pictures do not take part.
#pragma once

#include "platform/win/WinDef.h"

class CTextBody;

namespace qvo::arg {
class I_buff;
class I_out_buff;
} // namespace qvo::arg

namespace wrtf {

// Reads the whole file and imports it at the body's caret: 0 when text was imported, 1 when
// not, E_INVALIDARG without a body, E_FAIL when the file cannot be read. parsed (optional)
// tells whether the bytes were RTF at all, so that an empty rich text can be told from damage.
HRESULT ImportRtfFile(CTextBody* body, LPCTSTR path, bool* parsed = nullptr);
// Inserts the rich text's text at the caret with its character and paragraph formats; false
// when nothing was inserted.
bool ImportRtf(CTextBody& body, const qvo::arg::I_buff* rtf, bool* parsed = nullptr);
// Writes the body's rich text to path: 0 on completion, 1 without a body or when the export
// failed, E_FAIL when the file cannot be written. The file is written beside the target and
// renamed over it, so a failure leaves any previous file as it was.
HRESULT ExportRtfFile(CTextBody* body, LPCTSTR path);
// The body's text, character runs and paragraph runs as RTF into out.
bool ExportRtf(CTextBody& body, qvo::arg::I_out_buff* out);
// No inline-object placeholder (character 1) in the body's text.
bool HasNoInlineObjects(const CTextBody& body);

} // namespace wrtf
