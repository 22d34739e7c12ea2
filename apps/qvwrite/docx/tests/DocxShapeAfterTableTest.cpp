// A drawn shape placed after a table that runs onto the next page: laying the text out to place
// the shape puts the table's second piece into the text before it, so the shape's anchor stands
// one on from the end the import took; its words, fill and placement go to it all the same.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "libs/qvow/session/Session.h"
#include "support/pkgzip/Package.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

bool Have(const std::string& check) { return std::system(check.c_str()) == 0; }

class ShapeAfterTable : public DrawingImport {
protected:
    void SetUp() override
    {
        DrawingImport::SetUp();
        if (IsSkipped())
            return;
        InstallDocxReader();
        if (!Have("test -x /usr/bin/pdftotext"))
            GTEST_SKIP() << "/usr/bin/pdftotext (poppler-utils) is missing";
    }
    void TearDown() override
    {
        CWDocument::docxReader = nullptr;
        Import::TearDown();
    }
};

} // namespace

// An oval and a filled rectangle holding words, each in the paragraph right after a table of
// 70 rows (more than a page): both print their words. The words were lost (given to no object).
TEST_F(ShapeAfterTable, AShapesWordsAfterATableOverAPageBreakPrint)
{
    const std::string kVml = "urn:schemas-microsoft-com:vml";
    const struct {
        const char* name;
        std::string shape;
    } cases[] = {
        {"oval", "<v:oval xmlns:v=\"" + kVml + "\" style=\"position:absolute;margin-left:36pt;margin-top:6pt;"
                 "width:144pt;height:36pt\" fillcolor=\"#ffff00\"><v:textbox><w:txbxContent><w:p><w:r><w:t>"
                 "Shapewords</w:t></w:r></w:p></w:txbxContent></v:textbox></v:oval>"},
        {"filled rectangle", "<v:rect xmlns:v=\"" + kVml + "\" style=\"position:absolute;margin-left:36pt;"
                             "margin-top:6pt;width:144pt;height:36pt\" fillcolor=\"#ffff00\"><v:textbox>"
                             "<w:txbxContent><w:p><w:r><w:t>Shapewords</w:t></w:r></w:p></w:txbxContent>"
                             "</v:textbox></v:rect>"},
    };
    std::string rows;
    for (int i = 0; i < 70; ++i)
        rows += "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>Row" +
                std::to_string(i) + "</w:t></w:r></w:p></w:tc></w:tr>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackageParts parts;
        parts.document = "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid>" + rows + "</w:tbl><w:p><w:r><w:pict>" +
                         c.shape + "</w:pict></w:r></w:p><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar "
                         "w:top=\"1440\" w:left=\"1440\" w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr>";
        const std::filesystem::path file = dir / "after.docx";
        std::filesystem::remove(file);
        WritePackage(file, parts);
        Doc doc(new CWDocument);
        ASSERT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        const std::filesystem::path pdf = dir / "after.pdf", text = dir / "after.txt";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        ASSERT_TRUE(Have("/usr/bin/pdftotext '" + pdf.string() + "' '" + text.string() + "'"));
        std::ifstream in(text);
        std::stringstream all;
        all << in.rdbuf();
        EXPECT_NE(all.str().find("Row69"), std::string::npos);
        EXPECT_NE(all.str().find("Shapewords"), std::string::npos);
    }
}
