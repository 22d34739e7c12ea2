#include "apps/qvwrite/formats/GListFormat.h"

#include "ArchiveBytes.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

using qvwtest::Bytes;

TEST(GListLevel, NumberTextByKind)
{
    // Suffixes and number words are texts of the language library.
    HMODULE language = ::LoadLibraryW(u"QVEnu.dll");
    ASSERT_NE(language, nullptr);
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(language);
    struct Case {
        int kind, value;
        std::u16string text;
    };
    const Case cases[] = {
        {0, 5, u""},         {1, 12, u"12"},      {49, 0, u""},        {2, 27, u"a1"},
        {2, 0, u""},         {97, 26000, u""},    {3, 3, u"C"},        {4, 4, u"iv"},
        {5, 1999, u"MCMXCIX"}, {6, 2, u"2nd"},    {6, 13, u"13th"},    {7, 21, u"TWENTY-FIRST"},
        {8, 12, u"TWELVE"},  {8, 20, u"TWENTY"}, {70, 3, u"THIRD"}, {79, 100, u"ONE HUNDRED"}, {101, 7, u"\u00B7"}, {200, 3, u"\u00CA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GListLevel::FormatNumber(c.kind, c.value, 0x00B7), c.text) << c.kind << " " << c.value;
    AfxSetResourceHandle(previous);
    ::FreeLibrary(language);
}

TEST(GListFormat, NumberTextWithPreviousLevels)
{
    GListFormat f({1, 1, 1, 1, 1, 1, 1, 1, 1});
    f.Level(1).m_nStart = 1;
    f.Level(2).m_nStart = 2;
    f.Level(3).m_nStart = 3;
    EXPECT_EQ(f.BuildNumberText(3), u"1.2.3.");
    f.Level(3).m_bShowPrevious = 0;
    EXPECT_EQ(f.BuildNumberText(3), u"3.");
    EXPECT_EQ(f.BuildNumberText(3, TRUE), u"1.2.3.");

    GListFormat letters({2, 2, 2, 2, 2, 2, 2, 2, 2});
    letters.Level(1).m_nStart = 27;
    letters.Level(1).SetPrefix(u"(");
    letters.Level(1).SetSuffix(u")");
    EXPECT_EQ(letters.BuildNumberText(1), u"(a1)");
    letters.Level(1).m_nStart = 0;
    EXPECT_EQ(letters.BuildNumberText(1), u"()");
}

TEST(GListFormat, BulletsAndInit)
{
    CWOptions::ResetForTesting();
    GListFormat bullets(u'\u2022');
    EXPECT_TRUE(bullets.IsPlainBullets());
    EXPECT_EQ(bullets.m_bDefined, 1);
    const GListLevel& l3 = bullets.Level(3);
    EXPECT_EQ(std::u16string(l3.m_font.m_szFaceName), u"Symbol");
    EXPECT_EQ(l3.m_para.m_nLeftIndent.value, 300);
    EXPECT_EQ(l3.m_para.m_nFirstIndent.value, 200);
    EXPECT_EQ(l3.m_para.m_nLeftIndent.defined, 0);
    EXPECT_EQ(l3.m_nNumberIndent, 64);
    EXPECT_EQ(l3.m_nNumberGap, 0);
    bullets.Level(5).SetSuffix(u")");
    EXPECT_FALSE(bullets.IsPlainBullets());

    CWOptions::Get().m_bMetric = FALSE;
    GListFormat inches(u'o');
    EXPECT_EQ(inches.Level(2).m_para.m_nLeftIndent.value, 254);
    CWOptions::ResetForTesting();
    EXPECT_FALSE(bullets.IsEqual(GListFormat(u'\u2022')));
    bullets.Level(5).SetSuffix(u"");
    EXPECT_TRUE(bullets.IsEqual(GListFormat(u'\u2022')));
}

TEST(GListFormat, CurrentFormRoundTripsAndMendsOldBullets)
{
    GListFormat f({1, 2, 3, 4, 5, 6, 7, 8, 101});
    f.Level(2).SetPrefix(u"(");
    f.Level(4).m_nNumberValue4 = 7;
    for (GListLevel& l : f.m_levels)
        l.m_font.SetCharSet(0); // an unset charset (255) reads back as 0
    const auto bytes = qvwtest::StoreBytes([&](CArchive& ar) { f.Store(ar); });
    // Per level: 92 format bytes, 4 defined, 132 paragraph, 32 + 32 texts, 18 counters.
    ASSERT_EQ(bytes.size(), 9u * (92 + 4 + 132 + 64 + 18));
    GListFormat back;
    qvwtest::LoadBytes(bytes, [&](CArchive& ar) { back.Load(ar); });
    EXPECT_TRUE(back.IsEqual(f));
    EXPECT_EQ(back.Level(4).m_nNumberValue4, 7);
    EXPECT_EQ(qvwtest::StoreBytes([&](CArchive& ar) { back.Store(ar); }), bytes);

    // A level of kind 9 with a byte-sized bullet is an old symbol bullet.
    auto old = bytes;
    const size_t kindAt = 92 + 4 + 132 + 64;
    old[kindAt] = 9;
    old[kindAt + 2] = 0x6C;
    old[kindAt + 3] = 0;
    GListFormat mended;
    qvwtest::LoadBytes(old, [&](CArchive& ar) { mended.Load(ar); });
    EXPECT_EQ(mended.Level(1).m_nKind, 101);
    EXPECT_EQ(mended.Level(1).m_chBullet, 183);
    EXPECT_EQ(std::u16string(mended.Level(1).m_font.m_szFaceName), u"Symbol");
}

TEST(GListFormat, AnsiFormRoundTrips)
{
    GListFormat f(u'\u00B7');
    f.Level(1).SetPrefix(u"\u00E9");
    const auto bytes = qvwtest::StoreBytes([&](CArchive& ar) { f.StoreAnsi(ar); });
    ASSERT_EQ(bytes.size(), 9u * (52 + 4 + 132 + 32 + 16));
    GListFormat back;
    qvwtest::LoadBytes(bytes, [&](CArchive& ar) { back.LoadAnsi(ar); });
    EXPECT_EQ(std::u16string(back.Level(1).m_szPrefix), u"\u00E9");
    EXPECT_EQ(back.Level(1).m_chBullet, 0x00B7);
    EXPECT_EQ(back.Level(9).m_nKind, 101);
}

TEST(GListFormat, LegacyLevelOf174Bytes)
{
    // One record: character format, 4 ignored, paragraph record, texts, counters, layout.
    auto level = [](int align, int width, int gap) {
        Bytes b;
        b.ansi("Arial", 32).u16(42).u32(0).u16(0).u16(0x0F).u16(30); // 44
        b.zeros(4);
        b.u16(200).u8(1).u16(0).u8(1).u16(100).u8(1).u32(0x3F800000).u8(1).u16(0).u8(1).u8(1); // 18
        for (int i = 0; i < 16; ++i)
            b.u8(i == 0 ? 3 : 1).u16(i == 0 ? 400 : 32000).u8(i == 0 ? 1 : 0);
        b.ansi("<", 16).ansi(">", 16).u8(1).u16(5).u16(2).u8(1).u8(0).u8(align + 1).u16(width).u16(gap);
        return b.b;
    };
    const std::pair<std::array<int, 3>, std::pair<int, int>> cases[] = {
        {{0, 80, -1}, {0, 80}}, {{1, 80, -1}, {40, 40}}, {{2, 80, -1}, {80, -1}},
        {{0, 80, 20}, {0, 80}}, {{2, 80, 20}, {60, 20}}, {{2, 80, 90}, {0, 90}},
    };
    for (const auto& [in, out] : cases) {
        std::vector<BYTE> all;
        for (int i = 0; i < 9; ++i) {
            auto one = level(in[0], in[1], in[2]);
            ASSERT_EQ(one.size(), GListLevel::LegacyRecordSize);
            all.insert(all.end(), one.begin(), one.end());
        }
        GListFormat f;
        qvwtest::LoadBytes(all, [&](CArchive& ar) { f.LoadLegacy(ar); });
        const GListLevel& l = f.Level(9);
        EXPECT_EQ(l.m_nNumberIndent, out.first) << in[0] << " " << in[1] << " " << in[2];
        EXPECT_EQ(l.m_nNumberGap, out.second) << in[0] << " " << in[1] << " " << in[2];
        EXPECT_EQ(l.m_chBullet, 42);
        EXPECT_EQ(l.m_nStart, 5);
        EXPECT_EQ(std::u16string(l.m_szPrefix), u"<");
        EXPECT_EQ(l.m_para.m_nLeftIndent.value, 200);
        EXPECT_EQ(l.m_para.m_tabs[0].kind, 2);
        EXPECT_EQ(l.m_para.m_tabs[0].pos, 400);
        EXPECT_EQ(std::u16string(l.m_font.m_szFaceName), u"Arial");
    }
}
