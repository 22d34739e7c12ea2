#include "platform/richedit/tests/TestHost.h"

#include "platform/gdi/GdiSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr DWORD kContent = 1; // DVASPECT_CONTENT

struct Recorded {
    HENHMETAFILE emf = nullptr;
    RECT bounds{};
    ~Recorded()
    {
        if (emf)
            DeleteEnhMetaFile(emf);
    }
};

// Draws the services' text into a metafile on the screen's resolution, as the renderers do.
void Record(Services& s, RECT box, Recorded& out, LONG view = TXTVIEW_INACTIVE)
{
    HDC mdc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mdc, nullptr);
    RECTL b{box.left, box.top, box.right, box.bottom};
    EXPECT_EQ(s.ts->TxDraw(kContent, 0, nullptr, nullptr, mdc, nullptr, &b, nullptr, nullptr, nullptr, 0, view), S_OK);
    out.emf = CloseEnhMetaFile(mdc);
    ASSERT_NE(out.emf, nullptr);
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(out.emf, sizeof h, &h);
    out.bounds = h.rclBounds;
}

LONG Le32(const std::vector<BYTE>& b, size_t at)
{
    return LONG(DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24);
}

// The text the metafile draws, one line per text record: position, font, colour and text.
std::string DumpText(HENHMETAFILE emf)
{
    UINT n = GetEnhMetaFileBits(emf, 0, nullptr);
    std::vector<BYTE> b(n);
    GetEnhMetaFileBits(emf, n, b.data());
    std::map<LONG, std::string> fonts;
    std::string font, out;
    COLORREF color = 0;
    for (size_t at = 0; at + 8 <= b.size();) {
        DWORD type = DWORD(Le32(b, at)), size = DWORD(Le32(b, at + 4));
        if (size < 8 || at + size > b.size())
            break;
        if (type == 82) { // EMR_EXTCREATEFONTINDIRECTW
            LONG height = Le32(b, at + 12);
            LONG weight = Le32(b, at + 12 + 16);
            std::string face;
            for (size_t i = at + 12 + 28; i + 1 < at + 12 + 28 + 64 && b[i]; i += 2)
                face.push_back(char(b[i]));
            fonts[Le32(b, at + 8)] = face + "/" + std::to_string(-height) + (weight >= 700 ? "b" : "") +
                                     (b[at + 12 + 20] ? "i" : "");
        } else if (type == 37) { // EMR_SELECTOBJECT
            auto it = fonts.find(Le32(b, at + 8));
            if (it != fonts.end())
                font = it->second;
        } else if (type == 24) { // EMR_SETTEXTCOLOR
            color = COLORREF(Le32(b, at + 8));
        } else if (type == 84) { // EMR_EXTTEXTOUTW
            LONG x = Le32(b, at + 36), y = Le32(b, at + 40), chars = Le32(b, at + 44), off = Le32(b, at + 48);
            std::string text;
            for (LONG i = 0; i < chars; ++i) {
                unsigned c = b[at + size_t(off) + 2 * size_t(i)] | b[at + size_t(off) + 2 * size_t(i) + 1] << 8;
                text += c < 0x80 ? std::string(1, char(c)) : "<" + std::to_string(c) + ">";
            }
            char buf[64];
            std::snprintf(buf, sizeof buf, "%4d,%4d %06x ", int(x), int(y), unsigned(color));
            // Text drawn reading right to left says so.
            const bool rtl = Le32(b, at + 52) & ETO_RTLREADING;
            out += buf + font + " " + text + (rtl ? " rtl" : "") + "\n";
        }
        if (type == 14)
            break;
        at += size;
    }
    return out;
}

TEST(Layout, MetafileBoundsAreTheTextsHeightAndGrowByALineWhenAWordWraps)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"Hello wonderful world");
    Recorded wide, narrow;
    Record(s, {0, 0, 400, 10000}, wide);
    Record(s, {0, 0, 110, 10000}, narrow);
    LONG line = wide.bounds.bottom - wide.bounds.top;
    EXPECT_GE(line, 13);
    EXPECT_LE(line, 18);
    EXPECT_EQ(wide.bounds.top, 0);
    EXPECT_GT(wide.bounds.right - wide.bounds.left, 100);
    LONG two = narrow.bounds.bottom - narrow.bounds.top;
    EXPECT_NEAR(two, 2 * line, 1) << "one line higher";
    EXPECT_LE(narrow.bounds.right, 110);
    // The laid-out height the services report agrees.
    LONG w = 110, h = 0;
    ASSERT_EQ(s.ts->TxGetNaturalSize(kContent, nullptr, nullptr, nullptr, TXTNS_FITTOCONTENT, nullptr, &w, &h), S_OK);
    EXPECT_NEAR(h, two, 1);
    EXPECT_LE(w, 110);
}

// A line may end after a dash, as after a blank: the word before it stays on the first line and
// the word after starts the next. An em dash that passes the edge may begin the next line itself,
// though two em dashes stay together. A non-breaking hyphen keeps its words together.
TEST(Layout, LinesBreakAtDashes)
{
    struct Case {
        const char* name;
        const char16_t* text;
        const char* expected;
        LONG width = 130;
    } cases[] = {
        {"em dash past the edge", u"Leading students\u2014without",
         "   0,  12 000000 Arial/13 Leading students\n   0,  27 000000 Arial/13 <8212>without\n", 108},
        {"two em dashes past the edge", u"Leading students\u2014\u2014without",
         "   0,  12 000000 Arial/13 Leading students\n   0,  27 000000 Arial/13 <8212><8212>without\n", 118},
        {"em dash", u"Leading students\u2014without",
         "   0,  12 000000 Arial/13 Leading students<8212>\n   0,  27 000000 Arial/13 without\n"},
        {"en dash", u"Leading students\u2013without",
         "   0,  12 000000 Arial/13 Leading students<8211>\n   0,  27 000000 Arial/13 without\n"},
        {"hyphen-minus", u"Leading students-without",
         "   0,  12 000000 Arial/13 Leading students-\n   0,  27 000000 Arial/13 without\n"},
        {"non-breaking hyphen", u"Leading students\u2011without",
         "   0,  12 000000 Arial/13 Leading \n   0,  27 000000 Arial/13 students<8209>without\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        Services s(host);
        s.ts->TxSetText(c.text);
        Recorded r;
        Record(s, {0, 0, c.width, 10000}, r);
        EXPECT_EQ(DumpText(r.emf), c.expected);
    }
}

// A line that does not wrap and runs past the box stands past its sides as its alignment puts
// it: a centred one past both alike, a right-aligned one past the left, a left-aligned one past
// the right. It used to start at the left edge whatever its alignment. A line that wraps stays
// within the box.
TEST(Layout, UnwrappedLinesOverflowAsTheirAlignmentPutsThem)
{
    const struct {
        WORD align;
        bool wrap;
        const char* expected;
    } cases[] = {
        {PFA_LEFT, false, "  10,  32 000000 Arial/13 Ellipse\n"},
        {PFA_CENTER, false, "   1,  32 000000 Arial/13 Ellipse\n"},
        {PFA_RIGHT, false, "  -9,  32 000000 Arial/13 Ellipse\n"},
        {PFA_CENTER, true,
         "  11,  32 000000 Arial/13 Elli\n  13,  47 000000 Arial/13 ps\n  16,  62 000000 Arial/13 e\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.align) + (c.wrap ? " wrapped" : ""));
        TestHost host;
        if (!c.wrap)
            host.propertyBits &= ~DWORD(TXTBIT_WORDWRAP);
        Services s(host);
        s.ts->TxSetText(u"Ellipse");
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        pf.dwMask = PFM_ALIGNMENT;
        pf.wAlignment = c.align;
        s.Send(EM_SETSEL, 0, -1);
        s.Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));
        Recorded r;
        Record(s, {10, 20, 30, 10000}, r);
        EXPECT_EQ(DumpText(r.emf), c.expected);
    }
}

TEST(Layout, ZoomFollowsTheHostsExtent)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"Zoomed");
    Recorded plain;
    Record(s, {0, 0, 300, 10000}, plain);
    // The extent of half the box in HIMETRIC at 96 dpi: the text is drawn twice as large.
    host.extent = SIZEL{LONG(150 * 2540 / 96), LONG(5000 * 2540 / 96)};
    s.ts->OnTxPropertyBitsChange(TXTBIT_EXTENTCHANGE, TXTBIT_EXTENTCHANGE);
    Recorded zoomed;
    Record(s, {0, 0, 300, 10000}, zoomed);
    EXPECT_NEAR(zoomed.bounds.bottom - zoomed.bounds.top, 2 * (plain.bounds.bottom - plain.bounds.top), 2)
        << zoomed.bounds.bottom << " " << plain.bounds.bottom;
    EXPECT_NEAR(zoomed.bounds.right - zoomed.bounds.left, 2 * (plain.bounds.right - plain.bounds.left), 10)
        << zoomed.bounds.right << " " << plain.bounds.right;
}

TEST(Layout, ParagraphFormatsAsDrawn)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"Left\rCentered\rRight\rIndented text that surely wraps onto a second line\rBullet\rNumber\rNumber\r"
                    u"a\tb\tc");
    auto para = [&](LONG at, auto&& set) {
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        set(pf);
        s.Select(at, at);
        s.Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));
    };
    para(5, [](PARAFORMAT2& p) {
        p.dwMask = PFM_ALIGNMENT;
        p.wAlignment = PFA_CENTER;
    });
    para(14, [](PARAFORMAT2& p) {
        p.dwMask = PFM_ALIGNMENT;
        p.wAlignment = PFA_RIGHT;
    });
    para(20, [](PARAFORMAT2& p) {
        p.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_SPACEBEFORE | PFM_SPACEAFTER;
        p.dxStartIndent = 720;
        p.dxOffset = 360;
        p.dySpaceBefore = 300;
        p.dySpaceAfter = 150;
    });
    para(71, [](PARAFORMAT2& p) {
        p.dwMask = PFM_NUMBERING | PFM_OFFSET;
        p.wNumbering = PFN_BULLET;
        p.dxOffset = 360;
    });
    s.Select(78, 91);
    PARAFORMAT2 numbers{};
    numbers.cbSize = sizeof numbers;
    numbers.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTYLE | PFM_NUMBERINGSTART | PFM_OFFSET | PFM_LINESPACING;
    numbers.wNumbering = PFN_UCROMAN;
    numbers.wNumberingStyle = PFNS_PERIOD;
    numbers.wNumberingStart = 3;
    numbers.dxOffset = 360;
    numbers.bLineSpacingRule = 2;
    s.Send(EM_SETPARAFORMAT, 0, LPARAM(&numbers));
    para(92, [](PARAFORMAT2& p) {
        p.dwMask = PFM_TABSTOPS;
        p.cTabCount = 2;
        p.rgxTabs[0] = 1440;
        p.rgxTabs[1] = 3600 | (2 << 24); // right
    });
    Recorded r;
    Record(s, {10, 20, 310, 10000}, r);
    std::string dump = DumpText(r.emf);
    const char* expected = "  10,  32 000000 Arial/13 Left\n"
                           " 134,  47 000000 Arial/13 Centered\n"
                           " 280,  62 000000 Arial/13 Right\n"
                           "  58,  97 000000 Arial/13 Indented text that surely wraps onto a \n"
                           "  82, 112 000000 Arial/13 second line\n"
                           "  10, 137 000000 Arial/13 <8226>\n"
                           "  34, 137 000000 Arial/13 Bullet\n"
                           "  10, 167 000000 Arial/13 III.\n"
                           "  34, 167 000000 Arial/13 Number\n"
                           "  10, 197 000000 Arial/13 IV.\n"
                           "  34, 197 000000 Arial/13 Number\n"
                           "  10, 212 000000 Arial/13 a\n"
                           " 106, 212 000000 Arial/13 b\n"
                           " 243, 212 000000 Arial/13 c\n";
    EXPECT_EQ(dump, expected);
}

// A paragraph that continues its list without a marker (PFNS_NONUMBER) shows no bullet or
// number, takes none of the list's numbers, and its text stands where a marked paragraph's does.
// A bullet showed on it.
TEST(Layout, AListParagraphWithoutAMarkerShowsNoneAndTakesNoNumber)
{
    for (WORD numbering : {WORD(PFN_BULLET), WORD(PFN_ARABIC)}) {
        SCOPED_TRACE(numbering);
        TestHost host;
        Services s(host);
        s.ts->TxSetText(u"One\rMore\rTwo");
        s.Select(0, 12);
        PARAFORMAT2 list{};
        list.cbSize = sizeof list;
        list.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTYLE | PFM_OFFSET;
        list.wNumbering = numbering;
        list.wNumberingStyle = PFNS_PERIOD;
        list.dxOffset = 360;
        s.Send(EM_SETPARAFORMAT, 0, LPARAM(&list));
        s.Select(4, 4);
        PARAFORMAT2 unmarked{};
        unmarked.cbSize = sizeof unmarked;
        unmarked.dwMask = PFM_NUMBERINGSTYLE;
        unmarked.wNumberingStyle = PFNS_NONUMBER;
        s.Send(EM_SETPARAFORMAT, 0, LPARAM(&unmarked));
        Recorded r;
        Record(s, {10, 20, 310, 10000}, r);
        const std::string marker = numbering == PFN_BULLET ? "<8226>" : "1.", next = numbering == PFN_BULLET ? "<8226>" : "2.";
        EXPECT_EQ(DumpText(r.emf), "  10,  32 000000 Arial/13 " + marker + "\n"
                                   "  34,  32 000000 Arial/13 One\n"
                                   "  34,  47 000000 Arial/13 More\n"
                                   "  10,  62 000000 Arial/13 " + next + "\n"
                                   "  34,  62 000000 Arial/13 Two\n");
    }
}

// A hanging indent is a tab stop: a first line's tab before it goes to the indent, where the
// paragraph's other lines start; a stop set before the indent still comes first, and a tab past
// the indent goes on to the next stop. The tab went to the next default stop, past the indent.
TEST(Layout, AHangingIndentIsTheFirstLinesTabStop)
{
    struct Case {
        const char* name;
        LONG tab; // a stop set in twips, 0 for none
        const char16_t* text;
        const char* expected;
    } cases[] = {
        {"to the indent", 0, u"a\tb", "  10,  17 000000 Arial/13 a\n  82,  17 000000 Arial/13 b\n"},
        {"a stop before it first", 360, u"a\tb\tc",
         "  10,  17 000000 Arial/13 a\n  34,  17 000000 Arial/13 b\n  82,  17 000000 Arial/13 c\n"},
        {"past the indent, the next default stop", 0, u"a\tb\tc",
         "  10,  17 000000 Arial/13 a\n  82,  17 000000 Arial/13 b\n 106,  17 000000 Arial/13 c\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        Services s(host);
        s.ts->TxSetText(c.text);
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        pf.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_TABSTOPS;
        pf.dxStartIndent = 0;
        pf.dxOffset = 1080;
        pf.cTabCount = c.tab ? 1 : 0;
        pf.rgxTabs[0] = c.tab;
        s.Select(0, 0);
        s.Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));
        Recorded r;
        Record(s, {10, 5, 310, 10000}, r);
        EXPECT_EQ(DumpText(r.emf), c.expected);
    }
}

// A right-to-left paragraph stands from the right: its bullet at the right, its runs in the
// bidirectional order, each drawn reading its own way; alignment names the box's side. Hebrew
// inside a left-to-right line reads right to left in its place.
TEST(Layout, RightToLeftParagraphsStandFromTheRight)
{
    TestHost host;
    Services s(host);
    // A bullet paragraph: alef bet, a bold gimel dalet, "abc"; a right-aligned one; a
    // left-to-right line with he vav in it.
    s.ts->TxSetText(u"\u05D0\u05D1 \u05D2\u05D3 abc\r\u05D4\u05D5\rx \u05D4\u05D5 y");
    CHARFORMAT2W bold{};
    bold.cbSize = sizeof bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    s.Select(3, 5);
    s.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&bold));
    auto para = [&](LONG a, LONG b, WORD align, bool bullet) {
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        pf.dwMask = PFM_RTLPARA | PFM_ALIGNMENT | PFM_NUMBERING | PFM_OFFSET;
        pf.wEffects = PFE_RTLPARA;
        pf.wAlignment = align;
        pf.wNumbering = bullet ? PFN_BULLET : 0;
        pf.dxOffset = bullet ? 360 : 0;
        s.Select(a, b);
        s.Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));
    };
    para(0, 0, PFA_RIGHT, true);
    para(10, 10, PFA_LEFT, false);
    Recorded r;
    Record(s, {10, 20, 310, 10000}, r);
    // The bullet ends at the box's right edge, the text 24 pixels (the offset) left of it.
    const char* expected = " 305,  32 000000 Arial/13 <8226> rtl\n"
                           " 266,  32 000000 Arial/13 <1488><1489>  rtl\n"
                           " 252,  32 000000 Arial/13b <1490><1491> rtl\n"
                           " 248,  32 000000 Arial/13   rtl\n"
                           " 227,  32 000000 Arial/13 abc\n"
                           "  10,  47 000000 Arial/13 <1492><1493> rtl\n"
                           "  10,  62 000000 Arial/13 x \n"
                           "  21,  62 000000 Arial/13 <1492><1493> rtl\n"
                           "  32,  62 000000 Arial/13  y\n";
    EXPECT_EQ(DumpText(r.emf), expected);
    // The caret before the first letter of a right-to-left line stands at its right; in the
    // left-to-right line, the caret before he (its first Hebrew letter) stands at the word's right.
    host.client = RECT{10, 20, 310, 10000};
    auto caret = [&](LONG cp) {
        POINTL at{};
        s.Send(EM_POSFROMCHAR, WPARAM(&at), cp);
        return at.x;
    };
    EXPECT_EQ(caret(0), 286);
    EXPECT_LT(caret(1), caret(0));
    EXPECT_GT(caret(15), caret(16));
    EXPECT_GT(caret(15), caret(14));
}

// A right-to-left line that starts in a symbol font (a bullet shown as a character, then a tab)
// is ordered as its other text says: the symbol stands at the right, the words left of it. Text
// output orders nothing in a symbol font, and the line used to keep its logical order.
TEST(Layout, RightToLeftLinesStartingInASymbolFontStandFromTheRight)
{
    TestHost host;
    Services s(host);
    s.ts->TxSetText(u"o\tabc.");
    CHARFORMAT2W symbol{};
    symbol.cbSize = sizeof symbol;
    symbol.dwMask = CFM_FACE;
    std::u16string face = u"Wingdings";
    std::copy(face.begin(), face.end(), symbol.szFaceName);
    s.Select(0, 1);
    s.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&symbol));
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_RTLPARA | PFM_ALIGNMENT;
    pf.wEffects = PFE_RTLPARA;
    pf.wAlignment = PFA_RIGHT;
    s.Select(0, 0);
    s.Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));
    Recorded r;
    Record(s, {10, 20, 310, 10000}, r);
    const std::string drawn = DumpText(r.emf);
    auto x = [&](const std::string& what) {
        const size_t at = drawn.find(what);
        if (at == std::string::npos)
            return -1;
        const size_t line = drawn.rfind('\n', at);
        return std::atoi(drawn.c_str() + (line == std::string::npos ? 0 : line + 1));
    };
    ASSERT_GE(x("Wingdings/13 o"), 0) << drawn;
    ASSERT_GE(x("Arial/13 abc"), 0) << drawn;
    EXPECT_GT(x("Wingdings/13 o"), x("Arial/13 abc")) << drawn;
    EXPECT_GT(x("Wingdings/13 o"), 250) << drawn;
    // The full stop, neutral at the end of a right-to-left line, stands at its left end.
    EXPECT_LT(x("Arial/13 ."), x("Arial/13 abc")) << drawn;
}

TEST(Layout, BackStyleAndInsets)
{
    TestHost host;
    host.backStyle = TXTBACK_OPAQUE;
    host.inset = RECT{2540 / 96 * 10, 2540 / 96 * 5, 0, 0}; // about 10 and 5 pixels
    Services s(host);
    s.ts->TxSetText(u"x");
    Recorded r;
    Record(s, {0, 0, 200, 100}, r);
    EXPECT_EQ(r.bounds.left, 0) << "an opaque background fills the box";
    EXPECT_GE(r.bounds.bottom, 99);
    std::string dump = DumpText(r.emf);
    EXPECT_EQ(dump.substr(0, 10), "  10,  17 ") << dump;
}

TEST(Layout, TextBoxMatchesItsPicture)
{
    constexpr int W = 220, H = 110;
    TestHost host;
    host.backStyle = TXTBACK_OPAQUE;
    Services s(host);
    s.ts->TxSetText(u"Title in Times\rFirst point in blue\rSecond point wraps across the line\rThe end");
    auto cf = [&](LONG a, LONG b, auto&& set) {
        CHARFORMAT2W f{};
        f.cbSize = sizeof f;
        set(f);
        s.Select(a, b);
        s.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&f));
    };
    cf(0, 14, [](CHARFORMAT2W& f) {
        f.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_COLOR;
        std::memcpy(f.szFaceName, u"Times New Roman", 32);
        f.yHeight = 320;
        f.dwEffects = CFE_BOLD;
        f.crTextColor = RGB(160, 0, 0);
    });
    cf(30, 34, [](CHARFORMAT2W& f) {
        f.dwMask = CFM_COLOR | CFM_ITALIC;
        f.dwEffects = CFE_ITALIC;
        f.crTextColor = RGB(0, 0, 200);
    });
    PARAFORMAT2 title{};
    title.cbSize = sizeof title;
    title.dwMask = PFM_ALIGNMENT | PFM_SPACEAFTER;
    title.wAlignment = PFA_CENTER;
    title.dySpaceAfter = 80;
    s.Select(0, 0);
    s.Send(EM_SETPARAFORMAT, 0, LPARAM(&title));
    PARAFORMAT2 bullets{};
    bullets.cbSize = sizeof bullets;
    bullets.dwMask = PFM_NUMBERING | PFM_STARTINDENT | PFM_OFFSET;
    bullets.wNumbering = PFN_BULLET;
    bullets.dxStartIndent = 120;
    bullets.dxOffset = 240;
    s.Select(15, 60);
    s.Send(EM_SETPARAFORMAT, 0, LPARAM(&bullets));

    HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(ic);
    HBITMAP bm = CreateCompatibleBitmap(ic, W, H);
    DeleteDC(ic);
    HGDIOBJ old = SelectObject(dc, bm);
    RECTL box{0, 0, W, H};
    ASSERT_EQ(s.ts->TxDraw(kContent, 0, nullptr, nullptr, dc, nullptr, &box, nullptr, nullptr, nullptr, 0,
                           TXTVIEW_INACTIVE),
              S_OK);
    std::string ref = std::string(QV_TEST_DATA_DIR) + "/textbox.png";
    if (std::getenv("QV_UPDATE_REFERENCES")) {
        ASSERT_TRUE(GdiSaveDCPng(dc, ref.c_str()));
    }
    HBITMAP expected = GdiLoadBitmapPng(ref.c_str());
    ASSERT_NE(expected, nullptr) << ref;
    HDC edc = CreateCompatibleDC(dc);
    HGDIOBJ eold = SelectObject(edc, expected);
    int differ = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            COLORREF a = GetPixel(dc, x, y), b = GetPixel(edc, x, y);
            int d = std::abs(int(GetRValue(a)) - GetRValue(b)) + std::abs(int(GetGValue(a)) - GetGValue(b)) +
                    std::abs(int(GetBValue(a)) - GetBValue(b));
            differ += d > 96;
        }
    EXPECT_LE(differ, W * H / 100) << "pixels differing from " << ref;
    SelectObject(edc, eold);
    DeleteDC(edc);
    DeleteObject(expected);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

// A run is pair-kerned from its kerning size up (wKerning, twips), as the text object model
// turns kerning on; below it, or with none, its letters keep their own advances.
TEST(Layout, KerningFromTheKerningSizeUp)
{
    struct Case {
        LONG height;  // twips
        WORD kerning; // twips, 0: off
        bool kerned;
    };
    auto widthOf = [](const Case& k) {
        TestHost host;
        Services s(host);
        s.ts->TxSetText(u"AVAVAVAVAV");
        CHARFORMAT2W f{};
        f.cbSize = sizeof f;
        f.dwMask = CFM_FACE | CFM_SIZE | CFM_KERNING;
        std::copy_n(u"Arial", 6, f.szFaceName);
        f.yHeight = k.height;
        f.wKerning = k.kerning;
        s.Select(0, -1);
        s.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&f));
        Recorded r;
        Record(s, {0, 0, 2000, 10000}, r);
        return r.bounds.right - r.bounds.left;
    };
    for (LONG height : {480L, 720L}) {
        const LONG plain = widthOf({height, 0, false});
        // Liberation Sans kerns A V and V A by 152 of its 2048 units: nine pairs.
        const double pairs = 9.0 * 152.0 / 2048.0 * double(height) / 20.0 * 96.0 / 72.0;
        for (const Case& k : {Case{height, 240, true}, Case{height, WORD(height), true}, Case{height, WORD(height + 20), false}}) {
            const LONG w = widthOf(k);
            if (k.kerned)
                EXPECT_NEAR(double(plain - w), pairs, 5.0) << height << " " << k.kerning;
            else
                EXPECT_EQ(w, plain) << height << " " << k.kerning;
        }
    }
}

} // namespace
