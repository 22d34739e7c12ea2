#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCairo.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/PrintHook.h"
#include "platform/win/Utf.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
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

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

// The level a zlib stream was deflated at, from its header's second byte: 0 fastest, 2 default.
int deflateLevelOf(unsigned char first, unsigned char second)
{
    EXPECT_EQ((first * 256 + second) % 31, 0) << "not a zlib header";
    return second >> 6;
}

TEST(Print, CairosStreamsTakeTheFastestDeflateOtherCallersKeepTheirLevel)
{
    TempDir dir;
    std::string out = (dir.path / "streams.pdf").string();
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"Streams", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    HFONT f = CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(dc, f);
    ASSERT_GT(StartPage(dc), 0);
    for (int line = 0; line < 40; ++line)
        TextOut(dc, 600, 600 + line * 120, u"Streams of a printed page", 25);
    ASSERT_GT(EndPage(dc), 0);
    SelectObject(dc, old);
    DeleteObject(f);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string pdf = readFile(out);
    int deflated = 0;
    for (size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at + 1)) {
        if (at > 0 && pdf[at - 1] == 'd')
            continue; // "endstream"
        const size_t dict = pdf.rfind("obj", at);
        if (dict == std::string::npos || pdf.substr(dict, at - dict).find("/FlateDecode") == std::string::npos ||
            at + 8 >= pdf.size())
            continue;
        ++deflated;
        EXPECT_EQ(deflateLevelOf(pdf[at + 7], pdf[at + 8]), 0) << "stream at " << at;
    }
    EXPECT_GE(deflated, 2) << "the page's content and its font";

    // A caller other than cairo asking for the default level gets it.
    z_stream zs{};
    ASSERT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
    std::string text(4096, 'q');
    unsigned char packed[256];
    zs.next_in = reinterpret_cast<Bytef*>(text.data());
    zs.avail_in = uInt(text.size());
    zs.next_out = packed;
    zs.avail_out = sizeof packed;
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    deflateEnd(&zs);
    EXPECT_EQ(deflateLevelOf(packed[0], packed[1]), 2);
}

// Prints pages that mix text held back for the page with drawing that goes to the surface at
// once (shapes, clipped text, a picture), a landscape page among them.
void printMixedPages(const std::string& out, int pages)
{
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"Mixed pages", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    HFONT f = CreateFont(-90, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(dc, f);
    std::vector<uint32_t> px(8 * 8);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = (i % 3 == 0) ? 0x00CC2200u : 0x000044CCu;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    for (int page = 1; page <= pages; ++page) {
        if (page == pages / 2) {
            DEVMODEW dm{};
            dm.dmFields = DM_ORIENTATION;
            dm.dmOrientation = DMORIENT_LANDSCAPE;
            ASSERT_EQ(ResetDC(dc, &dm), dc);
        }
        ASSERT_GT(StartPage(dc), 0);
        for (int line = 0; line < 12; ++line) {
            const std::u16string text = u"Page " + u16(std::to_string(page)) + u" line " + u16(std::to_string(line));
            SetTextColor(dc, line % 4 == 0 ? RGB(200, 0, 0) : RGB(0, 0, 0));
            TextOut(dc, 600, 500 + line * 150, text.c_str(), int(text.size()));
        }
        Rectangle(dc, 600 + page * 20, 2400, 2400, 3000);
        MoveToEx(dc, 600, 3100, nullptr);
        LineTo(dc, 3000, 3300 + page * 10);
        StretchDIBits(dc, 3000, 600, 600, 600, 0, 0, 8, 8, px.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
        HRGN clip = CreateRectRgn(600, 3400, 1500, 3600);
        SelectClipRgn(dc, clip);
        const std::u16string clipped = u"Clipped text of page " + u16(std::to_string(page));
        TextOut(dc, 600, 3450, clipped.c_str(), int(clipped.size()));
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
        ASSERT_GT(EndPage(dc), 0);
    }
    SelectObject(dc, old);
    DeleteObject(f);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
}

// Prints pages of ideographs in a bold that cairo draws from the regular face's outlines (the
// font has no bold of its own), a few glyphs a page: a subset of such a face is described by the
// box of the glyphs it holds, and readers box words by it.
void printEmboldenedPages(const std::string& out)
{
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"Emboldened", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    HFONT plain = CreateFont(-90, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HFONT bold = CreateFont(-120, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Droid Sans Fallback");
    const char16_t* texts[] = {u"\u4e00\u30fc", u"\u6c38\u5b57", u"\u516b\u6cd5", u"\u4e0b\u4e01", u"\u30fb\u4e00",
                               u"\u7fbd\u5c71", u"\u5ddd\u53e3"};
    for (int page = 0; page < 7; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        HGDIOBJ old = SelectObject(dc, plain);
        const std::u16string number = u"Page " + u16(std::to_string(page + 1));
        TextOut(dc, 600, 400, number.c_str(), int(number.size()));
        SelectObject(dc, bold);
        TextOut(dc, 600, 800, texts[page], 2);
        SelectObject(dc, old);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteObject(plain);
    DeleteObject(bold);
    DeleteDC(dc);
}

TEST(Print, WordsOfAFontCairoEmboldensAreBoxedInPartsAsInOnePdf)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    const std::string parts = (dir.path / "parts.pdf").string(), one = (dir.path / "one.pdf").string();
    GdiPrintInPartsForTesting(3);
    printEmboldenedPages(parts);
    GdiPrintInPartsForTesting(0);
    GdiShowPagesOnOneThreadForTesting(true);
    printEmboldenedPages(one);
    GdiShowPagesOnOneThreadForTesting(false);
    auto boxes = [](const std::string& pdf) {
        std::string kept;
        std::istringstream lines(run("/usr/bin/pdftotext -bbox '" + pdf + "' -"));
        for (std::string line; std::getline(lines, line);)
            if (line.find("<word") != std::string::npos || line.find("<page") != std::string::npos)
                kept += line + "\n";
        return kept;
    };
    const std::string inParts = boxes(parts);
    EXPECT_NE(inParts.find("\xe6\xb0\xb8"), std::string::npos) << inParts; // the ideographs are there
    EXPECT_EQ(inParts, boxes(one));
}

// Pages of right-to-left text with brackets (a mirrored bracket is the other bracket's glyph,
// drawn for the bracket the text holds), the first among them, among pages of left-to-right
// text with brackets: a glyph reads as the first text a subset draws it for.
void printBracketedPages(const std::string& out)
{
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"Brackets", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    HFONT f = CreateFont(-90, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ old = SelectObject(dc, f);
    const std::u16string ltr = u"left (to) right", rtl = u"\u05e9\u05dc\u05d5\u05dd (\u05e2\u05d5\u05dc\u05dd)";
    for (int page = 0; page < 7; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        const std::u16string& text = page % 3 == 0 ? rtl : ltr;
        TextOut(dc, 600, 600, text.c_str(), int(text.size()));
        ASSERT_GT(EndPage(dc), 0);
    }
    SelectObject(dc, old);
    DeleteObject(f);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
}

TEST(Print, ShapedTextReadsInPartsAsInOnePdf)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    const std::string parts = (dir.path / "parts.pdf").string(), one = (dir.path / "one.pdf").string();
    GdiPrintInPartsForTesting(3);
    printBracketedPages(parts);
    GdiPrintInPartsForTesting(0);
    GdiShowPagesOnOneThreadForTesting(true);
    printBracketedPages(one);
    GdiShowPagesOnOneThreadForTesting(false);
    const std::string inParts = run("/usr/bin/pdftotext -bbox '" + parts + "' - | grep -v '<meta\\|<title'");
    EXPECT_NE(inParts.find("right"), std::string::npos) << inParts;
    EXPECT_EQ(inParts, run("/usr/bin/pdftotext -bbox '" + one + "' - | grep -v '<meta\\|<title'"));
}

TEST(Print, PagesShownWhileTheNextIsDrawnComeOutAsShownOneByOne)
{
    if (!havePoppler() || !std::filesystem::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    const int pages = 16;
    const std::string together = (dir.path / "together.pdf").string(), alone = (dir.path / "alone.pdf").string();
    // In parts side by side, whatever the machine's cores.
    GdiPrintInPartsForTesting(3);
    printMixedPages(together, pages);
    GdiPrintInPartsForTesting(0);
    GdiShowPagesOnOneThreadForTesting(true);
    printMixedPages(alone, pages);
    GdiShowPagesOnOneThreadForTesting(false);
    ASSERT_TRUE(std::filesystem::exists(together));
    ASSERT_TRUE(std::filesystem::exists(alone));
    auto sizes = [](const std::string& pdf) {
        std::string info = run("/usr/bin/pdfinfo -f 1 -l 100 '" + pdf + "'");
        std::string kept;
        std::istringstream lines(info);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Page", 0) == 0 && line.find("size") != std::string::npos)
                kept += line + "\n";
        return kept;
    };
    const std::string pageSizes = sizes(together);
    EXPECT_EQ(pageSizes, sizes(alone));
    EXPECT_NE(pageSizes.find("792 x 612"), std::string::npos) << pageSizes; // the landscape pages
    const std::string text = run("/usr/bin/pdftotext '" + together + "' -");
    EXPECT_EQ(text, run("/usr/bin/pdftotext '" + alone + "' -"));
    for (int page = 1; page <= pages; ++page) {
        EXPECT_NE(text.find("Page " + std::to_string(page) + " line 11"), std::string::npos) << page;
        EXPECT_NE(text.find("Clipped"), std::string::npos) << page;
    }
    // Every page looks the same either way.
    run("/usr/bin/pdftoppm -r 24 -png '" + together + "' '" + (dir.path / "t").string() + "'");
    run("/usr/bin/pdftoppm -r 24 -png '" + alone + "' '" + (dir.path / "a").string() + "'");
    int compared = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("t-", 0) != 0)
            continue;
        const std::string tp = readFile(e.path()), ap = readFile(dir.path / ("a-" + name.substr(2)));
        EXPECT_FALSE(tp.empty());
        EXPECT_EQ(tp, ap) << name;
        ++compared;
    }
    EXPECT_EQ(compared, pages);
}

// Runs of pages of text alone (held back, so that several wait on a part's thread at once), then
// a page that draws on the page itself, or one of another size: that drawing lands on its own
// page, after the pages waiting before it.
void printTextRunsBetweenDrawnPages(const std::string& out)
{
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"Runs", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    HFONT f = CreateFont(-90, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ old = SelectObject(dc, f);
    for (int page = 1; page <= 40; ++page) {
        if (page == 23) {
            DEVMODEW dm{};
            dm.dmFields = DM_ORIENTATION;
            dm.dmOrientation = DMORIENT_LANDSCAPE;
            ASSERT_EQ(ResetDC(dc, &dm), dc);
        }
        ASSERT_GT(StartPage(dc), 0);
        for (int line = 0; line < 8; ++line) {
            const std::u16string text = u"Run page " + u16(std::to_string(page)) + u" line " + u16(std::to_string(line));
            TextOut(dc, 600, 500 + line * 150, text.c_str(), int(text.size()));
        }
        if (page % 9 == 0)
            Rectangle(dc, 600 + page * 30, 2000, 1400 + page * 30, 2600);
        ASSERT_GT(EndPage(dc), 0);
    }
    SelectObject(dc, old);
    DeleteObject(f);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
}

TEST(Print, PagesWaitingToBeShownComeOutInOrderBeforeALaterPagesDrawing)
{
    if (!havePoppler() || !std::filesystem::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    const std::string alone = (dir.path / "alone.pdf").string();
    GdiShowPagesOnOneThreadForTesting(true);
    printTextRunsBetweenDrawnPages(alone);
    GdiShowPagesOnOneThreadForTesting(false);
    run("/usr/bin/pdftoppm -r 20 -png '" + alone + "' '" + (dir.path / "a").string() + "'");
    const std::string aloneText = run("/usr/bin/pdftotext '" + alone + "' -");
    for (int page = 1; page <= 40; ++page)
        EXPECT_NE(aloneText.find("Run page " + std::to_string(page) + " line 7"), std::string::npos) << page;
    for (const int parts : {1, 3}) {
        const std::string pdf = (dir.path / ("parts" + std::to_string(parts) + ".pdf")).string();
        GdiPrintInPartsForTesting(parts);
        printTextRunsBetweenDrawnPages(pdf);
        GdiPrintInPartsForTesting(0);
        EXPECT_EQ(run("/usr/bin/pdftotext '" + pdf + "' -"), aloneText) << parts;
        const std::string prefix = "p" + std::to_string(parts);
        run("/usr/bin/pdftoppm -r 20 -png '" + pdf + "' '" + (dir.path / prefix).string() + "'");
        int compared = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix + "-", 0) != 0)
                continue;
            const std::string mine = readFile(e.path());
            EXPECT_FALSE(mine.empty());
            EXPECT_EQ(mine, readFile(dir.path / ("a-" + name.substr(prefix.size() + 1)))) << parts << " " << name;
            ++compared;
        }
        EXPECT_EQ(compared, 40) << parts;
    }
}

// Draws `pages` pages on `dc` into `out`, each with drawing that waits for the page before it.
int printNumberedPages(HDC dc, const std::string& out, const std::u16string& name, int pages, bool abort = false)
{
    const std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), name.c_str(), output.c_str(), nullptr, 0};
    if (StartDoc(dc, &di) <= 0)
        return SP_ERROR;
    for (int page = 1; page <= pages; ++page) {
        StartPage(dc);
        Rectangle(dc, 600, 600 + page * 40, 2400, 3000);
        const std::u16string text = name + u" page " + u16(std::to_string(page));
        TextOut(dc, 600, 400, text.c_str(), int(text.size()));
        EndPage(dc);
    }
    return abort ? AbortDoc(dc) : EndDoc(dc);
}

// Jobs one after another on one printer DC, one of them abandoned, each written in `parts`.
void printJobsOnAReusedPrinter(int parts)
{
    TempDir dir;
    struct Parts {
        explicit Parts(int n) { GdiPrintInPartsForTesting(n); }
        ~Parts() { GdiPrintInPartsForTesting(0); }
    } inParts(parts);
    const std::string first = (dir.path / "first.pdf").string(), second = (dir.path / "second.pdf").string(),
                      third = (dir.path / "third.pdf").string();
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // The jobs run on a thread of their own so that a printer stuck on a page fails the test
    // instead of hanging it.
    std::promise<std::array<int, 4>> results;
    std::future<std::array<int, 4>> done = results.get_future();
    std::thread jobs([&] {
        std::array<int, 4> r{};
        r[0] = printNumberedPages(dc, first, u"First", 3);
        r[1] = printNumberedPages(dc, second, u"Second", 4);
        r[2] = printNumberedPages(dc, (dir.path / "dropped.pdf").string(), u"Dropped", 3, true);
        r[3] = printNumberedPages(dc, third, u"Third", 3);
        results.set_value(r);
    });
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        jobs.detach();
        std::fprintf(stderr, "a job on a reused printer never finished its pages\n");
        std::_Exit(1);
    }
    jobs.join();
    DeleteDC(dc);
    const std::array<int, 4> r = done.get();
    EXPECT_GT(r[0], 0);
    EXPECT_GT(r[1], 0);
    EXPECT_GT(r[2], 0);
    EXPECT_GT(r[3], 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "dropped.pdf"));
    const struct {
        std::string pdf;
        std::string name;
        int pages;
    } expected[] = {{first, "First", 3}, {second, "Second", 4}, {third, "Third", 3}};
    for (const auto& e : expected) {
        const std::string info = run("/usr/bin/pdfinfo '" + e.pdf + "'");
        EXPECT_NE(info.find("Pages:           " + std::to_string(e.pages) + "\n"), std::string::npos) << e.name << info;
        for (int page = 1; page <= e.pages; ++page) {
            const std::string p = std::to_string(page);
            const std::string text = run("/usr/bin/pdftotext -f " + p + " -l " + p + " '" + e.pdf + "' -");
            EXPECT_NE(text.find(e.name + " page " + p), std::string::npos) << e.name << " " << p << ": " << text;
        }
    }
}

// Pages of text, each with a picture of noise (which no compression makes small) or not.
void printPagesWithPictures(const std::string& out, bool pictures)
{
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"Pictures", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    HFONT f = CreateFont(-90, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ old = SelectObject(dc, f);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 128, -128, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> px(128 * 128);
    uint32_t seed = 12345;
    for (int page = 1; page <= 24; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        const std::u16string text = u"page " + u16(std::to_string(page));
        TextOut(dc, 600, 600, text.c_str(), int(text.size()));
        if (pictures) {
            for (uint32_t& p : px)
                p = (seed = seed * 1664525u + 1013904223u) >> 8;
            StretchDIBits(dc, 600, 1200, 1200, 1200, 0, 0, 128, 128, px.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
        }
        ASSERT_GT(EndPage(dc), 0);
    }
    SelectObject(dc, old);
    DeleteObject(f);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
}

// Parts hold their bytes until they are joined: a job whose first pages are heavy (pictures) is
// written as one PDF, straight into its file; one of text goes on in parts, each with a subset
// of the font of its own.
TEST(Print, AJobOfHeavyPagesIsWrittenInOnePartAndOneOfTextInParts)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    const std::string heavy = (dir.path / "heavy.pdf").string(), light = (dir.path / "light.pdf").string();
    GdiPrintInPartsForTesting(3, true);
    printPagesWithPictures(heavy, true);
    printPagesWithPictures(light, false);
    GdiPrintInPartsForTesting(0);
    auto fonts = [](const std::string& pdf) {
        std::istringstream lines(run("/usr/bin/pdffonts '" + pdf + "'"));
        int n = 0;
        for (std::string line; std::getline(lines, line);)
            n += line.find("DejaVuSans") != std::string::npos;
        return n;
    };
    EXPECT_EQ(fonts(heavy), 1);
    EXPECT_EQ(fonts(light), 3);
    for (const std::string& pdf : {heavy, light}) {
        EXPECT_NE(run("/usr/bin/pdfinfo '" + pdf + "'").find("Pages:           24\n"), std::string::npos) << pdf;
        const std::string text = run("/usr/bin/pdftotext '" + pdf + "' -");
        for (int page = 1; page <= 24; ++page)
            EXPECT_NE(text.find("page " + std::to_string(page) + "\n"), std::string::npos) << pdf << " " << page;
    }
}

TEST(Print, APrinterReusedAfterAJobEndsPrintsEveryPageOfTheNext)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    printJobsOnAReusedPrinter(1);
}

TEST(Print, APrinterReusedAfterAJobInPartsEndsPrintsEveryPageOfTheNext)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    printJobsOnAReusedPrinter(3);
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

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The current folder for a scope: the PDF printer names its jobs there.
struct InFolder {
    std::filesystem::path old = std::filesystem::current_path();
    explicit InFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
    ~InFolder() { std::filesystem::current_path(old); }
};

// One page with one line on the PDF printer: `document` read from the file named (none when
// null), under the title given, to `output` (the printer's choice when null).
int printOnePage(const char16_t* document, const char16_t* title, const char16_t* output = nullptr)
{
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    if (!dc)
        return SP_ERROR;
    if (document)
        qv::gdi::SetPrintJobDocument(dc, document);
    DOCINFOW di{sizeof(DOCINFOW), title, output, nullptr, 0};
    int result = StartDoc(dc, &di);
    if (result > 0) {
        StartPage(dc);
        const std::u16string line = u"One page";
        TextOut(dc, 600, 600, line.c_str(), int(line.size()));
        EndPage(dc);
        result = EndDoc(dc);
    }
    DeleteDC(dc);
    return result;
}

bool isPdf(const std::filesystem::path& path) { return readFile(path).rfind("%PDF-", 0) == 0; }

// A job on the PDF printer that names no output goes to the whole file name of the document it
// was printed from, with ".pdf" added, in the current folder: however long (the job's title is
// cut to 31 characters), with spaces or letters beyond ASCII, and never onto another file whose
// name the document's starts with.
TEST(Print, PdfPrinterNamesTheJobAfterTheDocumentsWholeFileName)
{
    TempDir dir;
    InFolder in(dir.path);
    std::ofstream(dir.path / "Report.pdf") << "not a print";
    struct Case {
        const char16_t* document; // the file printed from
        const char16_t* title;    // the job's (shortened) title
        const char* expected;     // in the current folder
    } cases[] = {
        {u"C:\\docs\\a rather long document file name, first.docx", u"a rather long document file nam",
         "a rather long document file name, first.docx.pdf"},
        {u"C:\\docs\\a rather long document file name, second.docx", u"a rather long document file nam",
         "a rather long document file name, second.docx.pdf"},
        {u"/home/user/Grüße aus Köln – Übersicht.xlsx", u"Übersicht", "Grüße aus Köln – Übersicht.xlsx.pdf"},
        {u"Report.pdf.docx", u"Report.pdf", "Report.pdf.docx.pdf"},
        {u"notes.pdf", u"notes.pdf", "notes.pdf.pdf"},
        {nullptr, u"report", "report.pdf"}, // no file: the title names it, as before
    };
    std::vector<std::string> expected = {"Report.pdf"};
    for (const Case& c : cases) {
        ASSERT_GT(printOnePage(c.document, c.title), 0) << c.expected;
        EXPECT_TRUE(isPdf(dir.path / c.expected)) << c.expected;
        expected.push_back(c.expected);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.path), expected);
    EXPECT_EQ(readFile(dir.path / "Report.pdf"), "not a print");
}

// Links planted under the PDF's name, or under the name the job's temporary file once had, are
// never followed: the files they point at keep their bytes and the PDF replaces the link.
TEST(Print, PlantedLinksAreNeverFollowed)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path / "out");
    std::ofstream(dir.path / "victim") << "kept";
    std::ofstream(dir.path / "other") << "kept too";
    std::filesystem::create_symlink(dir.path / "victim", dir.path / "out" / "memo.pdf");
    std::filesystem::create_symlink(dir.path / "other", dir.path / "out" / "memo.pdf.part");
    const std::u16string output = u16((dir.path / "out" / "memo.pdf").string());
    ASSERT_GT(printOnePage(nullptr, u"memo", output.c_str()), 0);
    EXPECT_EQ(readFile(dir.path / "victim"), "kept");
    EXPECT_EQ(readFile(dir.path / "other"), "kept too");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path / "out" / "memo.pdf"));
    EXPECT_TRUE(isPdf(dir.path / "out" / "memo.pdf"));
    EXPECT_EQ(namesIn(dir.path / "out"), (std::vector<std::string>{"memo.pdf", "memo.pdf.part"}));
}

// While a job is written, nothing of it has a name beside its target where the file system can
// keep a file without one: a print killed midway leaves nothing behind, and the target keeps the
// last finished job until the next one is finished.
TEST(Print, AJobKilledMidwayLeavesNothingBehind)
{
    TempDir dir;
    const int probe = ::open(dir.path.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no unnamed files";
    ::close(probe);
    const std::u16string output = u16((dir.path / "job.pdf").string());
    ASSERT_GT(printOnePage(nullptr, u"job", output.c_str()), 0);
    const std::string finished = readFile(dir.path / "job.pdf");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
        DOCINFOW di{sizeof(DOCINFOW), u"job", output.c_str(), nullptr, 0};
        if (StartDoc(dc, &di) <= 0 || StartPage(dc) <= 0)
            ::_exit(2);
        Rectangle(dc, 100, 100, 2000, 2000);
        EndPage(dc);
        // Killed here: no EndDoc, no AbortDoc, no exit handler.
        ::_exit(namesIn(dir.path) == std::vector<std::string>{"job.pdf"} ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the job in progress had a name in the folder";
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"job.pdf"});
    EXPECT_EQ(readFile(dir.path / "job.pdf"), finished);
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

namespace {

// A character no installed font has draws as the missing glyph and stays that character in the
// PDF's text (it was the replacement character: 𠮟 of a Japanese deck printed as U+FFFD).
TEST(Print, CharactersNoFontHasKeepTheirTextInThePdf)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    const std::string out = (dir.path / "missing.pdf").string();
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const std::u16string name = u"Missing", output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), name.c_str(), output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    HFONT f = CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(dc, f);
    ASSERT_GT(StartPage(dc), 0);
    // U+20B9F, then a character of the last private plane that no font gives a glyph.
    const std::u16string line = u"Mix \U00020B9F and \U0010FFFD end";
    TextOut(dc, 600, 600, line.c_str(), static_cast<int>(line.size()));
    ASSERT_GT(EndPage(dc), 0);
    SelectObject(dc, old);
    DeleteObject(f);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string text = run("/usr/bin/pdftotext '" + out + "' -");
    EXPECT_NE(text.find("Mix \xF0\xA0\xAE\x9F and \xF4\x8F\xBF\xBD end"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << "no replacement character: " << text;
}

// Right-to-left words keep their letters in the PDF's text in the order they were typed: a
// letter's marks after it, a lam-alef ligature as lam then alef.
TEST(Print, RightToLeftClustersReadBackInTypedOrder)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    const std::string out = (dir.path / "rtl.pdf").string();
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const std::u16string name = u"Rtl", output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), name.c_str(), output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    HFONT f = CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ old = SelectObject(dc, f);
    ASSERT_GT(StartPage(dc), 0);
    // "ittukhidhat" with a damma on its teh, "aydan" ending in alef with fathatan, "la" (lam-alef).
    const std::u16string words[] = {u"اتُخذت", u"أيضاً",
                                    u"لا"};
    int y = 600;
    for (const std::u16string& w : words) {
        TextOut(dc, 600, y, w.c_str(), static_cast<int>(w.size()));
        y += 300;
    }
    ASSERT_GT(EndPage(dc), 0);
    SelectObject(dc, old);
    DeleteObject(f);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string text = run("/usr/bin/pdftotext -enc UTF-8 '" + out + "' -");
    for (const std::u16string& w : words)
        EXPECT_NE(text.find(qvwin::ToUtf8(w)), std::string::npos) << text;
}

// Words with harakat and small high marks, drawn on one line, read back whole: a mark stands
// above or below its letter, and a reader that met it first took it for text on another line
// and cut the word there ("maHjuura" came back as three words).
TEST(Print, WordsWithMarksReadBackWhole)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    const std::string out = (dir.path / "marks.pdf").string();
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const std::u16string name = u"Marks", output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), name.c_str(), output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    // Fatha, damma, kasra, shadda and sukun, an inverted damma, a small waw and maddah; Hebrew
    // with niqqud.
    const std::u16string words[] = {u"\u0645\u064E\u0647\u06E1\u062C\u064F\u0648\u0631\u0657\u0627",
                                    u"\u0648\u064E\u0631\u064E\u062A\u0651\u0650\u0644\u0650",
                                    u"\u0633\u064E\u0646\u064F\u0644\u06E1\u0642\u0650\u064A",
                                    u"\u064A\u064E\u062E\u06E1\u0634\u064E\u0648\u06E1\u0646\u064E",
                                    u"\u0631\u064E\u0628\u0651\u064E\u0647\u064F\u0645\u06E1",
                                    u"\u0646\u0651\u0650\u0635\u06E1\u0641\u064E\u0647\u064F\u06E5\u0653",
                                    u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD"};
    std::u16string line;
    for (const std::u16string& w : words)
        line += (line.empty() ? u"" : u" ") + w;
    // A face with the letters, and one without them whose stand-in face draws them; some of the
    // marks (U+06E1, U+06E5) no installed face has.
    const char16_t* faces[] = {u"DejaVu Sans", u"Liberation Serif"};
    int y = 600;
    for (const char16_t* face : faces) {
        HFONT f = CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, face);
        HGDIOBJ old = SelectObject(dc, f);
        TextOut(dc, 600, y, line.c_str(), static_cast<int>(line.size()));
        SelectObject(dc, old);
        DeleteObject(f);
        y += 300;
    }
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string text = run("/usr/bin/pdftotext -enc UTF-8 '" + out + "' -");
    for (const std::u16string& w : words) {
        const std::string word = qvwin::ToUtf8(w);
        size_t n = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            ++n;
        EXPECT_EQ(n, std::size(faces)) << word << " in " << text;
    }
}

} // namespace

// An icon drawn the old way, its mask ANDed and then its image XORed, keeps the page around it
// and shows its own colours on a printed page: a black square in a white mask, a red square on
// black. Copied as they were, the page showed the image's black around the icon.
TEST(Print, AndedMaskAndXoredImageShowAsOnScreen)
{
    if (!std::filesystem::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    std::string out = (dir.path / "icon.pdf").string();
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"icon", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    // 8 by 8 pictures, the middle 4 by 4 the icon.
    auto dib = [&](COLORREF inside, COLORREF outside, DWORD rop) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = 8;
        bi.bmiHeader.biHeight = 8;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        std::vector<uint32_t> px(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const COLORREF c = x >= 2 && x < 6 && y >= 2 && y < 6 ? inside : outside;
                px[size_t(y * 8 + x)] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            }
        StretchDIBits(dc, 600, 600, 1200, 1200, 0, 0, 8, 8, px.data(), &bi, DIB_RGB_COLORS, rop);
    };
    dib(RGB(0, 0, 0), RGB(255, 255, 255), SRCAND);
    dib(RGB(255, 0, 0), RGB(0, 0, 0), SRCINVERT);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    run("/usr/bin/pdftoppm -r 72 -singlefile '" + out + "' '" + (dir.path / "icon").string() + "'");
    std::ifstream ppm(dir.path / "icon.ppm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    ppm >> magic >> w >> h >> maxval;
    ppm.get();
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    ppm.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    ASSERT_EQ(magic, "P6");
    // 600 dots an inch: the pictures run from 72 to 216 points, the icon from 108 to 180.
    auto at = [&](int x, int y) {
        const unsigned char* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        return RGB(p[0], p[1], p[2]);
    };
    EXPECT_EQ(at(144, 144), RGB(255, 0, 0));
    EXPECT_EQ(at(85, 85), RGB(255, 255, 255));
    EXPECT_EQ(at(200, 144), RGB(255, 255, 255));
}

// A picture copied onto a printed page with one colour transparent leaves the page under that
// colour as it was, and shows its other pixels: the transparent green covered a blue square.
TEST(Print, TransparentColourKeepsThePageUnderIt)
{
    if (!std::filesystem::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    std::string out = (dir.path / "transparent.pdf").string();
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"transparent", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    // A blue square under the picture (600 dots an inch: 72 to 216 points).
    RECT under{600, 600, 1800, 1800};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &under, blue);
    DeleteObject(blue);
    // An 8 by 8 picture: green, its middle 4 by 4 red.
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, 8, 8}, middle{2, 2, 6, 6};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0)), red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(memory, &all, green);
    FillRect(memory, &middle, red);
    DeleteObject(green);
    DeleteObject(red);
    ASSERT_TRUE(TransparentBlt(dc, 600, 600, 1200, 1200, memory, 0, 0, 8, 8, RGB(0, 255, 0)));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    run("/usr/bin/pdftoppm -r 72 -singlefile '" + out + "' '" + (dir.path / "page").string() + "'");
    std::ifstream ppm(dir.path / "page.ppm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    ppm >> magic >> w >> h >> maxval;
    ppm.get();
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    ppm.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    ASSERT_EQ(magic, "P6");
    auto at = [&](int x, int y) {
        const unsigned char* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        return RGB(p[0], p[1], p[2]);
    };
    EXPECT_EQ(at(144, 144), RGB(255, 0, 0));  // the picture's middle
    EXPECT_EQ(at(85, 85), RGB(0, 0, 255));    // its transparent edge: the square under it
    EXPECT_EQ(at(300, 300), RGB(255, 255, 255));
}

namespace {

// A printed page rendered by poppler at 72 dots an inch.
struct RenderedPage {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    RenderedPage(const std::string& pdf, int page, const std::filesystem::path& stem)
    {
        const std::string n = std::to_string(page);
        run("/usr/bin/pdftoppm -r 72 -singlefile -f " + n + " -l " + n + " '" + pdf + "' '" + stem.string() + "'");
        std::ifstream ppm(stem.string() + ".ppm", std::ios::binary);
        std::string magic;
        int maxval = 0;
        ppm >> magic >> w >> h >> maxval;
        ppm.get();
        if (magic != "P6")
            w = h = 0;
        rgb.resize(size_t(w) * size_t(h) * 3);
        ppm.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    }
    // Pixels of a device rectangle (600 dots an inch) that lean to red, green or blue (0, 1, 2).
    int count(int channel, int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top * 72 / 600; y < bottom * 72 / 600 && y < h; ++y)
            for (int x = left * 72 / 600; x < right * 72 / 600 && x < w; ++x) {
                const unsigned char* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
                const int c = p[channel], o1 = p[(channel + 1) % 3], o2 = p[(channel + 2) % 3];
                n += c > o1 + 80 && c > o2 + 80;
            }
        return n;
    }
};

} // namespace

// Text on a printed page is drawn in its place among the other drawing, with the colour, font
// and clip it had, and on its own page: text covered by a shape or a blit after it stays
// hidden, and a clip or colour set for one text reaches neither the texts before it nor after.
TEST(Print, TextKeepsItsPlaceAndStateAmongOtherDrawing)
{
    if (!havePoppler() || !std::filesystem::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    std::string out = (dir.path / "order.pdf").string();
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"order", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    HFONT small = CreateFont(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HFONT large = CreateFont(-400, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ oldFont = SelectObject(dc, small);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 0));
    auto text = [&](int x, int y, std::u16string_view s) { TextOut(dc, x, y, s.data(), int(s.size())); };
    const std::u16string_view longText = u"Clipped words running far to the right";
    text(600, 600, u"Covered by a shape");
    SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, 500, 500, 4000, 900);
    text(600, 1000, u"Covered by a blit");
    PatBlt(dc, 500, 1000, 3500, 300, WHITENESS);
    text(600, 1400, u"Shown in red");
    SelectObject(dc, large);
    text(600, 1800, u"Large");
    SelectObject(dc, small);
    SetTextColor(dc, RGB(0, 160, 0));
    text(600, 2300, u"Shown in green");
    SetTextColor(dc, RGB(255, 0, 0));
    IntersectClipRect(dc, 0, 2800, 1200, 3100);
    text(600, 2800, longText);
    SelectClipRgn(dc, nullptr);
    const RECT cell{0, 3200, 1200, 3500};
    ExtTextOut(dc, 600, 3200, ETO_CLIPPED, &cell, longText.data(), UINT(longText.size()), nullptr);
    text(600, 3600, longText);
    text(600, 4000, u"Covered by cairo");
    {
        GdiCairoScope scope(dc);
        ASSERT_NE(scope.cr(), nullptr);
        cairo_set_source_rgb(scope.cr(), 1, 1, 1);
        cairo_rectangle(scope.cr(), 500, 3900, 3500, 400);
        cairo_fill(scope.cr());
    }
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    text(600, 600, u"Second page");
    ASSERT_GT(EndPage(dc), 0);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    DeleteObject(small);
    DeleteObject(large);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    const RenderedPage page(out, 1, dir.path / "page1");
    ASSERT_GT(page.w, 0);
    constexpr int kRed = 0, kGreen = 1;
    const struct {
        const char* what;
        int channel, left, top, right, bottom;
        bool inked;
    } bands[] = {
        {"text under a shape", kRed, 0, 500, 4000, 900, false},
        {"text under a blit", kRed, 0, 1000, 4000, 1300, false},
        {"red text", kRed, 0, 1400, 4000, 1700, true},
        {"large text below a small one's height", kRed, 0, 2050, 4000, 2150, true},
        {"green text", kGreen, 0, 2300, 4000, 2600, true},
        {"green text in red", kRed, 0, 2300, 4000, 2600, false},
        {"clipped text inside its clip", kRed, 0, 2800, 1200, 3100, true},
        {"clipped text past its clip", kRed, 1220, 2780, 5000, 3120, false},
        {"text clipped to its cell inside it", kRed, 0, 3200, 1200, 3500, true},
        {"text clipped to its cell past it", kRed, 1220, 3180, 5000, 3520, false},
        {"text after a clipped one past its width", kRed, 1220, 3600, 5000, 3900, true},
        {"text under cairo's drawing", kRed, 0, 3900, 5000, 4300, false},
    };
    for (const auto& b : bands)
        EXPECT_EQ(page.count(b.channel, b.left, b.top, b.right, b.bottom) > 0, b.inked) << b.what;
    const std::string first = run("/usr/bin/pdftotext -f 1 -l 1 '" + out + "' -");
    const std::string second = run("/usr/bin/pdftotext -f 2 -l 2 '" + out + "' -");
    for (const char* shown : {"Shown in red", "Shown in green", "Large", "Clipped words running far to the right"})
        EXPECT_NE(first.find(shown), std::string::npos) << shown << " in " << first;
    EXPECT_EQ(first.find("Second page"), std::string::npos) << first;
    EXPECT_NE(second.find("Second page"), std::string::npos) << second;
}

namespace {

// The left ends (points) of the words of a PDF's first page, as pdftotext reads them.
std::vector<double> wordStarts(const std::string& pdf)
{
    std::vector<double> starts;
    const std::string xml = run("/usr/bin/pdftotext -bbox -f 1 -l 1 '" + pdf + "' -");
    for (size_t at = xml.find("<word xMin=\""); at != std::string::npos; at = xml.find("<word xMin=\"", at + 1))
        starts.push_back(std::strtod(xml.c_str() + at + 12, nullptr));
    return starts;
}

} // namespace

// Glyphs on a printed page stand where the text was laid out: whole-pixel advances that drift
// from the font's own by a fraction of a pixel a glyph still add up to the laid-out width, and
// spacing given character by character is kept exactly.
TEST(Print, GlyphsKeepTheirLaidOutPlaces)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    const std::string out = (dir.path / "places.pdf").string();
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"places", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    HFONT f = CreateFont(-92, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    ASSERT_GT(StartPage(dc), 0);
    // Digits, whose advance rounds to a whole pixel with the most left over, words apart.
    const std::u16string digits = u"11 11 11 11 11 11 11 11 11 11 11 11 44";
    TextOut(dc, 600, 600, digits.c_str(), int(digits.size()));
    const std::u16string spaced = u"a b c";
    const INT dx[] = {150, 370, 150, 370, 150};
    ExtTextOut(dc, 600, 1200, 0, nullptr, spaced.c_str(), UINT(spaced.size()), dx);
    std::vector<double> expected;
    for (size_t i = 0; i < digits.size(); i += 3) {
        SIZE prefix{};
        ASSERT_TRUE(GetTextExtentPoint32(dc, digits.c_str(), int(i), &prefix));
        expected.push_back((600 + prefix.cx) * 72.0 / 600);
    }
    for (int x : {600, 600 + 150 + 370, 600 + 2 * (150 + 370)})
        expected.push_back(x * 72.0 / 600);
    ASSERT_GT(EndPage(dc), 0);
    SelectObject(dc, old);
    DeleteObject(f);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::vector<double> starts = wordStarts(out);
    ASSERT_EQ(starts.size(), expected.size()) << run("/usr/bin/pdftotext -bbox '" + out + "' -");
    // A device pixel is 0.12 points. pdftotext reads places to about a pixel, and a glyph may
    // stand within a pixel of its own: glyphs that took the font's advances instead of the
    // laid-out ones would stand 6 pixels short by the last word, and spaced ones far off.
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i], expected[i], 0.25) << "word " << i;
}

namespace {

// Pages of texts of many kinds, each with the DC set up its own way: what the printer holds
// glyph by glyph as it lays it out and what it lays out whole first, side by side.
void printTextsOfManyKinds(const std::string& out)
{
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const std::u16string output = u16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"kinds", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    HFONT plain = CreateFont(-92, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HFONT bold = CreateFont(-120, 0, 0, 0, FW_BOLD, 1, 0, 0, 0, 0, 0, 0, 0, u"Times New Roman");
    HFONT wide = CreateFont(-92, 80, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HFONT under = CreateFont(-92, 0, 0, 0, FW_NORMAL, 0, 1, 0, 0, 0, 0, 0, 0, u"Arial");
    HFONT turned = CreateFont(-92, 0, 450, 450, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HFONT symbol = CreateFont(-92, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, u"Symbol");
    const HGDIOBJ old = SelectObject(dc, plain);
    const struct Kind {
        const char* what;
        HFONT font;
        UINT align;
        int bkMode, charExtra, breakExtra, breaks, mapMode;
        COLORREF color;
        std::u16string text;
    } kinds[] = {
        {"digits", plain, TA_LEFT | TA_TOP, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"1234.50 -17 3E+07"},
        {"words", plain, TA_LEFT | TA_TOP, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"text z and more words"},
        {"another colour", plain, TA_LEFT | TA_TOP, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(200, 0, 0), u"red words"},
        {"bold italic", bold, TA_LEFT | TA_BASELINE, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"Bold Italic"},
        {"on its baseline", plain, TA_LEFT | TA_BASELINE, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"baseline"},
        {"on its bottom", plain, TA_LEFT | TA_BOTTOM, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"bottom"},
        {"right-aligned", plain, TA_RIGHT | TA_TOP, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"right aligned"},
        {"centred", plain, TA_CENTER | TA_TOP, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"centred"},
        {"spaced out", plain, TA_LEFT | TA_TOP, TRANSPARENT, 7, 0, 0, MM_TEXT, RGB(0, 0, 0), u"spaced out"},
        {"justified", plain, TA_LEFT | TA_TOP, TRANSPARENT, 0, 45, 2, MM_TEXT, RGB(0, 0, 0), u"just if ied"},
        {"opaque", plain, TA_LEFT | TA_TOP, OPAQUE, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"opaque"},
        {"stretched", wide, TA_LEFT | TA_TOP, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"stretched"},
        {"underlined", under, TA_LEFT | TA_TOP, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"underlined"},
        {"turned", turned, TA_LEFT | TA_TOP, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"turned"},
        {"symbols", symbol, TA_LEFT | TA_TOP, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"abg"},
        {"scaled", plain, TA_LEFT | TA_TOP, TRANSPARENT, 0, 0, 0, MM_ANISOTROPIC, RGB(0, 0, 0), u"scaled 0.5"},
        {"beyond the face", plain, TA_LEFT | TA_TOP, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0),
         u"\u6c38\u548c and \U0001D400"},
        {"right to left", plain, TA_LEFT | TA_TOP, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0),
         u"\u05e9\u05dc\u05d5\u05dd"},
        {"blank", plain, TA_LEFT | TA_TOP, TRANSPARENT, 0, 0, 0, MM_TEXT, RGB(0, 0, 0), u"   "},
    };
    for (int page = 0; page < 3; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        int y = 300 + page * 37;
        for (const Kind& k : kinds) {
            SelectObject(dc, k.font);
            SetTextAlign(dc, k.align);
            SetBkMode(dc, k.bkMode);
            SetTextCharacterExtra(dc, k.charExtra);
            SetTextJustification(dc, k.breakExtra, k.breaks);
            SetTextColor(dc, k.color);
            SetMapMode(dc, k.mapMode);
            if (k.mapMode == MM_ANISOTROPIC) {
                SetWindowExtEx(dc, 200, 200, nullptr);
                SetViewportExtEx(dc, 100, 100, nullptr);
            }
            const int scale = k.mapMode == MM_ANISOTROPIC ? 2 : 1;
            ExtTextOut(dc, 2500 * scale + (k.align & TA_RIGHT ? 1500 : 0), y * scale, 0, nullptr, k.text.c_str(),
                       UINT(k.text.size()), nullptr);
            // The same text clipped to a cell that holds it, and to one that cuts it.
            const RECT holds{0, y - 60, 2400, y + 200}, cuts{300, y, 700, y + 40};
            ExtTextOut(dc, 600, y, ETO_CLIPPED, &holds, k.text.c_str(), UINT(k.text.size()), nullptr);
            ExtTextOut(dc, 4800, y, ETO_CLIPPED, &cuts, k.text.c_str(), UINT(k.text.size()), nullptr);
            SetMapMode(dc, MM_TEXT);
            y += 300;
        }
        ASSERT_GT(EndPage(dc), 0);
    }
    SelectObject(dc, old);
    for (HFONT f : {plain, bold, wide, under, turned, symbol})
        DeleteObject(f);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
}

// The PDF's bytes without the time it was made.
std::string withoutCreationDate(const std::string& pdf)
{
    std::string bytes = readFile(pdf);
    const size_t at = bytes.find("/CreationDate");
    if (at != std::string::npos)
        bytes.erase(at, bytes.find('\n', at) - at);
    return bytes;
}

} // namespace

// Text held glyph by glyph as it is laid out (a printed sheet's cells) comes out byte for byte
// as text laid out whole first: in the same runs, at the same places, in every part of a job.
TEST(Print, TextHeldAsItIsLaidOutPrintsAsTextLaidOutFirst)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    for (const int parts : {1, 3}) {
        GdiPrintInPartsForTesting(parts);
        const std::string held = (dir.path / "held.pdf").string(), laid = (dir.path / "laid.pdf").string();
        printTextsOfManyKinds(held);
        GdiLayOutEveryTextForTesting(true);
        printTextsOfManyKinds(laid);
        GdiLayOutEveryTextForTesting(false);
        GdiPrintInPartsForTesting(0);
        const std::string text = run("/usr/bin/pdftotext '" + held + "' -");
        for (const char* word : {"1234.50", "words", "Italic", "stretched", "scaled"})
            EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
        EXPECT_EQ(withoutCreationDate(held), withoutCreationDate(laid)) << parts << " parts";
    }
}
