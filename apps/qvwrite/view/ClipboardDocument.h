// The clipboard's private documents: a selection saved as the program's own file (the native
// clipboard format) and as an HTML page, and such data loaded back into a body. The files
// between the document's savers and loaders and the clipboard's bytes are private, uniquely
// named temporary files, deleted afterwards.
#pragma once

#include <memory>
#include <string>

class CTextBody;
class CWDocument;

// A hidden document, closed (and deleted) through the framework.
struct ClipboardDocumentCloser {
    void operator()(CWDocument* document) const;
};
using ClipboardDocumentPtr = std::unique_ptr<CWDocument, ClipboardDocumentCloser>;

// A hidden document (undo recording off) holding [start, end) of body in its main text.
ClipboardDocumentPtr CopyRangeToClipboardDocument(const CTextBody& body, int start, int end);
// A document's clipboard forms, each through a private file: its native file, its "HTML
// Format" data (empty without the HTML route) and its rich-text file. Empty when it cannot be
// written; the document's file type is left as it was.
std::string SaveClipboardNative(CWDocument& doc);
std::string SaveClipboardHtml(CWDocument& doc);
std::string SaveClipboardRtf(CWDocument& doc);

// The selection [start, end) of body as the bytes of a native file; html, when given, gets the
// same as an HTML clipboard fragment ("HTML Format") when the HTML route is installed (else
// empty), rtf the document's rich-text file (the conversion filter's when one is installed,
// in its clipboard form; else the program's own writer; empty when it fails). Empty bytes when
// the document could not be saved.
std::string SaveRangeForClipboard(const CTextBody& body, int start, int end, std::string* html,
                                  std::string* rtf = nullptr);

// A hidden document holding what the native bytes (html: the "HTML Format" data) hold; null
// when the data does not load (or, for HTML, no HTML route is installed).
ClipboardDocumentPtr LoadNativeData(const std::string& bytes);
ClipboardDocumentPtr LoadHtmlData(const std::string& data);

// "Version:0.9" and the four offsets before the page; the fragment is what the page's body
// holds. Empty when page has no body element.
std::string MakeHtmlClipboardData(const std::string& page);
// The page (from StartHTML to EndHTML) of "HTML Format" data; empty when the header is not
// there or its offsets fall outside the data.
std::string HtmlPageOfClipboardData(const std::string& data);
