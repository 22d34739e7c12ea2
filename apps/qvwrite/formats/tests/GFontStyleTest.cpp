#include "apps/qvwrite/formats/GFontStyle.h"

#include "ArchiveBytes.h"

#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"
#include "platform/richedit/public/RichEdit.h"

#include <gtest/gtest.h>

using qvwtest::Bytes;

namespace {

// Every string id reads as "#id", so descriptions show which ids they used.
BOOL IdLoader(HINSTANCE, UINT id, std::u16string& out)
{
    const std::string digits = std::to_string(id);
    out = u"#" + std::u16string(digits.begin(), digits.end());
    return TRUE;
}

struct IdStrings {
    IdStrings() { qvmfc::SetStringLoader(IdLoader); }
    ~IdStrings() { qvmfc::SetStringLoader(nullptr); }
};

GFontStyle Arial(int size = 42)
{
    GFontStyle f;
    f.SetFaceName(u"Arial");
    f.SetSize(size);
    f.SetColor(0);
    for (WORD bit : {GFontStyle::Bold, GFontStyle::Italic, GFontStyle::Underline, GFontStyle::StrikeOut})
        f.SetEffect(bit, 0);
    return f;
}

} // namespace

TEST(GFontStyle, ResetRecordIsUnsetEverywhere)
{
    GFontStyle f;
    for (WORD bit = 1; bit <= 0x80; bit <<= 1)
        EXPECT_EQ(f.GetEffect(bit), 2);
    EXPECT_FALSE(f.IsComplete());
    f.CreateFonts();
    EXPECT_EQ(f.GetDisplayFont(), nullptr);
    EXPECT_EQ(f.m_nCharSet, DEFAULT_CHARSET);
}

TEST(GFontStyle, SetEffectUnderlineKindAndMixedState)
{
    GFontStyle f;
    f.SetEffect(GFontStyle::Underline, 1);
    EXPECT_EQ(f.m_nUnderlineKind, 0);
    EXPECT_EQ(f.GetEffect(GFontStyle::Underline), 1);
    f.SetEffect(GFontStyle::Underline, 2);
    EXPECT_EQ(f.GetEffect(GFontStyle::Underline), 2);
    EXPECT_EQ(f.m_wEffects & GFontStyle::Underline, 0);
    f.SetEffect(GFontStyle::Bold, 0);
    EXPECT_EQ(f.GetEffect(GFontStyle::Bold), 0);
}

TEST(GFontStyle, IntersectKeepsWhatBothShare)
{
    GFontStyle bold = Arial();
    bold.SetEffect(GFontStyle::Bold, 1);
    GFontStyle plain = Arial();
    plain.SetColor(0xFF);
    plain.m_nCharSet = 0;
    bold.m_nCharSet = 0;
    bold.Intersect(plain);
    // The bold mask bit clears, its value bit is the union.
    EXPECT_EQ(bold.m_wEffectMask & GFontStyle::Bold, 0);
    EXPECT_EQ(bold.m_wEffects & GFontStyle::Bold, GFontStyle::Bold);
    EXPECT_EQ(bold.GetEffect(GFontStyle::Italic), 0);
    EXPECT_EQ(std::u16string(bold.m_szFaceName), u"Arial");
    EXPECT_EQ(bold.m_nSize, 42);
    EXPECT_EQ(bold.m_crColor, GFontStyle::AutoColour);
    EXPECT_EQ(bold.m_nCharSet, 0);

    GFontStyle a = Arial(), b = Arial(50);
    b.SetFaceName(u"arial");
    a.Intersect(b);
    EXPECT_EQ(a.m_szFaceName[0], 0) << "faces compare with case";
    EXPECT_EQ(a.m_nSize, -1);
}

TEST(GFontStyle, MergeAppliesOnlyWhatIsSet)
{
    GFontStyle target = Arial();
    GFontStyle change;
    change.SetEffect(GFontStyle::Underline, 1);
    change.m_nCharSet = 0;
    change.m_nUnderlineKind = -1;
    target.Merge(change);
    EXPECT_EQ(std::u16string(target.m_szFaceName), u"Arial");
    EXPECT_EQ(target.m_nSize, 42);
    EXPECT_EQ(target.GetEffect(GFontStyle::Underline), 1);
    EXPECT_EQ(target.m_nUnderlineKind, 0);
    EXPECT_EQ(target.GetEffect(GFontStyle::Bold), 0);
    EXPECT_TRUE(target.IsComplete());
}

TEST(GFontStyle, AssignWithDefaultsFillsGaps)
{
    GFontStyle number;
    number.SetColor(0xFF);
    GFontStyle para = Arial(50);
    para.SetEffect(GFontStyle::Bold, 1);
    GFontStyle out;
    out.AssignWithDefaults(number, para);
    EXPECT_EQ(std::u16string(out.m_szFaceName), u"Arial");
    EXPECT_EQ(out.m_nSize, 50);
    EXPECT_EQ(out.m_crColor, 0xFFu);
    EXPECT_EQ(out.GetEffect(GFontStyle::Bold), 1);
}

TEST(GFontStyle, CharFormatBothWays)
{
    GFontStyle f = Arial(100);
    f.SetEffect(GFontStyle::Italic, 1);
    CHARFORMATW cf;
    f.ToCharFormat(cf);
    EXPECT_EQ(cf.cbSize, 92u);
    // Bold is defined but off: neither mask nor effect.
    EXPECT_EQ(cf.dwMask & CFM_BOLD, 0u);
    EXPECT_EQ(cf.dwEffects, DWORD(CFE_ITALIC));
    EXPECT_EQ(cf.dwMask, DWORD(CFM_FACE | CFM_COLOR | CFM_CHARSET | CFM_SIZE | CFM_ITALIC));
    EXPECT_EQ(cf.yHeight, 100 * 1440 / 254);

    cf.yOffset = -20;
    GFontStyle back(cf);
    EXPECT_EQ(back.m_nSize, cf.yHeight * 254 / 1440);
    // Every effect is defined but the capitals, which the record's mask leaves out.
    EXPECT_EQ(back.m_wEffectMask,
              WORD(0xFFFF & ~(GFontStyle::AllCaps | GFontStyle::SmallCaps | GFontStyle::SmallCapsLower)));
    EXPECT_EQ(back.m_wEffects, GFontStyle::Italic | GFontStyle::Subscript);
    EXPECT_EQ(back.m_nUnderlineKind, -1);
}

// Capitals and small capitals cross to a rich-edit record and back, in mask and effects; a
// record that does not name them leaves them unset, so that applying it keeps the text's own.
// Both were cleared on the way in and dropped on the way out.
TEST(GFontStyle, CapitalsCrossToARichEditRecordAndBack)
{
    struct Case {
        const char* name;
        DWORD mask, effects;
        int allCaps, smallCaps; // the format's effects: 0 off, 1 on, 2 unset
    };
    const Case cases[] = {
        {"small capitals", CFM_SMALLCAPS, CFE_SMALLCAPS, 2, 1},
        {"capitals", CFM_ALLCAPS, CFE_ALLCAPS, 1, 2},
        {"both named, off", CFM_ALLCAPS | CFM_SMALLCAPS, 0, 0, 0},
        {"neither named", CFM_BOLD, CFE_SMALLCAPS | CFE_ALLCAPS, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHARFORMATW cf{};
        cf.cbSize = 92;
        cf.dwMask = c.mask | CFM_SIZE;
        cf.dwEffects = c.effects;
        cf.yHeight = 240;
        const GFontStyle f(cf);
        EXPECT_EQ(f.GetEffect(GFontStyle::AllCaps), c.allCaps);
        EXPECT_EQ(f.GetEffect(GFontStyle::SmallCaps), c.smallCaps);
        EXPECT_EQ(f.GetEffect(GFontStyle::SmallCapsLower), 2);

        CHARFORMATW out;
        f.ToCharFormat(out);
        EXPECT_EQ((out.dwMask & CFM_ALLCAPS) != 0, c.allCaps == 1);
        EXPECT_EQ((out.dwEffects & CFE_ALLCAPS) != 0, c.allCaps == 1);
        EXPECT_EQ((out.dwMask & CFM_SMALLCAPS) != 0, c.smallCaps == 1);
        EXPECT_EQ((out.dwEffects & CFE_SMALLCAPS) != 0, c.smallCaps == 1);
    }

    // Lower-case small capitals go at the size they were reduced from.
    GFontStyle lower = Arial(85);
    lower.SetEffect(GFontStyle::SmallCaps, 1);
    lower = lower.SmallCapsCase(true);
    ASSERT_EQ(lower.GetEffect(GFontStyle::SmallCapsLower), 1);
    ASSERT_LT(lower.m_nSize, 85);
    CHARFORMATW out;
    lower.ToCharFormat(out);
    EXPECT_EQ(out.yHeight, 85 * 1440 / 254);
}

TEST(GFontStyle, DescribeListsSizeEffectsAndColour)
{
    IdStrings ids;
    GFontStyle f = Arial(120);
    f.SetEffect(GFontStyle::Bold, 1);
    f.SetEffect(GFontStyle::Superscript, 1);
    f.SetColor(0x0000FF);
    CString s;
    f.Describe(s);
    EXPECT_EQ(std::u16string(s.GetString()), u"#14891: Arial, 34pt, #14887, #14905, \n#14890 #14675");
    f.SetColor(0x102030);
    f.Describe(s);
    EXPECT_NE(std::u16string(s.GetString()).find(u"#14676(48,32,16)"), std::u16string::npos);
}

TEST(GFontStyle, CreatesFontsWithMetricsInTheSizeUnit)
{
    GFontStyle f = Arial(100);
    ASSERT_NE(f.GetDisplayFont(), nullptr);
    EXPECT_GT(f.m_nAscent, 70);
    EXPECT_LT(f.m_nAscent, 100);
    EXPECT_LT(f.m_nDescent, 0) << "the outline descent counts downwards";
    EXPECT_EQ(f.m_nBaselineOffset, 0);
    ASSERT_NE(f.GetMeasureFont(), nullptr);
    EXPECT_NE(f.GetMeasureFont(), f.GetDisplayFont());
    GFontStyle::SetDrawingScale(10);
    EXPECT_EQ(f.GetDisplayFont(), f.GetMeasureFont());
    GFontStyle::SetDrawingScale(1);

    // A copy carries the metrics but no font; a change drops the caches.
    GFontStyle copy(f);
    EXPECT_EQ(copy.m_nAscent, f.m_nAscent);
    f.SetEffect(GFontStyle::Superscript, 1);
    f.CreateFonts();
    EXPECT_LT(f.m_nBaselineOffset, 0) << "superscript moves the baseline up";
}

TEST(GFontStyle, CurrentFormIsByteExact)
{
    GFontStyle f = Arial(42);
    f.m_szFaceName[10] = u'X'; // behind the terminator: written as zero
    f.SetEffect(GFontStyle::Underline, 1);
    f.m_nCharSet = 0;
    f.m_nAscent = 38;
    const auto bytes = qvwtest::StoreBytes([&](CArchive& ar) { f.Store(ar); });
    const auto expected = Bytes()
                              .wide(u"Arial", 32)
                              .u32(0x05E1F0C3)
                              .u8(0)
                              .u32(42)
                              .u32(0)
                              .u16(GFontStyle::Underline)
                              .u16(0x0F)
                              .u16(38)
                              .u32(0)
                              .u16(0)
                              .u16(0)
                              .u8(0)
                              .b;
    EXPECT_EQ(bytes, expected);

    GFontStyle back;
    qvwtest::LoadBytes(bytes, [&](CArchive& ar) { back.Load(ar); });
    EXPECT_TRUE(back.IsEqual(f));
    EXPECT_EQ(back.m_nAscent, 38);
}

// A highlight is stored after the underline kind under its own marker, and read back; a format
// without one keeps the record above. It counts in equality, merges when set, and a mixed one
// becomes unset.
TEST(GFontStyle, HighlightIsStoredMergedAndCompared)
{
    GFontStyle f = Arial(42);
    f.m_nCharSet = 0;
    f.m_crHighlight = RGB(255, 255, 0);
    const auto bytes = qvwtest::StoreBytes([&](CArchive& ar) { f.Store(ar); });
    const auto expected = Bytes()
                              .wide(u"Arial", 32)
                              .u32(0x05E1F0C4)
                              .u8(0xFF)
                              .u32(0x00FFFF)
                              .u32(42)
                              .u32(0)
                              .u16(0)
                              .u16(0x0F)
                              .u16(0)
                              .u32(0)
                              .u16(0)
                              .u16(0)
                              .u8(0)
                              .b;
    EXPECT_EQ(bytes, expected);
    GFontStyle back;
    qvwtest::LoadBytes(bytes, [&](CArchive& ar) { back.Load(ar); });
    EXPECT_TRUE(back.IsEqual(f));
    COLORREF colour = 0;
    EXPECT_TRUE(back.HighlightColour(colour));
    EXPECT_EQ(colour, RGB(255, 255, 0));
    // None is kept as none; a stored value that is neither reads as unset.
    GFontStyle none = Arial(42);
    none.m_crHighlight = GFontStyle::NoHighlight;
    qvwtest::LoadBytes(qvwtest::StoreBytes([&](CArchive& ar) { none.Store(ar); }), [&](CArchive& ar) { back.Load(ar); });
    EXPECT_EQ(back.m_crHighlight, GFontStyle::NoHighlight);
    EXPECT_FALSE(back.HighlightColour(colour));
    auto odd = bytes;
    odd[64 + 4 + 1 + 3] = 0x12;
    qvwtest::LoadBytes(odd, [&](CArchive& ar) { back.Load(ar); });
    EXPECT_EQ(back.m_crHighlight, GFontStyle::AutoColour);

    EXPECT_FALSE(f.IsEqual(Arial(42)));
    GFontStyle target = Arial(42);
    target.Merge(f);
    EXPECT_EQ(target.m_crHighlight, RGB(255, 255, 0));
    target.Merge(Arial(42));
    EXPECT_EQ(target.m_crHighlight, RGB(255, 255, 0)) << "an unset highlight changes nothing";
    target.Intersect(none);
    EXPECT_EQ(target.m_crHighlight, GFontStyle::AutoColour);
}

TEST(GFontStyle, LoadWithoutMarkerKeepsUnderlineKind)
{
    const auto bytes = Bytes().wide(u"Tahoma", 32).u32(55).u32(0xFF).u16(1).u16(3).u16(40).u32(0).u16(9).u16(2).u8(255).b;
    GFontStyle f;
    f.m_nUnderlineKind = 3;
    qvwtest::LoadBytes(bytes, [&](CArchive& ar) { f.Load(ar); });
    EXPECT_EQ(f.m_nUnderlineKind, 3);
    EXPECT_EQ(f.m_nSize, 55);
    EXPECT_EQ(f.m_crColor, 0xFFu);
    EXPECT_EQ(f.m_nCharSet, 0) << "255 reads as 0";
}

TEST(GFontStyle, AnsiAndLegacyForms)
{
    GFontStyle f = Arial(42);
    f.SetFaceName(u"Caf\u00E9");
    f.m_nCharSet = 238;
    f.m_nAscent = 30;
    const auto bytes = qvwtest::StoreBytes([&](CArchive& ar) { f.StoreAnsi(ar); });
    const auto expected = Bytes().ansi("Caf\xE9", 32).u32(42).u32(0).u16(0).u8(0x0F).u8(238).u16(30).u32(0).u16(0).b;
    EXPECT_EQ(bytes, expected);
    GFontStyle back;
    qvwtest::LoadBytes(bytes, [&](CArchive& ar) { back.LoadAnsi(ar); });
    EXPECT_EQ(std::u16string(back.m_szFaceName), u"Caf\u00E9");
    EXPECT_EQ(back.m_nCharSet, 238);
    EXPECT_EQ(back.m_wEffectMask, 0xEE0F) << "the mask word takes the charset byte too";

    const auto legacy = Bytes().ansi("Times", 32).u16(60).u32(0x00FF00).u16(1).u16(0x0F).u16(50).b;
    ASSERT_EQ(legacy.size(), GFontStyle::LegacyRecordSize);
    GFontStyle old;
    old.m_nCharSet = 128;
    qvwtest::LoadBytes(legacy, [&](CArchive& ar) { old.LoadLegacy(ar); });
    EXPECT_EQ(std::u16string(old.m_szFaceName), u"Times");
    EXPECT_EQ(old.m_nSize, 60);
    EXPECT_EQ(old.m_crColor, 0x00FF00u);
    EXPECT_EQ(old.GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(old.m_nAscent, 50);
    EXPECT_EQ(old.m_nCharSet, 0);
}

TEST(GFontStyle, ShortReadAndWrongDirectionThrow)
{
    auto bytes = qvwtest::StoreBytes([&](CArchive& ar) { Arial().Store(ar); });
    bytes.resize(bytes.size() - 1);
    GFontStyle f;
    EXPECT_TRUE(qvwtest::ThrowsArchive([&] { qvwtest::LoadBytes(bytes, [&](CArchive& ar) { f.Load(ar); }); }));
    EXPECT_TRUE(qvwtest::ThrowsArchive([&] { qvwtest::LoadBytes(bytes, [&](CArchive& ar) { f.Store(ar); }); }));
}

// Two formats are equal when every field is, the face name compared without regard to case;
// one field apart makes them two.
TEST(GFontStyle, EqualityWeighsEveryFieldAndTheFaceNameWithoutCase)
{
    const struct {
        const char* what;
        void (*change)(GFontStyle&);
        bool equal;
    } cases[] = {
        {"the same", [](GFontStyle&) {}, true},
        {"face in other case", [](GFontStyle& f) { f.SetFaceName(u"ARIAL"); }, true},
        {"other face", [](GFontStyle& f) { f.SetFaceName(u"Arimo"); }, false},
        {"size", [](GFontStyle& f) { f.m_nSize += 1; }, false},
        {"colour", [](GFontStyle& f) { f.m_crColor = RGB(1, 2, 3); }, false},
        {"effects", [](GFontStyle& f) { f.m_wEffects ^= 1; }, false},
        {"effect mask", [](GFontStyle& f) { f.m_wEffectMask ^= 1; }, false},
        {"character set", [](GFontStyle& f) { f.m_nCharSet = BYTE(f.m_nCharSet + 1); }, false},
        {"underline kind", [](GFontStyle& f) { f.m_nUnderlineKind = static_cast<signed char>(f.m_nUnderlineKind + 1); }, false},
        {"highlight", [](GFontStyle& f) { f.m_crHighlight = RGB(255, 255, 0); }, false},
        // Two runs of one size but another complex-script size in their file stay apart.
        {"file's complex-script size", [](GFontStyle& f) {
             f.m_nFileHalfPoints = 24;
             f.m_nFileComplexHalfPoints = 28;
             f.m_nFileSizeOf = f.m_nSize;
         }, false},
    };
    for (const auto& k : cases) {
        GFontStyle changed = Arial(42);
        k.change(changed);
        EXPECT_EQ(bool(Arial(42).IsEqual(changed)), k.equal) << k.what;
        EXPECT_EQ(bool(changed.IsEqual(Arial(42))), k.equal) << k.what;
    }
}
