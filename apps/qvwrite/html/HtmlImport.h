// CWHtmlImport: reads an HTML file through the HTML parser library and appends its text,
// paragraphs, formats and lists at the end of a document's main text.
#pragma once

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GParaStyle.h"

#include "support/qvhtmlparse/Forward.h"

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CWDocument;
class CTextBody;
class CTable;
class CTableItemCell;
class HtmlTableLayout;
class CQVWordImpExSite;
struct TableRow;

class CWHtmlImport;
using HtmlTagHandler = bool (CWHtmlImport::*)(CQVHTMLNode* node);

// One row of the handler table: a tag code and the importer's handler (none for no action).
struct HtmlTagHandlerEntry {
    INT code;
    HtmlTagHandler handler;
};

class CWHtmlImport {
public:
    // A path that names no readable file throws CFileException.
    CWHtmlImport(const CString& path, CWDocument* document, HDC measuringDC);
    virtual ~CWHtmlImport();
    CWHtmlImport(const CWHtmlImport&) = delete;
    CWHtmlImport& operator=(const CWHtmlImport&) = delete;

    // Parses and walks the page. False, with the reason in Error(), when the parser refused the
    // file; what was inserted before a failure stays.
    bool Import();
    const std::string& Error() const { return m_error; }

    // The handler of a tag code; null when the table has none (codes 1, 44, 95 ...).
    static HtmlTagHandler FindTagHandler(INT code);
    // Looks the node's tag up and runs its handler; false when there is none or the handler
    // leaves the children to the caller.
    bool DispatchTag(CQVHTMLNode* node);
    // The code of a tag name; -1 when the map does not hold it.
    INT TagCode(const std::u16string& name) const;

    // Handlers; true when they have imported the node's children themselves.
    bool OnText(CQVHTMLNode* node);
    bool OnAnchor(CQVHTMLNode* node);
    // A link cell at the end of the body for a text child of an A; false (nothing inserted)
    // for an empty text or when no field item can be made.
    bool InsertLink(const CString& href, CQVHTMLNode* textNode);
    bool OnParagraph(CQVHTMLNode* node);
    bool OnDiv(CQVHTMLNode* node);
    bool OnLineBreak(CQVHTMLNode* node);
    bool OnDirList(CQVHTMLNode* node);
    bool OnOrderedList(CQVHTMLNode* node);
    bool OnUnorderedList(CQVHTMLNode* node);
    bool OnListItem(CQVHTMLNode* node);
    bool OnTable(CQVHTMLNode* node);
    bool OnTableRow(CQVHTMLNode* node);
    bool OnTableCell(CQVHTMLNode* node);
    // COL and COLGROUP: the widths of the current table's columns, in order.
    bool OnColumn(CQVHTMLNode* node);
    bool OnColumnGroup(CQVHTMLNode* node);
    bool OnImage(CQVHTMLNode* node);
    bool OnFont(CQVHTMLNode* node);
    bool OnBold(CQVHTMLNode* node);
    bool OnItalic(CQVHTMLNode* node);
    bool OnStrikeOut(CQVHTMLNode* node);
    bool OnInsert(CQVHTMLNode* node);
    bool OnSubscript(CQVHTMLNode* node);
    bool OnSuperscript(CQVHTMLNode* node);
    bool OnBig(CQVHTMLNode* node);
    bool OnSmall(CQVHTMLNode* node);
    bool OnTeletype(CQVHTMLNode* node);
    bool OnHeading1(CQVHTMLNode* node);
    bool OnHeading2(CQVHTMLNode* node);
    bool OnHeading3(CQVHTMLNode* node);
    bool OnHeading4(CQVHTMLNode* node);
    bool OnHeading5(CQVHTMLNode* node);
    bool OnHeading6(CQVHTMLNode* node);
    bool OnCenter(CQVHTMLNode* node);
    bool OnQuotation(CQVHTMLNode* node);
    bool OnNothing(CQVHTMLNode* node);

    // Tables: a TABLE opens a table whose cells get bodies of their own; the table is placed in
    // the outer text, in a paragraph of its own, when it ends. A table in a cell is placed in
    // the cell's text; one in a table but in none of its cells is read as paragraphs.
    void BeginTable(CQVHTMLNode* node);
    bool BeginRow(CQVHTMLNode* node);
    void EndRow();
    bool BeginCell(CQVHTMLNode* node);
    void EndCell();
    void EndTable();

private:
    void InitTagCodes();
    void InitFormats();
    void WalkElement(CQVHTMLNode* node);
    void WalkChildren(CQVHTMLNode* node, bool flush);
    void FlushFormats();
    void EnsureParagraphEnd();
    void SeparateBlock(CQVHTMLNode* child);
    bool IsBreakingBlock(const CQVHTMLNode* node) const;
    void ApplyProperties(CQVHTMLNode* node);
    bool OnHeading(CQVHTMLNode* node, const char16_t* size);
    void InsertText(std::u16string_view text);
    // The picture placed from pos follows the current link when clicked.
    void SetPictureLink(int pos);
    int End() const;
    void SetEffect(WORD bit, bool on);
    // The list style of the current list by its name, else the plain style of its kind; -1
    // when the document has no list styles.
    int ListStyleFor() const;
    // The style an item of the current ordered list at level takes: style itself, or an
    // unnamed copy whose level has the list's kind, start and own number alone.
    int OrderedStyleAt(int style, int level);

    struct ListState {
        bool ordered = false;
        bool inList = false;
        INT item = -1;
        INT depth = 0;
        INT start = -1;
        std::u16string unorderedType;
        std::u16string orderedType;
        // No item of the current OL placed yet.
        bool firstItem = false;
    };

    CWDocument* m_document;
    CString m_path;
    std::unique_ptr<CQVParser> m_parser;
    std::unique_ptr<CQVHTMLHelper> m_helper;
    CTextBody* m_body;
    ListState m_list;
    INT m_preformatted = 0;
    // The table being read: the body it goes into, its layout and the row and cell being read.
    CTextBody* m_outerBody = nullptr;
    std::unique_ptr<HtmlTableLayout> m_tableLayout;
    CTable* m_table = nullptr;
    TableRow* m_row = nullptr;
    CTableItemCell* m_cell = nullptr;
    // The width the current cell's "width" gives (-1: none), for a table in it.
    INT m_cellWidth = -1;
    // The tables whose cells hold the current table, innermost last.
    struct OpenTable {
        CTextBody* outerBody;
        std::unique_ptr<HtmlTableLayout> layout;
        CTable* table;
        TableRow* row;
        CTableItemCell* cell;
        INT cellWidth;
    };
    std::vector<OpenTable> m_outerTables;
    // The address of the anchor the text being read stands in.
    CString m_linkHref;
    bool m_inLink = false;
    bool m_inTable = false;
    INT m_nestedTables = 0;
    // Places pictures in the text; made with the first picture.
    std::unique_ptr<CQVWordImpExSite> m_drawingSite;
    std::map<std::u16string, INT> tagCodes;
    GFontStyle m_char;
    GParaStyle m_para;
    std::string m_error;
};

// The word processor's HTML open route: a new, empty document gets the page's content. A file
// the parser refuses shows one message and answers FALSE.
BOOL OpenHtmlDocument(CWDocument& document, const CString& path);
