/*
 * Checks the HTML export in both flavours: page text, character set, styles, lists, tables,
 * borders and behaviour when writing fails. Most tests build a document in memory, save it through
 * the fixture's Export into a directory of their own and search the bytes read back. Others call
 * the table, tag and declaration writers directly to compare exact strings. Where tidy, html5lib
 * or LibreOffice is installed, the written pages are also read by them; without these programs the
 * string checks still run.
 */
#include "apps/qvwrite/html/HtmlExport.h"
#include "apps/qvwrite/html/HtmlImport.h"
#include "apps/qvwrite/html/HtmlSave.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableBorderLine.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/mfc/Exceptions.h"
#include "platform/win/RegistryFile.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Programs are looked up by absolute path, the same one the commands use, so PATH plays no part.
bool Have(const char* program)
{
    return std::filesystem::exists(program);
}

// Returns what the command prints. The redirection is added at the end, so in "cd x && y" it
// covers y alone. The status is the exit code, or -1 when the command did not exit normally; if
// popen fails, the text is empty and status keeps the caller's value.
std::string Shell(const std::string& command, int* status = nullptr)
{
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        // The pipe is read to its end before pclose, since a child with much output would
        // otherwise block or be cut off by a closed pipe.
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        const int rc = ::pclose(p);
        if (status)
            *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    return out;
}

// Binary mode keeps the bytes as written, which the code page checks need. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class HtmlExportTest : public qvwtest::WriteTest {
protected:
    // A document is ended through OnCloseDocument, which in MFC also destroys a document that
    // deletes itself, so unique_ptr must not use plain delete.
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    void SetUp() override
    {
        WriteTest::SetUp();
        // The test name and process number keep tests that run at the same time in separate
        // processes out of each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("qv_html_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // The error_code form does not throw, so a directory that cannot be removed does not stop
        // the base class's TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        WriteTest::TearDown();
    }

    // The range is half-open. The style found at start is applied to the whole range with one bit
    // added, so differing formats inside the range would be levelled.
    static void Format(CWDocument* doc, int start, int end, WORD bit)
    {
        GFontStyle f = doc->GetMainBody()->GetFontStyleAt(start);
        f.SetEffect(bit, 1);
        doc->GetMainBody()->ApplyFontStyle(start, end, f);
    }

    // A heading, bold and italic runs, a bulleted and a numbered list, markup characters and
    // characters outside Windows-1252.
    Doc Sample()
    {
        Doc doc(new CWDocument);
        CTextBody* body = doc->GetMainBody();
        body->InsertText(0, u"Title\rA bold and italic line\rfirst\rsecond\rone\r5 < 6 & \"q\" > 4 \u4e2d \U0001F600",
                         nullptr, FALSE);
        // Typed quotes become typographic ones; these stay plain.
        for (int i = 0; i < body->GetTextLength(); ++i)
            if (body->text[i] == u'\u201c' || body->text[i] == u'\u201d')
                body->text[i] = u'"';
        // Named style 1 as a level-1 heading on the first paragraph.
        doc->namedStyles[1].para = 1;
        body->ApplyNamedParaStyle(0, 5, 1, 1);
        // "Title" and its paragraph end fill positions 0 to 5, which puts "bold" at 8 to 11 and
        // "italic" at 17 to 22.
        Format(doc.get(), 8, 12, GFontStyle::Bold);
        // Both ranges lie before the first label, so inserting labels does not move them. Each
        // label takes one position: "second" starts at 35 and moves to 36 after the first label,
        // "one" starts at 42 and moves to 44 after two.
        Format(doc.get(), 17, 23, GFontStyle::Italic);
        // Labels at the paragraph starts: two bullets, one numbered item.
        for (auto [pos, style] : {std::pair{29, 0}, std::pair{36, 0}, std::pair{44, 6}})
            body->InsertField(new GList(pos, body, style, FALSE, 1), FALSE);
        return doc;
    }

    std::string Export(CWDocument* doc, const std::filesystem::path& file, INT type)
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(SaveHtmlDocument(*doc, CString(file.u16string().c_str()), type));
        return ReadFile(file);
    }

    std::filesystem::path dir;
};

TEST_F(HtmlExportTest, EmptyDocumentSkeleton)
{
    Doc doc(new CWDocument);
    const std::string html = Export(doc.get(), dir / "empty.htm", HtmlPlainType);
    EXPECT_EQ(html, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n<HTML>\n<HEAD>\n"
                    "\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=Windows-1252\">\n"
                    "</HEAD>\n<BODY>\n</BODY>\n</HTML>");
    // 254 tenths of a millimetre are one inch, or 72 points. One tenth is about 0.28 points and
    // comes out as 0.
    EXPECT_EQ(CWHtmlExportSimple::PointsFromTenthMm(254), 72);
    EXPECT_EQ(CWHtmlExport::Points(254), 72);
    EXPECT_EQ(CWHtmlExport::Points(1), 0);
}

// The META names the character set that covers the most characters over every body, header
// text included; character set 0 (the default) never wins.
TEST_F(HtmlExportTest, CharsetMetaFromTheMostUsedCharacterSet)
{
    // The main text has twelve characters and the header six. In the second case set 0 covers
    // twelve but does not count, so 161 wins with six; in the third 161 beats 204 by twelve to
    // six.
    struct Case {
        BYTE main, header;
        const char* codePage;
    } cases[] = {{204, 0, "1251"}, {0, 161, "1253"}, {161, 204, "1253"}, {0, 0, "1252"}};
    for (const Case& c : cases) {
        Doc doc(new CWDocument);
        auto setCharset = [](CTextBody* body, int start, int end, BYTE set) {
            GFontStyle f = body->GetFontStyleAt(start);
            f.m_nCharSet = set;
            body->ApplyFontStyle(start, end, f);
        };
        CTextBody* main = doc->GetMainBody();
        main->InsertText(0, u"Twelve chars", nullptr, FALSE);
        setCharset(main, 0, 12, c.main);
        CTextBody* header = doc->GetBody(1);
        header->InsertText(0, u"Header", nullptr, FALSE);
        setCharset(header, 0, 6, c.header);
        const std::string html = Export(doc.get(), dir / "charset.htm", HtmlPlainType);
        EXPECT_NE(html.find(std::string("CHARSET=Windows-") + c.codePage + "\">"), std::string::npos)
            << int(c.main) << " " << int(c.header) << ": " << html.substr(0, 200);
    }
}

TEST_F(HtmlExportTest, PlainFlavourContent)
{
    Doc doc = Sample();
    // Saving borrows the document's path name, so a name is set first to show that it comes back.
    doc->SetPathName(u"/tmp/original.qvw", FALSE);
    const std::u16string original(doc->GetPathName().GetString());
    const std::string html = Export(doc.get(), dir / "plain.htm", HtmlPlainType);
    EXPECT_NE(html.find("<b>bold</b>"), std::string::npos) << html;
    EXPECT_NE(html.find("<i>italic</i>"), std::string::npos) << html;
    EXPECT_NE(html.find("<ul><li>first</li><li>second</li></ul>"), std::string::npos) << html;
    EXPECT_NE(html.find("<ol type=1 startat=1 start=1>\n<li>one</li></ol>"), std::string::npos) << html;
    // Markup escaped; text that Windows-1252 lacks makes the page UTF-8 (a character outside the
    // basic plane one character).
    EXPECT_NE(html.find("CHARSET=UTF-8\">"), std::string::npos) << html;
    // The last four bytes are one character that UTF-16 stores as two units. Encoding each unit by
    // itself would give six bytes.
    EXPECT_NE(html.find("5 &lt; 6 &amp; &quot;q&quot; &gt; 4 \xe4\xb8\xad \xf0\x9f\x98\x80"), std::string::npos) << html;
    // The document keeps its own path and counts as saved.
    EXPECT_EQ(std::u16string(doc->GetPathName().GetString()), original);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(HtmlExportTest, CssFlavourContent)
{
    Doc doc = Sample();
    const std::string html = Export(doc.get(), dir / "css.htm", HtmlCssType);
    EXPECT_NE(html.find("<STYLE TYPE=\"text/css\" TITLE=\"QvWrite Master Styles\">\n"), std::string::npos) << html;
    // One rule per named style, the heading's bold among them; paragraphs name their class.
    EXPECT_NE(html.find(" font-weight : bold; font-size : 18pt;"), std::string::npos) << html;
    EXPECT_NE(html.find("<p class=\"QvWrite"), std::string::npos) << html;
    // The span carries the one property in which the run differs from its surroundings.
    EXPECT_NE(html.find("<span style=\" font-weight : bold;\">bold</span>"), std::string::npos) << html;
    EXPECT_NE(html.find("<li class="), std::string::npos) << html;
    EXPECT_NE(html.find("\xe4\xb8\xad"), std::string::npos) << html;
}

// A page whose text its character set's code page lacks (Arabic, with Western fonts; Arabic
// beside Greek under the Greek page) is written in UTF-8 and says so: browsers and LibreOffice
// read the same letters, at two bytes each. Each went out as a numeric reference of six to
// eight bytes under a Windows-1252 META. A page the code page holds keeps it.
TEST_F(HtmlExportTest, TextTheCodePageLacksMakesTheWholePageUtf8)
{
    const std::u16string arabic = u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";
    // bytes is the text as it must stand in the file. In Windows-1253 the three Greek letters are
    // E1 E2 E3; in Windows-1252 the accented e is E9 and the euro sign 80, one byte each.
    struct Case {
        const char* name;
        std::u16string text;
        BYTE charset;
        const char* meta;
        std::string bytes;
    } cases[] = {
        {"Arabic in a Western font", arabic + u" 2027", 0, "CHARSET=UTF-8\">", qvwin::ToUtf8(arabic) + " 2027"},
        {"Arabic beside Greek", u"\u03b1\u03b2 " + arabic, 161, "CHARSET=UTF-8\">", qvwin::ToUtf8(u"\u03b1\u03b2 " + arabic)},
        {"Greek alone", u"\u03b1\u03b2\u03b3", 161, "CHARSET=Windows-1253\">", "\xe1\xe2\xe3"},
        {"Western", u"caf\u00e9 \u20ac", 0, "CHARSET=Windows-1252\">", "caf\xe9 \x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (INT type : {HtmlPlainType, HtmlCssType}) {
            SCOPED_TRACE(type);
            Doc doc(new CWDocument);
            CTextBody* body = doc->GetMainBody();
            body->InsertText(0, c.text.c_str(), nullptr, FALSE);
            GFontStyle f = body->GetFontStyleAt(0);
            f.m_nCharSet = c.charset;
            // The character set is applied to the whole text, so it alone decides the code page
            // that is tried.
            body->ApplyFontStyle(0, int(c.text.size()), f);
            const std::filesystem::path file = dir / "page.htm";
            const std::string html = Export(doc.get(), file, type);
            EXPECT_NE(html.find(c.meta), std::string::npos) << html;
            EXPECT_NE(html.find(c.bytes), std::string::npos) << html;
            // A numeric reference would show that a character had been written around the
            // character set instead of in it.
            EXPECT_EQ(html.find("&#"), std::string::npos) << html;
            // Read back, the page holds the same text.
            Doc back(new CWDocument);
            ASSERT_TRUE(OpenHtmlDocument(*back, CString(file.u16string().c_str())));
            CTextBody* read = back->GetMainBody();
            std::u16string text;
            // The body's last three positions and the control characters, such as paragraph ends,
            // are left out, so that just the page's text is compared.
            for (int i = 0; i < read->GetTextLength() - 3; ++i)
                if (read->GetCharAt(i) >= 0x20)
                    text.push_back(read->GetCharAt(i));
            EXPECT_EQ(text, c.text);
        }
    }
    // A browser's parser and LibreOffice read the Arabic page's letters.
    Doc doc(new CWDocument);
    doc->GetMainBody()->InsertText(0, arabic.c_str(), nullptr, FALSE);
    const std::filesystem::path file = dir / "arabic.htm";
    const std::string html = Export(doc.get(), file, HtmlPlainType);
    // The twelve letters take 24 bytes in UTF-8; as references such as "&#1605;" they would take
    // 84.
    EXPECT_LT(html.size(), 300u) << html;
    // The import is tried first because Python may be present without the html5lib package.
    if (Have("/usr/bin/python3") && std::system("/usr/bin/python3 -c 'import html5lib' >/dev/null 2>&1") == 0) {
        // The script writes encoded bytes to the output buffer, so Python's locale cannot change
        // them, and strips the white space around the body's text.
        const std::string out = Shell("/usr/bin/python3 -c \"import html5lib,sys; "
                                      "d=html5lib.parse(open(sys.argv[1],'rb').read(), namespaceHTMLElements=False); "
                                      "sys.stdout.buffer.write(''.join(d.find('body').itertext()).strip().encode())\" '" +
                                      file.string() + "'");
        EXPECT_EQ(out, qvwin::ToUtf8(arabic));
    }
    // Returning instead of skipping lets the test count as passed on the checks above.
    if (!Have("/usr/bin/soffice")) {
        std::fprintf(stderr, "LibreOffice is not installed (/usr/bin/soffice): its reading is not checked\n");
        return;
    }
    // A profile in the test's directory keeps this run apart from a LibreOffice that is already
    // open and from the user's settings. The timeout ends a conversion that hangs after 180
    // seconds.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice " + profile +
          " --headless --norestore --convert-to 'txt:Text (encoded):UTF8' --outdir '" + dir.string() + "' '" + file.string() + "'");
    // The converter names its output after the input, so arabic.htm becomes arabic.txt. The filter
    // option asks for UTF-8, which makes the bytes comparable with ToUtf8.
    const std::string text = ReadFile(dir / "arabic.txt");
    EXPECT_NE(text.find(qvwin::ToUtf8(arabic)), std::string::npos) << text;
}

TEST_F(HtmlExportTest, PeersReadTheFile)
{
    Doc doc = Sample();
    for (INT type : {HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        const std::filesystem::path file = dir / (type == HtmlCssType ? "css.htm" : "plain.htm");
        Export(doc.get(), file, type);
        if (Have("/usr/bin/tidy")) {
            int status = 0;
            // tidy exits with 1 for warnings and 2 for errors, so warnings are accepted.
            const std::string report = Shell("/usr/bin/tidy -e -q '" + file.string() + "'", &status);
            EXPECT_LT(status, 2) << report;
            EXPECT_EQ(report.find("Error:"), std::string::npos) << report;
        }
        if (Have("/usr/bin/python3") && std::system("/usr/bin/python3 -c 'import html5lib' >/dev/null 2>&1") == 0) {
            int status = 0;
            // The script prints the number of list items and how often "bold" occurs in the body's
            // text. The sample has two bullets, one numbered item and one such word, hence "3 1".
            // Text in the head, such as the style sheet, is not counted.
            const std::string out = Shell("/usr/bin/python3 -c \"import html5lib,sys; "
                                          "d=html5lib.parse(open(sys.argv[1],'rb').read(), namespaceHTMLElements=False); "
                                          "print(len(d.findall('.//li')), ''.join(d.find('body').itertext()).count('bold'))\" '" +
                                              file.string() + "'",
                                          &status);
            EXPECT_EQ(status, 0) << out;
            EXPECT_NE(out.find("3 1"), std::string::npos) << out;
        }
    }
    // The skip comes after both flavours have been through the other readers, so their failures
    // are still reported.
    if (!Have("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice " + profile +
          " --headless --norestore --convert-to txt:Text --outdir '" + dir.string() + "' '" + (dir / "plain.htm").string() + "'");
    const std::string text = ReadFile(dir / "plain.txt");
    for (const char* expected : {"Title", "A bold and italic line", "first", "second", "one",
                                 "5 < 6 & \"q\" > 4 \xe4\xb8\xad \xf0\x9f\x98\x80"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST_F(HtmlExportTest, FailedWriteLeavesThePreviousFile)
{
    Doc doc = Sample();
    const std::filesystem::path file = dir / "keep.htm";
    std::ofstream(file, std::ios::binary) << "previous bytes";
    // Each round makes a different file step fail, with a new exporter, and the old bytes must
    // survive all three.
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        RegistryFailNthFileStepForTesting(step);
        // The exporter is run directly, with the path set by hand, because SaveHtmlDocument would
        // catch the exception and show a message box.
        doc->SetPathName(file.u16string().c_str(), FALSE);
        CWHtmlExportSimple exporter(doc.get());
        bool thrown = false;
        try {
            exporter.RunWithProgress();
        } catch (CFileException* e) {
            // A file exception with any other cause leaves thrown false and fails the check below.
            thrown = e->m_cause == CFileException::diskFull;
            e->Delete();
        }
        // The failure is switched off before anything else is checked, so that it cannot reach the
        // good save at the end.
        RegistryFailNthFileStepForTesting(0);
        EXPECT_TRUE(thrown);
        EXPECT_EQ(ReadFile(file), "previous bytes");
    }
    // Nothing is left beside the target, and a good save replaces it.
    int entries = 0;
    // Each path other than the target adds one, so a temporary file left by a failed round is
    // noticed.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        entries += e.path() != file;
    EXPECT_EQ(entries, 0);
    EXPECT_NE(Export(doc.get(), file, HtmlPlainType).find("<HTML>"), std::string::npos);
}

} // namespace

namespace {

// A table is given up with Release, as the code below also does after handing one to a body.
struct TableDeleter {
    void operator()(CTable* t) const { t->Release(); }
};

// Exposes the table writer of both flavours.
template <class Base>
struct TableWriter : Base {
    using Base::Base;
    // The base is a template parameter, so the inherited member is found only through "this->".
    std::string Table(CTable* t, int first) { return this->TableHtmlOf(t, first); }
};

TEST_F(HtmlExportTest, TablesWithSpans)
{
    Doc doc(new CWDocument);
    doc->SetPathName((dir / "t.htm").u16string().c_str(), FALSE);
    // Widths 100+100 over 200, and a cell merged over the two rows.
    std::unique_ptr<CTable, TableDeleter> t(new CTable);
    auto* first = new TableRow(t.get(), 100);
    auto* second = new TableRow(t.get(), 100);
    t->m_rows = {first, second};
    auto* merged = new CTableItemCell(first, 50);
    first->AddItem(merged);
    first->AddItem(new CTableItemCell(first, 100));
    first->AddItem(new CTableItemCell(first, 100));
    // The placeholder stands for the merged cell in the second row. It gets no td of its own; the
    // merged cell's rowspan=2 covers it. Both rows add up to 250: 50 + 100 + 100 and 50 + 200.
    second->AddItem(new CTableItemRef(second, merged));
    second->AddItem(new CTableItemCell(second, 200));
    // The cells get their bodies here, so this has to come before text is put into one.
    t->CreateContents(doc->GetMainBody());
    CTextBody* cell = static_cast<CTableItemCell*>(first->m_items[1])->GetContent()->GetBody();
    ASSERT_NE(cell, nullptr);
    cell->InsertText(0, u"a<b\rsecond", nullptr, FALSE);
    TableWriter<CWHtmlExportSimple> plain(doc.get());
    // The edges, not the widths, are rounded: 5, 15 and 25 mm fall at 19, 57 and 94 pixels. Their
    // differences 19, 38 and 37 add up to the table's 94.
    const std::string html = plain.Table(t.get(), 0);
    // The grid's columns at 96 pixels an inch: edges at 5, 15 and 25 mm.
    EXPECT_EQ(html, "\n<table width=94 border=1 cellspacing=0 cellpadding=2>\n<col width=19>\n<col width=38>\n"
                    "<col width=37>\n<tr>\n"
                    "<td rowspan=2 ></td>\n<td><p>a&lt;b</p><p>second</p></td>\n<td></td>\n</tr>\n"
                    "<tr>\n<td colspan=2 ></td>\n</tr>\n</table>\n")
        << html;
    EXPECT_EQ(plain.Table(t.get(), 1), "");
    TableWriter<CWHtmlExport> css(doc.get());
    // The second row's real cell covers the last two columns, so its width is 38 + 37 = 75.
    const std::string styled = css.Table(t.get(), 0);
    // Every real cell carries its lines as CSS borders, "none" where a side has none; no picture
    // of them is written.
    EXPECT_NE(styled.find("<td width=75 heigth=37 valign=top colspan=2 style=' border-left:1px solid #000000; "
                          "border-right:1px solid #000000; border-top:1px solid #000000; border-bottom:1px solid #000000; '>"),
              std::string::npos)
        << styled;
    EXPECT_EQ(styled.find("url("), std::string::npos) << styled;
    EXPECT_FALSE(std::filesystem::exists(dir / "t_files"));
    // As the expected text shows, entry 2 is the top line and entry 3 the bottom one. The colour
    // is stored with red in the lowest byte, while CSS writes red first.
    TableBorderLine& line = static_cast<CTableItemCell*>(second->m_items[1])->m_lines[2];
    line.colour = RGB(0, 0, 255);
    ASSERT_NE(line.strip, nullptr);
    static_cast<CTableItemCell*>(second->m_items[1])->m_lines[3].visible = 0;
    const std::string lined = css.Table(t.get(), 0);
    // A line thinner than one pixel is still written as 1px, and the hidden one as none.
    EXPECT_NE(lined.find("border-top:" + std::to_string(std::max(1, int(line.width))) + "px solid #0000FF; border-bottom:none; '>"),
              std::string::npos)
        << lined;
    EXPECT_EQ(css.ImageFailures(), 0);
}

TEST_F(HtmlExportTest, ATableObjectInTheTextIsWrittenOnce)
{
    Doc doc(new CWDocument);
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"before", nullptr, FALSE);
    CTable* t = new CTable;
    auto* row = new TableRow(t, 100);
    t->m_rows = {row};
    row->AddItem(new CTableItemCell(row, 100));
    row->AddItem(new CTableItemCell(row, 100));
    t->CreateContents(body);
    static_cast<CTableItemCell*>(row->m_items[0])->GetContent()->GetBody()->InsertText(0, u"cell & more", nullptr, FALSE);
    ASSERT_NE(GFieldTable::AppendTo(body, t), nullptr);
    // This gives up the test's own reference; the body keeps the table, which the export below
    // still writes.
    t->Release();
    const std::string html = Export(doc.get(), dir / "table.htm", HtmlPlainType);
    EXPECT_NE(html.find("<td><p>cell &amp; more</p></td>"), std::string::npos) << html;
    // First and last match are the same when there is one table. They would also agree if there
    // were none, which the cell check above rules out.
    EXPECT_EQ(html.find("<table"), html.rfind("<table"));
}

} // namespace

namespace {

struct TagsProbe : CWHtmlExportSimple {
    using CWHtmlExportSimple::CWHtmlExportSimple;
    // Opens GetRunTags to the test, so a pair of formats can be compared without building a
    // document.
    std::string Tags(const GFontStyle& f, const GFontStyle& previous, int base) { return GetRunTags(f, previous, base); }
};

// A boldState of 2 leaves bold unset after Reset, while 0 and 1 set it explicitly. The cases below
// need all three: 0 after 1 closes the tag, 0 after unset writes nothing.
GFontStyle Font(int size, COLORREF colour, WORD boldState)
{
    GFontStyle f;
    f.Reset();
    f.m_nSize = size;
    f.m_crColor = colour;
    if (boldState != 2)
        f.SetEffect(GFontStyle::Bold, boldState);
    return f;
}

TEST_F(HtmlExportTest, RunTagsAndDeclarations)
{
    Doc doc(new CWDocument);
    TagsProbe probe(doc.get());
    // Sizes are rounded from points: 12 * 254 / 72 is 42.3, 14 gives 49.4 and 13 gives 45.9. The
    // colour 0x0000FF is red, since red is the lowest byte, and appears as #FF0000.
    const int pt12 = 42, pt14 = 49, pt13 = 46; // 0.1 mm
    struct Case {
        GFontStyle format, previous;
        const char* tags;
    } cases[] = {
        // Two points larger and coloured: size +1 and the colour; one point larger: no size.
        {Font(pt14, 0x0000FF, 2), Font(pt12, 0, 2), "<font size=\"+1\" color=\"#FF0000\">"},
        {Font(pt13, 0x0000FF, 2), Font(pt12, 0, 2), "<font  color=\"#FF0000\">"},
        {Font(pt12, 0, 1), Font(pt12, 0, 0), "<b>"},
        {Font(pt12, 0, 0), Font(pt12, 0, 1), "</b>"},
        {Font(pt12, 0, 0), Font(pt12, 0, 2), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(probe.Tags(c.format, c.previous, 12), c.tags);
    // Whole formats and differences in the style-sheet flavour.
    GParaStyle indented;
    // 254 gives 72pt. A first indent of 1 rounds to 0pt but is still written.
    indented.m_nLeftIndent = {254, 1};
    indented.m_nFirstIndent = {1, 1};
    EXPECT_EQ(CWHtmlExport::ParaStyleCss(indented), " text-indent : 0pt; margin-left : 72pt;");
    // Unset bold against bold writes nothing, whereas explicitly off against bold, in the next
    // check, has to write "normal".
    EXPECT_EQ(CWHtmlExport::FontFormatText(Font(pt12, GFontStyle::AutoColour, 2), Font(pt12, GFontStyle::AutoColour, 1)), "");
    EXPECT_EQ(CWHtmlExport::FontFormatText(Font(pt12, GFontStyle::AutoColour, 0), Font(pt12, GFontStyle::AutoColour, 1)),
              " font-weight : normal;");
    BorderGroup border{};
    // The two bits select the left and bottom sides, and the other sides produce no declarations.
    border.sides = 1 | 8;
    // An automatic colour is not written, so the first result has styles alone.
    border.left[0] = border.bottom[0] = INT(GFontStyle::AutoColour);
    border.left[2] = border.bottom[2] = 6;
    EXPECT_EQ(CWHtmlExport::BorderCss(border), " border-left-style : dashed; border-bottom-style : dashed;");
    border.left[2] = border.bottom[2] = 4;
    // Now the left side has a real colour and the bottom one is still automatic, so a single
    // colour declaration appears.
    border.left[0] = 0x00FF00;
    EXPECT_EQ(CWHtmlExport::BorderCss(border),
              " border-left-color : rgb(0, 255, 0); border-left-width : thick; border-bottom-width : thick; border-style : solid;");
}

} // namespace
