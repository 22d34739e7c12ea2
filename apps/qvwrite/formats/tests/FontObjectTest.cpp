#include "apps/qvwrite/formats/FontObject.h"
#include "apps/qvwrite/formats/GFontStyle.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/GdiObject.h"

#include <gtest/gtest.h>

namespace {

LOGFONTW Described(CGdiObject& font)
{
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(static_cast<HGDIOBJ>(font.m_hObject), sizeof lf, &lf), int(sizeof lf));
    return lf;
}

TEST(FontObject, FlagsOfAnyValueCountAndTheRestIsFixed)
{
    struct Case {
        BYTE italic, underline, strike;
        bool on;
    } cases[] = {{2, 4, 8, true}, {1, 1, 1, true}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        CFont font;
        ASSERT_NE(CreateFontObject(font, -120, 700, c.italic, c.underline, c.strike, 204, CLEARTYPE_QUALITY, 0, u"Arial"), 0);
        ASSERT_NE(font.m_hObject, nullptr);
        const LOGFONTW lf = Described(font);
        EXPECT_EQ(lf.lfItalic != 0, c.on);
        EXPECT_EQ(lf.lfUnderline != 0, c.on);
        EXPECT_EQ(lf.lfStrikeOut != 0, c.on);
        EXPECT_EQ(lf.lfHeight, -120);
        EXPECT_EQ(lf.lfWidth, 0);
        EXPECT_EQ(lf.lfEscapement, 0);
        EXPECT_EQ(lf.lfOrientation, 0);
        EXPECT_EQ(lf.lfWeight, 700);
        EXPECT_EQ(lf.lfCharSet, 204);
        EXPECT_EQ(lf.lfOutPrecision, OUT_DEFAULT_PRECIS);
        EXPECT_EQ(lf.lfClipPrecision, CLIP_DEFAULT_PRECIS);
        EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
    }
    // A target that already holds a font takes no second one: 0, and its own stays.
    CFont held;
    ASSERT_NE(CreateFontObject(held, -100, 400, 0, 0, 0, 0, 0, 0, u"Arial"), 0);
    HGDIOBJ first = held.m_hObject;
    EXPECT_EQ(CreateFontObject(held, -100, 400, 0, 0, 0, 0, 0, 0, u"Arial"), 0);
    EXPECT_EQ(held.m_hObject, first);
}

TEST(FontObject, TheCharacterFormatsDisplayFontCarriesItsEffects)
{
    GFontStyle style;
    style.Reset();
    std::u16string_view(u"Arial").copy(style.m_szFaceName, 5);
    style.m_nSize = 42;
    style.m_wEffects = GFontStyle::Italic | GFontStyle::StrikeOut;
    style.CreateFonts(0);
    CFont* font = style.GetMeasureFont();
    ASSERT_NE(font, nullptr);
    const LOGFONTW lf = Described(*font);
    EXPECT_NE(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_NE(lf.lfStrikeOut, 0);
    EXPECT_EQ(lf.lfWeight, 400);
}

} // namespace
