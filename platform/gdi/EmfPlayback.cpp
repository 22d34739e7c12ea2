// Enhanced metafiles: playing EMF records back.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.inl"
#include "platform/gdi/ShapePath.inl"
#include "platform/gdi/Metafiles.inl"
#include "platform/win/Path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <utility>

using namespace qv::gdi;

using qv::gdi::metafile::Cursor;
using qv::gdi::metafile::emfOf;
using qv::gdi::metafile::patternBrushOfDib;
using qv::gdi::metafile::playWmf;
using qv::gdi::metafile::readHeader;
using qv::gdi::metafile::setUpConversion;

namespace {

// Playback state that lasts from one record to the next: the target DC and the objects the
// metafile has created, looked up by handle index. The player owns what sits in `table` and
// deletes it in its destructor, so the DC must have let go of those objects by then; playEnh
// selects stock objects first for this reason.
struct Player {
    HDC hdc;
    Dc* dc;
    // Slot i holds the object a create record stored under index i, or null. The table is sized
    // once in playEnh and must not grow afterwards: its data pointer is handed to callbacks as the
    // HANDLETABLE, and PlayEnhMetaFileRecord recognises its player by that same pointer.
    std::vector<HGDIOBJ> table;
    // Saves made by EMR_SAVEDC that are still open. It stops a restore record from popping levels
    // that belong to the caller, and tells playEnh how many levels to unwind at the end.
    int saves = 0;
    std::vector<HDC> scratch;

    HGDIOBJ obj(DWORD index)
    {
        // An index with the top bit set names a stock object and bypasses the table: 0x80000007
        // becomes GetStockObject(7). An index outside the table gives null, which callers take as
        // "select or draw nothing".
        if (index & ENHMETA_STOCK_OBJECT)
            return GetStockObject(static_cast<int>(index & 0x7FFFFFFF));
        return index < table.size() ? table[index] : nullptr;
    }
    void put(DWORD index, HGDIOBJ h)
    {
        // put takes ownership of `h` even when it cannot store it. Slot 0 is not open to records,
        // so a handle meant for slot 0 or for a slot past the end is deleted here rather than
        // leaked.
        if (index == 0 || index >= table.size()) {
            if (h)
                DeleteObject(h);
            return;
        }
        if (table[index]) {
            // Keep the DC valid if the replaced object is selected.
            DeleteObject(table[index]);
        }
        table[index] = h;
    }
    ~Player()
    {
        for (HGDIOBJ h : table)
            if (h)
                DeleteObject(h);
    }
};

std::vector<POINT> readPoints(Cursor& c, DWORD n, bool small)
{
    std::vector<POINT> p;
    // The count comes from the file, so it is held against the bytes left before anything is
    // reserved. With 40 bytes left, 16-bit points (4 bytes each) allow n up to 10; 11 marks the
    // cursor bad. An empty result therefore has two meanings, and callers tell n == 0 from damage
    // by c.bad.
    if (n > c.remaining() / (small ? 4 : 8)) {
        c.bad = true;
        return p;
    }
    p.reserve(n);
    for (DWORD i = 0; i < n; ++i) {
        POINT q;
        if (small) {
            q.x = c.i16();
            q.y = c.i16();
        } else {
            q.x = c.i32();
            q.y = c.i32();
        }
        p.push_back(q);
    }
    return p;
}

// A pattern brush of a DIB given as header (with its colour table, if any) and bits. A
// monochrome pattern (`mono`, or a 1-bit DIB without a colour table) paints its 0 bits in the
// DC's text colour and its 1 bits in the background colour, as a brush of a 1-bit bitmap does.
HBRUSH patternBrush(std::span<const BYTE> bmi, std::span<const BYTE> bits, UINT usage, bool mono)
{
    if (bmi.size() < QV_BITMAPINFOHEADER_SIZE)
        return nullptr;
    Cursor c(bmi);
    DWORD size = c.u32();
    LONG width = static_cast<LONG>(c.u32()), height = static_cast<LONG>(c.u32());
    WORD planes = c.u16(), bpp = c.u16();
    DWORD compression = c.u32();
    if (size < QV_BITMAPINFOHEADER_SIZE || size > bmi.size())
        return nullptr;
    if (usage != DIB_PAL_COLORS)
        usage = DIB_RGB_COLORS;
    // A 1-bit DIB whose header fills the whole of `bmi` has no colour table, so it has no colours
    // of its own and is handled as monochrome even when the caller did not ask for it.
    mono = mono || (bpp == 1 && bmi.size() == size);
    if (mono) {
        if (planes != 1 || bpp != 1 || compression != BI_RGB || width <= 0 || height == 0 || width > 4096 ||
            height < -4096 || height > 4096)
            return nullptr;
        int w = static_cast<int>(width), h = static_cast<int>(std::abs(height));
        // DIB rows are padded to 32 bits, but the rows CreateBitmap takes are padded to 16. A
        // width of 40 gives 8 bytes per DIB row and 6 per bitmap row, so the rows are copied one
        // at a time. The bitmap stride never exceeds the DIB stride, so each copy stays inside its
        // source row.
        size_t dibStride = ((size_t(w) + 31) / 32) * 4, ddbStride = ((size_t(w) + 15) / 16) * 2;
        if (dibStride * size_t(h) > bits.size())
            return nullptr;
        std::vector<BYTE> rows(ddbStride * size_t(h));
        for (int y = 0; y < h; ++y) {
            int from = height > 0 ? h - 1 - y : y; // bottom-up unless the height is negative
            std::memcpy(rows.data() + ddbStride * size_t(y), bits.data() + dibStride * size_t(from), ddbStride);
        }
        HBITMAP bm = CreateBitmap(w, h, 1, 1, rows.data());
        HBRUSH b = bm ? CreatePatternBrush(bm) : nullptr;
        if (bm)
            DeleteObject(bm);
        return b;
    }
    // The span may start at an odd address inside the record, so the header is copied into 32-bit
    // words before it is read through a struct pointer. The spare zeroed words keep the tail of
    // the last copied word defined.
    std::vector<uint32_t> header((bmi.size() + 3) / 4 + 1, 0);
    std::memcpy(header.data(), bmi.data(), bmi.size());
    const auto* hdr = reinterpret_cast<const BITMAPINFOHEADER*>(header.data());
    // Bytes in front of the pixels: the header, then 2 bytes per colour for palette indices or 4
    // for RGB entries, then 12 bytes of channel masks when a plain info header uses BI_BITFIELDS.
    // A 40-byte header with 16 colours gives 104 for RGB and 72 for palette indices.
    size_t info = hdr->biSize + dibColorCount(*hdr) * (usage == DIB_PAL_COLORS ? 2 : 4) +
                  (hdr->biCompression == BI_BITFIELDS && hdr->biSize == QV_BITMAPINFOHEADER_SIZE ? 12 : 0);
    size_t image = dibImageSize(*hdr);
    if (info > bmi.size() || image > bits.size())
        return nullptr;
    // CreateDIBPatternBrushPt expects a packed DIB, with the pixels directly behind the colour
    // table. The record keeps the two parts separately, so they are joined here; bytes of `bmi`
    // beyond `info` are left out, as they would shift the pixels.
    std::vector<uint32_t> packed((info + image) / 4 + 2, 0);
    std::memcpy(packed.data(), bmi.data(), info);
    std::memcpy(reinterpret_cast<BYTE*>(packed.data()) + info, bits.data(), image);
    return CreateDIBPatternBrushPt(packed.data(), usage);
}

} // namespace

namespace qv::gdi::metafile {

// A packed DIB (header, colour table, bits) of an old-style record as a pattern brush.
HBRUSH patternBrushOfDib(std::span<const BYTE> dib, UINT usage, bool mono)
{
    if (dib.size() < QV_BITMAPINFOHEADER_SIZE)
        return nullptr;
    Cursor c(dib);
    DWORD size = c.u32();
    LONG width = static_cast<LONG>(c.u32()), height = static_cast<LONG>(c.u32());
    // The reads from here on step over planes, compression, image size and the two resolutions to
    // reach the number of colours used. They must keep the field order of BITMAPINFOHEADER.
    c.u16();
    WORD bpp = c.u16();
    c.u32();
    c.u32();
    c.u32();
    c.u32();
    DWORD used = c.u32();
    if (size < QV_BITMAPINFOHEADER_SIZE || size > dib.size() || width <= 0 || width > 65535)
        return nullptr;
    // Up to 8 bits per pixel, a count of 0 means a full table and larger counts are capped: 4 bits
    // with 0 gives 16 entries, 8 bits with 300 gives 256. Deeper formats have a table only if the
    // header states one. The next line cuts the table to the bytes present, so the subspans below
    // stay in range.
    size_t colors = bpp <= 8 ? (used ? std::min<size_t>(used, size_t(1) << bpp) : size_t(1) << bpp) : used;
    size_t table = std::min(colors * (usage == DIB_PAL_COLORS ? 2 : 4), dib.size() - size);
    // Writers may leave out the table of a monochrome pattern: the bits then follow the header.
    size_t rows = ((size_t(width) + 31) / 32) * 4 * size_t(std::min<int64_t>(std::abs(int64_t(height)), 65535));
    // An 8x8 pattern has 8 rows of 4 bytes, 32 in all. If exactly 32 bytes follow the header there
    // is no room for a colour table, so the table size becomes 0. patternBrush then sees a header
    // without colours and takes its monochrome path.
    if (bpp == 1 && dib.size() - size == rows)
        table = 0;
    return patternBrush(dib.subspan(0, size + table), dib.subspan(size + table), usage, mono);
}

} // namespace qv::gdi::metafile

namespace {

// Draws a DIB carried in a record through a temporary memory DC.
bool playBitmap(Player& p, const Cursor& c, size_t offBmi, size_t cbBmi, size_t offBits, size_t cbBits, UINT usage,
                int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop, int kind)
{
    // Offsets in a record count from the record's start, while the cursor covers only the body
    // after the 8 bytes of type and size. The last argument of `at` accounts for those 8 bytes.
    auto bmi = c.at(offBmi, cbBmi, 8);
    auto bits = c.at(offBits, cbBits, 8);
    // 12 bytes is the size of the oldest header, BITMAPCOREHEADER. Headers shorter than 40 bytes
    // are accepted here and treated below as bottom-up, since that format has no negative heights.
    if (bmi.size() < 12 || bits.empty())
        return false;
    // An aligned copy of the header and colour table.
    std::vector<uint32_t> info((bmi.size() + 3) / 4 + 1, 0);
    std::memcpy(info.data(), bmi.data(), bmi.size());
    auto* bi = reinterpret_cast<const BITMAPINFO*>(info.data());
    SurfacePtr s = decodeDib(p.dc, bi, usage, bits.data(), bits.size(), bmi.size());
    if (!s)
        return false;
    auto bm = std::make_unique<Bitmap>();
    bm->width = cairo_image_surface_get_width(s.get());
    bm->height = cairo_image_surface_get_height(s.get());
    bm->bpp = (bi->bmiHeader.biSize >= 40 && bi->bmiHeader.biBitCount == 1) ? 1 : 32;
    bool bottomUp = bi->bmiHeader.biSize < 40 || bi->bmiHeader.biHeight > 0;
    bm->surface = std::move(s);
    HBITMAP hb = static_cast<HBITMAP>(addObject(std::move(bm)));
    HDC mem = CreateCompatibleDC(p.hdc);
    HGDIOBJ old = SelectObject(mem, hb);
    BOOL ok = FALSE;
    // `kind` picks the call and also the meaning of `rop`: a raster operation for 0 and 1, a
    // packed BLENDFUNCTION for 2, and the transparent colour for 3. The decoded surface is
    // addressed from the top, so a bottom-up source is flipped: with height 100, sy 10 and sh 30
    // the copy starts at row 60.
    if (kind == 0) { // StretchDIBits: the source rectangle counts rows from the bottom
        int height = static_cast<int>(std::abs(static_cast<int64_t>(bi->bmiHeader.biHeight)));
        int top = bottomUp ? height - sy - sh : sy;
        ok = StretchBlt(p.hdc, x, y, w, h, mem, sx, top, sw, sh, rop);
    } else if (kind == 1) {
        ok = StretchBlt(p.hdc, x, y, w, h, mem, sx, sy, sw, sh, rop);
    } else if (kind == 2) {
        // The blend record stores its four blend bytes in the field where the other blits keep the
        // raster operation, lowest byte first. 0x01FF0000 unpacks to operation 0, flags 0,
        // constant alpha 255 and alpha format 1.
        BLENDFUNCTION bf{BYTE(rop), BYTE(rop >> 8), BYTE(rop >> 16), BYTE(rop >> 24)};
        ok = AlphaBlend(p.hdc, x, y, w, h, mem, sx, sy, sw, sh, bf);
    } else {
        ok = TransparentBlt(p.hdc, x, y, w, h, mem, sx, sy, sw, sh, rop);
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the old
    // bitmap goes back in before the DC and then the temporary bitmap are released.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(hb);
    return ok;
}

// Plays one record; false for a damaged record.
bool playRecord(Player& p, DWORD type, std::span<const BYTE> body)
{
    // The cursor remembers a failed read in `bad`, so a case can read a run of fields and test
    // once. The fields must be read in the order the record stores them, including those that are
    // not used. The result speaks only for the record's data: whether a GDI drawing call succeeded
    // is mostly ignored.
    Cursor c(body);
    HDC hdc = p.hdc;
    switch (type) {
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_GDICOMMENT:
        return true;
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: {
        bool small = type >= EMR_POLYBEZIER16;
        // The 16-bit records are numbered in the same order as the 32-bit ones, so one subtraction
        // maps each to its wide twin: EMR_POLYGON16 (86) minus 83 is EMR_POLYGON (3). The switch
        // below then needs only the wide names.
        DWORD base = small ? type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER) : type;
        c.rect();
        DWORD n = c.u32();
        auto pts = readPoints(c, n, small);
        if (c.bad || pts.empty())
            return !c.bad;
        switch (base) {
        case EMR_POLYBEZIER: PolyBezier(hdc, pts.data(), n); break;
        case EMR_POLYGON: Polygon(hdc, pts.data(), static_cast<int>(n)); break;
        case EMR_POLYLINE: Polyline(hdc, pts.data(), static_cast<int>(n)); break;
        case EMR_POLYBEZIERTO: PolyBezierTo(hdc, pts.data(), n); break;
        default: PolylineTo(hdc, pts.data(), n); break;
        }
        return true;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
        bool small = type >= EMR_POLYPOLYLINE16;
        c.rect();
        DWORD polys = c.u32(), n = c.u32();
        if (polys > c.remaining() / 4)
            return false;
        std::vector<DWORD> counts(polys);
        // The sum is kept in 64 bits so that it cannot wrap round to match n. Two counts of
        // 0x80000000 add up to 0x100000000, not 0. PolyPolyline and PolyPolygon trust the counts
        // to index the points, so a mismatch ends the record here.
        uint64_t sum = 0;
        for (DWORD& k : counts) {
            k = c.u32();
            sum += k;
        }
        if (sum != n)
            return false;
        auto pts = readPoints(c, n, small);
        if (c.bad)
            return false;
        if (type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYLINE16) {
            PolyPolyline(hdc, pts.data(), counts.data(), polys);
        } else {
            std::vector<INT> ic(counts.begin(), counts.end());
            PolyPolygon(hdc, pts.data(), ic.data(), static_cast<int>(polys));
        }
        return true;
    }
    case EMR_SETWINDOWEXTEX: { LONG x = c.i32(), y = c.i32(); SetWindowExtEx(hdc, x, y, nullptr); return !c.bad; }
    case EMR_SETWINDOWORGEX: { LONG x = c.i32(), y = c.i32(); SetWindowOrgEx(hdc, x, y, nullptr); return !c.bad; }
    case EMR_SETVIEWPORTEXTEX: { LONG x = c.i32(), y = c.i32(); SetViewportExtEx(hdc, x, y, nullptr); return !c.bad; }
    case EMR_SETVIEWPORTORGEX: { LONG x = c.i32(), y = c.i32(); SetViewportOrgEx(hdc, x, y, nullptr); return !c.bad; }
    case EMR_SETBRUSHORGEX: { LONG x = c.i32(), y = c.i32(); SetBrushOrgEx(hdc, x, y, nullptr); return !c.bad; }
    case EMR_SETPIXELV: { LONG x = c.i32(), y = c.i32(); SetPixelV(hdc, x, y, c.u32()); return !c.bad; }
    case EMR_SETMAPMODE: SetMapMode(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_SETBKMODE: SetBkMode(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_SETPOLYFILLMODE: SetPolyFillMode(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_SETROP2: SetROP2(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_SETSTRETCHBLTMODE: SetStretchBltMode(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_SETTEXTALIGN: SetTextAlign(hdc, c.u32()); return !c.bad;
    case EMR_SETTEXTCOLOR: SetTextColor(hdc, c.u32()); return !c.bad;
    case EMR_SETBKCOLOR: SetBkColor(hdc, c.u32()); return !c.bad;
    case EMR_SETARCDIRECTION: SetArcDirection(hdc, static_cast<int>(c.u32())); return !c.bad;
    // The record stores the miter limit as a whole number, not as a float, so it is read as an
    // integer and then converted.
    case EMR_SETMITERLIMIT: SetMiterLimit(hdc, static_cast<FLOAT>(c.u32()), nullptr); return !c.bad;
    case EMR_SETLAYOUT: SetLayout(hdc, c.u32()); return !c.bad;
    case EMR_MOVETOEX: { LONG x = c.i32(), y = c.i32(); MoveToEx(hdc, x, y, nullptr); return !c.bad; }
    case EMR_LINETO: { LONG x = c.i32(), y = c.i32(); LineTo(hdc, x, y); return !c.bad; }
    case EMR_OFFSETCLIPRGN: { LONG x = c.i32(), y = c.i32(); OffsetClipRgn(hdc, x, y); return !c.bad; }
    case EMR_EXCLUDECLIPRECT: { RECT r = c.rect(); ExcludeClipRect(hdc, r.left, r.top, r.right, r.bottom); return !c.bad; }
    case EMR_INTERSECTCLIPRECT: { RECT r = c.rect(); IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom); return !c.bad; }
    case EMR_SCALEVIEWPORTEXTEX: { LONG a = c.i32(), b = c.i32(), d = c.i32(), e = c.i32(); ScaleViewportExtEx(hdc, a, b, d, e, nullptr); return !c.bad; }
    case EMR_SCALEWINDOWEXTEX: { LONG a = c.i32(), b = c.i32(), d = c.i32(), e = c.i32(); ScaleWindowExtEx(hdc, a, b, d, e, nullptr); return !c.bad; }
    case EMR_SAVEDC:
        SaveDC(hdc);
        ++p.saves;
        return true;
    case EMR_RESTOREDC: {
        LONG rel = c.i32();
        // Only the saves made by this metafile can be restored.
        if (rel < 0 && -rel <= p.saves) {
            RestoreDC(hdc, rel);
            p.saves += rel;
        }
        return !c.bad;
    }
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
        // Braced initialisers are evaluated from left to right, so the six reads fill the matrix
        // in record order. Function call arguments give no such guarantee. The LOGBRUSH and
        // PALETTEENTRY reads below rely on the same rule.
        XFORM x{c.f32(), c.f32(), c.f32(), c.f32(), c.f32(), c.f32()};
        if (c.bad)
            return false;
        if (type == EMR_SETWORLDTRANSFORM)
            SetWorldTransform(hdc, &x);
        else
            ModifyWorldTransform(hdc, &x, c.u32());
        return !c.bad;
    }
    case EMR_SELECTOBJECT: {
        HGDIOBJ h = p.obj(c.u32());
        if (h)
            SelectObject(hdc, h);
        return !c.bad;
    }
    case EMR_DELETEOBJECT: {
        DWORD i = c.u32();
        // A stock index has its top bit set and so lies far beyond the table, which holds at most
        // 65536 slots; deleting one does nothing. The slot is cleared after the delete so that
        // ~Player does not delete the object a second time.
        if (i < p.table.size() && p.table[i]) {
            DeleteObject(p.table[i]);
            p.table[i] = nullptr;
        }
        return !c.bad;
    }
    case EMR_CREATEPEN: {
        DWORD i = c.u32();
        DWORD style = c.u32();
        LONG w = c.i32();
        // The pen width is stored as a point, of which only x counts; y is read just to reach the
        // colour. Styles above PS_INSIDEFRAME, such as PS_USERSTYLE, need data this record does
        // not carry and become solid.
        c.i32();
        COLORREF col = c.u32();
        if (c.bad)
            return false;
        HPEN h = CreatePen(static_cast<int>(style & PS_STYLE_MASK) <= PS_INSIDEFRAME ? static_cast<int>(style & PS_STYLE_MASK) : PS_SOLID, w, col);
        p.put(i, h);
        return true;
    }
    case EMR_EXTCREATEPEN: {
        DWORD i = c.u32();
        // These four fields locate a DIB for patterned pens. They are not used, which is why a
        // brush style other than solid, hatched or null falls back to solid below.
        c.u32();
        c.u32();
        c.u32();
        c.u32();
        DWORD style = c.u32(), width = c.u32();
        LOGBRUSH lb{c.u32(), c.u32(), c.u32()};
        DWORD n = c.u32();
        // ExtCreatePen accepts at most 16 dash entries. It also wants a count of 0 and a null
        // pointer unless the style is PS_USERSTYLE, so entries in other records are read but not
        // passed on.
        if (c.bad || n > c.remaining() / 4 || n > 16)
            return false;
        std::vector<DWORD> entries(n);
        for (DWORD& e : entries)
            e = c.u32();
        if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL)
            lb.lbStyle = BS_SOLID;
        // Writers put 0 as the width of cosmetic pens, which are one pixel whatever the record says.
        if ((style & PS_TYPE_MASK) == PS_COSMETIC && width == 0)
            width = 1;
        HGDIOBJ h = ExtCreatePen(style, width, &lb, (style & PS_STYLE_MASK) == PS_USERSTYLE ? n : 0,
                                 (style & PS_STYLE_MASK) == PS_USERSTYLE ? entries.data() : nullptr);
        // A pen GDI refuses (or a null one) draws nothing rather than a line the picture never had.
        if (!h)
            h = GetStockObject(NULL_PEN);
        p.put(i, h);
        return true;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        DWORD i = c.u32();
        LOGBRUSH lb{c.u32(), c.u32(), c.u32()};
        if (c.bad)
            return false;
        if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL)
            lb.lbStyle = BS_SOLID;
        p.put(i, lb.lbStyle == BS_NULL ? GetStockObject(NULL_BRUSH) : CreateBrushIndirect(&lb));
        return true;
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        DWORD i = c.u32();
        UINT usage = c.u32();
        DWORD offBmi = c.u32(), cbBmi = c.u32(), offBits = c.u32(), cbBits = c.u32();
        auto bmi = c.at(offBmi, cbBmi, 8);
        auto bits = c.at(offBits, cbBits, 8);
        if (c.bad || bmi.empty() || bits.empty())
            return false;
        HBRUSH b = patternBrush(bmi, bits, usage, type == EMR_CREATEMONOBRUSH);
        // When no brush could be made, the null still goes into the slot. It removes what was
        // there, so a later select of this index leaves the DC's current brush alone instead of
        // picking up a stale object.
        p.put(i, b);
        return b != nullptr;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        DWORD i = c.u32();
        LOGFONTW lf{};
        lf.lfHeight = c.i32();
        lf.lfWidth = c.i32();
        lf.lfEscapement = c.i32();
        lf.lfOrientation = c.i32();
        lf.lfWeight = c.i32();
        lf.lfItalic = c.u8();
        lf.lfUnderline = c.u8();
        lf.lfStrikeOut = c.u8();
        lf.lfCharSet = c.u8();
        lf.lfOutPrecision = c.u8();
        lf.lfClipPrecision = c.u8();
        lf.lfQuality = c.u8();
        lf.lfPitchAndFamily = c.u8();
        for (int k = 0; k < LF_FACESIZE; ++k)
            lf.lfFaceName[k] = c.u16();
        // A face name may fill all 32 units without a terminator, so the last unit is forced to
        // zero before the name is used as a string.
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        if (c.bad)
            return false;
        p.put(i, CreateFontIndirectW(&lf));
        return true;
    }
    case EMR_CREATEPALETTE: {
        DWORD i = c.u32();
        WORD ver = c.u16(), n = c.u16();
        if (n == 0 || n > c.remaining() / 4)
            return false;
        // LOGPALETTE already contains one entry, so the buffer has one to spare: 16 entries need 4
        // + 64 bytes and get 8 + 64. The version is set to 0x300 whatever the record says, because
        // that is the value CreatePalette expects.
        std::vector<BYTE> buf(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = ver == 0x300 ? ver : 0x300;
        lp->palNumEntries = n;
        for (WORD k = 0; k < n; ++k)
            lp->palPalEntry[k] = PALETTEENTRY{c.u8(), c.u8(), c.u8(), c.u8()};
        p.put(i, CreatePalette(lp));
        return true;
    }
    case EMR_SELECTPALETTE: {
        HGDIOBJ h = p.obj(c.u32());
        // The index comes from the record and may name a pen or a brush, so the type is checked
        // before the handle is cast to a palette.
        if (h && GetObjectType(h) == OBJ_PAL)
            SelectPalette(hdc, static_cast<HPALETTE>(h), FALSE);
        return !c.bad;
    }
    case EMR_REALIZEPALETTE:
        RealizePalette(hdc);
        return true;
    case EMR_RECTANGLE: { RECT r = c.rect(); Rectangle(hdc, r.left, r.top, r.right, r.bottom); return !c.bad; }
    case EMR_ELLIPSE: { RECT r = c.rect(); Ellipse(hdc, r.left, r.top, r.right, r.bottom); return !c.bad; }
    case EMR_ROUNDRECT: { RECT r = c.rect(); LONG w = c.i32(), h = c.i32(); RoundRect(hdc, r.left, r.top, r.right, r.bottom, w, h); return !c.bad; }
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_CHORD:
    case EMR_PIE: {
        RECT r = c.rect();
        LONG a = c.i32(), b = c.i32(), d = c.i32(), e = c.i32();
        if (c.bad)
            return false;
        if (type == EMR_ARC) Arc(hdc, r.left, r.top, r.right, r.bottom, a, b, d, e);
        else if (type == EMR_ARCTO) ArcTo(hdc, r.left, r.top, r.right, r.bottom, a, b, d, e);
        else if (type == EMR_CHORD) Chord(hdc, r.left, r.top, r.right, r.bottom, a, b, d, e);
        else Pie(hdc, r.left, r.top, r.right, r.bottom, a, b, d, e);
        return true;
    }
    case EMR_BEGINPATH: BeginPath(hdc); return true;
    case EMR_ENDPATH: EndPath(hdc); return true;
    case EMR_CLOSEFIGURE: CloseFigure(hdc); return true;
    case EMR_ABORTPATH: AbortPath(hdc); return true;
    case EMR_FLATTENPATH: FlattenPath(hdc); return true;
    case EMR_FILLPATH: FillPath(hdc); return true;
    case EMR_STROKEPATH: StrokePath(hdc); return true;
    case EMR_STROKEANDFILLPATH: StrokeAndFillPath(hdc); return true;
    case EMR_SELECTCLIPPATH: SelectClipPath(hdc, static_cast<int>(c.u32())); return !c.bad;
    case EMR_EXTSELECTCLIPRGN: {
        DWORD cb = c.u32();
        int mode = static_cast<int>(c.u32());
        if (c.bad)
            return false;
        // With no region data, RGN_COPY means "remove the metafile's clip". That brings back the
        // clip the target had when playback began, so the picture cannot draw outside it. Other
        // modes without data change nothing.
        if (cb == 0) {
            if (mode == RGN_COPY)
                p.dc->st.clip = p.dc->savedClipForPlay;
            return true;
        }
        if (cb < 32 || cb > c.remaining())
            return false;
        // These reads step through the 32-byte region header, of which only the rectangle count is
        // used. Each rectangle takes 16 bytes, so cb = 64 leaves room for at most 2.
        c.u32();
        c.u32();
        DWORD n = c.u32();
        c.u32();
        c.rect();
        // Region data past a few thousand rectangles is not what a picture carries.
        if (n > (cb - 32) / 16 || n > 4096)
            return false;
        // Region rectangles are in the metafile's device units: map them to the target.
        Region rg;
        const Affine& b = p.dc->st.base;
        for (DWORD k = 0; k < n; ++k) {
            RECT r = c.rect();
            double x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
            b.apply(x1, y1);
            b.apply(x2, y2);
            rg = Region::combine(rg, Region::fromRect(dround((x1)), dround((y1)),
                                                      dround((x2)), dround((y2))),
                                 RGN_OR);
        }
        if (mode < RGN_MIN || mode > RGN_MAX)
            return false;
        if (mode == RGN_COPY) {
            // Within the clip the target had when playback began.
            p.dc->st.clip = p.dc->savedClipForPlay ? Region::combine(*p.dc->savedClipForPlay, rg, RGN_AND) : rg;
        } else {
            // With no clip set, a very large rectangle stands for "everywhere", so that modes such
            // as RGN_DIFF and RGN_XOR have a first operand to work on.
            Region cur = p.dc->st.clip ? *p.dc->st.clip
                                       : Region::fromRect(-0x3FFFFFF, -0x3FFFFFF, 0x3FFFFFF, 0x3FFFFFF);
            p.dc->st.clip = Region::combine(cur, rg, mode);
        }
        return true;
    }
    case EMR_EXTTEXTOUTW:
    case EMR_EXTTEXTOUTA: {
        c.rect();
        c.u32();
        c.f32();
        c.f32();
        LONG x = c.i32(), y = c.i32();
        DWORD n = c.u32(), offString = c.u32(), options = c.u32();
        RECT rc = c.rect();
        DWORD offDx = c.u32();
        // The cap on n comes before the sizes below are computed from it.
        if (c.bad || n > 0x100000)
            return false;
        bool wide = type == EMR_EXTTEXTOUTW;
        auto str = c.at(offString, size_t(n) * (wide ? 2 : 1), 8);
        if (n && str.empty())
            return false;
        std::vector<INT> dx;
        // With ETO_PDY each character has an x and a y advance, so 5 characters take 10 values or
        // 40 bytes. If the advances are absent or cannot be read, `dx` stays empty and the text is
        // drawn with the font's own spacing.
        size_t per = (options & ETO_PDY) ? 2 : 1;
        auto dxs = offDx ? c.at(offDx, size_t(n) * 4 * per, 8) : std::span<const BYTE>{};
        if (!dxs.empty()) {
            Cursor d(dxs);
            for (size_t k = 0; k < n * per; ++k)
                dx.push_back(d.i32());
        }
        std::u16string text;
        if (wide) {
            // The string need not be aligned, so each unit is put together from two bytes, low
            // byte first: 0x41 0x00 gives 'A'.
            for (DWORD k = 0; k < n; ++k)
                text += char16_t(str[2 * k] | str[2 * k + 1] << 8);
        } else {
            // Byte strings are decoded according to the font now selected in the DC, so the
            // records that select fonts must have been played by then. Bytes and UTF-16 units need
            // not match one to one, hence the advances are redistributed by unitAdvances. With
            // pairs, 10 0 12 0 is first reduced to 10 12.
            DecodedText t = decodeFontText(hdc, str);
            text = std::move(t.text);
            if (!dx.empty()) {
                // Pairs of advances (ETO_PDY) are summed as their x parts; the y parts are dropped.
                std::vector<INT> xs;
                for (size_t k = 0; k < n; ++k)
                    xs.push_back(dx[k * per]);
                dx = unitAdvances(t, xs);
                options &= ~UINT(ETO_PDY);
            }
        }
        ExtTextOutW(hdc, x, y, options, (options & (ETO_OPAQUE | ETO_CLIPPED)) ? &rc : nullptr, text.c_str(),
                    static_cast<UINT>(text.size()), dx.empty() ? nullptr : dx.data());
        return true;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_ALPHABLEND:
    case EMR_TRANSPARENTBLT: {
        c.rect();
        LONG x = c.i32(), y = c.i32(), w = c.i32(), h = c.i32();
        DWORD rop = c.u32();
        LONG sx = c.i32(), sy = c.i32();
        XFORM xf{c.f32(), c.f32(), c.f32(), c.f32(), c.f32(), c.f32()};
        c.u32();
        UINT usage = c.u32();
        DWORD offBmi = c.u32(), cbBmi = c.u32(), offBits = c.u32(), cbBits = c.u32();
        // EMR_BITBLT has no source size because it copies without scaling, so the destination size
        // serves for both. The other three records carry the source size as two extra fields at
        // the end.
        LONG sw = w, sh = h;
        if (type != EMR_BITBLT) {
            sw = c.i32();
            sh = c.i32();
        }
        if (c.bad)
            return false;
        // A record without a bitmap uses a raster operation that needs no source, such as a plain
        // fill, and PatBlt performs it with the current brush. Alpha and transparent blits have
        // nothing to draw without a source.
        if (cbBmi == 0) {
            if (type == EMR_BITBLT || type == EMR_STRETCHBLT)
                PatBlt(hdc, x, y, w, h, rop);
            return true;
        }
        // The source origin was recorded in the source DC's logical units, and the record's
        // transform turns it into bitmap pixels. With eM11 = 2, eM21 = 0 and eDx = 5, an sx of 10
        // becomes 25.
        int sxp = dround((sx * xf.eM11 + sy * xf.eM21 + xf.eDx));
        int syp = dround((sx * xf.eM12 + sy * xf.eM22 + xf.eDy));
        int kind = type == EMR_ALPHABLEND ? 2 : type == EMR_TRANSPARENTBLT ? 3 : 1;
        // The result is dropped on purpose of the record's contract: a bitmap that cannot be
        // decoded is left out, and the record still counts as played.
        playBitmap(p, c, offBmi, cbBmi, offBits, cbBits, usage, x, y, w, h, sxp, syp, sw, sh, rop, kind);
        return true;
    }
    case EMR_STRETCHDIBITS:
    case EMR_SETDIBITSTODEVICE: {
        c.rect();
        LONG x = c.i32(), y = c.i32(), sx = c.i32(), sy = c.i32(), sw = c.i32(), sh = c.i32();
        DWORD offBmi = c.u32(), cbBmi = c.u32(), offBits = c.u32(), cbBits = c.u32();
        UINT usage = c.u32();
        // EMR_SETDIBITSTODEVICE has neither a raster operation nor a destination size, so these
        // defaults make it a plain copy at the source's size. EMR_STRETCHDIBITS overwrites them
        // with its three extra fields.
        DWORD rop = SRCCOPY;
        LONG w = sw, h = sh;
        if (type == EMR_STRETCHDIBITS) {
            rop = c.u32();
            w = c.i32();
            h = c.i32();
        }
        if (c.bad)
            return false;
        if (cbBmi && cbBits)
            playBitmap(p, c, offBmi, cbBmi, offBits, cbBits, usage, x, y, w, h, sx, sy, sw, sh, rop, 0);
        return true;
    }
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: {
        c.rect();
        DWORD cb = c.u32();
        HGDIOBJ brush = nullptr;
        // The four records share a layout apart from the middle: fill and frame add a brush index,
        // and frame also adds the width and height of its border. The fields must be read here,
        // before the region header.
        if (type == EMR_FILLRGN || type == EMR_FRAMERGN)
            brush = p.obj(c.u32());
        LONG fw = 1, fh = 1;
        if (type == EMR_FRAMERGN) {
            fw = c.i32();
            fh = c.i32();
        }
        if (c.bad || cb < 32 || cb > c.remaining())
            return false;
        c.u32();
        c.u32();
        DWORD n = c.u32();
        c.u32();
        c.rect();
        // Region data past a few thousand rectangles is not what a picture carries.
        if (n > (cb - 32) / 16 || n > 4096)
            return false;
        // Unlike the clip record, these rectangles are not mapped through the base transform here:
        // FillRgn and its relatives take logical coordinates and let the DC map them. The empty
        // region is the start value of the union, so a count of 0 draws nothing.
        HRGN rg = CreateRectRgn(0, 0, 0, 0);
        for (DWORD k = 0; k < n; ++k) {
            RECT r = c.rect();
            HRGN one = CreateRectRgnIndirect(&r);
            CombineRgn(rg, rg, one, RGN_OR);
            DeleteObject(one);
        }
        if (type == EMR_FILLRGN && brush)
            FillRgn(hdc, rg, static_cast<HBRUSH>(brush));
        else if (type == EMR_FRAMERGN && brush)
            FrameRgn(hdc, rg, static_cast<HBRUSH>(brush), fw, fh);
        else if (type == EMR_INVERTRGN)
            InvertRgn(hdc, rg);
        else if (type == EMR_PAINTRGN)
            PaintRgn(hdc, rg);
        DeleteObject(rg);
        return true;
    }
    case EMR_GRADIENTFILL: {
        c.rect();
        DWORD nv = c.u32(), nm = c.u32(), mode = c.u32();
        // A vertex is 16 bytes: two 32-bit coordinates and four 16-bit colour channels. The mesh
        // that follows has 3 indices per triangle or 2 per rectangle, so 4 triangles need 12
        // indices or 48 bytes. Both counts are checked before their vectors are allocated.
        if (c.bad || mode > GRADIENT_FILL_TRIANGLE || nv > c.remaining() / 16)
            return false;
        std::vector<TRIVERTEX> v(nv);
        for (TRIVERTEX& t : v) {
            t.x = c.i32();
            t.y = c.i32();
            t.Red = c.u16();
            t.Green = c.u16();
            t.Blue = c.u16();
            t.Alpha = c.u16();
        }
        size_t per = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
        if (nm > c.remaining() / (4 * per))
            return false;
        std::vector<ULONG> mesh(nm * per);
        for (ULONG& m : mesh)
            m = c.u32();
        GradientFill(hdc, v.data(), nv, mesh.data(), nm, mode);
        return true;
    }
    default:
        return true; // records we do not draw are skipped, as GDI skips unknown ones
    }
}

// The enumerations running on this thread, innermost last: PlayEnhMetaFileRecord finds its
// player by the handle table the callback was given.
thread_local std::vector<Player*> t_enumerations;

// Registers a player for as long as its walk lasts. playEnh declares it after the Player, so it is
// destroyed first and the list does not point at a dead player. Nested playback from a callback
// pushes and pops in strict order.
struct EnumerationScope {
    explicit EnumerationScope(Player* p) { t_enumerations.push_back(p); }
    ~EnumerationScope() { t_enumerations.pop_back(); }
};

// Walks the records once the framing holds; false when a record's size is impossible or the
// record limit is reached. `each` answers whether to go on.
template <class Each>
BOOL walkRecords(std::span<const BYTE> all, Each each)
{
    size_t off = 0;
    size_t records = 0;
    BOOL ok = TRUE;
    while (off + 8 <= all.size()) {
        Cursor c(all.subspan(off, 8));
        DWORD type = c.u32(), size = c.u32();
        // The size includes the 8 bytes of type and size, so the minimum of 8 also guarantees that
        // the walk moves forward. With 100 bytes left, a size of 104 ends the walk with FALSE.
        // Fewer than 8 trailing bytes are ignored by the loop condition.
        if (size < 8 || size % 4 || size > all.size() - off)
            return FALSE;
        // A positive answer goes on, a negative one goes on but makes the final result FALSE, and
        // 0 stops at once. A damaged record thus costs only itself, while a callback can end the
        // enumeration.
        int go = each(type, all.subspan(off, size));
        if (go < 0)
            ok = FALSE;
        if (go == 0)
            return FALSE;
        off += size;
        // The end record is handed to `each` before the walk stops. Both this exit and running out
        // of data return what the records earned so far.
        if (type == EMR_EOF || ++records > 10000000)
            break;
    }
    return ok;
}

// Plays every record onto the rectangle, or hands each to `proc` (which may play it with
// PlayEnhMetaFileRecord) when one is given.
BOOL playEnh(HDC hdc, HENHMETAFILE hmf, const RECT* lprect, ENHMFENUMPROC proc, LPVOID param)
{
    // The lock is held for the whole playback, callbacks included. PlayEnhMetaFileRecord takes the
    // same lock from inside a callback, so it has to be one that a thread can take again.
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    MetaFileObj* m = emfOf(hmf);
    ENHMETAHEADER h{};
    if (!dc || !m || !lprect || !readHeader(m->bytes, h))
        return FALSE;
    std::vector<BYTE> bytes = m->bytes; // the handle may be deleted by a callback-free caller later
    std::vector<BYTE> sourceWmf = m->sourceWmf;
    const int sourceMapMode = m->sourceMapMode;
    const SIZE sourceViewport = m->sourceViewport;
    int saved = SaveDC(hdc);
    // Map the frame (0.01 mm on the reference device) onto the target rectangle.
    double refX = h.szlMillimeters.cx > 0 ? double(h.szlDevice.cx) / (h.szlMillimeters.cx * 100.0) : 96 / 2540.0;
    double refY = h.szlMillimeters.cy > 0 ? double(h.szlDevice.cy) / (h.szlMillimeters.cy * 100.0) : 96 / 2540.0;
    double fl = h.rclFrame.left * refX, ft = h.rclFrame.top * refY;
    double fw = (h.rclFrame.right - h.rclFrame.left) * refX, fh = (h.rclFrame.bottom - h.rclFrame.top) * refY;
    // GDI's frame includes its right and bottom edges (one hundredth of a millimetre).
    fw += refX;
    fh += refY;
    if (fw <= 0 || fh <= 0)
        fw = fh = 1;
    // The caller's mapping has to be captured now, because the state is reset to plain units
    // further down.
    Affine t0 = toDevice(dc->st);
    double sx = (lprect->right - lprect->left) / fw, sy = (lprect->bottom - lprect->top) / fh;
    Affine f;
    f.xx = sx;
    f.yy = sy;
    // The offset puts the frame's corner on the rectangle's corner. With fl = 40, fw = 400 and a
    // target from 100 to 900, sx is 2 and x0 is 20, so 40 maps to 100.
    f.x0 = lprect->left - fl * sx;
    f.y0 = lprect->top - ft * sy;
    // A metafile being recorded keeps the records as they are played, in the source's own units:
    // the placement goes in front of them as a world transform (undone by the restore at the
    // end), so the nested picture lands on the rectangle when the outer one is played.
    if (dc->emf) {
        const XFORM placement{float(f.xx), float(f.yx), float(f.xy), float(f.yy), float(f.x0), float(f.y0)};
        emfXform(*dc, EMR_MODIFYWORLDTRANSFORM, placement, MWT_LEFTMULTIPLY);
    }
    Affine base;
    // The product applies the placement first and the caller's mapping second. If the placement is
    // x * 3 + 5 and the mapping x * 2 + 10, the result is x * 6 + 20.
    base.xx = t0.xx * f.xx + t0.xy * f.yx;
    base.xy = t0.xx * f.xy + t0.xy * f.yy;
    base.yx = t0.yx * f.xx + t0.yy * f.yx;
    base.yy = t0.yx * f.xy + t0.yy * f.yy;
    base.x0 = t0.xx * f.x0 + t0.xy * f.y0 + t0.x0;
    base.y0 = t0.yx * f.x0 + t0.yy * f.y0 + t0.y0;
    int dpiX = dc->dpiX, dpiY = dc->dpiY;
    {
        // The records start from an identity mapping and set their own windows, viewports and
        // world transforms on top; `base` alone carries them to the target. Advanced graphics mode
        // is needed for the world transform records to take effect.
        DcState& s = dc->st;
        s.mapMode = MM_TEXT;
        s.winOrg = s.vpOrg = POINT{0, 0};
        s.winExt = s.vpExt = SIZE{1, 1};
        s.world = XFORM{1, 0, 0, 1, 0, 0};
        s.graphicsMode = GM_ADVANCED;
        s.base = base;
        // Turned pictures keep their text as it is: the stretch is along the picture's own axes.
        // Under 2% it is the frame's rounding to hundredths of a millimetre.
        const double across = std::hypot(base.xx, base.yx), down = std::hypot(base.xy, base.yy);
        s.pictureStretch = std::fabs(base.yx) < 1e-9 && std::fabs(base.xy) < 1e-9 && down > 0 &&
                                   std::fabs(across / down - 1) > 0.02
                               ? across / down
                               : 1;
        s.cur = POINT{0, 0};
        dc->savedClipForPlay = s.clip;
        // Mapping modes of the records refer to the reference device's resolution.
        if (h.szlMillimeters.cx > 0 && h.szlMillimeters.cy > 0) {
            // The resolution follows from the reference device's size: 1920 pixels over 480 mm is
            // 101.6, rounded to 102. It sits on the Dc rather than in its DcState, so the old
            // values are kept in locals and put back by hand at the end.
            dc->dpiX = dround((h.szlDevice.cx * 25.4 / h.szlMillimeters.cx));
            dc->dpiY = dround((h.szlDevice.cy * 25.4 / h.szlMillimeters.cy));
            dc->dpiX = std::clamp(dc->dpiX, 1, 10000);
            dc->dpiY = std::clamp(dc->dpiY, 1, 10000);
        }
    }
    BOOL ok = TRUE;
    // If the metafile was made from an old-style one, the original records are played instead of
    // the converted ones. An enumeration still walks the enhanced records, since those are what
    // its callback expects.
    if (!sourceWmf.empty() && !proc) {
        setUpConversion(hdc, sourceMapMode, sourceViewport);
        ok = playWmf(hdc, sourceWmf);
    } else {
        Player p;
        p.hdc = hdc;
        p.dc = dc;
        // The header's handle count is a claim by the file, so it is held between 1 and 65536. The
        // lower bound makes sure that slot 0 exists.
        p.table.assign(std::min<size_t>(std::max<size_t>(h.nHandles, 1), 65536), nullptr);
        EnumerationScope scope(&p);
        auto* table = reinterpret_cast<HANDLETABLE*>(p.table.data());
        const int handles = int(p.table.size());
        ok = walkRecords(bytes, [&](DWORD type, std::span<const BYTE> record) {
            if (proc)
                return proc(hdc, table, reinterpret_cast<const ENHMETARECORD*>(record.data()), handles, LPARAM(param))
                           ? 1
                           : 0;
            return playRecord(p, type, record.subspan(8)) ? 1 : -1;
        });
        // Release the metafile's objects before its state goes: select the stock ones.
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        SelectObject(hdc, GetStockObject(WHITE_BRUSH));
        SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        // Saves the metafile left open are unwound here, so that the final restore starts from the
        // level playEnh itself created.
        while (p.saves-- > 0)
            RestoreDC(hdc, -1);
    }
    dc->dpiX = dpiX;
    dc->dpiY = dpiY;
    dc->savedClipForPlay.reset();
    // A recorded restore must be relative: a player ignores absolute levels.
    const int depth = int(dc->saved.size()) - saved + 1;
    RestoreDC(hdc, dc->emf && depth > 0 ? -depth : saved);
    return ok;
}

} // namespace

BOOL WINAPI PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT* lprect)
{
    return playEnh(hdc, hmf, lprect, nullptr, nullptr);
}

BOOL WINAPI EnumEnhMetaFile(HDC hdc, HENHMETAFILE hmf, ENHMFENUMPROC proc, LPVOID param, const RECT* lprect)
{
    if (!proc)
        return FALSE;
    if (hdc)
        return playEnh(hdc, hmf, lprect, proc, param);
    // Without a device the records are only handed over, with an empty handle table.
    std::vector<BYTE> bytes;
    DWORD handles = 1;
    {
        std::lock_guard g(lock());
        MetaFileObj* m = emfOf(hmf);
        ENHMETAHEADER h{};
        if (!m || !readHeader(m->bytes, h))
            return FALSE;
        bytes = m->bytes;
        handles = std::clamp<DWORD>(h.nHandles, 1, 65536);
    }
    std::vector<HGDIOBJ> table(handles, nullptr);
    return walkRecords(bytes, [&](DWORD, std::span<const BYTE> record) {
        return proc(nullptr, reinterpret_cast<HANDLETABLE*>(table.data()),
                    reinterpret_cast<const ENHMETARECORD*>(record.data()), int(handles), LPARAM(param))
                   ? 1
                   : 0;
    });
}

BOOL WINAPI PlayEnhMetaFileRecord(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record, UINT handles)
{
    // The size must be at least 8, or the subtraction that removes the type and size fields below
    // would wrap round to a huge length.
    if (!hdc || !table || !record || record->nSize < 8 || record->nSize % 4)
        return FALSE;
    std::lock_guard g(lock());
    // A record can be played only from within an enumeration on this thread, with the DC and the
    // table its callback was given. The search goes from the innermost enumeration outwards. Using
    // the enumeration's own player matters: objects and saves made by this record must be there
    // for the records that follow.
    for (auto it = t_enumerations.rbegin(); it != t_enumerations.rend(); ++it) {
        Player& p = **it;
        if (p.hdc != hdc || reinterpret_cast<HANDLETABLE*>(p.table.data()) != table || handles > p.table.size())
            continue;
        auto* bytes = reinterpret_cast<const BYTE*>(record);
        return playRecord(p, record->iType, std::span<const BYTE>(bytes + 8, record->nSize - 8)) ? TRUE : FALSE;
    }
    return FALSE;
}

// ---- old-style metafiles ----
