/*
 * Checks three conversions of Excel drawing data without opening a workbook: packed colour values
 * to RGB, text run bytes to character ranges, and file fonts to rich edit formats. The colour
 * tests pass in stub lookups for shape properties and palette entries, so each expected RGB
 * follows from constants here. The object tests build a registry by hand, then apply text through
 * a sink that is shared by all text objects and has to be set before, and cleared after, its use.
 */
#include "apps/qvcalc/exchange/excel/ExcelObjects.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A shape whose fill is white, line red and line flags set.
DWORD Shape(WORD property, DWORD def)
{
    // Property 0x201 holds a scheme index, not an RGB value, so a colour based on it resolves
    // twice: 0x08000002 to palette index 2, then to 0x00FF00.
    static const std::map<WORD, DWORD> set{{0x181, 0xFFFFFF}, {0x1C0, 0x0000FF}, {0x1FC, 1}, {0x201, 0x08000002}};
    const auto it = set.find(property);
    return it == set.end() ? def : it->second;
}

COLORREF Biff(int index)
{
    // Index 2 breaks the grey ramp so that a scheme lookup can't pass for a grey. Other indexes
    // show themselves in the result: 0x04000003 expects 0x040404, the entry for index 4, one above
    // its low byte.
    return index == 2 ? 0x00FF00 : DWORD(0x010101) * DWORD(index);
}

} // namespace

TEST(ExcelObjects, ColourReferencesResolveToRgb)
{
    // In the values starting 0x10, the low byte picks the base colour, the next the operation, the
    // third its amount. 0x101003F2 adds 0x10 to each channel of the line's 0x0000FF and red stops
    // at 0xFF: 0x1010FF. 0x101004F2 subtracts, and green and blue stop at 0: 0x0000EF.
    const struct {
        const char* name;
        DWORD value;
        COLORREF rgb;
    } cases[] = {
        {"plain RGB", 0x00123456, 0x123456},
        {"top bits set keep the low 24", 0xFF123456, 0x123456},
        {"scheme index", 0x08000002, 0x00FF00},
        {"system: line colour", 0x100000F2, 0x0000FF},
        {"system: fill darkened by 128", 0x108001F0, 0x7F7F7F},
        {"system: fill lightened by 0", 0x100002F0, 0xFEFEFE},
        {"system: line colour with line flags set", 0x100000F1, 0x0000FF},
        {"system: shadow through a scheme index", 0x100000F3, 0x00FF00},
        {"system: unknown base is white, inverted", 0x100020AA, 0x000000},
        {"system: grey of red", 0x100080F2, 0x363636},
        {"system: threshold 128 of red", 0x108006F2, 0x0000FF},
        {"system: add 16 to line", 0x101003F2, 0x1010FF},
        {"system: subtract 16 from line", 0x101004F2, 0x0000EF},
        {"system: reverse subtract", 0x10FF05F2, 0xFFFF00},
        {"system: xor 0x80", 0x100040F2, 0x80807F},
        {"system RGB below 8", 0x04000003, 0x040404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveOfficeColour(c.value, Shape, Biff), c.rgb);
    }
    // The rounding of the channel weights must not darken white.
    EXPECT_EQ(MakeGrey(0xFFFFFF), 0xFFFFFFu);
}

TEST(ExcelObjects, RegistryKeysRunsAndComments)
{
    CSExcelObjects objects;
    auto first = std::make_shared<CSExcelObject>();
    first->id = 7;
    objects.Add(first);
    auto second = std::make_shared<CSExcelObject>();
    second->id = 3;
    objects.Add(second);
    EXPECT_EQ(objects.GetLastAdded(), second.get());
    // The same key again replaces the entry and leaves the last added as it was.
    auto again = std::make_shared<CSExcelObject>();
    again->id = 7;
    objects.Add(again);
    EXPECT_EQ(objects.Find(nullptr, 7), again);
    EXPECT_EQ(objects.GetLastAdded(), second.get());
    EXPECT_EQ(objects.Find(nullptr, 99), nullptr);
    std::vector<DWORD> order;
    objects.ForEach([&](CSExcelObject& e) { order.push_back(e.id); });
    // Ascending by id, not in order of adding, and 7 appears once although it was added twice.
    EXPECT_EQ(order, (std::vector<DWORD>{3, 7}));

    // Runs: each to the next one's start; the last to the text's end when it starts before.
    auto text = std::make_shared<const std::u16string>(u"Hello world");
    // Eight bytes a run: the start and the font index as little-endian words, then four bytes that
    // don't reach the result. Here font 1 starts at 0 and font 2 at 6.
    auto runs = std::make_shared<const std::vector<BYTE>>(std::vector<BYTE>{0, 0, 1, 0, 0, 0, 0, 0, 6, 0, 2, 0, 0, 0, 0, 0});
    CSExcelObjectText rich(text, runs);
    EXPECT_EQ(rich.GetRichRuns(), (std::vector<std::tuple<int, int, int>>{{0, 6, 1}, {6, 11, 2}}));
    CSExcelObjectText plain(text, nullptr);
    EXPECT_TRUE(plain.GetRichRuns().empty());
    // Without a place for the text nothing is applied; with one the text arrives.
    EXPECT_FALSE(plain.Apply(*second));
    std::u16string got;
    CSExcelObjectText::SetTextSink([&](CSExcelObject&, const CSExcelObjectText& t) {
        got = *t.GetText();
        return true;
    });
    EXPECT_TRUE(plain.Apply(*second));
    // The sink is static and its lambda refers to the local string, so it must not outlive this
    // test.
    CSExcelObjectText::SetTextSink(nullptr);
    EXPECT_EQ(got, u"Hello world");
    // A comment of no cell applies nothing.
    CSExcelObjectComment none(nullptr);
    EXPECT_FALSE(none.Apply(*second));
}

TEST(ExcelFontToCharFormat, EveryFontFieldHasItsPlace)
{
    auto colour = [](int index) { return COLORREF(0x10000 * index); };
    // The base mask already covers bold, italic, strikeout, outline and shadow, so a plain font
    // switches them off. Underline and script bits join the mask only when the font has them.
    const struct {
        CSExcelFont font;
        DWORD mask, effects;
        BYTE underlineType;
    } cases[] = {
        {{200, 0, 8, 400, 0, 0, 0, 0, u"Arial"}, 0xE840060B, 0, 0},
        {{240, 0x2 | 0x8, 8, 700, 0, 0, 0, 0, u"Arial"}, 0xE840060B, CFE_BOLD | CFE_ITALIC | CFE_STRIKEOUT, 0},
        {{200, 0x10 | 0x20, 8, 400, 1, 0, 0, 0, u"Arial"}, 0xE840060B | CFM_SUPERSCRIPT, CFE_OUTLINE | CFE_SHADOW | CFE_SUPERSCRIPT, 0},
        {{200, 0, 8, 400, 2, 1, 0, 0, u"Arial"}, 0xE840060B | CFM_SUBSCRIPT | CFM_UNDERLINE | CFM_UNDERLINETYPE,
         CFE_SUBSCRIPT | CFE_UNDERLINE, 1},
        {{200, 0, 8, 400, 0, 2, 0, 0, u"Arial"}, 0xE840060B | CFM_UNDERLINE | CFM_UNDERLINETYPE, CFE_UNDERLINE, 3},
        {{200, 0, 8, 400, 0, 0x21, 0, 0, u"Arial"}, 0xE840060B | CFM_UNDERLINE | CFM_UNDERLINETYPE, CFE_UNDERLINE, 1},
    };
    for (const auto& k : cases) {
        CHARFORMAT2W cf;
        FontToCharFormat(k.font, colour, cf);
        EXPECT_EQ(cf.cbSize, 116u);
        EXPECT_EQ(cf.dwMask, k.mask) << k.font.options;
        EXPECT_EQ(cf.dwEffects, k.effects) << k.font.options;
        EXPECT_EQ(cf.bUnderlineType, k.underlineType);
        // Both heights are in twentieths of a point, so 200 passes unscaled.
        EXPECT_EQ(cf.yHeight, LONG(k.font.height));
        EXPECT_EQ(cf.wWeight, k.font.weight);
        EXPECT_EQ(cf.crTextColor, COLORREF(0x80000));
        EXPECT_EQ(std::u16string(cf.szFaceName), u"Arial");
    }
    CSExcelFont longName;
    longName.name = std::u16string(40, u'x');
    longName.charset = 2;
    longName.family = 1;
    CHARFORMAT2W cf;
    FontToCharFormat(longName, nullptr, cf);
    // The face name field holds 32 characters with its terminator, so 40 are cut to 31.
    EXPECT_EQ(std::u16string(cf.szFaceName), std::u16string(31, u'x'));
    EXPECT_EQ(cf.bCharSet, 2);
    EXPECT_EQ(cf.bPitchAndFamily, FF_ROMAN) << "the record's family 1 is roman, not a fixed pitch";
}
