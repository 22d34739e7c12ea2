// Documents whose content is taller than a page, printed by `qvwrite /p` in a configuration of
// their own: every word of the file reaches the PDF (pdftotext), and the print ends with status 0.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

const std::string kProgram = std::string(QV_BIN_DIR) + "/qvwrite";

std::string Para(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// n paragraphs stem0, stem1, ...
std::string Paras(const std::string& stem, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += Para(stem + std::to_string(i));
    return out;
}

std::vector<std::string> Words(const std::string& stem, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(stem + std::to_string(i));
    return out;
}

std::string Cell(const std::string& tcPr, const std::string& content)
{
    return "<w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/>" + tcPr + "</w:tcPr>" + content + "</w:tc>";
}

// Two rows, the first column's cells merged down into one that holds n lines.
std::string MergedTable(int n)
{
    return "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/>"
           "<w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr>" +
           Cell("<w:vMerge w:val=\"restart\"/>", Paras("merged", n)) + Cell("", Para("upper")) + "</w:tr><w:tr>" +
           Cell("<w:vMerge/>", "<w:p/>") + Cell("", Para("lower")) + "</w:tr></w:tbl>";
}

// A paragraph with a footnote reference, and the footnotes part: the separators (the
// continuation one only when asked) and note 1 of n lines.
std::string NoteReference() { return "<w:p><w:r><w:t xml:space=\"preserve\">noted </w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"; }

std::string Footnotes(int n, bool continuation)
{
    std::string out = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>";
    if (continuation)
        out += "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p>"
               "</w:footnote>";
    out += "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> note0</w:t></w:r></w:p>";
    for (int i = 1; i < n; ++i)
        out += Para("note" + std::to_string(i));
    return Wrap("footnotes", out + "</w:footnote>");
}

class PrintEveryWord : public Import {
protected:
    void SetUp() override
    {
        Import::SetUp();
        if (!std::filesystem::exists("/usr/bin/pdftotext") || !std::filesystem::exists(kProgram))
            GTEST_SKIP() << "/usr/bin/pdftotext (poppler-utils) or qvwrite is missing";
    }

    // Prints the file with a configuration folder of its own: the exit status, its standard error
    // in err.
    int Print(const std::string& name, std::string& err)
    {
        const std::filesystem::path home = dir / ("fresh-" + name);
        for (const char* sub : {"config", "data", "run"})
            std::filesystem::create_directories(home / sub);
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
        const std::string command = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + (home / "config").string() +
                                    "' XDG_CONFIG_HOME='" + (home / "config").string() + "' XDG_DATA_HOME='" +
                                    (home / "data").string() + "' XDG_RUNTIME_DIR='" + (home / "run").string() + "' '" +
                                    kProgram + "' /p '" + name + "' >/dev/null 2>'" + name + ".err'";
        const int status = std::system(command.c_str());
        std::ifstream in(dir / (name + ".err"));
        err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The words of the PDF's text.
    std::set<std::string> PdfWords(const std::string& name)
    {
        const std::filesystem::path txt = dir / (name + ".txt");
        const std::string command =
            "/usr/bin/pdftotext '" + (dir / (name + ".pdf")).string() + "' '" + txt.string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(txt);
        std::set<std::string> words;
        for (std::string w; in >> w;)
            words.insert(w);
        return words;
    }

    struct Case {
        const char* name;
        std::string body;               // the document's body (or the whole HTML file)
        std::string footnotes;          // the footnotes part, if any
        std::vector<std::string> words; // the file's words that must print
        int pages;                      // at least
    };

    // Writes the case's file, prints it and expects status 0 and every word in the PDF.
    void ExpectEveryWord(const Case& c)
    {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        if (name.ends_with(".html")) {
            std::ofstream(dir / name) << c.body;
        } else {
            PackageParts parts{c.body, {}, {}};
            if (!c.footnotes.empty())
                parts.related["footnotes"] = c.footnotes;
            WritePackage(dir / name, parts);
        }
        std::string err;
        EXPECT_EQ(Print(name, err), 0) << err;
        ASSERT_TRUE(std::filesystem::exists(dir / (name + ".pdf"))) << err;
        const std::set<std::string> printed = PdfWords(name);
        std::vector<std::string> expected = c.words;
        for (const char* w : {"before", "after", "upper", "lower", "noted", "more0", "more2"})
            if (c.body.find(w) != std::string::npos)
                expected.push_back(w);
        std::string missing;
        int lost = 0;
        for (const std::string& w : expected)
            if (!printed.count(w)) {
                ++lost;
                if (lost <= 8)
                    missing += " " + w;
            }
        EXPECT_EQ(lost, 0) << "missing:" << missing;
        EXPECT_GE(PdfPages(name), c.pages);
    }

    int PdfPages(const std::string& name)
    {
        const std::filesystem::path txt = dir / (name + ".txt");
        std::ifstream in(txt);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return int(std::count(text.begin(), text.end(), '\f'));
    }
};

} // namespace

// A cell merged down over two rows (w:vMerge, HTML rowspan) whose text is taller than a page
// goes on over the pages after, as a row of one cell does: the row stretched to the page's foot
// and its lines past it were lost (149 of 150), with status 0.
TEST_F(PrintEveryWord, AMergedCellTallerThanAPageGoesOnOverThePagesAfter)
{
    const Case cases[] = {
        {"merged.docx", Para("before") + MergedTable(150) + Para("after"), "", Words("merged", 150), 3},
        {"rowspan.html",
         "<html><body><p>before</p><table border=\"1\"><tr><td rowspan=\"2\">" + [] {
             std::string s;
             for (int i = 0; i < 150; ++i)
                 s += "<p>spanned" + std::to_string(i) + "</p>";
             return s;
         }() + "</td><td>upper</td></tr><tr><td>lower</td></tr></table><p>after</p></body></html>",
         "", Words("spanned", 150), 3},
        // A row of the program's own whose cell holds a table taller than the page.
        {"nested.html",
         "<html><body><p>before</p><table border=\"1\"><tr><td><table border=\"1\">" + [] {
             std::string s;
             for (int i = 0; i < 150; ++i)
                 s += "<tr><td>inner" + std::to_string(i) + "</td></tr>";
             return s;
         }() + "</table></td><td>upper</td></tr></table><p>after</p></body></html>",
         "", Words("inner", 150), 3},
    };
    for (const Case& c : cases)
        ExpectEveryWord(c);
}

// A footnote longer than the room its page leaves goes on at the foot of the next page, below
// the file's continuation rule where it has one: it printed its first 65 of 120 lines, the rest
// lost with status 0.
TEST_F(PrintEveryWord, AFootnoteLongerThanItsPageGoesOnAtTheNextPagesFoot)
{
    const std::string body = Paras("text", 20) + NoteReference() + Paras("more", 3);
    const Case cases[] = {
        {"note.docx", body, Footnotes(120, false), Words("note", 120), 2},
        {"continued.docx", body, Footnotes(120, true), Words("note", 120), 2},
    };
    for (const Case& c : cases)
        ExpectEveryWord(c);
}

// A footnote referred to from a floating table's cell prints, with a number or with the custom
// mark that follows its reference: the table stood in a frame, whose notes were not imported,
// and the note's text was lost with status 0.
TEST_F(PrintEveryWord, AFootnoteReferredToFromAFloatingTablePrints)
{
    auto floating = [](const std::string& reference) {
        return "<w:tbl><w:tblPr><w:tblpPr w:vertAnchor=\"page\" w:horzAnchor=\"page\" w:tblpX=\"1135\" "
               "w:tblpY=\"285\"/><w:tblW w:w=\"4000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/>"
               "</w:tblGrid><w:tr>" +
               Cell("", "<w:p><w:r><w:t xml:space=\"preserve\">heading </w:t></w:r>" + reference + "</w:p>") +
               "</w:tr></w:tbl>" + Para("after");
    };
    const std::string custom = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>*</w:t></w:r><w:r><w:tab/></w:r><w:r>"
                               "<w:t>reissued0 for technical reasons</w:t></w:r></w:p></w:footnote>";
    const Case cases[] = {
        {"numbered.docx", floating("<w:r><w:footnoteReference w:id=\"1\"/></w:r>"), Footnotes(3, false),
         {"heading", "note0", "note1", "note2"}, 1},
        {"custom.docx", floating("<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"1\"/><w:t>*</w:t></w:r>"),
         Wrap("footnotes", "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p>"
                           "</w:footnote>" + custom),
         {"heading", "reissued0", "technical", "reasons"}, 1},
    };
    for (const Case& c : cases)
        ExpectEveryWord(c);
}

// What no page can show is named on standard error and the print ends with status 1: a note
// that the document's last page cannot hold, with no page after it to go on on, and a table row
// whose one line (below 1000 points of spacing) is taller than the page. Both printed with
// status 0 and no message.
TEST_F(PrintEveryWord, WhatNoPageCanShowIsNamedAndTheStatusSaysSo)
{
    struct Case {
        const char* name;
        std::string body, footnotes;
        const char* named;
    } cases[] = {
        {"last.docx", Paras("text", 3) + NoteReference(), Footnotes(120, false), "footnote 1 on page"},
        {"deep.docx",
         Para("before") + "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"8000\"/>"
                          "</w:tblGrid><w:tr>" +
             Cell("", "<w:p><w:pPr><w:spacing w:before=\"20000\"/></w:pPr><w:r><w:t>deep</w:t></w:r></w:p>") + "</w:tr></w:tbl>" +
             Para("after"),
         "", "a table row taller than page"},
        // A paragraph frame grows with its text only as far as its page; a text box keeps its
        // size. Their lines below the page's foot were lost with status 0.
        {"frame.docx", Para("before") + [] {
             std::string s;
             for (int i = 0; i < 120; ++i)
                 s += "<w:p><w:pPr><w:framePr w:w=\"6000\" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"margin\" "
                      "w:y=\"1\"/></w:pPr><w:r><w:t>framed" + std::to_string(i) + "</w:t></w:r></w:p>";
             return s;
         }() + Para("after"),
         "", "a text frame on page 1: "},
        {"box.docx",
         Para("before") + "<w:p><w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                          "style=\"position:absolute;width:283pt;height:992pt\"><v:textbox><w:txbxContent>" +
             Paras("boxed", 90) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>" + Para("after"),
         "", "a text frame on page 1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackageParts parts{c.body, {}, {}};
        if (!c.footnotes.empty())
            parts.related["footnotes"] = c.footnotes;
        WritePackage(dir / c.name, parts);
        std::string err;
        EXPECT_EQ(Print(c.name, err), 1) << err;
        EXPECT_NE(err.find("were left out of the print"), std::string::npos) << err;
        EXPECT_NE(err.find("is incomplete"), std::string::npos) << err;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
    }
}

// A phonetic guide (ruby) has no place in the text: its base prints, and its guide text, left
// out, is named with status 1. The guide was dropped with status 0.
TEST_F(PrintEveryWord, APhoneticGuideLeftOutIsNamed)
{
    const std::string body = "<w:p><w:r><w:t xml:space=\"preserve\">before </w:t></w:r><w:r><w:ruby><w:rubyPr>"
                             "<w:hps w:val=\"11\"/><w:hpsRaise w:val=\"20\"/><w:hpsBaseText w:val=\"22\"/></w:rubyPr>"
                             "<w:rt><w:r><w:t>guide</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>based</w:t></w:r></w:rubyBase>"
                             "</w:ruby></w:r><w:r><w:t xml:space=\"preserve\"> after</w:t></w:r></w:p>";
    WritePackage(dir / "ruby.docx", PackageParts{body, {}, {}});
    std::string err;
    EXPECT_EQ(Print("ruby.docx", err), 1) << err;
    EXPECT_NE(err.find("phonetic guide text (ruby) over 1 place was left out"), std::string::npos) << err;
    const std::set<std::string> printed = PdfWords("ruby.docx");
    for (const char* w : {"before", "based", "after"})
        EXPECT_TRUE(printed.count(w)) << w;
}
