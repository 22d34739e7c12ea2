/*
 * Turns a document into a stream of three-letter tokens and code-page text for an export filter.
 * Page measures are taken once at construction, converted from tenths of a millimetre to twips,
 * and then the header, the header and footer blocks and the main text go out in that order. The
 * body loop cuts text into runs and writes the character, paragraph, column and table tokens
 * between them; a table cell goes through the same loop again, one depth further in. Members hold
 * the format written last, so a change is measured against what the stream already says. Text must
 * be written before the format change that follows it, because the run's code page comes from that
 * state.
 */
#include "apps/qvwrite/filters/TokenExport.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/filters/FilterProgress.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/Frame.h"
#include "support/qvshare/summary/SummInfo.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/win/CodePage.h"

#include <algorithm>
#include <span>
#include <array>
#include <cmath>

// Static, so it holds for every writer in the process while it is set, not just for one export.
bool TW4WWriter::s_clipboard = false;

namespace {

constexpr UINT ExportCaption = 14719;

using w4w::TenthsToTwips;

// The ANSI code page of a Windows charset (1252 for the western ones).
UINT CodePageOf(BYTE charset)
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
    default: return 1252;
    }
}

// One language id stands for a whole charset, because the SLG token carries a language and no
// charset. TW4WReader turns it back: charset 204 goes out as 1049, which CharsetOfLanguage reads
// as 204 again. Charsets without a case here go out as 2057.
INT LanguageOf(BYTE charset)
{
    switch (charset) {
    case 136: return 1028;
    case 161: return 1032;
    case 162: return 1055;
    case 177: return 1037;
    case 178: return 1025;
    case 186: return 1047;
    case 204: return 1049;
    case 238: return 1038;
    default: return 2057;
    }
}

// Converts in two calls: the first, without a buffer, gives the byte count, the second fills a
// string of that size. Empty text returns early because the API treats a length of 0 as an error.
// A failed count gives an empty string.
std::string Ansi(std::u16string_view text, UINT codePage)
{
    if (text.empty())
        return {};
    // What the code page cannot hold becomes "?".
    const int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, "?", nullptr);
    std::string out(size_t(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), out.data(), n, "?", nullptr);
    return out;
}

// Makes a token with its field count set up first; the callers then fill fields by number, counted
// from 1 and in whatever order suits them, as WriteTabs does with field 93 after the later ones.
TCommandArg Token(const char* name, int fields)
{
    TCommandArg t(name);
    t.InitArgs(fields);
    return t;
}

} // namespace

// Takes the page layout from section 0, whichever section the caret is in. A document without
// sections keeps the member defaults, a page of 12240 by 15840 twips with margins of 1440.
TW4WWriter::TW4WWriter(CWDocument* document) : m_document(document)
{
    if (document->GetSectionCount() > 0) {
        PageFormat& page = document->GetSection(0).Effective();
        m_pageWidth = TenthsToTwips(page.Width());
        m_pageHeight = TenthsToTwips(page.Height());
        m_pageLeft = TenthsToTwips(page.LeftMargin());
        m_pageRightEdge = TenthsToTwips(page.RightEdge());
        m_topMargin = TenthsToTwips(page.TopMargin());
        // BottomEdge is measured from the page top, so the margin is what remains below it.
        m_bottomMargin = TenthsToTwips(page.Height() - page.BottomEdge());
        m_landscape = page.Orientation() == 0;
        m_headerDistance = std::max(0, TenthsToTwips(document->GetHeaderOffset(0)));
        m_footerDistance = std::max(0, TenthsToTwips(document->GetFooterOffset(0)));
        // The header whose height counts is that of the section holding the main caret, the same
        // section the header blocks are taken from. The clamp keeps the index valid whatever the
        // search returns.
        const CTextBody* main = document->GetMainBody();
        const int section =
            std::clamp(main ? document->FindSectionAt(main->caretPos) : 0, 0, document->GetSectionCount() - 1);
        const CTextBody* header = document->GetSection(section).headerFooter[0];
        const INT headerHeight = header && header->firstFrame ? header->firstFrame->GetHeight() : 0;
        // What is left of the top margin under the header's offset and its first frame. A header
        // taller than the margin would make this negative, so it stops at 0.
        m_headerSpace = std::max(0, TenthsToTwips(page.TopMargin() - document->GetHeaderOffset(section) - headerHeight));
    }
}

// The order is the stream's own: definitions first, then header and footer blocks, then text.
// WriteBody writes no line end after its last paragraph, so the closing HNL here supplies it. The
// result is that of Close, after everything has been handed to the file.
bool TW4WWriter::Run(const std::u16string& tokenFile)
{
    if (!m_file.Open(tokenFile, TTokenFile::WriteMode))
        return false;
    CWFilterProgress progress(ExportCaption, 10);
    WriteHeader();
    progress.Set(1);
    WriteHeaderFooterBlocks();
    progress.Set(3);
    WriteBody(m_document->GetMainBody());
    progress.Set(9);
    Emit(TCommandArg("HNL"));
    progress.Set(10);
    return m_file.Close();
}

// Writes the definitions later tokens build on: SPF refers to fonts by their index in the FDT
// list. For the clipboard it stops after the language token, so no page token is written.
void TW4WWriter::WriteHeader()
{
    Emit(TCommandArg("DID99"));
    TCommandArg ssi = Token("SSI", 20);
    if (const CXSummInfo* info = m_document->GetSummInfo()) {
        // A field's text cannot hold the stream's control bytes: they become spaces.
        auto field = [&](const CString& text, int n) {
            std::string bytes = Ansi(std::u16string_view(text.GetString(), size_t(text.GetLength())), GetACP());
            for (char& c : bytes)
                if (BYTE(c) < 0x20)
                    c = ' ';
            ssi.SetArg(bytes, n);
        };
        field(info->GetSubject(), 1);
        field(info->GetAuthor(), 2);
        field(info->GetKeywords(), 4);
        field(info->GetComments(), 5);
        field(info->GetTitle(), 9);
    }
    ssi.SetArg("0", 18);
    Emit(ssi);
    const auto& fonts = m_document->fontStyles;
    const int n = int(std::min<size_t>(fonts.size(), 300));
    // Three leading fields, then three for each font: number, name and a closing "00". Font 1, the
    // second one, fills fields 7, 8 and 9; two fonts make 9 fields in all.
    TCommandArg fdt = Token("FDT", 3 * n + 3);
    fdt.SetArg(n, 1, 2, 2);
    fdt.SetArg("3", 2);
    fdt.SetArg("00", 3);
    for (int i = 0; i < n; ++i) {
        fdt.SetArg(i, 3 * i + 4, 2, 2);
        fdt.SetArg(Ansi(std::u16string_view(fonts[size_t(i)].value.GetFaceName()).substr(0, 32), 1252), 3 * i + 5);
        fdt.SetArg("00", 3 * i + 6);
    }
    Emit(fdt);
    Emit(TCommandArg("SLG1033"));
    if (s_clipboard)
        return;
    TCommandArg por = Token("POR", 1);
    por.SetArg(m_landscape ? 1 : 0, 1, 2, 2);
    Emit(por);
    // Lengths go out twice, here and in the tokens below: once in a coarser unit and once in
    // twips. TW4WReader reads the coarse field first and lets the twips field replace it.
    TCommandArg pgw = Token("PGW", 2);
    pgw.SetArg(m_pageWidth, 1, 2, 6);
    pgw.SetArg(m_pageWidth, 2, 2, 2);
    Emit(pgw);
    // With the default page this is 15840 - 1440 - 1440 = 12960 twips.
    const INT textHeight = m_pageHeight - m_topMargin - m_bottomMargin;
    TCommandArg sfl = Token("SFL", 6);
    sfl.SetArg("0", 1);
    sfl.SetArg("0", 2);
    sfl.SetArg(m_pageHeight, 3, 2, 7);
    sfl.SetArg(textHeight, 4, 2, 7);
    sfl.SetArg(m_pageHeight, 5, 2, 2);
    sfl.SetArg(textHeight, 6, 2, 2);
    Emit(sfl);
    TCommandArg htm = Token("HTM", 2);
    htm.SetArg(m_headerDistance, 1, 2, 7);
    htm.SetArg(m_headerDistance, 2, 2, 2);
    Emit(htm);
    TCommandArg hm = Token("HM", 1);
    hm.SetArg(m_headerSpace, 1, 2, 7);
    Emit(hm);
    TCommandArg fbm = Token("FBM", 2);
    fbm.SetArg(m_footerDistance, 1, 2, 7);
    fbm.SetArg(m_footerDistance, 2, 2, 2);
    Emit(fbm);
    TCommandArg fm = Token("FM", 1);
    fm.SetArg(0, 1, 2, 2);
    Emit(fm);
    TCommandArg stp = Token("STP", 3);
    stp.SetArg("0", 1);
    stp.SetArg(m_topMargin, 2, 2, 7);
    stp.SetArg(m_topMargin, 3, 2, 2);
    Emit(stp);
    TCommandArg sbp = Token("SBP", 2);
    sbp.SetArg(m_bottomMargin, 1, 2, 7);
    sbp.SetArg(m_bottomMargin, 2, 2, 2);
    Emit(sbp);
    Emit(TCommandArg("NPG0"));
    // The margins must come before SPN. TW4WReader takes RSM as page margins only during its setup
    // phase, which SPN ends; after that the same token would set paragraph indents.
    Emit(MarginToken(m_pageLeft, m_pageRightEdge));
    TCommandArg spn = Token("SPN", 5);
    for (int i = 1; i <= 5; ++i)
        spn.SetArg(i == 4 ? "1" : "0", i);
    Emit(spn);
}

// Kinds 1 to 3 are headers and 4 to 6 footers. The first section's switches choose the table of
// blocks, while the bodies come from the main caret's section.
void TW4WWriter::WriteHeaderFooterBlocks()
{
    if (s_clipboard || m_document->GetSectionCount() == 0)
        return;
    PageFormat& first = m_document->GetSection(0).Effective();
    struct Block {
        int kind;
        const char* code;
        const char* pages;
    };
    // By the first section's switches: kind, placement code and page code.
    static constexpr Block kPlain[] = {{2, "04", "3"}, {5, "06", "3"}};
    // The placement code is hexadecimal and, with the page code, tells the reader the kind. "11"
    // arrives as 17 and becomes kind 3 again; "08" is kind 1 with page code 1 and kind 2 with
    // another, so the two columns must stay paired.
    static constexpr Block kOddEven[] = {{3, "11", "3"}, {6, "13", "3"}, {2, "08", "3"}, {5, "0A", "3"}};
    static constexpr Block kFirst[] = {{2, "04", "2"}, {5, "0A", "2"}, {1, "08", "1"}, {4, "0A", "1"}};
    static constexpr Block kBoth[] = {{3, "11", "2"}, {6, "13", "2"}, {2, "08", "2"},
                                      {5, "0A", "2"}, {1, "08", "1"}, {4, "0A", "1"}};
    const bool firstPage = first.FirstPageDiffers() != 0, oddEven = first.OddEvenDiffers() != 0;
    const std::span<const Block> blocks = firstPage ? (oddEven ? std::span<const Block>(kBoth) : kFirst)
                                                    : (oddEven ? std::span<const Block>(kOddEven) : kPlain);
    for (const Block& b : blocks) {
        CTextBody* body = m_document->GetHeaderFooterBody(-1, b.kind); // the main caret's section
        // Only its terminators: no text, no block.
        if (!body || body->GetTextLength() < 4)
            continue;
        TCommandArg open = Token(b.kind <= 3 ? "HF2" : "HF1", 6);
        for (int i = 1; i <= 6; ++i)
            open.SetArg("0", i);
        Emit(open);
        WriteBody(body);
        // The laid-out height in twelfths of an inch and in twips.
        const INT height = std::max<INT>(body->contentHeight, 0);
        TCommandArg hfx = Token("HFX", 4);
        // There are 254 tenths of a millimetre in an inch. A height of 127 is half an inch: 127 *
        // 12 / 254 = 6 twelfths in field 1 and 720 twips in field 3.
        hfx.SetArg(INT(std::lround(double(height) * 12.0 / 254.0)), 1, 2, 2);
        hfx.SetArg(b.code, 2);
        hfx.SetArg(TenthsToTwips(height), 3, 2, 2);
        hfx.SetArg(b.pages, 4);
        Emit(hfx);
        // The main text defines its font again.
        m_fontDefined = false;
    }
}

// Compares the new format with the one written last, gathers tokens for the differences, stores
// the new state and then emits. WriteText picks its code page from the charset stored here, so
// text in the old format has to be written before this is called.
void TW4WWriter::WriteCharChange(const GFontStyle& format)
{
    std::vector<TCommandArg> queue;
    const WORD effects = format.m_wEffects;
    // Writes a token only when the bit differs from the last written effects: the on token when it
    // appears, the off token when it goes. An effect that stays set writes nothing.
    auto flip = [&](WORD bit, const char* on, const char* off) {
        const bool now = (effects & bit) != 0, before = (m_effects & bit) != 0;
        if (now && !before) {
            if (bit == GFontStyle::Underline)
                queue.emplace_back("SUM02");
            queue.emplace_back(on);
        } else if (!now && before) {
            queue.emplace_back(off);
        }
    };
    flip(GFontStyle::Bold, "BBT", "EBT");
    flip(GFontStyle::Italic, "ITO", "ITF");
    flip(GFontStyle::StrikeOut, "BSO-", "ESO");
    flip(GFontStyle::Underline, "BUL", "EUL");
    flip(GFontStyle::Subscript, "SBS", "EBS");
    flip(GFontStyle::Superscript, "SPS", "EPS");
    flip(64, "BCS", "ECS");
    // The language goes out on every call, changed or not, and ahead of SPF: the reader decodes a
    // font name with the code page the last SLG gave it.
    TCommandArg slg = Token("SLG", 1);
    slg.SetArg(LanguageOf(format.m_nCharSet), 1, 2, 2);
    queue.push_back(slg);
    const std::u16string face = format.GetFaceName();
    // The font is written again when its face or size changes, or when m_fontDefined was cleared
    // after a header or footer block.
    if (!(m_fontDefined && face == m_face && format.m_nSize == m_size)) {
        // The index of the first font style with the same face, matching the numbers in FDT. A
        // face that is not found goes out as number 0, still with its own name in field 6.
        int number = 0;
        for (size_t i = 0; i < m_document->fontStyles.size(); ++i)
            if (face == m_document->fontStyles[i].value.GetFaceName()) {
                number = int(i);
                break;
            }
        // A negative size counts as 0, and one tenth is added before the conversion, so the size
        // passed on is at least 1.
        const INT twips = TenthsToTwips(std::max(format.m_nSize, 0) + 1);
        TCommandArg spf = Token("SPF", 6);
        spf.SetArg("00", 1);
        spf.SetArg("00", 2);
        spf.SetArg(twips, 3, 2, 5);
        spf.SetArg(number, 4, 2, 2);
        spf.SetArg(twips, 5, 2, 2);
        spf.SetArg(Ansi(std::u16string_view(face).substr(0, 32), 1252), 6);
        queue.push_back(spf);
        m_fontDefined = true;
    }
    // The automatic colour is written as black, so going from automatic to black or back writes no
    // BCL.
    const COLORREF colour = format.m_crColor == GFontStyle::AutoColour ? 0 : format.m_crColor;
    if (colour != m_color) {
        const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
        TCommandArg bcl = Token("BCL", 4);
        // Field 1 packs the colour into four bits: 8 when a component is above 128, then 4 for
        // red, 2 for green and 1 for blue. RGB(255, 0, 0) gives 8 + 4 = 12, RGB(0, 0, 100) gives
        // 1. The exact components follow in fields 2 to 4.
        bcl.SetArg((r > 128 || g > 128 || b > 128 ? 8 : 0) | (r ? 4 : 0) | (g ? 2 : 0) | (b ? 1 : 0), 1, 2, 2);
        bcl.SetArg(r, 2, 2, 2);
        bcl.SetArg(g, 3, 2, 2);
        bcl.SetArg(b, 4, 2, 2);
        queue.push_back(bcl);
    }
    m_face = face;
    m_size = format.m_nSize;
    m_effects = effects;
    m_color = colour;
    m_charset = format.m_nCharSet;
    for (const TCommandArg& t : queue)
        Emit(t);
}

// The second value is the position of the right text edge from the left of the page, not the width
// of a margin: 10800 on the default page, which is 12240 - 1440.
TCommandArg TW4WWriter::MarginToken(INT left, INT rightEdge)
{
    TCommandArg rsm = Token("RSM", 6);
    rsm.SetArg("0", 1);
    rsm.SetArg("0", 2);
    rsm.SetArg(left, 3, 2, 6);
    rsm.SetArg(rightEdge, 4, 2, 6);
    rsm.SetArg(left, 5, 2, 2);
    rsm.SetArg(rightEdge, 6, 2, 2);
    return rsm;
}

// Writes the stops in two forms, RUL first and NTB straight after. TW4WReader skips an NTB that
// directly follows a RUL, so the order keeps the stops from being read twice.
void TW4WWriter::WriteTabs(const GParaStyle& format)
{
    // The ruler: the used stops with the tab origin, then their type letters.
    std::vector<std::pair<INT, char>> tabs;
    for (int i = 0; i < TabStops::Count; ++i) {
        const TabStop& stop = format.m_tabs[i];
        // A position of 2440 marks an unused slot; the reader fills its free slots with the same
        // value. A stop at 254 with a left margin of 1440 goes out as 1440 + 1440 = 2880 twips.
        if (stop.pos < 2440)
            tabs.emplace_back(TenthsToTwips(stop.pos) + TenthsToTwips(w4w::TwipsToTenths(m_pageLeft)),
                              stop.kind == 1 ? 'C' : stop.kind == 2 ? 'R' : stop.kind == 3 ? 'D' : 'L');
    }
    const int n = int(tabs.size());
    TCommandArg rul = Token("RUL", 3 * n + 2);
    // The value 1 says that positions already include the page's left margin. With 0 the reader
    // would add that margin itself.
    rul.SetArg("01", 1);
    rul.SetArg(n, 2, 2, 2);
    for (int k = 0; k < n; ++k) {
        // Positions fill fields 3 to n + 2 and letters the n fields after them. With two stops the
        // positions are in 3 and 4 and the letters in 5 and 6.
        rul.SetArg(tabs[size_t(k)].first, k + 3, 2, 2);
        rul.SetArg(std::string(1, tabs[size_t(k)].second), n + k + 3);
    }
    Emit(rul);
    // The same stops as a bitmap of 1/10-inch columns with their positions after field 93.
    TCommandArg ntb = Token("NTB", n + 93);
    for (int i = 1; i <= 52; ++i)
        ntb.SetArg("00", i);
    // Bytes 0 to 31 are the bitmap of 256 columns, bytes 32 to 51 the types of the first 40 stops,
    // two to a byte.
    std::array<INT, 52> bytes{};
    for (int k = 0; k < n; ++k) {
        const INT p = tabs[size_t(k)].first;
        // Rounds to the nearest column of 144 twips. Position 2880 gives column 20, which is byte
        // 2, bit 7 - 4 = 3, so that byte becomes 8. A stop beyond column 255 has no bit but keeps
        // its exact position in field 94 and up.
        const int c = (p + 72) / 144;
        if (c >= 0 && c < 256)
            bytes[size_t(c / 8)] |= 1 << (7 - c % 8);
        const char type = tabs[size_t(k)].second;
        const int nibble = type == 'C' ? 1 : type == 'D' ? 3 : type == 'R' ? 2 : type == 'V' ? 8 : 0;
        // Even stops take the high half of the byte, odd ones the low half. Past the fortieth stop
        // there is no room, so the type is not stored here.
        if (k < 40)
            bytes[size_t(32 + k / 2)] |= k % 2 == 0 ? nibble << 4 : nibble;
        ntb.SetArg(p, k + 94, 2, 2);
    }
    for (int i = 0; i < 52; ++i)
        ntb.SetArg(bytes[size_t(i)], i + 1, 2, 0);
    ntb.SetArg(n, 93, 2, 2);
    Emit(ntb);
}

// Called at the start of the body and of each later paragraph, and does nothing unless a column
// block begins exactly there.
void TW4WWriter::WriteColumns(CTextBody* body, int a)
{
    const int index = body->FindColumnBlockAt(a);
    if (index < 0 || body->columnBlocks[index].start != a)
        return;
    const ColumnBlock& block = body->columnBlocks[index];
    const int count = block.count & 0xFF;
    if (a != 0 && index > 0) {
        const ColumnBlock& before = body->columnBlocks[index - 1];
        // A block that goes on with the same layout writes nothing.
        if ((before.count & 0xFF) == count && std::equal(&before.columns[0][0], &before.columns[0][0] + 12, &block.columns[0][0]))
            return;
        // Only a block that really had columns was opened with BCM, so only such a block is
        // closed. At position 0 nothing can be open yet.
        if ((before.count & 0xFF) > 1) {
            Emit(TCommandArg("ECM"));
            Emit(TCommandArg("SPN"));
        }
    }
    // A single column needs no definition, and the block record has room for six.
    if (count <= 1 || count > 6)
        return;
    Emit(TCommandArg("SPN"));
    TCommandArg cds = Token("CDS", 6 * count + 2);
    // Flag 0 marks text columns; WriteTable writes 08 here, and the reader tells the two uses of
    // CDS apart by that bit.
    cds.SetArg("00", 1);
    cds.SetArg(count, 2, 2, 2);
    // Walks across the page adding each width and then each gap. From 1440, a column of 1016
    // tenths (5760 twips) ends at 7200, and a gap of 127 tenths (720 twips) puts the next left
    // edge at 7920. The edges go out once coarse and once in twips, the second set 3 * count
    // fields further on.
    INT left = m_pageLeft;
    for (int j = 0; j < count; ++j) {
        const INT right = left + TenthsToTwips(block.columns[j][0]);
        cds.SetArg(left, 3 * j + 3, 2, 6);
        cds.SetArg(right, 3 * j + 4, 2, 6);
        cds.SetArg(left, 3 * count + 3 * j + 3, 2, 2);
        cds.SetArg(right, 3 * count + 3 * j + 4, 2, 2);
        left = right + TenthsToTwips(block.columns[j][1]);
    }
    Emit(cds);
    Emit(TCommandArg("BCM"));
}

// With pending set this opens a paragraph and writes tabs, indents, spacing and alignment. Without
// it the call follows a soft line end inside a paragraph, and only the alignment is written again.
// WriteTabs emits directly while the rest is queued, so the ruler comes before the indents.
void TW4WWriter::WriteParaChange(const GParaStyle& format, bool pending)
{
    std::vector<TCommandArg> queue;
    if (pending)
        WriteTabs(format);
    if (pending && !s_clipboard) {
        const INT left = format.m_nLeftIndent.value, first = format.m_nFirstIndent.value, right = format.m_nRightIndent.value;
        if (right != 0) {
            // A right indent goes out as a right margin of its own, put back at the paragraph end.
            TCommandArg rmi = Token("RMI", 2);
            rmi.SetArg(right, 1, 4, 6);
            rmi.SetArg(right, 2, 4, 2);
            queue.push_back(rmi);
            queue.push_back(MarginToken(m_depth > 0 ? 0 : m_pageLeft, m_pageRightEdge - TenthsToTwips(right)));
            m_marginsChanged = true;
        }
        TCommandArg ips = Token("IPS", 5);
        ips.SetArg(left, 1, 4, 6);
        ips.SetArg(first, 2, 4, 6);
        // Inside table cells the page margins count as 0.
        const INT pageLeft = m_depth > 0 ? 0 : m_pageLeft, pageRight = m_depth > 0 ? 0 : m_pageWidth - m_pageRightEdge;
        // The twips fields are measured from the page edge, unlike fields 1 and 2, which hold the
        // bare indent. A left indent of 127 tenths with a page margin of 1440 gives 720 + 1440 =
        // 2160, and the reader takes the 1440 off again.
        ips.SetArg(TenthsToTwips(left) + pageLeft, 3, 2, 2);
        ips.SetArg(TenthsToTwips(first) + pageLeft, 4, 2, 2);
        ips.SetArg(TenthsToTwips(right) + pageRight, 5, 2, 2);
        queue.push_back(ips);
    }
    if (pending) {
        // Line spacing with the paragraph spacing counted in lines.
        const double spacing = format.m_nSpaceAfter.value;
        // 127 tenths are half an inch, or 3 lines at 240 twips a line. Single spacing with a
        // paragraph space of 127 therefore becomes 1.0 + 3 = 4.0. A line spacing of 0 or less
        // counts as 1.0.
        const double next = (format.m_fLineSpacing > 0 ? format.m_fLineSpacing : 1.0) + (spacing != 0 ? spacing * 3 / 127 : 0);
        if (!(spacing == 0 && m_lineSpacing == 0.0) && next != m_lineSpacing) {
            TCommandArg rsp = Token("RSP", 3);
            // Fields 1 and 2 hold the old and the new spacing in half lines, field 3 the new one
            // in 240ths of a line. A spacing of 1.5 gives 3 and 360; adding 0.5 before floor
            // rounds to the nearest.
            rsp.SetArg(INT(std::floor(m_lineSpacing * 2 + 0.5)), 1, 2, 2);
            rsp.SetArg(INT(std::floor(next * 2 + 0.5)), 2, 2, 2);
            rsp.SetArg(INT(std::floor(next * 240 + 0.5)), 3, 2, 2);
            queue.push_back(rsp);
            m_lineSpacing = next;
        }
    }
    const BYTE g = format.m_nAlign ? format.m_nAlign : 1;
    // Inside a cell the text width is given as 0, as the page edges mean nothing there.
    const INT width = m_depth > 0 ? 0 : m_pageRightEdge - m_pageLeft;
    if (g != m_align && m_align == 4 && g != 4)
        queue.emplace_back("ERJ");
    // Centred text carries the middle of the text width, 4680 for the default 10800 - 1440 = 9360;
    // right-aligned text carries the whole width.
    if (g == 2) {
        TCommandArg ctx = Token("CTX", 3);
        ctx.SetArg("0", 1);
        ctx.SetArg(width / 2, 2, 2, 6);
        ctx.SetArg("0", 3);
        queue.push_back(ctx);
    } else if (g == 3) {
        TCommandArg afr = Token("AFR", 3);
        afr.SetArg("10", 1);
        afr.SetArg(width, 2, 2, 6);
        afr.SetArg("0", 3);
        queue.push_back(afr);
    } else if (g == 4 && m_align != 4) {
        queue.emplace_back("BRJ");
    }
    m_align = g;
    for (const TCommandArg& t : queue)
        Emit(t);
}

// Gathers ordinary characters into one run and flushes it before every token, so text and tokens
// keep their order. The code page is fixed for the whole call, which is why a call must not span a
// change of charset.
void TW4WWriter::WriteText(CTextBody* body, int start, int end)
{
    const UINT cp = CodePageOf(m_charset);
    // The XCS tokens name the code page the bytes are in.
    m_file.SetCodePage(INT(cp));
    std::u16string run;
    auto flush = [&] {
        if (!run.empty())
            m_file.Write(Ansi(run, cp));
        run.clear();
    };
    for (int pos = start; pos < end; ++pos) {
        const char16_t c = body->GetCharAt(pos);
        switch (c) {
        case 1:
            flush();
            // Character 1 stands for an inline object; the object itself is looked up by position.
            // A table is written in full at this point, between the text on either side of it.
            if (GField* field = body->GetFieldAt(pos); field && field->m_nKind == GField::Table)
                WriteTable(static_cast<GFieldTable*>(field)->m_pTable);
            else if (field)
                WriteField(field, cp);
            break;
        case 10:
            flush();
            // The rich-text filter takes a line break as a line end of its own.
            if (m_document->typeCode == 19)
                Emit(TCommandArg("HNL"));
            break;
        // Paragraph ends are not written here: WriteBody puts out HNL for them together with the
        // alignment and margin tokens.
        case 0:
        case 13:
            flush();
            break;
        case 9:
            flush();
            Emit(TCommandArg("TAB0"));
            break;
        case 12:
            flush();
            Emit(TCommandArg("HNP"));
            break;
        default:
            run.push_back(c);
        }
    }
    flush();
}

// A page number or date stays a field in the stream, while lists, titles and cells go out as the
// text they show now.
void TW4WWriter::WriteField(GField* field, UINT codePage)
{
    auto text = [&](UINT id) {
        CString s;
        s.LoadString(id);
        m_file.Write(Ansi(std::u16string_view(s.GetString(), size_t(s.GetLength())), codePage));
    };
    switch (field->m_nKind) {
    case GField::DateTime:
        Emit(DateToken(*static_cast<GDateTime*>(field)));
        break;
    case GField::PageNum: {
        const BYTE style = static_cast<GPageNum*>(field)->m_nStyle;
        // PPN stands for the page number and PLN for the page count; the styles put literals or
        // resource strings around them. Style 4 on page 3 of 10 reads 3/10.
        const TCommandArg page("PPN"), count("PLN");
        switch (style) {
        case 0: Emit(page); break;
        case 1: m_file.Write("-"); Emit(page); m_file.Write("-"); break;
        case 2: text(14743); Emit(page); break;
        case 3: text(14841); Emit(page); break;
        case 4: Emit(page); m_file.Write("/"); Emit(count); break;
        case 5: Emit(page); text(14806); Emit(count); break;
        case 6: text(14743); Emit(page); m_file.Write("/"); Emit(count); break;
        case 7: text(14841); Emit(page); text(14806); Emit(count); break;
        case 8: Emit(count); break;
        case 9: text(14844); Emit(count); break;
        default: break;
        }
        break;
    }
    case GField::List:
    case GField::DocTitle:
    case GField::Cell:
    case GField::CellTail: {
        const char16_t* shown = field->GetText(0);
        if (!shown)
            break;
        for (char c : Ansi(std::u16string_view(shown), codePage))
            m_file.WriteChar(c);
        break;
    }
    default:
        break;
    }
}

// Builds a picture of one-character codes: 1 day, 2 month number, 3 month name, 4 and 5 year, 6
// weekday, and 7 to 9 and 0 for the time. Format 6 with a weekday gives "6, 1-3-5".
TCommandArg TW4WWriter::DateToken(const GDateTime& date)
{
    // The pictures of the date formats 0 to 13, as codes of their parts and literals.
    static constexpr const char* kDates[14] = {"2/1/5", "2/1/4", "1/2/5", "1/2/4", "5/2/1", "4/2/1", "1-3-5",
                                               "3 1, 4", "1 3, 4", "3 1, 4", "1 3 4", "2/4", "3-5", "3, 4"};
    std::string picture;
    if (date.m_bDate) {
        if (date.m_nWeekday)
            picture += "6, ";
        // A format number outside 0 to 13 falls back to format 0 and does not index past the
        // table.
        picture += kDates[date.m_nDateStyle >= 0 && date.m_nDateStyle < 14 ? date.m_nDateStyle : 0];
    }
    if (date.m_bTime) {
        if (date.m_bDate)
            picture += ", ";
        picture += date.m_nTimeStyle <= 1 ? "8:9 0" : "7:9";
    }
    TCommandArg t = Token("DTF", 30);
    for (int i = 1; i <= 30; ++i)
        t.SetArg("00", i);
    // Each character goes into a field of its own as its code, and unused fields keep "00". The
    // longest picture, with weekday, date and time, has 16 characters, so the 30 fields suffice.
    for (size_t i = 0; i < picture.size() && i < 30; ++i)
        t.SetArg(INT(BYTE(picture[i])), int(i) + 1, 2, 0);
    return t;
}

// Walks the body once. Position a marks the start of text not yet written; at a soft line end, a
// paragraph end or a font change the text from a up to pos is written, then the tokens for the
// change, and a moves on. Table cells come back here through WriteText and WriteTable.
void TW4WWriter::WriteBody(CTextBody* body)
{
    // A body ends with three characters that are not text, so a length of 5 means 2 characters to
    // write and a length of 3 means none.
    const int last = body->GetTextLength() - 3;
    // An empty body has no character to take a format from, so the document's first font style is
    // used, or a default one if there is none.
    if (last > 0)
        WriteCharChange(body->GetFontStyleAt(0));
    else
        WriteCharChange(m_document->fontStyles.empty() ? GFontStyle() : m_document->fontStyles.front().value);
    // Columns at the start, then the first paragraph's format.
    WriteColumns(body, 0);
    WriteParaChange(body->GetParaFormatAt(0), true);
    int a = 0;
    GFontStyle current = last > 0 ? body->GetFontStyleAt(0) : GFontStyle();
    // The laid-out lines: a line that starts inside a paragraph is a soft line end (SNL), so
    // that a reader which does not wrap keeps the words of either side apart.
    const int lineCount = body->lines.GetCount();
    int line = 0;
    for (int pos = 0; pos < last; ++pos) {
        const char16_t c = body->GetCharAt(pos);
        // Line starts rise with the position, so this index only moves forward and each line is
        // passed once.
        while (line < lineCount && body->lines[line].start < pos)
            ++line;
        if (pos > a && line < lineCount && body->lines[line].start == pos && body->GetCharAt(pos - 1) != 13) {
            WriteText(body, a, pos);
            a = pos;
            // The alignment is closed before the soft line end and m_align put back to 1;
            // WriteParaChange then writes the alignment token for the next line.
            if (m_align == 2 || m_align == 3) {
                Emit(TCommandArg(m_align == 2 ? "ECT" : "EAT"));
                m_align = 1;
            }
            Emit(TCommandArg("SNL"));
            WriteParaChange(body->GetParaFormatAt(pos), false);
        }
        if (c == 13) {
            WriteText(body, a, pos);
            if (m_align == 2)
                Emit(TCommandArg("ECT"));
            else if (m_align == 3)
                Emit(TCommandArg("EAT"));
            Emit(TCommandArg("HNL"));
            m_align = 1;
            // A right indent was written as margins of its own; the page's margins return after
            // the HNL, so that they do not touch the paragraph just ended.
            if (m_marginsChanged && !s_clipboard) {
                Emit(MarginToken(m_pageLeft, m_pageRightEdge));
                m_marginsChanged = false;
            }
            a = pos + 1;
            // The final line end comes from the caller, so no format is written for a paragraph
            // that would start at the end of the text.
            if (a < last) {
                WriteParaChange(body->GetParaFormatAt(a), true);
                WriteColumns(body, a);
            }
            continue;
        }
        const GFontStyle& here = body->GetFontStyleAt(pos);
        if (!here.IsEqual(current)) {
            // Must come before WriteCharChange, which replaces the charset that decides how these
            // characters are encoded.
            WriteText(body, a, pos);
            a = pos;
            WriteCharChange(here);
            current = here;
        }
    }
    WriteText(body, a, last);
    // The last paragraph's alignment ends before the line end that follows the body.
    if (m_align == 2 || m_align == 3) {
        Emit(TCommandArg(m_align == 2 ? "ECT" : "EAT"));
        m_align = 1;
    }
}

void TW4WWriter::WriteTable(CTable* table)
{
    // A table is noted before its cells are written, so one that is reached again, even from
    // inside itself, is not written twice. The depth limit bounds the recursion through nested
    // cells.
    if (!table || std::find(m_tables.begin(), m_tables.end(), table) != m_tables.end() || m_depth > 8)
        return;
    m_tables.push_back(table);
    const INT x = m_depth > 0 ? 0 : m_pageLeft;
    for (int r = 0; r < table->GetRowCount(); ++r) {
        TableRow* row = table->GetRow(r);
        // At most 64 cells a row go out, the same bound the reader puts on its column count.
        const int m = int(std::min<size_t>(row->m_items.size(), 64));
        TCommandArg cds = Token("CDS", 6 * m + 2);
        cds.SetArg("08", 1);
        cds.SetArg(m, 2, 2, 2);
        INT left = x;
        for (int j = 0; j < m; ++j) {
            const INT w = TenthsToTwips(row->m_items[size_t(j)]->GetWidth());
            // The 216 twips are the gap between neighbouring columns, taken off the right edge. A
            // cell 2880 wide starting at 1440 ends at 1440 + 2880 - 216 = 4104, and the next
            // starts at 4320. The reader spreads the gap back over the cells.
            const INT right = left + w - 216;
            cds.SetArg(left / 150, 3 * j + 3, 2, 2);
            cds.SetArg(right / 150, 3 * j + 4, 2, 2);
            cds.SetArg("0", 3 * j + 5);
            cds.SetArg(left, 3 * m + 3 * j + 3, 2, 2);
            cds.SetArg(right, 3 * m + 3 * j + 4, 2, 2);
            cds.SetArg("0", 3 * m + 3 * j + 5);
            left += w;
        }
        Emit(cds);
        Emit(TCommandArg("BCM"));
        const INT height = TenthsToTwips(row->m_nHeight);
        TCommandArg bro = Token("BRO", m + 5);
        bro.SetArg(m, 1, 2, 2);
        bro.SetArg(height, 2, 2, 7);
        bro.SetArg(height, 3, 2, 2);
        // One border code for each cell, its digits standing for top, left, bottom and right; 1 on
        // every side draws a full frame.
        for (int j = 0; j < m; ++j)
            bro.SetArg("1111", j + 4);
        bro.SetArg("1", m + 4);
        bro.SetArg("0", m + 5);
        Emit(bro);
        for (int k = 1; k <= m; ++k) {
            TCommandArg bco = Token("BCO", 7);
            bco.SetArg(k, 1, 2, 2);
            bco.SetArg("1", 2);
            bco.SetArg("1", 3);
            for (int f = 4; f <= 7; ++f)
                bco.SetArg("0", f);
            Emit(bco);
            CTableItem* item = row->m_items[size_t(k - 1)];
            // An item that is not a real cell has no content, yet it still gets its BCO and HCB,
            // so cell numbers and columns stay in step.
            CTableCellContent* content = item->m_nKind == CTableItem::RealCell ? item->GetCell()->GetContent() : nullptr;
            if (CTextBody* cell = content ? content->GetBody() : nullptr) {
                // While the depth is raised, page margins count as 0 in the cell's paragraph and
                // nested table tokens.
                ++m_depth;
                WriteBody(cell);
                --m_depth;
            }
            Emit(TCommandArg("HCB"));
        }
        // ECM closes the row, not the table: a CDS directly after it continues the same table in
        // the reader, and something else ends it.
        Emit(TCommandArg("ECM"));
    }
}

INT ExportToTokenFile(const std::u16string& tokenFile, CWDocument* document)
{
    if (!document)
        return 0;
    TW4WWriter writer(document);
    return writer.Run(tokenFile) ? 1 : 0;
}
