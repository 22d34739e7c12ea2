/*
 * Checks the small value types behind a show's settings: the slide range and named show, header
 * and footer flags, lists of colour schemes with their palettes, and the text of date fields. The
 * tests need no document; they set fields, call a method and compare the result. The show settings
 * are also copied out to a fixed-size CPShowInfo and back, which is where long names are cut.
 */
#include "apps/qvshow/doc/ShowSettings.h"
#include "apps/qvshow/doc/Settings.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

TEST(SlideShowSettings, ExportAndRange)
{
    CPSlideShowSettings s;
    CPShowInfo info;
    // A stray value shows that exporting overwrites the field and does not merge into it.
    info.options = 99;
    s.ExportShowInfo(info);
    EXPECT_EQ(info.options, 0);
    EXPECT_EQ(info.penColor, 0u);

    // Setting a range must clear this bit, so it is switched on first.
    s.options |= 0x08;
    s.SetSlideRange(2, 4);
    EXPECT_FALSE(s.IsAllSlides());
    EXPECT_EQ(s.options & 0x08, 0);
    // The name's array has 32 places, so 31 characters and the closing zero just fill it; the 40
    // characters below are cut to 31.
    s.namedShow = std::u16string(31, u'n');
    s.ExportShowInfo(info);
    EXPECT_EQ(info.firstSlide, 2);
    EXPECT_EQ(std::u16string(info.namedShow), s.namedShow);
    EXPECT_EQ(info.namedShow[31], u'\0');
    s.namedShow = std::u16string(40, u'x');
    s.ExportShowInfo(info);
    EXPECT_EQ(std::u16string(info.namedShow).size(), 31u);
    CPSlideShowSettings back;
    back.ImportShowInfo(info);
    EXPECT_EQ(back.namedShow, std::u16string(31, u'x'));
    s.ShowAllSlides();
    EXPECT_TRUE(s.IsAllSlides());

    s.AddCustomShow({u"short", {3, 1}});
    ASSERT_TRUE(s.GetCustomShow(0));
    // A custom show keeps its slides in the order given, 3 before 1, and an index outside the list
    // gives null.
    EXPECT_EQ(s.GetCustomShow(0)->slides, (std::vector<DWORD>{3, 1}));
    EXPECT_FALSE(s.GetCustomShow(1));
    EXPECT_FALSE(s.GetCustomShow(-1));
}

TEST(HeaderFooter, FlagTests)
{
    CPHeaderFooterSettings h;
    EXPECT_EQ(h.value, -1);
    h.userDate = u"1 May";
    // Bit 0x01 alone gives no text even though a user date is stored; adding 0x04 selects that
    // date, and 0x02 today's date instead.
    h.flags = 0x01;
    EXPECT_EQ(h.GetDateText(), u"");
    h.flags = 0x05;
    EXPECT_EQ(h.GetDateText(), u"1 May");
    EXPECT_TRUE(h.IsUserDate());
    EXPECT_FALSE(h.IsTodaysDate());
    h.flags = 0x03 | 0x08 | 0x20;
    EXPECT_TRUE(h.IsTodaysDate());
    EXPECT_TRUE(h.ShowsSlideNumber());
    EXPECT_TRUE(h.ShowsFooter());
    EXPECT_FALSE(h.ShowsHeader());
}

TEST(ColorSchemes, ListAndPalette)
{
    CPColorSchemes list;
    auto a = std::make_unique<CPColorScheme>();
    a->SetColor(0, 0x00FF00);
    // Copied before the scheme is moved into the list, since a is null afterwards.
    CPColorScheme probe = *a;
    // Add answers 1 for the first scheme although its index is 0, so the result is not an index to
    // use with GetAt.
    EXPECT_EQ(list.Add(std::move(a)), 1);
    EXPECT_EQ(list.Find(probe), 0);
    EXPECT_EQ(list.GetAt(1), nullptr);
    // The copy holds schemes of its own, so emptying the first list leaves it untouched; removing
    // at an index out of range does nothing.
    CPColorSchemes copy(list);
    list.RemoveAt(5);
    list.RemoveAt(0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(copy.GetCount(), 1);
    // Assigning a list to itself must not clear it before copying.
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 1);
    CPPalette p = CreateSchemePalette(probe);
    EXPECT_EQ(p.version, 0x300);
    ASSERT_EQ(p.entries.size(), 8u);
    EXPECT_EQ(p.entries[0][1], 0xFF);
    // GDI palettes: two made at once keep their own entries.
    CPColorScheme other;
    // Each palette gets a colour where the other has none, entry 0 in one and entry 7 in the
    // other, so shared storage would show up.
    other.SetColor(7, RGB(1, 2, 3));
    HPALETTE first = probe.CreatePalette();
    HPALETTE second = other.CreatePalette();
    ASSERT_TRUE(first && second);
    PALETTEENTRY entries[8] = {};
    ASSERT_EQ(GetPaletteEntries(first, 0, 8, entries), 8u);
    EXPECT_EQ(entries[0].peGreen, 0xFF);
    EXPECT_EQ(entries[7].peRed, 0);
    ASSERT_EQ(GetPaletteEntries(second, 0, 8, entries), 8u);
    EXPECT_EQ(entries[0].peGreen, 0);
    EXPECT_EQ(entries[7].peRed, 1);
    EXPECT_EQ(entries[7].peBlue, 3);
    EXPECT_EQ(entries[7].peFlags, 0);
    DeleteObject(first);
    DeleteObject(second);
}

// A date field shows the format its index names, by PowerPoint's list: a .ppt field's index
// counts from 100, a package's datetime<n> from 1 (all of them printed the month, day and year).
TEST(DateField, EachFormatIndexShowsItsFormat)
{
    // SYSTEMTIME counts months from 1 and weekdays from Sunday as 0, so 4 is Thursday. The hour 13
    // tells 24-hour from 12-hour formats, and the one-digit minute and second show the padding.
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 12, t.wDay = 31, t.wDayOfWeek = 4, t.wHour = 13, t.wMinute = 5, t.wSecond = 7;
    // Index 1 matches 100, 2 matches 101 and 13 matches 112. Indexes outside both ranges (0, -1
    // and 113) fall back to a short date with a two-digit year. In 105 and 106 the 26 is the year,
    // not the day.
    const struct {
        int format;
        const char16_t* shown;
    } cases[] = {
        {100, u"12/31/2026"},
        {101, u"Thursday, December 31, 2026"},
        {102, u"31 December 2026"},
        {103, u"December 31, 2026"},
        {104, u"31-Dec-26"},
        {105, u"December 26"},
        {106, u"Dec-26"},
        {107, u"12/31/2026 1:05 PM"},
        {108, u"12/31/2026 1:05:07 PM"},
        {109, u"13:05"},
        {110, u"13:05:07"},
        {111, u"1:05 PM"},
        {112, u"1:05:07 PM"},
        {1, u"12/31/2026"},
        {2, u"Thursday, December 31, 2026"},
        {13, u"1:05:07 PM"},
        {0, u"12/31/26"},
        {-1, u"12/31/26"},
        {113, u"12/31/26"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateFieldText(c.format, t), c.shown) << c.format;
}
