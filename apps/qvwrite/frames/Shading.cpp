/*
 * Turns a shading value into a GDI brush and fills rectangles with it. DrawShading finds the
 * nearest preset row, whose index picks a pattern bitmap in CreateShadingBrush; without a bitmap,
 * or when printing to PDF, a solid mixed colour takes its place. The bitmaps are shared by the
 * process and appear only after LoadShadingPatternBitmaps has run.
 */
#include "apps/qvwrite/frames/Shading.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/UserResource.h"

#include <cstdlib>

namespace {

int g_pdfAnswer = -1;
HBITMAP g_patterns[11] = {};
bool g_patternsLoaded = false;

bool PrintingToPdf()
{
    if (g_pdfAnswer >= 0)
        return g_pdfAnswer != 0;
    // An application object of another type, or none, counts as not printing to PDF.
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    return app && app->IsPrintingToPDF();
}

int HatchOf(int kind)
{
    static constexpr int hatches[6] = {HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS, HS_FDIAGONAL, HS_HORIZONTAL, HS_VERTICAL};
    return kind >= 2 && kind <= 7 ? hatches[kind - 2] : -1;
}

} // namespace

WShading* ShadingPresets()
{
    static WShading presets[kShadingPresetCount];
    // The static initialiser fills the rows on the first call only, so changes made later through
    // the returned pointer last.
    static const bool filled = [] {
        static constexpr INT percents[kShadingPresetCount] = {0, 100, 5, 10, 20, 25, 30, 40, 50, 60,
                                                              70, 80, 90, 100, 100, 100, 100, 100, 100};
        // Rows 0 to 12 are percentages of kind 1; rows 13 to 18 get the hatch kinds 2 to 7.
        for (int i = 0; i < kShadingPresetCount; ++i)
            presets[i] = WShading{RGB(255, 255, 255), RGB(192, 192, 192), percents[i], i < 13 ? 1 : i - 11};
        return true;
    }();
    (void)filled;
    return presets;
}

int FindShadingPresetIndex(int percent, int kind)
{
    const WShading* rows = ShadingPresets();
    int best = 0, distance = 1000;
    for (int i = 0; i < kShadingPresetCount; ++i) {
        if (rows[i].kind != kind)
            continue;
        const int d = std::abs(percent - rows[i].percent);
        // The strict comparison keeps the earlier row on a tie: 15 % of kind 1 lies 5 from both
        // rows 3 and 4 and gives row 3.
        if (d < distance) {
            distance = d;
            best = i;
        }
    }
    return best;
}

COLORREF MixShadingColour(const WShading& s)
{
    if (s.kind == 0 || (s.kind == 1 && s.percent == 0))
        return CLR_INVALID;
    if (s.kind != 1)
        return s.background;
    const int p = s.percent;
    // For 25 % of 192 on 255 this gives (255 * 75 + 192 * 25) / 100 = 239, with the fraction
    // dropped.
    auto mix = [p](int b, int f) { return (b * (100 - p) + f * p) / 100; };
    return RGB(mix(GetRValue(s.background), GetRValue(s.foreground)), mix(GetGValue(s.background), GetGValue(s.foreground)),
               mix(GetBValue(s.background), GetBValue(s.foreground)));
}

HBRUSH CreateShadingBrush(const WShading& s, int patternIndex)
{
    if (s.percent == 0)
        return ::CreateSolidBrush(CWOptions::Get().m_colours[0]);
    if (s.percent == 100) {
        if (s.kind == 1 || s.kind == -1)
            return ::CreateSolidBrush(s.foreground);
        if (HatchOf(s.kind) < 0)
            return nullptr;
        if (PrintingToPdf())
            return ::CreateSolidBrush(s.background);
        return ::CreateHatchBrush(HatchOf(s.kind), s.foreground);
    }
    // Rows 0 and 1 need no pattern, so row 2 (5 %) uses bitmap 0 and row 12 (90 %) bitmap 10.
    // Higher rows fall through to the mixed colour.
    const int pattern = patternIndex - 2 < 0 ? 0 : patternIndex - 2;
    if (PrintingToPdf() || pattern > 10 || g_patterns[pattern] == nullptr) {
        const COLORREF mixed = MixShadingColour(s);
        return mixed == CLR_INVALID ? nullptr : ::CreateSolidBrush(mixed);
    }
    return ::CreatePatternBrush(g_patterns[pattern]);
}

void DrawShading(const RECT& rect, const WShading& s, CDC* pDC)
{
    if (s.kind == 0 || pDC == nullptr)
        return;
    HBRUSH brush = CreateShadingBrush(s, FindShadingPresetIndex(s.percent, s.kind));
    if (!brush)
        return;
    // Monochrome pattern brushes take both colours from the DC, and hatch brushes their
    // background, so these must be set before the fill.
    const COLORREF oldBack = pDC->SetBkColor(s.background);
    const COLORREF oldText = pDC->SetTextColor(s.foreground);
    ::FillRect(pDC->GetSafeHdc(), &rect, brush);
    pDC->SetBkColor(oldBack);
    pDC->SetTextColor(oldText);
    ::DeleteObject(brush);
}

void LoadShadingPatternBitmaps()
{
    if (g_patternsLoaded)
        return;
    // Set before loading, so a missing bitmap is not looked for again at each call.
    g_patternsLoaded = true;
    for (int i = 0; i < 11; ++i) {
        LPCTSTR name = MAKEINTRESOURCEW(14218 + i);
        if (HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP))
            g_patterns[i] = ::LoadBitmapW(module, name);
    }
}

void FreeShadingPatternBitmaps()
{
    for (HBITMAP& pattern : g_patterns) {
        if (pattern)
            ::DeleteObject(pattern);
        // A null entry sends CreateShadingBrush to the mixed colour instead of a deleted handle.
        pattern = nullptr;
    }
    g_patternsLoaded = false;
}

void SetPrintingToPdfForTesting(int answer) { g_pdfAnswer = answer; }
