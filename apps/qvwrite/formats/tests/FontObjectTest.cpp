#include "apps/qvwrite/formats/FontObject.h"

#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/formats/GFontStyle.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/GdiObject.h"
#include "support/qvshare/ui/EnumFont.h"

#include <cwctype>
#include <string>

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

class ListedFonts : public qvwtest::AppFixture {};

// With the program's font list, a listed face is made as the list spells it and in the list's
// charset: Latin text keeps its face, and so does East Asian text (charset 128), which is not
// handed to another face for its charset. A record asking for the default charset keeps it; an
// unlisted face, and every face before the list exists, keeps the record's name and charset.
TEST_F(ListedFonts, AListedFaceIsMadeAsTheListHasIt)
{
    CWApp app;
    const auto make = [](const std::u16string& face, BYTE charset, std::u16string* shown = nullptr) {
        GFontStyle style;
        style.Reset();
        face.copy(style.m_szFaceName, std::min<size_t>(face.size(), 31));
        style.m_nSize = 42;
        style.CreateFonts(charset);
        CFont* font = style.GetDisplayFont();
        EXPECT_NE(font, nullptr);
        LOGFONTW lf = font ? Described(*font) : LOGFONTW{};
        if (shown && font) {
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(font->m_hObject));
            WCHAR name[LF_FACESIZE]{};
            GetTextFaceW(dc, LF_FACESIZE, name);
            SelectObject(dc, old);
            DeleteDC(dc);
            *shown = name;
        }
        return lf;
    };
    const auto lowered = [](std::u16string s) {
        for (char16_t& c : s)
            c = char16_t(std::towlower(c));
        return s;
    };
    app.BuildFontList();
    const CXEnumFont* list = app.GetFontList();
    ASSERT_NE(list, nullptr);
    const CXFontItem* latin = nullptr;
    for (int i = 0; i < list->GetCount() && !latin; ++i)
        if (list->GetAt(i)->GetCharSet() == ANSI_CHARSET && list->GetAt(i)->GetFaceName().GetLength() < 31)
            latin = list->GetAt(i);
    ASSERT_NE(latin, nullptr) << "no Latin face installed";
    const std::u16string face(latin->GetFaceName().GetString());
    const std::u16string asked = lowered(face);
    ASSERT_NE(asked, face) << "a face with capitals shows whose spelling is taken";

    struct Case {
        std::u16string face;
        BYTE charset;
        std::u16string madeFace;
        BYTE madeCharset;
    } cases[] = {
        {asked, ANSI_CHARSET, face, ANSI_CHARSET},
        {asked, SHIFTJIS_CHARSET, face, ANSI_CHARSET},
        {asked, HANGUL_CHARSET, face, ANSI_CHARSET},
        {asked, DEFAULT_CHARSET, face, DEFAULT_CHARSET},
        {u"No Such Face At All", SHIFTJIS_CHARSET, u"No Such Face At All", SHIFTJIS_CHARSET},
    };
    for (const Case& c : cases) {
        const LOGFONTW lf = make(c.face, c.charset);
        EXPECT_EQ(std::u16string(lf.lfFaceName), c.madeFace) << int(c.charset);
        EXPECT_EQ(lf.lfCharSet, c.madeCharset) << int(c.charset);
    }
    // The face the text is drawn with: the listed one, for Latin and East Asian records alike.
    std::u16string latinShown, eastShown;
    make(asked, ANSI_CHARSET, &latinShown);
    make(asked, SHIFTJIS_CHARSET, &eastShown);
    EXPECT_EQ(latinShown, face);
    EXPECT_EQ(eastShown, face);
}

TEST_F(ListedFonts, WithoutTheListTheRecordsNameAndCharsetAreUsed)
{
    CWApp app;
    GFontStyle style;
    style.Reset();
    std::u16string_view(u"arial").copy(style.m_szFaceName, 5);
    style.m_nSize = 42;
    style.CreateFonts(SHIFTJIS_CHARSET);
    ASSERT_NE(style.GetDisplayFont(), nullptr);
    const LOGFONTW lf = Described(*style.GetDisplayFont());
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"arial");
    EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
}

} // namespace
