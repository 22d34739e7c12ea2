// Pictures of .docx files through the filter site: a python3-docx picture opens in its line,
// prints at its size and saves back; a floating picture keeps its place on the page.
#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/drawing/DrItem.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvow/session/Session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace docxtest;

namespace {

using namespace qvo;

bool Have(const char* check) { return std::system(check) == 0; }

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

class DocxDrawings : public Import {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_ready = qvwtest::RegisterDrawingServers(s_cookies);
        s_session = qvo::qvow_startup().get<LONG>(0);
    }
    static void TearDownTestSuite()
    {
        qvo::qvow_shutdown(s_session);
        qvwtest::RevokeDrawingServers(s_cookies);
        CoUninitialize();
    }
    void SetUp() override
    {
        Import::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the drawing servers are not built beside the tests";
        if (!Have("test -x /usr/bin/convert"))
            GTEST_SKIP() << "ImageMagick is missing (/usr/bin/convert)";
        png = dir / "picture.png";
        ASSERT_TRUE(Have(("/usr/bin/convert -size 120x80 xc:'#c03020' '" + png.string() + "'").c_str()));
    }
    static std::vector<TPtr<I_entity>> Objects(CWDocument* doc)
    {
        std::vector<TPtr<I_entity>> out;
        for (auto& [key, group] : doc->pageGroups)
            for (auto& o : group->Objects())
                out.push_back(query<I_entity>(o));
        return out;
    }
    static std::string Script(const char* name)
    {
        return std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/" + name;
    }

    std::filesystem::path png;
    static inline bool s_ready = false;
    static inline LONG s_session = 0;
    static inline std::vector<DWORD> s_cookies;
};

TEST_F(DocxDrawings, APythonDocxPictureOpensInItsLinePrintsAndSavesBack)
{
    if (!Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1"))
        GTEST_SKIP() << "python3-docx is not installed";
    ASSERT_TRUE(Have(("/usr/bin/python3 '" + Script("make_picture_docx.py") + "' '" + dir.string() + "' '" +
                      png.string() + "'")
                         .c_str()));
    Doc doc = Open(dir / "picture.docx");
    ASSERT_TRUE(doc);
    CTextBody* main = doc->GetMainBody();
    EXPECT_EQ(MainText(doc.get()).substr(0, 19), u"Before the picture.");
    ASSERT_EQ(main->drawingAnchors.GetCount(), 1);
    CWPlaceHolder* holder = main->drawingAnchors[0];
    EXPECT_EQ(holder->mode, CWPlaceHolder::InLine);
    // In the second paragraph, where the run stood.
    EXPECT_EQ(holder->anchor->GetPos(), 20);
    const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    const DRect r = query<I_anchor>(objects[0])->get_rect(doc->context);
    EXPECT_NEAR(r.x1 - r.x0, 317.5, 1); // 1.25 in
    EXPECT_NEAR(r.y1 - r.y0, 211.7, 1);

    // Printed: the picture at its size among the text.
    if (Have("test -x /usr/bin/pdfimages") && Have("test -x /usr/bin/pdftotext")) {
        const std::filesystem::path pdf = dir / "picture.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        const std::string images = Output("/usr/bin/pdfimages -list '" + pdf.string() + "'");
        int count = 0;
        std::istringstream lines(images);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream f(line);
            std::string page, num, type, colour, comp, bpc, enc, interp, object, id;
            double width = 0, height = 0, xppi = 0, yppi = 0;
            if (f >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> enc >> interp >> object >> id >>
                    xppi >> yppi &&
                type == "image") {
                // Sampled at the printer's resolution: the printed size is what counts.
                ++count;
                EXPECT_NEAR(width / xppi, 1.25, 0.05) << line;
                EXPECT_NEAR(height / yppi, 0.833, 0.05) << line;
            }
        }
        EXPECT_EQ(count, 1) << images;
        const std::string text = Output("/usr/bin/pdftotext '" + pdf.string() + "' -");
        EXPECT_NE(text.find("Before the picture."), std::string::npos);
        EXPECT_NE(text.find("After the picture."), std::string::npos);
    }

    // Saved back: python3-docx finds the picture at its size with its pixels.
    const std::filesystem::path out = dir / "saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    std::istringstream read(Output("/usr/bin/python3 '" + Script("read_pictures.py") + "' '" + out.string() + "'"));
    std::string kind;
    long long cx = 0, cy = 0, bytes = 0, w = 0, h = 0;
    ASSERT_TRUE(read >> kind >> cx >> cy >> bytes >> w >> h);
    EXPECT_EQ(kind, "inline");
    EXPECT_NEAR(double(cx), 1143000, 1143000 * 0.005);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 80);
    EXPECT_FALSE(read >> kind);
    // LibreOffice prints the saved picture too.
    if (Have("test -x /usr/bin/soffice") && Have("test -x /usr/bin/pdfimages")) {
        const std::filesystem::path profile = dir / "lo-profile";
        Output("cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" + profile.string() +
               " --headless --convert-to pdf --outdir '" + (dir / "lo").string() + "' '" + out.string() +
               "' >/dev/null 2>&1");
        const std::string images = Output("/usr/bin/pdfimages -list '" + (dir / "lo" / "saved.pdf").string() + "'");
        EXPECT_NE(images.find(" image "), std::string::npos) << images;
    }
    Doc again = Open(out);
    EXPECT_EQ(again->GetMainBody()->drawingAnchors.GetCount(), 1);
    EXPECT_EQ(Objects(again.get()).size(), 1u);
}

TEST_F(DocxDrawings, AFloatingPictureKeepsItsPlaceOnThePage)
{
    Doc doc(new CWDocument);
    doc->GetMainBody()->InsertText(0, u"A page with a floating picture.", nullptr, FALSE);
    doc->LayoutAllBodies();
    {
        CQVWordImpExSite site;
        site.SetWDocument(doc.get());
        CQVDrItem item;
        item.SetType(CQVDrItem::PictureFrame);
        item.SetBoundRect(0, 0, 1440, 960);
        WIE_AnchorInfo a;
        a.nSurrtype = 2;
        a.sHOrient.nRelation = WIE_REL_PAGE;
        a.sHOrient.nPos = 2880;
        a.sVOrient.nRelation = WIE_REL_PAGE;
        a.sVOrient.nPos = 4320;
        item.SetAnchorInfo(a);
        item.SetPicFileName(png.u16string());
        ASSERT_EQ(site.AddDrItem(&item), S_OK);
    }
    const std::filesystem::path out = dir / "floating.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    if (Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1")) {
        std::istringstream read(Output("/usr/bin/python3 '" + Script("read_pictures.py") + "' '" + out.string() + "'"));
        std::string kind;
        long long x = 0, y = 0;
        ASSERT_TRUE(read >> kind >> x >> y);
        EXPECT_EQ(kind, "anchor");
        EXPECT_NEAR(double(x), 1828800, 3600); // 2 in
        EXPECT_NEAR(double(y), 2743200, 3600); // 3 in
    }
    Doc again = Open(out);
    const std::vector<TPtr<I_entity>> objects = Objects(again.get());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_NE(CWPlaceHolder::FromEntity(objects[0])->mode, CWPlaceHolder::InLine);
    const DRect r = query<I_anchor>(objects[0])->get_rect(again->context);
    EXPECT_NEAR(r.x0, 508, 2);
    EXPECT_NEAR(r.y0, 762, 2);
    EXPECT_NEAR(r.x1 - r.x0, 254, 2);
}

TEST_F(DocxDrawings, ALibreOfficePictureOnThePageOpensInItsPlaceAndPrints)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    ASSERT_TRUE(Have(("/usr/bin/python3 '" + Script("make_floating_fodt.py") + "' '" + dir.string() + "' '" +
                      png.string() + "'")
                         .c_str()));
    const std::filesystem::path profile = dir / "lo-profile";
    Output("cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" + profile.string() +
           " --headless --convert-to 'docx:MS Word 2007 XML' --outdir '" + dir.string() + "' '" +
           (dir / "floating.fodt").string() + "' >/dev/null 2>&1");
    ASSERT_TRUE(std::filesystem::exists(dir / "floating.docx"));
    Doc doc = Open(dir / "floating.docx");
    const std::vector<TPtr<I_entity>> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(CWPlaceHolder::FromEntity(objects[0])->mode, CWPlaceHolder::FloatingWrapped);
    const DRect r = query<I_anchor>(objects[0])->get_rect(doc->context);
    EXPECT_NEAR(r.x0, 500, 2);
    EXPECT_NEAR(r.y0, 800, 2);
    EXPECT_NEAR(r.x1 - r.x0, 300, 2);
    EXPECT_NEAR(r.y1 - r.y0, 200, 2);
    if (Have("test -x /usr/bin/pdfimages")) {
        const std::filesystem::path pdf = dir / "floating.pdf";
        ASSERT_TRUE(doc->SavePdf(CString(pdf.u16string().c_str())));
        EXPECT_NE(Output("/usr/bin/pdfimages -list '" + pdf.string() + "'").find(" image "), std::string::npos);
    }
}

} // namespace
