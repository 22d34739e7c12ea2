#include "apps/qvcalc/exchange/native/RWExchange.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <gtest/gtest.h>

#include <set>

using booktest::BookTest;

namespace {

// A command stream from a readable description: id, then the payload's fields.
struct Stream {
    std::vector<BYTE> b;
    Stream& cmd(WORD id, const std::vector<BYTE>& payload = {})
    {
        booktest::Bytes h;
        h.u16(id).u16(int(payload.size())).raw(payload);
        b.insert(b.end(), h.b.begin(), h.b.end());
        return *this;
    }
    Stream& start() { return cmd(256, booktest::Bytes().u32(5).b); }
    Stream& end() { return cmd(257); }
};

std::vector<BYTE> Wide(std::u16string_view s)
{
    booktest::Bytes b;
    for (char16_t c : s)
        b.u16(c);
    return b.u16(0).b;
}

// An engine text value: UTF-16 without a terminator.
std::vector<BYTE> Plain(std::u16string_view s)
{
    std::vector<BYTE> b = Wide(s);
    b.resize(b.size() - 2);
    return b;
}

// The command ids of a stream, walking its framing.
std::set<int> Ids(const std::vector<BYTE>& bytes)
{
    std::set<int> out;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4 + size_t(bytes[at + 2] | bytes[at + 3] << 8))
        out.insert(bytes[at] | bytes[at + 1] << 8);
    return out;
}

class NativeStream : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        wb = NewBook();
        sheet = wb->GetSheet(0);
    }
    void TearDown() override
    {
        Close(wb);
        BookTest::TearDown();
    }
    // The archive exception's cause reading the bytes into the sheet (-1: none).
    int Read(const std::vector<BYTE>& bytes)
    {
        return calctest::ArchiveCause([&] {
            calctest::Load(bytes, [&](CArchive& ar) { ReadSheetCommandStream(ar, *sheet); });
        });
    }
    std::vector<BYTE> Write(CSDoc& s, int fileVersion = 0)
    {
        return calctest::Store([&](CArchive& ar) { WriteSheetCommandStream(ar, s, fileVersion); });
    }
    CSWorkbook* wb = nullptr;
    CSDoc* sheet = nullptr;
};

} // namespace

TEST_F(NativeStream, StartsWithVersionAndTheFinalCommandTotal)
{
    Enter(*sheet, 0, 0, u"7");
    const std::vector<BYTE> bytes = Write(*sheet);
    ASSERT_GT(bytes.size(), 16u);
    // 256 {5}, then 258 with the total of counted commands (256 and everything after 258).
    EXPECT_EQ(calctest::Hex(std::vector<BYTE>(bytes.begin(), bytes.begin() + 8)), "0001040005000000");
    EXPECT_EQ(bytes[8], 0x02);
    EXPECT_EQ(bytes[9], 0x01);
    int commands = 0;
    for (size_t at = 0; at + 4 <= bytes.size(); ++commands)
        at += 4 + size_t(bytes[at + 2] | bytes[at + 3] << 8);
    const DWORD total = DWORD(bytes[12] | bytes[13] << 8 | bytes[14] << 16) | DWORD(bytes[15]) << 24;
    EXPECT_EQ(total, DWORD(commands - 1)); // 258 itself is not counted
    // The last command is the end of the stream.
    EXPECT_EQ(calctest::Hex(std::vector<BYTE>(bytes.end() - 4, bytes.end())), "01010000");
}

// A sheet's frozen columns and rows go right after 258 as 316 and 318 (first and last), counted
// in its total.
TEST_F(NativeStream, FrozenColumnsAndRowsFollowTheTotalAsCountedCommands)
{
    Enter(*sheet, 0, 0, u"7");
    sheet->SetFrozenPanes(2, 3);
    const std::vector<BYTE> bytes = Write(*sheet);
    ASSERT_GT(bytes.size(), 40u);
    EXPECT_EQ(calctest::Hex(std::vector<BYTE>(bytes.begin() + 16, bytes.begin() + 40)),
              "3C01080000000000010000003E0108000000000002000000");
    int commands = 0;
    for (size_t at = 0; at + 4 <= bytes.size(); ++commands)
        at += 4 + size_t(bytes[at + 2] | bytes[at + 3] << 8);
    const DWORD total = DWORD(bytes[12] | bytes[13] << 8 | bytes[14] << 16) | DWORD(bytes[15]) << 24;
    EXPECT_EQ(total, DWORD(commands - 1));
}

TEST_F(NativeStream, DamagedStreamsAreRefusedWithTheirCause)
{
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        int cause;
    } cases[] = {
        {"first command not 256", Stream().cmd(259, booktest::Bytes().u8(0).u16(0).b).cmd(260).end().b,
         CArchiveException::badIndex},
        {"command cut short", [] {
             auto b = Stream().start().cmd(259, booktest::Bytes().u8(1).u16(1).b).b;
             b.resize(b.size() - 2);
             return b;
         }(),
         CArchiveException::endOfFile},
        {"no end command", Stream().start().cmd(291, {1}).b, CArchiveException::endOfFile},
        {"font entry past any font number", Stream().start().cmd(329, booktest::Bytes().u32(0x10000).u16(0x41).u16(0).b).end().b,
         CArchiveException::badIndex},
        {"empty stream", {}, CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.bytes), c.cause);
    }
    // Nothing of the refused first stream was applied.
    EXPECT_EQ(sheet->FindCell(0, 0), nullptr);
}

TEST_F(NativeStream, CommandsApplyToTheirCurrentTargets)
{
    const WORD appFont = WORD(FindOrAddFontIndex(u"Carlito"));
    Stream s;
    s.start()
        // A cell whose font is file font 9, named in the stream, and one with file font 33,
        // not named: that index stays.
        .cmd(329, booktest::Bytes().u32(9).raw(Wide(u"Carlito")).b)
        .cmd(259, booktest::Bytes().u8(1).u16(2).b)
        .cmd(261, booktest::Bytes().u16(9).b)
        .cmd(265, {2})
        .cmd(273, {8 | 1}) // a double bottom line
        .cmd(3, Plain(u"kept"))
        .cmd(260)
        .cmd(259, booktest::Bytes().u8(2).u16(2).b)
        .cmd(261, booktest::Bytes().u16(33).b)
        .cmd(3, Plain(u"other"))
        .cmd(260)
        // A cell block that leaves nothing: the cell goes.
        .cmd(259, booktest::Bytes().u8(4).u16(4).b)
        .cmd(260)
        // Row 6 hidden after its size: the second size command is its size to restore.
        .cmd(286, booktest::Bytes().u16(6).b)
        .cmd(287, booktest::Bytes().u16(30).b)
        .cmd(8, booktest::Bytes().u16(0x20).u8(0x2).b)
        .cmd(287, booktest::Bytes().u16(45).b)
        .cmd(290)
        // A column block that leaves an empty record: the record goes.
        .cmd(285, {3})
        .cmd(289)
        // Header target, a 300 of 2 leaves it, the text still goes to the header.
        .cmd(300, {0})
        .cmd(300, {2})
        .cmd(330, booktest::Bytes().u8(1).raw(Wide(u"mid")).b)
        .cmd(304)
        // Outside any block: attributes and sizes have no target.
        .cmd(264, {1})
        .cmd(287, booktest::Bytes().u16(99).b)
        .cmd(296, booktest::Bytes().u16(125).b)
        .cmd(999, {1, 2, 3}) // unknown to both: skipped
        .end();
    ASSERT_EQ(Read(s.b), -1);
    CSCell* kept = sheet->FindCell(2, 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Text(*sheet, 1, 2), u"kept");
    const CSCellFormat& a = CSCellFormatTable::Current()->GetAt(kept->GetRecordIndex());
    EXPECT_EQ(a.fontIndex, short(appFont));
    EXPECT_TRUE(a.IsSet(CSCF_ITALIC));
    EXPECT_EQ(a.style & 0x2, 0x2);
    EXPECT_EQ(a.GetBorderStyle(3), 1);
    EXPECT_TRUE(a.IsDoubleLine(3));
    const CSCellFormat& b = CSCellFormatTable::Current()->GetAt(sheet->FindCell(2, 2)->GetRecordIndex());
    EXPECT_EQ(b.fontIndex, 33);
    EXPECT_FALSE(b.IsSet(CSCF_ITALIC));
    EXPECT_EQ(sheet->FindCell(4, 4), nullptr);
    const CSRCFormat* row = sheet->GetRowRecord(6);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsHidden());
    EXPECT_EQ(row->size, 30); // set before the row was hidden
    EXPECT_EQ(row->restoreSize, 45);
    EXPECT_EQ(sheet->GetColumnRecord(3), nullptr);
    EXPECT_EQ(std::u16string(sheet->GetHeader().text[1].GetString()), u"mid");
    EXPECT_EQ(sheet->GetZoom(), 125);
}

TEST_F(NativeStream, AttributesTravelBothWaysInBothTextForms)
{
    CSFormat f;
    CSCellFormat& r = f.Record();
    r.fontIndex = FindOrAddFontIndex(u"DejaVu Serif");
    r.flags |= CSCF_FONT;
    r.size = 14, r.flags |= CSCF_SIZE;
    r.charSet = 1, r.flags |= CSCF_CHARSET;
    r.SetBold(true);
    r.SetItalic(true);
    r.SetUnderline(false);
    r.SetStrikeout(true);
    r.SetTextColor(37); // above 15: the high bits travel in the extension byte
    r.SetBackground(NearestAppPaletteIndex(RGB(255, 255, 0)));
    r.SetLeftBorder(2);
    r.SetTopBorder(8 + 1);
    r.SetBorderColor(0, 7);
    r.SetBorderColor(3, 30);
    r.SetHAlign(2);
    r.SetVAlign(1);
    r.SetWrap(true);
    Enter(*sheet, 0, 0, u"x");
    sheet->ApplyFormatToRange({0, 0, 0, 0}, f, nullptr);
    CSHeaderFooterData footer;
    footer.text[0] = u"left \u00e9";
    footer.font[0].lfWeight = 700;
    sheet->SetFooter(footer);
    const CSCellFormat before = CSCellFormatTable::Current()->GetAt(sheet->FindCell(0, 0)->GetRecordIndex());
    ASSERT_TRUE(before.IsSet(CSCF_FONT)) << before.flags;
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        const std::vector<BYTE> bytes = Write(*sheet, version);
        // The older form names fonts with 305 and writes section texts with 301.
        const std::set<int> ids = Ids(bytes);
        EXPECT_EQ(ids.count(305) + ids.count(301), version ? 2u : 0u);
        EXPECT_EQ(ids.count(329) + ids.count(330), version ? 0u : 2u);
        CSAppSettings::Get().worksheetCount = 1;
        CSWorkbook* other = NewBook();
        CSDoc* target = other->GetSheet(0);
        calctest::Load(bytes, [&](CArchive& ar) { ReadSheetCommandStream(ar, *target); });
        const CSCell* cell = target->FindCell(0, 0);
        ASSERT_NE(cell, nullptr);
        const CSCellFormat after = CSCellFormatTable::Current()->GetAt(cell->GetRecordIndex());
        EXPECT_TRUE(CSCellFormat::IsEqual(after, before));
        EXPECT_EQ(after.extra, before.extra);
        EXPECT_EQ(std::u16string(target->GetFooter().text[0].GetString()), u"left \u00e9");
        EXPECT_EQ(target->GetFooter().font[0].lfWeight, 700);
        Close(other);
        wb->MakeFormatTablesCurrent();
    }
}

TEST_F(NativeStream, ASheetCopiedThroughAMemoryArchive)
{
    Enter(*sheet, 0, 0, u"3");
    Enter(*sheet, 1, 0, u"=A1*2");
    sheet->MergeCells({2, 2, 3, 3}, nullptr);
    sheet->SetColumnWidth(1, 150);
    std::unique_ptr<CMemFile> file = wb->CopySheetToFile(0);
    wb->InsertSheetFromFile(*file, 1, u"Copy");
    ASSERT_EQ(wb->GetSheetCount(), 2);
    CSDoc* copy = wb->GetSheet(1);
    EXPECT_EQ(Text(*copy, 1, 0), u"6");
    EXPECT_EQ(copy->GetColumnWidth(1), sheet->GetColumnWidth(1));
    ASSERT_EQ(copy->GetMergedRegions().size(), 1u);
    EXPECT_EQ(copy->GetMergedRegions()[0], (CSRange{2, 2, 3, 3}));
}

TEST_F(NativeStream, AnOlderStreamsNamesDefineTheirRectangles)
{
    auto name = [](int c1, int r1, int c2, int r2, const char* text) {
        booktest::Bytes b;
        b.u8(c1).u16(r1).u8(c2).u16(r2);
        for (const char* p = text; *p; ++p)
            b.u8(BYTE(*p));
        return b.u8(0).b;
    };
    Stream s;
    s.start()
        .cmd(292, name(3, 9, 1, 4, "Budget")) // corners in either order
        .cmd(292, name(0, 0, 0, 0, "2bad"))    // not a name: nothing
        .cmd(292, {1, 0})                       // cut short: nothing
        .end();
    ASSERT_EQ(Read(s.b), -1);
    CSNameManager& names = wb->GetNameManager();
    EXPECT_EQ(names.GetCount(), 1u);
    const CSNamedRegion* budget = names.FindName(u"Budget");
    ASSERT_NE(budget, nullptr);
    EXPECT_EQ(budget->sheet, 0);
    ASSERT_EQ(budget->areas.GetCount(), 1);
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    ASSERT_TRUE(budget->areas.GetAt(0)->GetRect(c1, r1, c2, r2));
    EXPECT_EQ((std::vector<int>{c1, r1, c2, r2}), (std::vector<int>{1, 4, 3, 9}));
}

// The print options a file gave a sheet follow its view options in their command; a command of
// the two view words alone (earlier builds) leaves the sheet without any.
TEST_F(NativeStream, ASheetsOwnPrintOptionsTravelAfterItsViewOptions)
{
    Enter(*sheet, 0, 0, u"1");
    sheet->ViewOptions().Set(SSOPT_GRID, 1);
    sheet->OwnPrintOptions().Set(SSOPT_GRID, 0);
    sheet->OwnPrintOptions().Set(SSOPT_ERRORS, 1);
    const std::vector<BYTE> bytes = Write(*sheet);
    CSWorkbook* other = NewBook();
    CSDoc* back = other->GetSheet(0);
    calctest::Load(bytes, [&](CArchive& ar) { ReadSheetCommandStream(ar, *back); });
    EXPECT_EQ(back->OwnPrintOptions(), sheet->OwnPrintOptions());
    EXPECT_EQ(back->ViewOptions().Get(SSOPT_GRID), 1u);
    Close(other);
    ASSERT_EQ(Read(Stream().start().cmd(CSCMD_VIEW_OPTIONS, booktest::Bytes().u32(1).u32(1).b).end().b), -1);
    EXPECT_EQ(sheet->OwnPrintOptions().mask, DWORD(1) | DWORD(1) << SSOPT_ERRORS) << "left as it was";
}

// A size between whole points travels: the size command carries the twentieths in a second
// byte only when there are any, so a whole size writes the one byte older readers know, and a
// stream that gives one byte (an older file's) or a second byte out of range reads whole points.
TEST_F(NativeStream, SizesBetweenWholePointsTravel)
{
    const struct {
        int twips;
        size_t payload; // the size command's bytes
    } written[] = {{170, 2}, {200, 1}, {181, 2}, {230, 2}};
    for (const auto& c : written) {
        SCOPED_TRACE(c.twips);
        CSFormat f;
        f.Record().SetSizeTwips(c.twips);
        Enter(*sheet, 0, 0, u"x");
        sheet->ApplyFormatToRange({0, 0, 0, 0}, f, nullptr);
        const std::vector<BYTE> bytes = Write(*sheet);
        size_t payload = 0;
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4 + size_t(bytes[at + 2] | bytes[at + 3] << 8))
            if ((bytes[at] | bytes[at + 1] << 8) == 262)
                payload = size_t(bytes[at + 2] | bytes[at + 3] << 8);
        EXPECT_EQ(payload, c.payload);
        CSAppSettings::Get().worksheetCount = 1;
        CSWorkbook* other = NewBook();
        CSDoc* target = other->GetSheet(0);
        calctest::Load(bytes, [&](CArchive& ar) { ReadSheetCommandStream(ar, *target); });
        const CSCell* cell = target->FindCell(0, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(CSCellFormatTable::Current()->GetAt(cell->GetRecordIndex()).SizeTwips(), c.twips);
        Close(other);
        wb->MakeFormatTablesCurrent();
    }
    const struct {
        std::vector<BYTE> size;
        int twips;
    } read[] = {{{9}, 180}, {{8, 10}, 170}, {{8, 20}, 160}, {{8, 10, 7}, 170}};
    for (const auto& c : read) {
        SCOPED_TRACE(c.twips);
        Stream s;
        s.start().cmd(259, booktest::Bytes().u8(0).u16(0).b).cmd(262, c.size).cmd(3, Plain(u"x")).cmd(260).end();
        ASSERT_EQ(Read(s.b), -1);
        const CSCell* cell = sheet->FindCell(0, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(CSCellFormatTable::Current()->GetAt(cell->GetRecordIndex()).SizeTwips(), c.twips);
    }
}
