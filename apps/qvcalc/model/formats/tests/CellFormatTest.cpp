#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/CellFormat.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

#include <array>

using calctest::FormatTables;

namespace {

CSCellFormat Bold(bool on = true)
{
    CSCellFormat f;
    f.SetBold(on);
    return f;
}

CSCellFormat Colour(int text)
{
    CSCellFormat f;
    f.SetTextColor(text);
    return f;
}

} // namespace

TEST(CellFormatRecord, ArchiveFormRoundTrips)
{
    FormatTables tables;
    CSCellFormat f;
    f.flags = CSCF_FONT | CSCF_BOLD | CSCF_TEXTCOLOR | CSCF_NOFILL;
    f.fontIndex = -2;
    f.size = 11;
    f.charSet = 1;
    f.SetBold(true);
    f.SetTextColor(53); // 0b110101: low nibble 5 in the style byte, high bits in the extra byte
    f.reservedA = 0xAA;
    f.reservedB = 0xBB;
    f.SetBottomBorder(10);
    f.SetHAlign(2);
    auto bytes = calctest::Store([&](CArchive& ar) { f.WriteTo(ar); });
    EXPECT_EQ(calctest::Hex(bytes), "89100280" "FEFF0B015100AABB" "00000002" "0238");
    CSCellFormat back;
    calctest::Load(bytes, [&](CArchive& ar) { back.ReadFrom(ar); });
    EXPECT_EQ(back.GetTextColor(), 53);
    EXPECT_EQ(calctest::Store([&](CArchive& ar) { back.WriteTo(ar); }), bytes);
}

// The twentieths of a size between whole points travel in the first reserved byte of the
// 18-byte form; a record without them keeps its reserved byte as it was, and a reserved byte
// that cannot be twentieths (or stands beside no size) stays the reserved byte.
TEST(CellFormatRecord, SizeTwentiethsTravelInTheFirstReservedByte)
{
    FormatTables tables;
    const struct {
        DWORD flags;
        BYTE size, twentieths, reservedA;
        const char* byte10;
        int twipsBack;
        BYTE reservedBack;
    } cases[] = {
        {CSCF_SIZE, 10, 10, 0, "0A", 210, 0},
        {CSCF_SIZE, 8, 19, 0, "13", 179, 0},
        {CSCF_SIZE, 11, 0, 0, "00", 220, 0},
        {CSCF_SIZE, 11, 0, 0xAA, "AA", 220, 0xAA},
        {CSCF_SIZE, 12, 5, 0xAA, "05", 245, 0},
        {CSCF_BOLD, 12, 5, 7, "07", 240, 7},
        {CSCF_SIZE, 0, 5, 0, "00", 0, 0},
    };
    for (const auto& c : cases) {
        CSCellFormat f;
        f.flags = c.flags;
        f.size = c.size;
        f.sizeTwentieths = c.twentieths;
        f.reservedA = c.reservedA;
        const auto bytes = calctest::Store([&](CArchive& ar) { f.WriteTo(ar); });
        ASSERT_EQ(bytes.size(), CSCellFormat::kArchiveSize);
        EXPECT_EQ(calctest::Hex(bytes).substr(20, 2), c.byte10) << int(c.size) << "." << int(c.twentieths);
        CSCellFormat back;
        calctest::Load(bytes, [&](CArchive& ar) { back.ReadFrom(ar); });
        EXPECT_EQ(back.IsSet(CSCF_SIZE) ? back.SizeTwips() : back.size * 20 + back.sizeTwentieths, c.twipsBack)
            << int(c.size) << "." << int(c.twentieths);
        EXPECT_EQ(back.reservedA, c.reservedBack) << int(c.size) << "." << int(c.twentieths);
    }
}

TEST(CellFormatRecord, ArchiveErrors)
{
    CSCellFormat f;
    auto bytes = calctest::Store([&](CArchive& ar) { f.WriteTo(ar); });
    bytes.pop_back();
    EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Load(bytes, [&](CArchive& ar) { f.ReadFrom(ar); }); }),
              CArchiveException::endOfFile);
    EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Load(bytes, [&](CArchive& ar) { f.WriteTo(ar); }); }),
              CArchiveException::readOnly);
    EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Store([&](CArchive& ar) { f.ReadFrom(ar); }); }),
              CArchiveException::writeOnly);
}

TEST(CellFormatRecord, Equality)
{
    FormatTables tables;
    CSCellFormat a = Bold(), b = Bold();
    b.reservedA = 7;
    EXPECT_TRUE(CSCellFormat::IsEqual(a, b));
    // The extra byte counts whole, even for a side whose style is not set.
    b.extra = 1;
    EXPECT_FALSE(CSCellFormat::IsEqual(a, b));
    // Backgrounds compare by the colour the palette gives: entries 15 and 55 are both white.
    ASSERT_EQ(PaletteIndexToRGB(15), PaletteIndexToRGB(55));
    CSCellFormat w1, w2;
    w1.SetBackground(15);
    w2.SetBackground(55);
    EXPECT_TRUE(CSCellFormat::IsEqual(w1, w2));
    w2.SetBackground(54);
    EXPECT_FALSE(CSCellFormat::IsEqual(w1, w2));
    // A value without its attribute bit does not count.
    CSCellFormat s1, s2;
    s1.style = 1;
    EXPECT_TRUE(CSCellFormat::IsEqual(s1, s2));
}

TEST(CellFormatTable, InternsOnceAndFallsBackToEntryZero)
{
    FormatTables tables;
    CSCellFormatTable& t = tables.records;
    ASSERT_EQ(t.GetSize(), 1);
    CSCellFormat a = Bold();
    a.reservedA = 1;
    CSCellFormat b = Bold();
    b.reservedA = 2;
    EXPECT_EQ(t.FindOrAdd(a), 1);
    EXPECT_EQ(t.FindOrAdd(b), 1);
    EXPECT_EQ(t.GetAt(1).reservedA, 1); // the first interned keeps its reserved bytes
    CSCellFormat w1, w2;
    w1.SetBackground(15);
    w2.SetBackground(55);
    EXPECT_EQ(t.FindOrAdd(w1), 2);
    EXPECT_EQ(t.FindOrAdd(w2), 2);
    EXPECT_EQ(t.Find(Bold(false)), -1);
    for (int index : {-5, t.GetSize(), 1000})
        EXPECT_FALSE(t.GetAt(index).HasAttributes()) << index;
}

// Cells in a row mostly take the record the one before took, and a run that changes takes
// each record's own entry: whatever came just before, an equal record finds the entry Find
// answers, and a record that differs in one value or in its want of a fill gets its own.
TEST(CellFormatTable, ARunOfChangingRecordsFindsEachRecordsOwnEntry)
{
    FormatTables tables;
    CSCellFormatTable& t = tables.records;
    CSCellFormat wrapped;
    wrapped.SetWrap(true);
    CSCellFormat unfilled = Bold();
    unfilled.flags |= CSCF_NOFILL;
    const CSCellFormat records[] = {Bold(), Colour(3), Bold(false), wrapped, unfilled, CSCellFormat()};
    const int expected[] = {1, 2, 3, 4, 5, 0};
    const int run[] = {0, 0, 1, 0, 1, 1, 2, 0, 3, 3, 4, 0, 4, 5, 1, 5, 5, 2, 4, 3};
    for (int k : run) {
        SCOPED_TRACE(k);
        const int found = t.FindOrAdd(records[k]);
        EXPECT_EQ(found, expected[k]);
        EXPECT_EQ(t.Find(records[k]), found);
    }
    EXPECT_EQ(t.GetSize(), 6);
    // A copy of the table answers as the table does.
    CSCellFormatTable copy(t);
    for (int k : {5, 2, 2, 0, 4, 1})
        EXPECT_EQ(copy.FindOrAdd(records[k]), expected[k]) << k;
    EXPECT_EQ(copy.GetSize(), 6);
}

TEST(CellFormatTable, ScopeRestoresPreviousTablesOnThrow)
{
    CSCellFormatTable* before = CSCellFormatTable::Current();
    CCNumberFormatTable* numbers = CCNumberFormatTable::NumFormats;
    try {
        FormatTables tables;
        EXPECT_EQ(CSCellFormatTable::Current(), &tables.records);
        EXPECT_EQ(CCCellFormatTable::CCellFormats, &tables.cellFormats);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(CSCellFormatTable::Current(), before);
    EXPECT_EQ(CCNumberFormatTable::NumFormats, numbers);
}

// One row: the operation applied to (this, other, base) and the record it leaves.
TEST(CellFormatRecord, MergeRules)
{
    FormatTables tables;
    CSCellFormat none;
    CSCellFormat italic;
    italic.SetItalic(true);
    CSCellFormat boldItalic = Bold();
    boldItalic.SetItalic(true);
    CSCellFormat noFill = Bold();
    noFill.flags |= CSCF_NOFILL | CSCF_CUSTOMSIZE;
    CSCellFormat dbl;
    dbl.SetLeftBorder(9);
    CSCellFormat single;
    single.SetLeftBorder(1);
    single.extra = 0;

    CSCellFormat wrapMarked = italic;
    wrapMarked.flags = 0;
    wrapMarked.SetWrap(true);
    wrapMarked.SetSpellMark(true);
    CSCellFormat wrapOnly;
    wrapOnly.SetWrap(true);
    CSCellFormat unwrapped;
    unwrapped.SetWrap(false);

    enum Op { MERGE, DIFFERENCE, CONFLICTS, CLEAR, COMMONS };
    struct Case {
        const char* name;
        Op op;
        CSCellFormat self, other, base;
        DWORD flags;       // flag word afterwards
        BYTE extra;        // extra byte afterwards
        DWORD conflicts;   // for CONFLICTS
    };
    const Case cases[] = {
        {"merge of nothing changes nothing", MERGE, Bold(), none, none, CSCF_BOLD, 0, 0},
        {"merge into empty copies markers", MERGE, none, noFill, none, CSCF_BOLD | CSCF_NOFILL | CSCF_CUSTOMSIZE, 0, 0},
        {"merge into non-empty drops markers", MERGE, italic, noFill, none, CSCF_BOLD | CSCF_ITALIC, 0, 0},
        {"merge brings the double line", MERGE, italic, dbl, none, CSCF_ITALIC | CSCF_LEFTSTYLE, 1, 0},
        {"merge of single line clears it", MERGE, [&] { auto f = dbl; f.SetItalic(true); return f; }(), single,
         none, CSCF_ITALIC | CSCF_LEFTSTYLE, 0, 0},
        {"inherited value is not stored", DIFFERENCE, italic, Bold(), Bold(), CSCF_ITALIC, 0, 0},
        {"different value is stored", DIFFERENCE, italic, Bold(), Bold(false), CSCF_ITALIC | CSCF_BOLD, 0, 0},
        {"empty cell and base copy", DIFFERENCE, none, dbl, none, CSCF_LEFTSTYLE, 1, 0},
        {"double line already inherited", DIFFERENCE, italic, dbl, dbl, CSCF_ITALIC, 0, 0},
        // The style equals the inherited one, yet the double line is not inherited.
        {"double line over a single base", DIFFERENCE, italic, dbl, single, CSCF_ITALIC, 1, 0},
        {"conflict keeps first value", CONFLICTS, Bold(), Bold(false), none, CSCF_BOLD, 0, CSCF_BOLD},
        {"agreement adds no conflict", CONFLICTS, Bold(), boldItalic, none, CSCF_BOLD | CSCF_ITALIC, 0, 0},
        {"clear matching", CLEAR, boldItalic, Bold(), none, CSCF_ITALIC, 0, 0},
        {"clear keeps different value", CLEAR, boldItalic, Bold(false), none, CSCF_BOLD | CSCF_ITALIC, 0, 0},
        {"clear drops other's double lines", CLEAR, dbl, dbl, none, 0, 0, 0},
        // The attributes at the top of the word are reached as those at its foot are.
        {"merge brings wrap and the spelling mark", MERGE, italic, wrapMarked, none,
         CSCF_ITALIC | CSCF_WRAP | CSCF_SPELLMARK, 0, 0},
        {"a differing mark is stored, an inherited wrap is not", DIFFERENCE, italic, wrapMarked, wrapOnly,
         CSCF_ITALIC | CSCF_SPELLMARK, 0, 0},
        {"a wrap on an unwrapped base is stored", DIFFERENCE, italic, wrapMarked, unwrapped,
         CSCF_ITALIC | CSCF_WRAP | CSCF_SPELLMARK, 0, 0},
        {"conflict on the top attribute", CONFLICTS, wrapMarked, [] { CSCellFormat f; f.SetSpellMark(false); return f; }(),
         none, CSCF_WRAP | CSCF_SPELLMARK, 0, CSCF_SPELLMARK},
        {"commons of agreeing and differing", COMMONS, none, boldItalic,
         [] { auto f = Bold(); f.SetItalic(false); return f; }(), CSCF_BOLD, 0, 0},
    };
    for (const Case& c : cases) {
        CSCellFormat f = c.self;
        DWORD conflicts = 0;
        switch (c.op) {
        case MERGE:
            f.Merge(c.other);
            break;
        case DIFFERENCE:
            f.MergeDifference(c.other, c.base);
            break;
        case CONFLICTS:
            f.MergeWithConflicts(c.other, conflicts);
            break;
        case CLEAR:
            f.ClearMatching(c.other);
            break;
        case COMMONS:
            f.ExtractCommons(c.other, c.base);
            break;
        }
        EXPECT_EQ(f.flags, c.flags) << c.name;
        EXPECT_EQ(f.extra, c.extra) << c.name;
        EXPECT_EQ(conflicts, c.conflicts) << c.name;
    }
    // The background is stored as the nearest entry to the colour: entry 55 becomes 15.
    CSCellFormat bg = italic;
    CSCellFormat white;
    white.SetBackground(55);
    bg.Merge(white);
    EXPECT_EQ(bg.background, 15);
}

// A background copied into a record is the current palette's entry nearest its colour, found
// once an entry and palette: a read merges a format into every cell it places, and searching the
// palette for each took a tenth of an .xls read.
TEST(CellFormatRecord, CopiedBackgroundsSearchThePaletteOnceAnEntry)
{
    FormatTables tables;
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour palette" : "grey palette");
        SelectAppPalette(colour);
        std::array<BYTE, 56> nearest{};
        for (int index = 0; index < 56; ++index)
            nearest[size_t(index)] = NearestAppPaletteIndex(PaletteIndexToRGB(index));
        const long before = AppPaletteSearchesForTesting();
        for (int round = 0; round < 20; ++round)
            for (int index = 0; index < 56; ++index) {
                CSCellFormat with;
                with.SetBackground(BYTE(index));
                CSCellFormat merged = Bold();
                merged.Merge(with);
                EXPECT_EQ(merged.background, nearest[size_t(index)]) << index;
                CSCellFormat difference = Bold();
                difference.MergeDifference(with, Bold());
                EXPECT_EQ(difference.background, nearest[size_t(index)]) << index;
            }
        EXPECT_LE(AppPaletteSearchesForTesting() - before, 56);
    }
    SelectAppPalette(true);
}

TEST(CellFormatRecord, TextColourSurvivesEveryOperation)
{
    FormatTables tables;
    CSCellFormat c21 = Colour(21);
    auto check = [](const CSCellFormat& f, const char* what) {
        EXPECT_TRUE(f.IsSet(CSCF_TEXTCOLOR)) << what;
        EXPECT_EQ(f.GetTextColor(), 21) << what;
    };
    CSCellFormat f = Bold();
    f.Merge(c21);
    check(f, "Merge");
    f = Bold();
    f.MergeMatchingPalette(c21);
    check(f, "MergeMatchingPalette");
    f = Bold();
    f.MergeDifference(c21, Bold());
    check(f, "MergeDifference");
    f = Bold();
    DWORD conflicts = 0;
    f.MergeWithConflicts(c21, conflicts);
    check(f, "MergeWithConflicts");
    f.ClearMatching(Bold());
    check(f, "ClearMatching");
    CSCellFormat g;
    g.ExtractCommons(f, c21);
    check(g, "ExtractCommons");
}

TEST(CellFormatRecord, BorderSetters)
{
    CSCellFormat f;
    f.SetLeftBorder(9);
    EXPECT_EQ(f.GetBorderStyle(0), 1);
    EXPECT_TRUE(f.IsDoubleLine(0));
    f.SetLeftBorder(1);
    EXPECT_TRUE(f.IsDoubleLine(0));
    f.SetBottomBorder(15);
    EXPECT_EQ(f.borders, 0x07000001u);
    EXPECT_EQ(f.extra, 0x9);
    EXPECT_EQ(f.flags, DWORD(CSCF_LEFTSTYLE | CSCF_BOTTOMSTYLE));
}

TEST(CellFormatRecord, DefaultsSetEveryAttribute)
{
    FormatTables tables;
    CSCellFormat f;
    f.flags = 0x00400000; // an unused bit stays
    f.extra = 0xFF;
    f.SetDefaults();
    EXPECT_EQ(f.flags, 0x005FFFFFu);
    EXPECT_EQ(f.borders, 0x80808080u);
    EXPECT_EQ(f.size, 11);
    EXPECT_EQ(f.GetVAlign(), 2);
    EXPECT_EQ(f.extra & 0x0F, 0);
    EXPECT_EQ(PaletteIndexToRGB(f.background), RGB(255, 255, 255));
}

TEST(AppPalette, ColoursAndGreys)
{
    EXPECT_EQ(PaletteIndexToRGB(16), RGB(0, 0, 0));
    EXPECT_EQ(PaletteIndexToRGB(17), RGB(0x99, 0x33, 0x00));
    EXPECT_EQ(PaletteIndexToRGB(55), RGB(255, 255, 255));
    EXPECT_EQ(GreyOfRGB(RGB(255, 0, 0)), RGB(54, 54, 54));
    EXPECT_EQ(GreyOfRGB(RGB(0, 255, 0)), RGB(182, 182, 182));
    SelectAppPalette(false);
    EXPECT_EQ(PaletteIndexToRGB(18), GreyOfRGB(RGB(0x33, 0x33, 0x00)));
    SelectAppPalette(true);
    EXPECT_EQ(NearestAppPaletteIndex(RGB(0xFF, 0x66, 0x01)), 25);
}

// The twentieths beyond the whole points are part of the size: records of 8 and 8.5 points are
// not one, a merge or the table's interning keeps them, and sizes are kept within 1-255 points.
TEST(CellFormatRecord, SizesBetweenWholePointsAreTheSizes)
{
    FormatTables tables;
    CSCellFormat eight, half;
    eight.SetSizeTwips(160);
    half.SetSizeTwips(170);
    EXPECT_EQ(half.size, 8);
    EXPECT_EQ(half.SizeTwips(), 170);
    EXPECT_FALSE(CSCellFormat::IsEqual(eight, half));
    EXPECT_FALSE(CSCellFormat::SameFont(eight, half));
    CSCellFormat merged = Bold();
    merged.Merge(half);
    EXPECT_EQ(merged.SizeTwips(), 170);
    merged.Merge(eight);
    EXPECT_EQ(merged.SizeTwips(), 160);
    CSCellFormatTable& t = tables.records;
    const int a = t.FindOrAdd(eight), b = t.FindOrAdd(half);
    EXPECT_NE(a, b);
    EXPECT_EQ(t.GetAt(b).SizeTwips(), 170);
    const struct {
        double points;
        int twips;
    } cases[] = {{8.5, 170}, {11.25, 225}, {8.33, 167}, {0.5, 20}, {300, 5100}, {-1, 20}};
    for (const auto& c : cases) {
        CSCellFormat f;
        f.SetSizeTwips(CSCellFormat::PointsToTwips(c.points));
        EXPECT_EQ(f.SizeTwips(), c.twips) << c.points;
        EXPECT_TRUE(f.IsSet(CSCF_SIZE));
    }
    // The archive form keeps the twentieths too.
    BYTE stored[CSCellFormat::kArchiveSize];
    half.Store(stored);
    CSCellFormat back;
    back.Load(stored);
    EXPECT_EQ(back.SizeTwips(), 170);
}
