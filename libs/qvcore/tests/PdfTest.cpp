// A view printed through the application's PDF path: the driver library beside the program,
// its DC with the paper asked for, the watermark and file options, and encryption with the
// framework's permission words; pdfinfo reads what was written.
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/view/QVView.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Print.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/qvshare/pdf/PrintToPdf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool Have(const char* tool) { return ::access(tool, X_OK) == 0; }

// Returns the command's standard output, read until the pipe ends. The exit status is dropped, and
// a pipe that cannot be opened gives an empty string, so a failure shows up as text not found.
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 512> buf{};
        while (size_t n = std::fread(buf.data(), 1, buf.size(), p))
            out.append(buf.data(), n);
        ::pclose(p);
    }
    return out;
}

class TestApp : public CQVApp {
public:
    TestApp() { m_pszAppName = u"QvCorePdfTest"; }
};

class CBoxView : public CQVView {
public:
    void OnDraw(CDC* pDC) override
    {
        CBrush red(RGB(255, 0, 0));
        CRect box(100, 100, 1000, 600);
        pDC->FillRect(&box, &red);
        pDC->TextOut(100, 800, CString(u"Printed through the framework"));
    }
};

class PdfPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps test programs running at the same time out of each other's
        // folder.
        m_dir = fs::temp_directory_path() / ("qvcore-pdf-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    // Runs after skipped tests too, and after a test that has already unloaded the driver itself.
    void TearDown() override
    {
        app.UnloadPDFDriver();
        fs::remove_all(m_dir);
    }
    // One page of the view; the job's result.
    int PrintView(HDC hdc, const fs::path& out)
    {
        // Only borrows the handle: Detach below keeps the destructor from deleting it, and the
        // caller calls DeleteDC.
        CDC dc;
        dc.Attach(hdc);
        // Has to live until EndDoc, since the document record holds only a pointer to its
        // characters.
        const std::u16string name = out.u16string();
        DOCINFOW di{};
        di.cbSize = sizeof di;
        di.lpszDocName = u"View";
        di.lpszOutput = name.c_str();
        // Stays -1 when the document cannot be started, which fails the callers' check for a
        // result above 0.
        int result = -1;
        if (dc.StartDoc(&di) > 0) {
            dc.StartPage();
            CBoxView view;
            CPrintInfo info;
            // Comes after StartPage, because beginning a page may reset the attributes of the DC.
            view.OnPrepareDC(&dc, &info);
            view.OnDraw(&dc);
            dc.EndPage();
            result = dc.EndDoc();
        }
        dc.Detach();
        return result;
    }

    TempConfigDir config;
    TestApp app;
    fs::path m_dir;
};

TEST_F(PdfPath, AViewPrintedToPdfOpensInPdfinfoWithItsPaperAndPermissions)
{
    if (!app.ExistsPDFDLL())
        GTEST_SKIP() << "the PDF driver library is not beside the test program";
    ASSERT_TRUE(app.LoadPDFDriver());
    ASSERT_NE(app.IsPrintingToPDF(), nullptr);
    EXPECT_TRUE(app.LoadPDFDriver()); // already loaded
    ASSERT_TRUE(app.EnablePDFPrinter());
    PDFOptions options;
    options.dwFlags = 0;
    EXPECT_EQ(app.ApplyPDFPrintOptions(options), 0);
    // The paper is given by its code and the sizes are left at 0; the other test does the reverse.
    HDC dc = app.CreatePDFDC(DMORIENT_LANDSCAPE, 0, 0, DMPAPER_A4);
    ASSERT_NE(dc, nullptr);
    const fs::path out = m_dir / "view.pdf";
    EXPECT_GT(PrintView(dc, out), 0);
    ::DeleteDC(dc);
    ASSERT_TRUE(fs::exists(out));
    // Unloaded before the file is read. The encryption further down therefore works on the
    // finished file, without the driver.
    EXPECT_TRUE(app.UnloadPDFDriver());
    EXPECT_EQ(app.IsPrintingToPDF(), nullptr);

    if (!Have("/usr/bin/pdfinfo"))
        GTEST_SKIP() << "/usr/bin/pdfinfo is not installed";
    std::string info = Shell("/usr/bin/pdfinfo '" + out.string() + "'");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("841.8 x 595.2 pts (A4)"), std::string::npos) << info; // landscape

    // Print only: the base word 0xFFFFFFC0 with the print bit.
    options.bAllowCopy = options.bAllowModify = options.bAllowAnnotate = FALSE;
    // No user password is set here, so pdfinfo can still open the file and report its permissions.
    // With only the print bit (4) added, the base word becomes 0xFFFFFFC4.
    options.strOwnerPassword = u"owner";
    app.SetEncryption(CString(out.u16string().c_str()), options);
    info = Shell("/usr/bin/pdfinfo '" + out.string() + "'");
    EXPECT_NE(info.find("Encrypted:       yes"), std::string::npos) << info;
    EXPECT_NE(info.find("print:yes"), std::string::npos) << info;
    EXPECT_NE(info.find("copy:no"), std::string::npos) << info;
    EXPECT_NE(info.find("change:no"), std::string::npos) << info;
}

TEST_F(PdfPath, EverythingAllowedGivesTheFullPermissionWord)
{
    if (!app.ExistsPDFDLL() || !Have("/usr/bin/pdfinfo"))
        GTEST_SKIP() << "the PDF driver library or /usr/bin/pdfinfo is missing";
    ASSERT_TRUE(app.LoadPDFDriver());
    // The size is in tenths of a millimetre: 2100 is 210 mm, and 210 / 25.4 * 72 is about 595
    // points, the width expected below.
    HDC dc = app.CreatePDFDC(DMORIENT_PORTRAIT, 2100, 2970, 0);
    ASSERT_NE(dc, nullptr);
    const fs::path out = m_dir / "open.pdf";
    EXPECT_GT(PrintView(dc, out), 0);
    ::DeleteDC(dc);
    // Print 4, change 8, copy 16 and notes 32 add up to 0x3C, which turns the base 0xFFFFFFC0 into
    // this word.
    PDFOptions options; // all four allowed: 0xFFFFFFFC
    options.nEncryptionLevel = 1;
    options.strOwnerPassword = u"owner";
    app.SetEncryption(CString(out.u16string().c_str()), options);
    const std::string info = Shell("/usr/bin/pdfinfo '" + out.string() + "'");
    EXPECT_NE(info.find("print:yes copy:yes change:yes addNotes:yes"), std::string::npos) << info;
    EXPECT_NE(info.find("595.2 x 841.8 pts (A4)"), std::string::npos) << info; // 210 x 297 mm
}

} // namespace
