// What a page keeps when it is opened and saved back as HTML, and opened again: list numbers,
// rows under row spans, lines in cells, tables in cells.
#include "apps/qvwrite/html/HtmlImport.h"
#include "apps/qvwrite/html/HtmlSave.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

class HtmlRoundTrip : public qvwtest::WriteTest {
protected:
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    void SetUp() override
    {
        WriteTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("qv_htmlrt_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        WriteTest::TearDown();
    }

    Doc OpenFile(const std::filesystem::path& file)
    {
        Doc doc(new CWDocument);
        EXPECT_TRUE(OpenHtmlDocument(*doc, CString(file.u16string().c_str())));
        return doc;
    }

    Doc Open(const std::string& page)
    {
        const std::filesystem::path file = dir / "page.html";
        std::ofstream(file, std::ios::binary) << page;
        return OpenFile(file);
    }

    // The document saved in the flavour, as the file holds it.
    std::string Save(CWDocument* doc, INT type, const std::string& name)
    {
        const std::filesystem::path file = dir / name;
        EXPECT_TRUE(SaveHtmlDocument(*doc, CString(file.u16string().c_str()), type));
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The labels of a body's list items as they show, in order.
    static std::vector<std::u16string> Labels(CTextBody* body)
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < body->fields.GetCount(); ++i)
            if (auto* label = dynamic_cast<GList*>(body->fields[i]))
                out.emplace_back(label->GetText(0));
        return out;
    }

    // The tables standing in a body, in order.
    static std::vector<CTable*> Tables(CTextBody* body)
    {
        std::vector<CTable*> out;
        for (int i = 0; i < body->fields.GetCount(); ++i)
            if (body->fields[i]->m_nKind == GField::Table)
                out.push_back(static_cast<GFieldTable*>(body->fields[i])->m_pTable);
        return out;
    }

    static CTextBody* CellBody(CTable* table, int r, int i)
    {
        return table->GetRow(r)->m_items[size_t(i)]->GetCell()->GetContent()->GetBody();
    }

    static std::u16string Text(CTextBody* body) { return body->GetTextRange(0, body->GetTextLength() - 3); }

    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    std::filesystem::path dir;
};

// Each OL numbers its items by its own type and start, nested ones with their own number alone,
// and the saved page says so in the attributes browsers and our reader read.
TEST_F(HtmlRoundTrip, ListsKeepTheirKindAndStart)
{
    const std::vector<std::u16string> expected = {u"3.", u"a.", u"b.", u"4.", u"a.", u"iv.", u"v.", u"C.", u"1."};
    Doc doc = Open("<ol start=3><li>one<ol type=a><li>x</li><li>y</li></ol></li>"
                   "<li>two<ol type=a><li>z</li></ol></li></ol>"
                   "<p>between</p><ol type=i start=4><li>r</li><li>s</li></ol>"
                   "<ol type=A startat=3><li>t</li></ol><ol><li>u</li></ol>");
    EXPECT_EQ(Labels(doc->GetMainBody()), expected);
    for (INT type : {HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        const std::string page = Save(doc.get(), type, "saved.html");
        // The attribute the export has always written, and the standard one.
        EXPECT_NE(page.find("<ol type=1 startat=3 start=3>"), std::string::npos) << page;
        EXPECT_NE(page.find("<ol type=a startat=1 start=1>"), std::string::npos) << page;
        EXPECT_NE(page.find("<ol type=i startat=4 start=4>"), std::string::npos) << page;
        Doc back = OpenFile(dir / "saved.html");
        EXPECT_EQ(Labels(back->GetMainBody()), expected);
    }
}

// A list that goes on after other paragraphs opens its OL at the number its item shows.
TEST_F(HtmlRoundTrip, AListGoingOnKeepsItsNumbers)
{
    Doc doc(new CWDocument);
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"one\rtext\rtwo", nullptr, FALSE);
    body->InsertField(new GList(0, body, 6, FALSE, 1), FALSE);
    body->InsertField(new GList(10, body, 6, TRUE, 1), FALSE);
    ASSERT_EQ(Labels(body), (std::vector<std::u16string>{u"1.", u"2."}));
    const std::string page = Save(doc.get(), HtmlCssType, "going.html");
    EXPECT_NE(page.find("start=2>"), std::string::npos) << page;
    Doc back = OpenFile(dir / "going.html");
    EXPECT_EQ(Labels(back->GetMainBody()), (std::vector<std::u16string>{u"1.", u"2."}));
}

// A row whose columns are all taken by cells from the rows above is a row of the table.
TEST_F(HtmlRoundTrip, RowsUnderRowSpansStay)
{
    Doc doc = Open("<table><tr><td rowspan=3>a</td><td rowspan=2>b</td></tr><tr></tr>"
                   "<tr><td>c</td></tr><tr></tr></table>");
    auto tables = Tables(doc->GetMainBody());
    ASSERT_EQ(tables.size(), 1u);
    // The last "<tr></tr>" has no cell over it and goes.
    ASSERT_EQ(tables[0]->GetRowCount(), 3);
    EXPECT_EQ(tables[0]->GetRow(1)->m_items.size(), 2u);
    for (CTableItem* item : tables[0]->GetRow(1)->m_items)
        EXPECT_NE(item->m_nKind, CTableItem::RealCell);
    for (INT type : {HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        const std::string page = Save(doc.get(), type, "rows.html");
        EXPECT_EQ(Count(page, "<tr"), 3u) << page;
        Doc back = OpenFile(dir / "rows.html");
        tables = Tables(back->GetMainBody());
        ASSERT_EQ(tables.size(), 1u);
        ASSERT_EQ(tables[0]->GetRowCount(), 3) << page;
        EXPECT_EQ(Text(CellBody(tables[0], 2, 1)), u"c");
    }
}

// A cell's paragraphs and line breaks come back as they were: its HTML is one line, where a
// bare line feed had joined the lines. A BR that ends its block adds no line, as browsers show
// it (LibreOffice writes an empty paragraph as "<p><br></p>").
TEST_F(HtmlRoundTrip, LinesInACellStayApart)
{
    Doc doc = Open("<table><tr><td><p>17,542<br>32,000</p><p>3,508</p></td><td>x<br>y<br></td></tr></table>"
                   "<p>a<br>b</p><p><br></p><p>c<br><br></p>");
    EXPECT_NE(Text(doc->GetMainBody()).find(u"a\nb\r\rc\n\r"), std::u16string::npos);
    auto tables = Tables(doc->GetMainBody());
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(Text(CellBody(tables[0], 0, 0)), u"17,542\n32,000\r3,508");
    for (INT type : {HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        const std::string page = Save(doc.get(), type, "lines.html");
        EXPECT_NE(page.find("17,542<br>32,000"), std::string::npos) << page;
        Doc back = OpenFile(dir / "lines.html");
        tables = Tables(back->GetMainBody());
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(Text(CellBody(tables[0], 0, 0)), u"17,542\n32,000\r3,508");
        EXPECT_EQ(Text(CellBody(tables[0], 0, 1)), u"x\ny");
        // The page's own text keeps its line breaks as BRs; an empty paragraph stays (the
        // plain flavour writes "&nbsp;" in it).
        EXPECT_NE(page.find("a<br>"), std::string::npos) << page;
        const std::u16string empty = type == HtmlPlainType ? u"\u00a0" : u"";
        EXPECT_NE(Text(back->GetMainBody()).find(u"a\nb\r" + empty + u"\rc\n"), std::u16string::npos)
            << qvwin::ToUtf8(Text(back->GetMainBody()));
    }
}

// A table in a cell is a table in the cell's text, and the tables after it are tables too.
TEST_F(HtmlRoundTrip, TablesInCellsStayTables)
{
    Doc doc = Open("<table><tr><td>a<table width=100><tr><td>b</td><td>b2</td></tr></table></td><td>c</td></tr>"
                   "</table><p>between</p><table><tr><td>d</td></tr></table>");
    for (INT type : {0, HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        Doc saved;
        if (type != 0) {
            const std::string page = Save(doc.get(), type, "nested.html");
            EXPECT_EQ(Count(page, "<table"), 3u) << page;
            saved = OpenFile(dir / "nested.html");
        }
        CWDocument* d = type == 0 ? doc.get() : saved.get();
        const auto tables = Tables(d->GetMainBody());
        ASSERT_EQ(tables.size(), 2u);
        ASSERT_EQ(tables[0]->GetRowCount(), 1);
        CTextBody* outer = CellBody(tables[0], 0, 0);
        EXPECT_EQ(Text(outer).substr(0, 2), u"a\r");
        const auto inner = Tables(outer);
        ASSERT_EQ(inner.size(), 1u);
        ASSERT_EQ(inner[0]->GetRow(0)->m_items.size(), 2u);
        EXPECT_EQ(Text(CellBody(inner[0], 0, 0)), u"b");
        EXPECT_EQ(Text(CellBody(inner[0], 0, 1)), u"b2");
        EXPECT_EQ(Text(CellBody(tables[0], 0, 1)), u"c");
        EXPECT_EQ(Text(CellBody(tables[1], 0, 0)), u"d");
        EXPECT_NE(Text(d->GetMainBody()).find(u"between"), std::u16string::npos);
    }
}

// A format that changes inside a word leaves the word whole: no blank between its runs.
TEST_F(HtmlRoundTrip, AWordAcrossFormatsStaysWhole)
{
    Doc doc = Open("<p>Aug<b>ust</b> prostoy<sup>1</sup> end</p>");
    ASSERT_EQ(Text(doc->GetMainBody()), u"August prostoy1 end\r");
    for (INT type : {HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        const std::string page = Save(doc.get(), type, "word.html");
        EXPECT_EQ(page.find("Aug\n"), std::string::npos) << page;
        EXPECT_EQ(page.find("\n<sup>"), std::string::npos) << page;
        Doc back = OpenFile(dir / "word.html");
        EXPECT_EQ(Text(back->GetMainBody()).substr(0, 19), u"August prostoy1 end");
    }
}

// A row taller than a page that holds a table (so that it stays one row) breaks at the page's
// foot into two parts of the table, both from its first row: the page holds the table once.
TEST_F(HtmlRoundTrip, ATableWithARowOverPagesIsWrittenOnce)
{
    std::string page = "<table><tr><td><table><tr><td>inner</td></tr></table>";
    for (int i = 0; i < 150; ++i)
        page += "<p>line" + std::to_string(i) + "</p>";
    Doc doc = Open(page + "</td></tr></table><p>after</p>");
    doc->GetMainBody()->ReformatAll();
    ASSERT_GE(Tables(doc->GetMainBody()).size(), 2u) << "the row no longer breaks over pages";
    for (INT type : {HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        const std::string saved = Save(doc.get(), type, "tall.html");
        EXPECT_EQ(Count(saved, "<table"), 2u);
        EXPECT_EQ(Count(saved, ">line149<"), 1u);
        Doc back = OpenFile(dir / "tall.html");
        EXPECT_EQ(Tables(back->GetMainBody()).front()->GetRowCount(), 1) << saved;
    }
}

// An empty cell keeps its paragraph's format, which gives its row the height it had.
TEST_F(HtmlRoundTrip, AnEmptyCellKeepsItsParagraphFormat)
{
    Doc doc = Open("<table><tr><td><p style=\"font-size: 24pt\"><br/></p></td><td>x</td></tr></table>");
    auto tables = Tables(doc->GetMainBody());
    ASSERT_EQ(tables.size(), 1u);
    const int size = CellBody(tables[0], 0, 0)->GetFontStyleAt(0).m_nSize;
    ASSERT_EQ(Text(CellBody(tables[0], 0, 0)), u"");
    const std::string page = Save(doc.get(), HtmlCssType, "empty.html");
    Doc back = OpenFile(dir / "empty.html");
    tables = Tables(back->GetMainBody());
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(Text(CellBody(tables[0], 0, 0)), u"");
    EXPECT_EQ(CellBody(tables[0], 0, 0)->GetFontStyleAt(0).m_nSize, size) << page;
}

// The grid's columns come back with their widths, the ones only cells spanning several of them
// cover too: the page gives the table its width and each column its COL.
TEST_F(HtmlRoundTrip, ColumnsKeepTheirWidths)
{
    // Three columns of 20, 60 and 100 px; the middle one is only ever covered by spanning cells.
    Doc doc = Open("<table><col width=20><colgroup><col width=60><col width=100></colgroup>"
                   "<tr><td width=20>a</td><td colspan=2 width=160>b</td></tr>"
                   "<tr><td colspan=2 width=80>c</td><td width=100>d</td></tr></table>");
    auto widths = [](CTable* table) {
        std::vector<int> out;
        for (int r = 0; r < table->GetRowCount(); ++r)
            for (CTableItem* item : table->GetRow(r)->m_items)
                out.push_back(item->GetWidth());
        return out;
    };
    auto tables = Tables(doc->GetMainBody());
    ASSERT_EQ(tables.size(), 1u);
    const std::vector<int> expected = widths(tables[0]);
    // 20, 160; 80, 100 px in 0.1 mm.
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_NEAR(expected[0], 53, 1);
    EXPECT_NEAR(expected[1], 423, 1);
    EXPECT_NEAR(expected[2], 212, 1);
    EXPECT_NEAR(expected[3], 265, 1);
    for (INT type : {HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        const std::string page = Save(doc.get(), type, "grid.html");
        EXPECT_NE(page.find("<table width=180 "), std::string::npos) << page;
        EXPECT_NE(page.find("<col width=20>\n<col width=60>\n<col width=100>\n"), std::string::npos) << page;
        Doc back = OpenFile(dir / "grid.html");
        tables = Tables(back->GetMainBody());
        ASSERT_EQ(tables.size(), 1u);
        const std::vector<int> again = widths(tables[0]);
        ASSERT_EQ(again.size(), expected.size());
        for (size_t i = 0; i < again.size(); ++i)
            EXPECT_NEAR(again[i], expected[i], 2) << i;
    }
}

// COL widths given as shares ("N*", as LibreOffice writes a table of relative width) split
// what the lengths leave of the table's width.
TEST_F(HtmlRoundTrip, ColumnSharesSplitTheRest)
{
    Doc doc = Open("<table width=400><col width=100><col width=1*><col width=2*>"
                   "<tr><td>a</td><td>b</td><td>c</td></tr></table>");
    const auto tables = Tables(doc->GetMainBody());
    ASSERT_EQ(tables.size(), 1u);
    const auto& items = tables[0]->GetRow(0)->m_items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_NEAR(items[0]->GetWidth(), 265, 1);
    EXPECT_NEAR(items[1]->GetWidth(), 265, 1);
    EXPECT_NEAR(items[2]->GetWidth(), 529, 2);
}

// A colour comes back from the style sheet's "rgb()" form the CSS flavour writes it in.
TEST_F(HtmlRoundTrip, ColoursComeBack)
{
    Doc doc = Open("<p><font color=\"#365f91\">blue</font> <span style=\"color: #c00000\">red</span></p>");
    CTextBody* body = doc->GetMainBody();
    ASSERT_EQ(body->GetFontStyleAt(0).m_crColor, RGB(0x36, 0x5F, 0x91));
    const std::string page = Save(doc.get(), HtmlCssType, "colours.html");
    EXPECT_NE(page.find("rgb(54, 95, 145)"), std::string::npos) << page;
    Doc back = OpenFile(dir / "colours.html");
    EXPECT_EQ(back->GetMainBody()->GetFontStyleAt(0).m_crColor, RGB(0x36, 0x5F, 0x91)) << page;
    EXPECT_EQ(back->GetMainBody()->GetFontStyleAt(6).m_crColor, RGB(0xC0, 0, 0)) << page;
}

} // namespace
