/*
 * Keeps two sets of process-wide objects behind file-local globals: the GDI brushes and bitmaps in
 * one CSGridBrushes, and a table of cell decorators. The create functions fill them, the getters
 * hand out plain pointers without giving up ownership, and the delete functions free them and set
 * the globals back to null. A pointer from a getter is therefore good only until the next delete
 * or, for the brushes, the next create. Decorators are looked up by kind and pass their painting
 * on to the CSPaint functions.
 */
#include "apps/qvcalc/frame/GridResources.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"


namespace {

// Deleted by the exit, never by static destruction, when the graphics layer may be gone.
CSGridBrushes* g_brushes = nullptr;

// Each pattern's eight rows (bit 7 the left column); a set bit shows the DC's background colour.
constexpr BYTE kChecker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
// Matched to CSGridBrushes::PatternIds by position, so both arrays must keep the same order and
// length: entry 8 serves id 10013.
constexpr BYTE kPatterns[10][8] = {
    {0x1B, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B}, // 10001: columns 3, 4, 6, 7
    {0, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF},             // 10002: rows 3, 4, 6, 7
    {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}, // 10003: the right half
    {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},             // 10004: the bottom four rows
    {0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03}, // 10005: the two right columns
    {0, 0, 0, 0, 0, 0, 0xFF, 0xFF},                   // 10006: the two bottom rows
    {kChecker[0], kChecker[1], kChecker[2], kChecker[3], kChecker[4], kChecker[5], kChecker[6], kChecker[7]},
    {0, 0, 0, 0, 0, 0, 0, 0}, // 10008: solid
    {kChecker[0], kChecker[1], kChecker[2], kChecker[3], kChecker[4], kChecker[5], kChecker[6], kChecker[7]},
    {kChecker[0], kChecker[1], kChecker[2], kChecker[3], kChecker[4], kChecker[5], kChecker[6], kChecker[7]},
};

HBITMAP PatternBitmap(size_t index)
{
    HINSTANCE resources = AfxGetResourceHandle();
    if (HBITMAP loaded = resources ? LoadBitmapW(resources, MAKEINTRESOURCEW(CSGridBrushes::PatternIds[index])) : nullptr)
        return loaded;
    // Monochrome rows are word aligned.
    BYTE rows[16] = {};
    // Each row takes two bytes, so row r goes to byte 2 * r and the byte after it stays zero: row
    // 3 lands in byte 6.
    for (int r = 0; r < 8; ++r)
        rows[2 * r] = kPatterns[index][r];
    return CreateBitmap(8, 8, 1, 1, rows);
}

class CSFormulaMarkDecorator final : public CSCellDecorator {
public:
    // The number is also this decorator's slot in g_decorators and the key by which the base class
    // finds its placement.
    int GetKind() const override { return 0; }
    void Paint(HDC dc, const RECT& cell, bool printing) const override { CSPaintFormulaMark(dc, cell, printing); }
};

class CSCommentMarkDecorator final : public CSCellDecorator {
public:
    int GetKind() const override { return 1; }
    void Paint(HDC dc, const RECT& cell, bool printing) const override { CSPaintCommentMark(dc, cell, printing); }
};

class CSFilterDecorator final : public CSCellDecorator {
public:
    int GetKind() const override { return 2; }
    void Paint(HDC dc, const RECT& cell, bool printing) const override { CSPaintFilterDecorator(dc, cell, printing); }
};

class CSPivotFilterDecorator final : public CSCellDecorator {
public:
    int GetKind() const override { return 3; }
    void Paint(HDC dc, const RECT& cell, bool printing) const override
    {
        CSPaintPivotFilterDecorator(dc, cell, printing);
    }
};

// Plain pointers: the application object, static too, deletes them in its destructor, which may
// run after this file's statics are gone.
std::array<CSCellDecorator*, 4> g_decorators{};

} // namespace

void CreateGridBrushes()
{
    // The former set goes first, so a pointer taken from GetGridBrushes earlier must not be used
    // past this call. System colours are read once here; a later change of them shows only after
    // another creation.
    DeleteGridBrushes();
    auto* set = new CSGridBrushes;
    for (size_t i = 0; i < set->bitmaps.size(); ++i) {
        set->bitmaps[i] = PatternBitmap(i);
        // A bitmap that could not be made leaves a null brush in its slot, so the slots keep
        // matching PatternIds.
        set->patterns[i] = set->bitmaps[i] ? CreatePatternBrush(set->bitmaps[i]) : nullptr;
    }
    const COLORREF hatch = PaletteIndexToRGB(7);
    set->lockedHatch = CreateHatchBrush(HS_BDIAGONAL, hatch);
    set->hiddenHatch = CreateHatchBrush(HS_FDIAGONAL, hatch);
    set->lockedHiddenHatch = CreateHatchBrush(HS_DIAGCROSS, hatch);
    set->face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    set->highlight = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    set->shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    set->darkShadow = CreateSolidBrush(GetSysColor(COLOR_3DDKSHADOW));
    g_brushes = set;
}

void DeleteGridBrushes()
{
    if (!g_brushes)
        return;
    for (HBRUSH b : g_brushes->patterns)
        if (b)
            DeleteObject(b);
    for (HBITMAP b : g_brushes->bitmaps)
        if (b)
            DeleteObject(b);
    for (HBRUSH b : {g_brushes->lockedHatch, g_brushes->hiddenHatch, g_brushes->lockedHiddenHatch, g_brushes->face,
                     g_brushes->highlight, g_brushes->shadow, g_brushes->darkShadow})
        if (b)
            DeleteObject(b);
    delete g_brushes;
    g_brushes = nullptr;
}

const CSGridBrushes* GetGridBrushes() { return g_brushes; }

CSCellDecorator::~CSCellDecorator() = default;

void CSCellDecorator::GetPlacement(CSDecoratorPlacement& placement) const { placement = CSDecoratorPlacementOf(GetKind()); }

void CSCellDecorator::Paint(HDC, const RECT&, bool) const {}

void CreateCellDecorators()
{
    // The four slots are filled and emptied together, so the first one stands for the whole table
    // and a repeated call leaks nothing.
    if (g_decorators[0])
        return;
    g_decorators[0] = new CSFormulaMarkDecorator;
    g_decorators[1] = new CSCommentMarkDecorator;
    g_decorators[2] = new CSFilterDecorator;
    g_decorators[3] = new CSPivotFilterDecorator;
}

void DeleteCellDecorators()
{
    // Taken by reference so that the slot itself becomes null; CreateCellDecorators can then fill
    // the table again.
    for (CSCellDecorator*& decorator : g_decorators) {
        delete decorator;
        decorator = nullptr;
    }
}

const CSCellDecorator* GetCellDecorator(int kind)
{
    // Kinds 0 to 3 are valid; -1 or 4 gives null instead of reading outside the array.
    return kind >= 0 && kind < int(g_decorators.size()) ? g_decorators[size_t(kind)] : nullptr;
}
