#include "apps/qvwrite/html/HtmlImport.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/drawing/DrItem.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/filters/FilterProgress.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/html/HtmlTableLayout.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/image/Image.h"
#include "libs/image/ImageFunctions.h"

#include "support/qvhtmlparse/QVHTMLHelper.h"
#include "support/qvhtmlparse/QVParser.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>

namespace {

constexpr UINT FailedToOpenMessage = 61697;

// A page's pictures come from its own folder and below: an absolute path, a file address, ".."
// or a link that leads out of the folder is not followed, so that a page cannot carry any file
// the user can read into its print. The picture's path with every link resolved (empty: none).
std::string PictureBesidePage(const std::string& picture, const std::string& page)
{
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::canonical(picture, ec);
    if (ec)
        return {};
    const std::filesystem::path folder = std::filesystem::canonical(std::filesystem::absolute(page, ec).parent_path(), ec);
    if (ec)
        return {};
    const auto [f, p] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    if (f != folder.end() || p == file.end())
        return {};
    return std::filesystem::is_regular_file(file, ec) ? file.string() : std::string();
}
// "Converting...", the status bar's caption while the page is read.
constexpr UINT ConvertingCaption = 14740;
// The list styles of a new document: 0 bullets, 6 numbers.
constexpr int BulletListStyle = 0;
constexpr int NumberedListStyle = 6;

struct TagName {
    const char16_t* name;
    INT code;
};

constexpr TagName kTagNames[] = {
    {u"A", 2},         {u"B", 8},        {u"BIG", 12},     {u"BLOCKQUOTE", 13}, {u"BR", 15},     {u"BR\\", 15},
    {u"CENTER", 18},   {u"CITE", 19},    {u"CODE", 20},    {u"COL", 21},        {u"COLGROUP", 22}, {u"DEL", 25},
    {u"DFN", 26},      {u"DIR", 27},     {u"DIV", 28},     {u"EM", 31},         {u"FONT", 33},   {u"H1", 37},
    {u"H2", 38},       {u"H3", 39},      {u"H4", 40},      {u"H5", 41},         {u"H6", 42},     {u"I", 46},
    {u"IMG", 48},      {u"INS", 50},     {u"KBD", 52},     {u"LI", 55},         {u"OL", 63},     {u"P", 66},
    {u"PRE", 68},      {u"Q", 69},       {u"S", 70},       {u"SAMP", 71},       {u"SMALL", 74},  {u"STRIKE", 76},
    {u"STRONG", 77},   {u"SUB", 79},     {u"SUP", 80},     {u"TABLE", 81},      {u"TBODY", 82},  {u"TD", 83},
    {u"TFOOT", 85},    {u"TH", 86},      {u"THEAD", 87},   {u"TR", 88},         {u"TT", 90},     {u"U", 91},
    {u"UL", 92},
    {u"VAR", 93},      {u"<justtext>", 94}};

// Rows in an order of their own; every importer sorts the table by code before its first lookup.
HtmlTagHandlerEntry HtmlTagHandlerTable[] = {
    {94, &CWHtmlImport::OnText},        {66, &CWHtmlImport::OnParagraph},   {28, &CWHtmlImport::OnDiv},
    {8, &CWHtmlImport::OnBold},         {77, &CWHtmlImport::OnBold},        {46, &CWHtmlImport::OnItalic},
    {31, &CWHtmlImport::OnItalic},      {26, &CWHtmlImport::OnItalic},      {93, &CWHtmlImport::OnItalic},
    {19, &CWHtmlImport::OnItalic},      {70, &CWHtmlImport::OnStrikeOut},   {76, &CWHtmlImport::OnStrikeOut},
    {25, &CWHtmlImport::OnStrikeOut},   {50, &CWHtmlImport::OnInsert},      {79, &CWHtmlImport::OnSubscript},
    {80, &CWHtmlImport::OnSuperscript}, {12, &CWHtmlImport::OnBig},         {74, &CWHtmlImport::OnSmall},
    {90, &CWHtmlImport::OnTeletype},    {20, &CWHtmlImport::OnTeletype},    {71, &CWHtmlImport::OnTeletype},
    {52, &CWHtmlImport::OnTeletype},    {68, &CWHtmlImport::OnTeletype},    {33, &CWHtmlImport::OnFont},
    {69, &CWHtmlImport::OnQuotation},   {15, &CWHtmlImport::OnLineBreak},   {18, &CWHtmlImport::OnCenter},
    {37, &CWHtmlImport::OnHeading1},    {38, &CWHtmlImport::OnHeading2},    {39, &CWHtmlImport::OnHeading3},
    {40, &CWHtmlImport::OnHeading4},    {41, &CWHtmlImport::OnHeading5},    {42, &CWHtmlImport::OnHeading6},
    {13, &CWHtmlImport::OnNothing},     {21, &CWHtmlImport::OnColumn},      {22, &CWHtmlImport::OnColumnGroup},
    {82, &CWHtmlImport::OnNothing},     {85, &CWHtmlImport::OnNothing},     {87, &CWHtmlImport::OnNothing},
    {27, &CWHtmlImport::OnDirList},     {63, &CWHtmlImport::OnOrderedList}, {92, &CWHtmlImport::OnUnorderedList},
    {55, &CWHtmlImport::OnListItem},    {2, &CWHtmlImport::OnAnchor},       {48, &CWHtmlImport::OnImage},
    {81, &CWHtmlImport::OnTable},       {88, &CWHtmlImport::OnTableRow},    {83, &CWHtmlImport::OnTableCell},
    {86, &CWHtmlImport::OnTableCell},   {91, &CWHtmlImport::OnInsert}};

bool Is(const CQVHTMLNode* node, std::u16string_view tag)
{
    return node && std::u16string_view(node->GetTagName().GetString()) == tag;
}

CString Prop(const CQVHTMLNode* node, const char16_t* name, bool& found)
{
    CString value;
    found = node->GetStyle().GetPropW(name, value);
    return value;
}

std::u16string Lower(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return s;
}

} // namespace

CWHtmlImport::CWHtmlImport(const CString& path, CWDocument* document, HDC measuringDC)
    : m_document(document), m_path(path), m_parser(std::make_unique<CQVParser>()),
      m_helper(std::make_unique<CQVHTMLHelper>(measuringDC)), m_body(document ? document->GetMainBody() : nullptr)
{
    if (!document || !m_body)
        AfxThrowInvalidArgException();
    InitTagCodes();
    std::sort(std::begin(HtmlTagHandlerTable), std::end(HtmlTagHandlerTable),
              [](const HtmlTagHandlerEntry& a, const HtmlTagHandlerEntry& b) { return a.code < b.code; });
    std::error_code ec;
    if (!std::filesystem::is_regular_file(qvwin::ToLinuxPath(path.GetString()), ec))
        AfxThrowFileException(CFileException::fileNotFound, -1, path.GetString());
    InitFormats();
}

CWHtmlImport::~CWHtmlImport()
{
    // Tables left open by a failure are dropped with their cells.
    if (m_table)
        m_table->Release();
    for (OpenTable& t : m_outerTables)
        t.table->Release();
}

void CWHtmlImport::InitTagCodes()
{
    for (const TagName& t : kTagNames)
        tagCodes.emplace(t.name, t.code);
}

void CWHtmlImport::InitFormats()
{
    const int end = End();
    const ParaRecord& r = m_body->paragraphs[std::max(0, m_body->FindParagraphAt(end))];
    m_para = m_body->ResolveParaStyle(r.style, r.named);
    m_char = m_body->GetFontStyleAt(end);
}

INT CWHtmlImport::TagCode(const std::u16string& name) const
{
    const auto it = tagCodes.find(name);
    return it == tagCodes.end() ? -1 : it->second;
}

HtmlTagHandler CWHtmlImport::FindTagHandler(INT code)
{
    int lo = 0, hi = int(std::size(HtmlTagHandlerTable)) - 1;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        if (HtmlTagHandlerTable[mid].code < code)
            lo = mid + 1;
        else if (HtmlTagHandlerTable[mid].code > code)
            hi = mid - 1;
        else
            return HtmlTagHandlerTable[mid].handler;
    }
    return nullptr;
}

bool CWHtmlImport::DispatchTag(CQVHTMLNode* node)
{
    const INT code = TagCode(node->GetTagName().GetString());
    if (code < 0)
        return false;
    const HtmlTagHandler handler = FindTagHandler(code);
    return handler ? (this->*handler)(node) : false;
}

int CWHtmlImport::End() const
{
    return m_body->GetTextLength() - 3;
}

bool CWHtmlImport::Import()
{
    CWFilterProgress progress(ConvertingCaption, 10);
    try {
        m_parser->ReadFile(m_path.GetString());
    } catch (CException* e) {
        e->Delete();
        m_error = m_parser->GetError().empty() ? "the file could not be read" : m_parser->GetError();
        return false;
    }
    // The page's text arrives as written: no undo records, no typing aids such as smart quotes.
    struct Restore {
        CWDocument* document;
        INT record;
        INT smartQuotes;
        ~Restore()
        {
            document->recordUndo = record;
            CWOptions::Get().m_bUseSmartQuotes = smartQuotes;
        }
    } restore{m_document, m_document->recordUndo, CWOptions::Get().m_bUseSmartQuotes};
    m_document->recordUndo = 0;
    CWOptions::Get().m_bUseSmartQuotes = 0;
    if (CQVHTMLNode* root = m_parser->GetTree())
        WalkElement(root);
    progress.Set(10);
    return true;
}

void CWHtmlImport::WalkElement(CQVHTMLNode* node)
{
    // The head, style sheets and scripts hold no text of the document.
    if (!node || Is(node, u"HEAD") || Is(node, u"STYLE") || Is(node, u"SCRIPT"))
        return;
    static constexpr const char16_t* kBlocks[] = {u"H1", u"H2", u"H3", u"H4", u"H5", u"H6", u"P", u"DIR", u"OL", u"UL", u"PRE"};
    for (const char16_t* b : kBlocks)
        if (Is(node, b)) {
            EnsureParagraphEnd();
            break;
        }
    const GFontStyle savedChar = m_char;
    const GParaStyle savedPara = m_para;
    const INT savedPre = m_preformatted;
    if (Is(node, u"PRE"))
        ++m_preformatted;
    if (!node->IsTextNode())
        ApplyProperties(node);
    if (!DispatchTag(node))
        WalkChildren(node, true);
    m_char = savedChar;
    m_para = savedPara;
    m_preformatted = savedPre;
    FlushFormats();
}

void CWHtmlImport::WalkChildren(CQVHTMLNode* node, bool flush)
{
    if (flush)
        FlushFormats();
    // Nesting follows the page; the parser's depth cap bounds it.
    for (int i = 0; i < node->GetChildrenCount(); ++i) {
        CQVHTMLNode* child = node->GetChildNode(i);
        if (i > 0)
            SeparateBlock(child);
        WalkElement(child);
    }
}

void CWHtmlImport::FlushFormats()
{
    const int end = End();
    m_body->ApplyFontStyle(end, end, m_char);
    m_body->SetParaFormat(end, end, m_para);
}

void CWHtmlImport::EnsureParagraphEnd()
{
    const int end = End();
    if (end <= 0 || m_body->GetCharAt(end - 1) == 13)
        return;
    // A list label just placed opens its paragraph: a block inside the item (LI holding P)
    // stays on the label's line instead of leaving the label on an empty paragraph.
    if (m_body->GetCharAt(end - 1) == 1) {
        const GField* field = m_body->GetFieldAt(end - 1);
        if (field && field->m_nKind == GField::List)
            return;
    }
    // A line break that ends its block adds no line, as browsers show it: it becomes the
    // paragraph's end (LibreOffice writes an empty paragraph as a P holding a BR).
    if (m_body->GetCharAt(end - 1) == 10)
        m_body->DeleteRange(end - 1, end, FALSE);
    InsertText(u"\r");
}

bool CWHtmlImport::IsBreakingBlock(const CQVHTMLNode* node) const
{
    for (const char16_t* b : {u"H1", u"H2", u"H3", u"H4", u"H5", u"H6", u"P", u"PRE", u"CENTER"})
        if (Is(node, b))
            return true;
    return m_list.depth == 0 && (Is(node, u"DIR") || Is(node, u"OL") || Is(node, u"UL"));
}

void CWHtmlImport::SeparateBlock(CQVHTMLNode* child)
{
    if (!IsBreakingBlock(child))
        return;
    int pos = End() - 1;
    while (pos > 1 && (m_body->GetCharAt(pos) == 13 || m_body->GetCharAt(pos) == 10))
        --pos;
    if (pos < 0)
        return;
    const int para = m_body->FindParagraphAt(pos);
    const ParaRecord& r = m_body->paragraphs[std::max(0, para)];
    GParaStyle format = m_para;
    format.Merge(m_body->ResolveParaStyle(r.style, r.named));
    format.m_nSpaceAfter = {40, 1};
    const int start = m_body->ParagraphStart(para);
    m_body->SetParaFormat(start, start, format);
}

void CWHtmlImport::ApplyProperties(CQVHTMLNode* node)
{
    bool found = false;
    const PageFormat& page = m_document->GetSection(m_document->FindSectionAt(End())).Effective();
    const int width = const_cast<PageFormat&>(page).Width();
    const int height = const_cast<PageFormat&>(page).Height();
    CString v = Prop(node, u"text-align", found);
    if (found) {
        const std::u16string a(v.GetString());
        m_para.m_nAlign = a == u"left" ? 1 : a == u"right" ? 3 : a == u"center" ? 2 : a == u"justify" ? 4 : m_para.m_nAlign;
    }
    v = Prop(node, u"line-height", found);
    if (found && v != u"normal") {
        m_para.m_fLineSpacing = m_helper->get_row_space_multiplier(v);
        m_para.m_bLineSpacingDefined = 1;
        m_para.m_nLineHeight = {SHORT(std::clamp(m_helper->get_row_space_addend(v), -32768, 32767)), 1};
    }
    auto length = [&](const char16_t* name, ParaValue& out, int reference) {
        bool f = false;
        const CString value = Prop(node, name, f);
        if (f)
            out = {SHORT(std::clamp(m_helper->get_number(value, reference), -32768, 32767)), 1};
    };
    length(u"text-indent", m_para.m_nFirstIndent, width);
    length(u"margin-top", m_para.m_nSpaceBefore, height);
    length(u"margin-bottom", m_para.m_nSpaceAfter, height);
    length(u"margin-left", m_para.m_nLeftIndent, width);
    length(u"margin-right", m_para.m_nRightIndent, width);
    if (m_para.m_nLeftIndent.defined && m_para.m_nFirstIndent.defined &&
        m_para.m_nLeftIndent.value > m_para.m_nFirstIndent.value)
        m_para.m_nFirstIndent.value = m_para.m_nLeftIndent.value;
    v = Prop(node, u"font-family", found);
    if (found) {
        const CString face = m_helper->get_font_from_list(v);
        if (!face.IsEmpty()) {
            std::fill(std::begin(m_char.m_szFaceName), std::end(m_char.m_szFaceName), u'\0');
            std::u16string_view(face.GetString()).substr(0, 31).copy(m_char.m_szFaceName, 31);
        }
    }
    v = Prop(node, u"font-style", found);
    if (found) {
        const std::u16string s = Lower(v.GetString());
        if (s == u"italic" || s == u"oblique")
            SetEffect(GFontStyle::Italic, true);
        else if (s == u"normal")
            SetEffect(GFontStyle::Italic, false);
    }
    v = Prop(node, u"color", found);
    if (found) {
        const COLORREF c = m_helper->get_color_from_html_attr(v);
        if (c != 0x80000000)
            m_char.m_crColor = c;
    }
    v = Prop(node, u"font-size", found);
    if (found)
        if (const int size = m_helper->get_size_from_html_attr(v); size > 0)
            m_char.m_nSize = size;
    v = Prop(node, u"font-weight", found);
    if (found) {
        // Bold from 600 up; 400 is the normal weight.
        const std::u16string w = Lower(v.GetString());
        int number = 0;
        for (size_t i = 0; i < w.size() && i < 4 && w[i] >= u'0' && w[i] <= u'9'; ++i)
            number = number * 10 + (w[i] - u'0');
        SetEffect(GFontStyle::Bold, w == u"bold" || w == u"bolder" || number >= 600);
    }
}

void CWHtmlImport::SetEffect(WORD bit, bool on)
{
    m_char.SetEffect(bit, on ? 1 : 0);
}

void CWHtmlImport::InsertText(std::u16string_view text)
{
    if (text.empty())
        return;
    const int start = End();
    m_body->InsertText(start, text, nullptr, FALSE);
    const int end = start + int(text.size());
    m_body->ApplyFontStyle(start, end, m_char);
    m_body->SetParaFormat(start, end, m_para);
}

bool CWHtmlImport::OnText(CQVHTMLNode* node)
{
    const std::u16string_view raw(node->GetText().GetString());
    if (m_preformatted > 0) {
        // Preformatted lines become paragraphs.
        std::u16string text;
        for (char16_t c : raw)
            if (c == u'\n')
                text += u'\r';
            else if (c >= 0x20 || c == 0x09)
                text += c;
        InsertText(text);
        return false;
    }
    if (m_inLink && InsertLink(m_linkHref, node))
        return false;
    // White space collapses to one blank, and none opens a paragraph.
    std::u16string text;
    for (char16_t c : raw) {
        const bool space = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
        if (space) {
            const int end = End();
            const bool atStart = text.empty() && (end == 0 || m_body->GetCharAt(end - 1) == 13 ||
                                                  m_body->GetCharAt(end - 1) == 10 || m_body->GetCharAt(end - 1) == u' ');
            if (!atStart && (text.empty() || text.back() != u' '))
                text += u' ';
        } else if (c >= 0x20 || c == 0x09) {
            text += c;
        }
    }
    InsertText(text);
    return false;
}

bool CWHtmlImport::OnLineBreak(CQVHTMLNode*)
{
    InsertText(u"\n");
    return false;
}

bool CWHtmlImport::OnParagraph(CQVHTMLNode* node)
{
    const int before = End();
    ApplyProperties(node);
    WalkChildren(node, true);
    // An empty paragraph stays one (the export writes it as an empty P; LibreOffice keeps it).
    if (End() == before && (before == 0 || m_body->GetCharAt(before - 1) == 13))
        InsertText(u"\r");
    else
        EnsureParagraphEnd();
    return true;
}

bool CWHtmlImport::OnDiv(CQVHTMLNode* node)
{
    return OnParagraph(node);
}

bool CWHtmlImport::OnCenter(CQVHTMLNode* node)
{
    m_para.m_nAlign = 2;
    return OnParagraph(node);
}

bool CWHtmlImport::OnHeading(CQVHTMLNode* node, const char16_t* size)
{
    m_char.m_nSize = m_helper->get_size_from_html_attr(size);
    WalkChildren(node, true);
    EnsureParagraphEnd();
    return true;
}

bool CWHtmlImport::OnHeading1(CQVHTMLNode* node) { return OnHeading(node, u"x-large"); }
bool CWHtmlImport::OnHeading2(CQVHTMLNode* node) { return OnHeading(node, u"large"); }
bool CWHtmlImport::OnHeading3(CQVHTMLNode* node) { return OnHeading(node, u"medium"); }
bool CWHtmlImport::OnHeading4(CQVHTMLNode* node) { return OnHeading(node, u"small"); }
bool CWHtmlImport::OnHeading5(CQVHTMLNode* node) { return OnHeading(node, u"x-small"); }
bool CWHtmlImport::OnHeading6(CQVHTMLNode* node) { return OnHeading(node, u"xx-small"); }

bool CWHtmlImport::OnBold(CQVHTMLNode*)
{
    SetEffect(GFontStyle::Bold, true);
    return false;
}

bool CWHtmlImport::OnItalic(CQVHTMLNode*)
{
    SetEffect(GFontStyle::Italic, true);
    return false;
}

bool CWHtmlImport::OnStrikeOut(CQVHTMLNode*)
{
    SetEffect(GFontStyle::StrikeOut, true);
    return false;
}

bool CWHtmlImport::OnInsert(CQVHTMLNode*)
{
    SetEffect(GFontStyle::Underline, true);
    if (m_char.m_nUnderlineKind == -1)
        m_char.m_nUnderlineKind = 0;
    return false;
}

bool CWHtmlImport::OnSubscript(CQVHTMLNode*)
{
    SetEffect(GFontStyle::Subscript, true);
    return false;
}

bool CWHtmlImport::OnSuperscript(CQVHTMLNode*)
{
    SetEffect(GFontStyle::Superscript, true);
    return false;
}

bool CWHtmlImport::OnBig(CQVHTMLNode*)
{
    m_char.m_nSize = m_helper->get_size_from_index(m_helper->get_index_from_size(m_char.m_nSize) + 1);
    return false;
}

bool CWHtmlImport::OnSmall(CQVHTMLNode*)
{
    m_char.m_nSize = m_helper->get_size_from_index(m_helper->get_index_from_size(m_char.m_nSize) - 1);
    return false;
}

bool CWHtmlImport::OnTeletype(CQVHTMLNode*)
{
    const CString face = m_helper->get_font_from_list(u"Courier New,Courier");
    if (!face.IsEmpty()) {
        std::fill(std::begin(m_char.m_szFaceName), std::end(m_char.m_szFaceName), u'\0');
        std::u16string_view(face.GetString()).substr(0, 31).copy(m_char.m_szFaceName, 31);
    }
    return false;
}

bool CWHtmlImport::OnFont(CQVHTMLNode* node)
{
    bool found = false;
    CString v = Prop(node, u"face", found);
    if (found) {
        const CString face = m_helper->get_font_from_list(v);
        if (!face.IsEmpty()) {
            std::fill(std::begin(m_char.m_szFaceName), std::end(m_char.m_szFaceName), u'\0');
            std::u16string_view(face.GetString()).substr(0, 31).copy(m_char.m_szFaceName, 31);
        }
    }
    v = Prop(node, u"color", found);
    if (found)
        if (const COLORREF c = m_helper->get_color_from_html_attr(v); c != 0x80000000)
            m_char.m_crColor = c;
    v = Prop(node, u"size", found);
    if (found)
        if (const int size = m_helper->get_size_from_html_attr(v); size > 0)
            m_char.m_nSize = size;
    return false;
}

bool CWHtmlImport::OnQuotation(CQVHTMLNode* node)
{
    FlushFormats();
    InsertText(u"\"");
    WalkChildren(node, false);
    InsertText(u"\"");
    return true;
}

bool CWHtmlImport::OnNothing(CQVHTMLNode*)
{
    return false;
}

// Lists: the items one level deeper; UL and OL restore the whole list state afterwards.
bool CWHtmlImport::OnUnorderedList(CQVHTMLNode* node)
{
    const ListState saved = m_list;
    OnDirList(node);
    m_list = saved;
    return true;
}

bool CWHtmlImport::OnDirList(CQVHTMLNode* node)
{
    bool found = false;
    m_list.inList = true;
    m_list.ordered = false;
    ++m_list.item;
    ++m_list.depth;
    m_list.unorderedType = Prop(node, u"type", found).GetString();
    WalkChildren(node, true);
    m_list.item -= 2;
    --m_list.depth;
    return true;
}

namespace {

// The integer part of a number attribute; -1 when there is none.
INT NumberAttribute(const CQVHTMLNode* node, const char16_t* name)
{
    bool found = false;
    const std::u16string v(Prop(node, name, found).GetString());
    if (!found)
        return -1;
    size_t i = 0;
    while (i < v.size() && v[i] == u' ')
        ++i;
    INT n = 0;
    bool digits = false;
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9' && n < 100000; ++i, digits = true)
        n = n * 10 + (v[i] - u'0');
    return digits ? n : -1;
}

} // namespace

bool CWHtmlImport::OnOrderedList(CQVHTMLNode* node)
{
    const ListState saved = m_list;
    bool found = false;
    m_list.inList = true;
    m_list.ordered = true;
    ++m_list.item;
    ++m_list.depth;
    m_list.orderedType = Prop(node, u"type", found).GetString();
    // Without a number the list keeps its style's own start. "start" is the standard spelling,
    // "startat" the one of pages saved by earlier versions.
    m_list.start = NumberAttribute(node, u"value");
    for (const char16_t* name : {u"start", u"startat"})
        if (m_list.start < 0)
            m_list.start = NumberAttribute(node, name);
    m_list.firstItem = true;
    WalkChildren(node, true);
    m_list = saved;
    return true;
}

int CWHtmlImport::ListStyleFor() const
{
    UINT id = 14768;
    if (m_list.ordered) {
        const std::u16string& t = m_list.orderedType;
        // Any other type takes the plain numbered style.
        id = t == u"I" ? 14775 : t == u"A" || t == u"i" ? 14776 : t == u"a" ? 14779 : 14774;
    } else {
        static constexpr UINT kByDepth[3] = {14768, 14773, 14770};
        id = kByDepth[((m_list.depth % 3) + 3) % 3];
        const std::u16string t = Lower(m_list.unorderedType);
        if (t == u"disk" || t.empty())
            id = 14768;
        else if (t == u"circle")
            id = 14773;
        else if (t == u"square")
            id = 14770;
    }
    auto find = [&](UINT nameId) {
        CString name;
        name.LoadString(nameId);
        for (size_t i = 0; i < m_document->listStyles.size(); ++i)
            if (!name.IsEmpty() && Lower(std::u16string(m_document->listStyles[i].Name())) == Lower(name.GetString()))
                return int(i);
        return -1;
    };
    int style = find(id);
    if (style < 0)
        style = find(m_list.ordered ? 14774 : 14768);
    if (style < 0)
        style = m_list.ordered ? NumberedListStyle : BulletListStyle;
    return size_t(style) < m_document->listStyles.size() ? style : -1;
}

namespace {

// The numbering kind an OL's type names: 1 decimal, 2 "a", 3 "A", 4 "i", 5 "I" (as the export
// writes them); any other type is decimal.
BYTE OrderedKind(const std::u16string& type)
{
    return type == u"a" ? 2 : type == u"A" ? 3 : type == u"i" ? 4 : type == u"I" ? 5 : 1;
}

// Equal as list formats and in what the comparison leaves out but the numbers show.
bool SameNumbering(const GListFormat& a, const GListFormat& b)
{
    if (!a.IsEqual(b))
        return false;
    for (int n = 1; n <= GListFormat::Levels; ++n)
        if (a.Level(n).m_nStart != b.Level(n).m_nStart || a.Level(n).m_nStep != b.Level(n).m_nStep ||
            a.Level(n).m_bShowPrevious != b.Level(n).m_bShowPrevious)
            return false;
    return true;
}

} // namespace

int CWHtmlImport::OrderedStyleAt(int style, int level)
{
    if (style < 0 || size_t(style) >= m_document->listStyles.size())
        return style;
    GListFormat format = m_document->listStyles[size_t(style)].value;
    GListLevel& own = format.Level(level);
    // The level shows the list's own kind and, as a browser shows a nested list, its own
    // number only: the named style's deeper levels carry other kinds (none at all, or the
    // outline "1.1.").
    const BYTE kind = OrderedKind(m_list.orderedType);
    if (own.m_nKind != kind) {
        own.m_nKind = kind;
        own.SetPrefix(u"");
        own.SetSuffix(u".");
    }
    if (level > 1)
        own.m_bShowPrevious = 0;
    if (m_list.start != -1)
        own.m_nStart = SHORT(std::clamp(int(m_list.start), 0, 32767));
    if (SameNumbering(format, m_document->listStyles[size_t(style)].value))
        return style;
    // An unnamed style of that numbering, found or added (the document's own find does not
    // tell lists apart by their starts).
    for (size_t i = 0; i < m_document->listStyles.size(); ++i)
        if (!m_document->listStyles[i].name[0] && SameNumbering(m_document->listStyles[i].value, format))
            return int(i);
    ListStyleEntry entry;
    entry.value = format;
    m_document->listStyles.push_back(entry);
    return int(m_document->listStyles.size() - 1);
}

bool CWHtmlImport::OnListItem(CQVHTMLNode* node)
{
    EnsureParagraphEnd();
    if (m_list.inList) {
        int style = ListStyleFor();
        if (const INT value = NumberAttribute(node, u"value"); value >= 0)
            m_list.start = value;
        const int level = m_list.depth >= 1 && m_list.depth <= 9 ? m_list.depth : 1;
        if (style >= 0 && m_list.ordered)
            style = OrderedStyleAt(style, level);
        // Each OL counts from its own start, as browsers number it: its first item does not
        // go on from an earlier list (a list in an item has a style of its own).
        const BOOL continuing = m_list.item > 0 && !(m_list.ordered && m_list.firstItem);
        m_list.firstItem = false;
        if (style >= 0 && size_t(style) < m_document->listStyles.size()) {
            const int pos = End();
            m_body->InsertField(new GList(pos, m_body, style, continuing, level), FALSE);
        }
    }
    ++m_list.item;
    WalkChildren(node, true);
    if (m_list.item != 1)
        --m_list.item;
    EnsureParagraphEnd();
    return true;
}

bool CWHtmlImport::OnAnchor(CQVHTMLNode* node)
{
    FlushFormats();
    bool found = false;
    const CString href = Prop(node, u"href", found);
    // The address holds for the text anywhere inside the anchor: LibreOffice writes a link's
    // formats inside it ("<a><font><u>text</u></font></a>", "<a><sup>1</sup></a>").
    const CString outer = m_linkHref;
    const bool outerLink = m_inLink;
    if (found) {
        m_linkHref = href;
        m_inLink = true;
    }
    WalkChildren(node, false);
    m_linkHref = outer;
    m_inLink = outerLink;
    return true;
}

bool CWHtmlImport::InsertLink(const CString& href, CQVHTMLNode* textNode)
{
    // The text as the page shows it: blanks collapsed, none at either end.
    std::u16string text;
    bool blankBefore = false;
    for (char16_t c : std::u16string_view(textNode->GetText().GetString())) {
        const bool space = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
        if (space) {
            blankBefore = blankBefore || text.empty();
            if (!text.empty() && text.back() != u' ')
                text += u' ';
        } else if (c >= 0x20) {
            text += c;
        }
    }
    const bool blankAfter = !text.empty() && text.back() == u' ';
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    if (text.empty())
        return false;
    // A reference within the page ("#name") stays one; others are resolved against the page.
    const CString address = href.GetLength() > 0 && href[0] == u'#' ? href : m_helper->get_abs_url(m_path, href);
    // The blanks around the text still part it from the words beside the link.
    if (const int end = End(); blankBefore && end > 0 && m_body->GetCharAt(end - 1) != 13 &&
                               m_body->GetCharAt(end - 1) != 10 && m_body->GetCharAt(end - 1) != u' ')
        InsertText(u" ");
    const int pos = End();
    // No field item (no field control): the caller keeps the text as plain text.
    GCell* cell = hyperlinkcell::Insert(*m_body, pos, std::u16string_view(address.GetString(), size_t(address.GetLength())), text);
    if (!cell)
        return false;
    m_body->ApplyFontStyle(pos, pos + 1, m_char);
    m_body->SetParaFormat(pos, pos + 1, m_para);
    // At least 20 mm by 5 mm, as the item's size.
    SIZE size{};
    int ascent = 0;
    cell->Measure(size, nullptr, ascent, 0);
    cell->m_nWidth = std::max<INT>(size.cx, 200);
    cell->m_nHeight = std::max<INT>(size.cy, 50);
    if (auto* item = dynamic_cast<CQVFieldItem*>(cell->GetItem())) {
        GFontStyle format = m_body->GetFontStyleAt(pos);
        item->SetCFont(format.GetDisplayFont(), TRUE);
        const COLORREF ink = format.m_crColor == GFontStyle::AutoColour ? RGB(0, 0, 0) : format.m_crColor;
        item->SetForeColor(LONG(ink));
        item->SetBackColor(LONG(CWOptions::Get().m_colours[4]));
    }
    if (blankAfter)
        InsertText(u" ");
    return true;
}

bool CWHtmlImport::OnImage(CQVHTMLNode* node)
{
    bool found = false;
    const CString source = Prop(node, u"src", found);
    if (!found || source.IsEmpty())
        return false;
    // Only a regular file of the local file system: no address of another scheme, no device.
    const CString address = m_helper->get_local_file(m_helper->get_abs_url(m_path, source));
    if (address.IsEmpty())
        return false;
    const std::string beside = PictureBesidePage(qvwin::ToLinuxPath(address.GetString()),
                                                 qvwin::ToLinuxPath(m_path.GetString()));
    if (beside.empty())
        return false;
    const CString file(qvwin::FromLinuxPath(beside).c_str());
    Image* read = nullptr;
    if (!ReadImage(file.GetString(), &read) || !read)
        return false;
    const std::unique_ptr<Image> picture(read);
    if (picture->width() == 0 || picture->height() == 0)
        return false;
    const double pixelWidth = picture->width(), pixelHeight = picture->height();
    // Percentages are of the frame the text ends in.
    INT frameWidth = 0, frameHeight = 0;
    if (m_body->firstFrame && m_body->firstFrame->width > 0) {
        frameWidth = m_body->firstFrame->width;
        frameHeight = m_body->firstFrame->height;
    } else if (m_document->GetSectionCount() > 0) {
        const PageFormat& page = m_document->GetSection(std::max(0, m_document->FindSectionAt(End()))).Effective();
        frameWidth = page.PrintableWidth();
        frameHeight = page.PrintableHeight();
    }
    const CString heightText = Prop(node, u"height", found);
    const double height = found ? m_helper->get_number(heightText, frameHeight) : 0;
    const CString widthText = Prop(node, u"width", found);
    const double width = found ? m_helper->get_number(widthText, frameWidth) : 0;
    double w = width, h = height;
    if (width <= 0 && height > 0) {
        w = pixelWidth / pixelHeight * height;
    } else if (height <= 0 && width > 0) {
        h = std::trunc(pixelHeight / pixelWidth * width);
    } else if (width <= 0 && height <= 0) {
        w = m_helper->dc_to_lc(picture->width());
        h = m_helper->dc_to_lc(picture->height());
    }
    // Twips for the drawing item, within what its conversion holds.
    constexpr double Limit = double(0x7FFFFFFF / 32);
    const double twipsWidth = std::min(w * 1440.0 / 254.0, Limit), twipsHeight = std::min(h * 1440.0 / 254.0, Limit);
    if (twipsWidth < 1 || twipsHeight < 1)
        return false;
    if (!m_drawingSite) {
        m_drawingSite = std::make_unique<CQVWordImpExSite>();
        m_drawingSite->SetWDocument(m_document);
    }
    FlushFormats();
    m_drawingSite->SetCurrentBody(m_body);
    CQVDrItem item;
    item.SetType(CQVDrItem::PictureFrame);
    item.SetBoundRect(0, 0, INT(twipsWidth + 0.5), INT(twipsHeight + 0.5));
    item.SetWriteWrapMode(5);
    item.SetPicFileName(file.GetString());
    const int pos = End();
    if (m_drawingSite->AddDrItem(&item) == S_OK && m_inLink)
        SetPictureLink(pos);
    return false;
}

void CWHtmlImport::SetPictureLink(int pos)
{
    // The picture placed from pos is the first anchor there; a click on it follows the link.
    const int end = End();
    for (int at = pos; at < end; ++at) {
        auto* anchor = dynamic_cast<GFieldAnchor*>(m_body->GetFieldAt(at));
        if (!anchor || m_body->GetCharAt(at) != 1)
            continue;
        CWPlaceHolder* holder = anchor->impl ? anchor->impl->holder : nullptr;
        if (!holder)
            return;
        if (!holder->wrap)
            holder->wrap = std::make_unique<FileWrap>();
        const CString address =
            m_linkHref.GetLength() > 0 && m_linkHref[0] == u'#' ? m_linkHref : m_helper->get_abs_url(m_path, m_linkHref);
        holder->wrap->click = FileWrap::ClickLink{};
        holder->wrap->click->target.assign(address.GetString(), size_t(address.GetLength()));
        return;
    }
}

bool CWHtmlImport::OnTable(CQVHTMLNode* node)
{
    BeginTable(node);
    WalkChildren(node, true);
    EndTable();
    return true;
}

bool CWHtmlImport::OnTableRow(CQVHTMLNode* node)
{
    // The rows of a table that stands in a table but in none of its cells are read as text.
    if (m_nestedTables > 0)
        return false;
    // A row that cannot begin loses its content.
    if (BeginRow(node)) {
        WalkChildren(node, true);
        EndRow();
    }
    return true;
}

bool CWHtmlImport::OnTableCell(CQVHTMLNode* node)
{
    if (m_nestedTables > 0)
        return OnParagraph(node);
    if (BeginCell(node)) {
        WalkChildren(node, true);
        EndCell();
    }
    return true;
}

namespace {

std::u16string Attribute(const CQVHTMLNode* node, const char16_t* name)
{
    bool found = false;
    const CString v = Prop(node, name, found);
    return found ? std::u16string(v.GetString()) : std::u16string();
}

} // namespace

bool CWHtmlImport::OnColumn(CQVHTMLNode* node)
{
    // The columns of the table being read, given before its rows.
    if (m_table && m_tableLayout && !m_row && m_nestedTables == 0) {
        const INT span = NumberAttribute(node, u"span");
        m_tableLayout->AddColumns(span < 1 ? 1 : span, Attribute(node, u"width"));
    }
    return true;
}

bool CWHtmlImport::OnColumnGroup(CQVHTMLNode* node)
{
    // A group's COLs give the columns; a group without any gives its span of them its width.
    for (int i = 0; i < node->GetChildrenCount(); ++i)
        if (Is(node->GetChildNode(i), u"COL")) {
            WalkChildren(node, false);
            return true;
        }
    return OnColumn(node);
}

void CWHtmlImport::BeginTable(CQVHTMLNode* node)
{
    if (m_table && !m_cell) {
        ++m_nestedTables;
        return;
    }
    INT available = 0;
    if (m_table) {
        // A table in a cell stands in the cell's text, as the table model holds it, and takes
        // the cell's width; the cell's table goes on when it ends.
        available = m_cellWidth > 0 ? m_cellWidth : m_tableLayout->AvailableWidth();
        m_outerTables.push_back({m_outerBody, std::move(m_tableLayout), m_table, m_row, m_cell, m_cellWidth});
        m_table = nullptr;
        m_row = nullptr;
        m_cell = nullptr;
    }
    // The table stands in a paragraph of its own.
    EnsureParagraphEnd();
    m_inTable = true;
    m_table = new CTable;
    m_outerBody = m_body;
    if (available > 0) {
        // The cell's width, taken above.
    } else if (m_body->firstFrame && m_body->firstFrame->width > 0) {
        available = m_body->firstFrame->width;
    } else if (m_document->GetSectionCount() > 0) {
        PageFormat& page = const_cast<PageFormat&>(m_document->GetSection(std::max(0, m_document->FindSectionAt(End()))).Effective());
        available = page.PrintableWidth();
    }
    m_tableLayout = std::make_unique<HtmlTableLayout>(m_table, available, Attribute(node, u"width"), m_helper.get());
}

bool CWHtmlImport::BeginRow(CQVHTMLNode* node)
{
    if (!m_table || m_nestedTables > 0)
        return false;
    // Without a height, or with none above 0 (a row whose cells all reach down, as the export
    // writes it), the row takes the default height; its cells are read all the same.
    INT pixels = NumberAttribute(node, u"height");
    if (Attribute(node, u"height").empty() || pixels < 1)
        pixels = 18;
    m_row = new TableRow(m_table, m_helper->dc_to_lc(pixels));
    m_table->m_rows.push_back(m_row);
    return true;
}

void CWHtmlImport::EndRow()
{
    if (m_tableLayout)
        m_tableLayout->EndRow();
    m_row = nullptr;
}

bool CWHtmlImport::BeginCell(CQVHTMLNode* node)
{
    if (!m_row || m_nestedTables > 0 || m_cell)
        return false;
    INT columnSpan = NumberAttribute(node, u"colspan");
    INT rowSpan = NumberAttribute(node, u"rowspan");
    columnSpan = std::clamp(columnSpan < 0 ? 1 : columnSpan, INT(1), HtmlTableLayout::MaxColumnSpan);
    rowSpan = std::clamp(rowSpan < 0 ? 1 : rowSpan, INT(1), HtmlTableLayout::MaxRowSpan);
    auto* cell = new CTableItemCell(m_row, columnSpan * 1500);
    cell->SetContentOption(CWTableCellContentOption());
    auto* content = new CWTableCellContent(m_body, cell, 1500, m_row->m_nHeight);
    cell->SetContent(content);
    m_row->AddItem(cell);
    const std::u16string width = Attribute(node, u"width");
    m_cellWidth = m_tableLayout->ParseWidth(width);
    m_tableLayout->AddCell(cell, columnSpan, rowSpan, width);
    m_cell = cell;
    m_body = content->GetBody();
    InitFormats();
    const std::u16string height = Attribute(node, u"height");
    if (!height.empty()) {
        const INT n = m_helper->get_number(CString(height.c_str()), 0);
        if (n != 0 && m_row->m_nHeight < n) {
            m_row->m_nRule = TableRow::AtLeast;
            if (n >= 0)
                m_row->FitHeight(n);
            m_row->m_nMinHeight = n;
        }
    }
    return true;
}

void CWHtmlImport::EndCell()
{
    int length = m_body->GetTextLength() - 3;
    // A line break that ends the cell adds no line either.
    if (length > 0 && m_body->GetCharAt(length - 1) == 10) {
        m_body->DeleteRange(length - 1, length, FALSE);
        --length;
    }
    if (length > 0 && m_body->GetCharAt(length - 1) == 13)
        m_body->RemoveTrailingParagraphMark();
    m_body = m_outerBody;
    m_cell = nullptr;
}

void CWHtmlImport::EndTable()
{
    if (m_nestedTables > 0) {
        --m_nestedTables;
        return;
    }
    if (!m_table)
        return;
    m_body = m_outerBody;
    m_inTable = false;
    m_row = nullptr;
    m_cell = nullptr;
    CTable* table = m_table;
    m_table = nullptr;
    m_tableLayout->PlaceRowSpans();
    m_tableLayout->ComputeWidths();
    // A row without any cell has nothing to show; one whose columns are all taken by cells
    // from above (a page's "<tr></tr>" under row spans) is a row of those cells and stays. A
    // table without rows is not placed.
    for (size_t r = 0; r < table->m_rows.size();) {
        if (!table->m_rows[r]->m_items.empty()) {
            ++r;
            continue;
        }
        delete table->m_rows[r];
        table->m_rows.erase(table->m_rows.begin() + long(r));
    }
    if (table->GetRowCount() > 0) {
        if (GFieldTable* field = GFieldTable::AppendTo(m_body, table)) {
            table->FitRowHeights();
            field->UpdateLayout();
            InsertText(u"\r");
        }
    }
    table->Release();
    m_tableLayout.reset();
    if (!m_outerTables.empty()) {
        // Back in the cell the table stood in.
        OpenTable& outer = m_outerTables.back();
        m_outerBody = outer.outerBody;
        m_tableLayout = std::move(outer.layout);
        m_table = outer.table;
        m_row = outer.row;
        m_cell = outer.cell;
        m_cellWidth = outer.cellWidth;
        m_outerTables.pop_back();
        m_inTable = true;
    }
}

BOOL OpenHtmlDocument(CWDocument& document, const CString& path)
{
    document.LockLayout(0);
    // The page's content is the document's whole content.
    document.OnNewDocument();
    document.ResetContents();
    bool ok = false;
    std::string why;
    try {
        // A page's pixels are CSS pixels, 96 an inch, whatever the text engine measures with.
        CWHtmlImport importer(path, &document, nullptr);
        ok = importer.Import();
        why = importer.Error();
    } catch (CException* e) {
        e->Delete();
        why = "the file could not be read";
    }
    document.SetModifiedFlag(FALSE);
    document.LockLayout(1);
    if (!ok) {
        // "Failed to open document.", and what failed in which file.
        CString text;
        if (!text.LoadString(FailedToOpenMessage) || text.IsEmpty())
            text = u"The document could not be opened.";
        text += CString(u"\n") + path + u": " + qvwin::FromUtf8(why.empty() ? "the page could not be read" : why).c_str() + u".";
        AfxMessageBox(text, MB_OK, FailedToOpenMessage);
        return FALSE;
    }
    return TRUE;
}
