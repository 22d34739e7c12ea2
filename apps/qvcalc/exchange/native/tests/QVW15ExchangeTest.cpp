/*
 * Tests the older file format in three layers: the bare stream, the conversion of formats, and
 * whole workbooks. Saving pulls cells out of virtual getters and loading pushes what it finds into
 * virtual setters, so Source and Recorder can take the place of a sheet in the first group. The
 * workbook tests use CSQVW15Exchange95, which ties the same stream to a real sheet. A load that is
 * accepted returns 1 and a refused one 0.
 */
#include "apps/qvcalc/exchange/native/QVW15Exchange.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/com/tests/MemoryCeiling.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"

#include <cstring>

using booktest::BookTest;
using booktest::Shown;

namespace {

// Counts what a load hands over.
class Recorder : public CSQVW15Exchange {
public:
    // The starting values differ from what the tests expect of a finished load, so a setter that
    // was never called can be told from one called with 0 or without a password.
    int cells = 0, rows = 0, columns = 0, regions = 0, recalcEmpty = -1;
    std::string password = "-";
    int protectedFlag = -1;
    std::vector<int> formatFlags;
    void AddCell(const CSQVW15CellEntry& cell) override
    {
        ++cells;
        // A cell that came without a format is recorded as -1, which keeps it apart from a format
        // with no flags set.
        formatFlags.push_back(cell.hasFormat ? int(cell.format.flags) : -1);
    }
    void SetRowFormat(int, const CSQVW15LineFormat&) override { ++rows; }
    void SetColumnFormat(int, const CSQVW15LineFormat&) override { ++columns; }
    void AddRegion(const CSQVW15Region&) override { ++regions; }
    void BeginRecalcList(int empty) override { recalcEmpty = empty; }
    void SetProtection(int flag, const std::string* text) override
    {
        protectedFlag = flag;
        // A null pointer means no password and is kept apart from an empty text.
        password = text ? *text : "(none)";
    }
};

// A writer of two cells with the same format and one of its own.
class Source : public CSQVW15Exchange {
public:
    int GetColumnCount() override { return 2; }
    int GetRowCount() override { return 2; }
    // Columns and rows count from 1 here. The cells hold 11, 12 and 21, while column 2, row 2 is
    // reported as absent. Column 1 has weight 700 and column 2 has 400, so three cells need two
    // formats.
    bool GetCell(int col, int row, CSQVW15CellEntry& cell) override
    {
        if (row == 2 && col == 2)
            return false;
        cell.body.col = col, cell.body.row = row, cell.body.kind = 3, cell.body.number = col * 10 + row;
        cell.hasFormat = true;
        cell.format.flags = CSQVW15FormatRecord::kWeight;
        cell.format.weight = col == 2 ? 400 : 700;
        cell.valueFlag = 1;
        return true;
    }
};

// One byte of version mark, four more bytes, then the 35 characters of signature text from offset
// 5: 40 bytes in all.
const size_t kHeadSize = 1 + 4 + 35;

} // namespace

TEST(QVW15Stream, AnEmptySheetEndsWithOneZeroAndReadsNoCell)
{
    CSQVW15Exchange empty;
    const std::vector<BYTE> bytes = empty.SaveStream();
    ASSERT_GT(bytes.size(), kHeadSize);
    EXPECT_EQ(bytes[0], CCQVW15Exchange::BC4StreamVersionIndicator);
    EXPECT_EQ(std::memcmp(bytes.data() + 5, "Orvanta Spreadsheet Version 1.5    ", 35), 0);
    EXPECT_EQ(bytes.back(), 0);
    // No password: the absent string's length byte right after the protected flag.
    const size_t protection = kHeadSize + 8 + 16;
    // The offset protection is 40 + 8 + 16 = 64. The flag fills the four bytes there, which puts
    // the length byte at 68.
    EXPECT_EQ(bytes[protection + 4], CCQVW15Exchange::NullStringLen);
    Recorder r;
    EXPECT_EQ(r.LoadStream(bytes), 1);
    EXPECT_EQ(r.cells, 0);
    EXPECT_EQ(r.recalcEmpty, 1);
    EXPECT_EQ(r.password, "(none)");
    EXPECT_EQ(r.protectedFlag, 0);
}

TEST(QVW15Stream, SharedFormatsGoInTheTableAndEveryCellNamesIt)
{
    Source s;
    const std::vector<BYTE> bytes = s.SaveStream();
    EXPECT_EQ(s.GetFormatTable().size(), 2u); // bold and not bold, three cells
    Recorder r;
    ASSERT_EQ(r.LoadStream(bytes), 1);
    EXPECT_EQ(r.cells, 3);
    EXPECT_EQ(r.GetFormatTable().size(), 2u);
    // The flags say which attributes a format carries, not their values, so all three cells report
    // the same number although their weights differ.
    EXPECT_EQ(r.formatFlags, (std::vector<int>{0x10, 0x10, 0x10}));
}

TEST(QVW15Stream, ASignatureWrongInAnyByteOrACutStreamIsRefused)
{
    const std::vector<BYTE> good = CSQVW15Exchange().SaveStream();
    // The XOR flips a single bit, so even a one-bit change in any of the 40 head bytes has to be
    // refused. A protectedFlag still at -1 shows that the load stopped before it handed over the
    // protection.
    for (size_t i = 0; i < kHeadSize; ++i) {
        std::vector<BYTE> bad = good;
        bad[i] ^= 0x20;
        Recorder r;
        EXPECT_EQ(r.LoadStream(bad), 0) << i;
        EXPECT_EQ(r.protectedFlag, -1) << i;
    }
    Source s;
    const std::vector<BYTE> full = s.SaveStream();
    // The cuts leave nothing at all, part of the head, half the stream, and everything but the
    // last byte.
    for (size_t cut : {size_t(0), size_t(10), full.size() / 2, full.size() - 1}) {
        Recorder r;
        EXPECT_EQ(r.LoadStream(std::span(full).first(cut)), 0) << cut;
    }
    // A region of an unknown kind cannot be stepped over.
    std::vector<BYTE> region = good;
    // Six short strings: "", "&F", "", "", "Page &P", "".
    const size_t regions = kHeadSize + 8 + 16 + 5 + 8 + 15 + 300 + 4;
    // The offset comes to 396. Its 5 covers the protected flag and the absent password, and its 15
    // the strings: six length bytes plus 2 and 7 characters. The assertion catches a changed
    // layout before the wrong byte is edited.
    ASSERT_EQ(region[regions], 0);
    // The region count becomes 1, and the four bytes inserted behind it give that region the kind
    // 7.
    region[regions] = 1;
    region.insert(region.begin() + long(regions) + 4, {7, 0, 0, 0});
    Recorder r;
    EXPECT_EQ(r.LoadStream(region), 0);
}

// Takes one format from the sheet's form to a record, to bytes and back, then tries values that
// one of the two sides cannot express.
TEST(QVW15Format, RecordsAndFormatsConvertBothWays)
{
    CSFormat f;
    CSCellFormat& rec = f.Record();
    rec.flags |= CSCF_SIZE;
    rec.size = 12;
    rec.SetBold(true);
    rec.SetItalic(true);
    rec.SetHAlign(2);
    rec.SetWrap(true);
    rec.SetLeftBorder(2); // medium
    rec.SetBottomBorder(4); // dotted
    CCNumberFormat nf;
    nf.SetDefault(NFT_CURRENCY);
    nf.SetPrecision(2);
    f.Engine().SetNumberFormat(nf);
    f.Engine().SetLock(FALSE);
    CSQVW15FormatRecord record;
    CSQVW15Exchange95::FormatToRecord(f, record);
    // 12 points are 16 pixels at 96 dots per inch, and a negative font height means the height of
    // the characters without the leading.
    EXPECT_EQ(record.height, -16);
    EXPECT_EQ(record.weight, 700);
    // Index 0 is the left border and 3 the bottom one. The sheet's styles are translated, not
    // copied: 2 becomes 6 and 4 becomes 5.
    EXPECT_EQ(record.borders[0], 6); // medium is code 6
    EXPECT_EQ(record.borders[3], 5); // dotted is code 5
    EXPECT_EQ(record.locked, 0);
    // The flag says that the record carries a lock setting, and the value 0 that the cell is
    // unlocked. Without the flag, an unlocked cell would look like one with no setting.
    EXPECT_TRUE(record.flags & CSQVW15FormatRecord::kLocked);
    BYTE bytes[CSQVW15FormatRecord::kSize];
    record.Store(bytes);
    // 700 is 0x2BC, so with the low byte first 0xBC stands at offset 12.
    EXPECT_EQ(bytes[12], 0xBC); // 700
    EXPECT_EQ(bytes[54], 2);
    CSQVW15FormatRecord loaded;
    loaded.Load(bytes);
    EXPECT_TRUE(loaded == record);

    CSFormat back;
    CSQVW15Exchange95::RecordToFormat(loaded, back);
    EXPECT_EQ(back.Record().size, 12);
    EXPECT_TRUE(back.Record().IsBold());
    EXPECT_EQ(back.Record().GetHAlign(), 2);
    EXPECT_EQ(back.Record().GetBorderStyle(0), 2);
    EXPECT_EQ(back.Record().GetBorderStyle(3), 4);
    EXPECT_EQ(back.Engine().GetNumberFormat().GetType(), NFT_CURRENCY);
    EXPECT_EQ(back.Engine().GetNumberFormat().GetPrecision(), 2);
    // This pair mirrors the record: IsLock tells that the setting is present, IsLocked what it
    // says.
    EXPECT_TRUE(back.Engine().IsLock());
    EXPECT_FALSE(back.Engine().IsLocked());

    // The flags are stored as the older program writes them: italic 2, wrap 16, hidden 2.
    EXPECT_EQ(record.italic, 2);
    EXPECT_EQ(record.wrap, 16);
    CSFormat flagged;
    flagged.Record().SetUnderline(true);
    flagged.Record().SetStrikeout(true);
    flagged.Record().SetHAlign(3);
    flagged.Engine().SetHide(TRUE);
    CSQVW15FormatRecord written;
    CSQVW15Exchange95::FormatToRecord(flagged, written);
    EXPECT_EQ(written.underline, 4);
    EXPECT_EQ(written.strikeout, 8);
    EXPECT_EQ(written.hidden, 2);
    EXPECT_TRUE(written.flags & CSQVW15FormatRecord::kHAlign);
    EXPECT_EQ(written.hAlign, 0) << "a fourth alignment is stored as 0";
    // An alignment the file does not know sets none.
    CSQVW15FormatRecord aligned;
    aligned.flags = CSQVW15FormatRecord::kHAlign;
    aligned.hAlign = 3;
    CSFormat unset;
    CSQVW15Exchange95::RecordToFormat(aligned, unset);
    EXPECT_FALSE(unset.Record().IsSet(CSCF_HALIGN));

    // Codes 7 and above read as thin.
    CSQVW15FormatRecord odd;
    odd.flags = CSQVW15FormatRecord::kBorderStyles;
    odd.borders[0] = 9;
    CSFormat thin;
    CSQVW15Exchange95::RecordToFormat(odd, thin);
    EXPECT_EQ(thin.Record().GetBorderStyle(0), 1);
}

class QVW15Book : public BookTest {};

TEST_F(QVW15Book, AHeaderFontsHeightIsStoredAsThePointsItHolds)
{
    CSWorkbook* wb = NewBook();
    CSDoc& sheet = *wb->GetSheet(0);
    CSHeaderFooterData header = sheet.GetHeader();
    header.font[1].lfHeight = 8;
    sheet.SetHeader(header);
    CSQVW15PageBlock block;
    CSQVW15Exchange95(sheet).GetHeaderFooter(block);
    // The height 8 fills the first byte and leaves the second 0. Unlike the 12 points of a cell
    // format, which become -16, a header font's height is not converted.
    EXPECT_EQ(block.fonts[1][0], 8);
    EXPECT_EQ(block.fonts[1][1], 0);
    CSWorkbook* other = NewBook();
    CSQVW15Exchange95(*other->GetSheet(0)).SetHeaderFooter(block);
    EXPECT_EQ(other->GetSheet(0)->GetHeader().font[1].lfHeight, 8);
    Close(other);
    Close(wb);
}

TEST_F(QVW15Book, ASheetRoundTripsThroughTheWorkbook)
{
    const std::string path = TempPath("old.qvw");
    CSWorkbook* wb = NewBook();
    CSDoc& sheet = *wb->GetSheet(0);
    // Enter takes the column first, while FindCell and GetOrCreateCell take the row first: the
    // text "bold" goes to A3, which is cell (2, 0) below.
    Enter(sheet, 0, 0, u"text");
    Enter(sheet, 1, 0, u"2.5");
    Enter(sheet, 2, 0, u"=B1*2");
    Enter(sheet, 0, 2, u"bold");
    CSFormat bold;
    bold.Record().SetBold(true);
    sheet.GetOrCreateCell(2, 0)->ApplyFormat(*sheet.ctx(), bold);
    // A hidden column with its restore width 90.
    auto column = std::make_unique<CSRCFormat>();
    column->Record().flags |= CSCF_CUSTOMSIZE;
    column->restoreSize = 90;
    column->Engine().SetHide(TRUE);
    sheet.SetColumnFormat(3, std::move(column));
    CSHeaderFooterData header = sheet.GetHeader();
    header.text[0] = u"Left";
    sheet.SetHeader(header);
    sheet.SetZoom(150);
    ASSERT_TRUE(sheet.Protect(u"pw"));
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const std::vector<BYTE> first = booktest::ReadFile(path);
    Close(wb);

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    CSDoc& read = *back->GetSheet(0);
    EXPECT_EQ(Text(read, 0, 0), u"text");
    EXPECT_EQ(read.FindCell(0, 1)->GetValue().GetDouble(), 2.5);
    ASSERT_NE(read.FindCell(0, 2)->GetFormula(), nullptr);
    EXPECT_EQ(read.FindCell(0, 2)->GetValue().GetDouble(), 5.0);
    CSFormat shown;
    read.FindCell(2, 0)->GetFormat(shown);
    EXPECT_TRUE(shown.Record().IsBold());
    const CSRCFormat* col = read.GetColumnRecord(3);
    ASSERT_NE(col, nullptr);
    EXPECT_TRUE(col->IsHidden());
    EXPECT_EQ(col->restoreSize, 90);
    EXPECT_EQ(std::u16string(read.GetHeader().text[0].GetString()), u"Left");
    EXPECT_EQ(read.GetZoom(), 150);
    EXPECT_TRUE(read.IsProtected());
    EXPECT_EQ(read.GetPassword(), u"pw");
    // Opening a file must not leave an undo step that could take the loaded content away again.
    EXPECT_FALSE(read.CanUndo());
    ASSERT_TRUE(back->OnSaveDocument(booktest::Path16(path)));
    Close(back);

    // The stream written again is the same.
    CSWorkbook* third = NewBook();
    ASSERT_TRUE(third->OnOpenDocument(booktest::Path16(path)));
    CSQVW15Exchange95 a(*third->GetSheet(0));
    const std::vector<BYTE> again = a.SaveStream();
    // By now the content has been saved, loaded and saved again. Its stream is loaded into a fresh
    // sheet and written once more, so a value lost or altered by that load would show as a
    // difference.
    CSWorkbook* fourth = NewBook();
    fourth->OnNewDocument();
    CSQVW15Exchange95 b(*fourth->GetSheet(0));
    ASSERT_EQ(b.LoadStream(again), 1);
    EXPECT_EQ(b.SaveStream(), again);
    Close(fourth);
    Close(third);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(QVW15Book, AFailedSaveLeavesTheOldFile)
{
    const std::string path = TempPath("keep.qvw");
    booktest::WriteFile(path, std::vector<BYTE>{'o', 'l', 'd'});
    CSWorkbook* wb = NewBook();
    wb->OnNewDocument();
    CSQVW15Exchange95 x(*wb->GetSheet(0));
    // The target lies below a path that is a file and not a folder, so it cannot be created. The
    // three bytes are no valid workbook either, so loading them is refused, and neither call may
    // change them.
    EXPECT_EQ(x.Save(booktest::Path16(path + "/no/such.qvw").GetString()), 0);
    EXPECT_EQ(x.Load(booktest::Path16(path).GetString()), 0);
    EXPECT_EQ(booktest::ReadFile(path), (std::vector<BYTE>{'o', 'l', 'd'}));
    Close(wb);
}

// A file whose sheet stream's directory entry claims 200 MB of a small file is refused, taking
// the memory of what the file holds (the claim was allocated first).
TEST_F(QVW15Book, AStreamClaimingMoreThanTheFileHoldsIsRefusedWithoutItsClaim)
{
    const std::string path = TempPath("claims.qvw");
    CSWorkbook* wb = NewBook();
    // 300 texts of 26 characters make only some kilobytes of content, far below the size claimed
    // further down.
    for (int row = 0; row < 300; ++row)
        Enter(*wb->GetSheet(0), 0, row, u"a longer text of the sheet");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    booktest::StateStreamSize(path, u"stream", 200u << 20);
    wb = NewBook();
    wb->OnNewDocument();
    CSQVW15Exchange95 x(*wb->GetSheet(0));
    {
        // The ceiling of 128 MB is lower than the 200 MB claimed, so reserving the claimed size
        // would fail here. The inner block lifts the ceiling before the workbook is closed.
        qvtest::MemoryCeiling ceiling(size_t(128) << 20);
        // Starting at 1 makes the check after the load fail as well if an exception skips the
        // assignment.
        int loaded = 1;
        try {
            loaded = x.Load(booktest::Path16(path).GetString());
        } catch (...) {
            ADD_FAILURE() << "the open ran out of memory";
        }
        EXPECT_EQ(loaded, 0);
    }
    Close(wb);
}

TEST_F(QVW15Book, AFormulaCellStoredWithoutAValueKeepsItsFormulaAndEmptyCellsAreDropped)
{
    class Cells : public CSQVW15Exchange {
    public:
        int GetColumnCount() override { return 2; }
        int GetRowCount() override { return 1; }
        bool GetCell(int col, int row, CSQVW15CellEntry& cell) override
        {
            // Both cells are reported as present: A1 brings a formula without a value and B1 only
            // its position, so it is the loading side that has to drop B1.
            cell.body.col = col, cell.body.row = row;
            if (col == 1)
                cell.body.formula = "1+2";
            return true; // B1: nothing at all
        }
    } source;
    CSWorkbook* wb = NewBook();
    wb->OnNewDocument();
    CSDoc& sheet = *wb->GetSheet(0);
    CSQVW15Exchange95 x(sheet);
    ASSERT_EQ(x.LoadStream(source.SaveStream()), 1);
    ASSERT_NE(sheet.FindCell(0, 0), nullptr);
    EXPECT_NE(sheet.FindCell(0, 0)->GetFormula(), nullptr);
    EXPECT_EQ(sheet.FindCell(0, 1), nullptr);
    Close(wb);
}
