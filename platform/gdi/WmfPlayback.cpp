// Old-style metafiles: playing WMF records back and converting them to enhanced ones.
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
using qv::gdi::metafile::setUpConversion;
using qv::gdi::metafile::wmfOf;

namespace {

// Stores, plays and converts old-style metafiles. SetMetaFileBitsEx checks the bytes and keeps
// header and records in a metafile object; PlayMetaFile copies them out for playWmf, which walks
// the records and passes them to playWmfRecord, where they become ordinary GDI calls on the target
// DC. A WmfPlayer carries what the records share during one playback: the object slots, the count
// of open saves and the starting clip. SetWinMetaFileBits converts by playing onto a recording DC,
// then attaches the old bytes, mapping mode and extent to the enhanced metafile. The functions
// that look up metafile handles hold the GDI lock.
constexpr DWORD kPlaceableKey = 0x9AC6CDD7;

// Strips a placeable header; checks the METAHEADER and the record framing.
bool wmfBody(std::span<const BYTE> in, std::span<const BYTE>& body)
{
    // The placeable header is 22 bytes in front of the METAHEADER and is recognised by its key
    // alone. It is dropped here, so the stored bytes start at the METAHEADER and playWmf can count
    // on records beginning at offset 18.
    if (in.size() >= 22) {
        Cursor c(in);
        if (c.u32() == kPlaceableKey)
            in = in.subspan(22);
    }
    if (in.size() < 18)
        return false;
    Cursor c(in);
    WORD type = c.u16(), headerWords = c.u16();
    c.u16();
    DWORD sizeWords = c.u32();
    if ((type != 1 && type != 2) || headerWords != 9)
        return false;
    // The header gives the file size in 16-bit words. Bytes after that size are cut off, and a
    // size larger than the input is lowered to the input: a header saying 100 words keeps 200
    // bytes of a 250-byte buffer, and all of a 150-byte one.
    size_t size = std::min<size_t>(in.size(), size_t(sizeWords) * 2);
    if (size < 18)
        return false;
    body = in.subspan(0, size);
    // Records follow the 18-byte header. Each starts with a 4-byte size in words, which counts the
    // size itself, and a 2-byte function number, so 3 words (6 bytes) is the smallest record.
    size_t off = 18;
    while (off + 6 <= body.size()) {
        Cursor r(body.subspan(off, 6));
        DWORD words = r.u32();
        WORD fn = r.u16();
        // Comparing with the words left, rather than adding to off first, keeps off within the
        // body whatever size a record claims. A terminator (function 0) with a bad size still
        // passes if at least one record came before it.
        if (words < 3 || words > (body.size() - off) / 2)
            return fn == 0 && off > 18;
        off += size_t(words) * 2;
        if (fn == 0)
            return true;
    }
    // Data that runs out without a terminator is accepted too; playWmf then stops at the same
    // place.
    return true;
}

// The state of one playback. It lives in an inner scope of playWmf, so its destructor runs before
// the caller's DC state is restored.
struct WmfPlayer {
    HDC hdc;
    // The metafile's object table, sized once from the header. The flag marks a slot as taken; a
    // taken slot may hold a null handle, standing for an object that could not be made or is not
    // kept.
    std::vector<std::pair<HGDIOBJ, bool>> slots;
    // Saves made by the picture's own records and not yet restored; the save playWmf makes for
    // itself is not counted.
    int saves = 0;
    // The clip in force when playing began (null: none): a clip region the picture resets or
    // cannot give falls back to it, never to the whole device.
    HRGN startClip = nullptr;
    // Puts the object in the lowest free slot, which is how later records number objects. With
    // slots 0 and 2 taken, the next object gets index 1. Null must be added as well when creation
    // fails, or the objects after it would shift down by one. The table takes ownership; with no
    // free slot the object is deleted at once.
    void add(HGDIOBJ h)
    {
        for (auto& s : slots)
            if (!s.second) {
                s = {h, true};
                return;
            }
        if (h)
            DeleteObject(h);
    }
    ~WmfPlayer()
    {
        for (auto& s : slots)
            if (s.first)
                DeleteObject(s.first);
        if (startClip)
            DeleteObject(startClip);
    }
};

// Reads a colour as two words, low word first: 0x2010 then 0x0030 gives 0x00302010. The reads are
// separate declarators because their order matters.
COLORREF readColor(Cursor& c)
{
    DWORD lo = c.u16(), hi = c.u16();
    return lo | (hi << 16);
}

// Draws the packed DIB that starts at the cursor and runs to the end of the record. It is decoded
// to a 32-bit bitmap and selected into a temporary memory DC, so that StretchBlt does the scaling,
// the mapping and the raster operation.
bool wmfDib(WmfPlayer& p, Cursor& c, std::span<const BYTE> rec, int x, int y, int w, int h, int sx, int sy, int sw,
            int sh, DWORD rop, UINT usage, bool rowsFromBottom)
{
    size_t off = c.pos;
    if (off >= rec.size())
        return false;
    auto dib = rec.subspan(off);
    if (dib.size() < 40)
        return false;
    // The record's bytes may start at any address, so the DIB is copied to 4-byte aligned storage
    // before it is read as a BITMAPINFO. The zeroed extra words leave room for sizes that are not
    // a multiple of 4.
    std::vector<uint32_t> aligned(dib.size() / 4 + 2, 0);
    std::memcpy(aligned.data(), dib.data(), dib.size());
    auto* bi = reinterpret_cast<const BITMAPINFO*>(aligned.data());
    const BITMAPINFOHEADER& hdr = bi->bmiHeader;
    if (hdr.biSize < 12 || hdr.biSize > dib.size())
        return false;
    // Works out where the pixels start: header, then colour table, then the three masks that
    // follow a 40-byte BI_BITFIELDS header. Palette indices take 2 bytes per entry and RGB entries
    // 4, so a 40-byte header with 256 colours gives 552 or 1064.
    size_t info = hdr.biSize;
    if (hdr.biSize >= 40)
        info += dibColorCount(hdr) * (usage == DIB_PAL_COLORS ? 2 : 4) +
                (hdr.biCompression == BI_BITFIELDS && hdr.biSize == 40 ? 12 : 0);
    else
        info += (hdr.biBitCount <= 8 ? (size_t(1) << std::min<WORD>(reinterpret_cast<const BITMAPCOREHEADER*>(bi)->bcBitCount, 8)) * 3 : 0);
    if (info > dib.size())
        return false;
    Dc* dc = dcOf(p.hdc);
    SurfacePtr s = decodeDib(dc, bi, usage, dib.data() + info, dib.size() - info, info);
    if (!s)
        return false;
    auto bm = std::make_unique<Bitmap>();
    bm->width = cairo_image_surface_get_width(s.get());
    bm->height = cairo_image_surface_get_height(s.get());
    bm->bpp = 32;
    bm->surface = std::move(s);
    int height = bm->height;
    HBITMAP hb = static_cast<HBITMAP>(addObject(std::move(bm)));
    HDC mem = CreateCompatibleDC(p.hdc);
    HGDIOBJ old = SelectObject(mem, hb);
    // The bitmap-to-device records (StretchDIBits, SetDIBitsToDevice) count a bottom-up bitmap's
    // rows from its bottom; the blits from a bitmap (BitBlt, StretchBlt) from its top, as a
    // bitmap in a device context does: an icon's mask is the upper half of its mask pair.
    bool bottomUp = rowsFromBottom && (hdr.biSize < 40 || hdr.biHeight > 0);
    // Example of the flip: for a bottom-up bitmap 32 rows high, sy = 0 and sh = 16 mean the lowest
    // 16 rows, so the blit starts at row 32 - 0 - 16 = 16 from the top.
    StretchBlt(p.hdc, x, y, w, h, mem, sx, bottomUp ? height - sy - sh : sy, sw, sh, rop);
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(hb);
    return true;
}

// An old-style device-dependent bitmap (Bitmap16: type, width, height, row bytes, planes,
// bits per pixel, a 4-byte pointer the file's bits replace) drawn by StretchBlt.
bool wmfBitmap16(WmfPlayer& p, Cursor& c, std::span<const BYTE> rec, int x, int y, int w, int h, int sx, int sy,
                 int sw, int sh, DWORD rop)
{
    c.u16();
    int bw = c.i16(), bh = c.i16(), rowBytes = c.i16();
    int planes = c.u8(), bpp = c.u8();
    if (c.bad || planes != 1 || bw <= 0 || bh <= 0 || rowBytes <= 0)
        return false;
    // Rows are padded to whole 16-bit words: 17 pixels at 1 bit give (17 + 15) >> 4 = 2 words, or
    // 4 bytes. The record's own row size must agree, and all the rows must be present, since
    // CreateBitmap reads them straight from the record.
    size_t stride = ((size_t(bw) * size_t(bpp) + 15) >> 4) << 1;
    if (size_t(rowBytes) != stride || stride * size_t(bh) > c.remaining())
        return false;
    HBITMAP bm = CreateBitmap(bw, bh, 1, static_cast<UINT>(bpp), rec.data() + c.pos);
    if (!bm)
        return false;
    HDC mem = CreateCompatibleDC(p.hdc);
    HGDIOBJ old = SelectObject(mem, bm);
    BOOL ok = StretchBlt(p.hdc, x, y, w, h, mem, sx, sy, sw, sh, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    return ok != FALSE;
}

// Plays one record; rec is the data after the size and function words. False means the data was
// too short or an object or bitmap could not be made; playWmf notes it and goes on with the next
// record.
bool playWmfRecord(WmfPlayer& p, WORD fn, std::span<const BYTE> rec)
{
    Cursor c(rec);
    HDC hdc = p.hdc;
    // Parameters are stored in reverse order of the API call, so most cases read y before x and
    // bottom before left. Each value is read in its own declarator, which fixes the order; calling
    // s() inside an argument list would leave it to the compiler.
    auto s = [&] { return static_cast<int>(c.i16()); };
    switch (fn) {
    case META_SETBKCOLOR: SetBkColor(hdc, readColor(c)); break;
    case META_SETTEXTCOLOR: SetTextColor(hdc, readColor(c)); break;
    case META_SETBKMODE: SetBkMode(hdc, s()); break;
    case META_SETMAPMODE: SetMapMode(hdc, s()); break;
    case META_SETROP2: SetROP2(hdc, s()); break;
    case META_SETPOLYFILLMODE: SetPolyFillMode(hdc, s()); break;
    case META_SETSTRETCHBLTMODE: SetStretchBltMode(hdc, s()); break;
    case META_SETTEXTALIGN: SetTextAlign(hdc, c.u16()); break;
    case META_SETTEXTCHAREXTRA: SetTextCharacterExtra(hdc, s()); break;
    case META_SETWINDOWORG: { int y = s(), x = s(); SetWindowOrgEx(hdc, x, y, nullptr); break; }
    case META_SETWINDOWEXT: { int y = s(), x = s(); SetWindowExtEx(hdc, x, y, nullptr); break; }
    case META_SETVIEWPORTORG: { int y = s(), x = s(); SetViewportOrgEx(hdc, x, y, nullptr); break; }
    case META_SETVIEWPORTEXT: { int y = s(), x = s(); SetViewportExtEx(hdc, x, y, nullptr); break; }
    case META_OFFSETWINDOWORG: { int y = s(), x = s(); OffsetWindowOrgEx(hdc, x, y, nullptr); break; }
    case META_OFFSETVIEWPORTORG: { int y = s(), x = s(); OffsetViewportOrgEx(hdc, x, y, nullptr); break; }
    case META_SCALEWINDOWEXT: { int yd = s(), yn = s(), xd = s(), xn = s(); ScaleWindowExtEx(hdc, xn, xd, yn, yd, nullptr); break; }
    case META_SCALEVIEWPORTEXT: { int yd = s(), yn = s(), xd = s(), xn = s(); ScaleViewportExtEx(hdc, xn, xd, yn, yd, nullptr); break; }
    case META_MOVETO: { int y = s(), x = s(); MoveToEx(hdc, x, y, nullptr); break; }
    case META_LINETO: { int y = s(), x = s(); LineTo(hdc, x, y); break; }
    case META_RECTANGLE: { int b = s(), r = s(), t = s(), l = s(); Rectangle(hdc, l, t, r, b); break; }
    case META_ELLIPSE: { int b = s(), r = s(), t = s(), l = s(); Ellipse(hdc, l, t, r, b); break; }
    case META_ROUNDRECT: { int h = s(), w = s(), b = s(), r = s(), t = s(), l = s(); RoundRect(hdc, l, t, r, b, w, h); break; }
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        int ye = s(), xe = s(), ys = s(), xs = s(), b = s(), r = s(), t = s(), l = s();
        if (fn == META_ARC) Arc(hdc, l, t, r, b, xs, ys, xe, ye);
        else if (fn == META_PIE) Pie(hdc, l, t, r, b, xs, ys, xe, ye);
        else Chord(hdc, l, t, r, b, xs, ys, xe, ye);
        break;
    }
    case META_SETPIXEL: { COLORREF col = readColor(c); int y = s(), x = s(); SetPixelV(hdc, x, y, col); break; }
    case META_INTERSECTCLIPRECT: { int b = s(), r = s(), t = s(), l = s(); IntersectClipRect(hdc, l, t, r, b); break; }
    case META_EXCLUDECLIPRECT: { int b = s(), r = s(), t = s(), l = s(); ExcludeClipRect(hdc, l, t, r, b); break; }
    case META_SAVEDC: SaveDC(hdc); ++p.saves; break;
    case META_RESTOREDC: {
        int n = s();
        // Restores are taken relative to the current level and no further than the picture's own
        // saves. With two saves open, -1 leaves one and -3 is ignored; otherwise a record could
        // undo the save playWmf made and, with it, the caller's state. Positive, absolute levels
        // are ignored as well.
        if (n < 0 && -n <= p.saves) {
            RestoreDC(hdc, n);
            p.saves += n;
        }
        break;
    }
    case META_POLYGON:
    case META_POLYLINE: {
        int n = s();
        // A point takes 4 bytes, so the count is checked against the data left before memory is
        // set aside for it. Points are stored x first, unlike the parameters of other records.
        if (n < 0 || size_t(n) > c.remaining() / 4)
            return false;
        std::vector<POINT> pts(static_cast<size_t>(n));
        for (POINT& q : pts) {
            q.x = s();
            q.y = s();
        }
        if (n >= 2)
            fn == META_POLYGON ? Polygon(hdc, pts.data(), n) : Polyline(hdc, pts.data(), n);
        break;
    }
    case META_POLYPOLYGON: {
        int np = s();
        if (np <= 0 || size_t(np) > c.remaining() / 2)
            return false;
        std::vector<INT> counts(static_cast<size_t>(np));
        size_t total = 0;
        for (INT& k : counts) {
            k = s();
            if (k < 0)
                return false;
            // The counts are added up in size_t and the sum is checked below, so PolyPolygon
            // cannot be given counts that reach past the points read.
            total += size_t(k);
        }
        if (total > c.remaining() / 4)
            return false;
        std::vector<POINT> pts(total);
        for (POINT& q : pts) {
            q.x = s();
            q.y = s();
        }
        PolyPolygon(hdc, pts.data(), counts.data(), np);
        break;
    }
    case META_TEXTOUT: {
        int n = s();
        if (n < 0 || size_t(n) > c.remaining())
            return false;
        auto str = rec.subspan(c.pos, size_t(n));
        // The text is padded to an even length: 5 bytes of text take 6, and the position follows
        // them.
        c.pos += (size_t(n) + 1) & ~size_t(1);
        int y = s(), x = s();
        DecodedText t = decodeFontText(hdc, str);
        TextOutW(hdc, x, y, t.text.c_str(), static_cast<int>(t.text.size()));
        break;
    }
    case META_EXTTEXTOUT: {
        int y = s(), x = s(), n = s();
        UINT opt = c.u16();
        RECT rc{};
        // The rectangle is present in the record only when one of these two options is set;
        // without them the text starts right after the options word.
        if (opt & (ETO_OPAQUE | ETO_CLIPPED)) {
            rc.left = s();
            rc.top = s();
            rc.right = s();
            rc.bottom = s();
        }
        if (c.bad || n < 0 || size_t(n) > c.remaining())
            return false;
        auto str = rec.subspan(c.pos, size_t(n));
        c.pos += (size_t(n) + 1) & ~size_t(1);
        std::vector<INT> dx;
        // The advances are optional. They are read when there is one word left for each byte of
        // text; otherwise dx stays empty and the font's own spacing is used.
        if (c.remaining() >= size_t(n) * 2)
            for (int k = 0; k < n; ++k)
                dx.push_back(s());
        DecodedText t = decodeFontText(hdc, str);
        // The record has one advance per byte, but ExtTextOutW needs one per UTF-16 unit, and the
        // decoded text may differ in length, so the advances are matched to the decoded units.
        dx = unitAdvances(t, dx);
        ExtTextOutW(hdc, x, y, opt & (ETO_OPAQUE | ETO_CLIPPED), (opt & (ETO_OPAQUE | ETO_CLIPPED)) ? &rc : nullptr,
                    t.text.c_str(), static_cast<UINT>(t.text.size()), dx.empty() ? nullptr : dx.data());
        break;
    }
    case META_CREATEPENINDIRECT: {
        int style = c.u16(), w = s();
        // The pen width is stored as a point; its y part is read past to reach the colour.
        s();
        COLORREF col = readColor(c);
        // Styles beyond PS_INSIDEFRAME become solid, so the record still fills its slot with a
        // usable pen.
        p.add(CreatePen((style & PS_STYLE_MASK) <= PS_INSIDEFRAME ? (style & PS_STYLE_MASK) : PS_SOLID, w, col));
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        UINT style = c.u16();
        COLORREF col = readColor(c);
        UINT hatch = c.u16();
        if (style == BS_NULL)
            p.add(GetStockObject(NULL_BRUSH));
        else if (style == BS_HATCHED && hatch <= HS_DIAGCROSS)
            p.add(CreateHatchBrush(static_cast<int>(hatch), col));
        else
            p.add(CreateSolidBrush(col));
        break;
    }
    case META_CREATEFONTINDIRECT: {
        LOGFONTW lf{};
        lf.lfHeight = s();
        lf.lfWidth = s();
        lf.lfEscapement = s();
        lf.lfOrientation = s();
        lf.lfWeight = s();
        lf.lfItalic = c.u8();
        lf.lfUnderline = c.u8();
        lf.lfStrikeOut = c.u8();
        lf.lfCharSet = c.u8();
        lf.lfOutPrecision = c.u8();
        lf.lfClipPrecision = c.u8();
        lf.lfQuality = c.u8();
        lf.lfPitchAndFamily = c.u8();
        // Stops at 31 characters, so the zeroed last element remains as the terminator. Each byte
        // is widened to one UTF-16 unit unchanged, without a code page.
        for (int k = 0; k < LF_FACESIZE - 1 && c.remaining(); ++k) {
            BYTE ch = c.u8();
            if (!ch)
                break;
            lf.lfFaceName[k] = ch;
        }
        c.bad = false; // the face name may be shorter than 32 bytes
        p.add(CreateFontIndirectW(&lf));
        break;
    }
    case META_DIBCREATEPATTERNBRUSH: {
        UINT style = c.u16(), usage = c.u16();
        if (c.bad)
            return false;
        // BS_PATTERN brushes are read with RGB colours whatever usage the record gives.
        HBRUSH b = patternBrushOfDib(rec.subspan(c.pos), style == BS_PATTERN ? DIB_RGB_COLORS : usage,
                                     style == BS_PATTERN);
        // Added even when null, so that the slot is taken and later indices stay right.
        p.add(b);
        return b != nullptr;
    }
    case META_CREATEPATTERNBRUSH: {
        // A partial bitmap header (the bits pointer ignored), 18 reserved bytes, then the rows.
        c.u16();
        int w = c.u16(), h = c.u16();
        c.u16();
        int planes = c.u8(), bpp = c.u8();
        if (c.bad || c.remaining() < 4 + 18) {
            p.add(nullptr);
            return false;
        }
        // Skips the 4-byte bits pointer and the 18 reserved bytes, so that the cursor stands on
        // the first row.
        c.pos += 4 + 18;
        size_t stride = ((size_t(w) * size_t(bpp) + 15) >> 4) << 1;
        HBRUSH b = nullptr;
        if (planes == 1 && w > 0 && h > 0 && stride * size_t(h) <= c.remaining()) {
            HBITMAP bm = CreateBitmap(w, h, 1, static_cast<UINT>(bpp), rec.data() + c.pos);
            b = bm ? CreatePatternBrush(bm) : nullptr;
            if (bm)
                DeleteObject(bm);
        }
        p.add(b);
        return b != nullptr;
    }
    case META_CREATEPALETTE:
    case META_CREATEREGION:
        // Kept as placeholders so that later indices stay right.
        p.add(nullptr);
        break;
    case META_SELECTCLIPREGION: {
        // Index 0 (or a region not kept) ends the picture's own clipping: its later records
        // draw within the clip it started with. A clip left empty by an earlier intersection
        // would otherwise hide everything after it.
        WORD i = c.u16();
        HGDIOBJ r = i != 0 && i < p.slots.size() ? p.slots[i].first : nullptr;
        if (r && GetObjectType(r) == OBJ_REGION) {
            SelectClipRgn(hdc, static_cast<HRGN>(r));
            // SelectClipRgn replaces the whole clip, so the starting clip has to be applied again
            // after it.
            if (p.startClip)
                ExtSelectClipRgn(hdc, p.startClip, RGN_AND);
        } else {
            SelectClipRgn(hdc, p.startClip);
        }
        break;
    }
    case META_SELECTOBJECT: {
        WORD i = c.u16();
        // An index outside the table or a slot holding null leaves the current object selected.
        if (i < p.slots.size() && p.slots[i].first)
            SelectObject(hdc, p.slots[i].first);
        break;
    }
    case META_DELETEOBJECT: {
        WORD i = c.u16();
        if (i < p.slots.size()) {
            if (p.slots[i].first)
                DeleteObject(p.slots[i].first);
            // Clearing the flag frees the slot, and the next object created may take this index
            // again.
            p.slots[i] = {nullptr, false};
        }
        break;
    }
    case META_PATBLT: {
        DWORD rop = c.u32();
        int h = s(), w = s(), y = s(), x = s();
        PatBlt(hdc, x, y, w, h, rop);
        break;
    }
    case META_STRETCHDIB: {
        DWORD rop = c.u32();
        UINT usage = c.u16();
        int sh = s(), sw = s(), sy = s(), sx = s(), h = s(), w = s(), y = s(), x = s();
        // Checked before drawing, so a record cut short does not draw with made-up coordinates.
        if (c.bad)
            return false;
        return wmfDib(p, c, rec, x, y, w, h, sx, sy, sw, sh, rop, usage, true);
    }
    case META_DIBSTRETCHBLT:
    case META_STRETCHBLT:
    case META_DIBBITBLT:
    case META_BITBLT: {
        bool stretch = fn == META_DIBSTRETCHBLT || fn == META_STRETCHBLT;
        // The form without a source holds exactly the parameter words the function's high byte
        // counts, a reserved word among them; the form with one carries a bitmap after them.
        bool sourceless = rec.size() == size_t(fn >> 8) * 2;
        DWORD rop = c.u32();
        int sh = 0, sw = 0;
        if (stretch) {
            sh = s();
            sw = s();
        }
        int sy = s(), sx = s();
        // Example: META_DIBBITBLT is 0x0940, so its form without a source has 9 words: two for the
        // raster operation, sy, sx, the reserved word, h, w, y and x. Not reading the reserved
        // word would shift the four that follow.
        if (sourceless)
            s();
        int h = s(), w = s(), y = s(), x = s();
        if (c.bad)
            return false;
        if (!stretch) {
            sw = w;
            sh = h;
        }
        if (sourceless) {
            // A pattern blit; raster operations that need a source leave the picture as it is.
            BYTE code = static_cast<BYTE>(rop >> 16);
            // In the operation code, bits that differ only in the source value lie two places
            // apart; the test is zero when all such pairs match. PATCOPY (0xF0) gives 0 and is
            // drawn, SRCCOPY (0xCC) gives 0x33 and is skipped.
            if (!(((code >> 2) ^ code) & 0x33))
                PatBlt(hdc, x, y, w, h, rop);
            return true;
        }
        if (fn == META_BITBLT || fn == META_STRETCHBLT)
            return wmfBitmap16(p, c, rec, x, y, w, h, sx, sy, sw, sh, rop);
        return wmfDib(p, c, rec, x, y, w, h, sx, sy, sw, sh, rop, DIB_RGB_COLORS, false);
    }
    case META_SETDIBTODEV: {
        UINT usage = c.u16();
        // The scan count and the start scan are read past; the pixels come from the whole DIB in
        // the record.
        s();
        s();
        int sy = s(), sx = s(), h = s(), w = s(), y = s(), x = s();
        if (c.bad)
            return false;
        return wmfDib(p, c, rec, x, y, w, h, sx, sy, w, h, SRCCOPY, usage, true);
    }
    default:
        // Record types not handled here are skipped and do not count as failures.
        return true;
    }
    return !c.bad;
}

} // namespace

HMETAFILE WINAPI SetMetaFileBitsEx(UINT cbBuffer, const BYTE* lpData)
{
    std::span<const BYTE> body;
    if (!lpData || !wmfBody(std::span<const BYTE>(lpData, cbBuffer), body))
        return nullptr;
    auto mf = std::make_unique<MetaFileObj>(OBJ_METAFILE);
    // The object keeps its own copy, so the caller may free its buffer afterwards.
    mf->bytes.assign(body.begin(), body.end());
    return static_cast<HMETAFILE>(addObject(std::move(mf)));
}

UINT WINAPI GetMetaFileBitsEx(HMETAFILE hMF, UINT cbBuffer, LPVOID lpData)
{
    std::lock_guard g(lock());
    MetaFileObj* m = wmfOf(hMF);
    if (!m)
        return 0;
    // A null buffer asks for the size. A buffer that is too small gets nothing and 0 is returned,
    // never a partial copy.
    if (!lpData)
        return static_cast<UINT>(m->bytes.size());
    if (cbBuffer < m->bytes.size())
        return 0;
    std::memcpy(lpData, m->bytes.data(), m->bytes.size());
    return static_cast<UINT>(m->bytes.size());
}

BOOL WINAPI DeleteMetaFile(HMETAFILE hmf)
{
    std::lock_guard g(lock());
    // The lookup accepts metafile handles alone, so another kind of GDI object is not destroyed
    // through this call.
    if (!wmfOf(hmf))
        return FALSE;
    destroyObject(hmf);
    return TRUE;
}

namespace qv::gdi::metafile {

// Plays old-style records (bytes as SetMetaFileBitsEx keeps them); FALSE when a record failed.
BOOL playWmf(HDC hdc, std::span<const BYTE> all)
{
    // Reads past the type, header size, version and file size to reach the object count, which
    // sizes the slot table.
    Cursor h(all);
    h.u16();
    h.u16();
    h.u16();
    h.u32();
    WORD objects = h.u16();
    // This save is undone by the last RestoreDC, so the caller gets back its own objects, mapping
    // and clip whatever the records changed.
    int saved = SaveDC(hdc);
    BOOL ok = TRUE;
    {
        WmfPlayer p;
        p.hdc = hdc;
        p.slots.assign(objects, {nullptr, false});
        p.startClip = CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn returns 1 only when the DC has a clip region. Any other result means no clip,
        // which is kept as null so that SelectClipRgn later removes the clipping instead of
        // setting an empty one.
        if (GetClipRgn(hdc, p.startClip) != 1) {
            DeleteObject(p.startClip);
            p.startClip = nullptr;
        }
        size_t off = 18;
        while (off + 6 <= all.size()) {
            Cursor r(all.subspan(off, 6));
            DWORD words = r.u32();
            WORD fn = r.u16();
            if (fn == 0)
                break;
            // Without a valid size the next record cannot be found, so playing ends here, while a
            // record that merely failed is passed over.
            if (words < 3 || words > (all.size() - off) / 2) {
                ok = FALSE;
                break;
            }
            if (!playWmfRecord(p, fn, all.subspan(off + 6, size_t(words) * 2 - 6)))
                ok = FALSE;
            off += size_t(words) * 2;
        }
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        SelectObject(hdc, GetStockObject(WHITE_BRUSH));
        SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        while (p.saves-- > 0)
            RestoreDC(hdc, -1);
    }
    RestoreDC(hdc, saved);
    return ok;
}

// The set-up of a recording DC for converted old records: the picture's mapping mode and, for
// a sized picture, its extent in the reference device's pixels.
void setUpConversion(HDC hdc, int mapMode, SIZE viewport)
{
    // SetWinMetaFileBits passes 0 when there is no METAFILEPICT; that is below MM_MIN and leaves
    // the DC in its default mode.
    if (mapMode < MM_MIN || mapMode > MM_MAX)
        return;
    // The mode must be set before the extent, because GDI ignores viewport extents in the fixed
    // mapping modes.
    SetMapMode(hdc, mapMode);
    if (viewport.cx > 0 && viewport.cy > 0)
        SetViewportExtEx(hdc, viewport.cx, viewport.cy, nullptr);
}

} // namespace qv::gdi::metafile

BOOL WINAPI PlayMetaFile(HDC hdc, HMETAFILE hmf)
{
    std::lock_guard g(lock());
    MetaFileObj* m = wmfOf(hmf);
    if (!dcOf(hdc) || !m)
        return FALSE;
    // Plays from a copy, so the records stay valid whatever happens to the metafile object
    // meanwhile.
    std::vector<BYTE> bytes = m->bytes;
    return playWmf(hdc, bytes);
}

HENHMETAFILE WINAPI SetWinMetaFileBits(UINT nSize, const BYTE* lpMeta16Data, HDC hdcRef, const METAFILEPICT* lpMFP)
{
    // PlayMetaFile and DeleteMetaFile take the same lock again below, so it must be one that a
    // thread can take more than once.
    std::lock_guard g(lock());
    HMETAFILE wmf = SetMetaFileBitsEx(nSize, lpMeta16Data);
    if (!wmf)
        return nullptr;
    // Converted by playing the old records onto a recording DC, for GetEnhMetaFileBits.
    RECT frame{0, 0, 0, 0};
    // The extents count as a size in hundredths of a millimetre only for these two modes and when
    // both are positive; otherwise the recording gets no frame.
    bool sized = lpMFP && (lpMFP->mm == MM_ISOTROPIC || lpMFP->mm == MM_ANISOTROPIC) && lpMFP->xExt > 0 && lpMFP->yExt > 0;
    if (sized)
        frame = RECT{0, 0, lpMFP->xExt, lpMFP->yExt};
    int mapMode = lpMFP ? static_cast<int>(lpMFP->mm) : 0;
    SIZE viewport{0, 0};
    // Converts to pixels at 96 per inch, with 2540 hundredths of a millimetre to the inch: an
    // extent of 5080 gives 192.
    if (sized)
        viewport = SIZE{dround((lpMFP->xExt * 96.0 / 2540.0)), dround((lpMFP->yExt * 96.0 / 2540.0))};
    HDC rec = CreateEnhMetaFileW(hdcRef, nullptr, sized ? &frame : nullptr, nullptr);
    if (!rec) {
        DeleteMetaFile(wmf);
        return nullptr;
    }
    setUpConversion(rec, mapMode, viewport);
    PlayMetaFile(rec, wmf);
    // Copied before the temporary metafile is deleted, since its bytes go with it.
    std::vector<BYTE> source = wmfOf(wmf)->bytes;
    DeleteMetaFile(wmf);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    // The original records and their set-up stay with the result, so it can be played again from
    // them through setUpConversion and playWmf.
    if (MetaFileObj* m = emfOf(emf)) {
        m->sourceWmf = std::move(source);
        m->sourceMapMode = mapMode;
        m->sourceViewport = viewport;
    }
    return emf;
}
