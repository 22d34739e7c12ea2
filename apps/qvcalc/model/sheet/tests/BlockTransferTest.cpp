// Native cell blocks, undo snapshots and block text: byte forms, tiling, records and damage.
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <functional>

using booktest::BookTest;
using booktest::Bytes;

namespace {

// Moves cell blocks between a sheet and byte archives and checks what lands, what the bytes are
// and which damage is refused. Tests fill the one sheet of a new book, write a block, snapshot or
// text through calctest::Store, and feed the bytes back through calctest::Load with a
// CSCellTransfer that names source, target and paste options. Calls qualified with CSDataTable::
// or CSViewTable:: run that level's own version instead of the sheet's override, so a test can
// look at the cell data or the line records without the rest. Ranges are written left, top, right,
// bottom, counted from zero.
class BlockTransfer : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
    }
    void TearDown() override
    {
        // The book goes before the base fixture does. m_sheet was handed out by this book, so
        // neither pointer may be used after this line.
        Close(m_wb);
        BookTest::TearDown();
    }
    // Lists the cells as "A1=1 B1=2 A2=3", row by row, so one string comparison catches a missing,
    // extra or misplaced cell. Column names are a single letter counted from 'A', which reads
    // properly up to column 25 (Z); keep test data to the left of that.
    std::string Cells()
    {
        std::string out;
        int cols = 0, rows = 0;
        m_sheet->GetLastCell(cols, rows);
        m_sheet->EnumCells(0, 0, cols, rows, [&](CCCell* c, int col, int row) {
            out += (out.empty() ? "" : " ") + std::string(1, char('A' + col)) + std::to_string(row + 1) + "=" +
                   booktest::U8(static_cast<CSCell*>(c)->GetValueString(*m_sheet->ctx()));
            // Returning true keeps the enumeration going to the next cell.
            return true;
        });
        return out;
    }
    // Writes the merged regions in the order the sheet lists them, so {2, 1, 3, 2} comes out as
    // "C2:D3". Expected strings with several regions depend on that order.
    std::string Merged()
    {
        std::string out;
        for (const CSRange& r : m_sheet->GetMergedRegions())
            out += (out.empty() ? "" : " ") + std::string(1, char('A' + r.left)) + std::to_string(r.top + 1) + ":" +
                   std::string(1, char('A' + r.right)) + std::to_string(r.bottom + 1);
        return out;
    }
    // The data level's block of the source.
    std::vector<BYTE> DataBlock(const CSRange& source)
    {
        CSCellTransfer t;
        t.source = source;
        // Naming CSDataTable here bypasses the override, so the bytes start with the name count
        // and not with the view level's default format and line records.
        return calctest::Store([&](CArchive& ar) { m_sheet->CSDataTable::WriteRangeNative(ar, t); });
    }
    void PasteData(const std::vector<BYTE>& block, const CSRange& source, const CSRange& target, int kind = 0,
                   int transpose = 0)
    {
        CSCellTransfer t;
        // The source must be the range the block was written from: cells and merged regions are
        // checked against it while reading, and a mismatch ends in badIndex.
        t.source = source;
        t.target = target;
        t.pasteKind = kind;
        t.transpose = transpose;
        calctest::Load(block, [&](CArchive& ar) { m_sheet->CSDataTable::ReadRangeNative(ar, t); });
    }
    // The sheet's whole block (header and all levels) as text of the kind.
    std::vector<BYTE> BlockText(const CSRange& source, bool tab, bool wide)
    {
        // The text is made in two steps, first the native block and then its conversion. The
        // export gets no range of its own, so the extent has to come from the block's header.
        CSCellTransfer t;
        t.source = source;
        const std::vector<BYTE> block = calctest::Store([&](CArchive& ar) { m_sheet->WriteRangeNative(ar, t); });
        return calctest::Store([&](CArchive& out) {
            calctest::Load(block, [&](CArchive& in) {
                CSCellTransfer x;
                // With 13 the text has two bytes per character, with 0 one byte.
                x.clipboardFormat = wide ? 13 : 0;
                tab ? m_sheet->ExportTabText(in, out, x) : m_sheet->ExportCommaText(in, out, x);
            });
        });
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

} // namespace

// A target position takes the source cell at its offset modulo the source size. In the first case
// F4 is offset (3, 3) from C1, and 3 % 2 = 1 both ways, so it gets B2's 4. A transposed block
// swaps the sides: two columns by one row need a target of one column by two rows.
TEST_F(BlockTransfer, ABlockTilesItsTargetAndTurnsWhenTransposed)
{
    struct Case {
        CSRange source;
        CSRange target;
        int transpose;
        const char* cells;
    } cases[] = {
        // A1:B2 over C1:F4: two across, two down.
        {{0, 0, 1, 1}, {2, 0, 5, 3}, 0, "A1=1 B1=2 C1=1 D1=2 E1=1 F1=2 A2=3 B2=4 C2=3 D2=4 E2=3 F2=4 C3=1 D3=2 E3=1 F3=2 C4=3 D4=4 E4=3 F4=4"},
        // Onto one row only its first row lands.
        {{0, 0, 1, 1}, {2, 0, 3, 0}, 0, "A1=1 B1=2 C1=1 D1=2 A2=3 B2=4"},
        // A1:B1 transposed at A3 runs down.
        {{0, 0, 1, 0}, {0, 2, 0, 3}, 1, "A1=1 B1=2 A2=3 B2=4 A3=1 A4=2"},
    };
    for (const Case& c : cases) {
        // Cells() lists the whole sheet, so cells pasted by the case before would show up in this
        // one's result.
        m_sheet->FreeAllCells();
        Enter(*m_sheet, 0, 0, u"1");
        Enter(*m_sheet, 1, 0, u"2");
        Enter(*m_sheet, 0, 1, u"3");
        Enter(*m_sheet, 1, 1, u"4");
        PasteData(DataBlock(c.source), c.source, c.target, 0, c.transpose);
        EXPECT_EQ(Cells(), c.cells);
    }
}

// The region shifts with the block's origin: from B2 (1, 1) to F10 (5, 9) is +4 columns and +8
// rows, so C2 (2, 1) goes to G10 (6, 9) and D3 (3, 2) to H11 (7, 10). The source keeps its own
// region.
TEST_F(BlockTransfer, MergedRegionsTravelWithTheBlock)
{
    Enter(*m_sheet, 2, 1, u"m");
    m_sheet->MergeCells({2, 1, 3, 2}, nullptr);
    // C2:D3 inside B2:D4, pasted at F10, becomes G10:H11.
    PasteData(DataBlock({1, 1, 3, 3}), {1, 1, 3, 3}, {5, 9, 7, 11});
    EXPECT_EQ(Merged(), "C2:D3 G10:H11");
    EXPECT_EQ(Text(*m_sheet, 6, 9), u"m");
}

TEST_F(BlockTransfer, PasteKindsFiveAndSixAlsoVisitEmptySourceCells)
{
    Enter(*m_sheet, 0, 0, u"1");
    // B1 has no cell, so the block holds just A1. What happens to E1, the place matching B1, is
    // then decided by the paste kind alone.
    const std::vector<BYTE> block = DataBlock({0, 0, 1, 0});
    for (int kind : {0, 5}) {
        Enter(*m_sheet, 3, 0, u"5");
        Enter(*m_sheet, 4, 0, u"keep");
        PasteData(block, {0, 0, 1, 0}, {3, 0, 4, 0}, kind);
        // A link to the empty B1 leaves no text in E1; a plain paste keeps what was there.
        EXPECT_EQ(Text(*m_sheet, 4, 0), kind == 5 ? u"0" : u"keep") << kind;
        if (kind == 5) {
            // FindCell takes row before column, while Enter and Text take column before row: (0,
            // 4) here is E1.
            ASSERT_NE(m_sheet->FindCell(0, 4)->GetFormula(), nullptr);
            EXPECT_EQ(m_sheet->FindCell(0, 4)->GetFormula()->PrintText(*m_sheet->ctx()), u"B1");
        }
    }
}

TEST_F(BlockTransfer, BlocksReadBackToTheSameBytes)
{
    Enter(*m_sheet, 0, 0, u"1");
    Enter(*m_sheet, 1, 0, u"=A1*2");
    Enter(*m_sheet, 0, 1, u"text");
    m_sheet->MergeCells({0, 2, 1, 3}, nullptr);
    m_sheet->SetColumnWidth(1, 120);
    // The range runs down to the last row to make it whole columns. Column records are installed
    // for whole columns but not for a block of cells, so with a shorter range the width of 120
    // would be lost and the second block would differ.
    const CSRange all{0, 0, 1, m_sheet->GetLastRow()};
    CSCellTransfer t;
    t.source = all;
    const std::vector<BYTE> first = calctest::Store([&](CArchive& ar) { m_sheet->WriteRangeNative(ar, t); });
    // The data level of an empty source: no names, no regions, no cells.
    EXPECT_EQ(calctest::Hex(DataBlock({10, 10, 11, 11})), "000000000000");
    CSAppSettings::Get().worksheetCount = 1;
    CSWorkbook* other = NewBook();
    CSDoc* there = other->GetSheet(0);
    CSCellTransfer in;
    // No source is given and the target is a single cell. The sheet's block brings its own extent
    // in the header, and the byte comparison at the end shows that both columns land from A1 on.
    in.target = {0, 0, 0, 0};
    calctest::Load(first, [&](CArchive& ar) { EXPECT_TRUE(there->ReadRangeNative(ar, in)); });
    CSCellTransfer again;
    again.source = all;
    const std::vector<BYTE> second = calctest::Store([&](CArchive& ar) { there->WriteRangeNative(ar, again); });
    Close(other);
    EXPECT_EQ(calctest::Hex(second), calctest::Hex(first));
}

// A data block is a four-byte name count, a region part, cells that each start with a marker, and
// an end byte. Running out of bytes gives endOfFile; a value that cannot be right gives badIndex.
// A cause of -1 means that nothing was thrown.
TEST_F(BlockTransfer, DamagedBlocksAreArchiveErrors)
{
    Enter(*m_sheet, 0, 0, u"1");
    const std::vector<BYTE> good = DataBlock({0, 0, 0, 0});
    // Takes off the end byte and the last two bytes of the cell, so reading stops in the middle of
    // a cell.
    std::vector<BYTE> cut(good.begin(), good.end() - 3);
    // Here the cell is complete, but the reader still wants another marker or the end byte after
    // it and finds neither.
    std::vector<BYTE> noEnd(good.begin(), good.end() - 1);
    std::vector<BYTE> badMarker = good;
    badMarker[5] = 7; // the first cell's marker
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        CSRange source;
        int cause;
    } cases[] = {
        {"whole", good, {0, 0, 0, 0}, -1},
        {"cut", cut, {0, 0, 0, 0}, CArchiveException::endOfFile},
        {"no end byte", noEnd, {0, 0, 0, 0}, CArchiveException::endOfFile},
        {"unknown marker", badMarker, {0, 0, 0, 0}, CArchiveException::badIndex},
        // A cell outside the block's own source.
        {"foreign cell", good, {1, 1, 2, 2}, CArchiveException::badIndex},
        {"name count past the bytes", Bytes().u32(0x7FFFFFFF).b, {0, 0, 0, 0}, CArchiveException::badIndex},
        {"unknown region kind", Bytes().u32(0).u8(9).b, {0, 0, 0, 0}, CArchiveException::badIndex},
    };
    // The huge name count is expected to give badIndex and not endOfFile, so it has to be refused
    // as a count, before names are read until the bytes run out.
    for (const Case& c : cases) {
        CSCellTransfer t;
        t.source = c.source;
        t.target = {5, 5, 5, 5};
        EXPECT_EQ(calctest::ArchiveCause([&] {
                      calctest::Load(c.bytes, [&](CArchive& ar) { m_sheet->CSDataTable::ReadRangeNative(ar, t); });
                  }),
                  c.cause)
            << c.name;
    }
    // A merged region reaching past the block's source (C2:D3 read as a block of B2:D2) merges
    // and clears nothing.
    Enter(*m_sheet, 2, 1, u"m");
    m_sheet->MergeCells({2, 1, 3, 2}, nullptr);
    const std::vector<BYTE> mergedBlock = DataBlock({1, 1, 3, 3});
    CSCellTransfer foreign;
    // One row high, while the region in the block reaches from row 1 to row 2.
    foreign.source = {1, 1, 3, 1};
    foreign.target = {5, 9, 7, 9};
    EXPECT_EQ(calctest::ArchiveCause([&] {
                  calctest::Load(mergedBlock, [&](CArchive& ar) { m_sheet->CSDataTable::ReadRangeNative(ar, foreign); });
              }),
              CArchiveException::badIndex);
    // The check has to come before any merging: a region merged first and refused later would be
    // listed here next to C2:D3.
    EXPECT_EQ(Merged(), "C2:D3");
    // The wrong direction is refused both ways.
    CSCellTransfer t;
    // An archive opened for loading cannot be written to, hence readOnly; the storing archive
    // below gives writeOnly when it is read.
    EXPECT_EQ(calctest::ArchiveCause([&] {
                  calctest::Load(good, [&](CArchive& ar) { m_sheet->CSDataTable::WriteRangeNative(ar, t); });
              }),
              CArchiveException::readOnly);
    EXPECT_EQ(calctest::ArchiveCause([&] {
                  calctest::Store([&](CArchive& ar) { m_sheet->CSDataTable::ReadRangeNative(ar, t); });
              }),
              CArchiveException::writeOnly);
}

// A single zero byte stands for "no cells kept". Restoring it must leave the sheet's cells as they
// are, and not empty the range as if it had been blank when saved.
TEST_F(BlockTransfer, SnapshotsOfSizeActionsHoldNoCells)
{
    Enter(*m_sheet, 0, 0, u"1");
    for (int action : {10120, 10122, 10135, -10136}) {
        const auto bytes = calctest::Store([&](CArchive& ar) { m_sheet->CSDataTable::SaveRangeSnapshot(ar, {0, 0, 3, 3}, action); });
        EXPECT_EQ(calctest::Hex(bytes), "00") << action;
        calctest::Load(bytes, [&](CArchive& ar) { m_sheet->CSDataTable::RestoreRangeSnapshot(ar, {0, 0, 3, 3}, action, FALSE); });
        EXPECT_EQ(Cells(), "A1=1");
    }
    // Another action keeps the cells; restoring puts back what changed since.
    const auto bytes = calctest::Store([&](CArchive& ar) { m_sheet->CSDataTable::SaveRangeSnapshot(ar, {0, 0, 3, 3}, 10094); });
    // The first byte is 1 where the size actions above write 0: cells follow.
    EXPECT_EQ(calctest::Hex({bytes.begin(), bytes.begin() + 6}), "010000000001");
    Enter(*m_sheet, 0, 0, u"2");
    Enter(*m_sheet, 1, 1, u"x");
    calctest::Load(bytes, [&](CArchive& ar) { m_sheet->CSDataTable::RestoreRangeSnapshot(ar, {0, 0, 3, 3}, 10094, FALSE); });
    // Restoring replaces the range's contents: A1 is back to 1, and B2, which had no cell when the
    // snapshot was taken, is gone again.
    EXPECT_EQ(Cells(), "A1=1");
}

// The last argument of RestoreRangeSnapshot is the direction. Action 37205 merges with TRUE and
// splits with FALSE; -37206 merges with FALSE.
TEST_F(BlockTransfer, MergeAndSplitStepsFollowTheirDirection)
{
    Enter(*m_sheet, 0, 0, u"a");
    // Nothing is merged at this point, so the bytes hold no region. The one that appears later
    // comes from the range and the action passed to the restore, which is why the same bytes serve
    // all three calls.
    const auto bytes = calctest::Store([&](CArchive& ar) { m_sheet->CSDataTable::SaveRangeSnapshot(ar, {0, 0, 1, 1}, 37205); });
    calctest::Load(bytes, [&](CArchive& ar) { m_sheet->CSDataTable::RestoreRangeSnapshot(ar, {0, 0, 1, 1}, 37205, TRUE); });
    EXPECT_EQ(Merged(), "A1:B2");
    calctest::Load(bytes, [&](CArchive& ar) { m_sheet->CSDataTable::RestoreRangeSnapshot(ar, {0, 0, 1, 1}, 37205, FALSE); });
    EXPECT_EQ(Merged(), "");
    calctest::Load(bytes, [&](CArchive& ar) { m_sheet->CSDataTable::RestoreRangeSnapshot(ar, {0, 0, 1, 1}, -37206, FALSE); });
    EXPECT_EQ(Merged(), "A1:B2");
}

TEST_F(BlockTransfer, BlockTextHasSeparatorsBetweenCellsAndOneEnd)
{
    Enter(*m_sheet, 0, 0, u"1");
    Enter(*m_sheet, 2, 0, u"3");
    Enter(*m_sheet, 0, 1, u"4");
    // Reads as 1, tab, tab, 3, CR LF, 4 and a zero. The empty B1 still gets its separator, but the
    // empty cells after the 4 add none.
    EXPECT_EQ(calctest::Hex(BlockText({0, 0, 2, 1}, true, false)), "310909330D0A3400");
    // The same text in 16-bit units, low byte first, with an end of two bytes as well.
    EXPECT_EQ(calctest::Hex(BlockText({0, 0, 2, 1}, true, true)), "31000900090033000D000A0034000000");
    // Fields holding the separator, a quote or a line end are quoted, inner quotes doubled.
    Enter(*m_sheet, 1, 0, u"a,\"b\"");
    // Reads as 1,"a,""b""",3 and a zero. Of the three quotes in a row, two are the doubled inner
    // quote and the third closes the field.
    EXPECT_EQ(calctest::Hex(BlockText({0, 0, 2, 0}, false, false)), "312C22612C2222622222222C3300");
    // An empty block writes nothing, not even the end.
    EXPECT_EQ(calctest::Hex(BlockText({10, 10, 12, 12}, true, false)), "");
}

TEST_F(BlockTransfer, TextImportsIntoItsTargetOnly)
{
    // A line end goes back to the target's left column and one row down, so c lands in B3, and C3
    // gets no cell.
    const std::string comma = "a,b\r\nc";
    EXPECT_FALSE(m_sheet->ImportCommaText({1, 1, 2, 2}, {reinterpret_cast<const BYTE*>(comma.data()), comma.size()}).stopped);
    EXPECT_EQ(Cells(), "B2=a C2=b B3=c");
    // Fields beyond the target are dropped; 16-bit text comes with its byte-order mark.
    m_sheet->FreeAllCells();
    // Three fields for a target two columns wide: the z is the one to be dropped. The mark in
    // front selects 16-bit reading and must not become part of A1's text.
    const std::vector<BYTE> wide = Bytes().u16(0xFEFF).u16('x').u16('\t').u16(0x3B1).u16('\t').u16('z').b;
    EXPECT_FALSE(m_sheet->ImportTabText({0, 0, 1, 0}, wide).stopped);
    EXPECT_EQ(Text(*m_sheet, 0, 0), u"x");
    EXPECT_EQ(Text(*m_sheet, 1, 0), u"\u03B1");
    // C1 must have no cell at all, not merely an empty one.
    EXPECT_EQ(m_sheet->FindCell(0, 2), nullptr);
}

// ---- line records before the cells ----

TEST_F(BlockTransfer, UndoingWidthsBringsBackEveryColumnUpToTheRange)
{
    m_sheet->CSViewTable::SetColumnWidth(0, 100);
    m_sheet->CSViewTable::SetColumnWidth(1, 110);
    // Called on the sheet itself, this records an undo step; the CSViewTable calls around it
    // change widths without one.
    m_sheet->SetColumnWidths({2, 0, 4, m_sheet->GetLastRow()}, 150);
    // Changed without a step: the undo of C:E still restores A and B.
    m_sheet->CSViewTable::SetColumnWidth(0, 40);
    m_sheet->CSViewTable::SetColumnWidth(1, 40);
    m_sheet->Undo();
    EXPECT_EQ(m_sheet->GetColumnWidth(0), 100);
    EXPECT_EQ(m_sheet->GetColumnWidth(1), 110);
    // C had no width of its own before the step, so undoing takes it back to the default.
    EXPECT_EQ(m_sheet->GetColumnWidth(2), m_sheet->GetDefaultColumnWidth());
}

// The range is D3:D4, yet row 3's height is saved and restored: row records go by the rows of the
// range, whatever columns it names.
TEST_F(BlockTransfer, HideAndShowSnapshotsHoldRecordsOnly)
{
    Enter(*m_sheet, 0, 2, u"1");
    m_sheet->CSViewTable::SetRowHeight(2, 30);
    const auto bytes = calctest::Store([&](CArchive& ar) { m_sheet->SaveRangeSnapshot(ar, {3, 2, 3, 3}, 10450); });
    CSRCFormat body(*m_sheet->GetRowRecord(2));
    const auto record = calctest::Store([&](CArchive& ar) { body.WriteBody(ar); });
    // No default part, no column list (the rows are not whole columns), the row list, no cells.
    EXPECT_EQ(calctest::Hex(bytes), "00000101" + calctest::Hex(record) + "020000");
    // The height opens the record, low byte first: 30 is 0x1E.
    EXPECT_EQ(calctest::Hex({record.begin(), record.begin() + 5}), "1E00000000");
    m_sheet->CSViewTable::SetRowHeight(2, 50);
    calctest::Load(bytes, [&](CArchive& ar) { m_sheet->RestoreRangeSnapshot(ar, {3, 2, 3, 3}, 10450, FALSE); });
    EXPECT_EQ(m_sheet->GetRowHeight(2), 30);
    EXPECT_EQ(Cells(), "A3=1");
}

// Records repeat across the target as cells do: column 7 is offset 5 from column 2, and 5 % 2 = 1,
// so it takes column 1's width of 120. Transposed, the widths 100 and 120 become the heights of
// rows 0 and 1.
TEST_F(BlockTransfer, PastedWholeColumnsBringTheirRecords)
{
    const int lastRow = m_sheet->GetLastRow();
    m_sheet->CSViewTable::SetColumnWidth(0, 100);
    m_sheet->CSViewTable::SetColumnWidth(1, 120);
    Enter(*m_sheet, 0, 0, u"1");
    struct Case {
        CSRange source;
        CSRange target;
        int transpose;
        // An empty list means that the default size is expected on the checked lines.
        std::vector<int> widths; // columns 2..7
        std::vector<int> heights; // rows 0..1
    } cases[] = {
        // Two columns over six repeat three times.
        {{0, 0, 1, lastRow}, {2, 0, 7, lastRow}, 0, {100, 120, 100, 120, 100, 120}, {}},
        // Transposed, their widths become heights.
        {{0, 0, 1, lastRow}, {3, 0, 3, 1}, 1, {}, {100, 120}},
        // A block of cells carries records but installs none.
        {{0, 0, 1, 0}, {2, 0, 3, 0}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        // Clears the lines that are checked below, so a width or height installed by one case
        // cannot pass for the result of the next. The source columns 0 and 1 keep theirs.
        for (int col = 2; col <= 7; ++col)
            m_sheet->RemoveColumnRecord(col);
        m_sheet->RemoveRowRecord(0);
        m_sheet->RemoveRowRecord(1);
        CSCellTransfer t;
        t.source = c.source;
        const auto block = calctest::Store([&](CArchive& ar) { m_sheet->CSViewTable::WriteRangeNative(ar, t); });
        CSCellTransfer in = t;
        in.target = c.target;
        in.transpose = c.transpose;
        calctest::Load(block, [&](CArchive& ar) { m_sheet->CSViewTable::ReadRangeNative(ar, in); });
        for (int col = 2; col <= 7; ++col)
            EXPECT_EQ(m_sheet->GetColumnWidth(col), c.widths.empty() ? m_sheet->GetDefaultColumnWidth() : c.widths[size_t(col - 2)])
                << col;
        for (int row = 0; row <= 1; ++row)
            EXPECT_EQ(m_sheet->GetRowHeight(row), c.heights.empty() ? m_sheet->GetDefaultRowHeight() : c.heights[size_t(row)])
                << row;
    }
}

TEST_F(BlockTransfer, DamagedRecordListsAreArchiveErrors)
{
    // Gives the column list an entry; the damage below is done to it.
    m_sheet->CSViewTable::SetColumnWidth(1, 100);
    CSCellTransfer t;
    t.source = {0, 0, 3, 3};
    const auto block = calctest::Store([&](CArchive& ar) { m_sheet->CSViewTable::WriteRangeNative(ar, t); });
    CSTableFormat d;
    // Writing a plain CSTableFormat measures how many bytes the default record takes, which is
    // where the column list starts in the block.
    const size_t defaultSize = calctest::Store([&](CArchive& ar) { d.Write(ar); }).size();
    // The column entry's index sits right after the default record.
    std::vector<BYTE> outside = block;
    // The source spans columns 0 to 3, so 9 cannot belong to it.
    outside[defaultSize] = 9;
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        int cause;
    } cases[] = {
        {"whole", block, -1},
        {"index outside the source", outside, CArchiveException::badIndex},
        {"cut in the records", std::vector<BYTE>(block.begin(), block.begin() + long(defaultSize) + 6), CArchiveException::endOfFile},
        {"unterminated snapshot list", Bytes().u8(0).u8(1).u8(1).b, CArchiveException::endOfFile},
    };
    // A case whose name contains "snapshot" goes to RestoreRangeSnapshot, the others to
    // ReadRangeNative. Renaming a case can therefore change which reader it tests.
    for (const Case& c : cases) {
        CSCellTransfer in = t;
        in.target = {5, 5, 8, 8};
        EXPECT_EQ(calctest::ArchiveCause([&] {
                      calctest::Load(c.bytes, [&](CArchive& ar) {
                          if (std::string(c.name).find("snapshot") != std::string::npos)
                              m_sheet->CSViewTable::RestoreRangeSnapshot(ar, {0, 0, 3, m_sheet->GetLastRow()}, 10098, FALSE);
                          else
                              m_sheet->CSViewTable::ReadRangeNative(ar, in);
                      });
                  }),
                  c.cause)
            << c.name;
    }
}

// ---- the format a selection shares ----

TEST_F(BlockTransfer, CommonFormatCountsCellsAndLinesAlike)
{
    CSFormat bold;
    bold.Record().SetBold(true);
    auto boldCell = [&](int col, int row) {
        Enter(*m_sheet, col, row, u"x");
        m_sheet->FindCell(WORD(row), BYTE(col))->ApplyFormat(*m_sheet->ctx(), bold);
    };
    struct Case {
        const char* name;
        // Runs inside the loop, after the sheet has been emptied, and not when the table is built.
        std::function<void()> setup;
        CSRange range;
        // Compared only when differs is false.
        bool sharedBold;
        bool differs;
    } cases[] = {
        {"a bold and a plain cell", [&] { boldCell(0, 0), Enter(*m_sheet, 1, 0, u"y"); }, {0, 0, 1, 0}, false, true},
        // Positions without a cell in lines that hold cells elsewhere are not visited.
        {"bold cells on a diagonal", [&] { boldCell(0, 0), boldCell(1, 1); }, {0, 0, 1, 0}, true, false},
        {"every cell bold", [&] { boldCell(0, 0), boldCell(1, 0); }, {0, 0, 1, 0}, true, false},
        {"a bold column without cells", [&] { m_sheet->GetOrCreateColumnRecord(1)->Record().SetBold(true); }, {1, 0, 1, 9}, true, false},
        {"a bold column beside plain ones", [&] { m_sheet->GetOrCreateColumnRecord(1)->Record().SetBold(true); }, {0, 0, 2, 9}, false, true},
        {"a bold cell in a bold row", [&] { boldCell(0, 3), m_sheet->GetOrCreateRowRecord(3)->Record().SetBold(true); }, {0, 3, 4, 3}, true, false},
        {"corners in any order", [&] { boldCell(2, 2), boldCell(3, 2); }, {3, 2, 2, 2}, true, false},
    };
    for (const Case& c : cases) {
        m_sheet->FreeAllCells();
        // Freeing the cells leaves row and column records in place. Without this a bold column
        // from one case would count in the next.
        m_sheet->ResetRowsAndColumns();
        c.setup();
        CSRangeNode list(m_sheet, c.range);
        CSFormat common;
        DWORD mask = 0;
        // The mask gets a bit for an attribute that differs within the range, and common holds the
        // values. For a bold column B between plain A and C the bold bit is set; for B alone it is
        // clear and common is bold.
        m_sheet->GetCommonFormat(list, common, mask);
        // A differing attribute keeps the first value seen; only a shared one is the answer.
        if (!c.differs) {
            EXPECT_EQ(common.Record().IsBold(), c.sharedBold) << c.name;
        }
        EXPECT_EQ((mask & CSCF_BOLD) != 0, c.differs) << c.name;
        // Every other attribute is the same everywhere: the default font, for one.
        EXPECT_EQ(mask & ~DWORD(CSCF_BOLD), 0u) << c.name;
    }
}
