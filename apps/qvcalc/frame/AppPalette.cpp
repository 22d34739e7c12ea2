#include "apps/qvcalc/frame/AppPalette.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kEntries = 56;

// Entries 16 to 55, row by row as the colour popup shows them.
constexpr std::array<DWORD, 40> kSwatches = {
    0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,
    0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,
    0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x999999,
    0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,
    0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF,
};

// Positions of the stock palette that give entries 0 to 15.
constexpr std::array<int, 16> kStockPositions = {0, 1, 2, 3, 4, 5, 6, 12, 7, 13, 14, 15, 16, 17, 18, 19};

struct Palettes {
    HPALETTE colour = nullptr;
    HPALETTE grey = nullptr;
    HPALETTE current = nullptr;
    // The palettes' entries, which never change once built: every cell's format compares and
    // copies colours through them (a million times in a large read), without the GDI's lookup.
    std::array<COLORREF, kEntries> colourEntries{};
    std::array<COLORREF, kEntries> greyEntries{};
};

Palettes& palettes()
{
    static Palettes p;
    return p;
}

HPALETTE makePalette(const std::array<COLORREF, kEntries>& colours)
{
    // LOGPALETTE declares one entry; the rest follow it in the same block.
    alignas(LOGPALETTE) std::array<BYTE, sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (kEntries - 1)> block{};
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = kEntries;
    PALETTEENTRY* entries = lp->palPalEntry;
    for (int i = 0; i < kEntries; ++i)
        entries[i] = PALETTEENTRY{GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i]), 0};
    return CreatePalette(lp);
}

void ensureBuilt()
{
    if (!palettes().current)
        BuildAppPalettes();
}

} // namespace

void BuildAppPalettes()
{
    Palettes& p = palettes();
    if (p.current)
        return;
    std::array<COLORREF, kEntries> colours{};
    auto stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    for (size_t i = 0; i < kStockPositions.size(); ++i) {
        PALETTEENTRY e{};
        if (GetPaletteEntries(stock, UINT(kStockPositions[i]), 1, &e) == 1)
            colours[i] = RGB(e.peRed, e.peGreen, e.peBlue);
        else
            colours[i] = GetSysColor(COLOR_WINDOWTEXT);
    }
    for (size_t i = 0; i < kSwatches.size(); ++i) {
        DWORD v = kSwatches[i];
        colours[16 + i] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    std::array<COLORREF, kEntries> greys{};
    for (int i = 0; i < kEntries; ++i)
        greys[i] = GreyOfRGB(colours[i]);
    p.grey = makePalette(greys);
    p.colour = makePalette(colours);
    p.colourEntries = colours;
    p.greyEntries = greys;
    p.current = p.colour;
}

void SelectAppPalette(bool colour)
{
    ensureBuilt();
    palettes().current = colour ? palettes().colour : palettes().grey;
}

HPALETTE GetAppPalette(bool colour)
{
    ensureBuilt();
    return colour ? palettes().colour : palettes().grey;
}

HPALETTE GetCurrentAppPalette()
{
    ensureBuilt();
    return palettes().current;
}

static COLORREF entryOf(HPALETTE pal, UINT index)
{
    PALETTEENTRY e{};
    GetPaletteEntries(pal, index, 1, &e);
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

namespace {

// The remembered entries of one of the two palettes; null for any other.
const std::array<COLORREF, kEntries>* entriesOf(HPALETTE pal)
{
    const Palettes& p = palettes();
    return pal == p.colour ? &p.colourEntries : pal == p.grey ? &p.greyEntries : nullptr;
}

COLORREF entryAt(HPALETTE pal, UINT index)
{
    const auto* entries = entriesOf(pal);
    return entries && index < entries->size() ? (*entries)[index] : entryOf(pal, index);
}

thread_local long t_searches = 0;

// As GetNearestPaletteIndex: the first entry at the least distance.
UINT nearestIn(HPALETTE pal, COLORREF colour, UINT count = kEntries)
{
    ++t_searches;
    const auto* entries = entriesOf(pal);
    if (!entries)
        return GetNearestPaletteIndex(pal, colour);
    UINT best = 0;
    long bestD = -1;
    for (UINT i = 0; i < std::min<UINT>(count, UINT(entries->size())); ++i) {
        const COLORREF e = (*entries)[i];
        const long dr = long(GetRValue(e)) - GetRValue(colour), dg = long(GetGValue(e)) - GetGValue(colour),
                   db = long(GetBValue(e)) - GetBValue(colour);
        const long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

} // namespace

COLORREF PaletteIndexToRGB(int index)
{
    return entryAt(GetCurrentAppPalette(), UINT(WORD(index)));
}

COLORREF ColourPaletteIndexToRGB(int index)
{
    return entryAt(GetAppPalette(true), UINT(BYTE(index)));
}

BYTE NearestAppPaletteIndex(COLORREF colour)
{
    return BYTE(nearestIn(GetCurrentAppPalette(), colour));
}

BYTE NearestAppBorderColourIndex(COLORREF colour)
{
    return BYTE(nearestIn(GetCurrentAppPalette(), colour, 32));
}

BYTE NearestAppPaletteEntry(BYTE index)
{
    thread_local HPALETTE palette = nullptr;
    thread_local std::array<short, 256> nearest{};
    if (HPALETTE current = GetCurrentAppPalette(); current != palette) {
        palette = current;
        nearest.fill(-1);
    }
    if (nearest[index] < 0)
        nearest[index] = NearestAppPaletteIndex(PaletteIndexToRGB(index));
    return BYTE(nearest[index]);
}

long AppPaletteSearchesForTesting()
{
    return t_searches;
}

BYTE NearestPaletteIndexOf(int which, COLORREF colour)
{
    HPALETTE pal = which == 1 ? GetAppPalette(true) : which == 2 ? GetAppPalette(false) : GetCurrentAppPalette();
    return BYTE(nearestIn(pal, colour));
}

COLORREF GreyOfComponents(int red, int green, int blue)
{
    double g = 0.212671 * red + 0.71516 * green + 0.072169 * blue;
    int v = std::min(255, int(g));
    return RGB(v, v, v);
}

COLORREF GreyOfRGB(COLORREF colour)
{
    return GreyOfComponents(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
