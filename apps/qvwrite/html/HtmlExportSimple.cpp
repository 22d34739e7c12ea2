/*
 * Turns a document into a plain HTML page, with its pictures as JPEG files in a folder beside it.
 * RunWithProgress has WriteDocument build the whole page in m_out and then writes it in one step.
 * WriteCharsetMeta sets m_codePage, which EncodeCodePoint reads, so it comes before any text.
 * WriteBodyParagraphs walks a body by paragraphs and lists, runs go through ConvertText and
 * EncodeText, and FieldHtml handles the fields met there; a table's cells lead back into
 * WriteBodyParagraphs. Pictures that fail are counted in m_imageFailures and left out.
 */
#include "apps/qvwrite/html/HtmlExportSimple.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/DrItem.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/filters/FilterProgress.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/image/Dib.h"
#include "libs/image/Image.h"
#include "libs/image/ImageFunctions.h"
#include "libs/qvow/zoo/OleObject.h"

#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/CodePage.h"
#include "platform/win/Path.h"
#include "platform/win/RegistryFile.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// "Converting...", the status bar's caption while the page is made.
constexpr UINT ConvertingCaption = 14740;

// A run format with nothing set, for the text's first character.
const GFontStyle& EmptyFormat()
{
    // Built once, on first use, so the reference handed out stays valid after the call.
    static const GFontStyle empty = [] {
        GFontStyle f;
        f.Reset();
        return f;
    }();
    return empty;
}

int State(const GFontStyle& f, WORD bit)
{
    return f.GetEffect(bit); // 0 off, 1 on, 2 not set
}

// False both for an effect that is off and for one that is not set; State tells those two apart.
bool On(const GFontStyle& f, WORD bit)
{
    return (f.m_wEffectMask & bit) != 0 && (f.m_wEffects & bit) != 0;
}

std::string Format(const char* pattern, auto... values)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

} // namespace

CWHtmlExportSimple::CWHtmlExportSimple(CWDocument* document) : m_document(document)
{
    // The check stands before the first use of the pointer, and WriteBody and others use
    // m_document unchecked because of it. The page's path is read once, here.
    if (!document)
        AfxThrowInvalidArgException();
    m_path = document->GetPathName();
}

CWHtmlExportSimple::~CWHtmlExportSimple() = default;

// Rounds to whole twips first and to points second, a half going up each time. The two steps can
// differ from a direct conversion: 37 is 209.76 twips, so 210, then 10.5 points, so 11, while 37 *
// 72 / 254 is 10.49 and would give 10.
int CWHtmlExportSimple::PointsFromTenthMm(int v)
{
    const double twips = std::floor(v * 1440.0 / 254.0 + 0.5);
    return int(std::floor(twips / 20.0 + 0.5));
}

// Nothing of the page reaches the disk until WriteDocument has returned, so an exception from it
// leaves an earlier page as it was. The pictures differ: they are written while the page is being
// built. m_out is cleared so that a second run does not append to the first.
void CWHtmlExportSimple::RunWithProgress()
{
    if (m_path.IsEmpty())
        AfxThrowInvalidArgException();
    m_out.clear();
    {
        CWFilterProgress progress(ConvertingCaption, 10);
        WriteDocument();
        progress.Set(10);
    }
    const std::string target = qvwin::ToLinuxPath(m_path.GetString());
    if (target.empty())
        AfxThrowFileException(CFileException::badPath, -1, m_path.GetString());
    const DWORD error = qvreg::WriteFileAtomically(
        target, std::span<const BYTE>(reinterpret_cast<const BYTE*>(m_out.data()), m_out.size()), 0644);
    // Whatever the write error was, it is thrown as diskFull; the actual code travels in the
    // exception's OS error argument.
    if (error != 0)
        AfxThrowFileException(CFileException::diskFull, LONG(error), m_path.GetString());
}

// Compares whole names, case included, and the first match wins. Without a match both results are
// -1, which callers have to test for.
void CWHtmlExportSimple::FindNamedStyle(const std::u16string& name, INT& font, INT& para) const
{
    font = para = -1;
    for (const NamedStyleEntry& e : m_document->namedStyles)
        if (e.Name() == name) {
            font = e.font;
            para = e.para;
            return;
        }
}

void CWHtmlExportSimple::WriteDocument()
{
    Write("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n");
    Write("<HTML>\n<HEAD>\n");
    WriteCharsetMeta();
    Write("</HEAD>\n<BODY>\n");
    WriteBody();
    Write("</BODY>\n</HTML>");
}

namespace {

// Whether every character of the body's text (its tables' cells with it) has a byte form in
// the code page.
bool TextFits(CTextBody* body, UINT codePage, int depth = 0)
{
    // The last three characters of a body are not counted as text, here as in WriteBodyParagraphs,
    // and a shorter body counts as empty.
    const int length = std::max(body->GetTextLength() - 3, 0);
    std::u16string text;
    text.reserve(size_t(length));
    // Control characters are left out, the field mark 1 among them, so a field's own text is not
    // tested here. Where that text lacks a byte form, EncodeCodePoint writes a reference.
    for (int i = 0; i < length; ++i)
        if (const char16_t c = body->GetCharAt(i); c >= 0x20)
            text.push_back(c);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A lone half of a surrogate pair has no byte form anywhere.
        const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
        if ((high && (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)) ||
            (low && (i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF)))
            return false;
    }
    // With no output buffer the call only measures, but it still reports through usedDefault that
    // a character had to be replaced. WC_NO_BEST_FIT_CHARS keeps a look-alike from passing as a
    // match. Empty text is skipped because a length of 0 makes the call fail, which would read as
    // text that does not fit.
    BOOL usedDefault = FALSE;
    if (!text.empty() && (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), nullptr, 0,
                                              nullptr, &usedDefault) <= 0 ||
                          usedDefault))
        return false;
    // Tables nest no deeper than a body's own cells hold them; a cap keeps a damaged chain finite.
    if (depth > 32)
        return true;
    for (CTextBody* cell : TableCellBodies(*body))
        if (!TextFits(cell, codePage, depth + 1))
            return false;
    return true;
}

} // namespace

void CWHtmlExportSimple::WriteCharsetMeta()
{
    // The character set that covers the most characters over all the bodies.
    const BYTE main = m_document->GetPredominantCharset();
    CHARSETINFO info{};
    // 1252 stays in force when the charset is 0, has no translation, or leads to a code page that
    // is not valid here.
    m_codePage = 1252;
    // With TCI_SRCCHARSET the first argument carries the charset number itself in place of a
    // pointer, hence the casts; charset 204, for example, gives code page 1251.
    if (main != 0 && TranslateCharsetInfo(reinterpret_cast<DWORD*>(uintptr_t(main)), &info, TCI_SRCCHARSET) &&
        info.ciACP != 0 && IsValidCodePage(info.ciACP))
        m_codePage = info.ciACP;
    // A page with text that code page lacks (an Arabic page under Windows-1252, two scripts of
    // different pages) is written whole in UTF-8: as references, every such letter took six
    // to eight bytes.
    for (CTextBody* body : m_document->bodies)
        if (body && !TextFits(body, m_codePage)) {
            // One body that does not fit decides for the whole page, as a page has a single
            // encoding.
            m_codePage = CP_UTF8;
            break;
        }
    if (m_codePage == CP_UTF8)
        Write("\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=UTF-8\">\n");
    else
        Write(Format("\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=Windows-%u\">\n", m_codePage));
}

// Gives the end of the paragraph that holds start, which is where the next one begins. A result
// that would not lie after start, or would lie beyond the written text, becomes the limit, so a
// caller that begins before the limit moves forward.
int CWHtmlExportSimple::NextParagraphStart(CTextBody* body, int start)
{
    const int limit = body->GetTextLength() - 3;
    const int para = body->FindParagraphAt(start);
    int end = body->ParagraphStart(para + 1);
    if (end <= start || end > limit)
        end = limit;
    return end;
}

// A document without a main body gives a page with an empty BODY element.
void CWHtmlExportSimple::WriteBody()
{
    if (CTextBody* body = m_document->GetMainBody())
        WriteBodyParagraphs(body);
}

// Also called by TableHtmlOf for a cell's text, with m_cellDepth raised. The last paragraph record
// is not written: the loop stops one short of the count, as the list writers do.
void CWHtmlExportSimple::WriteBodyParagraphs(CTextBody* body)
{
    const int limit = body->GetTextLength() - 3;
    // An empty cell still holds its paragraph, whose format gives the row its height (where the
    // flavour writes that format: the plain one would put a blank in the cell).
    if (limit <= 0 && m_cellDepth > 0 && body->paragraphs.GetCount() > 1 && WritesEmptyCellParagraph()) {
        WriteParagraph(0, 0, 0, body, true, false);
        return;
    }
    int start = 0;
    for (int i = 0; i < body->paragraphs.GetCount() - 1 && start < limit; ++i) {
        int end = NextParagraphStart(body, start);
        // WriteListIfAny takes end and i by reference and moves both when it writes a list: for a
        // list in paragraphs 3 to 5 it returns with i at 5 and end at the start of 6, and the
        // loop's own step goes on from there.
        if (!WriteListIfAny(start, end, i, body))
            WriteParagraph(start, end, i, body, i == 0, false);
        start = end;
    }
}

// A list paragraph starts with a field, which the text holds as character 1. Only the given
// position is looked at, so a list field further into a paragraph does not make it a list item.
GField* CWHtmlExportSimple::ListAt(CTextBody* body, int pos)
{
    if (body->fields.GetCount() == 0 || pos < 0 || pos >= body->GetTextLength() || body->GetCharAt(pos) != 1)
        return nullptr;
    GField* field = body->GetFieldAt(pos);
    return field && field->m_nKind == GField::List ? field : nullptr;
}

// Returns false without touching end or para when the paragraph opens no list, and the caller then
// writes it as an ordinary one. A style number outside the table counts as numbered.
bool CWHtmlExportSimple::WriteListIfAny(int start, int& end, int& para, CTextBody* body)
{
    GField* list = ListAt(body, start);
    if (!list)
        return false;
    const INT style = list->GetListStyle();
    const bool bullets = style >= 0 && size_t(style) < m_document->listStyles.size() &&
                         m_document->listStyles[size_t(style)].value.IsPlainBullets();
    if (bullets)
        WriteBulletList(start, end, para, body, list);
    else
        WriteNumberedList(start, end, para, body, list);
    return true;
}

// Writes one OL, from its first item up to the first paragraph that does not belong to it. A
// deeper item opens a nested list by way of WriteListIfAny; a shallower one ends this list, so
// that the caller can go on with it. On return para is the last paragraph written and end is where
// that paragraph stops.
void CWHtmlExportSimple::WriteNumberedList(int start, int& end, int& para, CTextBody* body, GField* list)
{
    const GList* label = static_cast<const GList*>(list);
    const int level = label->m_nLevel;
    const INT style = label->m_nListStyle;
    const char* type = "1";
    SHORT first = 1;
    if (style >= 0 && size_t(style) < m_document->listStyles.size()) {
        const GListLevel& l = m_document->listStyles[size_t(style)].value.Level(std::clamp(level, 1, 9));
        // Kinds 2 to 5 give the letter and Roman types, the rest digits. A style number outside
        // the table keeps the type and start set above.
        type = l.m_nKind == 2 ? "a" : l.m_nKind == 3 ? "A" : l.m_nKind == 4 ? "i" : l.m_nKind == 5 ? "I" : "1";
        first = l.m_nStart;
    }
    // Browsers, peers and our reader number an OL by "start": the number its first item shows,
    // which for a list that goes on after other paragraphs is not the level's start.
    const int shown = label->m_anCounter[size_t(std::clamp(level, 1, 9) - 1)];
    Write(Format("\n<ol type=%s startat=%d start=%d>\n", type, int(first), shown));
    const int last = body->paragraphs.GetCount() - 1;
    GField* current = list;
    while (current) {
        const GList* item = static_cast<const GList*>(current);
        const INT s = item->m_nListStyle;
        if (s >= 0 && size_t(s) < m_document->listStyles.size() && m_document->listStyles[size_t(s)].value.IsPlainBullets())
            break;
        // An item of another list at this level (another style, or one that counts from its
        // start again) opens an OL of its own, whose type and start are its own.
        if (current != list && item->m_nLevel == level && (s != style || !item->m_bContinue))
            break;
        end = NextParagraphStart(body, start);
        // A nested list leaves end and para at its own last paragraph, so the step below works the
        // same for it as for a single item.
        if (item->m_nLevel > level) {
            WriteListIfAny(start, end, para, body);
        } else if (item->m_nLevel < level) {
            break;
        } else {
            WriteParagraph(start, end, para, body, para == 0, true);
        }
        start = end;
        current = ListAt(body, start);
        if (++para >= last)
            break;
    }
    // After a break, end may already cover an item that was not written, so it goes back to that
    // item's start. para is one past the last paragraph written, and the caller's loop will add
    // one again.
    end = start;
    --para;
    Write("</ol>");
}

// Follows WriteNumberedList step by step and owes its caller the same values in end and para.
void CWHtmlExportSimple::WriteBulletList(int start, int& end, int& para, CTextBody* body, GField* list)
{
    const int level = static_cast<const GList*>(list)->m_nLevel;
    Write("<ul>");
    const int last = body->paragraphs.GetCount() - 1;
    GField* current = list;
    while (current) {
        const GList* item = static_cast<const GList*>(current);
        // An item in another kind of style ends the bullets whatever its level, and its paragraph
        // is left to the caller.
        const INT s = item->m_nListStyle;
        if (!(s >= 0 && size_t(s) < m_document->listStyles.size() && m_document->listStyles[size_t(s)].value.IsPlainBullets()))
            break;
        end = NextParagraphStart(body, start);
        if (item->m_nLevel > level) {
            WriteListIfAny(start, end, para, body);
        } else if (item->m_nLevel < level) {
            break;
        } else {
            WriteParagraph(start, end, para, body, para == 0, true);
        }
        start = end;
        current = ListAt(body, start);
        if (++para >= last)
            break;
    }
    end = start;
    --para;
    Write("</ul>");
}

// When named is set, style is a number in the document's named styles, so the two values only make
// sense together.
const GParaStyle& CWHtmlExportSimple::ParagraphFormat(CTextBody* body, int para) const
{
    const ParaRecord& r = body->paragraphs[para];
    return body->ResolveParaStyle(r.style, r.named);
}

const GFontStyle& CWHtmlExportSimple::RunFormatAt(CTextBody* body, int pos) const
{
    // A negative answer from FindCharRunAt is read as the first run.
    const CharRun& run = body->charRuns[std::max(0, body->FindCharRunAt(pos))];
    return body->ResolveFontStyle(run.style, run.named);
}

// Writes one paragraph with HTML's own tags in place of a style sheet. baseSize is the point size
// that needs no size attribute: the first named style's, or 0 if there is none, and in a heading
// the size of the heading's own style.
void CWHtmlExportSimple::WriteParagraph(int start, int end, int para, CTextBody* body, bool, bool listItem)
{
    const ParaRecord& record = body->paragraphs[para];
    const GParaStyle& format = ParagraphFormat(body, para);
    const auto& named = m_document->namedStyles;
    int baseSize = named.empty() ? 0 : PointsFromTenthMm(m_document->FontStyleAt(named[0].font).m_nSize);
    std::string open, close;
    if (record.named && record.style >= 0 && size_t(record.style) < named.size()) {
        const NamedStyleEntry& e = named[size_t(record.style)];
        // A named style whose paragraph number is 1, 2 or 3 becomes H1, H2 or H3.
        if (e.para >= 1 && e.para <= 3) {
            open = Format("<h%d>", int(e.para));
            close = Format("</h%d>", int(e.para));
            baseSize = PointsFromTenthMm(m_document->FontStyleAt(e.font).m_nSize);
        }
    }
    // The plain version of this call looks at the alignment only, so the format serves as its own
    // base and there is no border to pass.
    const std::string attributes = ParagraphFormatText(format, format, nullptr);
    std::string content;
    for (int pos = start; pos < end;) {
        const int run = body->FindCharRunAt(pos);
        // The paragraph is cut where the character runs change. next is forced to end when the run
        // table gives no boundary ahead of pos, so the loop cannot stand still.
        int next = run + 1 < body->charRuns.GetCount() ? body->charRuns[run + 1].start : end;
        if (next <= pos || next > end)
            next = end;
        content += RunHtml(pos, next, body, baseSize);
        pos = next;
    }
    // An empty paragraph has no run to visit; this one call gives it the no-break space from
    // ConvertText, which keeps its line from collapsing.
    if (start >= end)
        content = RunHtml(start, end, body, baseSize);
    // A heading wraps its paragraph; a list item stands in its list.
    if (listItem)
        Write(open + "<li>" + content + "</li>" + close);
    else
        Write("\n" + open + "<p" + attributes + ">" + content + "</p>" + close);
}

// Returns attributes for the P tag, where the style sheet flavour returns CSS declarations from
// the same call. Left alignment is the usual default and adds nothing.
std::string CWHtmlExportSimple::ParagraphFormatText(const GParaStyle& format, const GParaStyle&, const BorderGroup*)
{
    switch (format.m_nAlign) {
    case 3: return " align=\"right\"";
    case 2: return " align=\"center\"";
    case 4: return " align=\"justify\"";
    default: return {};
    }
}

// Compares the run with the character before it, so effects open and close as they change along
// the text, while FONT opens and closes within the run.
std::string CWHtmlExportSimple::RunHtml(int start, int end, CTextBody* body, int baseSize)
{
    const GFontStyle& format = RunFormatAt(body, start);
    const std::string text = ConvertText(start, end, body);
    // The lone no-break space goes out untagged, before any tags are worked out for it.
    if (text == "&nbsp;")
        return text;
    const GFontStyle& previous = start > 0 ? RunFormatAt(body, start - 1) : EmptyFormat();
    const std::string tags = GetRunTags(format, previous, baseSize);
    // GetRunTags writes no end tag for FONT; finding the start tag in its text shows that one is
    // due.
    const std::string close = tags.find("<font") != std::string::npos ? "</font>" : "";
    if (On(format, GFontStyle::Subscript))
        return tags + "<sub>" + text + "</sub>" + close;
    if (On(format, GFontStyle::Superscript))
        return tags + "<sup>" + text + "</sup>" + close;
    if (!tags.empty())
        return tags + text + close;
    return text;
}

std::string CWHtmlExportSimple::GetRunTags(const GFontStyle& format, const GFontStyle& previous, int baseSize)
{
    std::string tags;
    static constexpr struct {
        WORD bit;
        const char* open;
        const char* close;
    } kEffects[] = {{GFontStyle::Bold, "<b>", "</b>"},
                    {GFontStyle::Italic, "<i>", "</i>"},
                    {GFontStyle::Underline, "<u>", "</u>"},
                    {GFontStyle::StrikeOut, "<s>", "</s>"}};
    // A closing tag only where the effect was on: a change from "not set" to off closes nothing
    // that was opened.
    for (const auto& e : kEffects)
        if (State(format, e.bit) != State(previous, e.bit) && On(format, e.bit) != On(previous, e.bit))
            tags += On(format, e.bit) ? e.open : e.close;
    const int size = PointsFromTenthMm(format.m_nSize);
    const bool colourSet = format.m_crColor != GFontStyle::AutoColour;
    const bool sized = std::abs(size - baseSize) > 1 && colourSet;
    if (sized || format.m_crColor != 0) {
        tags += "<font ";
        if (sized) {
            // The step is half the difference in points: 16 over a base of 12 gives +2, and 8
            // gives -2. A sized run differs by at least 2, so the step cannot be 0. The plus sign
            // is needed, as a bare number is an absolute size in HTML.
            const int d = (size - baseSize) / 2;
            tags += d >= 1 ? Format("size=\"+%d\"", d) : Format("size=\"%d\"", d);
        }
        if (format.m_crColor != 0) {
            // The automatic colour has no number of its own in HTML and is written as black.
            const COLORREF c = colourSet ? format.m_crColor : 0;
            tags += Format(" color=\"#%02X%02X%02X\"", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                           unsigned((c >> 16) & 0xFF));
        }
        tags += ">";
    }
    return tags;
}

// RunHtml tests for exactly this string, so the two must change together.
std::string CWHtmlExportSimple::ConvertText(int start, int end, CTextBody* body)
{
    std::string text = EncodeText(start, end, body);
    return text.empty() ? "&nbsp;" : text;
}

// Gives one character as it has to stand in the page: an entity for the four markup characters,
// its bytes in m_codePage where it has any, else a decimal reference. Under 1252, U+00E9 is one
// byte and U+0416 becomes "&#1046;".
std::string CWHtmlExportSimple::EncodeCodePoint(char32_t c) const
{
    switch (c) {
    case U'&': return "&amp;";
    case U'<': return "&lt;";
    case U'>': return "&gt;";
    case U'"': return "&quot;";
    default: break;
    }
    if (c < 0x80)
        return std::string(1, char(c));
    // One code point at a time, so that a character the page lacks becomes one reference.
    char16_t units[2];
    int count = 1;
    // Characters above U+FFFF take two UTF-16 units: U+1F600 less 0x10000 is 0xF600, which splits
    // into 0xD83D and 0xDE00.
    if (c >= 0x10000) {
        units[0] = char16_t(0xD800 + ((c - 0x10000) >> 10));
        units[1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        count = 2;
    } else {
        units[0] = char16_t(c);
    }
    // Half a surrogate pair has no UTF-8 form, so it is written by its number; on a code page an n
    // of 0 leads to the same result.
    if (m_codePage == CP_UTF8)
        return c >= 0xD800 && c <= 0xDFFF ? "&#" + std::to_string(uint32_t(c)) + ";"
                                          : qvwin::ToUtf8(std::u16string_view(units, size_t(count)));
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int n = c >= 0xD800 && c <= 0xDFFF
                      ? 0
                      : WideCharToMultiByte(m_codePage, WC_NO_BEST_FIT_CHARS, units, count, bytes, int(sizeof bytes),
                                            nullptr, &usedDefault);
    // When usedDefault is set, the bytes spell a replacement and not the character asked for, so
    // the reference is written instead.
    if (n > 0 && !usedDefault)
        return std::string(bytes, size_t(n));
    return "&#" + std::to_string(uint32_t(c)) + ";";
}

// For text from outside a body's characters, such as field texts, link targets and file names. The
// halves of a surrogate pair are joined first, so that a pair yields one character and not two
// references.
std::string CWHtmlExportSimple::EncodeString(std::u16string_view text) const
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c == 0 || c == 1 || c == 8 || c == 9 || c == 12 || c == 13)
            continue;
        out += EncodeCodePoint(c);
    }
    return out;
}

// Walks the body's text and hands each field mark to FieldHtml, so pictures and tables land in the
// middle of their paragraph's text. The range is held inside the text at both ends.
std::string CWHtmlExportSimple::EncodeText(int start, int end, CTextBody* body)
{
    std::string out;
    const int limit = std::min(end, body->GetTextLength());
    for (int pos = std::max(0, start); pos < limit; ++pos) {
        char32_t c = body->GetCharAt(pos);
        if (c == 1) {
            out += FieldHtml(body, pos);
            continue;
        }
        // Column and page breaks, tabs and paragraph marks leave no trace; a line break is a BR
        // (a line feed is a blank to every reader).
        if (c == 0 || c == 8 || c == 9 || c == 12 || c == 13)
            continue;
        if (c == 10) {
            // One that ends the paragraph shows a line of its own, which takes a second BR.
            const bool last = pos + 1 >= body->GetTextLength() - 3 || body->GetCharAt(pos + 1) == 13;
            out += last ? "<br><br>\n" : "<br>\n";
            continue;
        }
        // A pair counts only if both halves lie before limit; the extra step of pos then passes
        // over the second half.
        if (c >= 0xD800 && c <= 0xDBFF && pos + 1 < limit) {
            const char16_t low = body->GetCharAt(pos + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++pos;
            }
        }
        out += EncodeCodePoint(c);
    }
    return out;
}

// Looks the field up by its position and returns its HTML, empty where there is no field or its
// kind is not listed. List labels fall under the default: OL and LI number the items instead.
std::string CWHtmlExportSimple::FieldHtml(CTextBody* body, int pos)
{
    GField* field = body->GetFieldAt(pos);
    if (!field)
        return {};
    switch (field->m_nKind) {
    case GField::Cell:
    case GField::CellTail: {
        const char16_t* text = field->GetText(0);
        const std::string shown = text ? EncodeString(text) : std::string();
        auto* cell = dynamic_cast<GCell*>(field);
        if (!cell || !cell->IsHyperlink())
            return shown;
        const CString target = cell->GetHyperlink();
        // The address is encoded like text, since a bare quote would end the attribute:
        // "a?x=1&y=2" is written as "a?x=1&amp;y=2".
        return "<a href=\"" + EncodeString(PageRelative(std::u16string_view(target.GetString(), size_t(target.GetLength())))) +
               "\">" + shown + "</a>";
    }
    case GField::DateTime:
    case GField::PageNum:
    case GField::DocTitle: {
        const char16_t* text = field->GetText(0);
        return text ? EncodeString(text) : std::string();
    }
    case GField::Image: {
        auto* picture = dynamic_cast<GImage*>(field);
        if (!picture)
            return {};
        picture->Update();
        return RenderedHtml(picture->m_nWidth, picture->m_nHeight,
                            [&](HDC dc, const RECT& box) { picture->DrawInto(dc, box); });
    }
    case GField::Ole: {
        auto* object = dynamic_cast<GOle*>(field);
        if (!object)
            return {};
        return RenderedHtml(object->m_nWidth, object->m_nHeight, [&](HDC dc, const RECT& box) { object->DrawItem(dc, box); });
    }
    case GField::FootNote: {
        const char16_t* text = field->GetText(0);
        return "<hr>" + (text ? EncodeString(text) : std::string());
    }
    case GField::Table:
        return TableHtml(field);
    case GField::Anchor:
        return PictureHtml(field);
    default:
        return {};
    }
}

// Tries an embedded object's own rendering first and falls back to the file of a picture frame.
// Other items of the drawing layer write nothing and are not counted as failures; a picture that
// cannot be read is.
std::string CWHtmlExportSimple::PictureHtml(GField* field)
{
    // An embedded object of the drawing layer (a chart, an OLE object) draws its own picture.
    if (auto* anchor = dynamic_cast<GFieldAnchor*>(field); anchor && anchor->impl && m_document) {
        qvo::TPtr<qvo::I_the_object> object = qvo::query<qvo::I_the_object>(anchor->impl->object());
        qvo::TPtr<qvo::zoo::ole::I_ole_object> ole =
            object ? qvo::query<qvo::zoo::ole::I_ole_object>(object->find_decorator(m_document->context, u"ole"))
                   : qvo::TPtr<qvo::zoo::ole::I_ole_object>();
        if (ole) {
            const SIZE size = anchor->impl->get_object_size();
            STGMEDIUM medium{};
            if (size.cx <= 0 || size.cy <= 0 || ole->render(&medium) != qvo::ok || medium.tymed != TYMED_ENHMF ||
                !medium.hEnhMetaFile) {
                ++m_imageFailures;
                return {};
            }
            const std::string html = RenderedHtml(size.cx, size.cy, [&](HDC dc, const RECT& box) {
                PlayEnhMetaFile(dc, medium.hEnhMetaFile, &box);
            });
            // The drawing function plays this metafile inside RenderedHtml, so the handle may be
            // deleted only after that call has returned.
            DeleteEnhMetaFile(medium.hEnhMetaFile);
            return html;
        }
    }
    // Made for the first anchored drawing and kept for the later ones.
    if (!m_drawingSite) {
        m_drawingSite = std::make_unique<CQVWordImpExSite>();
        m_drawingSite->SetWDocument(m_document);
    }
    std::unique_ptr<CQVDrItem> item;
    INT type = 0;
    if (m_drawingSite->GetAnchoredDrawing(field, &item) != S_OK || !item || item->GetType(&type) != S_OK ||
        type != CQVDrItem::PictureFrame)
        return {};
    // The size in the text at 96 pixels an inch; the JPEG is drawn at that size.
    INT b[4] = {};
    // The values are used as left, top, right and bottom. w and h serve only the limit test below,
    // as RenderedHtml works out the pixel size again.
    item->GetBoundRect(&b[0], &b[1], &b[2], &b[3]);
    const long long w = std::max(1LL, (long long)(b[2] - b[0]) * 96 / 254);
    const long long h = std::max(1LL, (long long)(b[3] - b[1]) * 96 / 254);
    Image* read = nullptr;
    // JPEG stores width and height in 16 bits, so larger pictures are refused before their file is
    // read. read may be set even though a later test fails; the delete covers both cases, as it
    // accepts null.
    if (w > 0xFFFF || h > 0xFFFF || item->GetPicFileName().empty() || !ReadImage(item->GetPicFileName().c_str(), &read) ||
        !read || !read->get_dib()) {
        delete read;
        ++m_imageFailures;
        return {};
    }
    const std::unique_ptr<Image> picture(read);
    const image_detail::DibHeader header = image_detail::ReadDibHeader(picture->get_dib());
    // A picture a click on which follows a link stands in its anchor.
    auto* anchor = dynamic_cast<GFieldAnchor*>(field);
    const CWPlaceHolder* holder = anchor && anchor->impl ? anchor->impl->holder : nullptr;
    std::string open, close;
    if (holder && holder->wrap && holder->wrap->click && !holder->wrap->click->target.empty()) {
        open = "<a href=\"" + EncodeString(PageRelative(holder->wrap->click->target)) + "\">";
        close = "</a>";
    }
    const std::string img = RenderedHtml(b[2] - b[0], b[3] - b[1], [&](HDC dc, const RECT& all) {
        // HALFTONE averages source pixels, which keeps detail in a picture drawn smaller than it
        // is.
        SetStretchBltMode(dc, HALFTONE);
        const auto* bytes = static_cast<const BYTE*>(picture->get_dib());
        // A DIB's height is negative when its rows are stored top down, hence abs. Header and
        // pixels lie in one block, and DibPixelOffset gives the distance between them.
        StretchDIBits(dc, 0, 0, all.right, all.bottom, 0, 0, header.width, std::abs(header.height),
                      bytes + image_detail::DibPixelOffset(header), reinterpret_cast<const BITMAPINFO*>(bytes),
                      DIB_RGB_COLORS, SRCCOPY);
    });
    // Without an image there is nothing to click on, so the link is dropped as well.
    return img.empty() ? img : open + img + close;
}

std::string CWHtmlExportSimple::RenderedHtml(int width, int height, const std::function<void(HDC, const RECT&)>& draw)
{
    // The size in the text at 96 pixels an inch, on white.
    const long long w = std::max(1LL, (long long)width * 96 / 254);
    // The factor 96 / 254 turns tenths of a millimetre into pixels: 254 gives 96, and a size of 0
    // still gives one pixel.
    const long long h = std::max(1LL, (long long)height * 96 / 254);
    std::vector<BYTE> dib;
    // Sizes past 65535 get no device context. bitmap and dib then stay empty as well, and the one
    // test near the end counts a failure whichever step was missed.
    HDC dc = w <= 0xFFFF && h <= 0xFFFF ? CreateCompatibleDC(nullptr) : nullptr;
    // A colour bitmap: one compatible with a fresh memory context would be monochrome.
    HBITMAP bitmap = dc ? CreateBitmap(int(w), int(h), 1, 32, nullptr) : nullptr;
    if (bitmap) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT all{0, 0, int(w), int(h)};
        HBRUSH white = CreateSolidBrush(0xFFFFFF);
        FillRect(dc, &all, white);
        DeleteObject(white);
        draw(dc, all);
        // The bitmap has to leave the device context before it is read: GetDIBits requires one
        // that is not selected, and DeleteObject fails on a selected one.
        SelectObject(dc, old);
        // Rows of a DIB are padded to multiples of four bytes: a width of 5 has 15 bytes of pixels
        // and takes 16.
        const size_t stride = size_t((w * 3 + 3) & ~3LL);
        // Header and pixels share one buffer, the packed form handed on to the JPEG writer. The
        // header is copied in only after GetDIBits has delivered rows; otherwise the buffer is
        // emptied to mark the failure.
        dib.assign(sizeof(BITMAPINFOHEADER) + stride * size_t(h), 0);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = LONG(w);
        info.bmiHeader.biHeight = LONG(h);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        info.bmiHeader.biSizeImage = DWORD(stride * size_t(h));
        if (GetDIBits(dc, bitmap, 0, UINT(h), dib.data() + sizeof(BITMAPINFOHEADER), &info, DIB_RGB_COLORS) > 0)
            std::memcpy(dib.data(), &info.bmiHeader, sizeof(BITMAPINFOHEADER));
        else
            dib.clear();
        DeleteObject(bitmap);
    }
    if (dc)
        DeleteDC(dc);
    if (dib.empty()) {
        ++m_imageFailures;
        return {};
    }
    return WriteJpegImage(dib, int(w), int(h), false);
}

// A table split over pages is written once, whole, with its first part; continuations add
// nothing: the rows after a page break, and the rest of a row that broke at a page's foot (a
// part that starts at row 0 too).
std::string CWHtmlExportSimple::TableHtml(GField* field)
{
    auto* part = dynamic_cast<GFieldTable*>(field);
    return part && !part->FirstRowBegun() ? TableHtmlOf(part->m_pTable, part->m_nFirstRow) : std::string();
}

// Derives a column grid from the cell widths, then turns each cell's width into a COLSPAN. Rows of
// 100 + 200 and 150 + 150 give the edges 100, 150 and 300; the 200 cell takes two of them and
// spans 2, as does the first 150 cell.
std::string CWHtmlExportSimple::TableHtmlOf(CTable* table, int firstRow)
{
    if (!table || firstRow != 0)
        return {};
    // Column edges: every distinct running sum of the widths of each row's grid positions.
    std::vector<int> edges;
    for (int r = 0; r < table->GetRowCount(); ++r) {
        int sum = 0;
        for (CTableItem* item : table->GetRow(r)->m_items) {
            sum += item->GetWidth();
            if (std::find(edges.begin(), edges.end(), sum) == edges.end())
                edges.push_back(sum);
        }
    }
    std::sort(edges.begin(), edges.end());
    // The grid's columns and the table's width in CSS pixels (96 an inch), as the import reads
    // them: the width of a column that only cells spanning several cover is known from its COL
    // alone, and LibreOffice's layout of a web page did not always end on a table without one.
    std::string columns;
    long long previous = 0;
    for (const int edge : edges) {
        // Edges are rounded, not widths, so errors do not add up: 100, 150 and 300 become 38, 57
        // and 113 pixels, and the columns 38, 19 and 56. previous + 1 keeps a column at least one
        // pixel wide where two edges fall on the same pixel.
        const long long px = std::max(previous + 1, ((long long)edge * 96 + 127) / 254);
        columns += Format("<col width=%lld>\n", px - previous);
        previous = px;
    }
    std::string result = TableStartText(int(std::min<long long>(previous, 0x7FFFFFFF))) + columns;
    for (int r = 0; r < table->GetRowCount(); ++r) {
        TableRow* row = table->GetRow(r);
        result += RowStartText(row);
        // next is the first edge not yet used in this row, lastEdge the position reached so far.
        size_t next = 0;
        int lastEdge = 0;
        for (CTableItem* item : row->m_items) {
            if (item->m_nKind != CTableItem::RealCell) {
                // A position covered from above still takes its columns, or the cells after
                // it would span too many.
                lastEdge += item->GetWidth();
                while (next < edges.size() && edges[next] <= lastEdge)
                    ++next;
                continue;
            }
            CTableItemCell* cell = item->GetCell();
            const int w = cell->GetWidth();
            int span = 0;
            // Takes edges until one reaches the cell's right side, then measures the next cell
            // from that edge. A cell without width takes none and gets no COLSPAN.
            if (w > 0) {
                while (next < edges.size()) {
                    const int edge = edges[next++];
                    ++span;
                    if (edge >= lastEdge + w) {
                        lastEdge = edge;
                        break;
                    }
                }
            }
            result += CellStartText(cell, span, cell->GetRowSpan());
            // The cell's paragraphs are written as the page's are, then joined into one line.
            if (CTableCellContent* content = cell->GetContent())
                if (CTextBody* body = content->GetBody()) {
                    // Paragraphs are written to m_out, so the page so far is put aside and the
                    // cell goes into an empty m_out; the second swap restores the page and leaves
                    // the cell's HTML in saved. A table inside the cell does the same one level
                    // down, with a saved of its own.
                    std::string saved;
                    std::swap(saved, m_out);
                    ++m_cellDepth;
                    WriteBodyParagraphs(body);
                    --m_cellDepth;
                    std::swap(saved, m_out);
                    saved.erase(std::remove(saved.begin(), saved.end(), '\n'), saved.end());
                    result += saved;
                }
            result += "</td>\n";
        }
        result += "</tr>\n";
    }
    result += "</table>\n";
    return result;
}

std::string CWHtmlExportSimple::TableStartText(int widthPixels)
{
    return Format("\n<table width=%d border=1 cellspacing=0 cellpadding=2>\n", widthPixels);
}

std::u16string CWHtmlExportSimple::PageRelative(std::u16string_view address) const
{
    // The import resolves a page's relative address against the page (so that the link can be
    // followed); written back, a local file's address is relative to the page again.
    std::u16string_view path = address;
    if (path.substr(0, 7) == u"file://")
        path.remove_prefix(7);
    std::string folder, stem;
    // Only an absolute local path is made relative; a web address, or one that is relative
    // already, returns unchanged.
    if (path.empty() || path[0] != u'/' || !PageLocation(folder, stem))
        return std::u16string(address);
    // Works on the text of the paths alone, so the target need not exist: for a page in
    // /home/docs, /home/docs/pics/a.png becomes pics/a.png and /home/b.html becomes ../b.html.
    const std::filesystem::path relative = std::filesystem::path(qvwin::ToUtf8(path))
                                               .lexically_normal()
                                               .lexically_relative(std::filesystem::path(folder).lexically_normal());
    return relative.empty() ? std::u16string(address) : qvwin::FromUtf8(relative.generic_string());
}

std::string CWHtmlExportSimple::RowStartText(TableRow*)
{
    return "<tr>\n";
}

std::string CWHtmlExportSimple::CellStartText(CTableItemCell* cell, int span, int rowSpan)
{
    std::string text = "<td";
    if (span > 1)
        text += Format(" colspan=%d ", span);
    if (rowSpan > 1)
        text += Format(" rowspan=%d ", rowSpan);
    // The first line's colour stands for the whole cell, and 0, which is black, writes no
    // attribute.
    const COLORREF c = cell->m_lines[0].colour;
    if (c != 0)
        text += Format(" bordercolor=#%02X%02X%02X", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF), unsigned((c >> 16) & 0xFF));
    return text + ">";
}

// For /home/docs/report.htm the folder is /home/docs and the stem report. On false the caller has
// no place for a picture and no base for a relative address.
bool CWHtmlExportSimple::PageLocation(std::string& folder, std::string& stem) const
{
    const std::string page = qvwin::ToLinuxPath(m_path.GetString());
    if (page.empty())
        return false;
    const std::filesystem::path p(page);
    folder = p.parent_path().string();
    stem = p.stem().string();
    return !stem.empty();
}

// Stores a packed DIB as a JPEG in the page's own picture folder and returns an IMG tag, or just
// the address in quotes if quoted is set. For report.htm the address has the form
// report_files/image03.jpg.
std::string CWHtmlExportSimple::WriteJpegImage(std::vector<BYTE>& dib, int width, int height, bool quoted)
{
    std::string folder, stem;
    if (!PageLocation(folder, stem)) {
        ++m_imageFailures;
        return {};
    }
    const std::string images = stem + "_files";
    const std::filesystem::path dir = std::filesystem::path(folder) / images;
    std::error_code ec;
    // A folder that exists already is no error; ec is set when none could be made, and is tested
    // together with the file below.
    std::filesystem::create_directories(dir, ec);
    // The number is used up even if the file cannot be written, so a failure leaves a gap in the
    // names.
    const int n = m_imageCounter++;
    const std::string name = Format(n < 10 ? "image0%d.jpg" : "image%d.jpg", n);
    const std::u16string full = qvwin::FromLinuxPath((dir / name).string());
    if (ec || writeJPEGfile(full.c_str(), dib.data(), 80) != 0 || !std::filesystem::is_regular_file(dir / name, ec)) {
        ++m_imageFailures;
        return {};
    }
    // A "/" between folder and file: the relative address every reader resolves.
    const std::string relative = EncodeString(qvwin::FromUtf8(images + "/" + name));
    if (quoted)
        return "\"" + relative + "\"";
    return Format("<img src=\"%s\" width=%d height=%d>", relative.c_str(), width, height);
}
