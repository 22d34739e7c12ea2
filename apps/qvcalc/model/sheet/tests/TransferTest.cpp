#include "apps/qvcalc/model/clipboard/ClipboardFormats.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/objects/SpecialOleClientItem.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/com/OleIdl.h"
#include "platform/mfcui/View.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <functional>

using booktest::BookTest;
using booktest::Shown;

namespace {

// A view that records the hints it is sent, with the last range hint's rectangle.
class HintView : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject* object) override
    {
        hints.push_back(int(hint));
        if (hint == 21 && object) {
            const RECT& r = *reinterpret_cast<const RECT*>(object);
            lastRect = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                       std::to_string(r.bottom);
        }
    }
    std::vector<int> hints;
    std::string lastRect;
};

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

// A cut block pasted on its sheet moves the references to its cells with them, as a move does:
// a formula outside reads the cells where they went, a region of them follows whole, a pasted
// formula reads what it read (its neighbour in the block where it went, a cell outside where it
// was); a region only partly cut stays, a copied block moves nothing, and undo puts the
// formulas back. A cut pasted once is a plain block the next time.
TEST_F(Transfer, ACutBlockTakesTheReferencesToItsCells)
{
    const struct {
        const char* what;
        int col, row;          // the cell read afterwards
        const char16_t* entry; // what it held before the cut (G1..G4 or the block's B1, B2)
        const char* moved;     // its formula after the block went to D5:E6
    } cases[] = {
        {"a region of the block", 6, 0, u"=SUM(A1..A2)", "=SUM(D5..D6)"},
        {"a cell of the block", 6, 1, u"=A2+1", "=D6+1"},
        {"a region only partly cut", 6, 2, u"=SUM(A1..A3)", "=SUM(A1..A3)"},
        {"an absolute reference", 6, 3, u"=$A$1*10", "=$D$5*10"},
        {"the block's own formula", 4, 4, u"=A1*2", "=D5*2"},
        {"the block's formula reading outside", 4, 5, u"=A3+A2", "=A3+D6"},
    };
    auto fill = [&] {
        m_sheet->DeleteCells({0, 0, m_sheet->GetLastColumn(), m_sheet->GetLastRow()}, false);
        Enter(*m_sheet, 0, 0, u"3");
        Enter(*m_sheet, 0, 1, u"5");
        Enter(*m_sheet, 0, 2, u"7");
        for (int i = 0; i < 4; ++i)
            Enter(*m_sheet, 6, i, cases[i].entry);
        Enter(*m_sheet, 1, 0, cases[4].entry);
        Enter(*m_sheet, 1, 1, cases[5].entry);
    };
    auto formula = [&](int col, int row) {
        int kind = 0;
        return booktest::U8(m_sheet->GetCellEditText(col, row, kind));
    };
    fill();
    m_sheet->CutRange({0, 0, 1, 1});
    CSCellTransfer t;
    m_sheet->PasteFromClipboard({3, 4, 3, 4}, t);
    for (const auto& c : cases)
        EXPECT_EQ(formula(c.col, c.row), c.moved) << c.what;
    m_sheet->RecalculateAll();
    EXPECT_EQ(booktest::U8(Text(*m_sheet, 6, 0)), "8");
    EXPECT_EQ(booktest::U8(Text(*m_sheet, 4, 5)), "12");
    m_sheet->Undo();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(formula(6, i), booktest::U8(cases[i].entry)) << cases[i].what << ", undone";
    // A second paste of the same block, and a copied block, leave the references as they are.
    CSCellTransfer again;
    m_sheet->PasteFromClipboard({3, 9, 3, 9}, again);
    EXPECT_EQ(formula(6, 0), "=SUM(A1..A2)") << "pasted again";
    fill();
    m_sheet->CopyRange({0, 0, 1, 1});
    CSCellTransfer copy;
    m_sheet->PasteFromClipboard({3, 4, 3, 4}, copy);
    EXPECT_EQ(formula(6, 0), "=SUM(A1..A2)") << "copied";
    EXPECT_EQ(formula(4, 4), "=D5*2") << "copied";
}

// The links by sheet name to a cut block follow it when it is pasted on its sheet: the sheet's
// own formulas that name it ("Sheet1!A1") and other sheets' alike; a region linked wholly
// inside the block moves, one only partly inside stays.
TEST_F(Transfer, LinksByNameToACutBlockFollowIt)
{
    ASSERT_TRUE(m_wb->InsertSheetNamed(u"Other"));
    CSDoc* other = m_wb->GetSheet(m_wb->FindSheetByName(u"Other"));
    ASSERT_NE(other, nullptr);
    const std::u16string self(m_sheet->GetSheetName());
    Enter(*m_sheet, 0, 0, u"3");
    Enter(*m_sheet, 0, 1, u"5");
    Enter(*m_sheet, 0, 2, u"7");
    const struct {
        const char* what;
        bool onOther;
        int col, row;
        std::u16string entry;
        std::string moved;
    } cases[] = {
        {"its own sheet's link to a cell", false, 6, 0, u"=" + self + u"!A1*2", "=" + booktest::U8(self) + "!D5*2"},
        {"its own sheet's link to a region", false, 6, 1, u"=SUM(" + self + u"!A1..A2)",
         "=SUM(" + booktest::U8(self) + "!D5..D6)"},
        {"another sheet's link to a cell", true, 0, 0, u"=" + self + u"!A2+1", "=" + booktest::U8(self) + "!D6+1"},
        {"another sheet's region partly cut", true, 0, 1, u"=SUM(" + self + u"!A1..A3)",
         "=SUM(" + booktest::U8(self) + "!A1..A3)"},
        {"another sheet's link outside the block", true, 0, 2, u"=" + self + u"!A3", "=" + booktest::U8(self) + "!A3"},
    };
    for (const auto& c : cases)
        Enter(c.onOther ? *other : *m_sheet, c.col, c.row, c.entry.c_str());
    m_sheet->CutRange({0, 0, 0, 1});
    CSCellTransfer t;
    m_sheet->PasteFromClipboard({3, 4, 3, 4}, t);
    for (const auto& c : cases) {
        int kind = 0;
        EXPECT_EQ(booktest::U8((c.onOther ? other : m_sheet)->GetCellEditText(c.col, c.row, kind)), c.moved) << c.what;
    }
    m_sheet->RecalculateAll();
    other->RecalculateAll();
    EXPECT_EQ(booktest::U8(Text(*m_sheet, 6, 0)), "6");
    EXPECT_EQ(booktest::U8(Text(*m_sheet, 6, 1)), "8");
    EXPECT_EQ(booktest::U8(Text(*other, 0, 0)), "6");
}

// Undo of a cut block's paste puts back every formula the paste changed, other sheets' links
// included (they stayed moved: the step held the pasted sheet only), and redo moves them again.
// A link that read the target before the paste is no link to the cut cells and stays.
TEST_F(Transfer, UndoOfACutBlocksPasteBringsBackOtherSheetsLinks)
{
    ASSERT_TRUE(m_wb->InsertSheetNamed(u"Other"));
    CSDoc* other = m_wb->GetSheet(m_wb->FindSheetByName(u"Other"));
    ASSERT_NE(other, nullptr);
    const std::u16string self(m_sheet->GetSheetName());
    const std::string name = booktest::U8(self);
    Enter(*m_sheet, 0, 2, u"7");
    Enter(*m_sheet, 6, 0, (u"=" + self + u"!A3*2").c_str());
    Enter(*other, 0, 0, (u"=" + self + u"!A3+100").c_str());
    Enter(*other, 0, 1, (u"=" + self + u"!D5+1").c_str());
    auto formula = [](CSDoc& sheet, int col, int row) {
        int kind = 0;
        return booktest::U8(sheet.GetCellEditText(col, row, kind));
    };
    // The links read `cell`; the linked place holds `value`.
    auto expect = [&](const std::string& cell, const char* value, const char* own, const char* theirs, const char* when) {
        EXPECT_EQ(formula(*m_sheet, 6, 0), "=" + name + "!" + cell + "*2") << when;
        EXPECT_EQ(formula(*other, 0, 0), "=" + name + "!" + cell + "+100") << when;
        EXPECT_EQ(formula(*other, 0, 1), "=" + name + "!D5+1") << when;
        const bool home = cell == "A3";
        EXPECT_EQ(booktest::U8(Text(*m_sheet, home ? 0 : 3, home ? 2 : 4)), value) << when;
        m_sheet->RecalculateAll();
        other->RecalculateAll();
        EXPECT_EQ(booktest::U8(Text(*m_sheet, 6, 0)), own) << when;
        EXPECT_EQ(booktest::U8(Text(*other, 0, 0)), theirs) << when;
    };
    m_sheet->CutRange({0, 2, 0, 2});
    CSCellTransfer t;
    m_sheet->PasteFromClipboard({3, 4, 3, 4}, t);
    expect("D5", "7", "14", "107", "pasted");
    m_sheet->Undo();
    expect("A3", "", "0", "100", "paste undone");
    m_sheet->Undo();
    expect("A3", "7", "14", "107", "cut undone");
    m_sheet->Redo();
    m_sheet->Redo();
    expect("D5", "7", "14", "107", "redone");
    m_sheet->Undo();
    expect("A3", "", "0", "100", "undone again");
    // A link edited after the paste is the user's: the undo leaves it.
    m_sheet->Redo();
    Enter(*other, 0, 0, u"=5");
    m_sheet->Undo();
    EXPECT_EQ(formula(*other, 0, 0), "=5");
}

// A cut takes its cells' validation rules with them: the cut cells are left without one, the
// pasted ones have it, and undo puts each back where it was.
TEST_F(Transfer, ACutMovesItsCellsValidationRules)
{
    CSValidationRule rule;
    m_sheet->SetValidationRule(0, 2, rule);
    Enter(*m_sheet, 0, 2, u"7");
    m_sheet->CutRange({0, 2, 0, 2});
    EXPECT_FALSE(m_sheet->HasValidationAt(0, 2)) << "cut";
    EXPECT_EQ(m_sheet->FindCell(2, 0), nullptr) << "cut";
    CSCellTransfer t;
    m_sheet->PasteFromClipboard({3, 4, 3, 4}, t);
    EXPECT_FALSE(m_sheet->HasValidationAt(0, 2)) << "pasted";
    EXPECT_TRUE(m_sheet->HasValidationAt(3, 4)) << "pasted";
    m_sheet->Undo();
    EXPECT_FALSE(m_sheet->HasValidationAt(3, 4)) << "paste undone";
    EXPECT_FALSE(m_sheet->HasValidationAt(0, 2)) << "paste undone";
    m_sheet->Undo();
    EXPECT_TRUE(m_sheet->HasValidationAt(0, 2)) << "cut undone";
    EXPECT_FALSE(m_sheet->HasValidationAt(3, 4)) << "cut undone";
    m_sheet->Redo();
    EXPECT_FALSE(m_sheet->HasValidationAt(0, 2)) << "cut redone";
}

// A font size between whole points keeps its fraction through the clipboard's block (it came
// back whole: 10.5 pasted as 10), whether the block is copied or cut.
TEST_F(Transfer, FractionalFontSizesComeBackFromTheClipboard)
{
    const struct {
        int twips;
        bool cut;
    } cases[] = {{210, false}, {170, true}, {201, false}, {5090, false}, {220, true}};
    for (const auto& c : cases) {
        Enter(*m_sheet, 0, 0, u"x");
        CSCellFormat record;
        record.SetSizeTwips(c.twips);
        m_sheet->FindCell(0, 0)->SetRecordIndex(CSCellFormatTable::Current()->FindOrAdd(record));
        if (c.cut)
            m_sheet->CutRange({0, 0, 0, 0});
        else
            m_sheet->CopyRange({0, 0, 0, 0});
        CSCellTransfer t;
        m_sheet->PasteFromClipboard({2, 3, 2, 3}, t);
        const CSCell* pasted = m_sheet->FindCell(3, 2);
        ASSERT_NE(pasted, nullptr) << c.twips;
        const CSCellFormat& back = CSCellFormatTable::Current()->GetAt(pasted->GetRecordIndex());
        EXPECT_TRUE(back.IsSet(CSCF_SIZE)) << c.twips;
        EXPECT_EQ(back.SizeTwips(), c.twips) << c.twips;
        EXPECT_EQ(back.reservedA, 0) << c.twips;
        m_sheet->DeleteCells({0, 0, m_sheet->GetLastColumn(), m_sheet->GetLastRow()}, false);
    }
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

TEST_F(Transfer, RangeDataEndsWithTheObjectListAndDeletesWhatItStores)
{
    Enter(*m_sheet, 0, 0, u"v");
    CSCellTransfer t;
    t.source = {0, 0, 0, 0};
    const std::vector<BYTE> block = calctest::Store([&](CArchive& ar) { m_sheet->WriteRangeNative(ar, t); });
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(block.back(), 0);
    CSCellTransfer in;
    in.source = t.source;
    in.target = {2, 2, 2, 2};
    HintView view;
    m_wb->AddView(&view);
    EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Load(block, [&](CArchive& ar) { m_sheet->ReadRangeNative(ar, in); }); }), -1);
    // Its only view going would close the workbook.
    const BOOL autoDelete = m_wb->m_bAutoDelete;
    m_wb->m_bAutoDelete = FALSE;
    m_wb->RemoveView(&view);
    m_wb->m_bAutoDelete = autoDelete;
    EXPECT_EQ(Text(*m_sheet, 2, 2), u"v");
    // The views were told of the pasted range.
    ASSERT_FALSE(view.hints.empty());
    EXPECT_EQ(view.hints.back(), 21);
    EXPECT_EQ(view.lastRect, "2,2,2,2");

    // Another writer's list, as a workbook stores its items: a container item alone, a chart
    // item whose companion is that same container item, then one with only a second
    // rectangle, a null object and the end.
    auto* shared = new CSCntrItem(0);
    shared->m_rect = CRect(1, 2, 30, 40);
    auto* chart = new CSSpecialOleClientItem(m_wb, shared);
    CSCntrItem other(0);
    auto* plain = new CQVOleRectItem(m_wb, nullptr);
    auto rect = [](CArchive& ar, int base) { ar << base << base + 1 << base + 2 << base + 3; };
    auto entries = [&](const std::function<void(CArchive&)>& write) {
        std::vector<BYTE> bytes(block.begin(), block.end() - 1);
        const std::vector<BYTE> tail = calctest::Store([&](CArchive& ar) {
            ar.m_pDocument = m_wb;
            write(ar);
        });
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const std::vector<BYTE> stored = entries([&](CArchive& ar) {
        ar << BYTE(1) << static_cast<CObject*>(shared);
        rect(ar, 10);
        ar << BYTE(3) << static_cast<CObject*>(chart);
        rect(ar, 20);
        rect(ar, 30);
        ar << BYTE(1) << static_cast<CObject*>(&other);
        rect(ar, 40);
        ar << BYTE(2);
        rect(ar, 50);
        ar << BYTE(1) << static_cast<CObject*>(nullptr);
        rect(ar, 60);
        ar << BYTE(0);
    });
    struct Refused {
        const char* what;
        std::function<void(CArchive&)> write;
        int cause;
    };
    const Refused refused[] = {
        {"an item class of another kind",
         [&](CArchive& ar) {
             ar << BYTE(1) << static_cast<CObject*>(plain);
             rect(ar, 0);
             ar << BYTE(0);
         },
         CArchiveException::badClass},
        {"an entry naming an object read before",
         [&](CArchive& ar) {
             for (int i = 0; i < 2; ++i) {
                 ar << BYTE(1) << static_cast<CObject*>(&other);
                 rect(ar, 0);
             }
             ar << BYTE(0);
         },
         CArchiveException::badIndex},
        {"unknown flag bits", [&](CArchive& ar) { ar << BYTE(5); }, CArchiveException::badIndex},
        {"a cut class tag", [&](CArchive& ar) { ar << BYTE(1) << BYTE(0xFF) << BYTE(0xFF); }, CArchiveException::endOfFile},
        {"a short rectangle", [&](CArchive& ar) { ar << BYTE(2) << BYTE(1) << BYTE(0); }, CArchiveException::endOfFile},
    };
    std::vector<std::vector<BYTE>> damaged;
    for (const Refused& r : refused)
        damaged.push_back(entries(r.write));
    chart->Delete(TRUE);
    plain->Delete(TRUE);

    auto items = [&] {
        int n = 0;
        for (POSITION pos = m_wb->GetStartPosition(); pos;) {
            m_wb->GetNextItem(pos);
            ++n;
        }
        return n;
    };
    const int before = items();
    int left = -1;
    CSCellTransfer again;
    again.target = {3, 3, 3, 3};
    EXPECT_EQ(calctest::ArchiveCause([&] {
                  calctest::Load(stored, [&](CArchive& ar) {
                      EXPECT_TRUE(m_sheet->ReadRangeNative(ar, again));
                      BYTE b = 0;
                      left = int(ar.Read(&b, 1));
                      EXPECT_EQ(ar.m_pDocument, nullptr);
                  });
              }),
              -1);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(Text(*m_sheet, 3, 3), u"v");
    // Read and deleted: the workbook holds no more items than before.
    EXPECT_EQ(items(), before);
    // The block's text reads the list the same way.
    const std::vector<BYTE> text = calctest::Store([&](CArchive& out) {
        calctest::Load(stored, [&](CArchive& source) {
            CSCellTransfer x;
            x.clipboardFormat = 13;
            m_sheet->ExportTabText(source, out, x);
            BYTE b = 0;
            EXPECT_EQ(source.Read(&b, 1), 0u);
        });
    });
    EXPECT_EQ(text, (std::vector<BYTE>{'v', 0, 0, 0}));
    EXPECT_EQ(items(), before);

    for (size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(refused[i].what);
        CSCellTransfer t2;
        t2.target = {4, 4, 4, 4};
        EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Load(damaged[i], [&](CArchive& ar) { m_sheet->ReadRangeNative(ar, t2); }); }),
                  refused[i].cause);
        EXPECT_EQ(items(), before);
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

TEST_F(Transfer, WholeLinesMovedOrCopiedRelayTheViews)
{
    const int lastRow = m_sheet->GetLastRow(), lastCol = m_sheet->GetLastColumn();
    Enter(*m_sheet, 1, 0, u"b");
    m_sheet->SetColumnWidth(1, 200);
    HintView view;
    m_wb->AddView(&view);
    const struct {
        const char* what;
        std::function<void()> edit;
        int hint;
    } cases[] = {
        {"moving column B", [&] { m_sheet->MoveCells({1, 0, 1, lastRow}, 2, 0, 0, 0); }, 7},
        {"copying column D", [&] { m_sheet->CopyBlock({3, 0, 3, lastRow}, {5, 0, 5, lastRow}, 15, 0); }, 7},
        {"moving row 1", [&] { m_sheet->MoveCells({0, 0, lastCol, 0}, 0, 4, 0, 0); }, 8},
        {"copying row 5", [&] { m_sheet->CopyBlock({0, 4, lastCol, 4}, {0, 6, lastCol, 6}, 15, 0); }, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.hints.clear();
        c.edit();
        EXPECT_NE(std::find(view.hints.begin(), view.hints.end(), c.hint), view.hints.end());
    }
    EXPECT_EQ(m_sheet->GetColumnWidth(5), 200);
    EXPECT_EQ(Text(*m_sheet, 5, 6), u"b");
    const BOOL autoDelete = m_wb->m_bAutoDelete;
    m_wb->m_bAutoDelete = FALSE;
    m_wb->RemoveView(&view);
    m_wb->m_bAutoDelete = autoDelete;
}

TEST_F(Transfer, ACopiedBlockClearsTheTargetPartsItCarries)
{
    Enter(*m_sheet, 0, 0, u"x");
    CSFormat yellow;
    yellow.Record().SetBackground(6);
    Enter(*m_sheet, 4, 0, u"old");
    m_sheet->ApplyFormatToRange({4, 0, 4, 0}, yellow, nullptr);
    auto yellowAt = [&](int col) {
        const CSCell* cell = m_sheet->FindCell(0, BYTE(col));
        if (!cell)
            return false;
        CSFormat f;
        cell->GetFormat(f);
        return f.Record().IsSet(CSCF_BACKGROUND);
    };
    // Formats only: the target keeps its text and loses the background the block lacks.
    m_sheet->CopyBlock({0, 0, 1, 0}, {3, 0, 4, 0}, 4, 0);
    EXPECT_EQ(Text(*m_sheet, 4, 0), u"old");
    EXPECT_FALSE(yellowAt(4));
    m_sheet->Undo();
    ASSERT_TRUE(yellowAt(4));
    // Everything: B1 holds nothing, so E1 ends empty and plain.
    m_sheet->CopyBlock({0, 0, 1, 0}, {3, 0, 4, 0}, 15, 0);
    EXPECT_EQ(Cells(), "A1=x D1=x");
    EXPECT_FALSE(yellowAt(4));
}
