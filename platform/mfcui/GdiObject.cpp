/*
 * Wraps GDI pens, brushes, fonts, bitmaps, regions and palettes in C++ objects that own their
 * handles. The creation methods hand a new handle to AttachNew, which stores it through Attach and
 * enters the wrapper in a map shared by the whole process. The typed FromHandle methods go the
 * other way: they ask that map for the wrapper of a raw handle, get a temporary one made if
 * needed, and cast it to the wanted class. Destroying a wrapper, or calling DeleteObject, takes
 * the handle out of the map and then deletes the GDI object. A wrapper holds one handle at a time,
 * so it must be emptied before it can take another.
 */
#include "platform/mfcui/GdiObject.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/HandleMap.inl"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/win/Resource.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The base can also be created through its runtime class. The derived classes register type
// information only, which is what KindOf compares.
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

namespace {
using GdiMap = qvmfc::HandleMap<HGDIOBJ, CGdiObject>;

GdiMap& Map()
{
    // Never destroyed: global wrappers may let go of their handles after static destruction began.
    static GdiMap& map = *new GdiMap;
    return map;
}

// Must name the same class as MakeTemp for each object type. If the two switches differed, a
// temporary just made would fail the class check in CGdiObject::FromHandle.
CRuntimeClass* KindOf(HGDIOBJ h)
{
    switch (::GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return RUNTIME_CLASS(CPen);
    case OBJ_BRUSH:
        return RUNTIME_CLASS(CBrush);
    case OBJ_FONT:
        return RUNTIME_CLASS(CFont);
    case OBJ_BITMAP:
        return RUNTIME_CLASS(CBitmap);
    case OBJ_REGION:
        return RUNTIME_CLASS(CRgn);
    case OBJ_PAL:
        return RUNTIME_CLASS(CPalette);
    // Also reached for a handle GDI does not recognise, since GetObjectType then returns 0.
    default:
        return RUNTIME_CLASS(CGdiObject);
    }
}

// A temporary wrapper of the kind that matches the handle.
std::unique_ptr<CGdiObject> MakeTemp(HGDIOBJ h)
{
    std::unique_ptr<CGdiObject> p;
    switch (::GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        p = std::make_unique<CPen>();
        break;
    case OBJ_BRUSH:
        p = std::make_unique<CBrush>();
        break;
    case OBJ_FONT:
        p = std::make_unique<CFont>();
        break;
    case OBJ_BITMAP:
        p = std::make_unique<CBitmap>();
        break;
    case OBJ_REGION:
        p = std::make_unique<CRgn>();
        break;
    case OBJ_PAL:
        p = std::make_unique<CPalette>();
        break;
    default:
        p = std::make_unique<CGdiObject>();
        break;
    }
    // Set directly instead of through Attach, so the wrapper does not become the permanent one for
    // the handle. The destructor deletes any handle still held, so this field must be cleared
    // before a temporary goes if the GDI object is to outlive it.
    p->m_hObject = h;
    return p;
}

// Returns a * b / c rounded, or -1 when c is 0. MulDiv(5, 1, 2) gives (5 + 1) / 2 = 3 and
// MulDiv(-5, 1, 2) gives (-5 - 1) / 2 = -3.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in 64 bits because two ints can overflow 32 bits before the division
    // brings the value back down.
    int64_t v = int64_t(a) * b;
    // Rounds half away from zero, as Windows does.
    v = v >= 0 ? (v + std::abs(c) / 2) / c : (v - std::abs(c) / 2) / c;
    return int(v);
}

// Null when the wrapper found is of another class. A pen handle attached to a plain CGdiObject,
// for example, yields null from CPen::FromHandle, so callers must test the result.
template <typename T> T* FromHandleOf(HGDIOBJ h)
{
    CGdiObject* p = CGdiObject::FromHandle(h);
    return dynamic_cast<T*>(p);
}
} // namespace

namespace qvmfc {
// A pointer that FromHandle returned for a handle without a permanent wrapper must not be kept
// past this call.
void DeleteTempGdiObjects() { Map().DeleteTemps(); }
} // namespace qvmfc

// ---- CGdiObject ----
CGdiObject::CGdiObject() : m_hObject(nullptr) {}

// The derived destructors add nothing, so this is where the handle is released. It also runs when
// a derived constructor throws, and then finds no handle to delete.
CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject)
{
    return Map().FromHandle(hObject, MakeTemp, [](HGDIOBJ h, const CGdiObject& temp) {
        // GDI may reuse a handle value for another kind of object after a deletion. A temporary
        // wrapper made for a pen does not fit once the same value names a brush, and this test
        // then yields false.
        return KindOf(h) == temp.GetRuntimeClass();
    });
}

// Takes ownership on success. On FALSE nothing has changed and the caller still owns hObject.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (hObject == nullptr || m_hObject != nullptr)
        return FALSE;
    m_hObject = hObject;
    Map().SetPermanent(hObject, this);
    return TRUE;
}

// Gives ownership to the caller, who must delete the handle or attach it elsewhere. Returns null
// when nothing was held.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h != nullptr)
        Map().RemovePermanent(h, this);
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr)
        return FALSE;
    // Detaching first removes the map entry before GDI can reuse the handle value. The wrapper is
    // empty afterwards even when GDI refuses the deletion, as it does for a pen or brush still
    // selected into a DC.
    return ::DeleteObject(Detach());
}

// Returns the number of bytes stored, or 0 without a handle. GetLogPen, GetLogBrush, GetLogFont
// and GetBitmap pass this count on.
int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return m_hObject == nullptr ? 0 : ::GetObjectW(m_hObject, nCount, lpObject);
}

UINT CGdiObject::GetObjectType() const { return m_hObject == nullptr ? 0 : ::GetObjectType(m_hObject); }

BOOL CGdiObject::CreateStockObject(int nIndex) { return AttachNew(::GetStockObject(nIndex)); }

BOOL CGdiObject::UnrealizeObject() { return m_hObject != nullptr; }

// The common end of the creation methods. It takes over h in every case: the handle is either
// attached or deleted, so a failed creation leaves nothing for the caller to free. An object held
// earlier is kept, not replaced.
BOOL CGdiObject::AttachNew(HGDIOBJ h)
{
    if (h == nullptr)
        return FALSE;
    if (!Attach(h)) {
        ::DeleteObject(h); // this object holds one already
        return FALSE;
    }
    return TRUE;
}

// ---- CPen ----
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    if (!CreatePen(nPenStyle, nWidth, crColor))
        AfxThrowResourceException();
}

// The style array and its count matter for PS_USERSTYLE pens; other styles take a count of 0 and a
// null array.
CPen::CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle)
{
    if (!CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle))
        AfxThrowResourceException();
}

CPen::~CPen() = default;
CPen* PASCAL CPen::FromHandle(HPEN hPen) { return FromHandleOf<CPen>(hPen); }

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    return AttachNew(::CreatePen(nPenStyle, nWidth, crColor));
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle)
{
    return AttachNew(::ExtCreatePen(DWORD(nPenStyle), DWORD(nWidth), pLogBrush, DWORD(nStyleCount), lpStyle));
}

BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen) { return AttachNew(::CreatePenIndirect(lpLogPen)); }
int CPen::GetLogPen(LOGPEN* pLogPen) const { return GetObject(sizeof(LOGPEN), pLogPen); }

// ---- CBrush ----
CBrush::CBrush(COLORREF crColor)
{
    if (!CreateSolidBrush(crColor))
        AfxThrowResourceException();
}

CBrush::CBrush(int nIndex, COLORREF crColor)
{
    if (!CreateHatchBrush(nIndex, crColor))
        AfxThrowResourceException();
}

CBrush::CBrush(CBitmap* pBitmap)
{
    if (!CreatePatternBrush(pBitmap))
        AfxThrowResourceException();
}

CBrush::~CBrush() = default;
CBrush* PASCAL CBrush::FromHandle(HBRUSH hBrush) { return FromHandleOf<CBrush>(hBrush); }
BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return AttachNew(::CreateSolidBrush(crColor)); }
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) { return AttachNew(::CreateHatchBrush(nIndex, crColor)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return AttachNew(::CreateBrushIndirect(lpLogBrush)); }

// A null bitmap gives FALSE, which the constructor taking a CBitmap turns into a resource
// exception.
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return pBitmap != nullptr && AttachNew(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject)));
}

BOOL CBrush::CreateDIBPatternBrush(const void* lpPackedDIB, UINT nUsage)
{
    return AttachNew(::CreateDIBPatternBrushPt(lpPackedDIB, nUsage));
}

// Makes a separate solid brush in the colour of the moment. The wrapper can therefore own and
// delete it, but a later change of the system colours does not reach it.
BOOL CBrush::CreateSysColorBrush(int nIndex) { return AttachNew(::CreateSolidBrush(::GetSysColor(nIndex))); }
int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const { return GetObject(sizeof(LOGBRUSH), pLogBrush); }

// ---- CFont ----
CFont::~CFont() = default;
CFont* PASCAL CFont::FromHandle(HFONT hFont) { return FromHandleOf<CFont>(hFont); }
BOOL CFont::CreateFontIndirect(const LOGFONTW* lpLogFont) { return AttachNew(::CreateFontIndirectW(lpLogFont)); }

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    return AttachNew(::CreateFontW(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                   cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily,
                                   lpszFacename));
}

// nPointSize is in tenths of a point, so 120 asks for 12 points.
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // Still tenths of a point here; CreatePointFontIndirect converts the field.
    lf.lfHeight = nPointSize;
    if (lpszFaceName != nullptr) {
        size_t n = 0;
        // Copies at most LF_FACESIZE - 1 characters. The structure starts out zeroed, so a longer
        // name is cut but stays terminated.
        while (n + 1 < LF_FACESIZE && lpszFaceName[n] != 0) {
            lf.lfFaceName[n] = lpszFaceName[n];
            ++n;
        }
    }
    return CreatePointFontIndirect(&lf, pDC);
}

// Expects lfHeight in tenths of a point. At 96 pixels per inch a height of 120 becomes 96 * 120 /
// 720 = 16 pixels, and under MM_TEXT the font is created with height -16. Without a DC the
// screen's is used.
BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC)
{
    if (lpLogFont == nullptr)
        return FALSE;
    HDC hDC = pDC != nullptr ? pDC->m_hAttribDC : ::GetDC(nullptr);
    // Works on a copy, so the caller's structure keeps its height in tenths of a point.
    LOGFONTW lf = *lpLogFont;
    // Tenths of a point to device pixels, then to the DC's logical units.
    POINT pt{0, MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), lf.lfHeight, 720)};
    // Converting the origin as well and subtracting it leaves a pure length; otherwise a shifted
    // window or viewport origin would be added to the height.
    POINT ptOrg{0, 0};
    ::DPtoLP(hDC, &pt, 1);
    ::DPtoLP(hDC, &ptOrg, 1);
    // A negative height asks for the character height without internal leading. The absolute value
    // comes first because mapping modes with y pointing up reverse the sign of the difference.
    lf.lfHeight = -std::abs(pt.y - ptOrg.y);
    // Only the screen DC obtained here is released, and only after the last conversion that needs
    // it.
    if (pDC == nullptr)
        ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTW* pLogFont) const { return GetObject(sizeof(LOGFONTW), pLogFont); }

// ---- CBitmap ----
CBitmap::~CBitmap() = default;
CBitmap* PASCAL CBitmap::FromHandle(HBITMAP hBitmap) { return FromHandleOf<CBitmap>(hBitmap); }
BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
    // The module that holds the bitmap is looked up first, so the resource need not be in the
    // executable itself.
    return AttachNew(::LoadBitmapW(AfxFindResourceHandle(lpszResourceName, RT_BITMAP), lpszResourceName));
}
BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEW(nIDResource)); }

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
    return AttachNew(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}

BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap) { return AttachNew(::CreateBitmapIndirect(lpBitmap)); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    // The format follows what m_hDC currently has selected. A fresh memory DC holds a monochrome
    // bitmap, so passing one gives a monochrome result; pass the window or screen DC for colour.
    return pDC != nullptr && AttachNew(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

BOOL CBitmap::CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return CreateCompatibleBitmap(pDC, nWidth, nHeight);
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }

// ---- CRgn ----
CRgn::~CRgn() = default;
CRgn* PASCAL CRgn::FromHandle(HRGN hRgn) { return FromHandleOf<CRgn>(hRgn); }
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return AttachNew(::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) { return AttachNew(::CreateRectRgnIndirect(lpRect)); }
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) { return AttachNew(::CreateEllipticRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect) { return AttachNew(::CreateEllipticRgnIndirect(lpRect)); }

BOOL CRgn::CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode)
{
    return AttachNew(::CreatePolygonRgn(lpPoints, nCount, nMode));
}

BOOL CRgn::CreatePolyPolygonRgn(const POINT* lpPoints, const INT* lpPolyCounts, int nCount, int nPolyFillMode)
{
    return AttachNew(::CreatePolyPolygonRgn(lpPoints, lpPolyCounts, nCount, nPolyFillMode));
}

BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return AttachNew(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
}

// The path in the DC must be complete, and GDI discards it once it has been converted.
BOOL CRgn::CreateFromPath(CDC* pDC) { return pDC != nullptr && AttachNew(::PathToRegion(pDC->m_hDC)); }

BOOL CRgn::CreateFromData(const XFORM* lpXForm, int nCount, const RGNDATA* pRgnData)
{
    // A negative count is refused before the cast, which would turn -1 into 4294967295 bytes.
    return nCount >= 0 && AttachNew(::ExtCreateRegion(lpXForm, DWORD(nCount), pRgnData));
}

// Reshapes the region already held and creates none, so one of the Create methods must have
// succeeded first.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(*this, x1, y1, x2, y2); }
void CRgn::SetRectRgn(LPCRECT r) { ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom); }

// Stores the result in this object's existing region, which must have been created beforehand,
// even if empty. The second source may be null only for RGN_COPY, which does not read it. Returns
// the kind of region that results, or ERROR.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    if (pRgn1 == nullptr || (pRgn2 == nullptr && nCombineMode != RGN_COPY))
        return ERROR;
    return ::CombineRgn(*this, *pRgn1, pRgn2 ? HRGN(*pRgn2) : nullptr, nCombineMode);
}

int CRgn::CopyRgn(const CRgn* pRgnSrc)
{
    return pRgnSrc == nullptr ? ERROR : ::CombineRgn(*this, *pRgnSrc, nullptr, RGN_COPY);
}

BOOL CRgn::EqualRgn(const CRgn* pRgn) const { return pRgn != nullptr && ::EqualRgn(*this, *pRgn); }
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn(*this, x, y); }
int CRgn::OffsetRgn(POINT point) { return ::OffsetRgn(*this, point.x, point.y); }
int CRgn::GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(*this, lpRect); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
BOOL CRgn::PtInRegion(POINT point) const { return ::PtInRegion(*this, point.x, point.y); }
BOOL CRgn::RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(*this, lpRect); }

// With a null buffer GDI returns the size needed, so callers can ask first, allocate, and call
// again. A negative count returns 0 instead of becoming a huge unsigned size.
int CRgn::GetRegionData(LPRGNDATA lpRgnData, int nCount) const
{
    return nCount < 0 ? 0 : int(::GetRegionData(*this, DWORD(nCount), lpRgnData));
}

// ---- CPalette ----
CPalette::~CPalette() = default;
CPalette* PASCAL CPalette::FromHandle(HPALETTE hPalette) { return FromHandleOf<CPalette>(hPalette); }
BOOL CPalette::CreatePalette(LPLOGPALETTE lpLogPalette) { return AttachNew(::CreatePalette(lpLogPalette)); }

int CPalette::GetEntryCount()
{
    // For a palette, GetObject stores a 16-bit entry count, so the variable must be a WORD. A
    // return of 0 bytes means there was no usable palette.
    WORD n = 0;
    return GetObject(sizeof(n), &n) == 0 ? 0 : n;
}

UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const
{
    return ::GetPaletteEntries(*this, nStartIndex, nNumEntries, lpPaletteColors);
}

UINT CPalette::SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors)
{
    return ::SetPaletteEntries(*this, nStartIndex, nNumEntries, lpPaletteColors);
}

UINT CPalette::GetNearestPaletteIndex(COLORREF crColor) const { return ::GetNearestPaletteIndex(*this, crColor); }
