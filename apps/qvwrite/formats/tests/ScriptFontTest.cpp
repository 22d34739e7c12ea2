/*
 * Checks how East Asian characters are recognised, how a script's record picks a face from its
 * candidates, and how line break rules are assigned. The results depend on the fonts installed:
 * DejaVu Sans must be present and the Japanese faces absent. The locale, the options and the
 * European record are shared state, so tests that change them restore or reset them.
 */
#include "apps/qvwrite/formats/ScriptFont.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "support/qvshare/shell/Shell.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ScriptFont, EastAsianRanges)
{
    // The pairs probe range edges: 0xD7A3 is the last Hangul syllable and 0xD7A4 is just past it;
    // 0xFE30 is in, 0xFE50 is out.
    const std::pair<char16_t, bool> cases[] = {
        {u'A', false},   {0x3000, true},  {0x3100, false}, {0x3042, true}, {0x4E00, true},
        {0x9FFF, true},  {0xAC00, true},  {0xD7A3, true},  {0xD7A4, false}, {0xFE30, true},
        {0xFE50, false}, {0x1100, true},  {0x2FE0, false},
    };
    for (auto [c, expected] : cases)
        EXPECT_EQ(IsEastAsianChar(c), expected ? TRUE : FALSE) << std::hex << int(c);
}

TEST(ScriptFont, CoverageOfACharsetAndInstalledFaces)
{
    ScriptFont cyrillic(u"Cyrillic", {u"No Such Face", u"DejaVu Sans"}, 204);
    EXPECT_TRUE(cyrillic.HasFontForCharset(u"DejaVu Sans"));
    EXPECT_TRUE(cyrillic.IsFontInstalled(u"DejaVu Sans"));
    EXPECT_FALSE(cyrillic.HasFontForCharset(u"No Such Face"));
    // The first candidate is not installed, so the pick moves on to the second.
    EXPECT_EQ(cyrillic.PickInstalledFont(), u"DejaVu Sans");

    // No Japanese face is installed: the first candidate is used anyway.
    EXPECT_FALSE(ScriptFont::Japanese().HasFontForCharset(u"DejaVu Sans"));
    EXPECT_EQ(ScriptFont::Japanese().PickInstalledFont(), u"MS Mincho");

    // With no candidates there is not even a first one to fall back on, so picking throws.
    ScriptFont none(u"None", {}, 0);
    EXPECT_THROW(none.PickInstalledFont(), std::invalid_argument);
}

TEST(ScriptFont, DefaultEastAsianFontFollowsTheLocale)
{
    const LCID saved = CurrentLocaleID;
    const std::pair<LCID, std::u16string> cases[] = {
        {0x0412, u"Batang"}, {0x0804, u"SimSun"}, {0x0404, u"PMingLiU"}, {0x0411, u"MS Mincho"}, {0x0409, u"MS Mincho"}};
    for (const auto& [lcid, face] : cases) {
        CurrentLocaleID = lcid;
        EXPECT_EQ(GetDefaultEastAsianFont(), face) << std::hex << lcid;
    }
    CurrentLocaleID = saved;
}

TEST(ScriptFont, EuropeanRecordTakesTheOptionsFace)
{
    ScriptFont::ResetForTesting();
    EXPECT_EQ(ScriptFont::European(), nullptr);
    CWOptions::Get().m_strDefaultFont = u"Liberation Serif";
    ScriptFont::MakeEuropean();
    ASSERT_NE(ScriptFont::European(), nullptr);
    EXPECT_EQ(ScriptFont::European()->m_fonts.front(), u"Liberation Serif");
    CWOptions::ResetForTesting();
    // The record takes the face when it is made, so it is made again after the options change.
    ScriptFont::MakeEuropean();
    EXPECT_EQ(ScriptFont::European()->m_fonts.front(), u"Arial");
    ScriptFont::ResetForTesting();
}

TEST(LineBreakRules, AssignmentMarksAChange)
{
    LineBreakRules a, b;
    // Assigning equal rules must leave the change mark alone; only a real difference sets it.
    a = b;
    EXPECT_EQ(a.m_bChanged, 0);
    b.m_bNoLineEnd = 0;
    a = b;
    EXPECT_EQ(a.m_bChanged, 1);
    EXPECT_EQ(a.m_bNoLineEnd, 0);
}
