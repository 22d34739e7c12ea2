// Throughput of text layout, text drawing and blitting, to hold later view work against.
#include "platform/gdi/Gdi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

struct Surface {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    explicit Surface(int w = 1024, int h = 768)
    {
        HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
        dc = CreateCompatibleDC(ic);
        bm = CreateCompatibleBitmap(ic, w, h);
        DeleteDC(ic);
        old = SelectObject(dc, bm);
    }
    ~Surface()
    {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
};

const std::u16string kLine = u"The quick brown fox jumps over the lazy dog, 0123456789 times.";

void BM_TextExtent(benchmark::State& state)
{
    Surface s;
    HFONT f = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(s.dc, f);
    SIZE sz;
    for (auto _ : state) {
        GetTextExtentPoint32(s.dc, kLine.c_str(), static_cast<int>(kLine.size()), &sz);
        benchmark::DoNotOptimize(sz);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
    SelectObject(s.dc, old);
    DeleteObject(f);
}
BENCHMARK(BM_TextExtent);

// A spreadsheet's cells measured as it prints them: short texts, each one new.
void BM_TextExtentDistinct(benchmark::State& state)
{
    Surface s;
    HFONT f = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(s.dc, f);
    INT ends[32];
    SIZE sz;
    unsigned n = 0;
    for (auto _ : state) {
        const std::u16string cell = u"Item " + std::u16string(u"0123456789").substr(n % 7, 3) +
                                    std::u16string(1, char16_t(u'0' + n % 10)) + u"." +
                                    std::u16string(1, char16_t(u'0' + (n / 10) % 10)) + u"25";
        ++n;
        GetTextExtentExPoint(s.dc, cell.c_str(), int(cell.size()), -1, nullptr, ends, &sz);
        benchmark::DoNotOptimize(sz);
    }
    SelectObject(s.dc, old);
    DeleteObject(f);
}
BENCHMARK(BM_TextExtentDistinct);

// A printed spreadsheet page: 37 rows of 10 cell texts inside the page's clip, then the page's
// output to the PDF (a page an iteration).
void BM_PrintCellPage(benchmark::State& state)
{
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "qv_gdi_bench_cells.pdf";
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    const std::string narrow = out.string();
    const std::u16string path(narrow.begin(), narrow.end());
    DOCINFOW di{sizeof(DOCINFOW), u"cells", path.c_str(), nullptr, 0};
    if (!dc || StartDoc(dc, &di) <= 0) {
        state.SkipWithError("no print job");
        return;
    }
    HFONT f = CreateFont(-92, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    unsigned n = 0;
    for (auto _ : state) {
        StartPage(dc);
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, 300, 300, 4800, 6300);
        for (int row = 0; row < 37; ++row)
            for (int col = 0; col < 10; ++col) {
                ++n;
                const std::u16string cell = u"Item " + std::u16string(1, char16_t(u'0' + n % 10)) +
                                            std::u16string(1, char16_t(u'0' + (n / 10) % 10));
                TextOut(dc, 400 + col * 440, 400 + row * 150, cell.c_str(), int(cell.size()));
            }
        RestoreDC(dc, saved);
        EndPage(dc);
    }
    state.SetItemsProcessed(state.iterations() * 370);
    SelectObject(dc, old);
    DeleteObject(f);
    EndDoc(dc);
    DeleteDC(dc);
    std::filesystem::remove(out);
}
BENCHMARK(BM_PrintCellPage);

int CALLBACK CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return 1;
}

// A document's font checks: one face asked for by name again and again.
void BM_EnumFontsByName(benchmark::State& state)
{
    HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    const std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    for (auto _ : state) {
        int count = 0;
        EnumFontFamiliesEx(ic, &lf, CountFace, reinterpret_cast<LPARAM>(&count), 0);
        benchmark::DoNotOptimize(count);
    }
    DeleteDC(ic);
}
BENCHMARK(BM_EnumFontsByName);

void BM_TextOut(benchmark::State& state)
{
    Surface s;
    HFONT f = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(s.dc, f);
    SetBkMode(s.dc, TRANSPARENT);
    int y = 0;
    for (auto _ : state) {
        TextOut(s.dc, 10, y, kLine.c_str(), static_cast<int>(kLine.size()));
        y = (y + 18) % 700;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
    SelectObject(s.dc, old);
    DeleteObject(f);
}
BENCHMARK(BM_TextOut);

void BM_DrawTextWordBreak(benchmark::State& state)
{
    Surface s;
    HFONT f = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Times New Roman");
    HGDIOBJ old = SelectObject(s.dc, f);
    std::u16string para;
    for (int i = 0; i < 8; ++i)
        para += kLine + u" ";
    for (auto _ : state) {
        RECT r{0, 0, 300, 0};
        benchmark::DoNotOptimize(DrawText(s.dc, para.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(para.size()));
    SelectObject(s.dc, old);
    DeleteObject(f);
}
BENCHMARK(BM_DrawTextWordBreak);

void BM_BitBlt(benchmark::State& state)
{
    Surface src(512, 512), dst;
    DWORD rop = static_cast<DWORD>(state.range(0));
    for (auto _ : state)
        BitBlt(dst.dc, 0, 0, 512, 512, src.dc, 0, 0, rop);
    state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(BM_BitBlt)->Arg(SRCCOPY)->Arg(SRCAND)->Arg(SRCINVERT);

void BM_StretchBlt(benchmark::State& state)
{
    Surface src(256, 256), dst;
    SetStretchBltMode(dst.dc, static_cast<int>(state.range(0)));
    for (auto _ : state)
        StretchBlt(dst.dc, 0, 0, 1000, 700, src.dc, 0, 0, 256, 256, SRCCOPY);
    state.SetItemsProcessed(state.iterations() * 1000 * 700);
}
BENCHMARK(BM_StretchBlt)->Arg(COLORONCOLOR)->Arg(HALFTONE);

void BM_FillRect(benchmark::State& state)
{
    Surface s;
    HBRUSH b = CreateSolidBrush(RGB(10, 200, 30));
    RECT r{0, 0, 100, 20};
    for (auto _ : state)
        FillRect(s.dc, &r, b);
    DeleteObject(b);
}
BENCHMARK(BM_FillRect);

} // namespace

BENCHMARK_MAIN();
