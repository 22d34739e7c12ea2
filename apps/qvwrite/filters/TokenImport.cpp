/*
 * Reads a token file into a document, appending at the end of the current body. Run takes the
 * file's items one by one: tokens go through a dispatcher that changes the pending character,
 * paragraph, page or table state, and text is inserted with that state applied. The current body
 * is a member that is switched to a table cell or to a header or footer body while their content
 * arrives and then put back. Header and footer blocks are held back and replayed, because the
 * token that names their place comes last. Two flags record that the character or the paragraph
 * format still has to be put on the next insertion.
 */
#include "apps/qvwrite/filters/TokenImport.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/GraphicField.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/msgraphic/ZuzudoViduGraphic.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/filters/FilterProgress.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <memory>
#include <span>

namespace {

constexpr UINT ConvertingCaption = 14740;
// Page lengths from a file are held to 1,000 inches, so that no sum of them overflows.
constexpr INT LargestTwips = 1440000;

// The ANSI code page of a Windows charset (0 when the system's).
UINT CodePageOfCharset(INT charset)
{
    switch (charset) {
    case 178: return 1256;
    case 161: return 1253;
    case 186: return 1257;
    case 238: return 1250;
    case 204: return 1251;
    case 162: return 1254;
    case 177: return 1255;
    case 128: return 932;
    case 134: return 936;
    case 129: return 949;
    case 136: return 950;
    case 222: return 874;
    default: return 0;
    }
}

// The charset of a language id, for languages whose code page is not the default one.
BYTE CharsetOfLanguage(INT language)
{
    switch (language) {
    case 1025: return 178;
    case 1026: case 1049: case 2074: return 204;
    case 1028: case 2052: return 136;
    case 1029: case 1038: case 1051: case 1057: return 238;
    case 1032: return 161;
    case 1037: return 177;
    case 1054: return 222;
    case 1055: return 162;
    default: return 0;
    }
}

// Code page 0 stands for the system's. The first call measures, the second converts; bytes that
// cannot be converted at all give an empty string.
std::u16string Decode(const std::string& bytes, UINT codePage)
{
    if (bytes.empty())
        return {};
    const UINT cp = codePage ? codePage : GetACP();
    const int n = MultiByteToWideChar(cp, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string out(size_t(std::max(n, 0)), u'\0');
    if (n > 0)
        MultiByteToWideChar(cp, 0, bytes.data(), int(bytes.size()), out.data(), n);
    return out;
}

// The name is the three characters after a token's first two. Something shorter than five
// characters gives an empty name, which no branch of Dispatch matches.
std::string_view NameOf(const std::string& token)
{
    return token.size() >= 5 ? std::string_view(token).substr(2, 3) : std::string_view();
}

} // namespace

// Starts from the document's first font style and first section, so a file that sets no font or
// page keeps the document's own. Page lengths are held in twips here, as in the tokens, and go
// back to tenths in WritePageLayout.
TW4WReader::TW4WReader(CWDocument* document) : m_document(document), m_body(document->GetMainBody())
{
    if (!document->fontStyles.empty()) {
        const GFontStyle& first = document->fontStyles.front().value;
        m_face = first.GetFaceName();
        m_size = first.m_nSize;
        // The automatic colour is taken as black.
        m_color = first.m_crColor == 0x80000000 ? 0 : first.m_crColor;
        m_effects = first.m_wEffects;
    }
    if (document->GetSectionCount() > 0) {
        PageFormat& page = document->GetSection(0).Effective();
        m_pageLeft = w4w::TenthsToTwips(page.LeftMargin());
        m_pageRightEdge = w4w::TenthsToTwips(page.RightEdge());
        m_pageWidth = w4w::TenthsToTwips(page.Width());
        m_pageHeight = w4w::TenthsToTwips(page.Height());
        m_topMargin = w4w::TenthsToTwips(page.TopMargin());
        m_bottomMargin = w4w::TenthsToTwips(page.Height() - page.BottomEdge());
        m_landscape = page.Orientation() == 0;
    }
}

TW4WReader::~TW4WReader()
{
    // A table the file left open is dropped with its cells.
    if (m_table)
        m_table->Release();
}

// Builds a table from its row tokens: CDS gives the columns, BRO a row, BCO a cell, HCB its end.
// BCO points m_body at the new cell, so text and formatting that follow land there without knowing
// about tables.
void TW4WReader::OnTableToken(std::string_view name, const TCommandArg& t)
{
    if (name == "CDS") {
        // A CDS right after ECM is the next row of the open table. Otherwise a table still open is
        // finished first and a new one begins, with the current body noted as the place it belongs
        // to.
        if (!m_table || m_previous != "ECM") {
            if (m_table)
                EndTable();
            m_table = new CTable;
            m_tableBody = m_body;
        }
        INT n = 0;
        t.GetArg(2, n, 2, 2);
        n = std::clamp<INT>(n, 0, 64);
        m_columns.clear();
        for (INT j = 0; j < n; ++j) {
            INT left = 0, right = 0;
            // Reads the twips edges in the second half of the token, converted to tenths. With two
            // columns the second one's edges are in fields 12 and 13.
            t.GetArg(3 * n + 3 * j + 3, left, 4, 2);
            t.GetArg(3 * n + 3 * j + 4, right, 4, 2);
            m_columns.emplace_back(left, right);
        }
        return;
    }
    // Without a CDS before them the row and cell tokens have no table to go to and are ignored.
    if (!m_table)
        return;
    if (name == "BRO") {
        // Row height stays at 43 tenths unless field 2 is present and not 0; then field 3 gives
        // it. Cells without a border code of their own get 1111, lines on all sides.
        INT count = 0, flag = 0, height = 43;
        t.GetArg(1, count, 2, 2);
        count = std::clamp<INT>(count, 0, 64);
        if (t.GetArg(2, flag, 2, 2) && flag != 0)
            t.GetArg(3, height, 4, 2);
        height = std::clamp<INT>(height, 0, 100000);
        m_borders.assign(size_t(count), 1111);
        for (INT i = 0; i < count; ++i)
            t.GetArg(i + 4, m_borders[size_t(i)], 2, 2);
        m_row = new TableRow(m_table, height);
        m_row->m_nMinHeight = height;
        m_table->m_rows.push_back(m_row);
        m_cellNumber = 0;
        m_body = m_tableBody;
    } else if (name == "BCO" && m_row) {
        const int k = ++m_cellNumber;
        const int m = int(m_columns.size());
        INT width = 1000;
        // A border between two cells lies in the middle of the gap; the outer edges move out by 19
        // tenths, about half of the writer's 216-twip gap. Columns 254 to 724 and 762 to 1232 give
        // edges 235, 743 and 1251, so both cells are 508 wide. A cell beyond the columns is 1000
        // wide.
        if (k <= m) {
            const auto& c = m_columns[size_t(k - 1)];
            const INT left = k == 1 ? c.first - 19 : (m_columns[size_t(k - 2)].second + c.first) / 2;
            const INT right = k == m ? c.second + 19 : (c.second + m_columns[size_t(k)].first) / 2;
            width = std::clamp<INT>(right - left, 10, 100000);
        }
        auto* cell = new CTableItemCell(m_row, width);
        cell->SetContentOption(CWTableCellContentOption());
        // The border code's digits: top, left, bottom, right; 0 and 8 draw no line.
        const INT code = size_t(k - 1) < m_borders.size() ? m_borders[size_t(k - 1)] : 1111;
        const int digits[4] = {code / 1000 % 10, code / 100 % 10, code / 10 % 10, code % 10};
        static constexpr int kSlot[4] = {2, 0, 3, 1}; // the cell's lines: left, right, top, bottom
        // A side without a line is not the cell's own: the table's end gives it its neighbour's.
        int defined = 0;
        TableBorderLine lines[4];
        cell->GetBorders(defined, lines);
        // The digits run top, left, bottom, right while the cell's lines run left, right, top,
        // bottom, so kSlot translates. Code 1011 has 0 for the left side: slot 0 becomes invisible
        // and bit 0 leaves the defined mask.
        for (int side = 0; side < 4; ++side)
            if (digits[side] == 0 || digits[side] == 8) {
                lines[kSlot[side]].visible = 0;
                defined &= ~(1 << kSlot[side]);
            }
        cell->SetBorders(defined, lines);
        auto* content = new CWTableCellContent(m_tableBody, cell, width, m_row->m_nHeight);
        cell->SetContent(content);
        m_row->AddItem(cell);
        // From here on text goes into the cell. Both pending flags are raised because the new body
        // has none of the formats in force yet.
        m_body = content->GetBody();
        m_paraPending = true;
        m_charChanged = true;
    } else if (name == "HCB") {
        // The cell's last paragraph end is the cell's own.
        const int end = End();
        if (m_body != m_tableBody && end > 0 && m_body->GetCharAt(end - 1) == 13)
            m_body->DeleteCharAt(end - 1);
        m_paraPending = true;
    }
}

// Puts the collected table into the surrounding body as one inline object with a paragraph end
// after it. A table that has no rows left after the empty ones are removed leaves nothing in the
// text.
void TW4WReader::EndTable()
{
    CTable* table = m_table;
    // The members are cleared and the body put back before the table is inserted, so the insertion
    // goes into the surrounding text and not into the last cell.
    m_table = nullptr;
    m_row = nullptr;
    m_body = m_tableBody ? m_tableBody : m_document->GetMainBody();
    table->RemoveEmptyRows();
    // Each cell's border code names its own sides only: where one of two cells meeting at an
    // edge draws a line, both carry it.
    table->ResolveSharedBorders();
    if (table->GetRowCount() > 0) {
        if (GFieldTable* field = GFieldTable::AppendTo(m_body, table)) {
            table->FitRowHeights();
            field->UpdateLayout();
            const int at = End();
            m_body->InsertText(at, u"\r", nullptr, FALSE);
        }
    }
    table->Release();
    m_paraPending = true;
}

// The place where new content goes, in front of the body's three closing characters. It follows
// m_body, so it changes when a cell or a header becomes the current body.
int TW4WReader::End() const
{
    return m_body->GetTextLength() - 3;
}

// Reads until Next reports the end of the file, then finishes a table still open and drops the
// surplus last paragraph end. False means only that the file could not be opened.
bool TW4WReader::Run(const std::u16string& tokenFile)
{
    if (!m_file.Open(tokenFile, TTokenFile::ReadMode))
        return false;
    CWFilterProgress progress(ConvertingCaption, 100);
    m_file.progress = [&progress](int percent) { progress.Set(percent); };
    std::string item;
    while (int kind = m_file.Next(item)) {
        // Between HF1 or HF2 and HFX items are just collected. Which body they belong to is known
        // only from HFX, so nothing can be inserted sooner.
        if (m_inBlock) {
            if (kind == TTokenFile::Token && item.find("HFX") != std::string::npos)
                EndBlock(item);
            else
                m_block.push_back(item);
            continue;
        }
        if (kind == TTokenFile::Token)
            Dispatch(item);
        else
            OnText(item);
    }
    // The callback holds a reference to the local progress object, which dies before m_file does,
    // so it has to be removed here.
    m_file.progress = nullptr;
    m_file.Close();
    if (m_table)
        EndTable();
    // The filter's last paragraph end is the document's own.
    const int end = End();
    if (end > 0 && m_body->GetCharAt(end - 1) == 13)
        m_body->DeleteCharAt(end - 1);
    progress.Set(100);
    return true;
}

// Text ends the setup phase: an RSM after this sets paragraph indents and no longer the page
// margins.
void TW4WReader::OnText(const std::string& bytes)
{
    m_setupPhase = false;
    // Text after the end of a table's last row follows the table.
    if (m_table && m_previous == "ECM") {
        EndTable();
        m_previous.clear();
    }
    // Multi-byte text comes as hex digit pairs, decoded when the block ends.
    if (m_multiByte) {
        // Two hex digits make one byte, so "8140" adds 0x81 and 0x40. Other characters are
        // skipped, and a digit without a partner at the end of the item is dropped.
        int high = -1;
        for (char c : bytes) {
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                continue;
            if (high < 0) {
                high = d;
            } else {
                m_mbBytes.push_back(char(high * 16 + d));
                high = -1;
            }
        }
        return;
    }
    // A charset from the file overrides the language's code page for this item alone;
    // ApplyCharFormat uses it up and sets it back to 0.
    m_runCharset = m_file.Charset();
    // A character resolved from an XCS token is in the code page of its charset.
    const UINT cp = m_runCharset ? CodePageOfCharset(m_runCharset) : UINT(m_codePage);
    InsertAtEnd(Decode(bytes, cp));
}

void TW4WReader::InsertAtEnd(std::u16string_view text)
{
    if (text.empty())
        return;
    // The position is taken before the insertion, since End moves with it. The formats are then
    // applied to exactly the characters added.
    const int start = End();
    m_body->InsertText(start, text, nullptr, FALSE);
    const int end = start + int(text.size());
    ApplyCharFormat(start, end, false);
    ApplyParaFormat(start, end);
}

// Returns at once when nothing has changed since the last insertion, and the new characters stay
// as the text engine made them. Otherwise the whole format is built from the members, not just the
// part that changed.
void TW4WReader::ApplyCharFormat(int start, int end, bool force)
{
    if (!m_charChanged && !force && !m_runCharset)
        return;
    GFontStyle format;
    format.Reset();
    // A character of an XCS token carries its charset; the whole format goes with it (a charset
    // alone is no change to the text engine), and the next text takes the format back.
    const bool xcs = m_runCharset != 0;
    if (m_charChanged || force || xcs) {
        std::u16string face = m_face;
        BYTE charset = m_charset;
        static constexpr struct {
            const char16_t* ending;
            BYTE charset;
        } kEndings[] = {{u"Cyr", 204}, {u"CE", 238}, {u"Greek", 161}, {u"Tur", 162}, {u"Baltic", 186}};
        for (const auto& e : kEndings) {
            const std::u16string_view ending(e.ending);
            // A font name with a script ending is split: "Book CE" has 7 characters, 7 - 2 - 1
            // leaves "Book", and the charset becomes 238. The extra 1 is the space before the
            // ending. A name that is nothing but the ending stays whole.
            if (face.size() > ending.size() && face.ends_with(ending)) {
                face.resize(face.size() - ending.size() - 1);
                charset = e.charset;
                break;
            }
        }
        // At most 31 characters are copied. The copy adds no terminating zero, so what follows the
        // name is as Reset left it.
        std::u16string_view(face).substr(0, 31).copy(format.m_szFaceName, 31);
        format.m_nSize = m_size;
        format.m_crColor = m_color;
        static constexpr WORD kBits[] = {GFontStyle::Bold, GFontStyle::Italic, GFontStyle::Underline, GFontStyle::StrikeOut,
                                         GFontStyle::Superscript, GFontStyle::Subscript, 64};
        // Every effect is set to 1 or 0, so one that was switched off is actively cleared on the
        // new text.
        for (WORD bit : kBits)
            format.SetEffect(bit, (m_effects & bit) ? 1 : 0);
        format.m_nCharSet = charset;
        m_charChanged = false;
    }
    // The special charset is good for one insertion. Raising m_charChanged makes the next one
    // write the normal format again.
    if (xcs) {
        format.m_nCharSet = BYTE(m_runCharset);
        m_runCharset = 0;
        m_charChanged = true;
    }
    m_body->ApplyFontStyle(start, end, format);
    // The text engine takes a range's format as held when only the charset differs: the
    // charset is set on the range's own style.
    if (xcs && start < end && m_body->GetFontStyleAt(start).m_nCharSet != format.m_nCharSet) {
        GFontStyle own = m_body->GetFontStyleAt(start);
        own.m_nCharSet = format.m_nCharSet;
        m_body->SetCharStyleRef(start, end, SHORT(m_document->FindOrAddFontStyle(own)), 0);
    }
}

// Applies the gathered indents, spacing, alignment and tabs once, then clears the flag; more text
// in the same paragraph passes through without repeating it.
void TW4WReader::ApplyParaFormat(int start, int end)
{
    if (!m_paraPending)
        return;
    GParaStyle format;
    // Lengths are stored as SHORT, so the indents are held to 0 to 32767 before the cast.
    format.m_nLeftIndent = {SHORT(std::clamp(m_left, 0, 32767)), 1};
    format.m_nRightIndent = {SHORT(std::clamp(m_right, 0, 32767)), 1};
    format.m_nFirstIndent = {SHORT(std::clamp(m_first, 0, 32767)), 1};
    format.m_fLineSpacing = float(m_lineSpacing);
    format.m_bLineSpacingDefined = 1;
    format.m_nSpaceAfter = {0, 1};
    format.m_nAlign = m_align;
    format.m_tabs = ToTabStops();
    m_body->SetParaFormat(start, end, format);
    m_paraPending = false;
}

// Turns the last ruler into the document's fixed array of stops. Position k is in field k + 2 and
// its letter in field n + k + 2, the layout WriteTabs produces.
TabStops TW4WReader::ToTabStops() const
{
    TabStops tabs;
    tabs.Clear();
    INT n = 0;
    m_rul.GetArg(2, n, 2, 2);
    n = std::clamp<INT>(n, 0, 64);
    int slot = 0;
    for (int k = 1; k <= n && slot < TabStops::Count; ++k) {
        INT twips = 0;
        if (!m_rul.GetArg(k + 2, twips, 2, 2))
            break;
        // Ruler positions start at the page edge and the document's at the left margin. With a
        // margin of 1440, position 2880 becomes 1440 twips, or 254 tenths.
        const INT pos = std::max(0, w4w::TwipsToTenths(twips - m_pageLeft));
        // A tab left of the indents is dropped.
        if (pos < m_left || pos < m_first)
            continue;
        std::string type;
        m_rul.GetArgText(n + k + 2, type);
        TabStop stop;
        stop.pos = SHORT(std::min<INT>(pos, TabStops::MaxPos));
        stop.kind = type == "C" ? 1 : type == "R" ? 2 : type == "D" ? 3 : 0;
        stop.defined = 1;
        tabs[slot++] = stop;
    }
    // Unused slots get position 2440, the value WriteTabs tests for when it skips empty stops.
    for (; slot < TabStops::Count; ++slot) {
        tabs[slot].pos = 2440;
        tabs[slot].defined = 0;
    }
    return tabs;
}

// Rewrites an NTB token as a RUL token, so ToTabStops has a single form to read. The positions are
// already measured from the page edge, hence the 1 in field 1.
void TW4WReader::NtbToRuler(const TCommandArg& ntb)
{
    const int fields = ntb.CountArgs();
    std::vector<INT> positions;
    std::vector<char> types;
    // A token with more than 92 fields lists exact positions from field 94; a shorter one has only
    // the bitmap, good to a tenth of an inch.
    if (fields > 92) {
        INT count = 0;
        ntb.GetArg(93, count, 2, 2);
        count = std::clamp<INT>(count, 0, 64);
        for (int k = 0; k < count; ++k) {
            INT p = 0;
            if (ntb.GetArg(94 + k, p, 2, 2))
                positions.push_back(p);
        }
    } else {
        // Each bit is a column of 144 twips, highest bit first. Byte 3 with the value 8 has b = 3,
        // so the position is (2 * 8 + 4) * 144 = 2880.
        for (int byte = 1; byte <= 32; ++byte) {
            INT bits = 0;
            ntb.GetArg(byte, bits, 2, 0);
            for (int b = 7; b >= 0; --b)
                if (bits & (1 << b))
                    positions.push_back(((byte - 1) * 8 + (7 - b)) * 144);
        }
    }
    for (size_t k = 0; k < positions.size(); ++k) {
        char letter = 'L';
        if (fields > 32) {
            INT nibbles = 0;
            // Two types share a byte from field 33 on, the even stop in the high half and the odd
            // one in the low half. Without those fields the stops are left tabs.
            ntb.GetArg(33 + int(k / 2), nibbles, 2, 0);
            const int code = k % 2 == 0 ? (nibbles >> 4) & 0xF : nibbles & 0xF;
            letter = code == 1 ? 'C' : code == 2 ? 'R' : code == 3 ? 'D' : code == 8 ? 'V' : 'L';
        }
        types.push_back(letter);
    }
    const int n = int(positions.size());
    m_rul = TCommandArg("RUL");
    m_rul.InitArgs(3 * n + 2);
    m_rul.SetArg("01", 1);
    m_rul.SetArg(n, 2, 2, 2);
    for (int k = 0; k < n; ++k) {
        m_rul.SetArg(positions[size_t(k)], k + 3, 2, 2);
        m_rul.SetArg(std::string_view(&types[size_t(k)], 1), n + k + 3);
    }
}

// Handles text columns: CDS stores their widths, BCM marks where they begin, and ECM formats
// everything from that mark to the current end.
void TW4WReader::OnColumnToken(std::string_view name, const TCommandArg& t, INT flags)
{
    if (name == "CDS") {
        INT n = 0;
        t.GetArg(2, n, 2, 2);
        m_newsCount = std::clamp<INT>(n, 1, 6);
        // Equal columns (bit 1) keep the widths of an earlier CDS.
        if (flags & 1)
            return;
        // A token of 6 * n + 2 fields repeats the edges in twips in its second half, and those are
        // used. Two columns make 14 fields. Other lengths have just the coarse edges.
        const bool twips = t.CountArgs() == 6 * n + 2;
        std::vector<std::pair<INT, INT>> edges;
        for (INT j = 0; j < m_newsCount; ++j) {
            INT left = 0, right = 0;
            if (twips) {
                t.GetArg(3 * n + 3 * j + 3, left, 2, 2);
                t.GetArg(3 * n + 3 * j + 4, right, 2, 2);
            } else {
                t.GetArg(3 * j + 3, left, 2, 6);
                t.GetArg(3 * j + 4, right, 2, 6);
            }
            edges.emplace_back(left, right);
        }
        // FormatColumns gets width and gap for six columns, unused ones 0. Edges ending at 7200
        // and starting again at 7920 give a gap of 720 twips, or 127 tenths; the last column has a
        // gap of 0.
        m_newsPairs.assign(12, 0);
        for (size_t j = 0; j < edges.size(); ++j) {
            m_newsPairs[2 * j] = std::max(0, w4w::TwipsToTenths(edges[j].second - edges[j].first));
            m_newsPairs[2 * j + 1] =
                j + 1 < edges.size() ? std::max(0, w4w::TwipsToTenths(edges[j + 1].first - edges[j].second)) : 0;
        }
    } else if (name == "BCM") {
        m_newsStart = End();
    } else if (name == "ECM") {
        // The paragraph is closed before formatting, so its end lies inside the column range.
        // Without a CDS, or with one column, no columns are formatted.
        ParagraphEnd(true);
        if (!m_newsPairs.empty() && m_newsCount > 1)
            m_body->FormatColumns(m_newsCount, m_newsStart, End(), m_newsPairs.data(), FALSE, FALSE);
    }
}

// Updates the stored indents, spacing and ruler without raising m_paraPending. The values wait
// until the paragraph format is next applied, which is why they belong before the paragraph's
// text.
void TW4WReader::OnIndentToken(std::string_view name, const TCommandArg& t)
{
    INT v = 0;
    const INT rightMargin = m_pageWidth - m_pageRightEdge;
    if (name == "IPS") {
        INT left = 0, first = 0, right = m_right;
        if (m_table) {
            // Inside a cell the margins count as 0.
            INT f1 = 0, f2 = 0;
            const bool have1 = t.GetArg(1, f1, 2, 6) != 0;
            if (!t.GetArg(2, f2, 2, 6))
                f2 = f1;
            // In a cell the coarse fields still include the page margin, which is taken off, while
            // the twips fields are used as they are. A twips value replaces the coarse one where
            // both are present.
            left = w4w::TwipsToTenths(f1 - m_pageLeft);
            first = w4w::TwipsToTenths(f2 - m_pageLeft);
            if (t.GetArg(3, v, 2, 2))
                left = w4w::TwipsToTenths(v);
            if (t.GetArg(4, v, 2, 2))
                first = w4w::TwipsToTenths(v);
            if (t.GetArg(5, v, 2, 2))
                right = w4w::TwipsToTenths(v);
            if (!have1)
                return;
        } else {
            // Outside tables it is the other way round: fields 1 and 2 are bare indents, and the
            // twips fields 3 and 4 count from the page edge. 2160 with a margin of 1440 gives 720
            // twips, or 127 tenths.
            t.GetArg(1, left, 4, 6);
            t.GetArg(2, first, 4, 6);
            if (t.GetArg(3, v, 2, 2))
                left = w4w::TwipsToTenths(v - m_pageLeft);
            if (t.GetArg(4, v, 2, 2))
                first = w4w::TwipsToTenths(v - m_pageLeft);
            // A token with eight or more fields has the bare right indent in field 8. A shorter
            // one has it in field 5 with the right page margin added, so that margin, 12240 -
            // 10800 = 1440 on the writer's default page, comes off.
            if (t.CountArgs() >= 8 ? t.GetArg(8, v, 2, 2) : t.GetArg(5, v, 2, 2))
                right = t.CountArgs() >= 8 ? w4w::TwipsToTenths(v) : w4w::TwipsToTenths(v - rightMargin);
        }
        m_left = left < 1 ? 0 : left;
        m_first = first < 1 ? 0 : first;
        m_right = right < 1 ? 0 : right;
        // Marks that the first-line indent was given on its own; a later STM may then move the
        // left indent without dragging the first line along.
        m_reset = false;
    } else if (name == "STM") {
        INT pos = 0;
        if (!t.GetArg(2, pos, 2, 6))
            return;
        t.GetArg(4, pos, 2, 2);
        const INT at = w4w::TwipsToTenths(pos - m_pageLeft);
        // STM can only push the left indent further in, never back out.
        if (at > m_left)
            m_left = at;
        if (m_reset)
            m_first = m_left;
    } else if (name == "LMR") {
        INT value = 0;
        if (!t.GetArg(1, value, 2, 6))
            return;
        t.GetArg(2, value, 2, 2);
        // Moves the first line out to the left of the paragraph's indent, at most as far as the
        // margin.
        m_first = std::max(0, m_left - w4w::TwipsToTenths(value));
    } else if (name == "RSP") {
        INT lines = 0;
        // Field 3 counts 240ths of a line, so 360 means 1.5; without it field 2 counts half lines,
        // where 3 means the same. Anything below single spacing is raised to 1.0.
        if (t.GetArg(3, v, 2, 2) && v != 0)
            m_lineSpacing = double(v) / 240.0;
        else if (t.GetArg(2, lines, 2, 2))
            m_lineSpacing = lines * 0.5;
        if (m_lineSpacing < 1.0)
            m_lineSpacing = 1.0;
    } else if (name == "RUL") {
        m_rul = t;
        INT relative = 1;
        // Positions measured from the margin take the tab origin.
        if (t.GetArg(1, relative, 2, 2) && relative == 0) {
            INT n = 0;
            m_rul.GetArg(2, n, 2, 2);
            n = std::clamp<INT>(n, 0, 64);
            for (int k = 3; k <= n + 2; ++k)
                if (m_rul.GetArg(k, v, 2, 2))
                    m_rul.SetArg(v + m_pageLeft, k, 2, 2);
        }
        m_rulJustRead = true;
    } else if (name == "NTB") {
        // The writer sends RUL and NTB for the same stops. An NTB straight after a RUL is passed
        // over, since the ruler is already complete.
        if (m_rulJustRead)
            m_rulJustRead = false;
        else
            NtbToRuler(t);
    }
}

// The settings a new paragraph starts with. Alignment goes back to justified while BRJ is in
// force, and the ruler is not touched, so tab stops carry over.
void TW4WReader::ResetParagraph()
{
    m_left = m_right = m_first = 0;
    m_lineSpacing = 1.0;
    m_reset = true;
    m_align = m_justify ? 4 : 1;
    m_paraPending = true;
}

// Applies the pending format to the whole paragraph, from its start through the new paragraph end.
// That must happen before the reset, or the paragraph would get the defaults in place of its own
// settings.
void TW4WReader::ParagraphEnd(bool defaults)
{
    const int at = End();
    m_body->InsertText(at, u"\r", nullptr, FALSE);
    ApplyCharFormat(at, at + 1, false);
    ApplyParaFormat(m_body->ParagraphStart(m_body->FindParagraphAt(at)), at + 1);
    if (defaults)
        ResetParagraph();
    // The next paragraph takes the format in force.
    m_paraPending = true;
}

void TW4WReader::OnPageToken(std::string_view name, const TCommandArg& t)
{
    INT v = 0;
    // Each length: the coarse field first, the twips field replacing it.
    auto length = [&](int coarse, int unit, int twips) {
        // The twips field replaces the coarse value when both are there; one of the two is enough.
        // A missing or negative length makes the caller leave the page as it was.
        const bool have = t.GetArg(coarse, v, 2, unit) != 0;
        if (!(t.GetArg(twips, v, 2, 2) != 0 || have) || v < 0)
            return false;
        v = std::min(v, LargestTwips);
        return true;
    };
    if (name == "POR") {
        if (!t.GetArg(1, v, 2, 2))
            return;
        // Any value other than 0 is landscape. WritePageLayout turns it into the document's
        // orientation, where landscape is 0.
        m_landscape = v != 0;
    } else if (name == "PGW") {
        if (!length(1, w4w::Columns, 2))
            return;
        // A later width moves the right text edge with the page's right side.
        if (m_widthSet)
            m_pageRightEdge += v - m_pageWidth;
        m_pageWidth = v;
        m_widthSet = true;
    } else if (name == "SFL") {
        if (!length(3, w4w::Lines, 5))
            return;
        m_pageHeight = v;
    } else if (name == "STP") {
        if (!length(2, w4w::Lines, 3))
            return;
        m_topMargin = v;
    } else if (name == "SBP") {
        if (!length(1, w4w::Lines, 2))
            return;
        m_bottomMargin = v;
    }
    WritePageLayout();
}

// Writes the page layout collected so far into section 0. It runs after each page token, so the
// values may not fit together yet.
void TW4WReader::WritePageLayout()
{
    if (m_document->GetSectionCount() == 0)
        return;
    // Ten metres bound every length, so that no sum below overflows.
    constexpr INT Largest = 100000;
    const INT width = w4w::TwipsToTenths(m_pageWidth), height = w4w::TwipsToTenths(m_pageHeight);
    const INT left = w4w::TwipsToTenths(m_pageLeft), right = w4w::TwipsToTenths(m_pageRightEdge);
    const INT top = w4w::TwipsToTenths(m_topMargin), bottom = height - w4w::TwipsToTenths(m_bottomMargin);
    // A layout that contradicts itself, such as a right edge beyond a new, narrower width, is not
    // written. The values stay in the members, and a later token that makes them consistent brings
    // them all into the document.
    if (width <= 0 || width > Largest || height <= 0 || height > Largest || left < 0 || right <= left ||
        right > width || top < 0 || bottom <= top || bottom > height)
        return;
    SectionRecord& section = m_document->GetSection(0);
    // The section's header switches stay: the blocks before may have set them.
    m_document->SetSectionPageSetup(0, RECT{left, top, right, bottom}, SIZE{width, height}, FALSE,
                                    section.alternative ? TRUE : FALSE);
    section.Effective().Orientation() = m_landscape ? 0 : 1;
}

void TW4WReader::OnHeaderFooterDistance(std::string_view name, const TCommandArg& t)
{
    INT d = 0;
    // The twips field is tried first and the one in lines only when it is missing; with neither,
    // the token is ignored.
    if (!t.GetArg(2, d, w4w::Tenths, 2) && !t.GetArg(1, d, w4w::Tenths, w4w::Lines))
        return;
    if (m_document->GetSectionCount() == 0 || d < 0)
        return;
    // The test uses the height the document has now, so SFL has to come before these tokens, as
    // WriteHeader sends it.
    PageFormat& page = m_document->GetSection(0).Effective();
    // A distance past half the page leaves no room for the text: not taken.
    if (d > page.Height() / 2)
        return;
    if (name == "HTM")
        m_document->SetHeaderFooterMargins(d, -1, -1, FALSE, FALSE);
    else
        m_document->SetHeaderFooterMargins(-1, d, -1, FALSE, FALSE);
}

// Finds the body a finished block belongs to and replays the collected items into it with the same
// functions that handle the main text.
void TW4WReader::EndBlock(const std::string& hfx)
{
    m_inBlock = false;
    std::vector<std::string> items;
    // The items are moved out first: replaying goes through Dispatch, which clears m_block when it
    // meets another HF1 or HF2, and the loop must not lose the list it is walking.
    items.swap(m_block);
    const TCommandArg t(hfx.substr(hfx.find(w4w::Esc) == std::string::npos ? 0 : hfx.find(w4w::Esc)));
    INT code = 0, pages = 0;
    // The codes are read as hexadecimal, so the writer's "0A" arrives as 10 and "11" as 17. Code 8
    // is kind 1 when the page code is 1 and kind 2 otherwise; code 10 splits into 4 and 5 in the
    // same way. Unknown codes become kind 2.
    t.GetArg(2, code, 2, 0);
    t.GetArg(4, pages, 2, 0);
    const int kind = code == 6 ? 5 : code == 8 ? (pages == 1 ? 1 : 2) : code == 10 ? (pages == 1 ? 4 : 5)
                   : code == 17 ? 3 : code == 19 ? 6 : 2;
    if (m_document->GetSectionCount() == 0)
        return;
    SectionRecord& section = m_document->GetSection(std::max(0, m_document->FindSectionAt(0)));
    PageFormat& page = section.Effective();
    // Finding a first-page header or footer turns on the section's first-page switch, since the
    // file has no other token for it here.
    if (kind == 1 || kind == 4)
        page.FirstPageDiffers() = 1;
    if (kind == 3 || kind == 6)
        page.w[11] = 1;
    CTextBody* target = section.headerFooter[size_t(kind - 1)];
    // A body that holds text already keeps it.
    if (target && target->GetTextLength() <= 3) {
        // The current body is exchanged for the replay and put back afterwards. Both flags are
        // raised on the way in and on the way out, because each body needs the formats applied
        // afresh.
        CTextBody* main = m_body;
        m_body = target;
        m_paraPending = true;
        m_charChanged = true;
        // The list does not record what kind each item was; a token is recognised by the escape
        // character it starts with.
        for (const std::string& item : items) {
            if (!item.empty() && item[0] == w4w::Esc)
                Dispatch(item);
            else
                OnText(item);
        }
        const int end = End();
        if (end > 0 && m_body->GetCharAt(end - 1) == 13)
            m_body->DeleteCharAt(end - 1);
        m_body = main;
    }
    m_paraPending = true;
    m_charChanged = true;
}

// Sends one token to its handler or changes the stored state itself. Names that match no branch
// are ignored. Character tokens only set members and m_charChanged; the format reaches the
// document with the next insertion.
void TW4WReader::Dispatch(const std::string& token)
{
    const std::string_view name = NameOf(token);
    // After ECM only another CDS can continue the table, so any other token closes it before being
    // handled.
    if (m_table && name != "CDS" && m_previous == "ECM")
        EndTable();
    // The destructor records the name on every way out of the function. The handlers below thus
    // still see the token before this one in m_previous.
    struct Previous {
        std::string& slot;
        std::string name;
        ~Previous() { slot = name; }
    } previous{m_previous, std::string(name)};
    if (name == "CDS" || name == "BRO" || name == "BCO" || name == "HCB" || name == "BCM" || name == "ECM") {
        INT flags = 0;
        const TCommandArg t(token);
        // Bit 8 in the flags marks a table row; WriteTable writes 08 and WriteColumns 00. Without
        // that bit the token defines text columns.
        const bool tableCds = name == "CDS" && t.GetArg(1, flags, 2, 0) && (flags & 8);
        if (name == "CDS" && !tableCds)
            OnColumnToken(name, t, flags);
        else if (!m_table && (name == "BCM" || name == "ECM"))
            OnColumnToken(name, t, 0);
        else
            OnTableToken(name, t);
        return;
    }
    // Any token coming between RUL and NTB that reaches this point makes the NTB count again.
    if (name != "NTB")
        m_rulJustRead = false;
    if (name == "IPS" || name == "STM" || name == "LMR" || name == "RSP" || name == "RUL" || name == "NTB") {
        OnIndentToken(name, TCommandArg(token));
        return;
    }
    if (name == "HF1" || name == "HF2") {
        m_setupPhase = false;
        m_inBlock = true;
        m_block.clear();
        return;
    }
    const TCommandArg t(token);
    INT v = 0;
    auto effect = [&](WORD bit, bool on) {
        m_effects = on ? WORD(m_effects | bit) : WORD(m_effects & ~bit);
        m_charChanged = true;
    };
    if (name == "BBT" || name == "EBT")
        effect(GFontStyle::Bold, name == "BBT");
    else if (name == "ITO" || name == "ITF")
        effect(GFontStyle::Italic, name == "ITO");
    else if (name == "SUM")
        m_underlineBit = 4;
    else if (name == "BUL" || name == "EUL")
        effect(m_underlineBit, name == "BUL");
    else if (name == "BSO" || name == "ESO")
        effect(GFontStyle::StrikeOut, name == "BSO");
    else if (name == "SPS" || name == "EPS")
        effect(GFontStyle::Superscript, name == "SPS");
    else if (name == "SBS" || name == "EBS")
        effect(GFontStyle::Subscript, name == "SBS");
    else if (name == "BCS" || name == "ECS")
        effect(64, name == "BCS");
    else if (name == "BCL") {
        // A colour needs its three components.
        INT r = 0, g = 0, b = 0;
        if (t.GetArg(2, r, 2, 2) && t.GetArg(3, g, 2, 2) && t.GetArg(4, b, 2, 2)) {
            m_color = RGB(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
            m_charChanged = true;
        }
    } else if (name == "ECL") {
        m_color = 0;
        m_charChanged = true;
    } else if (name == "SPF") {
        // The size is taken from field 3 and replaced by field 5 when that is present, both
        // converted to tenths of a millimetre.
        if (t.GetArg(3, v, 4, 5))
            m_size = v;
        if (t.GetArg(5, v, 4, 2))
            m_size = v;
        std::string face;
        if (t.GetArgText(6, face)) {
            if (const size_t nested = face.find(w4w::Esc); nested != std::string::npos) {
                // The name as hex digit pairs in the nested token's field 4.
                std::string hex, bytes;
                // Starts at the second escape character of the token, since the first one opens
                // the SPF itself. At most 31 bytes are decoded, two hex digits each.
                TCommandArg(std::string_view(token).substr(token.find(w4w::Esc, 2))).GetArgText(4, hex);
                for (size_t i = 0; i + 1 < hex.size() && bytes.size() < 31; i += 2)
                    bytes.push_back(char(w4w::ReadHex(std::string_view(hex).substr(i, 2))));
                face = bytes;
            }
            // The name is decoded with the code page the last SLG set, so the language must come
            // before the font, as WriteCharChange sends it.
            m_face = Decode(face.substr(0, 31), UINT(m_codePage));
        }
        m_charChanged = true;
    } else if (name == "SLG") {
        if (t.GetArg(1, v, 2, 2)) {
            m_charset = CharsetOfLanguage(v);
            m_codePage = INT(CodePageOfCharset(m_charset));
            m_charChanged = true;
        }
    } else if (name == "HNL") {
        // A value other than 0 in field 1 keeps the paragraph settings for the next paragraph; a
        // plain HNL sets them back.
        const bool keep = t.GetArg(1, v, 2, 2) && v != 0;
        ParagraphEnd(!keep);
    } else if (name == "HEX") {
        if (token.find("HEX0A") != std::string::npos)
            ParagraphEnd(false);
    } else if (name == "HNP") {
        const int at = End();
        // A page break is put in as a paragraph end followed by the break character, so two
        // characters take the formats.
        m_body->InsertText(at, u"\r\f", nullptr, FALSE);
        ApplyCharFormat(at, at + 2, false);
        ApplyParaFormat(at, at + 2);
        m_paraPending = true;
    } else if (name == "TAB") {
        // A tab without a field, or with 0 as the writer sends it, becomes a tab character; other
        // values insert nothing.
        if (!t.GetArg(1, v, 2, 2) || v == 0)
            InsertAtEnd(u"\t");
    } else if (name == "NBR") {
        InsertAtEnd(u" ");
    } else if (name == "BCA" || name == "CTX") {
        m_align = 2;
        m_paraPending = true;
    } else if (name == "ECT" || name == "EAT") {
        m_align = 1;
        m_paraPending = true;
    } else if (name == "BRA") {
        m_align = 3;
        m_paraPending = true;
    } else if (name == "AFR") {
        // The same token does two jobs: 10 aligns the paragraph to the right, while 44 and 46
        // stand for a tab character.
        if (t.GetArg(1, v, 2, 2)) {
            if (v == 10) {
                m_align = 3;
                m_paraPending = true;
            } else if (v == 44 || v == 46) {
                InsertAtEnd(u"\t");
            }
        }
    } else if (name == "BRJ" || name == "ERJ") {
        // m_justify outlives the paragraph: ResetParagraph reads it to choose the alignment of
        // those that follow.
        m_justify = name == "BRJ";
        m_align = m_justify ? 4 : 1;
        m_paraPending = true;
    } else if (name == "RSM") {
        INT left = 0, right = 0;
        // Both coarse fields must be present, though twips fields then replace their values.
        const bool haveLeft = t.GetArg(3, left, 2, 6), haveRight = t.GetArg(4, right, 2, 6);
        t.GetArg(5, left, 2, 2);
        t.GetArg(6, right, 2, 2);
        if (!haveLeft || !haveRight)
            return;
        // Before the text begins RSM sets the page margins, afterwards the paragraph's indents.
        // With margins at 1440 and 10800, a later RSM of 2160 and 10080 gives 127 tenths on either
        // side.
        if (m_setupPhase) {
            m_pageLeft = std::clamp(left, 0, LargestTwips);
            m_pageRightEdge = std::clamp(right, 0, LargestTwips);
            WritePageLayout();
        } else {
            m_left = std::max(0, w4w::TwipsToTenths(left - m_pageLeft));
            m_right = std::max(0, w4w::TwipsToTenths(m_pageRightEdge - right));
            m_first = m_left;
            m_paraPending = true;
        }
    } else if (name == "POR" || name == "PGW" || name == "SFL" || name == "STP" || name == "SBP") {
        OnPageToken(name, t);
    } else if (name == "HTM" || name == "FBM") {
        OnHeaderFooterDistance(name, t);
    } else if (name == "SPN") {
        m_setupPhase = false;
    } else if (name == "PBC") {
        OnBorderToken(t);
    } else if (name == "SHD") {
        // A token with nine or more fields only stores the colour. A shorter one applies the
        // stored colour to the paragraph just ended, and does so outside tables only.
        if (t.CountArgs() >= 9) {
            INT r = 0, g = 0, b = 0;
            t.GetArg(7, r, 2, 0);
            t.GetArg(8, g, 2, 0);
            t.GetArg(9, b, 2, 0);
            m_shading = INT(RGB(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)));
        } else if (m_shading >= 0 && !m_table) {
            // The paragraph before the current last one: the one the filter just ended.
            const int end = End();
            const int para = m_body->FindParagraphAt(std::max(0, end - 1));
            const INT words[4] = {m_shading, 0xFFFFFF, 100, -1};
            m_body->SetParaShading(m_body->ParagraphStart(para), end, words, FALSE);
        }
    } else if (name == "PPN" || name == "PLN") {
        // Styles 0 and 8 are the ones WriteField writes as a bare PPN and a bare PLN.
        InsertFieldAtEnd(new GPageNum(m_body, End(), name == "PPN" ? 0 : 8));
    } else if (name == "DTF") {
        InsertFieldAtEnd(DateFieldOf(t));
    } else if (name == "PDS") {
        // Keeps the description for the PCT that follows. OnPicture checks for eight values, so a
        // PCT without a PDS before it inserts nothing; fields 3 to 8 are converted to tenths.
        m_picture.assign(8, 0);
        for (int i = 1; i <= 8; ++i)
            t.GetArg(i, m_picture[size_t(i - 1)], i >= 3 ? 4 : 2, 2);
    } else if (name == "PCT") {
        OnPicture(t);
    } else if (name == "MBC") {
        // Value 1 starts collecting bytes and 0 ends it. Decoding waits for the end because the
        // two bytes of one character may arrive in separate items.
        if (t.GetArg(1, v, 2, 2) && v == 1) {
            m_multiByte = true;
            m_mbBytes.clear();
        } else if (t.GetArg(1, v, 2, 2) && v == 0) {
            m_setupPhase = false;
            m_multiByte = false;
            std::string bytes;
            bytes.swap(m_mbBytes);
            InsertAtEnd(Decode(bytes, UINT(m_codePage)));
        }
    }
}

// Puts lines around the paragraph just ended. A side without a digit from 1 to 7 is left out of
// the mask, and if no side has one the paragraph is not touched.
void TW4WReader::OnBorderToken(const TCommandArg& t)
{
    std::string code;
    if (!t.GetArgText(1, code) || code.size() < 4)
        return;
    // Digits for top, left, bottom, right; the model's sides are left 1, right 2, top 4, bottom 8.
    static constexpr int kSideBit[4] = {4, 1, 8, 2};
    // Three values for each side in the order left, right, top, bottom: colour, 0 and line style.
    INT lines[12] = {0, 0, 9, 0, 0, 9, 0, 0, 9, 0, 0, 9};
    int mask = 0;
    for (int i = 0; i < 4; ++i) {
        const char d = code[size_t(i)];
        if (d < '1' || d > '7')
            continue;
        INT bits = 0;
        // Fields 3 to 6 hold a four-bit colour for each side, packed as in the writer's BCL: 8
        // bright, 4 red, 2 green, 1 blue. 12 gives RGB(255, 0, 0) and 4 gives RGB(127, 0, 0).
        t.GetArg(3 + i, bits, 2, 0);
        const int level = (bits & 8) ? 255 : 127;
        const COLORREF colour = RGB((bits & 4) ? level : 0, (bits & 2) ? level : 0, (bits & 1) ? level : 0);
        static constexpr int kStyle[8] = {0, 0, 1, 6, 7, 3, 5, 0};
        const int bit = kSideBit[i];
        const int slot = bit == 1 ? 0 : bit == 2 ? 3 : bit == 4 ? 6 : 9;
        lines[slot] = INT(colour);
        lines[slot + 1] = 0;
        lines[slot + 2] = kStyle[d - '0'];
        mask |= bit;
    }
    if (!mask)
        return;
    const int end = End();
    const int para = m_body->FindParagraphAt(std::max(0, end - 1));
    m_body->SetParaBorder(m_body->ParagraphStart(para), 32 + mask, lines, 10, end, FALSE);
}

// Inserts an inline object as one character at the end of the current body. The position is set
// again here, since it must match the end at the time of insertion. Null is ignored.
void TW4WReader::InsertFieldAtEnd(GField* field)
{
    if (!field)
        return;
    m_setupPhase = false;
    const int at = End();
    field->m_nPos = at;
    m_body->InsertField(field, FALSE);
    ApplyCharFormat(at, at + 1, false);
    ApplyParaFormat(at, at + 1);
}

GDateTime* TW4WReader::DateFieldOf(const TCommandArg& t)
{
    // The picture codes, one character a field: their order decides the date's order.
    bool weekday = false, monthNumber = false, monthName = false, day = false, fullYear = false, time = false,
         twelve = false;
    int first = 0; // 1 month, 2 day, 3 year
    for (int i = 1; i <= t.CountArgs(); ++i) {
        INT code = 0;
        t.GetArg(i, code, 2, 0);
        const char c = char(code);
        // The first day, month or year code seen fixes the order; a weekday in front does not
        // count.
        if ((c == '2' || c == '3' || c == '1' || c == '4' || c == '5') && !first)
            first = c == '1' ? 2 : (c == '4' || c == '5') ? 3 : 1;
        weekday |= c == '6';
        monthNumber |= c == '2';
        monthName |= c == '3';
        day |= c == '1';
        fullYear |= c == '5';
        time |= c == '9';
        twelve |= c == '8';
    }
    int format = 0;
    // Finds the format whose picture in DateToken has these parts. "1/2/4" starts with the day and
    // has a month number and no 5, which gives 3. Formats 7 and 9 share one picture, and it comes
    // back as 9.
    if (monthNumber && !day)
        format = 11;
    else if (monthNumber)
        format = first == 1 ? (fullYear ? 0 : 1) : first == 2 ? (fullYear ? 2 : 3) : (fullYear ? 4 : 5);
    else if (monthName)
        format = first != 1 ? (first == 2 && fullYear ? 6 : 10) : day ? 9 : (fullYear ? 12 : 13);
    auto* field = new GDateTime(End(), m_body);
    field->m_nWeekday = weekday ? 1 : 0;
    field->m_bDate = monthNumber || monthName || day || first ? 1 : 0;
    field->m_nDateStyle = SHORT(format);
    field->m_bTime = time ? 1 : 0;
    // Code 8 is the hour in the writer's "8:9 0" picture, which it uses for styles 0 and 1;
    // without it the time gets style 2, written as "7:9".
    field->m_nTimeStyle = SHORT(twelve ? 0 : 2);
    field->BuildPicture();
    return field;
}

// Decodes the hex digits of a PCT token into bytes and makes an inline picture of them, with type
// and size from the PDS before it. Data that cannot be loaded inserts nothing, and the import goes
// on.
void TW4WReader::OnPicture(const TCommandArg& t)
{
    // A picture needs its description.
    if (m_picture.size() != 8)
        return;
    std::vector<BYTE> bytes;
    bytes.reserve(t.m_args.size() / 2);
    int high = -1;
    for (char c : t.m_args) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(BYTE(high * 16 + digit));
            high = -1;
        }
    }
    const INT type = m_picture[0];
    // Holds either side to between 2.5 and 254 millimetres, whatever the file says.
    const INT width = std::clamp(m_picture[4], 25, 2540), height = std::clamp(m_picture[5], 25, 2540);
    if (type < 2) {
        // The filters' own graphic format, read from the bytes.
        CMemFile memory(bytes.data(), UINT(bytes.size()));
        std::unique_ptr<GFieldMSG> graphic;
        try {
            CArchive ar(&memory, CArchive::load);
            graphic = std::make_unique<GFieldMSG>(End(), m_body, &ar);
        } catch (CException* e) {
            // MFC throws exceptions as pointers, and the catcher has to delete them. The half-read
            // graphic is dropped and the rest of the file is still imported.
            e->Delete();
            return;
        }
        if (!graphic->GetGraphic()->IsValid() || graphic->GetGraphic()->GetRecordCount() == 0)
            return;
        graphic->SetSize(width, height);
        // Ownership passes on with release; until here the unique_ptr frees the graphic on each
        // early return.
        InsertFieldAtEnd(graphic.release());
        return;
    }
    static constexpr struct {
        INT type;
        const char16_t* extension;
    } kTypes[] = {{501, u".pcx"}, {502, u".tif"}, {504, u".png"}, {512, u".gif"}, {513, u".bmp"}, {521, u".jpg"}, {610, u".wmf"}};
    const char16_t* extension = u"";
    for (const auto& k : kTypes)
        if (k.type == type)
            extension = k.extension;
    std::span<const BYTE> data(bytes);
    // A metafile's data starts with one byte of its own.
    if (type == 610 && !data.empty())
        data = data.subspan(1);
    auto picture = std::make_unique<GImage>(End(), m_body);
    if (!picture->LoadPictureBytes(data, extension))
        return;
    picture->SetSize(width, height);
    InsertFieldAtEnd(picture.release());
}

// Text already in the main body stays, as the reader inserts at its end. The result is 0 without a
// document or when the file cannot be opened.
INT ImportTokenFile(const std::u16string& tokenFile, CWDocument* document)
{
    if (!document)
        return 0;
    TW4WReader reader(document);
    return reader.Run(tokenFile) ? 1 : 0;
}
