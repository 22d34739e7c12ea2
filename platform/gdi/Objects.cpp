// The handle table, stock objects and the logical objects (pens, brushes, fonts, palettes).
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.inl"
#include "platform/gdi/GdiSurface.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace qv::gdi {

Object::~Object() = default;
Pen::~Pen() = default;
Brush::~Brush() = default;
Font::~Font() = default;
Palette::~Palette() = default;
RegionObj::~RegionObj() = default;

namespace {

// All GDI state shared by the process: the map that owns the objects, a small cache in front of
// it, and the handles made once and kept. Access goes through lock(), which must be recursive
// because functions holding it call others here that take it again.
struct Table {
    // Holds each object by pointer, so an Object* stays valid when the map grows and is
    // invalidated only by destroying the object.
    std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
    // The handles found last, by their low bits: text output and measuring look up the same DC
    // and fonts many times a line. A handle is never given out again, so an entry stays right
    // until its object is destroyed.
    struct Recent {
        uintptr_t handle = 0;
        Object* object = nullptr;
    };
    Recent recent[64];
    // Handles step by 4, so the two low bits carry nothing and are dropped. 0x10000 maps to slot 0
    // and 0x10004 to slot 1; handles 0x100 apart, such as 0x10000 and 0x10100, share a slot and
    // displace each other.
    static size_t slot(uintptr_t h) { return (h >> 2) & 63; }
    // The next handle value. It starts well above zero, so a null handle never names an object.
    uintptr_t next = 0x10000;
    // Counts what addStock made, system colour brushes included, so that the live object count can
    // leave them out.
    size_t stockCount = 0;
    HGDIOBJ stock[STOCK_LAST + 1] = {};
    // Filled one by one as GetSysColorBrush is asked for them, unlike the stock array, which
    // makeStock fills in one go.
    HGDIOBJ sysBrush[31] = {};
};

Table& table()
{
    static Table* t = new Table; // lives for the process: handles may be used during exit
    return *t;
}

// Sets the stock mark before the object gets a handle, so DeleteObject never sees it unprotected.
// The callers hold the lock, because stockCount and the handle arrays are written outside the lock
// that addObject takes.
HGDIOBJ addStock(std::unique_ptr<Object> o)
{
    o->stock = true;
    HGDIOBJ h = addObject(std::move(o));
    table().stockCount++;
    return h;
}

std::unique_ptr<Brush> solidBrush(COLORREF c)
{
    auto b = std::make_unique<Brush>();
    b->style = BS_SOLID;
    b->color = c;
    return b;
}

std::unique_ptr<Pen> solidPen(COLORREF c, DWORD style = PS_SOLID)
{
    auto p = std::make_unique<Pen>();
    p->style = style;
    p->color = c;
    return p;
}

// A positive height asks for a cell height and a negative one for a character height, which is why
// DEFAULT_GUI_FONT passes -11 while the others pass 12 or 16.
std::unique_ptr<Font> stockFont(const char16_t* face, LONG height, BYTE pitch)
{
    auto f = std::make_unique<Font>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = FW_NORMAL;
    f->lf.lfCharSet = ANSI_CHARSET;
    f->lf.lfPitchAndFamily = pitch;
    // Stops one short of the array, leaving its last element for the terminator.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
        f->lf.lfFaceName[i] = face[i];
    return f;
}

void makeStock()
{
    Table& t = table();
    // The white brush doubles as the mark that the stock exists. The functions called from here
    // must not go through lookup, which would call back into makeStock.
    if (t.stock[WHITE_BRUSH])
        return;
    t.stock[WHITE_BRUSH] = addStock(solidBrush(RGB(255, 255, 255)));
    t.stock[LTGRAY_BRUSH] = addStock(solidBrush(RGB(192, 192, 192)));
    t.stock[GRAY_BRUSH] = addStock(solidBrush(RGB(128, 128, 128)));
    t.stock[DKGRAY_BRUSH] = addStock(solidBrush(RGB(64, 64, 64)));
    t.stock[BLACK_BRUSH] = addStock(solidBrush(RGB(0, 0, 0)));
    auto nb = std::make_unique<Brush>();
    nb->style = BS_NULL;
    t.stock[NULL_BRUSH] = addStock(std::move(nb));
    t.stock[WHITE_PEN] = addStock(solidPen(RGB(255, 255, 255)));
    t.stock[BLACK_PEN] = addStock(solidPen(RGB(0, 0, 0)));
    t.stock[NULL_PEN] = addStock(solidPen(0, PS_NULL));
    t.stock[OEM_FIXED_FONT] = addStock(stockFont(u"Courier New", 12, FIXED_PITCH | FF_MODERN));
    t.stock[ANSI_FIXED_FONT] = addStock(stockFont(u"Courier New", 12, FIXED_PITCH | FF_MODERN));
    t.stock[ANSI_VAR_FONT] = addStock(stockFont(u"Arial", 12, VARIABLE_PITCH | FF_SWISS));
    t.stock[SYSTEM_FONT] = addStock(stockFont(u"System", 16, VARIABLE_PITCH | FF_SWISS));
    t.stock[DEVICE_DEFAULT_FONT] = addStock(stockFont(u"System", 16, VARIABLE_PITCH | FF_SWISS));
    auto pal = std::make_unique<Palette>();
    // The 20 static colours of the default palette.
    static const BYTE kDefault[20][3] = {
        {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {0, 128, 128},
        {192, 192, 192}, {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
        {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255},
        {0, 255, 255}, {255, 255, 255}};
    for (auto& c : kDefault)
        pal->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    t.stock[DEFAULT_PALETTE] = addStock(std::move(pal));
    t.stock[SYSTEM_FIXED_FONT] = addStock(stockFont(u"Courier New", 16, FIXED_PITCH | FF_MODERN));
    t.stock[DEFAULT_GUI_FONT] = addStock(stockFont(u"MS Shell Dlg", -11, VARIABLE_PITCH | FF_SWISS));
    auto dcb = solidBrush(RGB(255, 255, 255));
    // Tells this brush apart from an ordinary white one. The colour set by SetDCBrushColor is kept
    // in the DC, so one shared stock brush can serve DCs with different colours; DC_PEN below
    // works the same way.
    dcb->dcBrush = true;
    t.stock[DC_BRUSH] = addStock(std::move(dcb));
    auto dcp = solidPen(RGB(0, 0, 0));
    dcp->dcPen = true;
    t.stock[DC_PEN] = addStock(std::move(dcp));
}

} // namespace

// Takes ownership and returns the object's handle, which is a table key and not an address.
// Objects start with no selection counted; only SelectObject, SelectPalette and selectInto raise
// the count.
HGDIOBJ addObject(std::unique_ptr<Object> obj)
{
    std::lock_guard g(lock());
    Table& t = table();
    uintptr_t id = t.next;
    t.next += 4;
    t.objects.emplace(id, std::move(obj));
    return reinterpret_cast<HGDIOBJ>(id);
}

// Turns a handle into its object, or null when it is unknown or already destroyed. The table keeps
// ownership, and the lock is released on return, so a caller that needs the object to stay put
// across several steps holds the lock itself.
Object* lookup(HGDIOBJ h)
{
    std::lock_guard g(lock());
    Table& t = table();
    // The stock is made on first use. Functions below call lookup(nullptr) just for this effect.
    if (!t.stock[WHITE_BRUSH])
        makeStock();
    const auto key = reinterpret_cast<uintptr_t>(h);
    Table::Recent& r = t.recent[Table::slot(key)];
    // Unused cache entries have handle 0, so a null handle is kept from matching one and fails in
    // the map instead.
    if (r.handle == key && key)
        return r.object;
    auto it = t.objects.find(key);
    if (it == t.objects.end())
        return nullptr;
    // Only hits are cached; a failed lookup leaves the slot's previous entry in place.
    r = Table::Recent{key, it->second.get()};
    return r.object;
}

// The type check is what makes the cast valid: a handle of another kind gives null, just like an
// unknown one. penOf likewise accepts both pen types, since CreatePen and ExtCreatePen share the
// Pen class.
Dc* dcOf(HDC h)
{
    Object* o = lookup(h);
    return o && (o->type == OBJ_DC || o->type == OBJ_MEMDC || o->type == OBJ_ENHMETADC) ? static_cast<Dc*>(o)
                                                                                         : nullptr;
}
Pen* penOf(HGDIOBJ h)
{
    Object* o = lookup(h);
    return o && (o->type == OBJ_PEN || o->type == OBJ_EXTPEN) ? static_cast<Pen*>(o) : nullptr;
}
Brush* brushOf(HGDIOBJ h) { return lookupAs<Brush>(h, OBJ_BRUSH); }
Font* fontOf(HGDIOBJ h) { return lookupAs<Font>(h, OBJ_FONT); }
Bitmap* bitmapOf(HGDIOBJ h) { return lookupAs<Bitmap>(h, OBJ_BITMAP); }
RegionObj* regionOf(HGDIOBJ h) { return lookupAs<RegionObj>(h, OBJ_REGION); }
Palette* paletteOf(HGDIOBJ h) { return lookupAs<Palette>(h, OBJ_PAL); }

void selectInto(HGDIOBJ h)
{
    if (Object* o = lookup(h))
        o->selected++;
}

// Gives back one selection, and carries out a DeleteObject that was put off while the object was
// in use. The caller should have replaced its own reference first, because the object may be gone
// on return.
void deselect(HGDIOBJ h)
{
    std::lock_guard g(lock());
    Object* o = lookup(h);
    if (!o)
        return;
    // A DC starts out with stock handles that newDc does not count, so the count may already be
    // zero here.
    if (o->selected > 0)
        o->selected--;
    if (o->selected == 0 && o->deletePending)
        destroyObject(h);
}

void destroyObject(HGDIOBJ h)
{
    // Declared outside the locked block so that the destructor runs after the map entry is erased
    // and this function's lock is released. A destructor that destroys further handles then finds
    // the map in a consistent state.
    std::unique_ptr<Object> gone;
    {
        std::lock_guard g(lock());
        Table& t = table();
        auto& objs = t.objects;
        const auto key = reinterpret_cast<uintptr_t>(h);
        auto it = objs.find(key);
        if (it == objs.end())
            return;
        // The cache must forget the object, or a later lookup would return a dangling pointer. The
        // slot may by now belong to another handle, whose entry is kept.
        if (Table::Recent& r = t.recent[Table::slot(key)]; r.handle == key)
            r = Table::Recent{};
        gone = std::move(it->second);
        objs.erase(it);
    }
    // Destructors may release further handles (a DC lets its objects go).
}

HDC newDc(std::unique_ptr<Dc> dc)
{
    Table& t = table();
    if (!t.stock[WHITE_BRUSH]) {
        std::lock_guard g(lock());
        makeStock();
    }
    // These defaults are stored without raising the objects' selection counts. Stock objects are
    // not deleted by DeleteObject, so nothing depends on counting them.
    dc->st.pen = t.stock[BLACK_PEN];
    dc->st.brush = t.stock[WHITE_BRUSH];
    dc->st.font = t.stock[SYSTEM_FONT];
    dc->st.palette = t.stock[DEFAULT_PALETTE];
    return static_cast<HDC>(addObject(std::move(dc)));
}

// Turns a COLORREF into plain RGB. A high byte of 1 means the low word is an index into the DC's
// palette: with the default palette, 0x01000001 gives entry 1, RGB(128, 0, 0). An index past the
// end gives black, and for other values the high byte is dropped.
COLORREF resolveColor(const Dc& dc, COLORREF c)
{
    if ((c >> 24) == 0x01) {
        Palette* p = paletteOf(dc.st.palette);
        WORD i = LOWORD(c);
        if (p && i < p->entries.size())
            return RGB(p->entries[i].peRed, p->entries[i].peGreen, p->entries[i].peBlue);
        return 0;
    }
    return c & 0x00FFFFFF;
}

} // namespace qv::gdi

using namespace qv::gdi;

// Counts what has been created and not yet destroyed, including DCs and objects whose deletion
// waits for a DC to let go of them.
size_t GdiLiveObjectCountForTesting()
{
    std::lock_guard g(lock());
    lookup(nullptr);
    return table().objects.size() - table().stockCount;
}

HGDIOBJ WINAPI GetStockObject(int i)
{
    if (i < 0 || i > STOCK_LAST)
        return nullptr;
    // Makes sure the stock exists before the array is read. An index that makeStock leaves unset,
    // such as 9, gives null.
    lookup(nullptr);
    return table().stock[i];
}

HBRUSH WINAPI GetSysColorBrush(int nIndex)
{
    if (nIndex < 0 || nIndex > 30)
        return nullptr;
    std::lock_guard g(lock());
    lookup(nullptr);
    // A reference into the table, so the brush made below is remembered and later calls return the
    // same handle. Because it is added as stock, DeleteObject leaves it alone.
    HGDIOBJ& h = table().sysBrush[nIndex];
    if (!h)
        h = addStock(solidBrush(GetSysColor(nIndex)));
    return static_cast<HBRUSH>(h);
}

BOOL WINAPI DeleteObject(HGDIOBJ h)
{
    // Held throughout, so that no other thread can select the object between the check of its
    // count and its destruction.
    std::lock_guard g(lock());
    Object* o = lookup(h);
    if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC || o->type == OBJ_ENHMETADC)
        return FALSE;
    if (o->stock)
        return TRUE; // as on Windows: succeeds and does nothing
    // A DC still uses the object, so it is only marked; deselect destroys it when the last
    // selection ends. The caller sees success either way.
    if (o->selected > 0) {
        o->deletePending = true;
        return TRUE;
    }
    destroyObject(h);
    return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ h)
{
    Object* o = lookup(h);
    return o ? o->type : 0;
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color)
{
    if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME)
        return nullptr;
    auto p = std::make_unique<Pen>();
    p->style = static_cast<DWORD>(iStyle);
    // Negative widths become 0.
    p->width = std::max(0, cWidth);
    // Styled pens wider than one unit draw solid, as on Windows.
    if (p->width > 1 && iStyle >= PS_DASH && iStyle <= PS_DASHDOTDOT)
        p->style = PS_SOLID;
    p->color = color;
    return static_cast<HPEN>(addObject(std::move(p)));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen)
{
    if (!plpen)
        return nullptr;
    return CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle,
                         const DWORD* pstyle)
{
    if (!plbrush)
        return nullptr;
    DWORD style = iPenStyle & PS_STYLE_MASK;
    if (style > PS_ALTERNATE)
        return nullptr;
    // A user style needs 1 to 16 dash lengths and a pointer to them; any other style must come
    // with a count of 0.
    if (style == PS_USERSTYLE ? (cStyle == 0 || cStyle > 16 || !pstyle) : cStyle != 0)
        return nullptr;
    bool geometric = (iPenStyle & PS_TYPE_MASK) == PS_GEOMETRIC;
    // Cosmetic pens are accepted only with a width of 1.
    if (!geometric && cWidth != 1)
        return nullptr;
    auto p = std::make_unique<Pen>();
    p->type = OBJ_EXTPEN;
    // Keeps the full value, with type, end cap and join bits, whereas a pen from CreatePen holds a
    // bare style.
    p->style = iPenStyle;
    // Limited before the cast, because a large DWORD would turn into a negative LONG: 0xFFFFFFFF
    // becomes 0x7FFFFFF.
    p->width = static_cast<LONG>(std::min<DWORD>(cWidth, 0x7FFFFFF));
    p->color = plbrush->lbColor;
    p->brush = *plbrush;
    if (style == PS_USERSTYLE)
        p->user.assign(pstyle, pstyle + cStyle);
    return static_cast<HPEN>(addObject(std::move(p)));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    return static_cast<HBRUSH>(addObject(solidBrush(color)));
}

HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color)
{
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS)
        return nullptr;
    auto b = std::make_unique<Brush>();
    b->style = BS_HATCHED;
    b->hatch = iHatch;
    b->color = color;
    return static_cast<HBRUSH>(addObject(std::move(b)));
}

// The brush gets its own copy of the pixels, so later drawing into the bitmap, or deleting it,
// does not change the pattern. The handle is kept as well, for GetObjectW to report.
HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm)
{
    std::lock_guard g(lock());
    Bitmap* bm = bitmapOf(hbm);
    if (!bm || !bm->surface)
        return nullptr;
    // A program can write a DIB section's pixels directly through its bits pointer, so the surface
    // is brought up to date before it is copied.
    if (bm->dib)
        bm->pullFromBits();
    auto b = std::make_unique<Brush>();
    b->style = BS_PATTERN;
    b->monoPattern = bm->bpp == 1;
    b->patternBitmap = hbm;
    b->pattern = newImage(bm->width, bm->height);
    cairo_t* cr = cairo_create(b->pattern.get());
    cairo_set_source_surface(cr, bm->surface.get(), 0, 0);
    // Replaces the destination pixels, alpha included, instead of blending over what the new image
    // holds.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return static_cast<HBRUSH>(addObject(std::move(b)));
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage)
{
    if (!lpPackedDIB)
        return nullptr;
    auto* bmi = static_cast<const BITMAPINFO*>(lpPackedDIB);
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biSize < QV_BITMAPINFOHEADER_SIZE)
        return nullptr;
    size_t colors = dibColorCount(h);
    // Table entries are 2-byte palette indices or 4-byte colours, so 256 colours take 512 or 1024
    // bytes.
    size_t tableBytes = colors * (iUsage == DIB_PAL_COLORS ? 2 : 4);
    // With the plain header, three DWORD colour masks follow it and push the pixels 12 bytes
    // further; larger headers have the masks inside biSize.
    if (h.biCompression == BI_BITFIELDS && h.biSize == QV_BITMAPINFOHEADER_SIZE)
        tableBytes += 12;
    const BYTE* bits = static_cast<const BYTE*>(lpPackedDIB) + h.biSize + tableBytes;
    size_t size = dibImageSize(h);
    SurfacePtr s = decodeDib(nullptr, bmi, iUsage, bits, size);
    if (!s)
        return nullptr;
    auto b = std::make_unique<Brush>();
    b->style = BS_DIBPATTERNPT;
    b->pattern = std::move(s);
    // Copies header, table and pixels as one block, so the caller's memory is not needed after the
    // call.
    b->packedDib.assign(static_cast<const BYTE*>(lpPackedDIB),
                        static_cast<const BYTE*>(lpPackedDIB) + h.biSize + tableBytes + size);
    return static_cast<HBRUSH>(addObject(std::move(b)));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush)
{
    if (!plbrush)
        return nullptr;
    // The meaning of lbHatch depends on the style: a hatch number, a bitmap handle or a pointer to
    // a packed DIB. In the DIB case the low word of lbColor carries the colour usage.
    switch (plbrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(plbrush->lbColor);
    case BS_NULL:
        // Returns the shared stock brush, not a new object.
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(plbrush->lbHatch), plbrush->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(plbrush->lbHatch));
    case BS_DIBPATTERNPT:
        return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(plbrush->lbHatch), LOWORD(plbrush->lbColor));
    default:
        return nullptr;
    }
}

COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->st.dcBrushColor, color);
}

COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->st.dcPenColor, color);
}

HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal)
{
    if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0)
        return nullptr;
    auto p = std::make_unique<Palette>();
    p->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    return static_cast<HPALETTE>(addObject(std::move(p)));
}

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !paletteOf(hPal))
        return nullptr;
    HGDIOBJ old = dc->st.palette;
    // The new palette is counted before the old one is released. If both are the same palette and
    // its deletion is pending, the opposite order would drop its count to zero and destroy it
    // while the DC still holds it.
    selectInto(hPal);
    dc->st.palette = hPal;
    deselect(old);
    return static_cast<HPALETTE>(old);
}

// Maps nothing to a device; it reports the selected palette's entry count, or GDI_ERROR for a bad
// DC.
UINT WINAPI RealizePalette(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return GDI_ERROR;
    Palette* p = paletteOf(dc->st.palette);
    return p ? static_cast<UINT>(p->entries.size()) : 0;
}

UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries)
{
    Palette* p = paletteOf(hpal);
    if (!p)
        return 0;
    if (!pPalEntries)
        return static_cast<UINT>(p->entries.size());
    UINT n = 0;
    // Stops at the end of the palette or of the request, whichever comes first: with 20 entries,
    // start 18 and count 5, two are copied. A start past the end copies none.
    for (UINT i = iStart; i < p->entries.size() && n < cEntries; ++i, ++n)
        pPalEntries[n] = p->entries[i];
    return n;
}

UINT WINAPI SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY* pPalEntries)
{
    Palette* p = paletteOf(hpal);
    // Stock palettes are shared by every DC that starts with them, so they cannot be changed.
    if (!p || !pPalEntries || p->stock)
        return 0;
    UINT n = 0;
    for (UINT i = iStart; i < p->entries.size() && n < cEntries; ++i, ++n)
        p->entries[i] = pPalEntries[n];
    return n;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color)
{
    Palette* p = paletteOf(h);
    if (!p)
        return CLR_INVALID;
    UINT best = 0;
    // Negative means no entry has been measured yet, so the first one is taken whatever its
    // distance.
    long bestD = -1;
    for (UINT i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        long dr = long(e.peRed) - GetRValue(color), dg = long(e.peGreen) - GetGValue(color),
             db = long(e.peBlue) - GetBValue(color);
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on a tie. In the default palette RGB(250,
        // 0, 0) gives 13, the entry {255, 0, 0}, at a squared distance of 25.
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    Bitmap* bm = dc->bitmap();
    COLORREF c = resolveColor(*dc, color);
    // A one-bit bitmap has only black and white, chosen by the channels' average: RGB(255, 0, 0)
    // averages 85 and gives black, RGB(255, 255, 0) averages 170 and gives white.
    if (bm && bm->bpp == 1)
        return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 >= 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return c;
}

int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv)
{
    std::lock_guard g(lock());
    Object* o = lookup(h);
    if (!o)
        return 0;
    // Shared ending for the cases below. Without a buffer it returns the size needed; otherwise it
    // copies as much as fits and returns the bytes copied, so a short buffer receives the start of
    // the structure.
    auto put = [&](const void* data, int size) -> int {
        if (!pv)
            return size;
        int n = std::min(c, size);
        if (n <= 0)
            return 0;
        std::memcpy(pv, data, static_cast<size_t>(n));
        return n;
    };
    switch (o->type) {
    case OBJ_PEN: {
        auto* p = static_cast<Pen*>(o);
        LOGPEN lp{p->style, POINT{p->width, 0}, p->color};
        return put(&lp, sizeof lp);
    }
    case OBJ_EXTPEN: {
        auto* p = static_cast<Pen*>(o);
        size_t size = offsetof(EXTLOGPEN, elpStyleEntry) + p->user.size() * sizeof(DWORD);
        // At least a whole EXTLOGPEN, because the fixed part is copied in full below. That struct
        // already has room for one style entry, so a pen with none reports a size smaller than the
        // buffer.
        std::vector<BYTE> buf(std::max(size, sizeof(EXTLOGPEN)));
        EXTLOGPEN e{};
        e.elpPenStyle = p->style;
        e.elpWidth = static_cast<DWORD>(p->width);
        e.elpBrushStyle = p->brush.lbStyle;
        e.elpColor = p->brush.lbColor;
        e.elpHatch = p->brush.lbHatch;
        e.elpNumEntries = static_cast<DWORD>(p->user.size());
        std::memcpy(buf.data(), &e, sizeof e);
        // Must follow the copy of the fixed part, which would otherwise overwrite the first dash
        // length with zero.
        if (!p->user.empty())
            std::memcpy(buf.data() + offsetof(EXTLOGPEN, elpStyleEntry), p->user.data(),
                        p->user.size() * sizeof(DWORD));
        return put(buf.data(), static_cast<int>(size));
    }
    case OBJ_BRUSH: {
        auto* b = static_cast<Brush*>(o);
        LOGBRUSH lb{b->style, b->color, static_cast<ULONG_PTR>(b->hatch)};
        if (b->style == BS_PATTERN)
            lb.lbHatch = reinterpret_cast<ULONG_PTR>(b->patternBitmap);
        return put(&lb, sizeof lb);
    }
    case OBJ_FONT: {
        auto* f = static_cast<Font*>(o);
        return put(&f->lf, sizeof f->lf);
    }
    case OBJ_PAL: {
        auto* p = static_cast<Palette*>(o);
        // For a palette the answer is just its number of entries, as a WORD; the colours come from
        // GetPaletteEntries.
        WORD n = static_cast<WORD>(p->entries.size());
        return put(&n, sizeof n);
    }
    case OBJ_BITMAP: {
        auto* b = static_cast<Bitmap*>(o);
        BITMAP bm{};
        bm.bmType = 0;
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b->bpp);
        // For a DDB the width is rounded up to whole words: 17 pixels at 1 bpp give (17 + 15) / 16
        // * 2 = 4 bytes.
        if (b->dib) {
            bm.bmWidthBytes = b->stride();
            bm.bmBits = b->bits;
        } else {
            // DDB rows are padded to 16 bits.
            bm.bmWidthBytes = ((b->width * b->bpp + 15) / 16) * 2;
        }
        // The longer structure is returned only when the buffer can hold all of it. A size query
        // with a null buffer gets the size of BITMAP, even for a DIB section.
        if (b->dib && pv && c >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = b->bih;
            // Computed from the header, so the caller gets a size whatever value was stored there.
            ds.dsBmih.biSizeImage = static_cast<DWORD>(dibImageSize(b->bih));
            std::copy(std::begin(b->masks), std::end(b->masks), ds.dsBitfields);
            return put(&ds, sizeof ds);
        }
        return put(&bm, sizeof bm);
    }
    default:
        return 0;
    }
}

// Puts the object into the DC slot for its type and returns the handle that was there. Palettes
// are refused here and go through SelectPalette.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    // Selecting what the DC holds changes nothing (measuring selects a run's font for each span).
    if (dc && h && (h == dc->st.font || h == dc->st.pen || h == dc->st.brush || h == dc->st.bitmap))
        return h;
    Object* o = lookup(h);
    if (!dc || !o)
        return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (o->type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        slot = &dc->st.pen;
        break;
    case OBJ_BRUSH:
        slot = &dc->st.brush;
        break;
    case OBJ_FONT:
        slot = &dc->st.font;
        break;
    case OBJ_BITMAP: {
        // Only memory DCs hold bitmaps, and a bitmap lives in one DC at a time.
        if (dc->type != OBJ_MEMDC)
            return nullptr;
        auto* bm = static_cast<Bitmap*>(o);
        if (h == dc->st.bitmap)
            return h;
        if (bm->selected > 0)
            return nullptr;
        slot = &dc->st.bitmap;
        break;
    }
    case OBJ_REGION: {
        // A region becomes the clip region and is not held in a slot, so its count stays as it is
        // and the result is the region's complexity code instead of a previous handle.
        int r = SelectClipRgn(hdc, static_cast<HRGN>(h));
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(r));
    }
    default:
        return nullptr;
    }
    HGDIOBJ old = *slot;
    if (old == h)
        return old;
    o->selected++;
    *slot = h;
    // Comes after the slot has been changed, since it may destroy the old object if its deletion
    // was pending. The old handle is still returned; as handles are not reused, it then simply
    // finds nothing.
    deselect(old);
    // Reached only when the selection really changed, so selecting the same object again is not
    // passed on to the metafile code.
    if (dc->emf)
        emfSelectObject(*dc, h);
    return old;
}

// Returns the handle without counting a selection, so the caller holds no claim on the object.
// Both pen types ask about the same slot.
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return dc->st.pen;
    case OBJ_BRUSH:
        return dc->st.brush;
    case OBJ_FONT:
        return dc->st.font;
    case OBJ_PAL:
        return dc->st.palette;
    case OBJ_BITMAP:
        return dc->st.bitmap;
    default:
        return nullptr;
    }
}
