#include "apps/qvcalc/exchange/html/HtmlExport.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/user/TestInput.h"
#include "platform/win/Path.h"

#include <filesystem>
#include <regex>
#include <set>

using booktest::BookTest;
using booktest::Shown;

namespace {

std::string Shell(const std::string& cmd, int* status = nullptr)
{
    std::string out;
    if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        const int rc = pclose(p);
        if (status)
            *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    return out;
}

std::string FileText(const std::filesystem::path& p)
{
    std::string s;
    for (BYTE c : booktest::ReadFile(p.string()))
        s += char(c);
    return s;
}

class Html : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        m_dir = std::filesystem::path(::testing::TempDir()) / ("qvcalc-html-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_dir);
        BookTest::TearDown();
    }
    // Three sheets and two that were never made.
    CSWorkbook* Build()
    {
        CSWorkbook* wb = NewBook();
        wb->InitSheets(5);
        for (int i = 0; i < 3; ++i)
            wb->GetSheet(i);
        wb->RenameSheet(0, u"Data");
        wb->RenameSheet(1, u"\u8868\u03a9");
        wb->RenameSheet(2, u"a..b");
        CSDoc& s = *wb->GetSheet(0);
        Enter(s, 0, 0, u"Fish & <chips> \"quoted\"");
        Enter(s, 1, 2, u"42");
        Enter(s, 2, 2, u"43");
        CSFormat bold;
        bold.Record().SetBold(true);
        bold.Record().SetBackground(3);
        bold.Record().SetBottomBorder(2);
        bold.Record().SetHAlign(1);
        s.FindCell(2, 1)->ApplyFormat(*s.ctx(), bold);
        s.FindCell(2, 2)->ApplyFormat(*s.ctx(), bold);
        Enter(*wb->GetSheet(1), 0, 0, u"\u00e9t\u00e9");
        return wb;
    }
    std::filesystem::path m_dir;
};

} // namespace

TEST_F(Html, WritesTheSiteBesideTheFrameSet)
{
    CSWorkbook* wb = Build();
    CSHTMLExport exporter(*wb);
    ASSERT_TRUE(exporter.WriteFrameSet(qvwin::FromUtf8((m_dir / "book.html").string())));
    std::set<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(m_dir))
        files.insert(e.path().filename().string());
    // Three pages and style sheets, the tab page, the frame set and one empty page; the file
    // names made from sheet names stay in the folder.
    EXPECT_EQ(files, (std::set<std::string>{"book.html", "links.html", "Data.html", "Data.css",
                                            "\xe8\xa1\xa8\xce\xa9.html", "\xe8\xa1\xa8\xce\xa9.css", "a__b.html",
                                            "a__b.css", "Empty.html"}));
    const std::string frames = FileText(m_dir / "book.html");
    EXPECT_NE(frames.find("src=\"Data.html\""), std::string::npos);
    EXPECT_NE(frames.find("rows=\"90%,*\""), std::string::npos);
    EXPECT_NE(frames.find("\r\n"), std::string::npos);
    // Every link names a written file; the link texts are the names in UTF-8.
    const std::string links = FileText(m_dir / "links.html");
    const std::regex href("href=\"([^\"]+)\"");
    int count = 0;
    for (auto it = std::sregex_iterator(links.begin(), links.end(), href); it != std::sregex_iterator(); ++it, ++count) {
        std::string name = (*it)[1];
        std::string decoded;
        for (size_t i = 0; i < name.size(); ++i)
            if (name[i] == '%') {
                decoded += char(std::stoi(name.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                decoded += name[i];
            }
        EXPECT_TRUE(std::filesystem::exists(m_dir / decoded)) << decoded;
    }
    EXPECT_EQ(count, 5);
    EXPECT_NE(links.find(">\xe8\xa1\xa8\xce\xa9</a>"), std::string::npos);
    const size_t empty = links.find("href=\"Empty.html\"");
    ASSERT_NE(empty, std::string::npos);
    EXPECT_NE(links.find("href=\"Empty.html\"", empty + 1), std::string::npos);

    const std::string page = FileText(m_dir / "Data.html");
    EXPECT_NE(page.find("<title>Data</title>"), std::string::npos);
    EXPECT_NE(page.find("Fish &amp; &lt;chips&gt; &quot;quoted&quot;"), std::string::npos);
    EXPECT_NE(page.find("<th bgcolor=#888888>C</th>"), std::string::npos);
    EXPECT_NE(page.find("<th bgcolor=#888888 height=20>3</th>"), std::string::npos);
    // B3 and C3 share a class; its rule is in the style sheet.
    const std::regex cls("<td class=\"(style[0-9]+)\">42</td>\r\n<td class=\"(style[0-9]+)\">43</td>");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, cls)) << page;
    EXPECT_EQ(m[1], m[2]);
    const std::string css = FileText(m_dir / "Data.css");
    const size_t rule = css.find("." + std::string(m[1]) + " {");
    ASSERT_NE(rule, std::string::npos);
    const std::string body = css.substr(rule, css.find('}', rule) - rule);
    EXPECT_NE(body.find("font-weight : bold;"), std::string::npos);
    EXPECT_NE(body.find("text-align : center;"), std::string::npos);
    EXPECT_NE(body.find("border-bottom-width : 2px;"), std::string::npos);
    // Classes are numbered over the whole export: the second sheet's style sheet holds the first's.
    EXPECT_NE(FileText(m_dir / "\xe8\xa1\xa8\xce\xa9.css").find(".style0 {"), std::string::npos);
    Close(wb);
}

// A font size between whole points keeps its decimals in the style sheet (8.5pt came out 8pt);
// a whole size has none.
TEST_F(Html, SizesBetweenWholePointsKeepTheirDecimals)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    const int twips[] = {170, 181, 240};
    const char* const shown[] = {"8.5pt", "9.05pt", "12pt"};
    for (int i = 0; i < 3; ++i) {
        Enter(s, i, 0, u"x");
        CSFormat f;
        f.Record().SetSizeTwips(twips[i]);
        s.FindCell(0, BYTE(i))->ApplyFormat(*s.ctx(), f);
    }
    CSHTMLExport exporter(*wb);
    ASSERT_TRUE(exporter.WriteFrameSet(qvwin::FromUtf8((m_dir / "book.html").string())));
    const std::string css = FileText(m_dir / "Sheet1.css");
    for (const char* size : shown)
        EXPECT_NE(css.find(std::string("font-size : ") + size + ";"), std::string::npos) << size << "\n" << css;
    Close(wb);
}

TEST_F(Html, ColumnsRowsAndTotals)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 1, 2, u"x"); // B3: three rows of two cells
    s.CSViewTable::SetColumnWidth(0, 100);
    CSHTMLExport exporter(*wb);
    const std::string rows = exporter.BuildSheetRows(0);
    size_t trs = 0;
    for (size_t at = 0; (at = rows.find("<tr>", at)) != std::string::npos; ++at)
        ++trs;
    EXPECT_EQ(trs, 4u); // the letters' row and three rows
    EXPECT_NE(rows.find(" width=100>"), std::string::npos);
    EXPECT_EQ(exporter.WidthTotal(), 100 + s.GetColumnWidth(1));
    EXPECT_EQ(exporter.HeightTotal(), 3 * s.GetRowHeight(0));
    Close(wb);

    CSWorkbook* wide = NewBook();
    Enter(*wide->GetSheet(0), 255, 0, u"last");
    CSHTMLExport e2(*wide);
    const std::string r2 = e2.BuildSheetRows(0);
    EXPECT_NE(r2.find(">AA</th>"), std::string::npos);
    EXPECT_NE(r2.find(">IV</th>"), std::string::npos);
    Close(wide);
}

TEST_F(Html, PagesParseInPeers)
{
    CSWorkbook* wb = Build();
    CSHTMLExport exporter(*wb);
    ASSERT_TRUE(exporter.WriteFrameSet(qvwin::FromUtf8((m_dir / "book.html").string())));
    Close(wb);
    if (access("/usr/bin/tidy", X_OK) == 0) {
        for (const char* name : {"book.html", "links.html", "Data.html", "Empty.html", "a__b.html"}) {
            int status = 0;
            const std::string out = Shell("/usr/bin/tidy -e -q '" + (m_dir / name).string() + "'", &status);
            EXPECT_LT(status, 2) << name << "\n" << out;
        }
    }
    if (Shell("/usr/bin/python3 -c 'import html5lib; print(1)'").find('1') == 0) {
        const std::string out = Shell("/usr/bin/python3 -c \"import html5lib,sys\n"
                                      "for f in sys.argv[1:]:\n"
                                      "  p = html5lib.HTMLParser()\n"
                                      "  d = p.parse(open(f,'rb').read())\n"
                                      "  e = [x for x in p.errors if x[1] != 'unknown-doctype']\n"
                                      "  print(f.rsplit('/',1)[1], e)\" '" +
                                      (m_dir / "Data.html").string() + "' '" + (m_dir / "links.html").string() + "'");
        EXPECT_EQ(out, "Data.html []\nlinks.html []\n");
    }
    if (access("/usr/bin/soffice", X_OK) == 0) {
        const std::string home = (m_dir / "home").string();
        Shell("HOME='" + home + "' XDG_CONFIG_HOME='" + home + "' timeout 180 /usr/bin/soffice --headless \"--infilter=HTML (StarCalc)\" --convert-to csv --outdir '" +
              (m_dir / "csv").string() + "' '" + (m_dir / "Data.html").string() + "'");
        const std::string csv = FileText(m_dir / "csv" / "Data.csv");
        EXPECT_NE(csv.find("Fish & <chips> \"\"quoted\"\""), std::string::npos) << csv;
        EXPECT_NE(csv.find("42,43"), std::string::npos) << csv;
    }
}

TEST_F(Html, ExportsThroughTheSaveDialog)
{
    CSWorkbook* wb = Build();
    HeadlessScriptSetForTesting({{u"Save As", IDCANCEL, {}}});
    CSHTMLExport cancelled(*wb);
    EXPECT_EQ(cancelled.ExportWithDialog(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(m_dir));
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{1148, qvwin::FromLinuxPath((m_dir / "site.html").string())}}}});
    CSHTMLExport exporter(*wb);
    EXPECT_EQ(exporter.ExportWithDialog(), 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "site.html"));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "links.html"));
    EXPECT_TRUE(Shown().empty());
    Close(wb);
}

namespace {

class HtmlCommand : public viewtest::ViewTest {};

} // namespace

TEST_F(HtmlCommand, TheViewsCommandExportsTheWorkbook)
{
    const std::filesystem::path dir = TempPath("html-command");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    sheet().SetCellText(0, 0, u"shown");
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{1148, qvwin::FromLinuxPath((dir / "site.html").string())}}}});
    EXPECT_TRUE(view->OnCmdMsg(37191, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(std::filesystem::exists(dir / "site.html"));
    EXPECT_TRUE(std::filesystem::exists(dir / "links.html"));
    std::filesystem::remove_all(dir);
}
