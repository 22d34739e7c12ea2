// Saving as PDF in a started program: through the framework's PDF driver and the active view,
// each page on its section's paper, a relative name in the default save folder, encryption.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/application/tests/PdfPeer.h"
#include "apps/qvwrite/text/TextBody.h"

#include "support/qvshare/pdf/PrintToPdf.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

extern "C" const char qv_bin_dir[];

namespace {

using qvwtest::Output;
using qvwtest::PageSizes;

class PdfSaveApp : public qvwtest::AppViewFixture {
protected:
    void SetUp() override
    {
        if (access((std::string(qv_bin_dir) + "/libCDIntf450.so").c_str(), R_OK) != 0)
            GTEST_SKIP() << "the PDF driver library is not beside the test program";
        if (access("/usr/bin/pdfinfo", X_OK) != 0 || access("/usr/bin/pdftotext", X_OK) != 0)
            GTEST_SKIP() << "poppler-utils is missing";
        AppViewFixture::SetUp();
        doc = view->GetWDocument();
        ASSERT_NE(doc, nullptr);
        // A4, then a landscape A4 section.
        CTextBody* body = doc->GetMainBody();
        body->InsertText(0, u"Portrait page text\rLandscape page text", nullptr, FALSE);
        body->InsertChar(int(body->GetText().find(u"Landscape")), 8, FALSE);
        ASSERT_EQ(doc->GetSectionCount(), 2);
        PageFormat& f = doc->GetSection(1).format;
        f.Width() = 2970;
        f.Height() = 2100;
        f.Orientation() = 0;
        f.RightEdge() = 2970 - f.LeftMargin();
        f.BottomEdge() = 2100 - f.TopMargin();
    }
    CWDocument* doc = nullptr;
};

} // namespace

TEST_F(PdfSaveApp, EveryPageGoesThroughTheDriverOnItsSectionsPaperAndARelativeNameToTheSaveFolder)
{
    const std::string folder = m_config.file("saved");
    std::filesystem::create_directories(folder);
    app->WriteProfileString(u"", u"DefaultSaveDir", CString(qvwin::FromUtf8(folder + "/").c_str()));
    ASSERT_TRUE(doc->SavePdf(u"relative.pdf"));
    const std::string pdf = folder + "/relative.pdf";
    const std::string info = Output("/usr/bin/pdfinfo -f 1 -l 2 '" + pdf + "'");
    EXPECT_EQ(PageSizes(info), (std::vector<std::pair<int, int>>{{595, 842}, {842, 595}})) << info;
    const std::string text = Output("/usr/bin/pdftotext '" + pdf + "' -");
    const size_t portrait = text.find("Portrait page text"), landscape = text.find("Landscape page text");
    EXPECT_NE(portrait, std::string::npos) << text;
    EXPECT_NE(landscape, std::string::npos) << text;
    EXPECT_LT(portrait, landscape);
    // The job ended: the driver's session is closed and the view prints no more.
    EXPECT_EQ(app->IsPrintingToPDF(), nullptr);
    EXPECT_EQ(view->GetPrintingCount(), 0);
}

TEST_F(PdfSaveApp, AnEncryptedFileOpensOnlyWithItsPasswordAndHoldsNoneInTheClear)
{
    PDFOptions options;
    options.bEncrypt = TRUE;
    options.strUserPassword = u"reader-Kq7v";
    options.strOwnerPassword = u"owner-Zp3w";
    const std::string pdf = m_config.file("locked.pdf");
    ASSERT_TRUE(doc->SavePdf(CString(qvwin::FromUtf8(pdf).c_str()), &options));
    const std::string locked = Output("/usr/bin/pdftotext '" + pdf + "' - 2>/dev/null");
    EXPECT_EQ(locked.find("Portrait page text"), std::string::npos) << locked;
    const std::string text = Output("/usr/bin/pdftotext -upw reader-Kq7v '" + pdf + "' -");
    EXPECT_NE(text.find("Portrait page text"), std::string::npos) << text;
    EXPECT_LT(text.find("Portrait page text"), text.find("Landscape page text")) << text;
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    for (const char* secret : {"reader-Kq7v", "owner-Zp3w"})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
}
