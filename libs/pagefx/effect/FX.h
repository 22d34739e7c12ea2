// The text effect: a short text in a TrueType font bent between two curves, rotated, filled
// with a gradient or texture, outlined and shadowed over a gradient or textured background.
// Its image is rendered in memory and shared between equal-looking effects (FXDibPool.h).
#pragma once

#include "libs/pagefx/effect/FXDibPool.h"
#include "libs/pagefx/effect/PointColl.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"

#include <memory>

class CArchive;
class CDC;

// A texture at drawing scale: the resource's own bitmap or an owned scaled copy.
struct FXTextureImage {
    const BITMAPINFOHEADER* header = nullptr;
    const BYTE* bits = nullptr;
    int stride = 0;
    bool owned = false;
    std::unique_ptr<BYTE[]> block;
};

// One of the two curves that carry the text: a cubic Bezier and its 17-point polyline.
struct FXContour {
    POINT pt[4] = {};
    PointColl poly;
};

class CFX {
public:
    CFX();
    CFX(const CFX& src);
    CFX& operator=(const CFX& src);
    virtual ~CFX();

    void SetText(const CString& text);
    // The effect text (hosts read m_strText directly).
    CString GetText() const;
    // At most 31 characters are kept.
    void SetFontName(const CString& name);
    CString GetFontName() const;
    void SetBold(int bold);
    void SetItalic(int italic);
    void SetFontScript(unsigned char charset);
    unsigned char GetFontScript() const;
    void SetShadowX(int v);
    void SetShadowY(int v);
    void SetShadowRadius(int v);
    void SetShadowBlur(int v);
    int GetShadowX() const;
    int GetShadowY() const;
    int GetShadowRadius() const;
    int GetShadowBlur() const;
    void SetShadowColor(const unsigned long& colour);
    unsigned long GetShadowColor() const;
    // Kept in 0..359.
    void SetRotationAngle(int angle);
    int GetRotationAngle() const;
    void SetBorderBlur(int v);
    int GetBorderBlur() const;
    void SetBorderColor(unsigned long colour);
    void SetBorderWidth(int v);
    void SetBorderPosition(int v);
    int GetBorderPosition() const;
    void SetCurrentShape(int shape);
    // An id without a bitmap of the library leaves no texture (nothing is drawn for it).
    void SetBackTexture(int id);
    void SetBodyTexture(int id);
    void SetBackGradient(int kind);
    void SetBodyGradient(int kind);
    // A new device-dependent bitmap of the cached image (the caller deletes it); null without one.
    HBITMAP GetBitmapDIB();
    void RemoveAll();

    // Geometry.
    int RetriveText(CDC* dc);
    int RetriveTextOutline(CDC* dc, wchar_t ch, GLYPHMETRICS* gm);
    int AddColl(int baseline, int penX, int penY, GLYPHMETRICS& gm, TTPOLYGONHEADER* contour);
    static CPoint PtFx(POINTFX& p);
    void ApplyShape(CRect r, int shape);
    void Scale(CRect r);
    void CalcBoundingRect(CRect& out);
    int DoTransform();

    // Image composition.
    void MemoryDraw(CDC* dc, CRect r);
    static void FillBits(int stride, unsigned char* bits, CRect rc, int fillKind, int gradientKind,
                         unsigned long colour1, unsigned long colour2, BITMAPINFO* texture, int angle);
    void ZoomTextures(double zoom);

    // Drawing.
    void Draw(CDC* dc, CRect rect);
    void GenerateImage(CDC* dc, CRect rect);
    static void LP2Pix(CDC* dc, CPoint& p);
    static void LP2Pix(CDC* dc, CSize& s);
    static void LP2Pix(CDC* dc, CRect& r);

    // Stores the current record, or loads either record form; on bad or short data throws
    // CArchiveException (genericException) and the effect may be partly loaded.
    void Serialize(CArchive& ar);
    void ReadANSIFormat(CArchive& ar);

    static CFXDibPool m_dibpool;

    int m_bPooled = 0;
    int m_nBodyGradAngle = 45;
    int m_nBackGradAngle = 45;
    int m_nBorderBlur = 0;
    int m_nRotAngle = 0;
    int m_nBackTexture = 4029;
    int m_nBackReserved = 0;
    int m_nBodyTexture = 0;
    int m_nBodyReserved = 0;
    int m_nBackGradient = 0;
    int m_nBodyGradient = 0;
    COLORREF m_clrBack1 = 0x0000FF00;
    COLORREF m_clrBack2 = 0x00003800;
    COLORREF m_clrBody1 = 0x000000FF;
    COLORREF m_clrBody2 = 0x0040FF00;
    int m_nShadowX = 10;
    int m_nShadowY = -10;
    int m_nShadowRadius = 6;
    int m_nShadowBlur = 100;
    CRect m_rcLast;
    LOGFONTW m_lf;
    CString m_strText;
    int m_nTextWidth = 0;
    int m_nTextHeight = 0;
    int m_nBackFill = 2;
    int m_nBodyFill = 1;
    int m_nCurShape = 1;
    COLORREF m_clrShadow = 0x000C0C0C;
    COLORREF m_clrBorder = 0;
    int m_nBorderWidth = 1;
    int m_nBorderPos = 1;
    FXContour m_lower;
    FXContour m_upper;
    int m_nGlyphBufSize = 0;
    std::unique_ptr<BYTE[]> m_pGlyphBuf;
    CPtrArray m_glyphs; // PointCollDouble*, owned
    CPtrArray m_warped; // PointColl*, owned
    int m_nMaxX = 0;
    int m_nMaxY = 0;
    const BITMAPINFO* m_pBackTex = nullptr;
    const BITMAPINFO* m_pBodyTex = nullptr;
    FXTextureImage m_backTexImage;
    FXTextureImage m_bodyTexImage;
    BYTE m_bRegenerate = 1;
    BYTE* m_pBits = nullptr;
    int m_nStride = 0;
    BITMAPINFO m_bmi;

private:
    void CopyDIB(const CFX& src);
    void CopyLook(const CFX& src);
    void ReleaseImage();
    void FlatShape(const CRect& r);
    static void Flatten(FXContour& c);
    void ReadCurrentFormat(CFile* file);
};

// An entry of the image pool: an effect of the pool's own and the number of borrowers.
struct FX_Count {
    CFX fx;
    int count = 0;
};
