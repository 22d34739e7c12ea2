// Internal objects behind GDI handles; included only by the library's own .cpp files.
#pragma once

#include "platform/gdi/Gdi.h"

#include <cairo.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qv::gdi {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct Object {
    explicit Object(DWORD t) : type(t) {}
    virtual ~Object();
    DWORD type;            // OBJ_*
    bool stock = false;    // never deleted
    int selected = 0;      // number of DCs that hold it selected
    bool deletePending = false;
};

// A set of non-overlapping rectangles in y-x bands, as GDI keeps regions.
struct Region {
    std::vector<RECT> rects;
    static Region fromRect(LONG l, LONG t, LONG r, LONG b);
    // Scanline fill of polygons given in device coordinates (pixel centres decide).
    static Region fromPolygons(const std::vector<std::vector<std::pair<double, double>>>& polys,
                               int fillMode);
    static Region combine(const Region& a, const Region& b, int mode);
    RECT box() const;
    int complexity() const { return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
    bool contains(LONG x, LONG y) const;
    void offset(LONG dx, LONG dy);
};

struct RegionObj : Object {
    RegionObj() : Object(OBJ_REGION) {}
    ~RegionObj() override;
    Region rgn;
};

struct Pen : Object {
    Pen() : Object(OBJ_PEN) {}
    ~Pen() override;
    DWORD style = PS_SOLID; // full style word (type, end cap, join, style)
    LONG width = 0;         // logical units; 0 is one pixel
    COLORREF color = 0;
    LOGBRUSH brush{};       // ExtCreatePen's brush
    std::vector<DWORD> user; // PS_USERSTYLE entries
    bool dcPen = false;     // DC_PEN: colour comes from the DC
};

struct Bitmap;

struct Brush : Object {
    Brush() : Object(OBJ_BRUSH) {}
    ~Brush() override;
    UINT style = BS_SOLID;
    COLORREF color = 0;
    LONG hatch = 0;
    SurfacePtr pattern;      // BS_PATTERN / BS_DIBPATTERN tile, RGB24
    bool monoPattern = false; // tile of a 1-bit bitmap: black/white take text/background colours
    bool dcBrush = false;
    std::vector<BYTE> packedDib; // BS_DIBPATTERN: the packed DIB as given, for metafiles
    HBITMAP patternBitmap = nullptr;
};

struct FontFace;
enum class SymbolMap;
struct Font : Object {
    Font() : Object(OBJ_FONT) {}
    ~Font() override;
    LOGFONTW lf{};
    // The face lf matched and its symbol map, kept for the font's life while the installed
    // faces stay the same (matchedFonts is the font set's generation they were found in).
    void* matched = nullptr; // the text layer's face entry
    SymbolMap symbols{};
    unsigned matchedFonts = 0;
    // The size it was last made for, by the DC's scale, resolution and picture stretch: the
    // text layer's sized face and factors, and the metrics GetTextMetricsW gave there.
    struct SizedFor {
        unsigned generation = 0;
        double xx = 0, yx = 0, xy = 0, yy = 0, stretch = 0;
        int dpiX = 0, dpiY = 0;
        void* sized = nullptr;
        double sx = 1, sy = 1, xscale = 1, ppem = 0;
        bool metrics = false;
        TEXTMETRICW tm{};
    };
    SizedFor sizedFor;
};

struct Palette : Object {
    Palette() : Object(OBJ_PAL) {}
    ~Palette() override;
    std::vector<PALETTEENTRY> entries;
};

struct Bitmap : Object {
    Bitmap() : Object(OBJ_BITMAP) {}
    ~Bitmap() override;
    int width = 0;
    int height = 0;
    int bpp = 32;            // 1 for monochrome DDBs; the DIB depth for DIB sections
    SurfacePtr surface;      // RGB24 pixels (the drawing target)
    // DIB section
    bool dib = false;
    bool direct = false;     // surface draws straight into the DIB bits (top-down 32-bit)
    BITMAPINFOHEADER bih{};
    std::vector<RGBQUAD> colors;
    DWORD masks[3] = {0, 0, 0};
    BYTE* bits = nullptr;    // the DIB's own bits
    std::vector<BYTE> ownBits;
    bool topDown = false;
    int stride() const;      // DIB row bytes
    void pullFromBits();     // DIB bits -> surface
    void pushToBits();       // surface -> DIB bits
};

// ---- coordinates ----
struct Affine {
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
    void apply(double& x, double& y) const
    {
        double nx = xx * x + xy * y + x0;
        y = yx * x + yy * y + y0;
        x = nx;
    }
    Affine inverse() const;
    double scale() const; // geometric mean of the axis scales
};
struct DcState {
    int mapMode = MM_TEXT;
    POINT winOrg{0, 0};
    POINT vpOrg{0, 0};
    SIZE winExt{1, 1};
    SIZE vpExt{1, 1};
    XFORM world{1, 0, 0, 1, 0, 0};
    int graphicsMode = GM_COMPATIBLE;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ palette = nullptr;
    HGDIOBJ bitmap = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    POINT cur{0, 0};
    POINT brushOrg{0, 0};
    std::optional<Region> clip; // device coordinates
    int arcDirection = AD_COUNTERCLOCKWISE;
    DWORD layout = 0;
    int charExtra = 0;
    // SetTextJustification: logical units spread over that many break characters.
    int breakExtra = 0;
    int breakCount = 0;
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    FLOAT miterLimit = 10.0f;
    Affine base;  // metafile playback: reference device to the target's device
    // Metafile playback: how much wider than high the picture is stretched onto its rectangle;
    // its text is widened with it.
    double pictureStretch = 1;
};

// A path under construction or closed, in device coordinates.
struct PathData {
    std::vector<POINT> pts;
    std::vector<BYTE> types;
    bool open = false;   // between BeginPath and EndPath
    bool closed = false; // EndPath done: ready to use
};

struct EmfRecorder;
struct PrintJob;
struct EmfRecorderDeleter {
    void operator()(EmfRecorder* r) const; // in Emf.cpp
};
struct PrintJobDeleter {
    void operator()(PrintJob* j) const; // in Print.cpp
};
// Text drawn on a PDF page and not yet handed to cairo (Text.cpp).
struct PendingText;
struct PendingTextDeleter {
    void operator()(PendingText* p) const;
};

enum class DcKind { Memory, Info, Printer, Metafile };

struct Dc : Object {
    Dc() : Object(OBJ_DC) {}
    ~Dc() override;
    DcKind kind = DcKind::Memory;
    int dpiX = 96;
    int dpiY = 96;
    int devWidth = 0;  // device size in pixels (information and printer DCs)
    int devHeight = 0;
    DcState st;
    std::vector<DcState> saved;
    PathData path;
    std::unique_ptr<EmfRecorder, EmfRecorderDeleter> emf;
    std::unique_ptr<PrintJob, PrintJobDeleter> print;
    HBITMAP ownedDefaultBitmap = nullptr; // the 1x1 bitmap a memory DC starts with
    bool surfaceDc = false;               // GdiCreateSurfaceDC
    UINT boundsFlags = 0;
    std::optional<Region> savedClipForPlay; // clip of the target when metafile playback began
    // Declared after `print`, so destroyed before it.
    mutable std::unique_ptr<PendingText, PendingTextDeleter> pendingText;
    // Target surface and its size; null when the DC has nothing to draw on. Text held back for
    // the target is drawn first, so that whatever uses the target comes after it.
    cairo_surface_t* target() const;
    // Whether target() is non-null, leaving held-back text held.
    bool hasTarget() const;
    bool isVector() const; // PDF pages: raster operations other than copy degrade
    Bitmap* bitmap() const;
};

// ---- handle table ----
// The lock over every object and DC. Recursive, as GDI's functions call one another holding
// it; taken again by the thread holding it, it costs no atomic operation and no call (text
// layout and the DC's lookups take it many times a line).
class GdiLock {
public:
    constexpr GdiLock() = default;
    void lock()
    {
        const void* self = thread();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        mutex_.lock();
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }
    bool try_lock()
    {
        const void* self = thread();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return true;
        }
        if (!mutex_.try_lock())
            return false;
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
        return true;
    }
    void unlock()
    {
        if (--depth_ == 0) {
            owner_.store(nullptr, std::memory_order_relaxed);
            mutex_.unlock();
        }
    }

private:
    // Distinct for every running thread; only the holder ever stores its own.
    static const void* thread()
    {
#if defined(__has_builtin) && __has_builtin(__builtin_thread_pointer)
        return __builtin_thread_pointer();
#else
        return reinterpret_cast<const void*>(pthread_self());
#endif
    }
    std::mutex mutex_;
    std::atomic<const void*> owner_{nullptr};
    unsigned depth_ = 0; // the holder's
};
static_assert(std::is_trivially_destructible_v<GdiLock>);
inline GdiLock& lock()
{
    static GdiLock l; // constant-initialised and never destroyed: handles may be used during exit
    return l;
}
HGDIOBJ addObject(std::unique_ptr<Object> obj);
Object* lookup(HGDIOBJ h);
template <class T> T* lookupAs(HGDIOBJ h, DWORD type)
{
    Object* o = lookup(h);
    return o && o->type == type ? static_cast<T*>(o) : nullptr;
}
Dc* dcOf(HDC h);
Pen* penOf(HGDIOBJ h);
Brush* brushOf(HGDIOBJ h);
Font* fontOf(HGDIOBJ h);
Bitmap* bitmapOf(HGDIOBJ h);
RegionObj* regionOf(HGDIOBJ h);
Palette* paletteOf(HGDIOBJ h);
void selectInto(HGDIOBJ h);   // counts a selection
void deselect(HGDIOBJ h);     // counts a release; runs a pending delete
void destroyObject(HGDIOBJ h);
HDC newDc(std::unique_ptr<Dc> dc);

Affine toDevice(const DcState& s);
void fixIsotropic(DcState& s);

// Rounds a device coordinate, kept inside a range where sums and differences stay exact.
inline LONG dround(double v)
{
    if (!(v == v))
        return 0;
    v = v < -268435456.0 ? -268435456.0 : v > 268435456.0 ? 268435456.0 : v;
    return static_cast<LONG>(v < 0 ? v - 0.5 : v + 0.5);
}

// ---- colours and pixels ----
COLORREF resolveColor(const Dc& dc, COLORREF c);
inline uint32_t toPixel(COLORREF c)
{
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF fromPixel(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
void setSource(cairo_t* cr, COLORREF c);
uint32_t rop3(BYTE code, uint32_t p, uint32_t s, uint32_t d);
uint32_t rop2(int mode, uint32_t pen, uint32_t d);
SurfacePtr newImage(int w, int h, cairo_format_t fmt = CAIRO_FORMAT_RGB24);
// Applies the DC's clip (device region) to a cairo context.
void applyClip(const Dc& dc, cairo_t* cr);

// ---- brushes as cairo sources (device space) ----
void setBrushSource(const Dc& dc, cairo_t* cr, const Brush& b);
// Renders the brush over a device rectangle into a buffer of 0xAARRGGBB; alpha 0 is "no paint".
std::vector<uint32_t> brushPixels(const Dc& dc, const Brush& b, int x, int y, int w, int h);

// Opens drawing onto a DC: DIB bits synced before, written back after; ROP2 other than
// R2_COPYPEN goes through a scratch surface and is combined pixel by pixel.
class Painter {
public:
    explicit Painter(Dc& dc, bool useRop2 = true);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    cairo_t* cr() const { return cr_; }
    explicit operator bool() const { return cr_ != nullptr; }

private:
    Dc& dc_;
    cairo_t* cr_ = nullptr;
    SurfacePtr scratch_;
    int rop_ = R2_COPYPEN;
};

// ---- DIB conversion ----
// Decodes a DIB (header, colour table, bits) into an RGB24 image; null on bad input.
// `bitsSize` bounds every read of `bits`.
SurfacePtr decodeDib(const Dc* dc, const BITMAPINFO* bmi, UINT usage, const void* bits, size_t bitsSize,
                     size_t infoSize = SIZE_MAX);
size_t dibImageSize(const BITMAPINFOHEADER& h);
size_t dibColorCount(const BITMAPINFOHEADER& h);

// Drawing primitives shared by the drawing functions and metafile playback.
void fillDevicePolygons(Dc& dc, const std::vector<std::vector<std::pair<double, double>>>& polys,
                        bool fill, bool stroke, bool closed);
void blit(Dc& dst, int dx, int dy, int dw, int dh, cairo_surface_t* src, bool srcMono, COLORREF srcBk,
          int sx, int sy, int sw, int sh, DWORD rop);
// ---- metafile recording hooks (no-ops unless the DC records) ----
void emfSimple(Dc& dc, DWORD type, std::initializer_list<DWORD> params);
void emfXform(Dc& dc, DWORD type, const XFORM& x, DWORD mode);
void emfSelectObject(Dc& dc, HGDIOBJ h);
void emfRecord(Dc& dc, DWORD type, const std::vector<BYTE>& body);

// ---- 8-bit text and symbol fonts ----
// The code page of a font's character set (DEFAULT_CHARSET: the ANSI page).
UINT codePageOfCharset(BYTE charset);
struct DecodedText {
    std::u16string text;
    std::vector<size_t> firstByte; // per UTF-16 unit, then the byte count
};
// 8-bit text of a record in the code page of the character set of the DC's font; bytes that
// are no character become U+FFFD.
DecodedText decodeFontText(HDC hdc, std::span<const BYTE> bytes);
// Advances given per byte, summed per decoded character; empty for none.
std::vector<INT> unitAdvances(const DecodedText& t, const std::vector<INT>& perByte);
enum class SymbolMap { None, Symbol, Wingdings, Wingdings2, Wingdings3, ZapfDingbats, StarBats, OpenSymbol };
// The map of a face name (Symbol, Wingdings, Wingdings 2 and 3, Zapf Dingbats and its Monotype
// Sorts, StarBats, OpenSymbol and its StarSymbol); None for every other font.
SymbolMap symbolMapOf(std::u16string_view faceName);
// The Unicode character a symbol font's byte or U+F020..U+F0FF code point shows (OpenSymbol: its
// private-use U+E0xx pictures); others unchanged.
char32_t mapSymbol(SymbolMap map, char32_t cp);
// Whether `cp` addresses a symbol font's glyph by its code: a byte, U+F020..U+F0FF, or for
// OpenSymbol its private-use pictures.
bool symbolCoded(SymbolMap map, char32_t cp);

// ---- printing ----
// The PDF surface of a printer DC's page, to draw on (once no earlier page is being shown).
cairo_surface_t* printTarget(const Dc& dc);
// The same surface, only to tell it apart: nothing may draw on it.
cairo_surface_t* printPage(const Dc& dc);
// Draws the text the DC holds back for its page, if any; every drawing, read-back and page or
// document end goes through it first.
void flushPendingText(const Dc& dc);
// Forgets the held-back text (the document is abandoned).
void dropPendingText(const Dc& dc);
// The text held back for the DC's open page, to be drawn by showPendingText with the page's
// showing (on the page's output thread); null when it holds none.
std::unique_ptr<PendingText, PendingTextDeleter> takePendingText(const Dc& dc);
// Draws held-back text on the surface it was held for; touches nothing but that surface.
void showPendingText(const PendingText& held);
// The open page draws text that a font's subset describes by what it holds: the box and depth
// of a face cairo draws from outlines (bold or slanted by itself), of a bitmap or colour font, or
// the characters of shaped glyphs (a glyph reads as the first text it was drawn for). The job's
// later pages go to the page's part, so that one subset holds all the glyphs the job draws so,
// as it would in one PDF. No effect outside a job in parts.
void keepPrintInOnePart(const Dc& dc);
void printCaps(const Dc& dc, int& physW, int& physH, int& offX, int& offY, int& w, int& h);

// Pixel access to an image surface (flushed on creation, marked dirty by markDirty()).
struct Pixels {
    explicit Pixels(cairo_surface_t* s);
    uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride)); }
    void markDirty() const;
    cairo_surface_t* surface = nullptr;
    unsigned char* data = nullptr;
    int width = 0, height = 0, stride = 0;
    explicit operator bool() const { return data != nullptr; }
};
} // namespace qv::gdi
