// Tables as objects of the text: measured on their line, split across pages and joined again,
// printed, stored in the native file's "PageFX" stream, and refused when their records are
// damaged.
#include "apps/qvwrite/fields/FieldTable.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include "platform/com/StgApi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// rows x widths.size() cells of exact height h, each holding text(row, column); with merge, the
// last column's cell of row 0 spans rows 0 and 1.
CTable* MakeTable(CTextBody* anchor, int rows, std::vector<int> widths, int h,
                  const std::function<std::u16string(int, int)>& text, bool merge = false)
{
    auto* table = new CTable;
    for (int r = 0; r < rows; ++r) {
        auto* row = new TableRow(table, h);
        row->m_nRule = TableRow::Exact;
        row->m_nMinHeight = h;
        table->m_rows.push_back(row);
        for (size_t c = 0; c < widths.size(); ++c) {
            if (merge && r == 1 && c + 1 == widths.size()) {
                row->AddItem(new CTableItemRef(row, table->GetRow(0)->m_items[c]->GetCell()));
                continue;
            }
            auto* cell = new CTableItemCell(row, widths[c]);
            row->AddItem(cell);
            auto* content = new CWTableCellContent(anchor, cell, widths[c], h);
            content->GetBody()->InsertText(0, text(r, int(c)), nullptr, FALSE);
            cell->SetContent(content);
        }
    }
    return table;
}

std::vector<GFieldTable*> TableParts(CTextBody* body)
{
    std::vector<GFieldTable*> parts;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i]->m_nKind == GField::Table)
            parts.push_back(static_cast<GFieldTable*>(body->fields[i]));
    return parts;
}

std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::vector<std::u16string> g_shown;
int RecordMessage(LPCWSTR text, UINT, UINT)
{
    g_shown.emplace_back(text ? text : u"");
    return IDOK;
}

class TableObject : public qvwtest::LayoutTest {
protected:
    // Pages whose text area holds `room` (0.1 mm).
    void SetRoom(int room)
    {
        PageFormat& f = doc->GetSection(0).Effective();
        f.BottomEdge() = f.TopMargin() + room;
        body->firstFrame->maxHeight = room;
        for (CFrame* frame = body->firstFrame; frame; frame = frame->next)
            frame->maxHeight = room;
    }
    int Pages() const { return body->frameStarts.GetCount() - 1; }
    int PageOf(int pos) const { return body->FindFrameIndexAt(pos); }
};

} // namespace

TEST_F(TableObject, ThirtyRowsSplitOverTwoPagesAndJoinWhenThePageGrows)
{
    CTable* table = MakeTable(body, 30, {300, 400}, 100, [](int r, int c) {
        return U16("r" + std::to_string(r) + "c" + std::to_string(c));
    });
    GFieldTable* head = GFieldTable::AppendTo(body, table);
    table->Release();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(table->m_nRefs, 1);
    body->InsertText(body->GetTextLength() - 3, u"\rafter", nullptr, FALSE);
    SetRoom(2000);
    body->ReformatAll();

    // 19 rows fit below the top of the page with the 2 mm the pagination keeps free.
    std::vector<GFieldTable*> parts = TableParts(body);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], head);
    EXPECT_EQ(head->m_nFirstRow, 0);
    EXPECT_EQ(head->m_nLastRow, 18);
    EXPECT_EQ(head->m_pNextPart, parts[1]);
    EXPECT_EQ(parts[1]->m_pTable, table);
    EXPECT_EQ(parts[1]->m_nFirstRow, 19);
    EXPECT_EQ(parts[1]->m_nLastRow, -1);
    EXPECT_EQ(table->m_nRefs, 2);
    EXPECT_EQ(Pages(), 2);
    EXPECT_EQ(PageOf(head->m_nPos), 0);
    EXPECT_EQ(PageOf(parts[1]->m_nPos), 1);
    // A part's line is as tall as its rows (and the mark after it).
    EXPECT_GE(body->lines[body->FindLineAt(head->m_nPos)].height, 1901);
    EXPECT_LT(body->lines[body->FindLineAt(head->m_nPos)].height, 1980);
    EXPECT_EQ(std::u16string(head->GetText(0)).substr(0, 14), u"r0c0\tr0c1\rr1c0");
    EXPECT_EQ(std::u16string(parts[1]->GetText(0)).substr(0, 10), u"r19c0\tr19c");
    // A cell's text finds its cell and the part that shows its row.
    CTableItemCell* cell = table->GetRow(25)->m_items[1]->GetCell();
    GField* piece = nullptr;
    EXPECT_EQ(body->FindTableCellByBody(cell->GetContent()->GetBody(), &piece), cell);
    EXPECT_EQ(piece, parts[1]);
    EXPECT_EQ(body->FindTableFieldIndex(table), body->FindFieldIndexAt(head->m_nPos));
    EXPECT_EQ(body->GetLineOrTableHeight(body->FindLineAt(parts[1]->m_nPos)), 1100);

    // Deleting the continuation's placeholder (as a selection over the page end would) cuts
    // the link, and the next layout gives the rows a part again.
    body->DeleteRange(parts[1]->m_nPos, parts[1]->m_nPos + 1, FALSE);
    EXPECT_EQ(head->m_pNextPart, nullptr);
    body->ReformatAll();
    parts = TableParts(body);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1]->m_nFirstRow, 19);

    // A page that holds the whole table takes the continuation back.
    SetRoom(4000);
    body->ReformatAll();
    parts = TableParts(body);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(head->m_nLastRow, -1);
    EXPECT_EQ(head->m_pNextPart, nullptr);
    EXPECT_EQ(table->m_nRefs, 1);
    EXPECT_EQ(Pages(), 1);
    EXPECT_EQ(body->GetText(), u"\x01\rafter\r\f");

    // And a smaller page splits it again, over three pages now.
    SetRoom(1000);
    body->ReformatAll();
    parts = TableParts(body);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[1]->m_nFirstRow, 9);
    EXPECT_EQ(parts[3]->m_nLastRow, -1);
    EXPECT_EQ(Pages(), 4);
}

TEST_F(TableObject, CellTextSetsAutomaticRowHeightsAndPlainText)
{
    CTable* table = MakeTable(body, 2, {400, 400}, 10, [](int r, int c) {
        return U16(std::string(1, char('a' + 2 * r + c)));
    });
    for (TableRow* row : table->m_rows)
        row->m_nRule = TableRow::Auto;
    // A second paragraph makes the first cell's row taller.
    static_cast<CTableItemCell*>(table->GetRow(0)->m_items[0])->GetContent()->GetBody()->InsertText(1, u"\rline", nullptr,
                                                                                                  FALSE);
    GFieldTable* field = GFieldTable::AppendTo(body, table);
    table->Release();
    body->ReformatAll();
    EXPECT_EQ(std::u16string(field->GetText(0)), u"a\rline\tb\rc\td");
    EXPECT_GT(table->GetRow(0)->m_nHeight, table->GetRow(1)->m_nHeight);
    EXPECT_GT(table->GetRow(1)->m_nHeight, 10);
    SIZE size{};
    int ascent = 0;
    field->Measure(size, nullptr, ascent, 0);
    EXPECT_EQ(size.cx, 801);
    EXPECT_EQ(ascent, int(size.cy));
    EXPECT_EQ(size.cy, table->GetRow(0)->m_nHeight + table->GetRow(1)->m_nHeight + 1);
}

TEST_F(TableObject, InvalidateMarksEveryShownCellAndTheTableLine)
{
    body->InsertText(0, u"Before", nullptr, FALSE);
    CTable* table = MakeTable(body, 2, {400, 400}, 10, [](int r, int c) { return U16(std::string(1, char('a' + 2 * r + c))); });
    GFieldTable* field = GFieldTable::AppendTo(body, table);
    table->Release();
    body->ReformatAll();
    std::vector<CTextBody*> cells;
    for (TableRow* row : table->m_rows)
        for (CTableItem* item : row->m_items)
            cells.push_back(item->GetCell()->GetContent()->GetBody());
    for (CTextBody* b : cells)
        b->redraw = GRedraw{};
    body->redraw = GRedraw{};
    // A part showing the second row only marks that row's cells.
    field->m_nFirstRow = 1;
    field->Invalidate();
    EXPECT_EQ(cells[0]->redraw.first, -1);
    EXPECT_EQ(cells[2]->redraw.first, 0);
    EXPECT_EQ(cells[3]->redraw.end, cells[3]->lines.GetCount() - 1);
    const int line = body->FindLineAt(field->m_nPos);
    EXPECT_LE(body->redraw.first, line);
    EXPECT_GT(body->redraw.end, line);
    field->m_nFirstRow = 0;
}

namespace {

class TableFile : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        path = std::string(::testing::TempDir()) + "qvw-table-" + std::to_string(getpid()) + ".qzw";
        g_shown.clear();
        qvmfc::SetMessageBoxHook(RecordMessage);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        std::remove(path.c_str());
        WriteTest::TearDown();
    }
    CString Path() const { return CString(qvwin::FromUtf8(path).c_str()); }
    // A paragraph, then a table of rows x 2 whose second column's first cell spans two rows.
    CWDocument* NewDocument(int rows, int height)
    {
        auto* doc = new CWDocument;
        doc->recordUndo = 0;
        CTextBody* body = doc->GetMainBody();
        body->InsertText(0, u"Before the table\r", nullptr, FALSE);
        CTable* table = MakeTable(body, rows, {600, 900}, height, [](int r, int c) {
            return U16("Row " + std::to_string(r) + (c ? " right" : " left"));
        }, true);
        GFieldTable::AppendTo(body, table);
        table->Release();
        body->InsertText(body->GetTextLength() - 3, u"\rAfter the table", nullptr, FALSE);
        doc->LayoutAllBodies();
        return doc;
    }
    std::vector<BYTE> ReadStream(const char16_t* name)
    {
        IStorage* stg = nullptr;
        EXPECT_TRUE(SUCCEEDED(StgOpenStorage(Path().GetString(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg)));
        std::vector<BYTE> bytes;
        COleStreamFile file;
        if (stg && file.OpenStream(stg, name, STGM_READ | STGM_SHARE_EXCLUSIVE)) {
            bytes.resize(size_t(file.GetLength()));
            file.Read(bytes.data(), UINT(bytes.size()));
            file.Close();
        }
        if (stg)
            stg->Release();
        return bytes;
    }
    void WriteStream(const char16_t* name, const std::vector<BYTE>& bytes)
    {
        IStorage* stg = nullptr;
        ASSERT_TRUE(SUCCEEDED(StgOpenStorage(Path().GetString(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg)));
        COleStreamFile file;
        ASSERT_TRUE(file.CreateStream(stg, name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE));
        file.Write(bytes.data(), UINT(bytes.size()));
        file.Close();
        stg->Commit(0);
        stg->Release();
    }
    std::string path;
};

std::string Describe(CWDocument& doc)
{
    std::string out;
    CTextBody* body = doc.GetMainBody();
    for (GFieldTable* part : TableParts(body)) {
        out += "part " + std::to_string(part->m_nPos) + " rows " + std::to_string(part->m_nFirstRow) + ".." +
               std::to_string(part->m_nLastRow) + (part->m_pNextPart ? " next" : "") + "\n";
        if (part->m_nFirstRow > 0)
            continue;
        CTable* t = part->m_pTable;
        for (TableRow* row : t->m_rows) {
            out += " row " + std::to_string(row->m_nHeight) + "/" + std::to_string(row->m_nRule) + ":";
            for (CTableItem* item : row->m_items) {
                if (item->m_nKind != CTableItem::RealCell) {
                    out += " [ref]";
                    continue;
                }
                auto* cell = static_cast<CTableItemCell*>(item);
                const std::u16string text = cell->GetContent()->GetBody()->GetText();
                out += " [" + std::to_string(cell->m_nWidth) + " " + std::string(text.begin(), text.end() - 2) + " span " +
                       std::to_string(cell->GetRowSpan()) + "]";
            }
            out += "\n";
        }
    }
    return out;
}

} // namespace

TEST_F(TableFile, NativeSaveAndOpenKeepTheTableAndItsParts)
{
    // 40 rows of 1 cm: two parts on A4.
    CWDocument* doc = NewDocument(40, 100);
    const std::string before = Describe(*doc);
    ASSERT_EQ(TableParts(doc->GetMainBody()).size(), 2u);
    ASSERT_TRUE(doc->OnSaveDocument(Path()));
    auto* copy = new CWDocument;
    ASSERT_TRUE(copy->OnOpenDocument(Path())) << (g_shown.empty() ? "" : std::string(g_shown[0].begin(), g_shown[0].end()));
    EXPECT_EQ(Describe(*copy), before);
    std::vector<GFieldTable*> parts = TableParts(copy->GetMainBody());
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1]->m_pTable, parts[0]->m_pTable);
    EXPECT_EQ(parts[0]->m_pTable->m_nRefs, 2);
    EXPECT_TRUE(parts[0]->m_pTable->CheckGrid());
    // The reopened document lays out to the same pages.
    copy->LayoutAllBodies();
    EXPECT_EQ(Describe(*copy), before);
    EXPECT_EQ(copy->GetPageCount(), doc->GetPageCount());
    copy->OnCloseDocument();
    doc->OnCloseDocument();
    // The peer sees the stream beside "Contents".
    if (access("/usr/bin/python3", X_OK) == 0) {
        const std::string out = Output("/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                       "print(sorted('/'.join(e) for e in o.listdir()))\" '" + path + "' 2>&1");
        if (out.find("No module named") == std::string::npos) {
            EXPECT_NE(out.find("'PageFX'"), std::string::npos) << out;
        }
    }
}

// The older native form keeps tables in its own records: lines of three values, no cell
// margins, and the cells' texts as older text records, one byte a character by code page.
TEST_F(TableFile, TheOlderFormWritesAndReadsTablesInItsOwnRecords)
{
    CWDocument* doc = NewDocument(3, 100);
    CTextBody* cell = TableParts(doc->GetMainBody())[0]->m_pTable->GetRow(2)->m_items[0]->GetCell()->GetContent()->GetBody();
    cell->InsertText(0, u"\u041f\u0440\u0438 ", nullptr, FALSE);
    doc->LayoutAllBodies();
    const std::string before = Describe(*doc);
    doc->typeCode = 20003;
    ASSERT_TRUE(doc->OnSaveDocument(Path()));
    const std::vector<BYTE> extra = ReadStream(u"PageFX");
    const std::string bytes(extra.begin(), extra.end());
    EXPECT_NE(bytes.find("Row 2 right"), std::string::npos);
    EXPECT_EQ(bytes.find(std::string("R\0o\0w\0", 6)), std::string::npos) << "no UTF-16 text";
    auto* copy = new CWDocument;
    ASSERT_TRUE(copy->OnOpenDocument(Path())) << (g_shown.empty() ? "" : std::string(g_shown[0].begin(), g_shown[0].end()));
    EXPECT_EQ(copy->loadedVersion, 281);
    EXPECT_EQ(Describe(*copy), before);
    CTextBody* back = TableParts(copy->GetMainBody())[0]->m_pTable->GetRow(2)->m_items[0]->GetCell()->GetContent()->GetBody();
    EXPECT_EQ(back->GetText(), cell->GetText());
    // Saved again in the same form, the table's records are the same bytes.
    ASSERT_TRUE(copy->OnSaveDocument(Path()));
    EXPECT_EQ(ReadStream(u"PageFX"), extra);
    copy->OnCloseDocument();
    doc->OnCloseDocument();
}

TEST_F(TableFile, TablePrintsAcrossPages)
{
    if (access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    CWDocument* doc = NewDocument(40, 100);
    const std::string pdf = path + ".pdf";
    ASSERT_TRUE(doc->SavePdf(CString(qvwin::FromUtf8(pdf).c_str())));
    ASSERT_EQ(doc->GetPageCount(), 2);
    const int split = TableParts(doc->GetMainBody())[1]->m_nFirstRow;
    doc->OnCloseDocument();
    auto page = [&](int n) {
        return Output("/usr/bin/pdftotext -layout -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + pdf +
                      "' -");
    };
    const std::string p1 = page(1), p2 = page(2);
    std::remove(pdf.c_str());
    const std::string last = "Row " + std::to_string(split - 1) + " left";
    const std::string next = "Row " + std::to_string(split) + " left";
    EXPECT_NE(p1.find("Before the table"), std::string::npos) << p1;
    EXPECT_NE(p1.find("Row 0 left"), std::string::npos) << p1;
    EXPECT_NE(p1.find("Row 0 right"), std::string::npos) << p1;
    EXPECT_NE(p1.find(last), std::string::npos) << p1;
    EXPECT_EQ(p1.find(next), std::string::npos) << p1;
    EXPECT_NE(p2.find(next), std::string::npos) << p2;
    EXPECT_NE(p2.find("Row 39 right"), std::string::npos) << p2;
    EXPECT_NE(p2.find("After the table"), std::string::npos) << p2;
    // Cells stand side by side on their row's line.
    const size_t row = p1.find("Row 2 left");
    ASSERT_NE(row, std::string::npos);
    EXPECT_LT(p1.find("Row 2 right"), p1.find('\n', row));
}

TEST_F(TableFile, DamagedTableRecordsAreTheDamagedFileError)
{
    // One part: two rows, the second column's cell spanning both.
    CWDocument* doc = NewDocument(2, 100);
    ASSERT_EQ(TableParts(doc->GetMainBody()).size(), 1u);
    ASSERT_TRUE(doc->OnSaveDocument(Path()));
    doc->OnCloseDocument();
    const std::vector<BYTE> good = ReadStream(u"PageFX");
    // The main body's part comes first; six empty counts of the other bodies follow it, and the
    // page background ends the stream.
    ASSERT_GT(good.size(), 60u);
    const size_t tail = good.size() - qvwtest::PageBackgroundRecordSize() - 24;
    // The layout of the first cell's text record is what the cases below rely on.
    UINT units = 0, runs = 0, sentinel = 0;
    std::memcpy(&units, &good[173], 4);
    std::memcpy(&runs, &good[207], 4);
    std::memcpy(&sentinel, &good[219], 4);
    ASSERT_EQ(units, 13u); // "Row 0 left" and the three terminators
    ASSERT_EQ(runs, 2u);
    ASSERT_EQ(sentinel, 12u);
    auto put = [](std::vector<BYTE> b, size_t at, UINT v) {
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"reference to a cell of its own row", put(good, tail - 8, 2)},
        {"reference past the cells read", put(good, tail - 8, 9)},
        {"position other than the placeholder's", put(good, 5, 0)},
        {"first row past the table", put(good, 9, 7)},
        {"last row past the table", put(good, 13, 5)},
        {"list index past the list", put(good, tail - 4, 3)},
        {"negative list index", put(good, tail - 4, 0xFFFFFFFF)},
        // The first cell's text record starts at 173; its run table's sentinel at 219.
        {"a cell text's run table without its sentinel", put(good, 219, 0)},
        {"cut inside the table", std::vector<BYTE>(good.begin(), good.begin() + long(good.size() / 2))},
        {"cut before the list index", std::vector<BYTE>(good.begin(), good.begin() + long(tail - 2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStream(u"PageFX", c.bytes);
        g_shown.clear();
        auto* d = new CWDocument;
        EXPECT_FALSE(d->OnOpenDocument(Path()));
        // The archive's own message, and nothing of the file is kept.
        ASSERT_EQ(g_shown.size(), 1u);
        EXPECT_FALSE(g_shown[0].empty());
        EXPECT_EQ(d->GetMainBody()->GetTextLength(), 3);
        EXPECT_EQ(d->GetMainBody()->fields.GetCount(), 0);
        d->OnCloseDocument();
    }
    // The good stream opens again.
    WriteStream(u"PageFX", good);
    auto* d = new CWDocument;
    EXPECT_TRUE(d->OnOpenDocument(Path()));
    EXPECT_EQ(TableParts(d->GetMainBody()).size(), 1u);
    d->OnCloseDocument();
}


