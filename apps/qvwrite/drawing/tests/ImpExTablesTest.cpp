// The exchange's table and text-frame objects, and the filter site building tables and frames
// in a document and handing the frames out again.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/ImpExSiteObject.h"
#include "apps/qvwrite/drawing/ImpExStyles.h"
#include "apps/qvwrite/drawing/QVFlyFrame.h"
#include "apps/qvwrite/drawing/QVImpExImage.h"
#include "apps/qvwrite/drawing/QVTable.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/fields/tests/PictureTestEnv.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using impex::TwipsToTenthMm;

// Lets std::unique_ptr own a COM reference: the deleter calls Release instead of delete, and
// unique_ptr does not call it for a null pointer, so p needs no check here.
struct Releaser {
    void operator()(IUnknown* p) const { p->Release(); }
};
// Adopts a reference the caller already holds and adds none of its own. Wrap a pointer once; a
// second Ptr around the same reference would release it twice.
template <class I>
using Ptr = std::unique_ptr<I, Releaser>;

// Returns the new object's one reference to the caller. The check is EXPECT rather than ASSERT
// because ASSERT returns without a value and cannot be used in a function that returns one; if
// creation fails, the result is an empty Ptr.
Ptr<IQVTable> NewTable()
{
    IQVTable* p = nullptr;
    EXPECT_EQ(CQVTable::CreateInstance<IQVTable>(&p), S_OK);
    return Ptr<IQVTable>(p);
}

Ptr<IQVFlyFrame> NewFrame()
{
    IQVFlyFrame* p = nullptr;
    EXPECT_EQ(CQVFlyFrame::CreateInstance<IQVFlyFrame>(&p), S_OK);
    return Ptr<IQVFlyFrame>(p);
}

// Reaches the CTable behind the exchange interface through IWTable. The reference is borrowed:
// GetCTable adds no count, which the alignment test relies on when it calls this twice on one
// table and still finds a single reference at the end. Don't use the result after the exchange
// object is gone or has been given another table.
CTable& TableOf(IQVTable* t)
{
    IWTable* w = nullptr;
    EXPECT_EQ(t->QueryInterface(IID_IWTable, reinterpret_cast<void**>(&w)), S_OK);
    void* table = nullptr;
    w->GetCTable(&table);
    w->Release();
    return *static_cast<CTable*>(table);
}

// Works as TableOf does for frames: the returned CFrame is borrowed and belongs with the exchange
// object passed in, so keep that object alive while using it.
CFrame& FrameOf(IQVFlyFrame* f)
{
    IWFlyFrame* w = nullptr;
    EXPECT_EQ(f->QueryInterface(IID_IWFlyFrame, reinterpret_cast<void**>(&w)), S_OK);
    void* frame = nullptr;
    w->GetCFrame(&frame);
    w->Release();
    return *static_cast<CFrame*>(frame);
}

// Fields not set here keep the struct's own defaults, which the tests below read as cells with no
// borders and no division. A background of -1 means none.
WIE_TableCellData_Import Cell(INT width, LONG background = -1)
{
    WIE_TableCellData_Import c;
    c.nWidth = width;
    c.nBackgroundColor = background;
    return c;
}

// Stores a pointer to the vector's elements, not a copy. The vector must outlive every AddRow call
// that uses the row and must not be resized in between, or pCells would dangle; this is why the
// tests keep cells in named locals.
WIE_TableRowData_Import Row(std::vector<WIE_TableCellData_Import>& cells, INT height = 300,
                            WIE_FrmSize rule = WIE_ATT_MIN_SIZE)
{
    WIE_TableRowData_Import r;
    r.nCells = INT(cells.size());
    r.nHeight = height;
    r.eSizeType = rule;
    r.pCells = cells.data();
    return r;
}

// Each row's items as "w" (0.1 mm) for a real cell and "^" for a reference.
std::string Grid(const CTable& t)
{
    // Walks the rows in order and closes each with "| ", so one string comparison covers the row
    // count, the cell order, the widths and the merged positions.
    std::string out;
    for (int r = 0; r < t.GetRowCount(); ++r) {
        for (CTableItem* item : t.GetRow(r)->m_items)
            out += item->m_nKind == CTableItem::RealCell ? std::to_string(item->GetWidth()) + " " : std::string("^ ");
        out += "| ";
    }
    return out;
}

// Feeds one row through AddRow, checks the table built from it, then exports it again, so the
// conversion from twips to 0.1 mm and back is covered in both directions.
TEST(QVTable, RowsOfCellsConvertTheirWidthsAlongTheRow)
{
    auto table = NewTable();
    // 1000 + 1001 + 999 twips: running sums 176.4, 352.9, 529.2 → 176, 353, 529.
    std::vector<WIE_TableCellData_Import> cells{Cell(1000, 0x00FF00), Cell(1001), Cell(999)};
    // Just one side of the first cell gets a line, so the later loops can tell a given side from
    // those left at their defaults.
    cells[0].LeftBorder = WIE_TableBorder{0x0000FF, 0, 120, 1};
    auto row = Row(cells, 567, WIE_ATT_FIX_SIZE);
    ASSERT_EQ(table->AddRow(&row), S_OK);
    const CTable& t = TableOf(table.get());
    // Widths are differences of the rounded running sums: 176 - 0, 353 - 176 and 529 - 353.
    // Rounding the sums keeps the row's right edge at 529, where rounding cells one by one could
    // let errors add up along a longer row.
    EXPECT_EQ(Grid(t), "176 177 176 | ");
    EXPECT_EQ(t.GetRow(0)->m_nRule, TableRow::Exact);
    // 567 twips * 254 / 1440 is 100.01, stored as 100 tenths of a millimetre. Exporting gives 100
    // * 1440 / 254 = 566.9, rounded back to the 567 expected below.
    EXPECT_EQ(t.GetRow(0)->m_nHeight, 100);
    EXPECT_TRUE(t.m_selection.empty());

    CTableItemCell* first = t.GetRow(0)->m_items[0]->GetCell();
    EXPECT_EQ(first->m_lines[0].colour, 0x0000FFu);
    EXPECT_EQ(first->m_lines[0].visible, 1);
    // Every side given as -1 is an empty line, and no background.
    CTableItemCell* second = t.GetRow(0)->m_items[1]->GetCell();
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(second->m_lines[s].visible, 0) << s;
    // Starts at 1 because index 0 is the left side, the one line this cell was given.
    for (int s = 1; s < 4; ++s)
        EXPECT_EQ(first->m_lines[s].visible, 0) << s;

    // GetTableData allocates the row array and a cell array for each row, and the caller must free
    // them.
    WIE_TableData_Export out;
    ASSERT_EQ(table->GetTableData(&out), S_OK);
    ASSERT_EQ(out.nRows, 1);
    EXPECT_EQ(out.pRows[0].nCells, 3);
    EXPECT_EQ(out.pRows[0].nHeight, 567);
    EXPECT_EQ(out.pRows[0].eSizeType, WIE_ATT_FIX_SIZE);
    EXPECT_EQ(out.pRows[0].pCells[0].nBackgroundColor, 0x00FF00);
    EXPECT_EQ(out.pRows[0].pCells[1].nBackgroundColor, -1);
    EXPECT_EQ(out.pRows[0].pCells[0].LeftBorder.nColor, 0x0000FF);
    // Checks the sum of the two widths, so the test does not depend on how the 120 is split
    // between the outer and the inner line.
    EXPECT_EQ(out.pRows[0].pCells[0].LeftBorder.nOutWidth + out.pRows[0].pCells[0].LeftBorder.nInWidth, 120);
    EXPECT_EQ(out.pRows[0].pCells[0].LeftBorder.nDistance, 1);
    EXPECT_EQ(out.pRows[0].pCells[0].TopBorder.nColor, -1);
    EXPECT_EQ(out.pRows[0].pCells[0].nRefCell, 0);
    // The cell arrays go first, since their pointers are read out of pRows; freeing pRows before
    // this loop would make it read released memory.
    for (int r = 0; r < out.nRows; ++r)
        CoTaskMemFree(out.pRows[r].pCells);
    CoTaskMemFree(out.pRows);

    // A null result pointer gives S_FALSE, a success code, so a caller testing with SUCCEEDED
    // would not notice it. AddRow reports a null row as E_INVALIDARG instead.
    EXPECT_EQ(table->GetTableData(nullptr), S_FALSE);
    EXPECT_EQ(table->AddRow(nullptr), E_INVALIDARG);
    WIE_TableRowData_Import bad;
    bad.nCells = 2;
    EXPECT_EQ(table->AddRow(&bad), E_INVALIDARG); // cells without their array
    // Neither rejected row left anything behind: the table still has the one row added at the
    // start.
    EXPECT_EQ(TableOf(table.get()).GetRowCount(), 1);
}

// One imported row becomes two table rows when a cell in it is divided, and the undivided
// neighbour then fills its place in the second row with a reference.
TEST(QVTable, DividedCellsAndTheMergedPositionsTheyLeave)
{
    auto table = NewTable();
    // The second cell is divided into one cell above and two below; the first spans both.
    std::vector<WIE_TableCellData_Import> upper{Cell(1440)};
    std::vector<WIE_TableCellData_Import> lower{Cell(720), Cell(720)};
    // The nested rows point into upper and lower, and the divided cell points into parts, so all
    // three vectors have to stay in place until AddRow has returned.
    std::vector<WIE_TableRowData_Import> parts{Row(upper), Row(lower)};
    std::vector<WIE_TableCellData_Import> cells{Cell(1440), Cell(1440)};
    // Setting nRows and pRows turns the cell into a divided one. Its upper part is one cell of
    // 1440 twips (254) and its lower part is two of 720 (127 each), so both add up to the width of
    // the cell they divide.
    cells[1].nRows = 2;
    cells[1].pRows = parts.data();
    auto row = Row(cells, 0, WIE_ATT_VAR_SIZE);
    ASSERT_EQ(table->AddRow(&row), S_OK);
    const CTable& t = TableOf(table.get());
    EXPECT_EQ(Grid(t), "254 254 | ^ 127 127 | ");
    // CheckGrid collects descriptions of what is inconsistent, and the first is printed if the
    // check fails, so a broken grid can be told apart from a merely unexpected one.
    std::vector<const char*> faults;
    EXPECT_TRUE(t.CheckGrid(&faults)) << (faults.empty() ? "" : faults.front());

    WIE_TableData_Export out;
    ASSERT_EQ(table->GetTableData(&out), S_OK);
    ASSERT_EQ(out.nRows, 2);
    // The reference is exported as a cell of its own, giving 3 cells in the second row: the merged
    // position and the two lower parts. Readers must therefore look at nRefCell before treating an
    // entry as content.
    ASSERT_EQ(out.pRows[1].nCells, 3);
    EXPECT_EQ(out.pRows[1].pCells[0].nRefCell, 0x00010001);
    // The merged position reports the full 1440 twips of the cell it continues, while entries with
    // nRefCell 0 are real cells.
    EXPECT_EQ(out.pRows[1].pCells[0].nWidth, 1440);
    EXPECT_EQ(out.pRows[1].pCells[1].nRefCell, 0);
    EXPECT_EQ(out.pRows[1].pCells[1].nWidth, 720);
    for (int r = 0; r < out.nRows; ++r)
        CoTaskMemFree(out.pRows[r].pCells);
    CoTaskMemFree(out.pRows);
}

// Covers the table's settings that apply to its paragraph, then who holds the CTable when another
// one is put in its place.
TEST(QVTable, AlignmentAndIndent)
{
    auto table = NewTable();
    // Setting and reading are not symmetric: WIE_HORI_FULL and WIE_HORI_NONE both become paragraph
    // alignment 1, which reads back as WIE_HORI_LEFT.
    const struct {
        WIE_HoriOrient set;
        unsigned char para;
        WIE_HoriOrient get;
    } cases[] = {{WIE_HORI_RIGHT, 3, WIE_HORI_RIGHT},
                 {WIE_HORI_CENTER, 2, WIE_HORI_CENTER},
                 {WIE_HORI_FULL, 1, WIE_HORI_LEFT},
                 {WIE_HORI_NONE, 1, WIE_HORI_LEFT}};
    IWTable* w = nullptr;
    ASSERT_EQ(table->QueryInterface(IID_IWTable, reinterpret_cast<void**>(&w)), S_OK);
    for (const auto& c : cases) {
        table->SetHorizontalAlignment(c.set);
        unsigned char para = 0;
        w->GetParaAlign(&para);
        EXPECT_EQ(para, c.para) << c.set;
        WIE_HoriOrient back = WIE_HORI_NONE;
        table->GetHorizontalAlignment(&back);
        EXPECT_EQ(back, c.get) << c.set;
    }
    table->SetIndentFromLeft(-144);
    INT indent = 0;
    table->GetIndentFromLeft(&indent);
    EXPECT_EQ(indent, -144);

    // Another table replaces the held one, which keeps living with its other holder.
    CTable* other = new CTable;
    // SetCTable takes a reference of its own: the count goes from the creator's 1 to 2, and the
    // test still has to release the one it got from new.
    ASSERT_EQ(w->SetCTable(other), S_OK);
    EXPECT_EQ(other->m_nRefs, 2);
    EXPECT_EQ(&TableOf(table.get()), other);
    // A null table is accepted with S_OK but changes nothing, so this call cannot be used to
    // detach the held table.
    EXPECT_EQ(w->SetCTable(nullptr), S_OK);
    EXPECT_EQ(&TableOf(table.get()), other);
    // The interface must be released as well as the Ptr before the count is checked. While w is
    // held, the exchange object stays alive and keeps its reference to other.
    w->Release();
    table.reset();
    EXPECT_EQ(other->m_nRefs, 1);
    other->Release();
}

// Sets values through the exchange interface and looks at them both in the CFrame and through the
// getters, which shows where a value is merged, rounded or ignored on the way.
TEST(QVFlyFrame, PlaceSizeWrappingAndDistanceInTwips)
{
    auto f = NewFrame();
    CFrame& frame = FrameOf(f.get());
    EXPECT_EQ(frame.vAnchor, 1);

    f->SetDistanceToText(100, 300, 0, 0);
    // The frame has a single horizontal padding, so left and right are averaged: (100 + 300) / 2 =
    // 200 twips, or 35.3, stored as 35. Both sides then read back as 35 * 1440 / 254 = 198, and
    // the difference between them is lost.
    EXPECT_EQ(frame.hPadding, TwipsToTenthMm(200));
    EXPECT_EQ(frame.vPadding, 0);
    LONG l = 0, r = 0, t = 0, b = 0;
    f->GetDistanceToText(&l, &r, &t, &b);
    EXPECT_EQ(l, 198); // 35 tenths back in twips
    EXPECT_EQ(r, 198);
    EXPECT_EQ(t, 0);

    // The frame is reused through the loop, so each case also shows that the kind left by the
    // previous one is replaced. The last entry is outside the enumeration and falls back to 1, the
    // kind a new frame starts with.
    const struct {
        WIE_RelationOrient relation;
        INT kind;
    } kinds[] = {{WIE_FRAME, 2}, {WIE_PRTAREA, 2}, {WIE_REL_PG_PRTAREA, 0}, {WIE_REL_CHAR, 1},
                 {WIE_REL_PG_FRAME, 1}, {WIE_RelationOrient(-3), 1}};
    for (const auto& k : kinds) {
        f->SetVertOrient(1440, WIE_VERT_TOP, k.relation);
        EXPECT_EQ(frame.vAnchor, k.kind) << k.relation;
        EXPECT_EQ(frame.y, 254);
        EXPECT_EQ(frame.vRef, 1);
    }
    f->SetHoriOrient(720, WIE_HORI_LEFT, WIE_REL_PG_FRAME);
    EXPECT_EQ(frame.hAnchor, 1);
    EXPECT_EQ(frame.x, 127);
    // The horizontal mapping differs from the vertical one: WIE_PRTAREA gives 0 here but 2 in the
    // table above.
    f->SetHoriOrient(720, WIE_HORI_LEFT, WIE_PRTAREA);
    EXPECT_EQ(frame.hAnchor, 0);

    f->SetSize(2880, 1440, WIE_ATT_MIN_SIZE);
    LONG w = 0, h = 0;
    WIE_FrmSize type = WIE_ATT_VAR_SIZE;
    // GetSize fills all three results and still returns E_NOTIMPL, so callers must not discard the
    // values because of the return code. The size type is not kept either: it was set as
    // WIE_ATT_MIN_SIZE and comes back as WIE_ATT_FIX_SIZE.
    EXPECT_EQ(f->GetSize(&w, &h, &type), E_NOTIMPL);
    EXPECT_EQ(w, 2880);
    EXPECT_EQ(h, 1440);
    EXPECT_EQ(type, WIE_ATT_FIX_SIZE);

    // Starts with a value that is never set on the frame, so the first comparison can pass only if
    // the getter really wrote to it.
    WIE_Surround s = WIE_SURROUND_END;
    f->SetTextWrapping(WIE_SURROUND_NONE);
    f->GetTextWrapping(&s);
    EXPECT_EQ(s, WIE_SURROUND_NONE);
    f->SetTextWrapping(WIE_SURROUND_IDEAL); // changes nothing
    f->GetTextWrapping(&s);
    EXPECT_EQ(s, WIE_SURROUND_NONE);
    f->SetTextWrapping(WIE_SURROUND_PARALLEL);
    f->GetTextWrapping(&s);
    EXPECT_EQ(s, WIE_SURROUND_PARALLEL);

    f->SetNumParaAnchor(4);
    INT para = 0;
    f->GetNumParaAnchor(&para);
    EXPECT_EQ(para, 4);
    // A null result pointer is tolerated and reported as S_OK.
    EXPECT_EQ(f->GetNumParaAnchor(nullptr), S_OK);
}

// Gives each test a new document with an import/export site bound to it. Tests write through the
// site and then inspect the document directly.
class ImpExTables : public qvwtest::WriteTest {
protected:
    // The base class sets up first, because the document and the site are created in the
    // environment it prepares.
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        site = std::make_unique<CQVWordImpExSite>();
        ASSERT_EQ(site->SetWDocument(doc), S_OK);
    }
    // Runs in the reverse order of SetUp: the site goes while the document it is bound to still
    // exists, then the document is closed, then the base environment is taken down.
    void TearDown() override
    {
        site.reset();
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Adds text where the site currently stands, which may be the main text, a table cell, a frame
    // or a note. The string stays the caller's and is freed here after the call.
    void Add(const char16_t* text)
    {
        BSTR b = SysAllocString(text);
        EXPECT_EQ(site->AddText(b), S_OK);
        SysFreeString(b);
    }
    CTextBody& Main() { return *doc->GetMainBody(); }

    CWDocument* doc = nullptr;
    std::unique_ptr<CQVWordImpExSite> site;
};

// Follows the call order a filter uses: AddTable, BeginTableCell before each cell's text,
// ActivateParentDocPart to leave the cells, then EndTable.
TEST_F(ImpExTables, TablesTakeTheirCellsTextsInOrder)
{
    IClassFactory* factory = nullptr;
    ASSERT_EQ(site->GetTableFactory(&factory), S_OK);
    ASSERT_TRUE(factory);
    IQVTable* raw = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IQVTable, reinterpret_cast<void**>(&raw)), S_OK);
    factory->Release();
    Ptr<IQVTable> table(raw);

    std::vector<WIE_TableCellData_Import> cells{Cell(1440), Cell(1440)};
    auto row = Row(cells);
    table->AddRow(&row);
    // The same row description is added twice to get two rows of two cells; AddRow leaves it
    // usable for another call.
    table->AddRow(&row);
    table->SetHorizontalAlignment(WIE_HORI_CENTER);
    table->SetIndentFromLeft(567);

    Add(u"Before\r");
    ASSERT_EQ(site->AddTable(table.get()), S_OK);
    const char16_t* texts[] = {u"a", u"b", u"c", u"d"};
    std::vector<CTextBody*> bodies;
    for (const char16_t* text : texts) {
        // The second argument is the same in each call, so the site itself moves on to the next
        // cell. The body is noted before any text is added, for comparison with the grid
        // afterwards.
        ASSERT_EQ(site->BeginTableCell(table.get(), 1), S_OK);
        bodies.push_back(site->CurrentBody());
        Add(text);
    }
    // Past the last cell the text stays there.
    ASSERT_EQ(site->BeginTableCell(table.get(), 1), S_OK);
    EXPECT_EQ(site->CurrentBody(), bodies.back());
    ASSERT_EQ(site->ActivateParentDocPart(), S_OK);
    EXPECT_EQ(site->CurrentBody(), &Main());
    ASSERT_EQ(site->EndTable(table.get()), S_OK);
    Add(u"After");

    CTable& t = TableOf(table.get());
    EXPECT_TRUE(t.m_selection.empty());
    for (int k = 0; k < 4; ++k) {
        // Cells are filled row by row: k = 2 is row 1, column 0 and must hold "c". The body has to
        // be the very one the site was in, not just one with equal text, and it ends with the
        // paragraph and body marks \r\f.
        CTextBody* body = t.GetRow(k / 2)->m_items[size_t(k % 2)]->GetCell()->GetContent()->GetBody();
        EXPECT_EQ(body, bodies[size_t(k)]);
        EXPECT_EQ(body->GetText(), std::u16string(texts[k]) + u"\r\f") << k;
    }
    // The table has a paragraph of its own, indented and centred; the text goes on after it.
    const int para = Main().FindParagraphAt(Main().ParagraphStart(1));
    EXPECT_EQ(para, 1);
    const GParaStyle& format = Main().GetParaStyle(1);
    // 567 twips become 100. First-line and left indent are both set, and alignment 2 is the value
    // the alignment test expects for WIE_HORI_CENTER.
    EXPECT_EQ(format.m_nLeftIndent.value, 100);
    EXPECT_EQ(format.m_nFirstIndent.value, 100);
    EXPECT_EQ(format.m_nRightIndent.value, 0);
    EXPECT_EQ(format.m_nAlign, 2);
    GField* field = Main().GetTableFieldAt(Main().ParagraphStart(1));
    ASSERT_TRUE(field);
    // The paragraph array has one entry more than there are paragraphs, hence the - 1. The three
    // are "Before", the table's own and "After".
    EXPECT_EQ(Main().paragraphs.GetCount() - 1, 3);
    EXPECT_EQ(Main().GetTextRange(Main().ParagraphStart(2), Main().ParagraphStart(2) + 5), u"After");

    EXPECT_EQ(site->AddTable(nullptr), E_INVALIDARG);
    EXPECT_EQ(site->EndTable(nullptr), E_INVALIDARG);
    EXPECT_EQ(site->BeginTableCell(nullptr, 0), E_INVALIDARG);
}

// Checks that the site remembers where it came from: with a table inside a cell, each
// ActivateParentDocPart climbs one level, first to the outer cell and then to the main text.
TEST_F(ImpExTables, ANestedTableLivesInItsCell)
{
    auto outer = NewTable();
    std::vector<WIE_TableCellData_Import> cells{Cell(2880)};
    auto row = Row(cells);
    outer->AddRow(&row);
    auto inner = NewTable();
    std::vector<WIE_TableCellData_Import> small{Cell(720), Cell(720)};
    auto innerRow = Row(small);
    inner->AddRow(&innerRow);

    ASSERT_EQ(site->AddTable(outer.get()), S_OK);
    ASSERT_EQ(site->BeginTableCell(outer.get(), 1), S_OK);
    CTextBody* cell = site->CurrentBody();
    ASSERT_EQ(site->AddTable(inner.get()), S_OK);
    ASSERT_EQ(site->BeginTableCell(inner.get(), 1), S_OK);
    Add(u"deep");
    ASSERT_EQ(site->ActivateParentDocPart(), S_OK);
    EXPECT_EQ(site->CurrentBody(), cell);
    // The inner table is ended while the site stands in the outer cell, where it was added, and
    // the outer table only after the site is back in the main text.
    site->EndTable(inner.get());
    ASSERT_EQ(site->ActivateParentDocPart(), S_OK);
    EXPECT_EQ(site->CurrentBody(), &Main());
    site->EndTable(outer.get());
    // The nested table sits at position 0 of the outer cell, which had no text before it was
    // added.
    EXPECT_TRUE(cell->GetTableFieldAt(0));
    EXPECT_EQ(TableOf(inner.get()).GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody()->GetText(),
              std::u16string(u"deep\r\f"));
}

// Imports a frame through the site, writes into it, and reads it back through GetFrame. Position
// is exported as calculated on the page, so it differs from the offsets that were put in.
TEST_F(ImpExTables, FramesAreAnchoredAtTheEndOfTheMainTextAndComeBackOut)
{
    IClassFactory* factory = nullptr;
    ASSERT_EQ(site->GetFlyFrameFactory(&factory), S_OK);
    ASSERT_TRUE(factory);
    IQVFlyFrame* raw = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IQVFlyFrame, reinterpret_cast<void**>(&raw)), S_OK);
    factory->Release();
    Ptr<IQVFlyFrame> in(raw);
    in->SetSize(2880, 1440, WIE_ATT_FIX_SIZE);
    in->SetHoriOrient(1440, WIE_HORI_NONE, WIE_PRTAREA);
    in->SetVertOrient(720, WIE_VERT_NONE, WIE_PRTAREA); // by its paragraph
    in->SetTextWrapping(WIE_SURROUND_PARALLEL);
    in->SetDistanceToText(144, 144, 288, 288);

    Add(u"First paragraph\rSecond\r");
    ASSERT_EQ(site->AddFlyFrame(in.get()), S_OK);
    // The text ends with \r, so an empty third paragraph (index 2) follows "Second", and that is
    // where the frame is anchored.
    ASSERT_EQ(Main().anchoredFrames.GetCount(), 1);
    CFrame* frame = Main().anchoredFrames[0];
    EXPECT_EQ(site->CurrentBody(), frame->contentBody);
    EXPECT_EQ(frame->anchorBody, &Main());
    EXPECT_EQ(frame->vAnchor, 1); // placed on the page
    const int last = Main().paragraphs[2].firstLine;
    // Against the text area: as far down as the anchor paragraph, plus the frame's own offset.
    RECT placed{};
    frame->CalcRect(-1, placed, FALSE);
    // The offset of 720 twips is 127. The distance from the first line to the anchor paragraph's
    // line is added because the frame, given relative to its paragraph, is now placed on the page;
    // without it the frame would land near the top of the text.
    EXPECT_EQ(placed.top, 127 + Main().lines[last].top - Main().lines[0].top);
    EXPECT_GT(placed.top, 127);
    EXPECT_EQ(frame->width, 508);
    EXPECT_EQ(frame->height, 254);
    Add(u"In the frame");
    EXPECT_EQ(frame->contentBody->GetText(), std::u16string(u"In the frame\r\f"));
    ASSERT_EQ(site->ActivateParentDocPart(), S_OK);
    EXPECT_EQ(site->CurrentBody(), &Main());

    INT count = 0;
    site->GetFrameCount(&count);
    EXPECT_EQ(count, 1);
    IQVFlyFrame* out = nullptr;
    ASSERT_EQ(site->GetFrame(0, &out), S_OK);
    Ptr<IQVFlyFrame> back(out);
    LONG w = 0, h = 0, x = 0, y = 0;
    back->GetSize(&w, &h, nullptr);
    EXPECT_EQ(w, 2880);
    EXPECT_EQ(h, 1440);
    WIE_RelationOrient relation = WIE_FRAME;
    back->GetHoriOrient(&x, nullptr, &relation);
    // Compared with the calculated rectangle, not the 1440 that was set, since GetFrame reports
    // the resulting place relative to the text area.
    EXPECT_EQ(x, impex::TenthMmToTwips(placed.left));
    EXPECT_EQ(relation, WIE_PRTAREA);
    back->GetVertOrient(&y, nullptr, nullptr);
    EXPECT_EQ(y, impex::TenthMmToTwips(placed.top));
    WIE_Surround wrap = WIE_SURROUND_NONE;
    back->GetTextWrapping(&wrap);
    EXPECT_EQ(wrap, WIE_SURROUND_PARALLEL);
    LONG l = 0, t = 0;
    back->GetDistanceToText(&l, nullptr, &t, nullptr);
    // Rounding to 0.1 mm shows here: 144 twips are 25.4, kept as 25 and returned as 142, while 288
    // are 50.8, kept as 51 and returned as 289.
    EXPECT_EQ(l, 142);
    EXPECT_EQ(t, 289);
    INT para = -1;
    back->GetNumParaAnchor(&para);
    EXPECT_EQ(para, 2);

    EXPECT_EQ(site->GetFrame(1, &out), E_INVALIDARG);
    EXPECT_EQ(site->GetFrame(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(site->AddFlyFrame(nullptr), E_INVALIDARG);
}

} // namespace

namespace {

// Inserts three fields out of order and reads them back in text order. What the data pointer
// holds, and how it is freed, depends on the kind: a BSTR for 2, a task-allocated struct for 3 and
// nothing for 8.
TEST_F(ImpExTables, FieldsGoOutWithTheirKindsPlacesAndData)
{
    Add(u"Page  of title");
    const INT pageData[3] = {0, 0, 1}; // the value at offset 8 asks for number format 8
    ASSERT_EQ(site->InsertFieldInLastPara(5, 3, pageData), S_OK);
    ASSERT_EQ(site->InsertFieldInLastPara(10, 8, nullptr), S_OK);
    ASSERT_EQ(site->InsertFieldInLastPara(0, 2, u"DATE \\@ \"dd.MM.yyyy\""), S_OK);

    LONG pos = -1, kind = -1;
    void* data = nullptr;
    ASSERT_EQ(site->GetParagraphField(0, 0, &pos, &kind, &data), S_OK);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(pos, 0);
    BSTR picture = static_cast<BSTR>(data);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(std::u16string(picture).empty());
    SysFreeString(picture);

    ASSERT_EQ(site->GetParagraphField(0, 1, &pos, &kind, &data), S_OK);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(pos, 5); // the date before it counts no position
    auto* page = static_cast<WIE_PageNumberData*>(data);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nKind, 4);
    EXPECT_EQ(page->nNumberFormat, 8);
    EXPECT_EQ(page->nPage, 1);
    EXPECT_EQ(page->bFormatAbove7, 1);
    CoTaskMemFree(page);

    // Preset to a non-null value, so the check for null below proves that the call clears the
    // pointer for a field without data.
    data = reinterpret_cast<void*>(1);
    ASSERT_EQ(site->GetParagraphField(0, 2, &pos, &kind, &data), S_OK);
    EXPECT_EQ(kind, 8);
    // Insertion counts the page number as a character, so position 10 lies after nine characters
    // of text plus that field. Reading back leaves earlier fields out of the count, which gives 9.
    EXPECT_EQ(pos, 9); // inserted at 10 after the page number, then the date went in before both
    EXPECT_EQ(data, nullptr);

    // A field index past the end, a paragraph that does not exist and a negative index all give
    // S_FALSE, so a filter can loop over the index until that result.
    EXPECT_EQ(site->GetParagraphField(0, 3, &pos, &kind, &data), S_FALSE);
    EXPECT_EQ(site->GetParagraphField(7, 0, &pos, &kind, &data), S_FALSE);
    EXPECT_EQ(site->GetParagraphField(0, -1, &pos, &kind, &data), S_FALSE);
    LONG underline = -1;
    INT u = -1;
    site->GetTOCLinkStyle(&underline, &u);
    EXPECT_EQ(u, 0);
}

} // namespace

namespace {

// Sets the two distances while leaving most of the page as it is, then reads them back through the
// same interface.
TEST_F(ImpExTables, PageSetUpMovesTheHeaderAndFooterFrames)
{
    constexpr LONG NotGiven = 0x7FFFFFFF;
    ASSERT_EQ(site->SetPageInfo(NotGiven, NotGiven, 0, NotGiven, NotGiven, NotGiven, NotGiven, 720, 1440), S_OK);
    LONG header = -1, footer = -1;
    ASSERT_EQ(site->GetPageInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &header, &footer,
                                nullptr, nullptr),
              S_OK);
    EXPECT_EQ(header, 720);
    EXPECT_EQ(footer, 1440);
    // A negative distance switches the header off and puts its frame at the edge.
    ASSERT_EQ(site->SetPageInfo(NotGiven, NotGiven, 0, NotGiven, NotGiven, NotGiven, NotGiven, -1, 567), S_OK);
    // The negative distance does not come back as -1: the header reads as 0, while the footer in
    // the same call is still converted normally, 567 to 100 and back.
    site->GetPageInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &header, &footer, nullptr,
                      nullptr);
    EXPECT_EQ(header, 0);
    EXPECT_EQ(footer, 567);
}

// A note is entered by paragraph and position, and only where a note field really stands;
// otherwise the site stays in the body it was in.
TEST_F(ImpExTables, FootnotesTakeTheirTextThroughTheSite)
{
    Add(u"Noted");
    // "Noted" has five characters, so the note field goes to position 5, right at the end of the
    // paragraph.
    ASSERT_EQ(site->InsertFieldInLastPara(5, 10, nullptr), S_OK);
    EXPECT_EQ(site->ActivateFootnoteDoc(0, 0), S_FALSE); // no note at the paragraph's start
    EXPECT_EQ(site->CurrentBody(), &Main());
    ASSERT_EQ(site->ActivateFootnoteDoc(99, 5), S_OK); // out of range: the last paragraph
    CTextBody* note = site->CurrentBody();
    ASSERT_NE(note, &Main());
    EXPECT_EQ(note, Main().GetFieldAt(5)->GetNoteBody());
    Add(u"The note's text");
    EXPECT_NE(note->GetText().find(u"note"), std::u16string::npos);
    EXPECT_EQ(site->ActivateFootnoteDoc(0, -3), S_FALSE);
    ASSERT_EQ(site->BeginBody(), S_OK);
    EXPECT_EQ(site->ActivateFootnoteDoc(0, 1000), S_FALSE);
}

} // namespace

namespace {

// Drives the COM object instead of the fixture's own site, with both bound to the same document.
// The Ptr locals release it when the test body ends, before TearDown closes that document.
TEST_F(ImpExTables, TheSiteObjectServesAFilterThroughItsInterfaces)
{
    IQVWordImpExSite* raw = nullptr;
    ASSERT_EQ(CQVWordImpExSiteObject::CreateInstance<IQVWordImpExSite>(&raw), S_OK);
    Ptr<IQVWordImpExSite> object(raw);
    IWWordImpExSite* program = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IWWordImpExSite, reinterpret_cast<void**>(&program)), S_OK);
    Ptr<IWWordImpExSite> side(program);
    EXPECT_EQ(side->GetWDocument(nullptr), E_POINTER);
    // Without a document nothing is built.
    EXPECT_EQ(object->BeginBody(), E_UNEXPECTED);
    ASSERT_EQ(side->SetWDocument(doc), S_OK);
    void* bound = nullptr;
    side->GetWDocument(&bound);
    EXPECT_EQ(bound, doc);

    // Every factory gives objects of its class.
    HRESULT (STDMETHODCALLTYPE IQVWordImpExSite::*factories[])(IClassFactory**) = {
        &IQVWordImpExSite::GetTextFontStyleFactory, &IQVWordImpExSite::GetParagraphStyleFactory,
        &IQVWordImpExSite::GetNumberingStyleFactory, &IQVWordImpExSite::GetNumberLevelFormatFactory,
        &IQVWordImpExSite::GetSectionFactory,       &IQVWordImpExSite::GetTableFactory,
        &IQVWordImpExSite::GetFlyFrameFactory,      &IQVWordImpExSite::GetImageFactory,
        &IQVWordImpExSite::GetFieldFactory};
    // Asking for IDispatch lets one loop cover all nine factories, whatever interface their
    // objects are mainly used through.
    for (auto get : factories) {
        IClassFactory* f = nullptr;
        EXPECT_EQ((object.get()->*get)(&f), S_OK);
        ASSERT_TRUE(f);
        IDispatch* made = nullptr;
        EXPECT_EQ(f->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&made)), S_OK);
        if (made)
            made->Release();
        f->Release();
    }

    BSTR text = SysAllocString(u"Through the interface\rSecond");
    EXPECT_EQ(object->AddText(text), S_OK);
    SysFreeString(text);
    INT count = 0;
    object->GetNumParagraphs(&count);
    EXPECT_EQ(count, 2);
    BSTR back = nullptr;
    object->GetParagraphText(1, &back, nullptr);
    EXPECT_EQ(std::u16string(back), u"Second");
    SysFreeString(back);
    INT ids[2] = {7, 3};
    EXPECT_EQ(object->SetShapeZOrder(2, ids), S_OK);
    EXPECT_EQ(object->SetShapeZOrder(-1, ids), E_INVALIDARG);
    EXPECT_EQ(object->GetDrawing(0, nullptr), E_NOTIMPL);
}

} // namespace

namespace {

// Goes from a GImage to an enhanced metafile and back to pixels by playing it, so the test looks
// at the picture drawn and not just at a valid handle.
TEST_F(ImpExTables, PicturesGoOutAsMetafilesOfTheirPixels)
{
    DWORD cookie = 0;
    if (!qvwtest::RegisterPictureObject(cookie))
        GTEST_SKIP() << "the graphics component is missing";
    // Takes back the class registration on every way out, including the early return of a failed
    // ASSERT. It is set up before the picture objects, so it is destroyed after them.
    struct Revoke {
        DWORD cookie;
        ~Revoke() { CoRevokeClassObject(cookie); }
    } revoke{cookie};
    const std::vector<BYTE> dib = qvwtest::MakeDib(8, 4, [](int, int) { return RGB(200, 30, 30); });
    GImage picture(0, dib, &Main());
    ASSERT_TRUE(picture.HasPicture());
    IQVImpExImage* raw = nullptr;
    ASSERT_EQ(CQVImpExImage::CreateInstance<IQVImpExImage>(&raw), S_OK);
    Ptr<IQVImpExImage> image(raw);
    IWImage* side = nullptr;
    ASSERT_EQ(image->QueryInterface(IID_IWImage, reinterpret_cast<void**>(&side)), S_OK);
    side->SetGImage(&picture);
    side->Release();

    HENHMETAFILE metafile = nullptr;
    ASSERT_EQ(site->CreateImageMetafile(image.get(), &metafile), S_OK);
    ASSERT_TRUE(metafile);
    // With no buffer, GetEnhMetaFileBits returns the size it would need, which is enough to show
    // that the metafile has content.
    EXPECT_GT(GetEnhMetaFileBits(metafile, 0, nullptr), 0u);
    // Played into a bitmap, the picture fills it.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 8);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Twice the 8 by 4 pixels of the picture in both directions, so the pixel read at (8, 4) is in
    // the middle and shows the picture's single colour only if it was stretched to fill the box.
    const RECT box{0, 0, 16, 8};
    EXPECT_TRUE(PlayEnhMetaFile(dc, metafile, &box));
    EXPECT_EQ(GetPixel(dc, 8, 4), RGB(200, 30, 30));
    // The bitmap must be out of the device context before it is deleted, because GDI does not
    // delete a bitmap that is still selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    DeleteEnhMetaFile(metafile);

    EXPECT_EQ(site->CreateImageMetafile(image.get(), nullptr), S_OK);
    EXPECT_EQ(site->CreateImageMetafile(nullptr, &metafile), E_NOINTERFACE);
    GImage empty(0, &Main());
    IWImage* emptySide = nullptr;
    image->QueryInterface(IID_IWImage, reinterpret_cast<void**>(&emptySide));
    emptySide->SetGImage(&empty);
    emptySide->Release();
    EXPECT_EQ(site->CreateImageMetafile(image.get(), &metafile), E_FAIL); // no pixels
}

} // namespace

namespace {

// An effect field leaves the document as an ordinary image field, drawn at the effect's size. The
// test reads the resulting pixels to see that the effect was really painted.
TEST_F(ImpExTables, ATextEffectGoesOutAsThePictureItShows)
{
    DWORD cookie = 0;
    if (!qvwtest::RegisterPictureObject(cookie))
        GTEST_SKIP() << "the graphics component is missing";
    struct Revoke {
        DWORD cookie;
        ~Revoke() { CoRevokeClassObject(cookie); }
    } revoke{cookie};
    Add(u"An  effect");
    auto* effect = new GPageFX(3, &Main());
    effect->m_fx.SetText(CString(u"Wave"));
    effect->m_fx.SetFontName(CString(u"Arial"));
    effect->m_fx.SetBackGradient(3); // a plain background of its first colour
    effect->SetSize(300, 150);
    Main().InsertField(effect, FALSE);

    LONG pos = -1, kind = -1;
    void* data = nullptr;
    ASSERT_EQ(site->GetParagraphField(0, 0, &pos, &kind, &data), S_OK);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(kind, GField::Image);
    ASSERT_NE(data, nullptr);
    Ptr<IQVImpExImage> image(static_cast<IQVImpExImage*>(data));
    IWImage* side = nullptr;
    ASSERT_EQ(image->QueryInterface(IID_IWImage, reinterpret_cast<void**>(&side)), S_OK);
    void* held = nullptr;
    // The flag tells whether the exchange object must dispose of the GImage itself. Here the
    // picture was made just for the export, so it has to be 1; held stays usable after side is
    // released because image keeps the object alive.
    LONG owned = 0;
    side->GetGImage(&held);
    side->GetGImageOwned(&owned);
    side->Release();
    EXPECT_EQ(owned, 1) << "the picture is the exchange object's own";
    auto* picture = static_cast<GImage*>(held);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->m_nWidth, 300);
    EXPECT_EQ(picture->m_nHeight, 150);
    // 3 by 1.5 cm at 96 per inch, showing the effect's background and its red body.
    const std::vector<BYTE> dib = picture->GetDib();
    ASSERT_GT(dib.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib.data(), sizeof header);
    // 300 tenths of a millimetre at 96 per inch are 300 * 96 / 254 = 113.4, so 113 pixels; 150
    // give 56.7, rounded to 57. The height is taken as an absolute value since a DIB stored
    // top-down has a negative one.
    EXPECT_EQ(header.biWidth, 113);
    EXPECT_EQ(std::abs(header.biHeight), 57);
    // The pixels follow the header and, at 8 bits or fewer, a palette of four bytes per colour.
    const BYTE* bits = dib.data() + header.biSize + (header.biBitCount <= 8 ? (size_t(1) << header.biBitCount) * 4 : 0);
    // DIB rows are padded to four bytes: at 24 bits, 113 pixels take 339 bytes and the stride is
    // 340.
    const int bytes = header.biBitCount / 8, stride = ((header.biWidth * header.biBitCount + 31) / 32) * 4;
    int green = 0, red = 0;
    for (int y = 0; y < std::abs(header.biHeight); ++y)
        for (int x = 0; x < header.biWidth; ++x) {
            const BYTE* p = bits + size_t(y) * size_t(stride) + size_t(x) * size_t(bytes);
            // Bytes are in blue, green, red order. Blended edge pixels count as neither colour, so
            // the checks below are lower bounds, well under the 113 * 57 = 6441 pixels in the
            // picture.
            green += p[1] > 200 && p[0] < 60 && p[2] < 60;
            red += p[2] > 200 && p[0] < 60 && p[1] < 60;
        }
    EXPECT_GT(green, 500);
    EXPECT_GT(red, 50);
    // The field keeps its own image size.
    EXPECT_EQ(effect->m_nWidth, 300);
}

} // namespace
