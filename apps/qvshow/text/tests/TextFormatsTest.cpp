#include "apps/qvshow/text/TextFormats.h"

#include "apps/qvshow/text/FormatAlgebra.h"

#include "platform/richedit/public/RichEdit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A tiny builder of the filter's packed paragraph records.
struct ParaRecord {
    LONG start = 0, end = 0;
    DWORD mask = 0;
    SHORT alignment = 0;
    int statedTabs = 0;
    std::vector<int32_t> tabs;
    std::vector<BYTE> Bytes() const
    {
        std::vector<BYTE> b(56 + 4 * size_t(statedTabs));
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b[at + size_t(i)] = BYTE(v >> (8 * i));
        };
        auto put16 = [&](size_t at, uint16_t v) {
            b[at] = BYTE(v);
            b[at + 1] = BYTE(v >> 8);
        };
        put32(0, uint32_t(start));
        put32(4, uint32_t(end));
        put32(8, mask);
        put16(28, WORD(alignment));
        put16(42, WORD(statedTabs));
        for (size_t i = 0; i < tabs.size() && 52 + 4 * i + 4 <= b.size(); ++i)
            put32(52 + 4 * i, uint32_t(tabs[i]));
        return b;
    }
};

std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(PackedFormats, SecondParagraphRecordStartsAfterTheFirstsTabs)
{
    ParaRecord first{0, 5, kParaTabs | kParaAlignment, 1, 3, {100, 200, 300}};
    ParaRecord second{5, 9, kParaAlignment, 2, 0, {}};
    std::vector<BYTE> block = Join({first.Bytes(), second.Bytes()});
    ASSERT_EQ(first.Bytes().size(), 68u);
    std::vector<ParaRun> runs;
    ASSERT_TRUE(qvshow::packed::ReadParaFormats(block, 2, runs));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].format.tabCount, 3);
    EXPECT_EQ(runs[0].format.tabs[2], 300);
    EXPECT_EQ(runs[1].start, 5);
    EXPECT_EQ(runs[1].format.alignment, 2);
    // Written back, the array reads the same.
    std::vector<ParaRun> back;
    ASSERT_TRUE(qvshow::packed::ReadParaFormats(qvshow::packed::WriteParaFormats(runs), 2, back));
    EXPECT_EQ(back, runs);
}

TEST(PackedFormats, BadArraysAreRefusedWhole)
{
    ParaRecord ok{0, 1, 0, 0, 0, {}};
    ParaRecord forty{0, 1, kParaTabs, 0, 40, {}};
    for (int i = 0; i < 40; ++i)
        forty.tabs.push_back(i);
    struct Case {
        std::vector<BYTE> block;
        int count;
        bool accepted;
        size_t runs;
    };
    ParaRecord negative = ok;
    negative.statedTabs = 0;
    std::vector<BYTE> neg = negative.Bytes();
    neg[42] = 0xFF;
    neg[43] = 0xFF; // -1 tabs
    std::vector<BYTE> shortTabs = ParaRecord{0, 1, kParaTabs, 0, 3, {1, 2, 3}}.Bytes();
    shortTabs.resize(60);
    const Case cases[] = {
        {ok.Bytes(), 1, true, 1},
        {ok.Bytes(), 2, false, 0},
        {ok.Bytes(), -1, false, 0},
        {ok.Bytes(), 0, true, 0},
        {neg, 1, false, 0},
        {shortTabs, 1, false, 0},
        {forty.Bytes(), 1, true, 1},
        {std::vector<BYTE>(55), 1, false, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<ParaRun> runs;
        EXPECT_EQ(qvshow::packed::ReadParaFormats(cases[i].block, cases[i].count, runs), cases[i].accepted) << i;
        EXPECT_EQ(runs.size(), cases[i].runs) << i;
    }
    std::vector<ParaRun> runs;
    ASSERT_TRUE(qvshow::packed::ReadParaFormats(forty.Bytes(), 1, runs));
    EXPECT_EQ(runs[0].format.tabCount, 32);
    EXPECT_EQ(runs[0].format.tabs[31], 31);

    std::vector<CharRun> chars;
    EXPECT_FALSE(qvshow::packed::ReadCharFormats(std::vector<BYTE>(63), 2, chars));
    EXPECT_TRUE(chars.empty());
    std::vector<LanguageRun> langs;
    EXPECT_FALSE(qvshow::packed::ReadSpecInfo(std::vector<BYTE>(39), 2, langs));
    CPRulerInfo ruler;
    EXPECT_FALSE(CPRulerInfo::Read(std::vector<BYTE>(159), ruler));
}

TEST(PackedFormats, CharacterStyleBitsTravelInTheChunkMask)
{
    struct Case {
        DWORD chunkMask;
        WORD styleMask;
    };
    for (Case c : {Case{0x01, 0x001}, Case{0x08, 0x010}, Case{0x10, 0x020}, Case{0x20, 0x080}, Case{0x40, 0x100},
                   Case{0x80, 0x200}, Case{0x07, 0x007}}) {
        std::array<BYTE, 24> chunk{};
        chunk[0] = BYTE(c.chunkMask);
        CPCharFormat f = CPCharFormat::FromChunk(chunk);
        EXPECT_EQ(f.styleMask, c.styleMask) << c.chunkMask;
        std::array<BYTE, 24> out{};
        f.ToChunk(out);
        EXPECT_EQ(out[0], BYTE(c.chunkMask)) << c.chunkMask;
        const bool shown = (c.styleMask & kStyleShown) != 0;
        EXPECT_EQ((out[1] & 0x10) != 0, shown) << c.chunkMask;
    }
}

TEST(CharFormatConversion, ToRichEditTable)
{
    struct Case {
        CPCharFormat f;
        DWORD mask, effects;
        LONG height, offset;
        WORD weight;
    };
    CPCharFormat sized{};
    sized.mask = kCharSize | kCharPosition;
    sized.size = 24;
    sized.position = -25;
    CPCharFormat italic{};
    italic.styleMask = kStyleItalic;
    italic.style = kStyleItalic;
    CPCharFormat bold{};
    bold.styleMask = kStyleBold;
    bold.style = kStyleBold;
    CPCharFormat symbol{};
    symbol.mask = kCharSymbolFont | kCharColor;
    symbol.symbolFont = 3;
    symbol.color = 0xFE0000FF;
    const Case cases[] = {
        {sized, CFM_SIZE | CFM_SUBSCRIPT | CFM_OFFSET, CFE_SUBSCRIPT, 480, -120, 0},
        {italic, CFM_ITALIC | CFM_WEIGHT, CFE_ITALIC, 0, 0, 400},
        {bold, CFM_BOLD, CFE_BOLD, 0, 0, 0},
        {symbol, CFM_FACE | CFM_CHARSET | CFM_COLOR, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CHARFORMAT2W cf;
        cases[i].f.ToCharFormat2(cf);
        EXPECT_EQ(cf.cbSize, 116u);
        EXPECT_EQ(cf.dwMask, cases[i].mask) << i;
        EXPECT_EQ(cf.dwEffects, cases[i].effects) << i;
        EXPECT_EQ(cf.yHeight, cases[i].height) << i;
        EXPECT_EQ(cf.yOffset, cases[i].offset) << i;
        EXPECT_EQ(cf.wWeight, cases[i].weight) << i;
    }
}

TEST(CharFormatConversion, FromRichEditKeepsTheSizeForAZeroHeight)
{
    CHARFORMAT2W cf;
    std::memset(static_cast<void*>(&cf), 0, sizeof cf);
    cf.dwMask = CFM_SIZE | CFM_OFFSET | CFM_BOLD | CFM_UNDERLINE;
    cf.dwEffects = CFE_BOLD;
    cf.yHeight = 480;
    cf.yOffset = 160;
    CPCharFormat f = CPCharFormat::FromCharFormat2(cf);
    EXPECT_EQ(f.mask, DWORD(kCharSize | kCharPosition));
    EXPECT_EQ(f.size, 24);
    EXPECT_EQ(f.position, 33);
    EXPECT_EQ(f.styleMask, kStyleBold | kStyleUnderline);
    EXPECT_EQ(f.style, kStyleBold);
    cf.yHeight = 0;
    f = CPCharFormat::FromCharFormat2(cf);
    EXPECT_EQ(f.mask & (kCharSize | kCharPosition), 0u);
}

TEST(ParaFormatConversion, ToRichEditTable)
{
    struct Case {
        DWORD mask;
        SHORT value;
        BYTE rule;
        LONG spacing;
    };
    // Exact spacing keeps its eighths of a point both ways (11.5 points, 11.375 points).
    for (Case c : {Case{kParaLineSpacing, 150, 1, 0}, Case{kParaLineSpacing, -576, 4, 1440},
                   Case{kParaLineSpacing, 120, 5, 24}, Case{kParaLineSpacing, 100, 0, 0},
                   Case{kParaLineSpacing, -92, 4, 230}, Case{kParaLineSpacing, -91, 4, 228}}) {
        CPParaFormat f;
        f.mask = c.mask;
        f.lineSpacing = c.value;
        PARAFORMAT2 pf;
        f.ToParaFormat2(pf);
        EXPECT_EQ(pf.dwMask, DWORD(PFM_LINESPACING));
        EXPECT_EQ(pf.bLineSpacingRule, c.rule) << c.value;
        EXPECT_EQ(pf.dyLineSpacing, c.spacing) << c.value;
        // Back again: the same spacing, with or without space after in the mask.
        pf.dwMask = PFM_LINESPACING;
        EXPECT_EQ(CPParaFormat::FromParaFormat2(pf).lineSpacing, c.value) << c.value;
    }
    CPParaFormat space;
    space.mask = kParaSpaceBefore | kParaSpaceAfter;
    space.spaceBefore = -96;
    space.spaceAfter = 50;
    PARAFORMAT2 pf;
    space.ToParaFormat2(pf);
    EXPECT_EQ(pf.dySpaceBefore, 240);
    EXPECT_EQ(pf.dySpaceAfter, 0);
    space.spaceBefore = -92; // 11.5 points, not 11
    space.spaceAfter = -1;   // an eighth of a point: 2.5 twips
    space.ToParaFormat2(pf);
    EXPECT_EQ(pf.dySpaceBefore, 230);
    EXPECT_EQ(pf.dySpaceAfter, 3);
    // Space the engine gives back (twips) is eighths of a point in the record, never a share
    // of a line, and goes out to the engine again as it came.
    struct Space {
        LONG twips;
        SHORT eighths;
    };
    for (Space c : {Space{240, -96}, Space{230, -92}, Space{0, 0}, Space{3, -1}, Space{-20, 0}, Space{200000, -32767}}) {
        PARAFORMAT2 back;
        std::memset(static_cast<void*>(&back), 0, sizeof back);
        back.cbSize = sizeof back;
        back.dwMask = PFM_SPACEBEFORE | PFM_SPACEAFTER;
        back.dySpaceBefore = c.twips;
        back.dySpaceAfter = c.twips;
        const CPParaFormat f = CPParaFormat::FromParaFormat2(back);
        EXPECT_EQ(f.mask & (kParaSpaceBefore | kParaSpaceAfter), DWORD(kParaSpaceBefore | kParaSpaceAfter));
        EXPECT_EQ(f.spaceBefore, c.eighths) << c.twips;
        EXPECT_EQ(f.spaceAfter, c.eighths) << c.twips;
        if (c.twips >= 0 && c.twips <= 1000) {
            f.ToParaFormat2(pf);
            EXPECT_NEAR(double(pf.dySpaceBefore), double(c.twips), 1.5) << c.twips;
        }
    }

    struct Indent {
        SHORT margin, indent;
        WORD bullet;
        LONG start, offset;
        WORD numberingTab;
    };
    for (Indent c : {Indent{576, 0, 0, 0, 1440, 0}, Indent{0, 576, 1, 0, 0, 1440}, Indent{0, 576, 0, 1440, -1440, 0},
                     Indent{288, 288, 0, 720, 0, 0}}) {
        CPParaFormat f;
        f.mask = kParaLeftMargin | kParaIndent;
        f.leftMargin = c.margin;
        f.indent = c.indent;
        f.bulletFlags = c.bullet;
        f.ToParaFormat2(pf);
        EXPECT_EQ(pf.dxStartIndent, c.start) << c.margin << "/" << c.indent;
        EXPECT_EQ(pf.dxOffset, c.offset) << c.margin << "/" << c.indent;
        EXPECT_EQ(pf.wNumberingTab, c.numberingTab) << c.margin << "/" << c.indent;
    }
}

// A .ppt paragraph's text direction (1 right to left) gives Rich Edit the paragraph's reading
// order; a reading order of its own wins, and a format with neither leaves the order alone.
TEST(ParaFormatConversion, TextDirectionGivesTheReadingOrder)
{
    const struct {
        DWORD mask;
        SHORT direction;
        bool given, rtl;
    } cases[] = {
        {kParaDirection, 1, true, true},
        {kParaDirection, 0, true, false},
        {kParaDirection | kParaReadingOrder, 1, true, false},
        {kParaDirection | kParaReadingOrder | kParaRightToLeft, 0, true, true},
        {0, 1, false, false},
    };
    for (const auto& c : cases) {
        CPParaFormat f;
        f.mask = c.mask;
        f.direction = c.direction;
        PARAFORMAT2 pf;
        f.ToParaFormat2(pf);
        EXPECT_EQ((pf.dwMask & PFM_RTLPARA) != 0, c.given) << c.mask << "/" << c.direction;
        EXPECT_EQ((pf.wEffects & PFE_RTLPARA) != 0, c.rtl) << c.mask << "/" << c.direction;
    }
}

TEST(ParaFormatConversion, FromRichEditBulletsAndAlignment)
{
    PARAFORMAT2 pf;
    std::memset(static_cast<void*>(&pf), 0, sizeof pf);
    pf.dwMask = PFM_NUMBERING | PFM_ALIGNMENT;
    pf.wNumbering = PFN_BULLET;
    pf.wAlignment = PFA_JUSTIFY;
    CPParaFormat f = CPParaFormat::FromParaFormat2(pf);
    EXPECT_EQ(f.mask, DWORD(kParaDepth | kParaBullet | kParaBulletChar | kParaAlignment));
    EXPECT_EQ(f.bulletChar, 0x2022);
    EXPECT_EQ(f.alignment, 3);
    pf.wNumbering = 0;
    f = CPParaFormat::FromParaFormat2(pf);
    EXPECT_EQ(f.bulletFlags, 0);
    EXPECT_EQ(f.mask & kParaBulletChar, 0u);
}

// A format that turns the bullet on without a character keeps the character beneath it (the
// master's), where the merge used to leave none, which showed as "\u2022"; one that gives a
// character replaces it.
TEST(ParaFormatMerge, BulletFlagsWithoutACharacterKeepTheCharacterBeneath)
{
    CPParaFormat master;
    master.mask = kParaBullet | kParaBulletChar | kParaBulletFont;
    master.bulletFlags = 0x0F;
    master.bulletChar = 0x6E;
    master.bulletFont = 3;
    CPParaFormat on;
    on.mask = kParaBullet;
    on.bulletFlags = 1;
    CPParaFormat merged = MergeParaFormat(master, on);
    EXPECT_EQ(merged.bulletFlags, 1);
    EXPECT_EQ(merged.bulletChar, 0x6E);
    EXPECT_EQ(merged.bulletFont, 3);
    on.bulletChar = 0x2013;
    EXPECT_EQ(MergeParaFormat(master, on).bulletChar, 0x2013);
}

// A number goes with the bullet: a format that numbers its paragraph numbers it over a level's
// character bullet, also without a bullet of its own (a .ppt paragraph numbered by its shape's
// additional formats); one that turns the bullet on alone keeps the number beneath, and one
// that gives a character drops it.
TEST(ParaFormatMerge, NumbersGoWithTheBullet)
{
    CPParaFormat level;
    level.mask = kParaBullet | kParaBulletChar;
    level.bulletFlags = 1;
    level.bulletChar = 0x2022;
    CPParaFormat numbered;
    numbered.autoNumber = 3;
    numbered.autoNumberStart = 5;
    const CPParaFormat merged = MergeParaFormat(level, numbered);
    EXPECT_EQ(merged.autoNumber, 3);
    EXPECT_EQ(merged.autoNumberStart, 5);
    EXPECT_EQ(merged.bulletFlags, 1);
    CPParaFormat on;
    on.mask = kParaBullet;
    on.bulletFlags = 1;
    EXPECT_EQ(MergeParaFormat(merged, on).autoNumber, 3);
    CPParaFormat dash = on;
    dash.mask |= kParaBulletChar;
    dash.bulletChar = 0x2013;
    EXPECT_EQ(MergeParaFormat(merged, dash).autoNumber, 0);
    // Formats that differ only in their number stay apart when one is reduced by the other.
    CPParaFormat other = merged;
    other.autoNumberStart = 1;
    EXPECT_NE(qvshow::formats::RemoveEqualParaFields(merged, other) & kParaBullet, 0u);
}

// A bullet past U+FFFF (an emoji) is a surrogate pair: the format takes both units, where it
// kept the first alone (drawn as a missing-glyph box), and the in-memory record and the merge
// keep them; the filter's exchange form holds one unit, so there it goes as the plain bullet.
TEST(ParaFormatBullet, ACharacterPastTheBmpKeepsBothUnits)
{
    const struct {
        std::u16string given, kept;
    } cases[] = {{u"\U0001F449", u"\U0001F449"}, {u"\u2013x", u"\u2013"}, {u"\U0001F449\u2022", u"\U0001F449"},
                 {u"\xD83D", u"\xD83D"},          {u"\xD83Dx", u"\xD83D"}, {u"", u""}};
    for (const auto& c : cases) {
        CPParaFormat f;
        f.SetBulletText(c.given);
        EXPECT_EQ(f.BulletText(), c.kept) << (&c - cases);
    }
    CPParaFormat hand;
    hand.mask = kParaBullet | kParaBulletChar;
    hand.bulletFlags = 1;
    hand.SetBulletText(u"\U0001F449");
    std::vector<BYTE> bytes;
    qvshow::records::Write(bytes, hand);
    ASSERT_EQ(bytes.size(), qvshow::records::kPara);
    EXPECT_EQ(qvshow::records::ReadPara(bytes), hand);
    CPParaFormat dash;
    dash.mask = kParaBullet | kParaBulletChar;
    dash.bulletFlags = 1;
    dash.bulletChar = 0x2013;
    EXPECT_EQ(MergeParaFormat(dash, hand).BulletText(), u"\U0001F449");
    EXPECT_EQ(MergeParaFormat(hand, dash).BulletText(), u"\u2013");
    std::vector<ParaRun> back;
    ASSERT_TRUE(qvshow::packed::ReadParaFormats(qvshow::packed::WriteParaFormats({ParaRun{0, 3, hand}}), 1, back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].format.BulletText(), u"\u2022");
}

TEST(Ruler, LevelQueries)
{
    CPRulerInfo r;
    r.mask = 0x04 | 0x08 | 0x100 | 0x200;
    r.leftMargin = {10, 20, 30, 40, 50};
    r.indent = {5, 15, 25, 35, 45};
    r.tabCount = 1;
    r.tabs[0] = (3 << 16) | 720;
    EXPECT_EQ(r.GetLevelMargin(0), 10);
    EXPECT_EQ(r.GetLevelMargin(1), -1);
    EXPECT_EQ(r.GetLevelMargin(5), -1);
    EXPECT_EQ(r.GetLevelIndent(1), 15);
    EXPECT_EQ(r.GetLevelIndent(-1), -1);
    EXPECT_EQ(r.FindIndentLevel(15), 1);
    EXPECT_EQ(r.FindIndentLevel(25), -1);
    EXPECT_EQ(r.GetTab(0), (std::pair<int, int>{720, 3}));
    EXPECT_EQ(r.GetTab(1), (std::pair<int, int>{0, 0}));
    std::array<BYTE, CPRulerInfo::kBytes> bytes{};
    r.Write(bytes);
    CPRulerInfo back;
    ASSERT_TRUE(CPRulerInfo::Read(bytes, back));
    EXPECT_EQ(back, r);
    EXPECT_EQ(PackTabForRichEdit(720, 3), LONG(0x030002D0));
}
