// Language selection, numbers with units, and the host's attribute lookup.
#include "libs/qvdialogs/units/AttributeSupport.h"
#include "libs/qvdialogs/units/ComDlgUtils.h"
#include "libs/qvdialogs/units/LocaleInfo.h"

#include "DialogsTestSupport.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/AfxResource.h"

#include <cmath>
#include <map>
#include <string>

namespace {

using dlgtest::EnglishTest;
using dlgtest::ScopedEnv;

TEST(SetLang, LoadsOnceAndReleasesForAnUnknownId)
{
    // The manager is shared by the whole process, so `m` shows the effect of each SetLang call
    // below without being fetched again.
    CLangMan& m = GetLangMan();
    SetLang(0x0409);
    HMODULE first = m.resourceLibrary;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m.loadedName, CString(u"QVEnu.dll"));
    SetLang(0x0409);
    EXPECT_EQ(m.resourceLibrary, first) << "the same language is not loaded again";
    // For id 0 the library handle drops to null and the stored name is cleared, so the unit texts
    // can no longer be loaded.
    SetLang(0);
    EXPECT_EQ(m.resourceLibrary, nullptr);
    EXPECT_TRUE(m.loadedName.IsEmpty());
    // Without a language library units are unknown: only "%", "°" and none are read.
    EXPECT_EQ(QVComDlgUtils::ParseNumber(u"1 in", nullptr), 0.0);
    // ParseNumber compares "%" with a literal rather than a loaded string, which is why this still
    // gives 50 while "in" above matched nothing.
    EXPECT_EQ(QVComDlgUtils::ParseNumber(u"50 %", nullptr), 50.0);
    // The language is shared state, so English is loaded again before the test ends.
    SetLang(0x0409);
    EXPECT_NE(m.resourceLibrary, nullptr);
}

TEST(InitQvdialogsDLL, PutsTheLibraryInTheResourceSearch)
{
    ASSERT_NE(hComDlgResources, nullptr);
    InitQvdialogsDLL();
    // String resources are stored in blocks of 16, and a block is found by id / 16 + 1. For 16600
    // that is 1037 + 1 = 1038, the block the lookup must find in the dialogs' own module.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(16600 / 16 + 1), RT_STRING), hComDlgResources);
}

TEST_F(EnglishTest, ParseNumberReadsUnitsIntoPoints)
{
    // The zero results come from where the number scan stops. "+5" stops at once and leaves "+5"
    // as the unit, "1e2" leaves "e2", and "1.2.3" leaves ".3" because a second separator ends the
    // number. None of these is a known unit. A null unit means that no default is supplied.
    const struct {
        const char16_t* text;
        const char16_t* unit;
        double points;
    } cases[] = {
        {u"12", u"pt", 12},       {u"12", nullptr, 12},      {u"1 in", nullptr, 72},   {u"1in", nullptr, 72},
        {u"1 IN", nullptr, 72},   {u"1\"", nullptr, 72},     {u"2.54 cm", nullptr, 72}, {u"25.4 mm", nullptr, 72},
        {u"50 %", nullptr, 50},   {u"90\u00B0", nullptr, 90}, {u"12 pt ", nullptr, 12}, {u"  7 pt", nullptr, 7},
        {u"+5", nullptr, 0},      {u"1e2", nullptr, 0},      {u"1.2.3", nullptr, 0},   {u"3 furlongs", nullptr, 0},
        {u"", u"cm", 0},          {u"-2", u"in", -144},      {u"abc", nullptr, 0},
    };
    // The conversions multiply by 72 and divide by 2.54, so the results are compared with a
    // tolerance instead of exactly.
    for (const auto& c : cases)
        EXPECT_NEAR(QVComDlgUtils::ParseNumber(c.text, c.unit), c.points, 1e-9)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}

TEST_F(EnglishTest, ParseNumberReadsTheUsersDecimalSeparator)
{
    // The separator is asked for on each call and not cached, so changing the environment is
    // enough to switch the notation.
    ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    EXPECT_NEAR(QVComDlgUtils::ParseNumber(u"2,5 cm", nullptr), 2.5 * 72 / 2.54, 1e-9);
    // The scan stops at the period, leaving the number "2" and the unit ".5 cm", which matches
    // nothing.
    EXPECT_EQ(QVComDlgUtils::ParseNumber(u"2.5 cm", nullptr), 0.0) << "a period is no separator here";
    WCHAR out[64];
    QVComDlgUtils::FormatOutput(out, 64, 12.5, u"cm");
    EXPECT_EQ(std::u16string(out), u"12,50 cm");
    EXPECT_NEAR(QVComDlgUtils::ParseNumber(out, nullptr), 12.5 * 72 / 2.54, 1e-9) << "what it writes it reads";
    // The digits are "12,00" at first; the ending is recognised with the user's separator and
    // dropped.
    QVComDlgUtils::FormatOutput(out, 64, 12, u"cm");
    EXPECT_EQ(std::u16string(out), u"12 cm");
}

TEST_F(EnglishTest, FormatOutputWritesTwoDecimalsUnlessWhole)
{
    // Whole is judged on the rounded digits and not on the value: 0.004 becomes "0.00" and then
    // "0", and -0.001 becomes "-0.00" and keeps its sign. The "%d%s" row shows that the unit is
    // copied as text and not used as a format.
    const struct {
        double value;
        const char16_t* unit;
        const char16_t* text;
    } cases[] = {{12.0, u"cm", u"12 cm"}, {12.5, u"cm", u"12.50 cm"}, {0.004, u"cm", u"0 cm"},
                 {-0.001, u"cm", u"-0 cm"}, {50, u"%%", u"50 %"},     {1.236, u"in", u"1.24 in"},
                 {7, u"%d%s", u"7 %d%s"}};
    WCHAR out[64];
    for (const auto& c : cases) {
        QVComDlgUtils::FormatOutput(out, 64, c.value, c.unit);
        EXPECT_EQ(std::u16string(out), c.text);
    }
    // A UINT selects the overload that loads the unit's text by string id, so this result depends
    // on the English library.
    QVComDlgUtils::FormatOutput(out, 64, 12, UINT(16600));
    EXPECT_EQ(std::u16string(out), u"12 pt");
    // Size 5 leaves room for four characters and the terminator, so "12.50 cm" ends after "12.5".
    QVComDlgUtils::FormatOutput(out, 5, 12.5, u"cm");
    EXPECT_EQ(std::u16string(out), u"12.5") << "cut to the buffer";
}

TEST(IsEqual, ComparesHundredths)
{
    EXPECT_EQ(QVComDlgUtils::IsEqual(0.125f, 0.13f), 1);
    EXPECT_EQ(QVComDlgUtils::IsEqual(0.124f, 0.125f), 0);
    EXPECT_EQ(QVComDlgUtils::IsEqual(3.0f, 3.004f), 1);
}

TEST(FixedPoint, TransparenciesRoundTrip)
{
    // 0.4 * 65536 is 26214.4, and the fraction is cut off, not rounded.
    EXPECT_EQ(qvdialogs::FloatToFixed(0.4f), 26214);
    EXPECT_EQ(qvdialogs::FloatToFixed(1.0f), 65536);
    EXPECT_EQ(qvdialogs::FloatToFixed(0.0f), 0);
    EXPECT_FLOAT_EQ(qvdialogs::FixedToFloat(32768), 0.5f);
    EXPECT_NEAR(qvdialogs::FixedToFloat(39321), 0.6f, 1e-4);
}

using dlgtest::FakeHost;

TEST(AttributeSupport, AnswersForPresentAbsentAndEmpty)
{
    FakeHost host;
    host.SetBool(u"Snap", true);
    host.SetBool(u"Grid", false);
    host.SetI4(u"Count", 7);
    host.SetR8(u"Factor", 0.5);
    {
        CAttributeSupport a(&host);
        ASSERT_TRUE(a.ready());
        // The host starts with the test's own reference, and the wrapper's QueryInterface adds the
        // second.
        EXPECT_EQ(host.refs, 2u);
        EXPECT_TRUE(a.QueryFlag(u"Snap", false));
        EXPECT_FALSE(a.QueryFlag(u"Grid", true));
        EXPECT_TRUE(a.QueryFlag(u"Count", true)) << "present, no flag: the default";
        EXPECT_FALSE(a.QueryFlag(u"Missing", true)) << "absent reads false";
        EXPECT_EQ(a.QueryValueI(u"Count", -1), 7);
        // The typed queries convert nothing: a VT_R8 value asked for as an integer gives the
        // default, not 0.
        EXPECT_EQ(a.QueryValueI(u"Factor", -1), -1) << "wrong type";
        EXPECT_EQ(a.QueryValueF(u"Factor", 2), 0.5);
        EXPECT_EQ(a.QueryValueF(u"Missing", 2), 2.0);
        VARIANT v;
        VariantInit(&v);
        // Absence is a success here, so the caller tells it by the type still being VT_EMPTY,
        // which needs the VariantInit above.
        EXPECT_EQ(a.QueryValue(u"Missing", v), S_OK);
        EXPECT_EQ(v.vt, VT_EMPTY);

        // The copy takes a reference of its own, while the default-constructed `other` holds none,
        // so the count grows by one.
        CAttributeSupport copy(a), other;
        EXPECT_EQ(host.refs, 3u);
        CAttributeSupport& same = copy;
        copy = same; // itself: no change of count
        EXPECT_EQ(host.refs, 3u);
        other = a;
        EXPECT_EQ(host.refs, 4u);
        // Assigning an empty object gives back the reference that `other` held and adds none.
        other = CAttributeSupport();
        EXPECT_EQ(host.refs, 3u);
        IQVAttrSupport2* native = a.GetNative();
        EXPECT_EQ(native, &host);
        // GetNative hands out an extra reference; without this Release the count after the block
        // would be 2.
        native->Release();
    }
    // Leaving the block destroyed `a` and `copy`, which held the last two wrapper references;
    // `other` was already empty.
    EXPECT_EQ(host.refs, 1u);
    CAttributeSupport empty(nullptr);
    EXPECT_TRUE(empty.empty());
    EXPECT_FALSE(empty.HasValue(u"Snap"));
    EXPECT_EQ(empty.QueryValueI(u"Count", 3), 3);
    EXPECT_EQ(empty.GetNative(), nullptr);
}

TEST_F(EnglishTest, LocaleUnitFromTheLocaleOrTheHost)
{
    {
        CLocaleInfo us(1024);
        EXPECT_EQ(us.UnitName(), CString(u"in"));
        EXPECT_DOUBLE_EQ(us.Pt2Unit(72), 1.0);
    }
    {
        ScopedEnv metric("LC_ALL", "en_GB.UTF-8");
        // The id is the same as in the first block, yet the unit differs, because the measurement
        // system follows the environment.
        CLocaleInfo gb(1024);
        EXPECT_EQ(gb.UnitName(), CString(u"cm"));
        EXPECT_DOUBLE_EQ(gb.Unit2Pt(2.54), 72.0);

        FakeHost host;
        host.SetText(u"UnitName", u"pica");
        CAttributeSupport a(&host);
        gb.Update(&a);
        EXPECT_EQ(gb.UnitName(), CString(u"cm")) << "a name without a factor changes nothing";
        // The factor is units per point, so 1/12 makes one pica 12 points.
        host.SetR8(u"Pt2Unit", 1.0 / 12);
        gb.Update(&a);
        EXPECT_EQ(gb.UnitName(), CString(u"pica"));
        EXPECT_DOUBLE_EQ(gb.Unit2Pt(1), 12.0);
        // Update begins with the locale's unit on each call, so the pica accepted before doesn't
        // survive a rejected factor.
        host.SetR8(u"Pt2Unit", 0);
        gb.Update(&a);
        EXPECT_DOUBLE_EQ(gb.Unit2Pt(2.54), 72.0) << "a zero factor keeps the locale's";
        // Frees the stored string before the same name is given a number.
        VariantClear(&host.values[u"UnitName"]);
        host.SetI4(u"UnitName", 3);
        gb.Update(&a);
        EXPECT_EQ(gb.UnitName(), CString(u"cm")) << "a name that is no text changes nothing";
    }
}

} // namespace
