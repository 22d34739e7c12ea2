// The records of a ZuzudoVidu graphic. Coordinates and sizes are the file's u16 values held as
// 32-bit signed numbers; each record draws itself with the graphics device interface.
#pragma once

#include "apps/qvwrite/msgraphic/ZuzudoViduGraphic.h"

#include <memory>

// Record types of the format.
enum MsgRecordType : WORD {
    MsgId = 1,
    MsgPalettedBitmapDefinePalette = 2,
    MsgDefinePen = 3,
    MsgDefineBrush = 4,
    MsgMoveTo = 8,
    MsgLineTo = 9,
    MsgRectangle = 14,
    MsgPolyline = 15,
    MsgPolygon = 16,
    MsgArc = 17,
    MsgPie = 18,
    MsgEllipse = 19,
    MsgBitmapPixels = 20,
    MsgDefineFont = 23,
    MsgText = 24,
    MsgBackgroundColor = 25,
    MsgChord = 28,
    MsgGreyCurveBitmap = 30,
    MsgHeader = 31,
    Msg24BitBitmap = 36,
    MsgCanvasColor = 42,
    MsgBitmapPosition = 43,
    MsgIdUndoc = 0x8001,
    MsgPalettedBitmap = 0x8002,
    MsgBitmapPixelsUndoc = 0x8014,
    MsgDefineGreyCurveUndoc = 0x801E,
    Msg24BitBitmapUndoc = 0x8024,
    MsgEof = 0xFFFF,
};

// The name of a record type as the reader calls it ("!!!MSG_UNKNOWN!!!" for others).
const char* MsgRecordName(WORD type);
// A new, unread record object for the type; null for types without one (skipped).
CMSGRec* CreateMsgRecord(WORD type);

// The rectangle of the device context while a graphic draws, kept for its bitmap records.
struct MsgDrawState {
    RECT target{};
    INT mapMode = 0;
    SIZE windowExt{};
    POINT windowOrg{};
    SIZE viewportExt{};
    // The graphic's own mapping, put back after a bitmap has drawn in the context's.
    SIZE graphicWindowExt{};
    POINT graphicWindowOrg{};
    SIZE graphicViewportExt{};
};
MsgDrawState& CurrentMsgDrawState();

class CMSGRecHeader : public CMSGRec {
public:
    void Serialize(CArchive& ar) override;
    CMSGRec* Clone() const override;
    std::u16string m_title;
};

class CMSGRecID : public CMSGRec {
public:
    void Serialize(CArchive& ar) override;
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
    INT m_nValue1 = 0, m_nValue2 = 0;
    RECT m_rect{};
};

class CMSGRecIDUndoc : public CMSGRecID {
public:
    void Serialize(CArchive& ar) override;
    CMSGRec* Clone() const override;
};

class CMSGRecDefinePen : public CMSGRec {
public:
    void Serialize(CArchive& ar) override;
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
    INT m_nStyle = 0;
    COLORREF m_color = 0;
    INT m_nWidthX = 0, m_nWidthY = 0;
};

class CMSGRecDefineBrush : public CMSGRec {
public:
    void Serialize(CArchive& ar) override;
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
    INT m_nStyle = 0;
    COLORREF m_color = 0;
};

class CMSGRecDefineFont : public CMSGRec {
public:
    ~CMSGRecDefineFont() override;
    void Serialize(CArchive& ar) override;
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
    INT m_nHeight = 0;
    std::u16string m_face;
};

// Move-to and line-to: one point.
class CMSGRecPoint : public CMSGRec {
public:
    void Serialize(CArchive& ar) override;
    INT m_x = 0, m_y = 0;
};

class CMSGRecMoveTo : public CMSGRecPoint {
public:
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
};

class CMSGRecLineTo : public CMSGRecPoint {
public:
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
};

class CMSGRecRectangle : public CMSGRec {
public:
    void Serialize(CArchive& ar) override;
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
    INT m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

class CMSGRecEllipse : public CMSGRec {
public:
    void Serialize(CArchive& ar) override;
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
    INT m_cx = 0, m_cy = 0, m_rx = 0, m_ry = 0;
};

// Arc, pie and chord: centre, radii and the two points.
class CMSGRecArc : public CMSGRec {
public:
    void Serialize(CArchive& ar) override;
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
    INT m_cx = 0, m_cy = 0, m_rx = 0, m_ry = 0, m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

class CMSGRecPie : public CMSGRecArc {
public:
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
};

class CMSGRecChord : public CMSGRecArc {
public:
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
};

class CMSGRecBitmapPosition : public CMSGRecArc {
public:
    void Draw(HDC) override {}
    CMSGRec* Clone() const override;
};

class CMSGRecPolygon : public CMSGRec {
public:
    void Serialize(CArchive& ar) override;
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
    std::vector<POINT> m_points;
    INT m_nCount = 0;
};

class CMSGRecPolyline : public CMSGRecPolygon {
public:
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
};

class CMSGRecText : public CMSGRec {
public:
    void Serialize(CArchive& ar) override;
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
    INT m_x = 0, m_y = 0;
    std::u16string m_text;
};

class CMSGRecBackgroundColor : public CMSGRec {
public:
    void Serialize(CArchive& ar) override;
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
    COLORREF m_color = 0;
};

class CMSGRecCanvasColor : public CMSGRecBackgroundColor {
public:
    void Draw(HDC dc) override;
    CMSGRec* Clone() const override;
};

// A bitmap record: its pixels (top row first, 0x00RRGGBB) and their size.
class CMSGRecBitmap : public CMSGRec {
public:
    void Draw(HDC dc) override;
    INT m_nWidth = 0, m_nHeight = 0;
    std::vector<std::uint32_t> m_pixels;

    // Sides above this, or more pixels than MaxPixels, make the record invalid.
    static constexpr std::uint32_t MaxSide = 0xFFFF;
    static constexpr std::uint64_t MaxPixels = std::uint64_t(1) << 24;

protected:
    // The pixel sub-record's size; false when it is too large.
    bool SetSize(std::uint32_t width, std::uint32_t height);
};

// Paletted and grey-curve bitmaps: a colour table, then the bitmap block.
class CMSGRecPalTypeBitmap : public CMSGRecBitmap {
protected:
    // Reads the bitmap block after the colour table; false when the block is invalid.
    bool ReadBitmapBlock(CArchive& ar);
    std::vector<COLORREF> m_colors;
};

class CMSGRecPalettedBitmap : public CMSGRecPalTypeBitmap {
public:
    void Serialize(CArchive& ar) override;
    CMSGRec* Clone() const override;
};

class CMSGRecGreyCurveBitmap : public CMSGRecPalTypeBitmap {
public:
    void Serialize(CArchive& ar) override;
    CMSGRec* Clone() const override;
};

class CMSGRecBitmap24Bit : public CMSGRecBitmap {
public:
    void Serialize(CArchive& ar) override;
    CMSGRec* Clone() const override;
};
