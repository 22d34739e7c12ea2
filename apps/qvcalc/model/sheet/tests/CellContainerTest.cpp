#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/NoteTable.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>

using calctest::FormatTables;

namespace {

void Enter(CSCellContainer& s, BYTE col, WORD row, const char16_t* text)
{
    ASSERT_TRUE(s.GetOrCreateCell(row, col)->SetText(*s.ctx(), text));
}

double Number(CSCellContainer& s, BYTE col, WORD row)
{
    CSCell* cell = s.FindCell(row, col);
    return cell && cell->GetValue().IsNumber() ? cell->GetValue().GetDouble() : -1;
}

} // namespace

TEST(CellStorage, HashTableGrowsWithTheCellCountPast65536Buckets)
{
    FormatTables tables;
    CSCellContainer s;
    EXPECT_EQ(s.GetBucketCount(), 8192);
    int made = 0;
    auto make = [&](int upTo) {
        for (; made < upTo; ++made)
            s.GetOrCreateCell(WORD(made / 256), BYTE(made % 256));
    };
    make(8191);
    EXPECT_EQ(s.GetBucketCount(), 8192);
    make(8192);
    EXPECT_EQ(s.GetBucketCount(), 16384);
    make(65535);
    EXPECT_EQ(s.GetBucketCount(), 65536);
    // A long sheet keeps growing the table (chains stay short past 65,536 cells).
    make(65537);
    EXPECT_EQ(s.GetBucketCount(), 131072);
    EXPECT_EQ(s.GetCellCount(), 65537u);
    // Every cell is still found after the rehashing.
    for (int i = 0; i < 65537; i += 97)
        ASSERT_NE(s.FindCell(WORD(i / 256), BYTE(i % 256)), nullptr) << i;
    EXPECT_EQ(s.GetRowCount(10), 256);
    EXPECT_EQ(s.GetColumnCount(0), 257);
}

TEST(CellStorage, EveryPositionOfAFullTableHasABucketOfItsOwn)
{
    // 2^24 buckets hold each (row, column) alone: a column of 65,536 rows and a row of 256
    // columns land in distinct buckets at the largest size as at 2^17.
    FormatTables tables;
    CSCellContainer s;
    s.Init(24, 8, 16);
    ASSERT_EQ(s.GetBucketCount(), 1 << 24);
    for (int row = 0; row < 65536; row += 251)
        for (int col = 0; col < 256; col += 17)
            s.GetOrCreateCell(WORD(row), BYTE(col));
    EXPECT_EQ(s.LongestChainForTesting(), 1);
    for (int row = 0; row < 65536; row += 251)
        for (int col = 0; col < 256; col += 17)
            ASSERT_NE(s.FindCell(WORD(row), BYTE(col)), nullptr) << row << "," << col;
    EXPECT_EQ(s.FindCell(1, 0), nullptr);
}

TEST(CellStorage, ALongSheetOfFewColumnsKeepsShortChains)
{
    // 62,500 rows of 16 columns grow the table to 2^20 buckets; the row's top bits above the
    // low 16 keep the cells apart (they once shared chains of 16).
    FormatTables tables;
    CSCellContainer s;
    for (int row = 0; row < 62500; ++row)
        for (int col = 0; col < 16; ++col)
            s.GetOrCreateCell(WORD(row), BYTE(col));
    EXPECT_EQ(s.GetBucketCount(), 1 << 20);
    EXPECT_EQ(s.LongestChainForTesting(), 1);
    EXPECT_NE(s.FindCell(62499, 15), nullptr);
}

TEST(CellStorage, SheetsOfManyShapesKeepChainsOfOnePast65536Cells)
{
    // Long and narrow, short and wide: the bits above the low 16 separate the cells the low
    // part puts together (the row's top bits alone had chains of 2 to 8 in all but the first).
    const struct {
        int rows, cols;
    } shapes[] = {{62500, 16}, {25000, 16}, {6250, 16}, {65536, 3}, {40000, 8}, {16000, 128}, {2000, 256}, {1000, 200}};
    FormatTables tables;
    for (const auto& shape : shapes) {
        CSCellContainer s;
        for (int row = 0; row < shape.rows; ++row)
            for (int col = 0; col < shape.cols; ++col)
                s.GetOrCreateCell(WORD(row), BYTE(col));
        EXPECT_EQ(s.LongestChainForTesting(), 1) << shape.rows << " x " << shape.cols;
        EXPECT_NE(s.FindCell(WORD(shape.rows - 1), BYTE(shape.cols - 1)), nullptr);
    }
}

TEST(CellStorage, GrowingPastRemovedCellsKeepsEveryCellOnce)
{
    // The table grows from the nodes' blocks: places left by removed cells and a cell on its
    // way to another position are not in it afterwards.
    FormatTables tables;
    CSCellContainer s;
    for (int i = 0; i < 8000; ++i)
        s.GetOrCreateCell(WORD(i / 16), BYTE(i % 16));
    for (int i = 0; i < 8000; i += 3)
        s.DeleteCell(BYTE(i % 16), WORD(i / 16));
    s.MoveCell(1, 0, 200, 9000, FALSE);
    const int before = s.GetBucketCount();
    for (int i = 8000; i < 40000; ++i)
        s.GetOrCreateCell(WORD(i / 16), BYTE(i % 16));
    EXPECT_GT(s.GetBucketCount(), before);
    DWORD found = 0;
    for (int i = 0; i < 40000; ++i) {
        CSCell* cell = s.FindCell(WORD(i / 16), BYTE(i % 16));
        const bool present = i == 1 ? false : i >= 8000 || i % 3 != 0;
        ASSERT_EQ(cell != nullptr, present) << i;
        if (cell) {
            EXPECT_EQ(cell->GetRow(), WORD(i / 16));
            EXPECT_EQ(cell->GetCol(), BYTE(i % 16));
            ++found;
        }
    }
    ASSERT_NE(s.FindCell(9000, 200), nullptr);
    EXPECT_EQ(s.FindCell(9000, 200)->GetRow(), 9000);
    EXPECT_EQ(found + 1, s.GetCellCount());
}

TEST(CellStorage, NodesFreedInOneBlockServeCellsLinkedWithOthersOfLaterBlocks)
{
    // Chains link nodes by their number: a freed node of the first block, used again for a
    // new cell, shares chains with nodes of later blocks, and unlinking any of them (a removal,
    // a move) leaves the others found.
    FormatTables tables;
    CSCellContainer s;
    std::set<std::pair<int, int>> held; // (row, column)
    for (int i = 0; i < 5000; ++i) {
        s.GetOrCreateCell(WORD(i / 20), BYTE(i % 20));
        held.insert({i / 20, i % 20});
    }
    for (int i = 0; i < 1024; i += 2) {
        s.DeleteCell(BYTE(i % 20), WORD(i / 20));
        held.erase({i / 20, i % 20});
    }
    for (int i = 0; i < 512; ++i) {
        s.GetOrCreateCell(WORD(300 + i / 40), BYTE(100 + i % 40));
        held.insert({300 + i / 40, 100 + i % 40});
    }
    for (int i = 0; i < 150; ++i) {
        const int row = 2000 + i, col = 3;
        s.MoveCell(BYTE(i % 20), WORD(100 + i), BYTE(col), WORD(row), FALSE);
        held.erase({100 + i, i % 20});
        held.insert({row, col});
    }
    EXPECT_EQ(s.GetCellCount(), DWORD(held.size()));
    for (int row = 0; row < 2300; ++row)
        for (int col = 0; col < 140; ++col) {
            const CSCell* cell = s.FindCell(WORD(row), BYTE(col));
            ASSERT_EQ(cell != nullptr, held.count({row, col}) == 1) << row << "," << col;
            if (cell) {
                EXPECT_EQ(cell->GetRow(), WORD(row));
                EXPECT_EQ(cell->GetCol(), BYTE(col));
            }
        }
    EXPECT_LE(s.LongestChainForTesting(), 4);
}

TEST(CellStorage, CountersGrowByDoubling)
{
    FormatTables tables;
    CSCellContainer s;
    EXPECT_EQ(s.GetRowCounterSize(), 128);
    EXPECT_EQ(s.GetColumnCounterSize(), 32);
    s.GetOrCreateCell(128, 0);
    EXPECT_EQ(s.GetRowCounterSize(), 256);
    s.GetOrCreateCell(40000, 0);
    EXPECT_EQ(s.GetRowCounterSize(), 65536);
    s.GetOrCreateCell(0, 200);
    EXPECT_EQ(s.GetColumnCounterSize(), 256);
    EXPECT_EQ(s.GetRowCount(70000), 0);
}

TEST(CellStorage, LookupCreationAndHighestUsed)
{
    FormatTables tables;
    CSCellContainer s;
    EXPECT_EQ(s.FindCell(5, 5), nullptr);
    EXPECT_EQ(s.GetCellCount(), 0u);
    CSCell* a = s.GetOrCreateCell(5, 5);
    EXPECT_EQ(s.GetOrCreateCell(5, 5), a);
    EXPECT_EQ(s.GetCellCount(), 1u);
    s.GetOrCreateCell(2, 1);
    s.GetOrCreateCell(9, 3);
    int col = 0, row = 0;
    s.GetLastCell(col, row);
    EXPECT_EQ(row, 9);
    EXPECT_EQ(col, 5);
    s.DeleteCell(3, 9);
    s.GetLastCell(col, row);
    EXPECT_EQ(row, 5);
    s.DeleteCell(5, 5);
    s.DeleteCell(5, 5); // absent: nothing happens
    s.GetLastCell(col, row);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);
    s.DeleteCell(1, 2);
    s.GetLastCell(col, row);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(s.GetCellCount(), 0u);
}

// Cells made in row order are not looked for first; a place at or before the last cell's is,
// however that cell came or went (moved away, removed, the sheet emptied).
TEST(CellStorage, CellsBeforeTheLastOneAreFoundAfterAnInOrderRun)
{
    FormatTables tables;
    CSCellContainer s;
    std::map<std::pair<int, int>, CSCell*> made;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            made[{row, col}] = s.GetOrCreateCell(WORD(row), BYTE(col));
    const struct {
        const char* step;
        int row, col; // the place asked for after the step
        bool exists;
    } steps[] = {
        {"in order", 2, 3, true},        {"earlier in the row", 2, 1, true}, {"an earlier row", 0, 0, true},
        {"after the last", 2, 4, false}, {"a later row", 5, 0, false},        {"back before it", 1, 2, true},
    };
    for (const auto& st : steps) {
        CSCell* cell = s.GetOrCreateCell(WORD(st.row), BYTE(st.col));
        if (st.exists) {
            EXPECT_EQ(cell, made[std::make_pair(st.row, st.col)]) << st.step;
        } else {
            EXPECT_EQ(made.count({st.row, st.col}), 0u) << st.step;
            made[{st.row, st.col}] = cell;
        }
        EXPECT_EQ(s.GetCellCount(), DWORD(made.size())) << st.step;
    }
    // The last cell removed: the one before it stays findable, a new last one is made once.
    s.DeleteCell(0, 5);
    made.erase({5, 0});
    EXPECT_EQ(s.GetOrCreateCell(2, 4), made[std::make_pair(2, 4)]);
    CSCell* again = s.GetOrCreateCell(5, 0);
    EXPECT_EQ(s.GetOrCreateCell(5, 0), again);
    EXPECT_EQ(s.GetCellCount(), DWORD(made.size() + 1));
    // The last cell moved to the front: its old place is empty and its new one found.
    s.MoveCell(0, 5, 9, 0, FALSE);
    EXPECT_EQ(s.FindCell(5, 0), nullptr);
    EXPECT_EQ(s.GetOrCreateCell(0, 9), again);
    EXPECT_EQ(s.GetCellCount(), DWORD(made.size() + 1));
    // Emptied, the sheet makes cells afresh in any order.
    s.FreeAllCells();
    CSCell* first = s.GetOrCreateCell(4, 4);
    EXPECT_EQ(s.GetOrCreateCell(4, 4), first);
    EXPECT_NE(s.GetOrCreateCell(1, 1), first);
    EXPECT_EQ(s.GetCellCount(), 2u);
}

// Cells share blocks of places: made and removed in great numbers on two sheets at once, in
// any order, each keeps its own place and value, and places given back are taken again.
TEST(CellStorage, CellsMadeAndRemovedInGreatNumbersKeepTheirPlacesAndValues)
{
    FormatTables tables;
    CSCellContainer a, b;
    constexpr int kRows = 400, kCols = 12; // several blocks' worth on each sheet
    auto value = [](int sheet, int col, int row) { return double(sheet * 100000 + col * 1000 + row); };
    auto set = [&](CSCellContainer& s, int sheet, int col, int row) {
        CSCell* cell = s.GetOrCreateCell(WORD(row), BYTE(col));
        CCCellValue v;
        v.Set(value(sheet, col, row));
        cell->SetValue(*s.ctx(), v);
    };
    auto check = [&](CSCellContainer& s, int sheet, auto&& present, std::set<const CSCell*>& seen) {
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kCols; ++col) {
                const CSCell* cell = s.FindCell(WORD(row), BYTE(col));
                if (!present(col, row)) {
                    ASSERT_EQ(cell, nullptr) << sheet << " " << col << " " << row;
                    continue;
                }
                ASSERT_NE(cell, nullptr) << sheet << " " << col << " " << row;
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cell) % alignof(CSCell), 0u);
                EXPECT_TRUE(seen.insert(cell).second) << "two cells in one place";
                EXPECT_EQ(cell->GetCol(), col);
                EXPECT_EQ(cell->GetRow(), row);
                ASSERT_TRUE(cell->GetValue().IsNumber());
                EXPECT_EQ(cell->GetValue().GetDouble(), value(sheet, col, row));
            }
    };
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            set(a, 1, col, row);
            set(b, 2, col, row);
        }
    // Every third cell of one sheet goes, and the even rows of the other; then the gaps of the
    // first are filled again.
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            if ((row * kCols + col) % 3 == 0)
                a.DeleteCell(BYTE(col), WORD(row));
            if (row % 2 == 0)
                b.DeleteCell(BYTE(col), WORD(row));
        }
    std::set<const CSCell*> seen;
    check(a, 1, [&](int col, int row) { return (row * kCols + col) % 3 != 0; }, seen);
    check(b, 2, [](int, int row) { return row % 2 != 0; }, seen);
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            if ((row * kCols + col) % 3 == 0)
                set(a, 1, col, row);
    seen.clear();
    check(a, 1, [](int, int) { return true; }, seen);
    check(b, 2, [](int, int row) { return row % 2 != 0; }, seen);
    // A sheet emptied and filled again.
    a.Reset();
    EXPECT_EQ(a.GetCellCount(), 0u);
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            set(a, 1, col, row);
    seen.clear();
    check(a, 1, [](int, int) { return true; }, seen);
    check(b, 2, [](int, int row) { return row % 2 != 0; }, seen);
}

// The highest used row and column and the counts per line stay what the cells say while cells
// come and go anywhere: far apart, in the same run of rows, at run edges, in any order.
TEST(CellStorage, CountsAndHighestUsedFollowEveryCreationAndRemoval)
{
    FormatTables tables;
    CSCellContainer s;
    std::map<std::pair<int, int>, bool> cells; // (row, column)
    auto check = [&](const std::string& step) {
        SCOPED_TRACE(step);
        int highRow = 0, highCol = 0;
        std::map<int, int> perRow, perCol;
        for (const auto& [at, present] : cells) {
            highRow = std::max(highRow, at.first);
            highCol = std::max(highCol, at.second);
            ++perRow[at.first];
            ++perCol[at.second];
        }
        int col = -1, row = -1;
        s.GetLastCell(col, row);
        EXPECT_EQ(row, highRow);
        EXPECT_EQ(col, highCol);
        EXPECT_EQ(s.GetCellCount(), DWORD(cells.size()));
        for (int r : {0, 1, 255, 256, 257, 511, 512, 40000, 65279, 65280, 65535})
            EXPECT_EQ(s.GetRowCount(r), perRow[r]) << "row " << r;
        for (int c : {0, 7, 254, 255})
            EXPECT_EQ(s.GetColumnCount(c), perCol[c]) << "column " << c;
    };
    const int rows[] = {0, 1, 255, 256, 257, 511, 512, 40000, 65279, 65280, 65535};
    const int cols[] = {0, 7, 255};
    // A fixed shuffle of creations and removals (a linear congruential walk).
    unsigned x = 12345;
    for (int step = 0; step < 600; ++step) {
        x = x * 1103515245u + 12345u;
        const int row = rows[(x >> 8) % std::size(rows)], col = cols[(x >> 20) % std::size(cols)];
        if (cells.count({row, col})) {
            s.DeleteCell(BYTE(col), WORD(row));
            cells.erase({row, col});
        } else {
            s.GetOrCreateCell(WORD(row), BYTE(col));
            cells[{row, col}] = true;
        }
        check("step " + std::to_string(step));
    }
    // Emptying from the top down walks past every empty run.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        s.DeleteCell(BYTE(it->first.second), WORD(it->first.first));
    cells.clear();
    check("emptied");
}

TEST(CellStorage, RangesAndBounds)
{
    FormatTables tables;
    CSCellContainer s;
    CSRange r{10, 20, 5, -3};
    s.NormalizeRange(r);
    EXPECT_EQ(r, (CSRange{5, 0, 10, 20}));
    CSRange big{-1, 70000, 300, 4};
    s.NormalizeRange(big);
    EXPECT_EQ(big, (CSRange{0, 4, 255, 65535}));
    EXPECT_TRUE(s.IsWholeColumns({3, 0, 4, 65535}));
    EXPECT_TRUE(s.IsWholeRows({0, 3, 255, 4}));
    EXPECT_TRUE(s.IsWholeSheet({0, 0, 255, 65535}));
    EXPECT_FALSE(s.IsValidRange({0, 0, 256, 1}));
    s.SetBounds(99, 999);
    EXPECT_FALSE(s.IsInBounds(100, 0));
    EXPECT_TRUE(s.IsWholeColumns({3, 0, 4, 999}));
}

TEST(CellStorage, BlanknessAndEmptiness)
{
    FormatTables tables;
    CSCellContainer s;
    CSCell* cell = s.GetOrCreateCell(1, 1);
    CSFormat f;
    f.Record().SetBackground(45);
    cell->SetFormat(f);
    EXPECT_TRUE(s.IsCellBlank(1, 1));
    EXPECT_FALSE(cell->IsEmpty());
    EXPECT_TRUE(s.IsRangeBlank({0, 0, 255, 65535}));
    Enter(s, 3, 2, u"x");
    EXPECT_FALSE(s.IsRangeBlank({0, 0, 5, 5}));
    EXPECT_TRUE(s.IsRangeBlank({0, 0, 2, 5}));
    cell->Clear(*s.ctx(), CSCLEAR_FORMATS);
    EXPECT_TRUE(cell->IsEmpty());
}

TEST(CellStorage, FormulasCalculateOverTheStorage)
{
    FormatTables tables;
    CSCellContainer s(u"Data");
    Enter(s, 0, 0, u"4");
    Enter(s, 0, 1, u"=A1*2");
    s.DoNonIdleCalc();
    EXPECT_EQ(Number(s, 0, 1), 8);
    Enter(s, 0, 0, u"5");
    s.DoNonIdleCalc();
    EXPECT_EQ(Number(s, 0, 1), 10);

    // Moving the source: the formula follows it to C3.
    s.MoveCell(0, 0, 2, 2, FALSE);
    EXPECT_EQ(s.FindCell(0, 0), nullptr);
    Enter(s, 2, 2, u"7");
    s.DoNonIdleCalc();
    EXPECT_EQ(Number(s, 0, 1), 14);
    EXPECT_EQ(s.FindCell(1, 0)->GetFormulaString(*s.ctx()), u"=C3*2");

    // Moving onto an existing cell replaces it.
    Enter(s, 5, 5, u"1");
    s.MoveCell(2, 2, 5, 5, FALSE);
    EXPECT_EQ(s.GetCellCount(), 2u);
    EXPECT_EQ(Number(s, 5, 5), 7);
}

TEST(CellStorage, SwapExchangesContentAndFormats)
{
    FormatTables tables;
    CSCellContainer s;
    Enter(s, 0, 0, u"3");
    Enter(s, 1, 0, u"=A1+1");
    CSFormat bold;
    bold.Record().SetBold(true);
    s.FindCell(0, 0)->SetFormat(bold);
    s.DoNonIdleCalc();
    s.SwapCells(CCRCRef(0, 0), CCRCRef(1, 0));
    s.DoNonIdleCalc();
    CSCell* a = s.FindCell(0, 0);
    CSCell* b = s.FindCell(0, 1);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->GetFormula() != nullptr);
    EXPECT_EQ(Number(s, 1, 0), 3);
    EXPECT_TRUE(tables.records.GetAt(b->GetRecordIndex()).IsBold());
    EXPECT_EQ(a->GetRecordIndex(), 0);
    // Swapping with an empty position moves the cell and deletes the emptied one.
    s.SwapCells(CCRCRef(1, 0), CCRCRef(4, 4));
    EXPECT_EQ(s.FindCell(0, 1), nullptr);
    EXPECT_EQ(Number(s, 4, 4), 3);
}

TEST(CellStorage, CellBlockRoundTrips)
{
    FormatTables tables;
    CSCellContainer s;
    Enter(s, 0, 0, u"2");
    Enter(s, 1, 3, u"=A1*3");
    Enter(s, 7, 300, u"text");
    CSCell* anchor = s.GetOrCreateCell(10, 2);
    anchor->SetMergeSpan(2, 1);
    anchor->SetComment(std::make_unique<CSCommentData>(anchor));
    CSFormat f;
    f.Record().SetItalic(true);
    s.FindCell(300, 7)->SetFormat(f);
    s.DoNonIdleCalc();
    auto bytes = calctest::Store([&](CArchive& ar) { s.WriteCells(ar); });

    FormatTables other;
    CSCellContainer t;
    calctest::Load(bytes, [&](CArchive& ar) { t.Read(ar); });
    t.DoNonIdleCalc();
    EXPECT_EQ(t.GetCellCount(), 4u);
    EXPECT_EQ(Number(t, 1, 3), 6);
    EXPECT_EQ(t.FindCell(10, 2)->GetMergeColumns(), 2);
    EXPECT_NE(t.FindCell(10, 2)->GetComment(), nullptr);
    // The record is interned in the reading workbook's table.
    EXPECT_TRUE(other.records.GetAt(t.FindCell(300, 7)->GetRecordIndex()).IsSet(CSCF_ITALIC));
    EXPECT_EQ(calctest::Hex(calctest::Store([&](CArchive& ar) { t.WriteCells(ar); })), calctest::Hex(bytes));
}

TEST(CellStorage, CellArchiveForm)
{
    FormatTables tables;
    CSCellContainer s;
    CSCell* cell = s.GetOrCreateCell(0x0102, 3);
    cell->SetMergeSpan(1, 2);
    cell->SetComment(std::make_unique<CSCommentData>(cell));
    auto bytes = calctest::Store([&](CArchive& ar) { s.WriteCellEntry(ar, cell); });
    // Marker, the position as a cell reference, the merge span, the comment marker with no
    // note, then the 18-byte record.
    EXPECT_EQ(calctest::Hex(bytes).substr(0, 50), "01" "01" "03" "0201" "01000000" "02000000" "01000000"
                                                  "00000000" "00000000");
}

TEST(CellStorage, DamagedBlocksAreArchiveErrors)
{
    FormatTables tables;
    CSCellContainer s;
    Enter(s, 0, 0, u"1");
    Enter(s, 1, 0, u"2");
    auto good = calctest::Store([&](CArchive& ar) { s.WriteCells(ar); });
    auto readInto = [&](std::vector<BYTE> bytes) {
        CSCellContainer t;
        return calctest::ArchiveCause([&] { calctest::Load(bytes, [&](CArchive& ar) { t.Read(ar); }); });
    };
    EXPECT_EQ(readInto(good), -1);
    std::vector<BYTE> shortBlock(good.begin(), good.begin() + 20);
    EXPECT_EQ(readInto(shortBlock), CArchiveException::endOfFile);

    // One cell written twice: the second at the same position is refused.
    CSCell* one = s.FindCell(0, 0);
    auto twice = calctest::Store([&](CArchive& ar) {
        s.WriteCellEntry(ar, one);
        s.WriteCellEntry(ar, one);
        s.WriteCellEntry(ar, nullptr);
    });
    EXPECT_EQ(readInto(twice), CArchiveException::badIndex);

    // A position that is not a single cell.
    auto region = calctest::Unhex("01" "02");
    EXPECT_EQ(readInto(region), CArchiveException::endOfFile);
    auto negativeSpan = calctest::Store([&](CArchive& ar) {
        ar << BYTE(1) << BYTE(1) << BYTE(0) << WORD(0) << -1 << 0;
    });
    EXPECT_EQ(readInto(negativeSpan), CArchiveException::badIndex);
}

// A note identity binds only through the identities this process's archive forms handed out:
// not one another writer made, not one whose note is gone, not in a block from elsewhere; a
// file's form keeps it for the drawing layer to bind.
TEST(CellStorage, NoteIdentitiesBindThroughTheProcesssTable)
{
    FormatTables tables;
    CSCellContainer s;
    CSCell* cell = s.GetOrCreateCell(4, 2);
    cell->SetComment(std::make_unique<CSCommentData>(cell));
    cell->GetComment()->SetNote(0x7A11CE);
    const auto handedOut = calctest::Store([&](CArchive& ar) { s.WriteCellEntry(ar, cell); });
    // The same form with an identity nothing here handed out (as another process would write).
    auto stranger = handedOut;
    const size_t at = 1 + 1 + 1 + 2 + 4 + 4 + 4;
    ASSERT_EQ(calctest::Hex(std::vector<BYTE>(stranger.begin() + long(at), stranger.begin() + long(at) + 4)), "CE117A00");
    stranger[at + 3] = 0x55;

    struct Case {
        const char* what;
        const std::vector<BYTE>* bytes;
        int scope; // 0 none (a file), 1 in-process, 2 foreign
        DWORD note, stored;
    } cases[] = {
        {"snapshot", &handedOut, 1, 0x7A11CE, 0},
        {"stranger's identity", &stranger, 1, 0, 0},
        {"block from elsewhere", &handedOut, 2, 0, 0},
        {"file form", &handedOut, 0, 0, 0x7A11CE},
        {"file form, stranger's", &stranger, 0, 0, 0x557A11CE},
    };
    for (const Case& c : cases) {
        CSCellContainer t;
        std::unique_ptr<CSCell> back;
        {
            std::optional<CSNoteTable::BindScope> scope;
            if (c.scope)
                scope.emplace(c.scope == 2);
            calctest::Load(*c.bytes, [&](CArchive& ar) { back.reset(t.ReadCellEntry(ar)); });
        }
        ASSERT_TRUE(back && back->GetComment()) << c.what;
        EXPECT_EQ(back->GetComment()->GetNoteId(), c.note) << c.what;
        EXPECT_EQ(back->GetComment()->GetStoredNoteId(), c.stored) << c.what;
        EXPECT_EQ(back->GetComment()->IsPlaced(), c.note != 0) << c.what;
    }

    // The note gone for good: its identity binds no more.
    CSNoteTable::Get().Forget(0x7A11CE);
    CSCellContainer t;
    std::unique_ptr<CSCell> back;
    {
        const CSNoteTable::BindScope scope;
        calctest::Load(handedOut, [&](CArchive& ar) { back.reset(t.ReadCellEntry(ar)); });
    }
    ASSERT_TRUE(back && back->GetComment());
    EXPECT_EQ(back->GetComment()->GetNoteId(), 0u);
    EXPECT_FALSE(CSNoteTable::Get().IsBinding());
}

// A sheet emptied while plain cells are left to the process's end: the sheet is as empty as
// after any emptying and takes cells again; only the plain cells stay in memory, a cell with a
// comment is destroyed as always; without the scope nothing is left.
TEST(CellStorage, EmptyingLeavesOnlyPlainCellsToTheProcessEndWhileAsked)
{
    FormatTables tables;
    struct Case {
        bool leave;
        size_t left;
    };
    for (const Case c : {Case{false, 0}, Case{true, 3000}}) {
        SCOPED_TRACE(c.leave);
        CSCellContainer s;
        for (int i = 0; i < 3000; ++i)
            Enter(s, BYTE(i % 30), WORD(i / 30), i % 2 ? u"=1+2" : u"text");
        CSCell* noted = s.GetOrCreateCell(200, 3);
        noted->SetComment(std::make_unique<CSCommentData>(noted));
        ASSERT_TRUE(noted->HasExtras());
        ASSERT_EQ(s.GetCellCount(), 3001u);
        const size_t before = CSCellContainer::LeftCellCount();
        {
            const CSCellContainer::LeavePlainCells leave(c.leave);
            s.FreeAllCells();
        }
        EXPECT_EQ(CSCellContainer::LeftCellCount() - before, c.left);
        EXPECT_EQ(s.GetCellCount(), 0u);
        EXPECT_EQ(s.FindCell(0, 0), nullptr);
        EXPECT_EQ(s.FindCell(200, 3), nullptr);
        int col = -1, row = -1;
        s.GetLastCell(col, row);
        EXPECT_EQ(col, 0);
        EXPECT_EQ(row, 0);
        // The scope is over: the next emptying frees every cell.
        Enter(s, 1, 1, u"again");
        EXPECT_EQ(s.GetCellCount(), 1u);
        s.FreeAllCells();
        EXPECT_EQ(CSCellContainer::LeftCellCount() - before, c.left);
    }
}
