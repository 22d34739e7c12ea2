/*
 * Reads, draws and copies the records of a graphic. CreateMsgRecord turns a type into an empty
 * object, Serialize fills it from the archive, and Draw plays it into a device context. Draw order
 * matters, since the pen, brush, font, current point and colours that one record sets stay in the
 * context for the records after it. Bad content clears m_bValid, while data that ends too soon
 * throws an archive exception. Bitmap records decode to one pixel array, and their Draw also
 * depends on the shared MsgDrawState being filled beforehand.
 */
#include "apps/qvwrite/msgraphic/MsgRecords.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/CodePage.h"

#include <algorithm>

namespace {

// One pen, one brush and one font for every graphic of the program: graphics draw one at a
// time, and each defining record replaces the object it owns.
HPEN g_pen = nullptr;
// Null while no brush record has drawn, or after one whose style keeps the stock black brush.
HBRUSH g_brush = nullptr;
// True when g_brush is a stock object, which belongs to the system and is not deleted on
// replacement.
bool g_stockBrush = false;
HFONT g_font = nullptr;

// Fills out completely or throws, so callers need no check for a partial read. A count of zero
// leaves the archive alone.
void ReadBytes(CArchive& ar, BYTE* out, UINT count)
{
    if (count > 0 && ar.Read(out, count) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

// Widens without a sign: the bytes FF FF give 65535, not -1, so lengths and coordinates read here
// are not negative.
INT ReadU16(CArchive& ar)
{
    WORD v = 0;
    ar >> v;
    return INT(v);
}

std::uint32_t ReadU32(CArchive& ar)
{
    UINT v = 0;
    ar >> v;
    return v;
}

// count bytes of ANSI text, of which the first `keep` are the text (up to a zero byte).
std::u16string ReadAnsi(CArchive& ar, INT count, INT keep)
{
    // All count bytes are consumed even when keep is smaller, which leaves the archive at the
    // start of the next record.
    std::string bytes;
    BYTE buffer[4096];
    INT left = std::max(count, 0);
    // Read piece by piece: the length is the file's word, the data may be far shorter.
    while (left > 0) {
        const UINT n = UINT(std::min<INT>(left, INT(sizeof buffer)));
        ReadBytes(ar, buffer, n);
        bytes.append(reinterpret_cast<const char*>(buffer), n);
        left -= INT(n);
    }
    // keep can be -1 when a record has no text bytes at all; the clamp turns that into an empty
    // string.
    bytes.resize(size_t(std::clamp<INT>(keep, 0, INT(bytes.size()))));
    if (const size_t zero = bytes.find('\0'); zero != std::string::npos)
        bytes.resize(zero);
    if (bytes.empty())
        return {};
    // The first call measures and the second converts. The system's ANSI code page decides the
    // result, so bytes above 127 may read differently on another machine.
    const int n = MultiByteToWideChar(GetACP(), 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string text(size_t(std::max(n, 0)), u'\0');
    if (n > 0)
        MultiByteToWideChar(GetACP(), 0, bytes.data(), int(bytes.size()), text.data(), n);
    return text;
}

// T is the class whose Clone makes the call. A concrete record class therefore needs its own
// Clone: an inherited one would copy just the base part and lose the derived Draw. The caller owns
// the copy.
template <class T>
CMSGRec* CopyOf(const T& source)
{
    return new T(source);
}

} // namespace

// One instance for the whole program, handed out by reference so that the code that draws a
// graphic can fill it. Until then the target is an empty rectangle and a bitmap has no area to
// cover.
MsgDrawState& CurrentMsgDrawState()
{
    static MsgDrawState state;
    return state;
}

// Returns string literals, which the caller must not free. The bitmap position and both pixel
// block types have no case here and get the unknown name.
const char* MsgRecordName(WORD type)
{
    switch (type) {
    case MsgId: return "MSG_ID";
    case MsgPalettedBitmapDefinePalette: return "MSG_PALETTED_BITMAP ( MSG_DEFINE_PALETTE )";
    case MsgDefinePen: return "MSG_DEFINE_PEN";
    case MsgDefineBrush: return "MSG_DEFINE_BRUSH";
    case MsgMoveTo: return "MSG_MOVE_TO";
    case MsgLineTo: return "MSG_LINE_TO";
    case MsgRectangle: return "MSG_RECTANGLE";
    case MsgPolyline: return "MSG_POLYLINE";
    case MsgPolygon: return "MSG_POLYGON";
    case MsgArc: return "MSG_ARC";
    case MsgPie: return "MSG_PIE";
    case MsgEllipse: return "MSG_ELLIPSE";
    case MsgDefineFont: return "MSG_DEFINE_FONT";
    case MsgText: return "MSG_TEXT";
    case MsgBackgroundColor: return "MSG_BACKGROUND_COLOR";
    case MsgChord: return "MSG_CHORD";
    case MsgGreyCurveBitmap: return "MSG_GREY_CURVE_BITMAP";
    case MsgHeader: return "MSG_HEADER";
    case Msg24BitBitmap: return "MSG_24BIT_BITMAP";
    case MsgCanvasColor: return "MSG_CANVAS_COLOR";
    case MsgIdUndoc: return "MSG_ID_UNDOC";
    case MsgPalettedBitmap: return "MSG_PALETTED_BITMAP";
    case MsgDefineGreyCurveUndoc: return "MSG_DEFINE_GREYCURVE_UNDOC";
    case Msg24BitBitmapUndoc: return "MSG_24BIT_BITMAP_UNDOC";
    case MsgEof: return "MSG_EOF";
    default: return "!!!MSG_UNKNOWN!!!";
    }
}

CMSGRec* CreateMsgRecord(WORD type)
{
    CMSGRec* r = nullptr;
    switch (type) {
    case MsgId: r = new CMSGRecID; break;
    case MsgIdUndoc: r = new CMSGRecIDUndoc; break;
    case MsgPalettedBitmapDefinePalette:
    case MsgPalettedBitmap: r = new CMSGRecPalettedBitmap; break;
    case MsgDefinePen: r = new CMSGRecDefinePen; break;
    case MsgDefineBrush: r = new CMSGRecDefineBrush; break;
    case MsgMoveTo: r = new CMSGRecMoveTo; break;
    case MsgLineTo: r = new CMSGRecLineTo; break;
    case MsgRectangle: r = new CMSGRecRectangle; break;
    case MsgPolyline: r = new CMSGRecPolyline; break;
    case MsgPolygon: r = new CMSGRecPolygon; break;
    case MsgArc: r = new CMSGRecArc; break;
    case MsgPie: r = new CMSGRecPie; break;
    case MsgChord: r = new CMSGRecChord; break;
    case MsgEllipse: r = new CMSGRecEllipse; break;
    case MsgDefineFont: r = new CMSGRecDefineFont; break;
    case MsgText: r = new CMSGRecText; break;
    case MsgBackgroundColor: r = new CMSGRecBackgroundColor; break;
    case MsgCanvasColor: r = new CMSGRecCanvasColor; break;
    case MsgGreyCurveBitmap:
    case MsgDefineGreyCurveUndoc: r = new CMSGRecGreyCurveBitmap; break;
    case MsgHeader: r = new CMSGRecHeader; break;
    case Msg24BitBitmap:
    case Msg24BitBitmapUndoc: r = new CMSGRecBitmap24Bit; break;
    // The bitmap position and pixel blocks also land here, because ReadBitmapBlock consumes them
    // as part of the bitmap record they follow.
    default: return nullptr;
    }
    // Several types share a class, so the type is kept in the object to tell which one the file
    // had.
    r->m_nType = type;
    return r;
}

// ---- header, ids, colours ----

void CMSGRecHeader::Serialize(CArchive& ar)
{
    ReadExpected(ar, 18);
    if (!m_bValid)
        return;
    BYTE title[18] = {};
    ReadBytes(ar, title, 18);
    // 17 characters and the closing zero make 18 bytes, so the comparison covers the zero as well.
    static constexpr char kTitle[18] = "MSG Graphics File";
    if (!std::equal(std::begin(title), std::end(title), reinterpret_cast<const BYTE*>(kTitle)))
        m_bValid = 0;
    m_title = u"MSG Graphics File";
}

CMSGRec* CMSGRecHeader::Clone() const { return CopyOf(*this); }

void CMSGRecID::Serialize(CArchive& ar)
{
    // Six u16 values make the 12 bytes. The rectangle is stored as left, bottom, right, top, which
    // is not the member order of RECT.
    ReadExpected(ar, 12);
    if (!m_bValid)
        return;
    m_nValue1 = ReadU16(ar);
    m_nValue2 = ReadU16(ar);
    m_rect.left = ReadU16(ar);
    m_rect.bottom = ReadU16(ar);
    m_rect.right = ReadU16(ar);
    m_rect.top = ReadU16(ar);
}

void CMSGRecID::Draw(HDC dc)
{
    // Adds the rectangle to the context's accumulated bounds. CMSGRecCanvasColor::Draw reads those
    // bounds back as the area to fill, so this record has to draw before it.
    SetBoundsRect(dc, &m_rect, DCB_ACCUMULATE);
}

CMSGRec* CMSGRecID::Clone() const { return CopyOf(*this); }

void CMSGRecIDUndoc::Serialize(CArchive& ar)
{
    ReadExpected(ar, 14);
    if (!m_bValid)
        return;
    m_nValue1 = ReadU16(ar);
    // The extra value that makes this record 14 bytes long instead of 12; it is read to stay in
    // step and dropped.
    ReadU16(ar);
    m_nValue2 = ReadU16(ar);
    m_rect.left = ReadU16(ar);
    m_rect.bottom = ReadU16(ar);
    m_rect.right = ReadU16(ar);
    m_rect.top = ReadU16(ar);
}

CMSGRec* CMSGRecIDUndoc::Clone() const { return CopyOf(*this); }

void CMSGRecBackgroundColor::Serialize(CArchive& ar)
{
    ReadExpected(ar, 3);
    if (m_bValid)
        m_color = ReadMsgColor(ar);
}

void CMSGRecBackgroundColor::Draw(HDC dc)
{
    SetBkColor(dc, m_color);
}

CMSGRec* CMSGRecBackgroundColor::Clone() const { return CopyOf(*this); }

void CMSGRecCanvasColor::Draw(HDC dc)
{
    RECT bounds{};
    GetBoundsRect(dc, &bounds, 0);
    // A brush of its own, passed straight to FillRect, so the brush selected by the last brush
    // record stays in place.
    HBRUSH brush = CreateSolidBrush(m_color);
    FillRect(dc, &bounds, brush);
    DeleteObject(brush);
}

CMSGRec* CMSGRecCanvasColor::Clone() const { return CopyOf(*this); }

// ---- pen, brush, font ----

void CMSGRecDefinePen::Serialize(CArchive& ar)
{
    ReadExpected(ar, 9);
    if (!m_bValid)
        return;
    m_nStyle = ReadU16(ar);
    m_color = ReadMsgColor(ar);
    m_nWidthX = ReadU16(ar);
    m_nWidthY = ReadU16(ar);
}

void CMSGRecDefinePen::Draw(HDC dc)
{
    // GDI does not delete a pen that is still selected, so the stock pen takes its place before
    // the old one goes.
    SelectObject(dc, GetStockObject(NULL_PEN));
    if (g_pen)
        DeleteObject(g_pen);
    static constexpr int kStyles[6] = {PS_NULL, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    // Style 0 and values outside the table draw no line; style 2, for example, gives PS_DASH.
    const int style = m_nStyle >= 0 && m_nStyle < 6 ? kStyles[m_nStyle] : PS_NULL;
    // GDI pens have one width, so the larger of the two counts: 1 by 3 gives a pen 3 wide.
    g_pen = CreatePen(style, std::max(m_nWidthX, m_nWidthY), m_color);
    if (g_pen)
        SelectObject(dc, g_pen);
}

CMSGRec* CMSGRecDefinePen::Clone() const { return CopyOf(*this); }

void CMSGRecDefineBrush::Serialize(CArchive& ar)
{
    ReadExpected(ar, 7);
    if (!m_bValid)
        return;
    m_nStyle = ReadU16(ar);
    m_color = ReadMsgColor(ar);
    ReadU16(ar);
}

void CMSGRecDefineBrush::Draw(HDC dc)
{
    // Frees the old brush for deletion and is also the fallback that stays selected when no new
    // brush is made.
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    if (g_brush && !g_stockBrush)
        DeleteObject(g_brush);
    g_brush = nullptr;
    g_stockBrush = false;
    // Indexed directly by style, so the first two entries are fillers: style 4 gives
    // HS_HORIZONTAL. Styles 6 and 7 both map to HS_CROSS.
    static constexpr int kHatches[9] = {0, 0, HS_VERTICAL, HS_BDIAGONAL, HS_HORIZONTAL, HS_FDIAGONAL, HS_CROSS, HS_CROSS,
                                        HS_DIAGCROSS};
    if (m_nStyle == 1) {
        g_brush = CreateSolidBrush(m_color);
    } else if (m_nStyle >= 2 && m_nStyle <= 8) {
        g_brush = CreateHatchBrush(kHatches[m_nStyle], m_color);
    } else if (m_nStyle == 9) {
        g_brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        g_stockBrush = true;
    }
    // Style 0 and styles above 9 keep the black brush.
    if (g_brush)
        SelectObject(dc, g_brush);
}

CMSGRec* CMSGRecDefineBrush::Clone() const { return CopyOf(*this); }

CMSGRecDefineFont::~CMSGRecDefineFont()
{
    if (g_font) {
        DeleteObject(g_font);
        g_font = nullptr;
    }
}

void CMSGRecDefineFont::Serialize(CArchive& ar)
{
    CMSGRec::Serialize(ar);
    if (m_nLength < 2) {
        m_bValid = 0;
        return;
    }
    m_nHeight = ReadU16(ar);
    // After the 2 bytes of height comes the name, whose last byte is read but not kept. A length
    // of 8 leaves 6 bytes, of which 5 are the name.
    m_face = ReadAnsi(ar, m_nLength - 2, m_nLength - 3);
}

void CMSGRecDefineFont::Draw(HDC dc)
{
    // Stands in while the shared font is replaced, because the old font must be out of the context
    // before it can be deleted.
    HFONT temporary = CreateFontW(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    if (temporary)
        SelectObject(dc, temporary);
    if (g_font)
        DeleteObject(g_font);
    // A GDI face name holds 32 characters with its closing zero, so 31 remain for the name.
    std::u16string face = m_face.substr(0, 31);
    g_font = CreateFontW(m_nHeight, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, face.c_str());
    if (g_font)
        SelectObject(dc, g_font);
    if (temporary)
        DeleteObject(temporary);
}

CMSGRec* CMSGRecDefineFont::Clone() const { return CopyOf(*this); }

// ---- lines and shapes ----

void CMSGRecPoint::Serialize(CArchive& ar)
{
    ReadExpected(ar, 4);
    if (!m_bValid)
        return;
    m_x = ReadU16(ar);
    m_y = ReadU16(ar);
}

void CMSGRecMoveTo::Draw(HDC dc) { MoveToEx(dc, m_x, m_y, nullptr); }
CMSGRec* CMSGRecMoveTo::Clone() const { return CopyOf(*this); }
// Draws from the context's current position and moves it to this point, so consecutive records
// form a connected line.
void CMSGRecLineTo::Draw(HDC dc) { LineTo(dc, m_x, m_y); }
CMSGRec* CMSGRecLineTo::Clone() const { return CopyOf(*this); }

void CMSGRecRectangle::Serialize(CArchive& ar)
{
    ReadExpected(ar, 8);
    if (!m_bValid)
        return;
    m_x1 = ReadU16(ar);
    m_y1 = ReadU16(ar);
    m_x2 = ReadU16(ar);
    m_y2 = ReadU16(ar);
}

void CMSGRecRectangle::Draw(HDC dc) { Rectangle(dc, m_x1, m_y1, m_x2, m_y2); }
CMSGRec* CMSGRecRectangle::Clone() const { return CopyOf(*this); }

void CMSGRecEllipse::Serialize(CArchive& ar)
{
    ReadExpected(ar, 8);
    if (!m_bValid)
        return;
    m_cx = ReadU16(ar);
    m_cy = ReadU16(ar);
    m_rx = ReadU16(ar);
    m_ry = ReadU16(ar);
}

// GDI wants the bounding box: centre 100,50 with radii 30,20 becomes 70,30 to 130,70.
void CMSGRecEllipse::Draw(HDC dc) { Ellipse(dc, m_cx - m_rx, m_cy - m_ry, m_cx + m_rx, m_cy + m_ry); }
CMSGRec* CMSGRecEllipse::Clone() const { return CopyOf(*this); }

void CMSGRecArc::Serialize(CArchive& ar)
{
    ReadExpected(ar, 16);
    if (!m_bValid)
        return;
    m_cx = ReadU16(ar);
    m_cy = ReadU16(ar);
    m_rx = ReadU16(ar);
    m_ry = ReadU16(ar);
    m_x1 = ReadU16(ar);
    m_y1 = ReadU16(ar);
    m_x2 = ReadU16(ar);
    m_y2 = ReadU16(ar);
}

// The two points need not lie on the curve. GDI takes the rays from the centre through them as the
// start and end of the arc.
void CMSGRecArc::Draw(HDC dc) { Arc(dc, m_cx - m_rx, m_cy - m_ry, m_cx + m_rx, m_cy + m_ry, m_x1, m_y1, m_x2, m_y2); }
CMSGRec* CMSGRecArc::Clone() const { return CopyOf(*this); }
void CMSGRecPie::Draw(HDC dc) { Pie(dc, m_cx - m_rx, m_cy - m_ry, m_cx + m_rx, m_cy + m_ry, m_x1, m_y1, m_x2, m_y2); }
CMSGRec* CMSGRecPie::Clone() const { return CopyOf(*this); }
// Closes the curve with a straight line between its ends, where a pie joins both ends to the
// centre.
void CMSGRecChord::Draw(HDC dc)
{
    Chord(dc, m_cx - m_rx, m_cy - m_ry, m_cx + m_rx, m_cy + m_ry, m_x1, m_y1, m_x2, m_y2);
}
CMSGRec* CMSGRecChord::Clone() const { return CopyOf(*this); }
CMSGRec* CMSGRecBitmapPosition::Clone() const { return CopyOf(*this); }

void CMSGRecPolygon::Serialize(CArchive& ar)
{
    CMSGRec::Serialize(ar);
    const INT n = ReadU16(ar);
    // The count must agree with the record's length before memory is taken for it: 3 points need 2
    // + 4 * 3 = 14 bytes.
    if (m_nLength != 2 + 4 * n) {
        m_bValid = 0;
        return;
    }
    m_points.resize(size_t(n));
    for (POINT& p : m_points) {
        p.x = ReadU16(ar);
        p.y = ReadU16(ar);
    }
    // Set last, so a record that failed or threw on the way keeps a count of 0 and draws nothing.
    m_nCount = n;
}

void CMSGRecPolygon::Draw(HDC dc)
{
    if (m_nCount > 0)
        Polygon(dc, m_points.data(), m_nCount);
}

CMSGRec* CMSGRecPolygon::Clone() const { return CopyOf(*this); }

void CMSGRecPolyline::Draw(HDC dc)
{
    if (m_nCount > 0)
        Polyline(dc, m_points.data(), m_nCount);
}

CMSGRec* CMSGRecPolyline::Clone() const { return CopyOf(*this); }

void CMSGRecText::Serialize(CArchive& ar)
{
    CMSGRec::Serialize(ar);
    if (m_nLength < 4) {
        m_bValid = 0;
        return;
    }
    m_x = ReadU16(ar);
    m_y = ReadU16(ar);
    // As with the font name, the final byte is consumed but is not text; a length of 4 gives an
    // empty string.
    m_text = ReadAnsi(ar, m_nLength - 4, m_nLength - 5);
}

void CMSGRecText::Draw(HDC dc)
{
    // Keeps the background colour from being painted behind the letters. The mode stays set in the
    // context after this record.
    SetBkMode(dc, TRANSPARENT);
    // m_y is the baseline, not the top of the letters. The flag also leaves the current position
    // unused and unmoved, so text does not disturb a following line-to.
    SetTextAlign(dc, TA_BASELINE);
    if (!m_text.empty())
        TextOutW(dc, m_x, m_y, m_text.c_str(), int(m_text.size()));
}

CMSGRec* CMSGRecText::Clone() const { return CopyOf(*this); }

// ---- bitmaps ----

bool CMSGRecBitmap::SetSize(std::uint32_t width, std::uint32_t height)
{
    // A side may pass and the area still fail: 4096 by 4096 is exactly MaxPixels and is accepted,
    // 5000 by 4000 is not. Testing before the assign bounds the memory a file can ask for.
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide || std::uint64_t(width) * height > MaxPixels)
        return false;
    m_nWidth = INT(width);
    m_nHeight = INT(height);
    m_pixels.assign(size_t(width) * height, 0);
    return true;
}

void CMSGRecBitmap::Draw(HDC dc)
{
    if (m_pixels.empty())
        return;
    const MsgDrawState& s = CurrentMsgDrawState();
    // The bitmap fills the target in the context's own coordinates; the graphic's mapping
    // comes back for the records after it.
    SetMapMode(dc, s.mapMode);
    // The extents come after the map mode because GDI ignores them in its fixed-scale modes.
    SetWindowExtEx(dc, s.windowExt.cx, s.windowExt.cy, nullptr);
    SetViewportExtEx(dc, s.viewportExt.cx, s.viewportExt.cy, nullptr);
    SetWindowOrgEx(dc, s.windowOrg.x, s.windowOrg.y, nullptr);
    // A packed 24-bit bottom-up DIB, the form every device takes.
    const size_t stride = (size_t(m_nWidth) * 3 + 3) & ~size_t(3);
    // DIB rows are padded to 4 bytes: a width of 5 needs 15 bytes and takes 16.
    std::vector<BYTE> rows(stride * size_t(m_nHeight), 0);
    for (INT y = 0; y < m_nHeight; ++y) {
        // A positive biHeight means the bottom row comes first, so the top row of m_pixels goes to
        // the end of the buffer.
        BYTE* row = rows.data() + stride * size_t(m_nHeight - 1 - y);
        for (INT x = 0; x < m_nWidth; ++x) {
            const std::uint32_t p = m_pixels[size_t(y) * size_t(m_nWidth) + size_t(x)];
            // A DIB stores blue, green, red, which is the low-to-high byte order of 0x00RRGGBB.
            row[3 * x] = BYTE(p);
            row[3 * x + 1] = BYTE(p >> 8);
            row[3 * x + 2] = BYTE(p >> 16);
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_nWidth;
    info.bmiHeader.biHeight = m_nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = DWORD(rows.size());
    // Drops surplus rows and columns when shrinking instead of combining their bits.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, s.target.left, s.target.top, s.target.right - s.target.left, s.target.bottom - s.target.top, 0, 0,
                  m_nWidth, m_nHeight, rows.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, s.graphicWindowExt.cx, s.graphicWindowExt.cy, nullptr);
    SetViewportExtEx(dc, s.graphicViewportExt.cx, s.graphicViewportExt.cy, nullptr);
    SetWindowOrgEx(dc, s.graphicWindowOrg.x, s.graphicWindowOrg.y, nullptr);
}

// Expects the archive just behind the colour table and m_colors filled. It walks over other
// sub-records to the pixel block, unpacks it and turns indices into colours in m_pixels.
bool CMSGRecPalTypeBitmap::ReadBitmapBlock(CArchive& ar)
{
    WORD type = 0;
    ar >> type;
    if (type == MsgBitmapPosition) {
        // The position is read and not used.
        ReadLength(ar);
        for (int i = 0; i < 8; ++i)
            ReadU16(ar);
        ar >> type;
    }
    while (type != MsgBitmapPixels && type != MsgBitmapPixelsUndoc) {
        // The end marker before a pixel block means that the bitmap has no pixels.
        if (type == MsgEof)
            return false;
        Skip(ar, ReadLength(ar));
        ar >> type;
    }
    ReadLength(ar);
    const std::uint32_t width = ReadU32(ar), height = ReadU32(ar);
    ReadU16(ar);
    ReadU16(ar);
    const INT bits = ReadU16(ar);
    if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || !SetSize(width, height))
        return false;
    // Each row starts on a fresh byte: 10 pixels of 1 bit take 2 bytes, and 10 of 4 bits take 5.
    const size_t rowBytes = (size_t(width) * size_t(bits) + 7) / 8;
    const size_t total = rowBytes * height;
    std::vector<BYTE> data;
    // The total rests on the file's stated size, so at most 1 MiB is reserved up front; the vector
    // grows further as data really arrives.
    data.reserve(std::min<size_t>(total, 1 << 20));
    // Packets: n below 128 literal bytes, else one byte n - 128 times; the rest of a packet
    // past the total is read and dropped.
    BYTE buffer[128];
    while (data.size() < total) {
        // For example, 3 copies the next 3 bytes and 131 repeats the next byte 3 times. The values
        // 0 and 128 add nothing but still consume input, so the loop ends at the latest when the
        // archive runs out.
        BYTE n = 0;
        ar >> n;
        if (n < 128) {
            ReadBytes(ar, buffer, n);
            data.insert(data.end(), buffer, buffer + std::min<size_t>(n, total - data.size()));
        } else {
            BYTE v = 0;
            ar >> v;
            data.insert(data.end(), std::min<size_t>(n - 128u, total - data.size()), v);
        }
    }
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const BYTE b = data[y * rowBytes + x / unsigned(perByte)];
            // The leftmost pixel sits in the highest bits. With 2 bits, pixel 5 is in byte 1 at
            // position 1, so the shift is 8 - 2 * 2 = 4.
            const unsigned shift = unsigned(8 - bits * (int(x % unsigned(perByte)) + 1));
            const unsigned index = (b >> shift) & mask;
            // An index past the colour table draws black.
            const COLORREF c = index < m_colors.size() ? m_colors[index] : 0;
            // COLORREF keeps red in its low byte, so the channels are swapped into the 0x00RRGGBB
            // layout of m_pixels.
            m_pixels[size_t(y) * width + x] = std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        }
    // The pixels now hold final colours, so later clones need not carry the table.
    m_colors.clear();
    return true;
}

void CMSGRecPalettedBitmap::Serialize(CArchive& ar)
{
    CMSGRec::Serialize(ar);
    const INT count = m_nLength / 3;
    m_colors.clear();
    for (INT i = 0; i < count; ++i) {
        // Read even when the table is full, since the bitmap block starts only after the last
        // entry.
        const COLORREF c = ReadMsgColor(ar);
        // Entries past 256 index nothing a pixel of 8 bits can reach.
        if (m_colors.size() < 256)
            m_colors.push_back(c);
    }
    // The length's remainder after whole colours is not part of the table.
    if (!ReadBitmapBlock(ar))
        m_bValid = 0;
}

CMSGRec* CMSGRecPalettedBitmap::Clone() const { return CopyOf(*this); }

void CMSGRecGreyCurveBitmap::Serialize(CArchive& ar)
{
    CMSGRec::Serialize(ar);
    const std::int32_t scale = ReadU16(ar);
    // A length of 34 gives 16 levels: 2 bytes of scale and 32 bytes of levels.
    const INT count = (m_nLength - 1) / 2;
    m_colors.clear();
    for (INT i = 0; i < count; ++i) {
        const std::int32_t level = ReadU16(ar);
        // Level 0 is white and higher products get darker until they wrap. Scale 100 with level 24
        // gives 100 and so grey 155; scale 300 with level 24 gives 300, wraps to 44 and yields
        // 211. The product of two u16 values and 255 needs 64 bits.
        const std::int64_t grey = 255 - ((std::int64_t(scale) * level * 255 / 6120) % 256);
        const BYTE g = BYTE(std::clamp<std::int64_t>(grey, 0, 255));
        if (m_colors.size() < 256)
            m_colors.push_back(RGB(g, g, g));
    }
    if (!ReadBitmapBlock(ar))
        m_bValid = 0;
}

CMSGRec* CMSGRecGreyCurveBitmap::Clone() const { return CopyOf(*this); }

void CMSGRecBitmap24Bit::Serialize(CArchive& ar)
{
    CMSGRec::Serialize(ar);
    const std::uint32_t width = ReadU32(ar), height = ReadU32(ar);
    // Three values that are consumed only to reach the packed pixels.
    ReadU16(ar);
    ReadU16(ar);
    ReadU16(ar);
    if (!SetSize(width, height)) {
        m_bValid = 0;
        return;
    }
    const size_t total = size_t(width) * height * 3;
    std::vector<BYTE> data;
    data.reserve(std::min<size_t>(total, 1 << 20));
    BYTE buffer[128];
    while (data.size() < total) {
        BYTE n = 0;
        ar >> n;
        if (n >= 128) {
            BYTE pixel[3];
            ReadBytes(ar, pixel, 3);
            // A run counts whole pixels here: 130 repeats one 3-byte pixel twice.
            for (unsigned k = 0; k < n - 128u && data.size() < total; ++k)
                for (int i = 0; i < 3 && data.size() < total; ++i)
                    data.push_back(pixel[i]);
        } else {
            ReadBytes(ar, buffer, n);
            // A literal packet counts bytes, not pixels, so a pixel may begin in one packet and
            // end in the next. That is why the bytes are collected first and joined into pixels
            // afterwards.
            data.insert(data.end(), buffer, buffer + std::min<size_t>(n, total - data.size()));
        }
    }
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        // b0, b1, b2 with red in b2.
        const BYTE b0 = data[i * 3], b1 = data[i * 3 + 1], b2 = data[i * 3 + 2];
        m_pixels[i] = std::uint32_t(b2) << 16 | std::uint32_t(b1) << 8 | b0;
    }
}

CMSGRec* CMSGRecBitmap24Bit::Clone() const { return CopyOf(*this); }
