/*
 * Writes the page in the flavour that carries a style sheet, on top of the plain exporter's walk
 * through text, lists, fields and tables. WriteDocument settles the code page first, then writes
 * the style rules, then the body. WriteParagraph names the rule a paragraph belongs to and states
 * inline only what differs from it; StyledRunHtml does the same for a run against the paragraph's
 * font. Lengths arrive in tenths of a millimetre, colours with red in the low byte.
 */
#include "apps/qvwrite/html/HtmlExport.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/html/HtmlDefaultStyles.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableBorderLine.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::string Format(const char* pattern, auto... values)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

// The mask bit tells whether the format sets the effect at all, the effect bit whether it is on;
// both are needed.
bool On(const GFontStyle& f, WORD bit)
{
    return (f.m_wEffectMask & bit) != 0 && (f.m_wEffects & bit) != 0;
}

std::string Rgb(COLORREF c)
{
    return Format(" color : rgb(%u, %u, %u);", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF), unsigned((c >> 16) & 0xFF));
}

// One length of a paragraph format with the printf pattern of its CSS declaration, which must take
// exactly one int. ParaStyleCss and ParagraphFormatText both walk the table below, so a length
// added there reaches the sheet and the inline styles together.
struct IndentDecl {
    ParaValue GParaStyle::*member;
    const char* text;
};
constexpr IndentDecl kIndents[] = {{&GParaStyle::m_nFirstIndent, " text-indent : %dpt;"},
                                   {&GParaStyle::m_nLeftIndent, " margin-left : %dpt;"},
                                   {&GParaStyle::m_nRightIndent, " margin-right : %dpt;"},
                                   {&GParaStyle::m_nSpaceAfter, " margin-bottom : %dpt;"},
                                   {&GParaStyle::m_nSpaceBefore, " margin-top : %dpt;"}};

} // namespace

CWHtmlExport::~CWHtmlExport() = default;

// Floor after adding a half suits negative indents, where a cast would cut towards zero: -100 is
// -28.35 points, then -27.85, then -28. Font sizes go through PointsFromTenthMm, which rounds
// twice and can differ by a point.
int CWHtmlExport::Points(int v)
{
    return int(std::floor(v * 72.0 / 254.0 + 0.5));
}

// Drops the first four characters and the blanks: "(M) HTML Body" becomes "HTMLBody", and a name
// of four characters or fewer gives an empty class. The result depends on m_codePage, so sheet and
// body agree on a class only while that stays the same.
std::string CWHtmlExport::ClassFromName(std::u16string_view name) const
{
    std::string out;
    if (name.size() > 4)
        for (char16_t c : name.substr(4))
            if (c != u' ')
                out += EncodeCodePoint(c);
    // A class name holds no markup; what the page's code page lacks became a reference above.
    for (char& c : out)
        if (c == '&' || c == '#' || c == ';' || c == '"' || c == '<' || c == '>')
            c = '_';
    return out;
}

void CWHtmlExport::WriteDocument()
{
    Write("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n");
    Write("<HTML>\n<HEAD>\n");
    // Sets m_codePage as well as writing the tag, so no name or text may be encoded before this
    // line.
    WriteCharsetMeta();
    WriteStyleSheet();
    Write("</HEAD>\n<BODY>\n");
    WriteBody();
    Write("</BODY>\n</HTML>");
}

void CWHtmlExport::WriteStyleSheet()
{
    CHtmlDefaultStyles defaults(*m_document);
    // Until Fill has run, the entries hold -1 for both indices and WriteStyleRule would write
    // nothing for them.
    defaults.Fill();
    Write("<STYLE TYPE=\"text/css\" TITLE=\"QvWrite Master Styles\">\n");
    int written = 0;
    for (int i = 0; i < CHtmlDefaultStyles::Count; ++i)
        written += WriteStyleRule(defaults[i].font, defaults[i].para, CHtmlDefaultStyles::ClassName(i));
    const int n = int(m_document->namedStyles.size()) - written;
    for (int i = 0; i < n; ++i) {
        const NamedStyleEntry& e = m_document->namedStyles[size_t(i)];
        WriteStyleRule(e.font, e.para, ".QvWrite" + ClassFromName(e.Name()));
    }
    Write("</STYLE>\n");
}

// Font and paragraph declarations share one rule; an index of -1 leaves its half empty. The class
// name comes with its leading dot, as it is written as the selector unchanged.
int CWHtmlExport::WriteStyleRule(INT font, INT para, const std::string& className)
{
    if (font == -1 && para == -1)
        return 0;
    const std::string fontText = font != -1 ? FontStyleCss(m_document->FontStyleAt(font)) : std::string();
    const std::string paraText = para != -1 ? ParaStyleCss(m_document->ParaStyleAt(para)) : std::string();
    if (fontText.empty() && paraText.empty())
        return 0;
    Write(className + "   {\n" + fontText + " " + paraText + "}\n");
    return 1;
}

// States a font in absolute terms: effects that are on are written, while a size of -1 and the
// automatic colour are left out.
std::string CWHtmlExport::FontStyleCss(const GFontStyle& format)
{
    std::string out;
    if (format.m_szFaceName[0] != 0) {
        // Quotes and markup in a face name would end the declaration or the STYLE element.
        std::string face;
        for (const char16_t* p = format.m_szFaceName; *p && p < format.m_szFaceName + 32; ++p)
            face += *p < 0x80 && *p != u'\'' && *p != u'<' && *p != u'>' && *p != u'\\' ? char(*p) : '?';
        // Single quotes, because the same text also lands inside style attributes written in
        // double quotes.
        out += " font-family : '" + face + "';";
    }
    if (On(format, GFontStyle::Bold))
        out += " font-weight : bold;";
    if (On(format, GFontStyle::Italic))
        out += " font-style : italic;";
    if (On(format, GFontStyle::Underline))
        out += " text-decoration : underline;";
    if (On(format, GFontStyle::StrikeOut))
        out += " text-decoration : line-through;";
    if (format.m_nSize != -1)
        out += Format(" font-size : %dpt;", PointsFromTenthMm(format.m_nSize));
    if (format.m_crColor != GFontStyle::AutoColour)
        out += Rgb(format.m_crColor);
    return out;
}

// Left alignment and zero lengths write nothing here; ParagraphFormatText, which compares with a
// base, writes both when the base differs.
std::string CWHtmlExport::ParaStyleCss(const GParaStyle& format)
{
    std::string out;
    switch (format.m_nAlign) {
    case 3: out += " text-align : right;"; break;
    case 2: out += "text-align : center;"; break;
    case 4: out += " text-align : justify;"; break;
    default: break;
    }
    for (const IndentDecl& d : kIndents)
        if ((format.*d.member).value != 0)
            out += Format(d.text, Points((format.*d.member).value));
    return out;
}

// A value equal to the base is left to the class's rule. Left alignment and 0 must be written out
// when the base has something else: a left indent of 0 over a base of 100 gives " margin-left :
// 0pt;", without which the rule's 28pt would hold.
std::string CWHtmlExport::ParagraphFormatText(const GParaStyle& format, const GParaStyle& base, const BorderGroup* border)
{
    std::string out;
    if (format.m_nAlign != base.m_nAlign) {
        switch (format.m_nAlign) {
        case 1: out += " text-align : left;"; break;
        case 3: out += " text-align : right;"; break;
        case 2: out += "text-align : center;"; break;
        case 4: out += " text-align : justify;"; break;
        default: break;
        }
    }
    for (const IndentDecl& d : kIndents)
        if ((format.*d.member).value != (base.*d.member).value)
            out += Format(d.text, Points((format.*d.member).value));
    if (border)
        out += BorderCss(*border);
    return out;
}

// The base is what the reader already applies: the rule's font for a paragraph, the paragraph's
// font for a run. An empty result tells the callers that no style attribute is needed.
std::string CWHtmlExport::FontFormatText(const GFontStyle& format, const GFontStyle& base)
{
    std::string out;
    if (std::u16string_view(format.m_szFaceName) != std::u16string_view(base.m_szFaceName))
        out += FontStyleCss([&] {
                   // A font holding nothing but the face, so that FontStyleCss writes font-family
                   // alone. Size -1 and the automatic colour are set because it skips both.
                   GFontStyle face;
                   face.Reset();
                   std::copy(std::begin(format.m_szFaceName), std::end(format.m_szFaceName), face.m_szFaceName);
                   face.m_nSize = -1;
                   face.m_crColor = GFontStyle::AutoColour;
                   return face;
               }());
    static constexpr struct {
        WORD bit;
        const char* on;
        const char* off;
    } kEffects[] = {{GFontStyle::Bold, " font-weight : bold;", " font-weight : normal;"},
                    {GFontStyle::Italic, " font-style : italic;", " font-style : normal;"},
                    {GFontStyle::Underline, " text-decoration : underline;", " text-decoration : none;"},
                    {GFontStyle::StrikeOut, " text-decoration : line-through;", " text-decoration : none;"}};
    for (const auto& e : kEffects) {
        // GetEffect gives 0 for off, 1 for on and 2 for not set. Off needs its own declaration to
        // undo an effect of the base; not set writes nothing and keeps what the base gives.
        const int state = format.GetEffect(e.bit);
        if (state != base.GetEffect(e.bit) && state != 2)
            out += state == 1 ? e.on : e.off;
    }
    if (format.m_nSize != base.m_nSize)
        out += Format(" font-size : %dpt;", PointsFromTenthMm(format.m_nSize));
    if (format.m_crColor != base.m_crColor && format.m_crColor != GFontStyle::AutoColour)
        out += Rgb(format.m_crColor);
    return out;
}

// The array's first entry is the colour, its third the kind of line. Kinds 0 to 5 give a width,
// two kinds to each width, 6 and 7 give a style instead, and another kind writes no more than the
// colour.
std::string CWHtmlExport::BorderSideCss(const INT* line, const char* side)
{
    std::string out;
    const COLORREF colour = COLORREF(line[0]);
    if (colour != GFontStyle::AutoColour)
        out += Format(" border-%s-color : rgb(%u, %u, %u);", side, unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF),
                      unsigned((colour >> 16) & 0xFF));
    switch (line[2]) {
    case 0:
    case 1: out += Format(" border-%s-width : thin;", side); break;
    case 2:
    case 3: out += Format(" border-%s-width : medium;", side); break;
    case 4:
    case 5: out += Format(" border-%s-width : thick;", side); break;
    case 6: out += Format(" border-%s-style : dashed;", side); break;
    case 7: out += Format(" border-%s-style : dotted;", side); break;
    default: break;
    }
    return out;
}

// The bits of sides say which lines are in use: 1 left, 2 right, 4 top, 8 bottom, so 5 is left and
// top.
std::string CWHtmlExport::BorderCss(const BorderGroup& border)
{
    std::string out;
    if (border.sides & 1)
        out += BorderSideCss(border.left, "left");
    if (border.sides & 2)
        out += BorderSideCss(border.right, "right");
    if (border.sides & 4)
        out += BorderSideCss(border.top, "top");
    if (border.sides & 8)
        out += BorderSideCss(border.bottom, "bottom");
    // CSS starts with a border style of none, which hides a border whatever its width, so solid is
    // added when no side has declared a style. The search relies on BorderSideCss writing that
    // word for dashed and dotted only.
    if (out.find("style") == std::string::npos)
        out += " border-style : solid;";
    return out;
}

// Picks the class and its base formats, builds the inline declarations from the differences, then
// joins the runs. For an empty table cell start equals end: no run is visited, and the paragraph
// keeps its class and style without content.
void CWHtmlExport::WriteParagraph(int start, int end, int para, CTextBody* body, bool first, bool listItem)
{
    const ParaRecord& record = body->paragraphs[para];
    const auto& named = m_document->namedStyles;
    std::string className;
    GParaStyle format, baseFormat;
    GFontStyle font, baseFont;
    baseFont.Reset();
    if (record.named && record.style >= 0 && size_t(record.style) < named.size()) {
        const NamedStyleEntry& e = named[size_t(record.style)];
        className = ClassFromName(e.Name());
        // A name with HTML in it keeps its bare class, the form the default rules use; others take
        // the prefix their rules have in the sheet.
        if (className.find("HTML") == std::string::npos)
            className = "QvWrite" + className;
        // A paragraph in a named style is its own base, so both comparisons below come out empty
        // and only a border group can add a declaration.
        format = baseFormat = m_document->ParaStyleAt(e.para);
        font = baseFont = m_document->FontStyleAt(e.font);
    } else {
        format = ParagraphFormat(body, para);
        // The first character's font stands for the whole paragraph; runs that differ from it get
        // a span.
        font = RunFormatAt(body, start);
        INT f = -1, p = -1;
        FindNamedStyle(first ? u"(M) HTML Body" : u"(M) HTML Paragraph", f, p);
        // The default rule of that style stands in the sheet as ".HTMLBody" or ".HTMLParagraph".
        className = first ? "HTMLBody" : "HTMLParagraph";
        // Without that style the document's first named style is the base: its rule is in
        // the sheet, and the paragraph names only what differs from it.
        if ((f == -1 || p == -1) && !named.empty()) {
            f = named[0].font;
            p = named[0].para;
        }
        // With no base found, the differences are taken against a fresh paragraph format and the
        // font as Reset left it.
        if (f != -1 && p != -1) {
            baseFormat = m_document->ParaStyleAt(p);
            baseFont = m_document->FontStyleAt(f);
        }
    }
    const BorderGroup* border = nullptr;
    for (int i = 0; i < body->borderGroups.GetCount(); ++i)
        if (body->borderGroups[i].start == start && body->borderGroups[i].end == end) {
            border = &body->borderGroups[i];
            break;
        }
    const std::string paraDecl = ParagraphFormatText(format, baseFormat, border);
    const std::string fontDecl = FontFormatText(font, baseFont);
    std::string content;
    for (int pos = start; pos < end;) {
        const int run = body->FindCharRunAt(pos);
        // A run lasts until the next one starts. A boundary at or before pos, or past end, is
        // replaced by end, so each turn moves forward and stays inside the paragraph.
        int next = run + 1 < body->charRuns.GetCount() ? body->charRuns[run + 1].start : end;
        if (next <= pos || next > end)
            next = end;
        content += StyledRunHtml(pos, next, font, body);
        pos = next;
    }
    if (listItem)
        Write("\n<li class=\"" + className + "\">" + content + "</li>\n");
    else if (!paraDecl.empty() || !fontDecl.empty())
        Write("<p class=\"" + className + "\" style=\"" + paraDecl + fontDecl + "\">" + content + "</p>\n");
    else
        Write("\n<p class=\"" + className + "\">" + content + "</p>\n");
}

// Only a deviation from the paragraph's font gets a span. Subscript wins when both it and
// superscript are on, and its tag stands inside the span.
std::string CWHtmlExport::StyledRunHtml(int start, int end, const GFontStyle& paragraphFont, CTextBody* body)
{
    const GFontStyle& format = RunFormatAt(body, start);
    const std::string text = ConvertText(start, end, body);
    const std::string style = FontFormatText(format, paragraphFont);
    const char* tag = On(format, GFontStyle::Subscript) ? "sub" : On(format, GFontStyle::Superscript) ? "sup" : nullptr;
    // No line feed around or inside a run's tags: it is a blank to every reader, and parted the
    // word a format change falls in ("Aug<b>ust</b>", a note's number after its word).
    if (tag) {
        const std::string inner = std::string("<") + tag + ">" + text + "</" + tag + ">";
        return style.empty() ? inner : "<span style=\"" + style + "\">" + inner + "</span>";
    }
    return style.empty() ? text : "<span style=\"" + style + "\">" + text + "</span>";
}

// The plain exporter turns empty text into a no-break space at this step; here it stays empty.
std::string CWHtmlExport::ConvertText(int start, int end, CTextBody* body)
{
    return EncodeText(start, end, body);
}

namespace {

// The screen's pixel density, horizontal and vertical.
SIZE ScreenDpi()
{
    HDC screen = CreateCompatibleDC(nullptr);
    SIZE dpi{96, 96};
    if (screen) {
        dpi.cx = std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
        dpi.cy = std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
        DeleteDC(screen);
    }
    return dpi;
}

} // namespace

std::string CWHtmlExport::TableStartText(int widthPixels)
{
    return Format("\n<table width=%d border=1 cellspacing=0 style='border-collapse:collapse;border:none;mso-border-alt:solid "
                  "windowtext .5pt;'>\n",
                  widthPixels);
}

std::string CWHtmlExport::RowStartText(TableRow* row)
{
    const SIZE dpi = ScreenDpi();
    long long width = 0;
    // Each item is rounded down before it is added: at 96 pixels an inch, three items of 100 give
    // 37 each and 111 in all, where one item of 300 gives 113.
    for (CTableItem* item : row->m_items)
        width += (long long)item->GetWidth() * dpi.cx / 254;
    return Format("<tr style='height:%dpx; width:%lldpx;'>\n", int((long long)row->m_nHeight * dpi.cy / 254), width);
}

// A span of 0 or 1 writes no attribute, since 1 is HTML's default. The style attribute is in
// single quotes, so CellBorderCss must not return one.
std::string CWHtmlExport::CellStartText(CTableItemCell* cell, int span, int rowSpan)
{
    const SIZE dpi = ScreenDpi();
    std::string text = Format("<td width=%d heigth=%d valign=top", int((long long)cell->GetWidth() * dpi.cx / 254),
                              int((long long)cell->GetHeight() * dpi.cy / 254));
    if (span > 1)
        text += Format(" colspan=%d", span);
    if (rowSpan > 1)
        text += Format(" rowspan=%d", rowSpan);
    return text + " style=' " + CellBorderCss(cell) + "'>";
}

std::string CWHtmlExport::CellBorderCss(CTableItemCell* cell)
{
    // Each side's line as a CSS border of its width in pixels and its colour. A picture of the
    // lines as the cell's background drew the same, but LibreOffice's layout of long pages whose
    // cells carried such pictures did not always end (and every cell cost a file).
    static constexpr const char* kSides[4] = {"left", "right", "top", "bottom"};
    std::string out;
    // kSides follows the order of m_lines, so the two must change together. A side needs a visible
    // line with a colour and a strip to be drawn; a width of 0 then still gives one pixel.
    for (int side = 0; side < 4; ++side) {
        const TableBorderLine& line = cell->m_lines[side];
        if (!line.visible || line.colour == COLORREF(-1) || !line.strip) {
            out += Format("border-%s:none; ", kSides[side]);
            continue;
        }
        const COLORREF c = line.colour;
        out += Format("border-%s:%dpx solid #%02X%02X%02X; ", kSides[side], std::max(1, int(line.width)),
                      unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF), unsigned((c >> 16) & 0xFF));
    }
    return out;
}
