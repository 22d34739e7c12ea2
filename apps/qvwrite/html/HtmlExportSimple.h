// The word processor's HTML export, plain flavour (HTML 4.0 with formatting as tags). The file is
// built in memory and replaces the target only when complete (a temporary file renamed over
// it); the document is not changed.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWDocument;
class CTextBody;
class GFontStyle;
class GParaStyle;
class GField;
class CTable;
class CTableItemCell;
class CQVWordImpExSite;
struct BorderGroup;
struct TableRow;

class CWHtmlExportSimple {
public:
    // Writes to the document's current path name.
    explicit CWHtmlExportSimple(CWDocument* document);
    virtual ~CWHtmlExportSimple();
    CWHtmlExportSimple(const CWHtmlExportSimple&) = delete;
    CWHtmlExportSimple& operator=(const CWHtmlExportSimple&) = delete;

    // Builds the page and replaces the file; a failure throws CFileException (diskFull with
    // the system's error for a failed write) and leaves the previous file as it was.
    void RunWithProgress();

    // Images that could not be written (their elements were left out).
    int ImageFailures() const { return m_imageFailures; }
    // The page as built by the last WriteDocument.
    const std::string& Output() const { return m_out; }
    // The Windows code page the META names and the text is encoded in.
    UINT CodePage() const { return m_codePage; }

    // The table element of rows [firstRow, ...) of a table; empty for a part that continues a
    // table (firstRow above 0). Each cell's paragraphs become one line of HTML.
    std::string TableHtmlOf(CTable* table, int firstRow);

    // "(f) ..." first match by exact name: font and paragraph-style indices, or -1 and -1.
    void FindNamedStyle(const std::u16string& name, INT& font, INT& para) const;

    // 0.1 mm to whole points through twips, each step rounded half up.
    static int PointsFromTenthMm(int v);

protected:
    virtual void WriteDocument();
    virtual std::string GetRunTags(const GFontStyle& format, const GFontStyle& previous, int baseSize);
    virtual std::string ParagraphFormatText(const GParaStyle& format, const GParaStyle& base, const BorderGroup* border);
    virtual void WriteParagraph(int start, int end, int para, CTextBody* body, bool first, bool listItem);
    virtual std::string RunHtml(int start, int end, CTextBody* body, int baseSize);
    virtual std::string ConvertText(int start, int end, CTextBody* body);
    virtual std::string FieldHtml(CTextBody* body, int pos);
    virtual std::string TableHtml(GField* field);
    // A picture anchored in the text: its JPEG in the images folder, shown at the picture's
    // size in the text; empty (and counted as a failure) when it cannot be written. Other
    // drawing objects are not written.
    std::string PictureHtml(GField* field);

    // Whether an empty cell's paragraph is written (as an empty P with its format).
    virtual bool WritesEmptyCellParagraph() const { return false; }
    // The TABLE start tag, the grid's width given.
    virtual std::string TableStartText(int widthPixels);
    virtual std::string RowStartText(TableRow* row);
    virtual std::string CellStartText(CTableItemCell* cell, int span, int rowSpan);

    // Writes a packed 24-bit DIB as the next JPEG of the images folder beside the page:
    // an img element, or the relative path in double quotes; empty (and counted as a failure)
    // when the file could not be written.
    std::string WriteJpegImage(std::vector<BYTE>& dib, int width, int height, bool quoted);
    // An img element of a JPEG of width x height (0.1 mm) at 96 pixels an inch, drawn on white
    // by draw into the pixel box; empty (and counted as a failure) when it cannot be written.
    std::string RenderedHtml(int width, int height, const std::function<void(HDC, const RECT&)>& draw);
    // A link's address as the page writes it: a local file's relative to the page's folder,
    // any other as it is.
    std::u16string PageRelative(std::u16string_view address) const;
    // The page's folder and file stem on disk; false when the path maps to none.
    bool PageLocation(std::string& folder, std::string& stem) const;

    void WriteCharsetMeta();
    void WriteBody();
    // Walks the paragraphs of any body (the main text, a table cell).
    void WriteBodyParagraphs(CTextBody* body);
    bool WriteListIfAny(int start, int& end, int& para, CTextBody* body);
    void WriteNumberedList(int start, int& end, int& para, CTextBody* body, GField* list);
    void WriteBulletList(int start, int& end, int& para, CTextBody* body, GField* list);
    // The text of code unit range [start, end) encoded for the page, markup escaped, objects
    // expanded and breaks dropped.
    std::string EncodeText(int start, int end, CTextBody* body);
    // One code point in the page's code page, or a numeric reference.
    std::string EncodeCodePoint(char32_t c) const;
    std::string EncodeString(std::u16string_view text) const;
    // Where the paragraph after the one holding `start` begins, at most the text's end.
    static int NextParagraphStart(CTextBody* body, int start);
    // The list object at pos when the text there is a placeholder of a list; else null.
    static GField* ListAt(CTextBody* body, int pos);
    const GParaStyle& ParagraphFormat(CTextBody* body, int para) const;
    const GFontStyle& RunFormatAt(CTextBody* body, int pos) const;

    void Write(std::string_view text) { m_out += text; }

    CWDocument* m_document;
    CString m_path;
    std::string m_out;
    UINT m_codePage = 1252;
    // One sequence for every image of an export, so that no two share a name.
    int m_imageCounter = 0;
    int m_imageFailures = 0;
    // Above 0 while a table cell's paragraphs are written.
    int m_cellDepth = 0;
    // Hands out the pictures of the drawing objects; made with the first one.
    std::unique_ptr<CQVWordImpExSite> m_drawingSite;
};
