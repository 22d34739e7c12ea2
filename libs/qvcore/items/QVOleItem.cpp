/*
 * Binds an embedded object's document record to its rectangle item, and wraps the OLE picture and
 * font objects. A change notice reaches the rectangle item for the new extent and then the
 * document's views for the redraw. Storage goes through a CQVRWExchange whose format follows the
 * document's read/write version. The font half reads and writes properties by dispatch id, and two
 * functions built on it convert to and from LOGFONTW.
 */
#include "libs/qvcore/items/QVOleItem.h"

#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/doc/QVRWExchange.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Archive.h"
#include "platform/com/OleFont.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"

#include <algorithm>

IMPLEMENT_SERIAL(CQVOleItem, CObject, 1)

CQVOleItem::CQVOleItem() = default;
CQVOleItem::~CQVOleItem() = default;

// Document and view are both reached through the rectangle item, so an unbound record yields null
// for either and callers must test for it.
CQVDoc* CQVOleItem::GetDocument() const { return m_pRectItem ? m_pRectItem->GetQVDocument() : nullptr; }

CView* CQVOleItem::GetActiveView() const { return m_pRectItem ? m_pRectItem->GetActiveView() : nullptr; }

void CQVOleItem::Invalidate(CView* pNotThis)
{
    // The record itself goes along as the hint object, so a view can tell which item changed.
    if (CQVDoc* doc = GetDocument())
        doc->UpdateAllViews(pNotThis, 0, this);
}

void CQVOleItem::OnChange(int nCode, DWORD)
{
    if (!m_pRectItem)
        return;
    switch (nCode) {
    case OLE_CHANGED:
        // The extent comes first so that the views redraw at the new size. UpdateExtent returns
        // without a redraw when it gets no cached extent, hence the separate Invalidate.
        m_pRectItem->UpdateExtent();
        Invalidate(nullptr);
        break;
    case OLE_CHANGED_STATE:
    case OLE_CHANGED_ASPECT:
        Invalidate(nullptr);
        break;
    default:
        break;
    }
}

BOOL CQVOleItem::OnChangeItemPosition(const CRect&) { return m_pRectItem != nullptr; }

namespace {
// n × 10 / 254 rounded half away from zero (HIMETRIC to tenths of a millimetre's view units).
int ScaleDown(int n)
{
    const long long p = (long long)n * 10;
    // Integer division truncates towards zero, so the sign is set aside while half the divisor is
    // added. 2540 gives (25400 + 127) / 254 = 100, 13 gives 257 / 254 = 1, and -13 gives -1.
    const long long q = ((p < 0 ? -p : p) + 127) / 254;
    return int(p < 0 ? -q : q);
}
} // namespace

BOOL CQVOleItem::GetViewSize(CSize& size)
{
    size.cx = ScaleDown(size.cx);
    size.cy = ScaleDown(size.cy);
    return TRUE;
}

namespace {

void Exchange(CQVOleItem* item, CArchive& ar, int version)
{
    auto* doc = dynamic_cast<CQVDoc*>(ar.m_pDocument);
    if (!doc)
        return;
    CQVRWExchange ex(version);
    ex.SetQVDoc(doc);
    // Read takes no argument, so the item has to be set on the exchange before it runs.
    ex.SetCurOleItem(item);
    ex.Begin(ar);
    if (ar.IsLoading())
        ex.Read();
    else
        ex.WriteOleItem(item);
    ex.End();
}

} // namespace

void CQVOleItem::Serialize(CArchive& ar)
{
    auto* doc = dynamic_cast<CQVDoc*>(ar.m_pDocument);
    if (!doc)
        return;
    // Version 1 goes through the virtual SerializeV4, which a derived class can replace. Other
    // versions use exchange format 0.
    if (doc->GetRWVersion() == 1) {
        SerializeV4(ar);
        return;
    }
    Exchange(this, ar, 0);
}

void CQVOleItem::SerializeV4(CArchive& ar) { Exchange(this, ar, 1); }

namespace {

// The property is requested as a VARIANT so that its own type shows whether the handle came in 64
// or 32 bits. A 32-bit value is read from the signed lVal and therefore sign-extended.
LONG_PTR PictureValue(const COleDispatchDriver& d, DISPID id)
{
    VARIANT v;
    VariantInit(&v);
    d.GetProperty(id, VT_VARIANT, &v);
    LONG_PTR r = v.vt == VT_I8 || v.vt == VT_UI8 ? LONG_PTR(v.llVal) : LONG_PTR(v.lVal);
    VariantClear(&v);
    return r;
}

} // namespace

// Ids 0 and 2 are the handle and palette properties of the standard picture object. Types 3, 4 and
// 5 below are its type, width and height.
LONG_PTR CQVOlePicture::GetHandle() const { return PictureValue(*this, 0); }
LONG_PTR CQVOlePicture::GetHPal() const { return PictureValue(*this, 2); }

short CQVOlePicture::GetType() const
{
    short v = 0;
    GetProperty(3, VT_I2, &v);
    return v;
}

// The standard picture object reports width and height in HIMETRIC units, not in pixels.
LONG CQVOlePicture::GetWidth() const
{
    LONG v = 0;
    GetProperty(4, VT_I4, &v);
    return v;
}

LONG CQVOlePicture::GetHeight() const
{
    LONG v = 0;
    GetProperty(5, VT_I4, &v);
    return v;
}

// ---- the OLE font ----

namespace {

// The value starts zeroed, so a wrapper without a dispatch object reads as 0 or FALSE instead of
// failing.
template <class T>
T FontGet(const CQVOleFont& f, DISPID id, VARTYPE vt)
{
    T value{};
    if (f.m_lpDispatch)
        f.GetProperty(id, vt, &value);
    return value;
}

// SetProperty takes C-style variable arguments, so the value passed must fit vt: a CY goes by
// address and a short as int.
template <class... A>
void FontSet(CQVOleFont& f, DISPID id, VARTYPE vt, A... value)
{
    if (f.m_lpDispatch)
        f.SetProperty(id, vt, value...);
}

// The vertical resolution of a DC of the main window (the screen without one).
int MainWindowLogPixelsY()
{
    CWnd* main = AfxGetMainWnd();
    HWND hwnd = main ? main->m_hWnd : nullptr;
    HDC dc = ::GetDC(hwnd);
    const int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        ::ReleaseDC(hwnd, dc);
    // The result is never 0, which matters because LogFontToOleFont divides by it.
    return dpi > 0 ? dpi : 96;
}

int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long n = static_cast<long long>(a) * b;
    const long long ac = c < 0 ? -static_cast<long long>(c) : c;
    const long long an = n < 0 ? -n : n;
    // For a = -96, b = 12 and c = 72 the magnitude is (1152 + 36) / 72 = 16, and the differing
    // signs make it -16.
    const long long q = (an + ac / 2) / ac;
    return int(((n < 0) != (c < 0)) ? -q : q);
}

} // namespace

CString CQVOleFont::GetName() const
{
    CString name;
    if (m_lpDispatch)
        GetProperty(DISPID_FONT_NAME, VT_BSTR, &name);
    return name;
}
void CQVOleFont::SetName(LPCTSTR name) { FontSet(*this, DISPID_FONT_NAME, VT_BSTR, name); }
CY CQVOleFont::GetSize() const { return FontGet<CY>(*this, DISPID_FONT_SIZE, VT_CY); }
void CQVOleFont::SetSize(const CY& size)
{
    CY copy = size;
    FontSet(*this, DISPID_FONT_SIZE, VT_CY, &copy);
}
BOOL CQVOleFont::GetBold() const { return FontGet<BOOL>(*this, DISPID_FONT_BOLD, VT_BOOL); }
void CQVOleFont::SetBold(BOOL on) { FontSet(*this, DISPID_FONT_BOLD, VT_BOOL, on); }
BOOL CQVOleFont::GetItalic() const { return FontGet<BOOL>(*this, DISPID_FONT_ITALIC, VT_BOOL); }
void CQVOleFont::SetItalic(BOOL on) { FontSet(*this, DISPID_FONT_ITALIC, VT_BOOL, on); }
BOOL CQVOleFont::GetUnderline() const { return FontGet<BOOL>(*this, DISPID_FONT_UNDER, VT_BOOL); }
void CQVOleFont::SetUnderline(BOOL on) { FontSet(*this, DISPID_FONT_UNDER, VT_BOOL, on); }
BOOL CQVOleFont::GetStrikethrough() const { return FontGet<BOOL>(*this, DISPID_FONT_STRIKE, VT_BOOL); }
void CQVOleFont::SetStrikethrough(BOOL on) { FontSet(*this, DISPID_FONT_STRIKE, VT_BOOL, on); }
short CQVOleFont::GetWeight() const { return FontGet<short>(*this, DISPID_FONT_WEIGHT, VT_I2); }
void CQVOleFont::SetWeight(short weight) { FontSet(*this, DISPID_FONT_WEIGHT, VT_I2, int(weight)); }
short CQVOleFont::GetCharset() const { return FontGet<short>(*this, DISPID_FONT_CHARSET, VT_I2); }
void CQVOleFont::SetCharset(short charset) { FontSet(*this, DISPID_FONT_CHARSET, VT_I2, int(charset)); }

void OleFontToLogFont(LOGFONTW* pLogFont, CQVOleFont* pFont)
{
    if (!pLogFont || !pFont)
        return;
    *pLogFont = LOGFONTW{};
    const int dpi = MainWindowLogPixelsY();
    const LONGLONG tenThousandths = pFont->GetSize().int64;
    // The size is rounded to whole points: 8.25 points arrive as 82500, and (82500 + 5000) / 10000
    // gives 8.
    const int points = int((tenThousandths + 5000) / 10000);
    // A negative lfHeight asks for character height rather than cell height. At 96 dpi, 8 points
    // give -96 × 8 / 72, rounded to -11.
    pLogFont->lfHeight = MulDivRound(-dpi, points, 72);
    pLogFont->lfWeight = pFont->GetWeight();
    pLogFont->lfItalic = BYTE(pFont->GetItalic() ? 1 : 0);
    pLogFont->lfUnderline = BYTE(pFont->GetUnderline() ? 1 : 0);
    pLogFont->lfStrikeOut = BYTE(pFont->GetStrikethrough() ? 1 : 0);
    pLogFont->lfCharSet = BYTE(pFont->GetCharset());
    const CString name = pFont->GetName();
    // lfFaceName holds 32 characters, so 31 leave room for the terminator.
    const int n = std::min(name.GetLength(), 31);
    for (int i = 0; i < n; ++i)
        pLogFont->lfFaceName[i] = name[i];
    pLogFont->lfFaceName[n] = 0;
}

void LogFontToOleFont(CQVOleFont* pFont, const LOGFONTW* pLogFont)
{
    if (!pFont || !pLogFont)
        return;
    const int dpi = MainWindowLogPixelsY();
    // At 96 dpi a height of -11 gives (792 + 48) / 96 = 8 points, stored as 80000. A positive
    // height gives a negative count, whose sign is dropped below.
    const int points = MulDivRound(pLogFont->lfHeight, 72, -dpi);
    CY size{};
    size.int64 = LONGLONG(points < 0 ? -points : points) * 10000;
    pFont->SetWeight(short(pLogFont->lfWeight));
    pFont->SetItalic(pLogFont->lfItalic != 0);
    pFont->SetUnderline(pLogFont->lfUnderline != 0);
    pFont->SetStrikethrough(pLogFont->lfStrikeOut != 0);
    pFont->SetCharset(short(pLogFont->lfCharSet));
    pFont->SetName(pLogFont->lfFaceName);
    pFont->SetSize(size);
}
