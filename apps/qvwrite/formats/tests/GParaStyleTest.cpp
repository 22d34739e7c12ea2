/*
 * Exercises a table of sixteen tab stops and the paragraph style that holds it: editing and
 * limiting stops, combining styles, the stored bytes and the description text. Two helpers turn
 * tables into plain lists of positions and back, so cases compare numbers. Lengths are hundredths
 * of a centimetre, so 127 is 1.27 cm or half an inch. The description tests replace the string
 * loader and change the shared options, and put both back at the end.
 */
#include "apps/qvwrite/formats/GParaStyle.h"

#include "ArchiveBytes.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "platform/mfc/CString.h"

#include <gtest/gtest.h>

#include <vector>

using qvwtest::Bytes;

namespace {

// Slots are listed in table order without sorting, so a comparison also checks that the table
// keeps its stops ordered.
std::vector<int> Positions(const TabStops& t)
{
    std::vector<int> out;
    for (const TabStop& s : t.m_stops)
        if (s.pos != TabStops::Free)
            out.push_back(s.pos);
    return out;
}

// Clear has to come first: a new TabStops already holds the sixteen defaults, which would mix with
// the given positions.
TabStops Table(std::initializer_list<int> positions)
{
    TabStops t;
    t.Clear();
    for (int p : positions)
        t.FindOrAdd(TabStop{0, SHORT(p), 1});
    return t;
}

} // namespace

TEST(TabStops, DefaultsEvery127UpTo2032)
{
    TabStops t;
    std::vector<int> expected;
    for (int p = 127; p <= 2032; p += 127)
        expected.push_back(p);
    EXPECT_EQ(Positions(t), expected);
    EXPECT_EQ(t.m_markers, (std::array<INT, 3>{-1, -1, -1}));
}

TEST(TabStops, ResetGivesTheDefaultsWhateverTheTableHeld)
{
    TabStops t = Table({100, 500});
    t[0].kind = 2;
    t[0].leader = 3;
    // Slot 15 is unused in this table; changing it too shows that Reset rewrites free slots as
    // well as used ones.
    t[15].kind = 3;
    t.m_markers = {1, 2, 3};
    t.Reset();
    EXPECT_EQ(t, TabStops());
    for (int i = 0; i < TabStops::Count; ++i)
        EXPECT_EQ(t[i], (TabStop{0, SHORT(127 * (i + 1)), 1, 0})) << i;
    EXPECT_EQ(t.m_markers, (std::array<INT, 3>{-1, -1, -1}));
}

TEST(TabStops, FindOrAddIntoFullTableReplacesTheLast)
{
    TabStops t;
    EXPECT_EQ(t.FindOrAdd(TabStop{0, 254, 1}), 1);
    // 254 was already there, so the table did not change; 300 is new and sorts in after 127 and
    // 254, hence index 2.
    EXPECT_EQ(t.FindOrAdd(TabStop{2, 300, 1}), 2);
    EXPECT_EQ(Positions(t).size(), 16u);
    EXPECT_EQ(Positions(t).back(), 1905) << "2032 was replaced";
}

TEST(TabStops, SetAtModes)
{
    struct Case {
        int mode, index, pos;
        std::vector<int> expected;
    };
    // Each case starts from 100, 200, 300, 400. Mode 2 adds the same change to the later stops:
    // index 1 going from 200 to 250 is +50, so 300 and 400 become 350 and 450; index 2 going from
    // 300 to 150 is -150, so 400 becomes 250.
    const Case cases[] = {
        {1, 0, 350, {200, 300, 350, 400}},  // keeps the others, moves into order
        {2, 1, 250, {100, 250, 350, 450}},  // carries the following stops
        {2, 2, 150, {100, 150, 250}},       // carried left past 200: that stop is deleted
        {3, 3, 250, {100, 200, 250}},       // moved alone over 300, which goes
        {3, 0, 350, {350, 400}},            // moved alone to the right over two stops
        {1, 1, 24001, {100, 300, 400}},     // beyond 24000: dropped
        {1, 1, -5, {100, 300, 400}},        // negative: dropped
    };
    for (const Case& c : cases) {
        TabStops t = Table({100, 200, 300, 400});
        t.SetAt(c.index, TabStop{0, SHORT(c.pos), 1}, c.mode);
        EXPECT_EQ(Positions(t), c.expected) << "mode " << c.mode << " index " << c.index << " to " << c.pos;
    }
}

TEST(TabStops, MostCommonInterval)
{
    EXPECT_EQ(Table({}).MostCommonInterval(), 127);
    EXPECT_EQ(Table({300}).MostCommonInterval(), 300);
    EXPECT_EQ(Table({100, 200, 300, 500}).MostCommonInterval(), 100);
    EXPECT_EQ(Table({100, 150, 300, 350}).MostCommonInterval(), 50) << "a tie goes to the first met";
}

TEST(TabStops, LimitAddsRightStopAndRefillsOldEdges)
{
    TabStops t;
    // The defaults below 1500 end at 1397, the eleventh; the right edge becomes a twelfth stop,
    // right-aligned (kind 2).
    t.Limit(0, 0, 1500);
    std::vector<int> expected;
    for (int p = 127; p < 1500; p += 127)
        expected.push_back(p);
    expected.push_back(1500);
    EXPECT_EQ(Positions(t), expected);
    EXPECT_EQ(t.m_stops[size_t(expected.size() - 1)].kind, 2);
    EXPECT_EQ(t.m_markers, (std::array<INT, 3>{0, 0, 1500}));

    // Moving the left edge in and out again: the stretch comes back.
    t.Limit(500, 500, 1500);
    EXPECT_EQ(Positions(t).front(), 508);
    t.Limit(0, 0, 1500);
    EXPECT_EQ(Positions(t).front(), 127);
    EXPECT_EQ(Positions(t).back(), 1500);
}

TEST(TabStops, FillFromChosenStop)
{
    TabStops t = Table({100, 900});
    // Steps of 200 from the stop at 100 give 300, 500, 700 and 900, the last meeting a stop
    // already there; the limits 50 and 1000 get stops too.
    t.FillFrom(0, 200, 50, 1000);
    EXPECT_EQ(Positions(t), (std::vector<int>{50, 100, 300, 500, 700, 900, 1000}));
}

TEST(GParaStyle, ConstructorsAndIntersect)
{
    GParaStyle full(0);
    EXPECT_EQ(full.m_nFirstIndent.value, 127);
    EXPECT_EQ(full.m_nAlign, 1);
    EXPECT_EQ(full.m_bLineSpacingDefined, 1);
    GParaStyle none(1);
    EXPECT_EQ(none.m_nLeftIndent.defined, 0);
    EXPECT_EQ(none.m_nAlign, 0);

    GParaStyle a(0), b(0);
    b.m_tabs[3].pos = 600;
    b.m_nLeftIndent.value = 10;
    b.m_nAlign = 3;
    // Only what both styles share stays defined. Alignment has no flag of its own, so a difference
    // there gives 0; tabs are compared slot by slot, so just slot 3 (508 against 600) is lost.
    a.Intersect(b);
    EXPECT_EQ(a.m_nLeftIndent.defined, 0);
    EXPECT_EQ(a.m_nRightIndent.defined, 1);
    EXPECT_EQ(a.m_nAlign, 0);
    for (int i = 0; i < TabStops::Count; ++i)
        EXPECT_EQ(a.m_tabs[i].defined, i == 3 ? 0 : 1) << i;
}

TEST(GParaStyle, MergeCopiesDefinedValuesAndTabs)
{
    GParaStyle target(0);
    GParaStyle change(1);
    change.m_nSpaceAfter = {40, 1};
    change.m_tabs.Clear();
    change.m_tabs.FindOrAdd(TabStop{2, 500, 1});
    // Tabs are replaced as a whole table, so the sixteen defaults give way to the one stop at 500;
    // fields undefined in the change keep the target's values.
    target.Merge(change);
    EXPECT_EQ(target.m_nSpaceAfter.value, 40);
    EXPECT_EQ(target.m_nFirstIndent.value, 127);
    EXPECT_EQ(target.m_nAlign, 1);
    EXPECT_EQ(Positions(target.m_tabs), std::vector<int>{500});
}

TEST(GParaStyle, StoredFormIs132BytesAndKeepsMarkers)
{
    GParaStyle p(SHORT(100), SHORT(-50), 1.5f);
    p.m_nAlign = 4;
    const auto bytes = qvwtest::StoreBytes([&](CArchive& ar) { p.Store(ar); });
    ASSERT_EQ(bytes.size(), GParaStyle::StoredSize);
    Bytes head;
    // A 16-bit value takes four bytes: low byte, high byte, defined flag, padding; -50 is stored
    // as 0xFFCE. The float 1.5 is compared by its bits, 0x3FC00000, and its flag takes another
    // four bytes.
    head.u16(100).u8(1).u8(0).u16(0).u8(1).u8(0).u16(SHORT(-50) & 0xFFFF).u8(1).u8(0).u32(0x3FC00000).u8(1).zeros(3);
    EXPECT_TRUE(std::equal(head.b.begin(), head.b.end(), bytes.begin()));
    EXPECT_EQ(bytes[32], 4);
    // Stops begin at byte 34 and take six bytes each, so sixteen of them reach byte 130 of the
    // 132.
    EXPECT_EQ(bytes[34], 0);        // first tab's kind
    EXPECT_EQ(bytes[36], 127);      // its position

    GParaStyle back(1);
    // Markers are not stored: these values must survive Load, and IsEqual must hold in spite of
    // them.
    back.m_tabs.m_markers = {1, 2, 3};
    qvwtest::LoadBytes(bytes, [&](CArchive& ar) { back.Load(ar); });
    EXPECT_TRUE(back.IsEqual(p));
    EXPECT_EQ(back.m_tabs.m_markers, (std::array<INT, 3>{1, 2, 3}));
}

// A stop's leader is stored in the byte after its kind, which files from before leaders leave 0;
// a value no leader has reads as none.
TEST(GParaStyle, StoredTabStopsKeepTheirLeader)
{
    GParaStyle p(0);
    p.m_tabs.Clear();
    p.m_tabs.FindOrAdd(TabStop{2, 900, 1, 1});
    p.m_tabs.FindOrAdd(TabStop{0, 300, 1, 0});
    auto bytes = qvwtest::StoreBytes([&](CArchive& ar) { p.Store(ar); });
    ASSERT_EQ(bytes.size(), GParaStyle::StoredSize);
    EXPECT_EQ(bytes[34], 0); // the stop at 300: left, no leader
    EXPECT_EQ(bytes[35], 0);
    EXPECT_EQ(bytes[40], 2); // the stop at 900: right, dots
    EXPECT_EQ(bytes[41], 1);
    GParaStyle back(1);
    qvwtest::LoadBytes(bytes, [&](CArchive& ar) { back.Load(ar); });
    EXPECT_EQ(back.m_tabs[0].leader, 0);
    EXPECT_EQ(back.m_tabs[1].leader, 1);
    EXPECT_EQ(back.m_tabs[1].pos, 900);

    bytes[41] = 0; // as older files store it
    bytes[35] = 77;
    // The same object is loaded again, so the leader 1 left from the first load must be
    // overwritten with 0, not kept.
    qvwtest::LoadBytes(bytes, [&](CArchive& ar) { back.Load(ar); });
    EXPECT_EQ(back.m_tabs[0].leader, 0);
    EXPECT_EQ(back.m_tabs[1].leader, 0);
    EXPECT_EQ(back.m_tabs[1].kind, 2);
}

TEST(GParaStyle, Describe)
{
    // Each string resource reads as # and its number, so the expected text shows which ids are
    // used, and in what order, in any language.
    qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) -> BOOL {
        const std::string d = std::to_string(id);
        out = u"#" + std::u16string(d.begin(), d.end());
        return TRUE;
    });
    CWOptions::ResetForTesting();
    GParaStyle p(0);
    p.m_nAlign = 2;
    // A negative right indent and an undefined space before are both left out, so three lengths
    // remain of the five that a full description lists.
    p.m_nRightIndent = {-5, 1};
    p.m_nSpaceBefore.defined = 0;
    CString s;
    p.Describe(s);
    qvmfc::SetStringLoader(nullptr);
    EXPECT_EQ(std::u16string(s.GetString()), u"#3814: #14889, #14892=1.27 cm, #14895=0 cm, #14885=0 cm");
}

// Lengths in a description follow the units option and are worked out in single precision, as
// every other length text in words is: 163.91 cm reads 64.532" (double precision gives 64.531").
TEST(GParaStyle, DescribedLengthsFollowTheUnitsInSinglePrecision)
{
    qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) -> BOOL {
        const std::string d = std::to_string(id);
        out = u"#" + std::u16string(d.begin(), d.end());
        return TRUE;
    });
    struct Case {
        INT units;
        SHORT leftIndent;
        const char16_t* text;
    };
    // 16391 / 254 is 64.531496, just under the rounding point 64.5315; single-precision steps
    // there are about 0.0000076, enough to tip it over. Id 14895 appears twice: for alignment 1,
    // then for the left indent.
    const Case cases[] = {
        {2, 16391, u"#3814: #14895, #14892=1.27 cm, #14895=163.91 cm, #14899=0 cm, #14886=0 cm, #14885=0 cm"},
        {0, 16391, u"#3814: #14895, #14892=0.5\", #14895=64.532\", #14899=0\", #14886=0\", #14885=0\""},
        {0, 254, u"#3814: #14895, #14892=0.5\", #14895=1\", #14899=0\", #14886=0\", #14885=0\""},
    };
    for (const Case& c : cases) {
        CWOptions::ResetForTesting();
        CWOptions::Get().m_nUnits = c.units;
        CWOptions::Get().m_bMetric = c.units != 0;
        GParaStyle p(0);
        p.m_nLeftIndent = {c.leftIndent, 1};
        CString s;
        p.Describe(s);
        EXPECT_EQ(std::u16string(s.GetString()), c.text) << c.units << " " << c.leftIndent;
    }
    qvmfc::SetStringLoader(nullptr);
    CWOptions::ResetForTesting();
}
