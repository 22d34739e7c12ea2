#include "support/pdfdriver/public/CDIntf.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string& cmd, int* status = nullptr)
{
    std::string out;
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    int rc = ::pclose(p);
    if (status)
        *status = WEXITSTATUS(rc);
    return out;
}

bool Have(const char* tool)
{
    if (fs::exists(tool))
        return true;
    GTEST_LOG_(INFO) << tool << " is missing: its check is skipped";
    return false;
}

// The driver bound by name, as the framework binds it.
struct Driver {
    HMODULE module = nullptr;
#define QV_ENTRY(name) PFN_##name name = nullptr;
    QV_ENTRY(PDFDriverInit)
    QV_ENTRY(DriverInit)
    QV_ENTRY(DriverEnd)
    QV_ENTRY(EnablePrinter)
    QV_ENTRY(SetFileNameOptions)
    QV_ENTRY(GetHorizontalMargin)
    QV_ENTRY(GetVerticalMargin)
    QV_ENTRY(SetWatermark)
    QV_ENTRY(CDICreateDC)
    PFN_EncryptPDFDocument EncryptPDFDocument = nullptr;
    PFN_EncryptPDFDocument EncryptPDFDocument128 = nullptr;
    QV_ENTRY(PDF2XPS)
    QV_ENTRY(SetPaperWidth)
    QV_ENTRY(SetPaperLength)
    QV_ENTRY(SetOrientation)
    QV_ENTRY(SetPaperSize)
#undef QV_ENTRY
    int bound = 0;

    template <class F>
    void Bind(F& f, const char* name)
    {
        f = reinterpret_cast<F>(GetProcAddress(module, name));
        bound += f != nullptr;
    }
    Driver()
    {
        module = LoadLibraryW(u"CDIntf450.dll");
        if (!module)
            return;
        Bind(PDFDriverInit, "PDFDriverInit");
        Bind(DriverInit, "DriverInit");
        Bind(DriverEnd, "DriverEnd");
        Bind(EnablePrinter, "EnablePrinter");
        Bind(SetFileNameOptions, "SetFileNameOptions");
        Bind(GetHorizontalMargin, "GetHorizontalMargin");
        Bind(GetVerticalMargin, "GetVerticalMargin");
        Bind(SetWatermark, "SetWatermark");
        Bind(CDICreateDC, "CDICreateDC");
        Bind(EncryptPDFDocument, "EncryptPDFDocument");
        Bind(EncryptPDFDocument128, "EncryptPDFDocument128");
        Bind(PDF2XPS, "PDF2XPS");
        Bind(SetPaperWidth, "SetPaperWidth");
        Bind(SetPaperLength, "SetPaperLength");
        Bind(SetOrientation, "SetOrientation");
        Bind(SetPaperSize, "SetPaperSize");
    }
};

Driver& D()
{
    static Driver d;
    return d;
}

class PdfDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(D().bound, 16);
        m_dir = fs::temp_directory_path() / ("qv_pdfdriver_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        m_session = D().DriverInit("Morvo Driver");
        ASSERT_NE(m_session, nullptr);
        ASSERT_TRUE(D().EnablePrinter(m_session, "Orvanta", "any code"));
    }
    void TearDown() override
    {
        D().DriverEnd(m_session);
        fs::remove_all(m_dir);
    }

    // Prints `pages` pages, each with its number and `label`; abortAfter stops the job there.
    int PrintJob(HDC dc, const fs::path& out, int pages, const std::u16string& label, int abortAfter = -1)
    {
        const std::u16string name = out.u16string();
        DOCINFOW di{};
        di.cbSize = sizeof di;
        di.lpszDocName = u"Test";
        di.lpszOutput = name.c_str();
        if (StartDocW(dc, &di) <= 0)
            return -1;
        HFONT font = CreateFontW(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
        HGDIOBJ old = SelectObject(dc, font);
        for (int i = 1; i <= pages; ++i) {
            if (i == abortAfter) {
                SelectObject(dc, old);
                DeleteObject(font);
                return AbortDoc(dc);
            }
            StartPage(dc);
            std::u16string text = label + u" page " + char16_t(u'0' + i);
            TextOutW(dc, 600, 600, text.c_str(), int(text.size()));
            EndPage(dc);
        }
        SelectObject(dc, old);
        DeleteObject(font);
        return EndDoc(dc);
    }

    fs::path m_dir;
    HANDLE m_session = nullptr;
};

TEST_F(PdfDriver, SessionsOpenOnlyForTheInstalledPrinter)
{
    EXPECT_EQ(D().DriverInit("Other Printer"), nullptr);
    HANDLE again = D().DriverInit("MORVO DRIVER");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(D().DriverEnd(again));
    EXPECT_FALSE(D().DriverEnd(again));
    EXPECT_EQ(D().CDICreateDC(again), nullptr);
    EXPECT_FALSE(D().SetFileNameOptions(again, 0));
    EXPECT_EQ(D().PDFDriverInit(""), nullptr);
    HANDLE other = D().PDFDriverInit("Another PDF");
    ASSERT_NE(other, nullptr);
    D().DriverEnd(other);
    EXPECT_EQ(D().GetVerticalMargin(m_session, TRUE), 0);
    EXPECT_EQ(D().GetHorizontalMargin(m_session, 0), 0);
}

TEST_F(PdfDriver, TwoPageJobHasThePaperAsked)
{
    struct Case {
        const char* what;
        LONG orientation, paper, width, length;
        const char* size;
    } cases[] = {
        {"A4 portrait", DMORIENT_PORTRAIT, DMPAPER_A4, 0, 0, "595.2\\d* x 841.8\\d* pts"},
        {"A5 landscape", DMORIENT_LANDSCAPE, DMPAPER_A5, 0, 0, "595.2\\d* x 419.5\\d* pts"},
        {"user size", DMORIENT_PORTRAIT, 0, 1000, 2000, "283.\\d+ x 566.\\d+ pts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = D().CDICreateDC(m_session);
        ASSERT_NE(dc, nullptr);
        // As the framework does: the paper is set after the DC is made.
        ASSERT_TRUE(D().SetOrientation(m_session, c.orientation));
        if (c.paper)
            ASSERT_TRUE(D().SetPaperSize(m_session, c.paper));
        else
            ASSERT_TRUE(D().SetPaperWidth(m_session, c.width) && D().SetPaperLength(m_session, c.length));
        const fs::path out = m_dir / "two.pdf";
        ASSERT_EQ(PrintJob(dc, out, 2, u"Two"), 1);
        DeleteDC(dc);
        ASSERT_TRUE(fs::exists(out));
        EXPECT_FALSE(fs::exists(out.string() + ".part"));
        if (Have("/usr/bin/pdfinfo")) {
            const std::string info = Shell("/usr/bin/pdfinfo '" + out.string() + "'");
            EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
            EXPECT_TRUE(std::regex_search(info, std::regex(c.size))) << info;
        }
        fs::remove(out);
    }
    EXPECT_FALSE(D().SetOrientation(m_session, 3));
    EXPECT_FALSE(D().SetPaperWidth(m_session, 0));
}

TEST_F(PdfDriver, AbortedJobLeavesNoFile)
{
    HDC dc = D().CDICreateDC(m_session);
    const fs::path out = m_dir / "aborted.pdf";
    EXPECT_EQ(PrintJob(dc, out, 3, u"Aborted", 2), 1);
    DeleteDC(dc);
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(PdfDriver, EncryptionSetsLevelAndPermissions)
{
    if (!Have("/usr/bin/pdfinfo") || !Have("/usr/bin/qpdf"))
        return;
    struct Case {
        const char* what;
        PFN_EncryptPDFDocument encrypt;
        const char* level;
    } cases[] = {{"40-bit", D().EncryptPDFDocument, "R = 2"}, {"128-bit", D().EncryptPDFDocument128, "AESv2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = D().CDICreateDC(m_session);
        const fs::path out = m_dir / "locked.pdf";
        ASSERT_EQ(PrintJob(dc, out, 2, u"Locked"), 1);
        DeleteDC(dc);
        const DWORD printOnly = 0xFFFFFFC0u | 0x04;
        ASSERT_TRUE(c.encrypt(out.c_str(), "owner-secret", "", printOnly));
        const std::string info = Shell("/usr/bin/pdfinfo '" + out.string() + "'");
        EXPECT_NE(info.find("print:yes"), std::string::npos) << info;
        EXPECT_NE(info.find("copy:no"), std::string::npos) << info;
        EXPECT_NE(info.find("change:no"), std::string::npos) << info;
        EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
        const std::string enc = Shell("/usr/bin/qpdf --show-encryption '" + out.string() + "'");
        EXPECT_NE(enc.find(c.level), std::string::npos) << enc;
        int status = -1;
        const std::string check = Shell("/usr/bin/qpdf --check '" + out.string() + "'", &status);
        EXPECT_EQ(status, 0) << check;
        EXPECT_TRUE(fs::is_empty(m_dir) == false && !fs::exists(out.string() + ".qvtmp"));
        fs::remove(out);
    }
    // Not a PDF: refused, and the file stays as it was.
    const fs::path junk = m_dir / "junk.pdf";
    std::ofstream(junk) << "not a pdf";
    EXPECT_FALSE(D().EncryptPDFDocument128(junk.c_str(), "o", "u", 0xFFFFFFC0u));
    std::ifstream in(junk);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, "not a pdf");
    EXPECT_FALSE(D().EncryptPDFDocument((m_dir / "missing.pdf").c_str(), "o", "u", 0xFFFFFFC0u));
}

TEST_F(PdfDriver, WatermarkOnEveryPage)
{
    ASSERT_TRUE(D().SetWatermark(m_session, "CONFIDENTIAL", "Arial", 360, 0, 0x0000FF, 300, 1500, TRUE));
    ASSERT_TRUE(D().SetFileNameOptions(m_session, QV_PDF_OPT_WATERMARK));
    HDC dc = D().CDICreateDC(m_session);
    const fs::path out = m_dir / "marked.pdf";
    ASSERT_EQ(PrintJob(dc, out, 2, u"Marked"), 1);
    // Without the option the text is kept but not drawn.
    D().SetFileNameOptions(m_session, 0);
    const fs::path plain = m_dir / "plain.pdf";
    ASSERT_EQ(PrintJob(dc, plain, 1, u"Plain"), 1);
    DeleteDC(dc);
    if (!Have("/usr/bin/pdftotext"))
        return;
    for (int page : {1, 2}) {
        const std::string p = std::to_string(page);
        const std::string text = Shell("/usr/bin/pdftotext -f " + p + " -l " + p + " '" + out.string() + "' -");
        EXPECT_NE(text.find("CONFIDENTIAL"), std::string::npos) << text;
        EXPECT_NE(text.find("Marked page " + p), std::string::npos) << text;
    }
    EXPECT_EQ(Shell("/usr/bin/pdftotext '" + plain.string() + "' -").find("CONFIDENTIAL"), std::string::npos);
}

TEST_F(PdfDriver, AppendedJobHoldsBothJobsPages)
{
    HDC dc = D().CDICreateDC(m_session);
    const fs::path out = m_dir / "joined.pdf";
    ASSERT_EQ(PrintJob(dc, out, 2, u"First"), 1);
    ASSERT_TRUE(D().SetFileNameOptions(m_session, QV_PDF_OPT_NOPROMPT | QV_PDF_OPT_CONCATENATE));
    ASSERT_EQ(PrintJob(dc, out, 1, u"Second"), 1);
    // Concatenation needs both bits; with one the file is replaced.
    const fs::path replaced = m_dir / "replaced.pdf";
    D().SetFileNameOptions(m_session, 0);
    ASSERT_EQ(PrintJob(dc, replaced, 2, u"Old"), 1);
    D().SetFileNameOptions(m_session, QV_PDF_OPT_CONCATENATE);
    ASSERT_EQ(PrintJob(dc, replaced, 1, u"New"), 1);
    // A damaged file to append to fails the job and stays as it was.
    const fs::path damaged = m_dir / "damaged.pdf";
    std::ofstream(damaged) << "%PDF-1.4 garbage";
    D().SetFileNameOptions(m_session, QV_PDF_OPT_NOPROMPT | QV_PDF_OPT_CONCATENATE);
    EXPECT_EQ(PrintJob(dc, damaged, 1, u"Lost"), SP_ERROR);
    EXPECT_EQ(fs::file_size(damaged), 16u);
    DeleteDC(dc);
    if (!Have("/usr/bin/pdfinfo") || !Have("/usr/bin/pdftotext"))
        return;
    EXPECT_NE(Shell("/usr/bin/pdfinfo '" + out.string() + "'").find("Pages:           3"), std::string::npos);
    EXPECT_NE(Shell("/usr/bin/pdftotext -f 1 -l 1 '" + out.string() + "' -").find("First page 1"), std::string::npos);
    EXPECT_NE(Shell("/usr/bin/pdftotext -f 3 -l 3 '" + out.string() + "' -").find("Second page 1"), std::string::npos);
    EXPECT_NE(Shell("/usr/bin/pdfinfo '" + replaced.string() + "'").find("Pages:           1"), std::string::npos);
    int status = -1;
    Shell("/usr/bin/qpdf --check '" + out.string() + "'", &status);
    EXPECT_EQ(status, 0);
}

TEST_F(PdfDriver, XpsPagesLookLikeThePdfPages)
{
    HDC dc = D().CDICreateDC(m_session);
    D().SetPaperSize(m_session, DMPAPER_A5);
    const fs::path pdf = m_dir / "doc.pdf";
    ASSERT_EQ(PrintJob(dc, pdf, 2, u"Picture"), 1);
    DeleteDC(dc);
    const fs::path xps = m_dir / "doc.xps";
    ASSERT_NE(D().PDF2XPS(pdf.c_str(), "", xps.c_str(), 0, 0), 0);
    EXPECT_EQ(D().PDF2XPS((m_dir / "none.pdf").c_str(), "", (m_dir / "none.xps").c_str(), 0, 0), 0);
    EXPECT_FALSE(fs::exists(m_dir / "none.xps"));
    if (Have("/usr/bin/unzip")) {
        int status = -1;
        const std::string t = Shell("/usr/bin/unzip -t '" + xps.string() + "'", &status);
        EXPECT_EQ(status, 0) << t;
    }
    if (!Have("/usr/bin/xpstopng") || !Have("/usr/bin/pdftoppm") || !Have("/usr/bin/python3"))
        return;
    int status = -1;
    std::string log = Shell("cd '" + m_dir.string() + "' && /usr/bin/xpstopng -r 50 doc.xps x && "
                          "/usr/bin/pdftoppm -r 50 -png doc.pdf p", &status);
    ASSERT_EQ(status, 0) << log;
    const std::string compare =
        "import sys, glob\n"
        "from PIL import Image, ImageChops, ImageStat\n"
        "d = sys.argv[1]\n"
        "xs = sorted(glob.glob(d + '/x*.png')); ps = sorted(glob.glob(d + '/p*.png'))\n"
        "assert len(xs) == 2 and len(ps) == 2, (xs, ps)\n"
        "for x, p in zip(xs, ps):\n"
        "    a = Image.open(x).convert('L'); b = Image.open(p).convert('L')\n"
        "    assert abs(a.size[0] - b.size[0]) <= 2 and abs(a.size[1] - b.size[1]) <= 2, (a.size, b.size)\n"
        "    b = b.resize(a.size)\n"
        "    diff = ImageStat.Stat(ImageChops.difference(a, b)).mean[0]\n"
        "    ink = 255 - ImageStat.Stat(a).mean[0]\n"
        "    assert diff < 8 and ink > 0.2, (x, diff, ink)\n"
        "print('ok')\n";
    std::ofstream(m_dir / "compare.py") << compare;
    log = Shell("/usr/bin/python3 '" + (m_dir / "compare.py").string() + "' '" + m_dir.string() + "'", &status);
    EXPECT_EQ(status, 0) << log;
}

} // namespace
