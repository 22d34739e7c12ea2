#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string run(const std::string& cmd)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p)
        return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0)
        out.append(buf.data(), n);
    return out;
}

bool havePoppler() { return std::filesystem::exists("/usr/bin/pdftotext") && std::filesystem::exists("/usr/bin/pdfinfo"); }

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        path = std::filesystem::temp_directory_path() / ("qv_gdi_print_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                          "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(Print, PdfPrinterWritesPagesTextAndPaperSize)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    std::string out = (dir.path / "report.pdf").string();
    DEVMODEW dm{};
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, &dm);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2100 * 600 / 254);
    std::u16string name = u"Quarterly report", output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), name.c_str(), output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    HFONT f = CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(dc, f);
    for (int page = 1; page <= 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        std::u16string line = u"Page " + std::u16string(1, char16_t(u'0' + page)) + u" of the report";
        TextOut(dc, 600, 600, line.c_str(), static_cast<int>(line.size()));
        Rectangle(dc, 600, 1000, 3000, 2000);
        ASSERT_GT(EndPage(dc), 0);
    }
    SelectObject(dc, old);
    DeleteObject(f);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    ASSERT_TRUE(std::filesystem::exists(out));
    std::string info = run("/usr/bin/pdfinfo '" + out + "'");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("595.2"), std::string::npos) << info; // A4 width in points
    EXPECT_NE(info.find("Quarterly report"), std::string::npos) << info;
    std::string text = run("/usr/bin/pdftotext '" + out + "' -");
    EXPECT_NE(text.find("Page 1 of the report"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2 of the report"), std::string::npos) << text;
}

TEST(Print, LandscapeAndAbortLeaveNoFile)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    std::string out = (dir.path / "wide.pdf").string();
    DEVMODEW dm{};
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmPaperSize = DMPAPER_LETTER;
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, &dm);
    std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"wide", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    StartPage(dc);
    EndPage(dc);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    ASSERT_GT(StartDoc(dc, &di), 0);
    StartPage(dc);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    std::string info = run("/usr/bin/pdfinfo '" + out + "'");
    EXPECT_NE(info.find("792 x 612"), std::string::npos) << info;
    // An output folder that does not exist fails cleanly.
    HDC dc2 = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    std::u16string bad = u16((dir.path / "missing" / "x.pdf").string());
    DOCINFOW di2{sizeof(DOCINFOW), u"x", bad.c_str(), nullptr, 0};
    int job = StartDoc(dc2, &di2);
    if (job > 0) {
        StartPage(dc2);
        EndPage(dc2);
        EXPECT_EQ(EndDoc(dc2), SP_ERROR);
    }
    DeleteDC(dc2);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "missing"));
}

TEST(Print, OutputNamesAreWindowsStyle)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path / "c" / "out");
    const char* old = std::getenv("QV_DRIVE_ROOT");
    const std::string saved = old ? old : "";
    ::setenv("QV_DRIVE_ROOT", dir.path.c_str(), 1);
    struct Case {
        const char16_t* docName;
        const char16_t* output;
        const char* expected; // below the drive root; null: refused
    } cases[] = {
        {u"memo", u"C:\\out\\memo.pdf", "c/out/memo.pdf"},
        {u"C:\\out\\report.qvd", nullptr, "c/out/report.qvd.pdf"},
        {u"memo", u"\\\\server\\share\\memo.pdf", nullptr},
    };
    for (const Case& c : cases) {
        HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
        DOCINFOW di{sizeof(DOCINFOW), c.docName, c.output, nullptr, 0};
        const int job = StartDoc(dc, &di);
        if (c.expected == nullptr) {
            EXPECT_EQ(job, SP_ERROR);
        } else {
            ASSERT_GT(job, 0) << c.expected;
            StartPage(dc);
            EndPage(dc);
            EXPECT_GT(EndDoc(dc), 0);
            EXPECT_TRUE(std::filesystem::exists(dir.path / c.expected)) << c.expected;
        }
        DeleteDC(dc);
    }
    if (old)
        ::setenv("QV_DRIVE_ROOT", saved.c_str(), 1);
    else
        ::unsetenv("QV_DRIVE_ROOT");
}

TEST(Print, EscapesAndCapabilitiesDescribeThePaper)
{
    DEVMODEW dm{};
    dm.dmFields = DM_PAPERSIZE;
    dm.dmPaperSize = DMPAPER_A4;
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, &dm);
    int code = GETPHYSPAGESIZE;
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code), nullptr), 1);
    POINT size{};
    ASSERT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
    EXPECT_EQ(size.x, GetDeviceCaps(dc, PHYSICALWIDTH));
    EXPECT_EQ(size.y, 2970 * 600 / 254);
    EXPECT_EQ(Escape(dc, 4242, 0, nullptr, nullptr), 0);
    DeleteDC(dc);
    int n = DeviceCapabilities(u"Orvanta PDF", nullptr, DC_PAPERS, nullptr, nullptr);
    ASSERT_GT(n, 3);
    std::vector<WORD> papers(static_cast<size_t>(n));
    std::vector<POINT> sizes(static_cast<size_t>(n));
    std::vector<WCHAR> names(static_cast<size_t>(n) * 64);
    DeviceCapabilities(u"Orvanta PDF", nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(papers.data()), nullptr);
    DeviceCapabilities(u"Orvanta PDF", nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes.data()), nullptr);
    DeviceCapabilities(u"Orvanta PDF", nullptr, DC_PAPERNAMES, names.data(), nullptr);
    auto a4 = std::find(papers.begin(), papers.end(), DMPAPER_A4) - papers.begin();
    ASSERT_LT(a4, n);
    EXPECT_EQ(sizes[size_t(a4)].x, 2100);
    EXPECT_EQ(sizes[size_t(a4)].y, 2970);
    EXPECT_EQ(std::u16string(names.data() + a4 * 64), u"A4");
}

} // namespace
