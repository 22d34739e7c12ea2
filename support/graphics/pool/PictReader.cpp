// QuickDraw opcodes played onto a recording DC. Coordinates are the picture's own (its frame,
// or in an extended version 2 header its source rectangle at the header's resolution), taken
// four times finer so that QuickDraw's pen, which hangs right of and below its path, can be
// centred as GDI's is.
#include "support/graphics/pool/PictReader.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qvgfx {

namespace {

constexpr int kScale = 4;
constexpr int64_t kMaxBitmapPixels = int64_t(1) << 24;
constexpr int kMaxOps = 1 << 20;

// Big-endian reads over the picture; a read past the end yields 0 and sets `bad`.
struct Cursor {
    std::span<const uint8_t> b;
    size_t off = 0;
    bool bad = false;

    size_t left() const { return off <= b.size() ? b.size() - off : 0; }
    bool need(size_t n)
    {
        if (bad || n > left()) {
            bad = true;
            return false;
        }
        return true;
    }
    uint8_t u8() { return need(1) ? b[off++] : 0; }
    uint16_t u16()
    {
        if (!need(2))
            return 0;
        uint16_t v = uint16_t((b[off] << 8) | b[off + 1]);
        off += 2;
        return v;
    }
    int16_t i16() { return int16_t(u16()); }
    uint32_t u32()
    {
        uint32_t hi = u16();
        return (hi << 16) | u16();
    }
    void skip(size_t n)
    {
        if (need(n))
            off += n;
    }
    std::span<const uint8_t> bytes(size_t n)
    {
        if (!need(n))
            return {};
        auto s = b.subspan(off, n);
        off += n;
        return s;
    }
};

struct QdRect {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool empty() const { return bottom <= top || right <= left; }
};

QdRect ReadRect(Cursor& c)
{
    QdRect r;
    r.top = c.i16();
    r.left = c.i16();
    r.bottom = c.i16();
    r.right = c.i16();
    return r;
}

// The upper half of Mac OS Roman.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

std::u16string FromMacRoman(std::span<const uint8_t> s)
{
    std::u16string out;
    out.reserve(s.size());
    for (uint8_t ch : s)
        out += ch < 0x80 ? char16_t(ch) : kMacRoman[ch - 0x80];
    return out;
}

// The classic font numbers that pictures name without a font-name record.
const char16_t* ClassicFont(int id)
{
    switch (id) {
    case 2: return u"Times New Roman"; // New York
    case 4: return u"Courier New";      // Monaco
    case 14:
    case 16:
    case 20: return u"Times New Roman";
    case 22: return u"Courier New";
    case 23: return u"Symbol";
    default: return u"Arial"; // Chicago, Geneva, Helvetica and unknown faces
    }
}

// The eight colours of the original QuickDraw colour model.
COLORREF OldColour(uint32_t c)
{
    switch (c) {
    case 30: return RGB(255, 255, 255);
    case 69: return RGB(255, 255, 0);
    case 137: return RGB(255, 0, 255);
    case 205: return RGB(255, 0, 0);
    case 273: return RGB(0, 255, 255);
    case 341: return RGB(0, 255, 0);
    case 409: return RGB(0, 0, 255);
    default: return RGB(0, 0, 0);
    }
}

COLORREF Mix(COLORREF fg, COLORREF bg, double share)
{
    auto ch = [&](int shift) {
        double v = ((fg >> shift) & 0xFF) * share + ((bg >> shift) & 0xFF) * (1 - share);
        return DWORD(std::lround(v)) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}

// The share of set bits in an 8 × 8 pattern: a black pattern paints the foreground, a white one
// the background, the greys between a mix of the two.
double PatternShare(std::span<const uint8_t> pat)
{
    int bits = 0;
    for (uint8_t b : pat)
        bits += __builtin_popcount(b);
    return pat.empty() ? 1.0 : bits / 64.0;
}

// One row of PackBits (bytes, or 2-byte words for 16-bit maps) into `out`, up to `want` bytes.
void UnpackBits(std::span<const uint8_t> in, size_t unit, size_t want, std::vector<uint8_t>& out)
{
    out.clear();
    size_t i = 0;
    while (i < in.size() && out.size() < want) {
        int n = int8_t(in[i++]);
        if (n >= 0) {
            size_t len = size_t(n + 1) * unit;
            len = std::min(len, in.size() - i);
            out.insert(out.end(), in.begin() + long(i), in.begin() + long(i + len));
            i += len;
        } else if (n != -128) {
            if (i + unit > in.size())
                break;
            for (int k = 0; k < 1 - n; ++k)
                out.insert(out.end(), in.begin() + long(i), in.begin() + long(i + unit));
            i += unit;
        }
    }
    out.resize(want, 0);
}

struct PixMap {
    int rowBytes = 0;
    QdRect bounds;
    bool isPixMap = false;
    int packType = 0;
    int pixelSize = 1;
    int cmpCount = 1;
    std::vector<COLORREF> table;
};

class Player {
public:
    Player(HDC dc, std::span<const uint8_t> b) : m_dc(dc) { m_c.b = b; }

    // The frame (from the picture's header) in its drawing coordinates, and its size at 72 an
    // inch; false when the stream ends before its version is known.
    bool ReadHeader(QdRect& frame, double& inchesX, double& inchesY)
    {
        m_c.u16(); // the size, which says nothing of pictures over 32 KB
        frame = ReadRect(m_c);
        uint16_t v = m_c.u16();
        if (v == 0x0011 && m_c.u16() == 0x02FF)
            m_v2 = true;
        else if (v != 0x1101)
            return false;
        inchesX = (frame.right - frame.left) / 72.0;
        inchesY = (frame.bottom - frame.top) / 72.0;
        if (m_v2) {
            size_t at = m_c.off;
            if (m_c.u16() == 0x0C00) {
                int16_t version = m_c.i16();
                m_c.u16();
                if (version == -2) {
                    double hRes = m_c.u32() / 65536.0, vRes = m_c.u32() / 65536.0;
                    QdRect src = ReadRect(m_c);
                    m_c.skip(4);
                    if (hRes > 0 && vRes > 0 && !src.empty()) {
                        frame = src;
                        inchesX = (src.right - src.left) / hRes;
                        inchesY = (src.bottom - src.top) / vRes;
                    }
                } else {
                    m_c.skip(20);
                }
            } else {
                m_c.off = at;
            }
        }
        m_frame = frame;
        return !m_c.bad && !frame.empty();
    }

    void Play()
    {
        for (int ops = 0; ops < kMaxOps && !m_c.bad; ++ops) {
            if (m_v2 && (m_c.off & 1))
                m_c.skip(1);
            uint16_t op = m_v2 ? m_c.u16() : m_c.u8();
            if (m_c.bad || op == 0x00FF || !Op(op))
                break;
        }
        End();
    }

private:
    HDC m_dc;
    Cursor m_c;
    bool m_v2 = false;
    QdRect m_frame;
    POINT m_pen{0, 0}, m_text{0, 0};
    COLORREF m_fg = RGB(0, 0, 0), m_bg = RGB(255, 255, 255);
    double m_penShare = 1, m_fillShare = 1;
    int m_penW = 1, m_penH = 1;
    POINT m_oval{0, 0};
    int m_fontId = 0, m_fontSize = 12, m_face = 0;
    std::map<int, std::u16string> m_fontNames;
    QdRect m_lastRect, m_lastRRect, m_lastOval, m_lastArc;
    int m_arcStart = 0, m_arcAngle = 0;
    std::vector<POINT> m_lastPoly;
    // Inside a turned text block: the angle, clockwise in degrees, and the centre's offset. The
    // block's bitmap of the turned text and the clipping that hides the text itself are for
    // screens that cannot turn text: the text is drawn turned instead.
    int m_textAngle = 0;
    double m_centerX = 0, m_centerY = 0;
    HGDIOBJ m_pen0 = nullptr, m_brush0 = nullptr, m_font0 = nullptr;
    HGDIOBJ m_madePen = nullptr, m_madeBrush = nullptr, m_madeFont = nullptr;

    int X(double h) const { return int(std::lround((h - m_frame.left) * kScale)); }
    int Y(double v) const { return int(std::lround((v - m_frame.top) * kScale)); }

    POINT ReadPoint()
    {
        int v = m_c.i16(), h = m_c.i16();
        return POINT{h, v};
    }

    COLORREF ReadRgb()
    {
        int r = m_c.u16() >> 8, g = m_c.u16() >> 8, b = m_c.u16() >> 8;
        return RGB(r, g, b);
    }

    void Replace(HGDIOBJ made, HGDIOBJ& slot, HGDIOBJ& original)
    {
        HGDIOBJ old = SelectObject(m_dc, made);
        if (!original)
            original = old;
        if (slot)
            DeleteObject(slot);
        slot = made;
    }

    void UsePen(bool on)
    {
        if (!on || m_penW <= 0 || m_penH <= 0) {
            Replace(CreatePen(PS_NULL, 0, 0), m_madePen, m_pen0);
            return;
        }
        Replace(CreatePen(PS_SOLID, std::max(m_penW, m_penH) * kScale, Mix(m_fg, m_bg, m_penShare)), m_madePen, m_pen0);
    }

    void UseBrush(bool on, COLORREF colour)
    {
        if (!on) {
            Replace(GetStockObject(NULL_BRUSH), m_madeBrush, m_brush0);
            m_madeBrush = nullptr; // stock objects are not deleted
            return;
        }
        Replace(CreateSolidBrush(colour), m_madeBrush, m_brush0);
    }

    // Sets pen and brush for a shape verb: 0 frame, 1 paint, 2 erase, 3 invert, 4 fill.
    // False for invert, which a metafile of opaque colours cannot show.
    bool Verb(int verb)
    {
        if (verb == 3)
            return false;
        UsePen(verb == 0);
        if (verb == 0)
            UseBrush(false, 0);
        else
            UseBrush(true, verb == 2 ? m_bg : Mix(m_fg, m_bg, verb == 4 ? m_fillShare : m_penShare));
        return true;
    }

    // A frame's outline runs inside the shape, as QuickDraw's pen does.
    RECT Box(const QdRect& r, int verb) const
    {
        double in = verb == 0 ? std::max(m_penW, m_penH) / 2.0 : 0;
        return RECT{X(r.left + in), Y(r.top + in), X(r.right - in), Y(r.bottom - in)};
    }

    void Line(POINT from, POINT to)
    {
        UsePen(true);
        double dx = m_penW / 2.0, dy = m_penH / 2.0;
        MoveToEx(m_dc, X(from.x + dx), Y(from.y + dy), nullptr);
        LineTo(m_dc, X(to.x + dx), Y(to.y + dy));
        m_pen = to;
    }

    void ShapeRect(int verb, const QdRect& r)
    {
        if (r.empty() || !Verb(verb))
            return;
        RECT b = Box(r, verb);
        Rectangle(m_dc, b.left, b.top, b.right, b.bottom);
    }

    void ShapeRRect(int verb, const QdRect& r)
    {
        if (r.empty() || !Verb(verb))
            return;
        RECT b = Box(r, verb);
        RoundRect(m_dc, b.left, b.top, b.right, b.bottom, m_oval.x * kScale, m_oval.y * kScale);
    }

    void ShapeOval(int verb, const QdRect& r)
    {
        if (r.empty() || !Verb(verb))
            return;
        RECT b = Box(r, verb);
        Ellipse(m_dc, b.left, b.top, b.right, b.bottom);
    }

    // QuickDraw's angles run clockwise from twelve o'clock.
    void ShapeArc(int verb, const QdRect& r, int start, int angle)
    {
        if (r.empty() || angle == 0 || !Verb(verb))
            return;
        RECT b = Box(r, verb);
        if (angle < 0) {
            start += angle;
            angle = -angle;
        }
        double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
        auto at = [&](int deg) {
            double a = deg * M_PI / 180.0;
            return POINT{LONG(std::lround(cx + std::sin(a) * 1000)), LONG(std::lround(cy - std::cos(a) * 1000))};
        };
        // GDI runs counter-clockwise from its start to its end: QuickDraw's end is its start.
        POINT s = at(start + angle), e = at(start);
        if (angle >= 360)
            s = e;
        if (verb == 0)
            Arc(m_dc, b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y);
        else
            Pie(m_dc, b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y);
    }

    void ShapePoly(int verb, const std::vector<POINT>& poly)
    {
        if (poly.size() < 2 || !Verb(verb))
            return;
        std::vector<POINT> pts;
        pts.reserve(poly.size());
        double dx = verb == 0 ? m_penW / 2.0 : 0, dy = verb == 0 ? m_penH / 2.0 : 0;
        for (POINT p : poly)
            pts.push_back(POINT{X(p.x + dx), Y(p.y + dy)});
        if (verb == 0)
            Polyline(m_dc, pts.data(), int(pts.size()));
        else
            Polygon(m_dc, pts.data(), int(pts.size()));
    }

    std::vector<POINT> ReadPoly()
    {
        size_t size = m_c.u16();
        if (size < 10 || !m_c.need(size - 2))
            return {};
        ReadRect(m_c);
        std::vector<POINT> pts;
        for (size_t n = (size - 10) / 4; n > 0; --n)
            pts.push_back(ReadPoint());
        return pts;
    }

    // A region's bounding box; only a rectangular region is the box itself.
    QdRect ReadRegion(bool* rectangular = nullptr)
    {
        size_t size = m_c.u16();
        if (size < 10 || !m_c.need(size - 2)) {
            m_c.bad = true;
            return {};
        }
        QdRect r = ReadRect(m_c);
        m_c.skip(size - 10);
        if (rectangular)
            *rectangular = size == 10;
        return r;
    }

    void Clip(const QdRect& r)
    {
        SelectClipRgn(m_dc, nullptr);
        IntersectClipRect(m_dc, X(r.left), Y(r.top), X(r.right), Y(r.bottom));
    }

    void Text(std::span<const uint8_t> s)
    {
        std::u16string text = FromMacRoman(s);
        if (text.empty())
            return;
        LOGFONTW lf{};
        lf.lfHeight = -std::max(1, m_fontSize) * kScale;
        lf.lfWeight = (m_face & 1) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (m_face & 2) ? 1 : 0;
        lf.lfUnderline = (m_face & 4) ? 1 : 0;
        lf.lfCharSet = DEFAULT_CHARSET;
        auto name = m_fontNames.find(m_fontId);
        std::u16string face = name != m_fontNames.end() ? name->second : ClassicFont(m_fontId);
        face.copy(lf.lfFaceName, LF_FACESIZE - 1);
        double x = m_text.x, y = m_text.y;
        if (m_textAngle) {
            // Turned about the block's centre, which lies off the text's origin.
            double a = m_textAngle * M_PI / 180.0, ox = m_centerX, oy = m_centerY;
            x += ox - (ox * std::cos(a) - oy * std::sin(a));
            y += oy - (ox * std::sin(a) + oy * std::cos(a));
            lf.lfEscapement = lf.lfOrientation = ((360 - m_textAngle % 360) % 360) * 10;
        }
        Replace(CreateFontIndirectW(&lf), m_madeFont, m_font0);
        SetTextColor(m_dc, m_fg);
        SetBkMode(m_dc, TRANSPARENT);
        SetTextAlign(m_dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
        ExtTextOutW(m_dc, X(x), Y(y), 0, nullptr, text.c_str(), UINT(text.size()), nullptr);
    }

    void ReadText(size_t count) { Text(m_c.bytes(count)); }

    void Comment(int kind, std::span<const uint8_t> data)
    {
        if (kind == 150 && data.size() >= 4) { // text begin: justification, flip, angle
            m_textAngle = int16_t((data[2] << 8) | data[3]) % 360;
            m_centerX = m_centerY = 0;
        } else if (kind == 151) { // text end
            m_textAngle = 0;
        } else if (kind == 154 && data.size() >= 8) { // text centre: y, x as 16.16
            m_centerY = int32_t((uint32_t(data[0]) << 24) | (data[1] << 16) | (data[2] << 8) | data[3]) / 65536.0;
            m_centerX = int32_t((uint32_t(data[4]) << 24) | (data[5] << 16) | (data[6] << 8) | data[7]) / 65536.0;
        }
    }

    bool ReadPixMap(PixMap& pm, bool direct)
    {
        if (direct)
            m_c.skip(4); // base address
        uint16_t rb = m_c.u16();
        pm.rowBytes = rb & 0x3FFF;
        pm.isPixMap = direct || (rb & 0x8000);
        pm.bounds = ReadRect(m_c);
        if (pm.isPixMap) {
            m_c.u16(); // version
            pm.packType = m_c.u16();
            m_c.skip(4 + 8); // pack size, resolutions
            m_c.u16();       // pixel type
            pm.pixelSize = m_c.u16();
            pm.cmpCount = m_c.u16();
            m_c.skip(2 + 12); // component size, plane bytes, table, reserved
            if (!direct) {
                m_c.skip(4 + 2);
                size_t n = size_t(m_c.u16()) + 1;
                if (!m_c.need(n * 8))
                    return false;
                pm.table.assign(256, RGB(0, 0, 0));
                for (size_t i = 0; i < n; ++i) {
                    uint16_t value = m_c.u16();
                    COLORREF c = ReadRgb();
                    pm.table[(n <= 256 ? i : value) & 0xFF] = c;
                }
            }
        }
        return !m_c.bad;
    }

    // Reads the pixels of a bits opcode and draws them: 1-bit maps in the pen's colours (set bits
    // only for the transparent transfer modes), indexed maps through their table, direct maps
    // as they are.
    void Bits(bool packed, bool direct, bool region)
    {
        PixMap pm;
        if (!ReadPixMap(pm, direct))
            return;
        QdRect src = ReadRect(m_c), dst = ReadRect(m_c);
        int mode = m_c.u16();
        if (region)
            ReadRegion();
        const int w = pm.bounds.right - pm.bounds.left, h = pm.bounds.bottom - pm.bounds.top;
        if (m_c.bad || w <= 0 || h <= 0 || int64_t(w) * h > kMaxBitmapPixels)
            return void(m_c.bad = true);
        const int bpp = pm.isPixMap ? pm.pixelSize : 1;
        if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 32)
            return void(m_c.bad = true);
        size_t rowBytes = size_t(pm.rowBytes);
        if (rowBytes == 0 && bpp != 32)
            return void(m_c.bad = true);
        // A 32-bit map without packing may hold its pixels as three bytes each.
        size_t want = bpp == 32 ? size_t(w) * size_t(pm.packType == 4 || pm.packType == 0 ? pm.cmpCount : 3)
                                : rowBytes;
        if (bpp == 32 && pm.packType == 1)
            want = std::max(rowBytes, size_t(w) * 4);
        if (size_t(bpp) * size_t(w) > want * 8)
            return void(m_c.bad = true);
        const bool unpacked = !packed || pm.rowBytes < 8 || pm.packType == 1 || pm.packType == 2;
        std::vector<uint32_t> px(size_t(w) * size_t(h));
        std::vector<uint8_t> row;
        const bool transparent = !pm.isPixMap && (mode == 1 || mode == 36);
        for (int y = 0; y < h; ++y) {
            if (unpacked) {
                auto raw = m_c.bytes(want);
                row.assign(raw.begin(), raw.end());
            } else {
                size_t n = rowBytes > 250 ? m_c.u16() : m_c.u8();
                UnpackBits(m_c.bytes(n), bpp == 16 ? 2 : 1, want, row);
            }
            if (m_c.bad)
                return;
            uint32_t* out = px.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) {
                COLORREF c = 0;
                if (bpp == 32) {
                    bool planar = !unpacked;
                    int comps = planar ? pm.cmpCount : (pm.packType == 1 ? 4 : 3);
                    int skipA = comps >= 4 ? 1 : 0;
                    auto comp = [&](int k) {
                        size_t at = planar ? size_t(k + skipA) * size_t(w) + size_t(x) : size_t(x) * size_t(comps) + size_t(k + skipA);
                        return at < row.size() ? row[at] : uint8_t(0);
                    };
                    c = RGB(comp(0), comp(1), comp(2));
                } else if (bpp == 16) {
                    uint16_t v = uint16_t((row[size_t(x) * 2] << 8) | row[size_t(x) * 2 + 1]);
                    auto five = [](int f) { return (f << 3) | (f >> 2); };
                    c = RGB(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
                } else {
                    size_t bit = size_t(x) * size_t(bpp);
                    int v = (row[bit / 8] >> (8 - bpp - int(bit % 8))) & ((1 << bpp) - 1);
                    if (!pm.isPixMap)
                        c = v ? m_fg : (transparent ? RGB(255, 255, 255) : m_bg);
                    else
                        c = size_t(v) < pm.table.size() ? pm.table[size_t(v)] : RGB(0, 0, 0);
                }
                out[x] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            }
        }
        if (src.empty() || dst.empty())
            return;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        if (m_textAngle)
            return; // the turned text is drawn as text
        // White set bits AND the page for the transparent modes: only the set bits show.
        StretchDIBits(m_dc, X(dst.left), Y(dst.top), X(dst.right) - X(dst.left), Y(dst.bottom) - Y(dst.top),
                      src.left - pm.bounds.left, src.top - pm.bounds.top, src.right - src.left,
                      src.bottom - src.top, px.data(), &bi, DIB_RGB_COLORS, transparent ? SRCAND : SRCCOPY);
    }

    // A pixel pattern's own data, which is read past; its colour stands in for the pattern.
    void PixPat(double& share)
    {
        int type = m_c.u16();
        auto pat = m_c.bytes(8);
        share = PatternShare(pat);
        if (type == 2) {
            m_c.skip(6);
        } else if (type == 1) {
            PixMap pm;
            if (!ReadPixMap(pm, false))
                return;
            int h = pm.bounds.bottom - pm.bounds.top;
            if (h <= 0 || h > 4096)
                return void(m_c.bad = true);
            for (int y = 0; y < h; ++y) {
                if (pm.rowBytes < 8)
                    m_c.skip(size_t(pm.rowBytes));
                else
                    m_c.skip(pm.rowBytes > 250 ? m_c.u16() : m_c.u8());
            }
        }
    }

    void SkipSized16() { m_c.skip(m_c.u16()); }
    void SkipSized32() { m_c.skip(m_c.u32()); }

    // False where the picture stops being readable: what came before stays.
    bool Op(uint16_t op)
    {
        Cursor& c = m_c;
        switch (op) {
        case 0x0000: break;
        case 0x0001: {
            bool rectangular = false;
            QdRect r = ReadRegion(&rectangular);
            if (!m_textAngle)
                Clip(r);
            break;
        }
        case 0x0002: c.skip(8); break; // background pattern
        case 0x0003: m_fontId = c.u16(); break;
        case 0x0004: m_face = c.u8(); break;
        case 0x0005: c.skip(2); break; // text mode
        case 0x0006: c.skip(4); break; // space extra
        case 0x0007: m_penH = c.i16(), m_penW = c.i16(); break;
        case 0x0008: c.skip(2); break; // pen mode
        case 0x0009: m_penShare = PatternShare(c.bytes(8)); break;
        case 0x000A: m_fillShare = PatternShare(c.bytes(8)); break;
        case 0x000B: m_oval.y = c.i16(), m_oval.x = c.i16(); break;
        case 0x000C: c.skip(4); break; // origin
        case 0x000D: m_fontSize = c.u16(); break;
        case 0x000E: m_fg = OldColour(c.u32()); break;
        case 0x000F: m_bg = OldColour(c.u32()); break;
        case 0x0010: c.skip(8); break; // text ratio
        case 0x0011: c.skip(m_v2 ? 2 : 1); break;
        case 0x0012: {
            double ignored = 0;
            PixPat(ignored);
            break;
        }
        case 0x0013: PixPat(m_penShare); break;
        case 0x0014: PixPat(m_fillShare); break;
        case 0x0015:
        case 0x0016: c.skip(2); break;
        case 0x001A: m_fg = ReadRgb(), m_penShare = 1; break;
        case 0x001B: m_bg = ReadRgb(); break;
        case 0x001C:
        case 0x001E: break;
        case 0x001D:
        case 0x001F: c.skip(6); break;
        case 0x0020: {
            POINT a = ReadPoint(), b = ReadPoint();
            Line(a, b);
            break;
        }
        case 0x0021: Line(m_pen, ReadPoint()); break;
        case 0x0022: {
            POINT a = ReadPoint();
            int dh = int8_t(c.u8()), dv = int8_t(c.u8());
            Line(a, POINT{a.x + dh, a.y + dv});
            break;
        }
        case 0x0023: {
            int dh = int8_t(c.u8()), dv = int8_t(c.u8());
            Line(m_pen, POINT{m_pen.x + dh, m_pen.y + dv});
            break;
        }
        case 0x0028: {
            m_text = ReadPoint();
            ReadText(c.u8());
            break;
        }
        case 0x0029:
            m_text.x += c.u8();
            ReadText(c.u8());
            break;
        case 0x002A:
            m_text.y += c.u8();
            ReadText(c.u8());
            break;
        case 0x002B:
            m_text.x += c.u8();
            m_text.y += c.u8();
            ReadText(c.u8());
            break;
        case 0x002C: {
            size_t len = c.u16();
            if (!c.need(len) || len < 3)
                return false;
            size_t end = c.off + len;
            int id = c.u16();
            auto name = c.bytes(std::min<size_t>(c.u8(), len - 3));
            std::u16string n = FromMacRoman(name);
            if (n == u"Helvetica" || n == u"Geneva" || n == u"Chicago")
                n = u"Arial";
            else if (n == u"Times")
                n = u"Times New Roman";
            else if (n == u"Courier" || n == u"Monaco")
                n = u"Courier New";
            m_fontNames[id] = n;
            c.off = end;
            break;
        }
        case 0x0030: case 0x0031: case 0x0032: case 0x0033: case 0x0034:
            m_lastRect = ReadRect(c);
            ShapeRect(op - 0x30, m_lastRect);
            break;
        case 0x0038: case 0x0039: case 0x003A: case 0x003B: case 0x003C:
            ShapeRect(op - 0x38, m_lastRect);
            break;
        case 0x0040: case 0x0041: case 0x0042: case 0x0043: case 0x0044:
            m_lastRRect = ReadRect(c);
            ShapeRRect(op - 0x40, m_lastRRect);
            break;
        case 0x0048: case 0x0049: case 0x004A: case 0x004B: case 0x004C:
            ShapeRRect(op - 0x48, m_lastRRect);
            break;
        case 0x0050: case 0x0051: case 0x0052: case 0x0053: case 0x0054:
            m_lastOval = ReadRect(c);
            ShapeOval(op - 0x50, m_lastOval);
            break;
        case 0x0058: case 0x0059: case 0x005A: case 0x005B: case 0x005C:
            ShapeOval(op - 0x58, m_lastOval);
            break;
        case 0x0060: case 0x0061: case 0x0062: case 0x0063: case 0x0064:
            m_lastArc = ReadRect(c);
            m_arcStart = c.i16();
            m_arcAngle = c.i16();
            ShapeArc(op - 0x60, m_lastArc, m_arcStart, m_arcAngle);
            break;
        case 0x0068: case 0x0069: case 0x006A: case 0x006B: case 0x006C:
            m_arcStart = c.i16();
            m_arcAngle = c.i16();
            ShapeArc(op - 0x68, m_lastArc, m_arcStart, m_arcAngle);
            break;
        case 0x0070: case 0x0071: case 0x0072: case 0x0073: case 0x0074:
            m_lastPoly = ReadPoly();
            ShapePoly(op - 0x70, m_lastPoly);
            break;
        case 0x0078: case 0x0079: case 0x007A: case 0x007B: case 0x007C:
            ShapePoly(op - 0x78, m_lastPoly);
            break;
        case 0x0080: case 0x0081: case 0x0082: case 0x0083: case 0x0084: {
            bool rectangular = false;
            QdRect r = ReadRegion(&rectangular);
            if (rectangular)
                ShapeRect(op - 0x80, r);
            break;
        }
        case 0x0090: Bits(false, false, false); break;
        case 0x0091: Bits(false, false, true); break;
        case 0x0098: Bits(true, false, false); break;
        case 0x0099: Bits(true, false, true); break;
        case 0x009A: Bits(true, true, false); break;
        case 0x009B: Bits(true, true, true); break;
        case 0x00A0: Comment(c.u16(), {}); break;
        case 0x00A1: {
            int kind = c.u16();
            Comment(kind, c.bytes(c.u16()));
            break;
        }
        case 0x0C00: c.skip(24); break;
        default:
            // The reserved opcodes, by the lengths the format gives them.
            if (op == 0x0017 || op == 0x0018 || op == 0x0019 || (op >= 0x003D && op <= 0x003F) ||
                (op >= 0x004D && op <= 0x004F) || (op >= 0x005D && op <= 0x005F) || (op >= 0x007D && op <= 0x007F) ||
                (op >= 0x008D && op <= 0x008F) || (op >= 0x00B0 && op <= 0x00CF) || (op >= 0x8000 && op <= 0x80FF))
                break;
            if ((op >= 0x0024 && op <= 0x0027) || op == 0x002D || op == 0x002E || op == 0x002F ||
                (op >= 0x0092 && op <= 0x0097) || (op >= 0x009C && op <= 0x009F) || (op >= 0x00A2 && op <= 0x00AF))
                SkipSized16();
            else if ((op >= 0x0035 && op <= 0x0037) || (op >= 0x0045 && op <= 0x0047) || (op >= 0x0055 && op <= 0x0057))
                c.skip(8);
            else if (op >= 0x0065 && op <= 0x0067)
                c.skip(12);
            else if (op >= 0x006D && op <= 0x006F)
                c.skip(4);
            else if ((op >= 0x0075 && op <= 0x0077) || (op >= 0x0085 && op <= 0x0087))
                SkipSized16();
            else if ((op >= 0x00D0 && op <= 0x00FE) || op >= 0x8100)
                SkipSized32();
            else if (op >= 0x0100 && op <= 0x7FFF)
                c.skip(size_t(op >> 8) * 2);
            else
                return false;
        }
        return !c.bad;
    }

    void End()
    {
        if (m_pen0)
            SelectObject(m_dc, m_pen0);
        if (m_brush0)
            SelectObject(m_dc, m_brush0);
        if (m_font0)
            SelectObject(m_dc, m_font0);
        for (HGDIOBJ o : {m_madePen, m_madeBrush, m_madeFont})
            if (o)
                DeleteObject(o);
    }
};

} // namespace

bool LooksLikePict(std::span<const uint8_t> b)
{
    if (b.size() < 14)
        return false;
    const uint8_t* v = b.data() + 10;
    return (v[0] == 0x00 && v[1] == 0x11 && v[2] == 0x02 && v[3] == 0xFF) || (v[0] == 0x11 && v[1] == 0x01);
}

HENHMETAFILE EmfFromPict(std::span<const uint8_t> bytes, LONG himetricWidth, LONG himetricHeight)
{
    if (!LooksLikePict(bytes))
        return nullptr;
    QdRect frame;
    double inchesX = 0, inchesY = 0;
    {
        HDC probe = nullptr;
        Player header(probe, bytes);
        if (!header.ReadHeader(frame, inchesX, inchesY))
            return nullptr;
    }
    if (himetricWidth <= 0 || himetricHeight <= 0) {
        himetricWidth = LONG(std::lround(inchesX * 2540));
        himetricHeight = LONG(std::lround(inchesY * 2540));
    }
    if (himetricWidth <= 0 || himetricHeight <= 0)
        return nullptr;
    RECT bounds{0, 0, himetricWidth, himetricHeight};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &bounds, nullptr);
    if (!dc)
        return nullptr;
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, (frame.right - frame.left) * kScale, (frame.bottom - frame.top) * kScale, nullptr);
    SetViewportExtEx(dc, int(std::lround(himetricWidth * 96.0 / 2540.0)), int(std::lround(himetricHeight * 96.0 / 2540.0)),
                     nullptr);
    Player player(dc, bytes);
    QdRect again;
    if (player.ReadHeader(again, inchesX, inchesY))
        player.Play();
    return CloseEnhMetaFile(dc);
}

} // namespace qvgfx
