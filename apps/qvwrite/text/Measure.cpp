// Measuring text in the shared information context, in 0.1 mm.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/formats/LineBreak.h"
#include "apps/qvwrite/text/LayoutState.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/Print.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

struct MeasureContext {
    HDC dc = nullptr;
    ~MeasureContext()
    {
        if (dc)
            DeleteDC(dc);
    }
};

MeasureContext& Shared()
{
    static MeasureContext context;
    return context;
}

} // namespace

namespace wlayout {

Justification& JustifyState()
{
    static Justification state;
    return state;
}

void ResetJustification() { JustifyState() = Justification{}; }

INT& AlignmentOffset()
{
    static INT offset = 0;
    return offset;
}

INT& FineMeasuring()
{
    static INT flag = 0;
    return flag;
}

INT& HeightsOnly()
{
    static INT flag = 0;
    return flag;
}

FineExtent& LastFineExtent()
{
    static FineExtent extent;
    return extent;
}

INT& LineBreaking()
{
    static INT flag = 0;
    return flag;
}

INT& AnchorLimit()
{
    static INT limit = -1;
    return limit;
}

INT& UndoReplayDepth()
{
    static INT depth = 0;
    return depth;
}

INT ScriptSpacingOption() { return CWOptions::Get().m_nAsianLatinSpacing; }

INT& MeasureMappingChanged()
{
    static INT depth = 0;
    return depth;
}

namespace {

// A font's ascent (with its leading) and descent.
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
};

// The metrics of the fonts measured in the shared measuring context: line breaking asks them
// of every span it measures, several times a line. Only that context's are kept, while its
// mapping is its own (another context's mapping may change between calls); a handle is never
// given out again, so an entry stays right for the context's life.
struct KnownMetrics {
    HDC dc = nullptr;
    std::unordered_map<HGDIOBJ, FontMetrics> fonts;
};

std::unordered_map<HGDIOBJ, FontMetrics>* KnownMetricsIn(HDC dc)
{
    if (!dc || dc != Shared().dc || MeasureMappingChanged())
        return nullptr;
    static KnownMetrics known;
    if (known.dc != dc) {
        known.fonts.clear();
        known.dc = dc;
    }
    return &known.fonts;
}

// The metrics of h in dc when they are known, without selecting it.
bool KnownMetricsOf(HDC dc, HGDIOBJ h, FontMetrics& m)
{
    auto* fonts = KnownMetricsIn(dc);
    if (!fonts)
        return false;
    const auto it = fonts->find(h);
    if (it == fonts->end())
        return false;
    m = it->second;
    return true;
}

// The metrics of h, which dc holds.
FontMetrics SelectedMetrics(HDC dc, HGDIOBJ h)
{
    FontMetrics m;
    if (KnownMetricsOf(dc, h, m))
        return m;
    TEXTMETRICW tm{};
    const BOOL measured = GetTextMetricsW(dc, &tm);
    m = FontMetrics{tm.tmAscent + tm.tmExternalLeading, std::abs(int(tm.tmDescent))};
    if (auto* fonts = KnownMetricsIn(dc); fonts && measured)
        fonts->emplace(h, m);
    return m;
}

HGDIOBJ RunFontHandle(GFontStyle& format)
{
    CFont* font = format.GetDisplayFont();
    HGDIOBJ h = font ? font->GetSafeHandle() : nullptr;
    return h ? h : GetStockObject(DEFAULT_GUI_FONT);
}

// The run's font metrics as SelectRunFont gives them; the font is selected into dc only where
// they had to be measured.
FontMetrics RunMetrics(HDC dc, GFontStyle& format)
{
    const HGDIOBJ h = RunFontHandle(format);
    FontMetrics m;
    if (KnownMetricsOf(dc, h, m))
        return m;
    SelectObject(dc, h);
    return SelectedMetrics(dc, h);
}

} // namespace

void SelectRunFont(HDC dc, GFontStyle& format, int* ascent, int* descent)
{
    const HGDIOBJ h = RunFontHandle(format);
    SelectObject(dc, h);
    if (ascent || descent) {
        const FontMetrics m = SelectedMetrics(dc, h);
        if (ascent)
            *ascent = m.ascent;
        if (descent)
            *descent = m.descent;
    }
}

namespace {

// The exact size, in tenths of 0.1 mm, that a size kept in whole 0.1 mm stands for: sizes are
// given in half points, each rounded (the file formats) or cut (the size box) to 0.1 mm, so 12 pt
// is 42 for 42.33. A size no half point gives stands for itself.
double ExactTenths(INT size)
{
    const double halfPoint = 254.0 / 144.0;
    const auto nearest = INT(double(size) / halfPoint + 0.5);
    for (INT half = std::max(1, nearest - 1); half <= nearest + 1; ++half) {
        const double exact = double(half) * halfPoint;
        if (INT(exact + 0.5) == size || INT(exact) == size)
            return exact * 10.0;
    }
    return double(size) * 10.0;
}

// A face's ascent (with its leading) and descent in ems, from its design units: measured in a
// font as high as its em has units, where nothing is rounded. Kept for each face and style.
struct DesignMetrics {
    double ascent = 0;
    double descent = 0;
};

const DesignMetrics* DesignMetricsOf(HDC dc, const LOGFONTW& font)
{
    static std::map<std::tuple<std::u16string, LONG, BYTE, BYTE>, std::optional<DesignMetrics>> known;
    const auto key = std::make_tuple(std::u16string(font.lfFaceName), font.lfWeight, font.lfItalic, font.lfCharSet);
    auto it = known.find(key);
    if (it == known.end()) {
        std::optional<DesignMetrics> found;
        OUTLINETEXTMETRICW otm{};
        const UINT need = GetOutlineTextMetricsW(dc, 0, nullptr);
        std::vector<BYTE> buffer(std::max<size_t>(need, sizeof otm));
        if (need && GetOutlineTextMetricsW(dc, UINT(buffer.size()), reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data())))
            std::memcpy(&otm, buffer.data(), sizeof otm);
        if (otm.otmEMSquare > 0 && otm.otmEMSquare <= 16384) {
            LOGFONTW unit = font;
            unit.lfHeight = -LONG(otm.otmEMSquare);
            unit.lfWidth = 0;
            HDC plain = CreateCompatibleDC(nullptr);
            HFONT f = CreateFontIndirectW(&unit);
            if (plain && f) {
                HGDIOBJ old = SelectObject(plain, f);
                TEXTMETRICW tm{};
                if (GetTextMetricsW(plain, &tm) && tm.tmHeight - tm.tmInternalLeading == LONG(otm.otmEMSquare)) {
                    const double em = double(otm.otmEMSquare);
                    found = DesignMetrics{double(tm.tmAscent + tm.tmExternalLeading) / em,
                                          double(std::abs(int(tm.tmDescent))) / em};
                }
                SelectObject(plain, old);
            }
            if (f)
                DeleteObject(f);
            if (plain)
                DeleteDC(plain);
        }
        it = known.emplace(key, found).first;
    }
    return it->second ? &*it->second : nullptr;
}

} // namespace

void FineRunMetrics(HDC dc, GFontStyle& format, int& ascent, int& descent, bool exactSize)
{
    CFont* big = format.GetMeasureFont();
    HGDIOBJ h = big ? big->GetSafeHandle() : nullptr;
    if (!h) {
        // No ten-times font: the whole units, ten times.
        SelectRunFont(dc, format, &ascent, &descent);
        ascent *= 10;
        descent *= 10;
        return;
    }
    FontMetrics m;
    bool selected = false;
    if (!KnownMetricsOf(dc, h, m)) {
        SelectObject(dc, h);
        selected = true;
        m = SelectedMetrics(dc, h);
    }
    ascent = m.ascent;
    descent = m.descent;
    // Word's files: from the face's own metrics at the exact size, as the widths are. 11 pt is
    // kept as 39 for 38.81, and its lines measured at 39 (each metric rounded there) stood 0.3
    // of a unit taller than Word's and LibreOffice's, 15 units over a page of 50 lines.
    // The face's metrics of the font measured last: a font's description never changes, and no
    // handle is given out twice.
    struct Described {
        HGDIOBJ font = nullptr;
        LONG height = 0;
        const DesignMetrics* design = nullptr;
    };
    static Described last;
    const DesignMetrics* design = nullptr;
    if (exactSize && format.m_nSize > 0 && format.m_nSize <= 100000) {
        if (last.font != h) {
            // The face's design metrics are read from the font dc holds.
            if (!selected)
                SelectObject(dc, h);
            LOGFONTW lf{};
            last = Described{h};
            if (GetObjectW(h, sizeof lf, &lf) == sizeof lf && lf.lfHeight < 0)
                last = Described{h, lf.lfHeight, DesignMetricsOf(dc, lf)};
        }
        design = last.design;
    }
    if (design) {
        const double em = double(-last.height) * ExactTenths(format.m_nSize) / (double(format.m_nSize) * 10.0);
        const int total = int(std::lround(em * (design->ascent + design->descent)));
        ascent = int(std::lround(em * design->ascent));
        descent = total - ascent;
    }
    SelectRunFont(dc, format);
}

int FineLength(int length)
{
    // Whole points, each rounded to 0.1 mm on the way in (10 pt is 35 for 35.28).
    const long long points = std::llround(double(length) * 72.0 / 254.0);
    if (points > 0 && std::llround(double(points) * 254.0 / 72.0) == length)
        return int(std::llround(double(points) * 2540.0 / 72.0));
    return length * 10;
}

namespace {

// FineExtents for a caller that knows the run's font metrics in dc (it has just selected the
// run's font) and may need the last extent alone: line breaking measures a line's text many
// times and looks only at its width.
bool FineExtentsOf(HDC dc, GFontStyle& format, const char16_t* text, int n, INT* extents, int extra, int breaks,
                   const int* knownHeight, bool lastOnly)
{
    if (GFontStyle::GetDrawingScale() == 10 || n <= 0 || format.m_nSize <= 0 || format.m_nSize > 100000)
        return false;
    CFont* big = format.GetMeasureFont();
    HGDIOBJ h = big ? big->GetSafeHandle() : nullptr;
    if (!h)
        return false;
    int height = 0;
    if (knownHeight) {
        height = *knownHeight;
    } else {
        const FontMetrics run = RunMetrics(dc, format);
        height = run.ascent + run.descent;
    }
    FontMetrics tall;
    if (KnownMetricsOf(dc, h, tall)) {
        if (tall.ascent + tall.descent >= 9 * height)
            SelectObject(dc, h);
    } else {
        SelectObject(dc, h);
        tall = SelectedMetrics(dc, h);
    }
    // A ten-times font the device cannot make that large (a title's on a printer) is not ten
    // times as high: the run's own font measures it.
    if (tall.ascent + tall.descent < 9 * height) {
        SelectRunFont(dc, format);
        return false;
    }
    // The ten-times font's extents scaled to the exact size; the justification is not scaled.
    const double scale = ExactTenths(format.m_nSize) / (double(format.m_nSize) * 10.0);
    const int scaledExtra = breaks > 0 ? int(std::lround(double(extra) / scale)) : 0;
    SetTextJustification(dc, scaledExtra, breaks > 0 ? breaks : 0);
    SIZE s{};
    GetTextExtentExPointW(dc, text, n, -1, nullptr, extents, &s);
    // Rounded half away from zero as std::lround does, without its call for every character
    // (a tenth of the line breaking): the difference from the truncated value is exact.
    for (int i = lastOnly ? n - 1 : 0; i < n; ++i) {
        const double x = double(extents[i]) * scale;
        const long long whole = static_cast<long long>(x);
        const double rest = x - double(whole);
        extents[i] = INT(rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole);
    }
    // The whole units' justification stays for the callers that measure in the run's own font
    // (unjustified, it is the one set already).
    if (const int wholeExtra = breaks > 0 ? extra / 10 : 0; wholeExtra != scaledExtra)
        SetTextJustification(dc, wholeExtra, breaks);
    SelectRunFont(dc, format);
    return true;
}

} // namespace

bool FineExtents(HDC dc, GFontStyle& format, const char16_t* text, int n, INT* extents, int extra, int breaks)
{
    return FineExtentsOf(dc, format, text, n, extents, extra, breaks, nullptr, false);
}

} // namespace wlayout

using namespace wlayout;

namespace {

// The information context of the default printer, else of the display.
HDC CreateMeasureDC()
{
    HDC dc = nullptr;
    CPrintDialog dialog(FALSE);
    if (dialog.GetDefaults()) {
        dc = CreateICW(dialog.GetDriverName().GetString(), dialog.GetDeviceName().GetString(), nullptr,
                       dialog.GetDevMode());
    }
    if (dialog.m_pd.hDevMode)
        GlobalFree(dialog.m_pd.hDevMode);
    if (dialog.m_pd.hDevNames)
        GlobalFree(dialog.m_pd.hDevNames);
    dialog.m_pd.hDevMode = dialog.m_pd.hDevNames = nullptr;
    if (!dc)
        dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    SetMapMode(dc, MM_LOMETRIC);
    SetTextJustification(dc, 0, 0);
    return dc;
}

bool IsBlank(char16_t c) { return c == u' '; }

} // namespace

HDC CTextBody::GetMeasureDC(BOOL renew)
{
    MeasureContext& m = Shared();
    if (!renew && m.dc)
        return m.dc;
    if (renew && m.dc) {
        // A new default printer of a raster-display kind keeps the context.
        CPrintDialog dialog(FALSE);
        if (dialog.GetDefaults()) {
            HDC probe = CreateDCW(dialog.GetDriverName().GetString(), dialog.GetDeviceName().GetString(), nullptr,
                                  dialog.GetDevMode());
            const int technology = probe ? GetDeviceCaps(probe, TECHNOLOGY) : 0;
            if (probe)
                DeleteDC(probe);
            if (dialog.m_pd.hDevMode)
                GlobalFree(dialog.m_pd.hDevMode);
            if (dialog.m_pd.hDevNames)
                GlobalFree(dialog.m_pd.hDevNames);
            dialog.m_pd.hDevMode = dialog.m_pd.hDevNames = nullptr;
            if (technology & 4)
                return m.dc;
        }
        DeleteDC(m.dc);
        m.dc = nullptr;
    }
    m.dc = CreateMeasureDC();
    return m.dc;
}

int CTextBody::LastTabBefore(int pos, int lower) const
{
    for (int i = tabs.GetCount() - 1; i >= 0; --i)
        if (tabs[i].pos < pos) {
            return tabs[i].pos >= lower ? tabs[i].pos : lower;
        }
    return lower;
}

long long& CTextBody::LayoutUnitsForTesting()
{
    static long long units = 0;
    return units;
}

SIZE CTextBody::MeasureSpan(int start, int end, BOOL trailing, int* ascent, HDC dc, int tabBoundary,
                            int* textHeight)
{
    const int last = GetTextLength() - 3;
    end = std::min(end, last);
    if (start > last)
        start = end = last;
    start = std::max(start, 0);
    if (ascent)
        *ascent = 0;
    if (!dc)
        dc = GetMeasureDC(FALSE);
    // Word's files stand their lines as Word does, at the sizes their whole ones stand for.
    const bool exactHeights = document && document->ownHeaderHeights;
    auto pilcrow = [&](int at) {
        GFontStyle& f = const_cast<GFontStyle&>(GetFontStyleAt(at));
        int asc = 0, desc = 0;
        SelectRunFont(dc, f, &asc, &desc);
        // An empty line stands as high as a line of text in its mark's font, leading included
        // (the mark itself takes no width).
        SIZE s{0, asc + desc};
        if (FineMeasuring()) {
            int fineAscent = 0, fineDescent = 0;
            FineRunMetrics(dc, f, fineAscent, fineDescent, exactHeights);
            LastFineExtent() = FineExtent{fineAscent + fineDescent, fineAscent + fineDescent};
        }
        return std::pair<SIZE, int>{s, asc};
    };
    if (FineMeasuring())
        LastFineExtent() = FineExtent{};
    if (start >= end || (end == start + 1 && (text[start] == 8 || text[start] == 12 || text[start] == 13))) {
        auto [s, asc] = pilcrow(start);
        if (ascent)
            *ascent = asc;
        if (textHeight)
            *textHeight = s.cy;
        return SIZE{0, s.cy};
    }
    // The line piece that holds start: its text start and its left edge.
    const int line = FindLineAt(start);
    const int indent = GetLineIndent(-1, line);
    int pieceStart = lines[line].start, pieceLeft = indent;
    if (const SegmentTable* segs = lines[line].segments) {
        for (int k = segs->GetCount() - 1; k >= 0; --k) {
            const LineSegment& s = (*segs)[k];
            if (s.end != -1 && s.end <= start) {
                pieceStart = s.end;
                pieceLeft = std::max(indent, s.x + s.width);
                if (k == 0)
                    pieceLeft = indent;
                break;
            }
        }
    }
    if (pieceStart < start) {
        // Tabs resolve from the piece's start.
        int asc = 0;
        const SIZE whole = MeasureSpan(pieceStart, end, trailing, &asc, dc, start, textHeight);
        const SIZE before = MeasureSpan(pieceStart, start, TRUE, nullptr, dc, -1);
        if (ascent)
            *ascent = asc;
        return SIZE{whole.cx - before.cx, whole.cy};
    }
    if (end > start && text[end - 1] == 8)
        --end;
    if (end > start && text[end - 1] == 12)
        --end;
    if (!trailing)
        while (end > start && IsBlank(text[end - 1]))
            --end;
    const GParaStyle& para = GetParaFormatAt(start);
    const bool tabsFromStops = para.m_nAlign == 1 || para.m_nAlign == 4 || para.m_nAlign == 0;
    const Justification& just = JustifyState();
    const int scale = GFontStyle::GetDrawingScale() == 10 ? 10 : 1;
    bool justified = false;
    int width = 0, maxAscent = 0, maxDescent = 0, fontAscent = 0, fontDescent = 0;
    const bool fine = FineMeasuring() != 0;
    const bool heightsOnly = HeightsOnly() != 0;
    int fineMaxAscent = 0, fineMaxDescent = 0, fineFontAscent = 0, fineFontDescent = 0;
    // A field that measures nothing (a form field's mark) is measured as if it were not there.
    auto takesNoRoom = [&](int k) {
        GField* field = GetFieldAt(k);
        if (!field || field->m_nKind == GField::Table || field->m_nKind == GField::Anchor ||
            field->m_nKind == GField::Image || field->m_nKind == GField::Ole)
            return false;
        SIZE size{};
        int fieldAscent = 0;
        field->Measure(size, dc, fieldAscent, 0);
        return size.cx == 0 && size.cy == 0;
    };
    // Where such a field ends a run, the text on both sides rounds as one piece: each side
    // rounded to whole units alone made the line a unit wider or narrower than without the
    // mark, and moved its words. Exact tenths of the chained text, and the whole units counted.
    long long chainTenths = 0;
    int chainWhole = 0;
    // The last span was such a field after chained text; the last span was text measured so.
    bool chainOpen = false, lastFine = false;
    int p = start;
    while (p < end) {
        const int run = FindCharRunAt(p);
        GFontStyle& f = const_cast<GFontStyle&>(GetRunFontStyle(run));
        int q = std::min(end, charRuns[run + 1].start);
        if (tabBoundary > p && tabBoundary < q)
            q = tabBoundary;
        const char16_t c = text[p];
        // A script change inside the span is a boundary of its own.
        const int script = FindScriptRunAt(p);
        if (script >= 0 && script + 1 < scriptRuns.GetCount() && scriptRuns[script + 1].start > p &&
            scriptRuns[script + 1].start < q)
            q = scriptRuns[script + 1].start;
        bool marksInside = false;
        if (c == 1 || c == 9 || c == 13) {
            q = p + 1;
        } else {
            for (int k = p; k < q; ++k) {
                // Text goes on over a field that takes no room, measured as if it were not there.
                if (text[k] == 1 && takesNoRoom(k)) {
                    marksInside = true;
                    continue;
                }
                if (text[k] == 1 || text[k] == 9 || text[k] == 13) {
                    q = k;
                    break;
                }
            }
        }
        if (p == just.start && just.start >= 0) {
            SetTextJustification(dc, scale * just.extra, just.breaks);
            justified = true;
        }
        int asc = 0, desc = 0;
        // Text is measured in the run's ten-times font, which the measuring selects: the run's
        // own is selected only for what is measured in it.
        const bool plainText = c != 1 && c != 9 && c != 13;
        if (plainText) {
            const FontMetrics m = RunMetrics(dc, f);
            asc = m.ascent;
            desc = m.descent;
        } else {
            SelectRunFont(dc, f, &asc, &desc);
        }
        int runAscent = asc, runDescent = desc;
        int fineAscent = asc * 10, fineDescent = desc * 10;
        if (fine)
            FineRunMetrics(dc, f, fineAscent, fineDescent, exactHeights);
        int fineRunAscent = fineAscent, fineRunDescent = fineDescent;
        int w = 0;
        bool fineText = false, noRoom = false;
        if (c == 9) {
            const int t = FindTabIndexAt(p);
            const TabRecord tab = t >= 0 ? tabs[t] : TabRecord{p, 0, 100};
            if (tabsFromStops && t >= 0 && tab.x >= 0)
                width = tab.x - pieceLeft;
            w = std::abs(tab.width);
        } else if (c == 13) {
            SIZE s{};
            GetTextExtentPoint32W(dc, u"\u00B6", 1, &s);
            w = s.cx;
        } else if (c == 1) {
            if (GField* field = GetFieldAt(p)) {
                SIZE s{};
                int fieldAscent = 0;
                field->Measure(s, dc, fieldAscent, field->m_nKind == GField::PageNum ? measurePage : 0);
                w = s.cx;
                // A picture or object stands on the line in its run's font, which alone gives
                // the line's text height; a field's text is text of its own size.
                const bool object = field->m_nKind == GField::Anchor || field->m_nKind == GField::Image ||
                                    field->m_nKind == GField::Ole;
                noRoom = s.cx == 0 && s.cy == 0 && !object && field->m_nKind != GField::Table;
                if (field->m_nKind == GField::Table || object) {
                    // A table is as high as its rows, and a picture or object as its own
                    // extent on the baseline, whatever its run's font: a line of pictures
                    // only keeps no room below them for a font's descent.
                    asc = fieldAscent;
                    desc = std::max(0, int(s.cy) - fieldAscent);
                    fineAscent = asc * 10;
                    fineDescent = desc * 10;
                } else {
                    // An object's whole units count as they are; the font's exact metrics where
                    // they are the taller.
                    if (fieldAscent > asc)
                        fineAscent = fieldAscent * 10;
                    if (int(s.cy) - fieldAscent > desc)
                        fineDescent = (int(s.cy) - fieldAscent) * 10;
                    asc = std::max(asc, fieldAscent);
                    desc = std::max(desc, int(s.cy) - fieldAscent);
                }
                if (!object) {
                    runAscent = asc;
                    runDescent = desc;
                    fineRunAscent = fineAscent;
                    fineRunDescent = fineDescent;
                }
            }
        } else if (heightsOnly) {
            // The run's own font stays selected, as measuring its text leaves it (the exact
            // metrics selected it already).
            if (!fine)
                SelectRunFont(dc, f);
        } else {
            SIZE s{};
            // Kept from span to span: line breaking measures a line's text many times.
            static std::vector<INT> exact;
            static std::u16string joined;
            const char16_t* source = &text[p];
            int n = q - p;
            if (marksInside) {
                joined.clear();
                for (int k = p; k < q; ++k)
                    if (text[k] != 1)
                        joined.push_back(text[k]);
                source = joined.data();
                n = int(joined.size());
            }
            exact.resize(size_t(n));
            const int height = runAscent + runDescent;
            static std::u16string capitals;
            const char16_t* shown = f.ShownText(source, n, capitals);
            if (FineExtentsOf(dc, f, shown, n, exact.data(), justified ? 10 * just.extra : 0,
                              justified ? just.breaks : 0, &height, true)) {
                if (!chainOpen)
                    chainTenths = chainWhole = 0;
                chainTenths += exact.back();
                const int whole = int((chainTenths + 5) / 10);
                w = whole - chainWhole;
                chainWhole = whole;
                fineText = true;
            } else {
                SelectRunFont(dc, f);
                GetTextExtentPoint32W(dc, shown, n, &s);
                w = s.cx;
            }
            LayoutUnitsForTesting() += q - p;
            // A hyphenation point at the span's end shows a hyphen when the line breaks there.
            if (q == end && end > 0 && (hyphenFlags[end - 1] & 2) &&
                (LineBreaking() || (FindLineAt(end) < lines.GetCount() && lines[FindLineAt(end)].start == end &&
                                    end != lines[line].start))) {
                SIZE h{}, n{};
                GetTextExtentPoint32W(dc, u"-", 1, &h);
                GetTextExtentPoint32W(dc, &text[end], 1, &n);
                w += h.cx + n.cx;
            }
        }
        chainOpen = noRoom && (lastFine || chainOpen);
        lastFine = fineText;
        if (IsScriptBoundaryInWord(q, *this))
            w += f.m_nSize * ScriptSpacingOption() / 200;
        width += w;
        if (tabBoundary < 0 || p >= tabBoundary || q == end) {
            maxAscent = std::max(maxAscent, asc);
            maxDescent = std::max(maxDescent, desc);
            fontAscent = std::max(fontAscent, runAscent);
            fontDescent = std::max(fontDescent, runDescent);
            fineMaxAscent = std::max(fineMaxAscent, fineAscent);
            fineMaxDescent = std::max(fineMaxDescent, fineDescent);
            fineFontAscent = std::max(fineFontAscent, fineRunAscent);
            fineFontDescent = std::max(fineFontDescent, fineRunDescent);
        }
        p = q;
    }
    if (fine)
        LastFineExtent() = FineExtent{fineMaxAscent + fineMaxDescent, fineFontAscent + fineFontDescent};
    if (justified)
        SetTextJustification(dc, 0, 0);
    if (ascent)
        *ascent = maxAscent;
    if (textHeight)
        *textHeight = fontAscent + fontDescent;
    return SIZE{width, maxAscent + maxDescent};
}

SIZE CTextBody::MeasureRange(int start, int end, BOOL trailing, int* ascent, HDC dc)
{
    AlignmentOffset() = 0;
    if (!dc)
        dc = GetMeasureDC(FALSE);
    const int last = GetTextLength() - 3;
    start = std::clamp(start, 0, last);
    end = std::clamp(end, 0, last + 1);
    if (end < start || (end == start + 1 && text[start] == 13)) {
        const int line = FindLineAt(start);
        GFontStyle& f = const_cast<GFontStyle&>(GetFontStyleAt(start));
        int asc = 0;
        SelectRunFont(dc, f, &asc);
        SIZE s{};
        GetTextExtentPoint32W(dc, u"\u00B6", 1, &s);
        if (ascent)
            *ascent = asc;
        return SIZE{text[lines[line].start] == 13 ? s.cx : 0, s.cy};
    }
    const int a = FindLineAt(start);
    const int b = FindLineAt(std::max(start, end - 1));
    if (a != b) {
        SIZE total{};
        for (int l = a; l <= b; ++l) {
            const int from = l == a ? start : lines[l].start;
            const int to = l == b ? end : lines[l + 1].start;
            int asc = 0;
            const SIZE s = MeasureRange(from, to, trailing, &asc, dc);
            if (l == a && ascent)
                *ascent = asc;
            total.cx = std::max(total.cx, s.cx);
            total.cy += s.cy;
        }
        return total;
    }
    // The line's end characters take no width.
    int to = end;
    const int lineEnd = lines[a + 1].start;
    if (to == lineEnd && to > start && (text[to - 1] == 13 || text[to - 1] == 10 || text[to - 1] == 12 || text[to - 1] == 8))
        while (to > start && (text[to - 1] == 13 || text[to - 1] == 10 || text[to - 1] == 12 || text[to - 1] == 8))
            --to;
    const GParaStyle& para = GetParaStyle(FindParagraphOfLine(a));
    const SegmentTable* segs = lines[a].segments;
    const bool plain = !segs || segs->GetCount() == 0 || (segs->GetCount() == 1 && (*segs)[0].x == 0);
    if (para.m_nAlign <= 1 && plain) {
        const SIZE s = MeasureSpan(start, to, trailing, ascent, GetMeasureDC(FALSE), -1);
        return SIZE{s.cx + (segs && segs->GetCount() ? (*segs)[0].width : 0), s.cy};
    }
    if (start != lines[a].start)
        return MeasureSpan(start, to, trailing, ascent, dc, -1);
    // The range begins the line: the piece it falls into, by the paragraph's alignment.
    const int indent = GetLineIndent(-1, a);
    const int right = GetLineColumnWidth(a) - para.m_nRightIndent.value;
    int pieceStart = lines[a].start, pieceLeft = indent, pieceRight = right, pieceEnd = lineEnd;
    if (segs) {
        for (int k = segs->GetCount() - 1; k >= 0; --k) {
            const LineSegment& s = (*segs)[k];
            if (s.end == -1 || s.end > start)
                continue;
            pieceStart = s.end;
            pieceLeft = k == 0 ? indent : std::max(indent, s.x + s.width);
            if (pieceLeft > right || (k > 0 && s.x + s.width < indent))
                pieceLeft = indent;
            pieceRight = k + 1 < segs->GetCount() ? std::min(right, (*segs)[k + 1].x) : right;
            pieceEnd = k + 1 < segs->GetCount() && (*segs)[k + 1].end != -1 ? (*segs)[k + 1].end : lineEnd;
            break;
        }
    }
    int trimmedEnd = pieceEnd;
    while (trimmedEnd > pieceStart && (text[trimmedEnd - 1] == 13 || text[trimmedEnd - 1] == 10 ||
                                       text[trimmedEnd - 1] == 12 || text[trimmedEnd - 1] == 8))
        --trimmedEnd;
    const int free = pieceRight - pieceLeft;
    switch (para.m_nAlign) {
    case 2:
    case 3: {
        const SIZE s = MeasureSpan(pieceStart, to, trailing, ascent, dc, -1);
        const SIZE all = MeasureSpan(pieceStart, trimmedEnd, FALSE, nullptr, dc, -1);
        const int offset = para.m_nAlign == 2 ? (free - all.cx) / 2 : free - all.cx;
        AlignmentOffset() = offset;
        return SIZE{s.cx + offset, s.cy};
    }
    case 4: {
        const int place = GetLinePlace(a) & 0xFF;
        if (place == 4 || place == 5) {
            const SIZE s = MeasureSpan(pieceStart, to, TRUE, ascent, dc, -1);
            return SIZE{s.cx + pieceLeft - indent, s.cy};
        }
        if (to >= trimmedEnd) {
            int asc = 0;
            const SIZE s = MeasureSpan(pieceStart, to, TRUE, &asc, dc, -1);
            if (ascent)
                *ascent = asc;
            return SIZE{free, s.cy};
        }
        const int T = LastTabBefore(trimmedEnd, pieceStart);
        const SIZE before = MeasureSpan(pieceStart, std::min(to, T), TRUE, ascent, dc, -1);
        if (to <= T)
            return before;
        const int blanks = CountInnerSpaces(T, trimmedEnd);
        const SIZE tail = MeasureSpan(T, trimmedEnd, FALSE, nullptr, dc, -1);
        if (blanks)
            JustifyState() = Justification{T, blanks, std::max(0, free - before.cx - tail.cx)};
        const SIZE part = MeasureSpan(T, to, TRUE, nullptr, dc, -1);
        ResetJustification();
        return SIZE{before.cx + part.cx, std::max(before.cy, part.cy)};
    }
    default: {
        const SIZE s = MeasureSpan(pieceStart, to, trailing, ascent, dc, -1);
        return SIZE{s.cx + pieceLeft - indent, s.cy};
    }
    }
    return SIZE{};
}
