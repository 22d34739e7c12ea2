// The program's print of a document whose footnotes stand in its text and in a table's cells:
// each page shows the notes of its own references, listed once for the whole job.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

const std::string kProgram = std::string(QV_BIN_DIR) + "/qvwrite";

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

std::string Para(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }
std::string TextRun(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }
std::string Ref(int id) { return "<w:r><w:footnoteReference w:id=\"" + std::to_string(id) + "\"/></w:r>"; }
const std::string kPageBreak = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";

std::string CellTable(const std::string& cellRuns)
{
    return "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/>"
           "</w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>" +
           Para(cellRuns) + "</w:tc></w:tr></w:tbl>";
}

class PrintedNotes : public Import {
protected:
    void SetUp() override
    {
        Import::SetUp();
        if (!std::filesystem::exists("/usr/bin/pdftotext") || !std::filesystem::exists(kProgram))
            GTEST_SKIP() << "/usr/bin/pdftotext (poppler-utils) or qvwrite is missing";
    }

    // Prints name (in dir) with a fresh profile; true when the program ended well.
    bool Print(const std::string& name)
    {
        const std::filesystem::path home = dir / "profile";
        for (const char* sub : {"config", "data", "run"})
            std::filesystem::create_directories(home / sub);
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
        const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + (home / "config").string() +
                                "' XDG_CONFIG_HOME='" + (home / "config").string() + "' XDG_DATA_HOME='" +
                                (home / "data").string() + "' XDG_RUNTIME_DIR='" + (home / "run").string() + "' ";
        const int ended = std::system((env + "'" + kProgram + "' /p " + name + " >/dev/null 2>&1").c_str());
        return WIFEXITED(ended) && WEXITSTATUS(ended) == 0;
    }

    std::string Page(const std::string& pdf, int n)
    {
        return Output("/usr/bin/pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" +
                      (dir / pdf).string() + "' -");
    }
};

} // namespace

TEST_F(PrintedNotes, EachPageShowsTheNotesOfItsReferencesInTextAndCells)
{
    // Page 1: a reference in the text; page 2: one in a table's cell; page 3: one in the text
    // after a table without notes.
    std::string notes;
    for (int id = 1; id <= 3; ++id)
        notes += "<w:footnote w:id=\"" + std::to_string(id) + "\">" + Para(TextRun("Notetext" + std::to_string(id))) +
                 "</w:footnote>";
    const std::string body = Para(TextRun("Firstpage") + Ref(1)) + kPageBreak + CellTable(TextRun("Cellpage") + Ref(2)) +
                             kPageBreak + CellTable(TextRun("Plaincell")) + Para(TextRun("Thirdpage") + Ref(3));
    WritePackage(dir / "notes.docx", PackageParts{body, {{"footnotes", Wrap("footnotes", notes)}}, {}});
    ASSERT_TRUE(Print("notes.docx"));
    ASSERT_TRUE(std::filesystem::exists(dir / "notes.docx.pdf"));
    const std::string pages[] = {Page("notes.docx.pdf", 1), Page("notes.docx.pdf", 2), Page("notes.docx.pdf", 3)};
    const struct {
        const char* text;
        int page;
    } expected[] = {{"Firstpage", 0}, {"Notetext1", 0}, {"Cellpage", 1}, {"Notetext2", 1}, {"Thirdpage", 2},
                    {"Notetext3", 2}};
    for (const auto& e : expected)
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(pages[p].find(e.text) != std::string::npos, p == e.page)
                << e.text << " on page " << p + 1 << ":\n"
                << pages[p];
}
