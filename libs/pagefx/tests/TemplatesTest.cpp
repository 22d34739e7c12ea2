#include "libs/pagefx/templates/PredefinedEffects.h"

#include "TestSupport.h"
#include "libs/pagefx/effect/FX.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(PredefinedEffects, LoadsTheFourteenTemplatesOfTheLibrary)
{
    auto& table = pagefx::PredefinedEffects();
    ASSERT_EQ(table.size(), 14u);
    EXPECT_EQ(table[0].m_strText, CString(u"Wavy")) << "no language string: the stored text";
    EXPECT_EQ(table[13].m_strText, CString(u"Gloomy"));
    EXPECT_EQ(table[0].m_nBackTexture, 4030);
    EXPECT_EQ(table[0].m_nBodyTexture, 4013);
    EXPECT_EQ(table[0].m_nCurShape, 10);
    EXPECT_EQ(table[1].m_nBodyGradient, 4);
    EXPECT_EQ(table[1].m_clrBody1, 0x00FF0000u) << "#0000FF as COLORREF";
    EXPECT_EQ(table[8].GetRotationAngle(), 350);
    EXPECT_EQ(table[8].m_nBodyGradAngle, 45);
    EXPECT_EQ(table[6].m_lf.lfItalic, 1);
    EXPECT_EQ(table[13].m_clrShadow, 0x005BADFFu);
    EXPECT_EQ(table[3].m_rcLast, CRect(0, 150, 200, 210));
    EXPECT_EQ(table[0].GetFontScript(), DEFAULT_CHARSET);
    EXPECT_EQ(table[2].m_clrBorder, 0u) << "absent from the older record: the default effect's value";
    LoadPredefinedEffects();
    EXPECT_EQ(pagefx::PredefinedEffects().size(), 14u) << "reloading refills, not appends";
}

TEST(PredefinedEffects, ApplyingATemplateKeepsTheUsersText)
{
    CFX working;
    working.SetText(CString(u"My words"));
    working.m_rcLast = CRect(0, 0, 357, 136);
    for (int i = 0; i < 14; ++i) {
        ASSERT_TRUE(pagefx::ApplyPredefinedEffect(working, i));
        EXPECT_EQ(working.m_strText, CString(u"My words"));
        EXPECT_EQ(working.m_nCurShape, pagefx::PredefinedEffects()[size_t(i)].m_nCurShape);
    }
    CFX before(working);
    EXPECT_FALSE(pagefx::ApplyPredefinedEffect(working, 14));
    EXPECT_FALSE(pagefx::ApplyPredefinedEffect(working, -1));
    EXPECT_EQ(working.m_nCurShape, before.m_nCurShape);
}

TEST(PredefinedEffects, EveryTemplateDraws)
{
    auto dir = pagefx_test::TempDir("templates");
    auto& table = pagefx::PredefinedEffects();
    for (size_t i = 0; i < table.size(); ++i) {
        CFX fx(table[i]);
        pagefx_test::Surface s(175, 50);
        fx.Draw(&s.dc, CRect(0, 0, 175, 50));
        ASSERT_NE(fx.m_pBits, nullptr) << i;
        s.save((dir / ("template" + std::to_string(i) + ".png")).string());
        std::set<COLORREF> colours;
        for (int y = 0; y < 50; y += 3)
            for (int x = 0; x < 175; x += 3)
                colours.insert(s.at(x, y));
        EXPECT_GT(colours.size(), 2u) << "template " << i << " draws more than a plain fill";
    }
    std::filesystem::remove_all(dir);
}

TEST(FontCoversText, AsksTheFontForEveryCharacter)
{
    EXPECT_TRUE(FontCoversText(CString(u"DejaVu Sans"), CString(u"Hello"), DEFAULT_CHARSET));
    EXPECT_TRUE(FontCoversText(CString(u"DejaVu Sans"), CString(u"\u03b1\u03b2\u03b3"), DEFAULT_CHARSET));
    EXPECT_FALSE(FontCoversText(CString(u"DejaVu Sans"), CString(u""), DEFAULT_CHARSET));
    EXPECT_FALSE(FontCoversText(CString(u"DejaVu Sans"), CString(u"\ue000\uf8ff"), DEFAULT_CHARSET))
        << "private-use characters no font here has";
}

} // namespace
