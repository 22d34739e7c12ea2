// Documents other programs write (python-docx here, or a package written by hand), opened as the
// program opens them and compared as a dump of their layout: each test shows one way real files
// printed otherwise than their XML says.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"

#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include <cstdlib>
#include <fstream>

using namespace docxtest;

namespace {

class Fidelity : public Import {
protected:
    void SetUp() override
    {
        Import::SetUp();
        if (!qvwtest::AddLayoutTestFont())
            GTEST_SKIP() << "python3-fonttools is missing: no test font";
        InstallDocxReader();
    }
    void TearDown() override
    {
        CWDocument::docxReader = nullptr;
        Import::TearDown();
    }

    static bool HavePythonDocx()
    {
        return std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0;
    }

    // name.docx as the python lines make it from `d`, a docx.Document whose Normal style uses
    // the layout test font at 10 pt.
    std::filesystem::path Make(const std::string& name, const std::string& lines)
    {
        const std::filesystem::path file = dir / (name + ".docx");
        std::ofstream(dir / "make.py") << "import sys, docx\n"
                                          "from docx.shared import Pt, Mm\n"
                                       << kPythonField
                                       << "d = docx.Document()\n"
                                          "d.styles['Normal'].font.name = 'QV Layout Test'\n"
                                          "d.styles['Normal'].font.size = Pt(10)\n"
                                       << lines << "d.save(sys.argv[1])\n";
        const std::string command =
            "/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + file.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << lines;
        return file;
    }

    // Opened through the document's own open, as the program opens it (laid out and paginated).
    Doc OpenLaidOut(const std::filesystem::path& file)
    {
        Doc doc(new CWDocument);
        EXPECT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        return doc;
    }
};

} // namespace

// A table before the first paragraph opens the first section: the section used to open at the
// paragraph after the table, which broke the page there and printed that paragraph on a page of
// its own (the blank second page of many small files).
TEST_F(Fidelity, ATableBeforeTheFirstParagraphBreaksNoPage)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("first", "t = d.add_table(rows=1, cols=2)\n"
                                        "t.cell(0, 0).text = 'cell'\n"
                                        "d.add_paragraph('after')\n"));
    EXPECT_EQ(LayoutDump(doc.get()), "page 1\n"
                                     "  0 254-1846 [table]\n"
                                     "  47 254-1846 after\n");
}

// Printing lays a document out as a whole; one just opened (and laid out by its view) is not
// laid out again as long as nothing marked it modified: the second whole layout doubled the time
// long documents took to print.
TEST_F(Fidelity, AWholeLayoutOfAnUnchangedDocumentIsNotRepeated)
{
    if (!HavePythonDocx())
        GTEST_SKIP() << "python3-docx is missing";
    Doc doc = OpenLaidOut(Make("once", "for i in range(3):\n"
                                       "    d.add_paragraph('paragraph %d' % i)\n"));
    doc->LayoutAllBodies();
    CTextBody* main = doc->GetMainBody();
    ASSERT_GE(main->lines.GetCount(), 3);
    // A mark the next whole layout would undo.
    const INT top = main->lines[1].top;
    main->lines[1].top = top + 1000;
    doc->LayoutAllBodiesUnlessCurrent();
    EXPECT_EQ(main->lines[1].top, top + 1000);
    doc->SetModifiedFlag(TRUE);
    doc->LayoutAllBodiesUnlessCurrent();
    EXPECT_EQ(main->lines[1].top, top);
}

