#include "apps/qvcalc/model/clipboard/ClipboardFormats.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/com/OleIdl.h"
#include "platform/win/GlobalMemory.h"

using booktest::BookTest;
using booktest::Shown;

namespace {

class Transfer : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        OleInitialize(nullptr);
        CSAppSettings::Get().worksheetCount = 1;
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
    }
    void TearDown() override
    {
        OleSetClipboard(nullptr);
        Close(m_wb);
        OleUninitialize();
        BookTest::TearDown();
    }
    std::string Cells()
    {
        std::string out;
        int cols = 0, rows = 0;
        m_sheet->GetLastCell(cols, rows);
        m_sheet->EnumCells(0, 0, cols, rows, [&](CCCell* c, int col, int row) {
            out += (out.empty() ? "" : " ") + std::string(1, char('A' + col)) + std::to_string(row + 1) + "=" +
                   booktest::U8(static_cast<CSCell*>(c)->GetValueString(*m_sheet->ctx()));
            return true;
        });
        return out;
    }
    static std::u16string ClipboardText()
    {
        IDataObject* data = nullptr;
        if (FAILED(OleGetClipboard(&data)))
            return u"<none>";
        FORMATETC fe{13, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        std::u16string out = u"<none>";
        if (SUCCEEDED(data->GetData(&fe, &m))) {
            out = static_cast<const char16_t*>(GlobalLock(m.hGlobal));
            GlobalUnlock(m.hGlobal);
            ReleaseStgMedium(&m);
        }
        data->Release();
        return out;
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

} // namespace

TEST_F(Transfer, ACopiedBlockTilesItsTargetOrIsRefused)
{
    Enter(*m_sheet, 0, 0, u"1");
    Enter(*m_sheet, 1, 0, u"=A1+1");
    m_sheet->CopyRange({0, 0, 1, 0});
    // The text ends with the last cell: no line end follows it.
    EXPECT_EQ(ClipboardText(), u"1\t2");
    // The native block, Unicode tab text and the comma-separated text are offered.
    EXPECT_EQ(CSClipboardFormats::ListClipboardFormats().size(), 3u);
    CSCellTransfer t;
    m_sheet->PasteFromClipboard({3, 2, 6, 4}, t);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Cells(), "A1=1 B1=2 D3=1 E3=2 F3=1 G3=2 D4=1 E4=2 F4=1 G4=2 D5=1 E5=2 F5=1 G5=2");
    // The formula moved with its cell: it now reads the cell left of it.
    CSCell* moved = m_sheet->FindCell(4, 6);
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(moved->GetFormula(), nullptr);
    EXPECT_EQ(moved->GetFormula()->PrintText(*m_sheet->ctx()), u"F5+1");
    CSCellTransfer u;
    m_sheet->PasteFromClipboard({3, 10, 5, 10}, u);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#10039");
    EXPECT_EQ(m_sheet->FindCell(10, 3), nullptr);
    // The whole paste is one undo step.
    m_sheet->Undo();
    EXPECT_EQ(Cells(), "A1=1 B1=2");
}

TEST_F(Transfer, ACutBlockFillsItsTargetExactlyOnce)
{
    Enter(*m_sheet, 0, 0, u"a");
    Enter(*m_sheet, 0, 1, u"b");
    m_sheet->CutRange({0, 0, 0, 1});
    EXPECT_EQ(Cells(), "");
    CSCellTransfer big;
    m_sheet->PasteFromClipboard({2, 0, 2, 3}, big);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#10039");
    CSCellTransfer one;
    m_sheet->PasteFromClipboard({2, 5, 2, 5}, one);
    EXPECT_EQ(one.operation, 0);
    EXPECT_EQ(one.sourceSheet, 0u);
    EXPECT_EQ(Cells(), "C6=a C7=b");
    m_sheet->Undo();
    m_sheet->Undo();
    EXPECT_EQ(Cells(), "A1=a A2=b");
}

TEST_F(Transfer, ATransposedColumnFillsARow)
{
    for (int r = 0; r < 3; ++r)
        Enter(*m_sheet, 0, r, qvwin::FromUtf8(std::to_string(r + 1)).c_str());
    m_sheet->CopyRange({0, 0, 0, 2});
    CSCellTransfer t;
    t.transpose = 1;
    m_sheet->PasteFromClipboard({3, 0, 3, 0}, t);
    EXPECT_EQ(Cells(), "A1=1 D1=1 E1=2 F1=3 A2=2 A3=3");
}

TEST_F(Transfer, FillFromAnEdge)
{
    Enter(*m_sheet, 0, 0, u"x");
    Enter(*m_sheet, 1, 0, u"y");
    m_sheet->FillFromEdge({0, 0, 1, 2}, 3);
    EXPECT_EQ(Cells(), "A1=x B1=y");
    m_sheet->FillFromEdge({0, 0, 1, 2}, 8);
    EXPECT_EQ(Cells(), "A1=x B1=y A2=x B2=y A3=x B3=y");
    m_sheet->RepeatLastAction({4, 0, 4, 1}, 4, 0);
    m_sheet->Undo();
    m_sheet->Undo();
    EXPECT_EQ(Cells(), "A1=x B1=y");
}

TEST_F(Transfer, RangeDataEndsWithTheObjectListAndRefusesStoredObjects)
{
    Enter(*m_sheet, 0, 0, u"v");
    CSCellTransfer t;
    t.source = {0, 0, 0, 0};
    std::vector<BYTE> block = calctest::Store([&](CArchive& ar) { m_sheet->WriteRangeNative(ar, t); });
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(block.back(), 0);
    CSCellTransfer in;
    in.target = {2, 2, 2, 2};
    EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Load(block, [&](CArchive& ar) { m_sheet->ReadRangeNative(ar, in); }); }), -1);
    EXPECT_EQ(Text(*m_sheet, 2, 2), u"v");
    // An entry with only a second rectangle is skipped; one that stores an object is damage.
    struct Case {
        std::vector<BYTE> tail;
        int cause;
    } cases[] = {
        {{2, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0}, -1},
        {{1, 0xFF, 0xFF}, CArchiveException::badClass},
        {{2, 1, 0}, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes(block.begin(), block.end() - 1);
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        CSCellTransfer again;
        again.target = {3, 3, 3, 3};
        EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Load(bytes, [&](CArchive& ar) { m_sheet->ReadRangeNative(ar, again); }); }),
                  c.cause);
    }
}

TEST_F(Transfer, CopyingABlockTilesTheTargetAndIsOneStep)
{
    Enter(*m_sheet, 0, 0, u"1");
    Enter(*m_sheet, 0, 1, u"=A1*2");
    m_sheet->CopyBlock({0, 0, 0, 1}, {2, 0, 3, 1}, 15, 0);
    EXPECT_EQ(Cells(), "A1=1 C1=1 D1=1 A2=2 C2=2 D2=2");
    EXPECT_FALSE(m_sheet->CanRepeat());
    m_sheet->Undo();
    EXPECT_EQ(Cells(), "A1=1 A2=2");
    // Inserting shifts what stood at the target down.
    Enter(*m_sheet, 2, 0, u"kept");
    m_sheet->CopyBlock({0, 0, 0, 1}, {2, 0, 2, 1}, 15, 1);
    EXPECT_EQ(Text(*m_sheet, 2, 2), u"kept");
    EXPECT_EQ(Text(*m_sheet, 2, 0), u"1");
}
