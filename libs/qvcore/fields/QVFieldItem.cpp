/*
 * Drives an embedded OLE field control by late binding: properties and methods of the item become
 * GetProperty, SetProperty or InvokeHelper calls with fixed dispatch ids. Fonts pass through a
 * LOGFONTW, so callers can work with plain GDI structures and, if they wish, in tenths of a
 * millimetre. For drawing, a device context and rectangle are lent to the control for one call.
 * The control has to exist first, which is why Create sets the check texts only after
 * CreateNewItem succeeds.
 */
#include "libs/qvcore/items/QVOleRectItem.h"

#include "libs/qvcore/items/QVOleItem.h"
#include "platform/com/OleCtl.h"
#include "platform/com/Guid.h"
#include "platform/com/OleFont.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/ExternalDraw.h"
#include "platform/mfcui/FontHolder.h"
#include "platform/mfcui/GdiObject.h"
#include "libs/qvcore/app/ServerRegistration.h"

#include <cstdlib>
#include <string>

IMPLEMENT_SERIAL(CQVFieldItem, CQVOleRectItem, 0)

namespace {

const CLSID kFieldControlClsid = qvcom::ParseGuidLiteral("099965A3-4FFA-11CF-BCCD-444553540000");

// The result is 96 when no context can be made or the driver reports zero or less, so GetLogFont
// can divide by it.
int DisplayLogPixelsY()
{
    HDC ic = ::CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    const int dpi = ic ? ::GetDeviceCaps(ic, LOGPIXELSY) : 96;
    if (ic)
        ::DeleteDC(ic);
    return dpi > 0 ? dpi : 96;
}

// Computes a * b / c in 64 bits, rounded to nearest with halves away from zero; a zero divisor
// gives -1. Magnitudes are divided first and the sign is put back afterwards, so negative font
// heights round like positive ones.
int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long n = static_cast<long long>(a) * b;
    const long long ac = std::llabs(c);
    const long long q = (std::llabs(n) + ac / 2) / ac;
    return int(((n < 0) != (c < 0)) ? -q : q);
}

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

} // namespace

CQVFieldItem::CQVFieldItem() = default;
CQVFieldItem::CQVFieldItem(COleDocument* pDoc, CQVOleItem* pOleItem) : CQVOleRectItem(pDoc, pOleItem) {}
CQVFieldItem::~CQVFieldItem() = default;

CLSID CQVFieldItem::GetClsid() { return kFieldControlClsid; }

BOOL CQVFieldItem::RegisterControlIfMissing()
{
    const std::u16string key = u"CLSID\\" + qvcom::GuidToString(GetClsid()) + u"\\InprocServer32";
    // The module stays loaded: the first field loads it again through COM anyway.
    return QVRegisterServersIfMissing({key.c_str()}, {u"fieldctl"});
}

BOOL CQVFieldItem::Create()
{
    if (!CreateNewItem(GetClsid()))
        return FALSE;
    SetCheckText(FALSE, LoadText(23442), FALSE);
    SetCheckText(TRUE, LoadText(23480), TRUE);
    return TRUE;
}

void CQVFieldItem::Serialize(CArchive& ar) { CQVOleRectItem::Serialize(ar); }

// Reports every control event as handled, with S_OK and without looking at its arguments.
BOOL CQVFieldItem::OnEvent(AFX_EVENT* pEvent, LCID)
{
    pEvent->m_hResult = S_OK;
    return TRUE;
}

CQVOleRectItem* CQVFieldItem::CreateCopyItem(CQVOleItem* pOleItem, COleDocument* pDoc, LPCTSTR name)
{
    return CQVOleRectItem::CreateCopyItem(pOleItem, pDoc, name); // a new item of this item's class
}

// Copies a GDI font into a new OLE font object and hands that to the control; a null font changes
// nothing.
void CQVFieldItem::SetCFont(CFont* pFont, BOOL bTenthsMM)
{
    if (!pFont)
        return;
    CFontHolder holder(nullptr);
    holder.InitializeFont();
    LOGFONTW lf{};
    pFont->GetLogFont(&lf);
    // An inch has 254 tenths of a millimetre, so at 96 dpi a height of -35 becomes -3360 / 254,
    // rounded to -13 pixels. The sign survives, and with it the GDI meaning of a negative height
    // as character height.
    if (bTenthsMM)
        lf.lfHeight = MulDivRound(lf.lfHeight, DisplayLogPixelsY(), 254);
    LPFONTDISP disp = holder.GetFontDispatch();
    if (!disp)
        return;
    CQVOleFont font(disp); // takes the reference
    LogFontToOleFont(&font, &lf);
    SetFieldFont(font.m_lpDispatch);
}

void CQVFieldItem::GetLogFont(LOGFONTW* pLogFont, BOOL bTenthsMM)
{
    if (!pLogFont)
        return;
    LPDISPATCH disp = GetFieldFont();
    CQVOleFont font(disp);
    OleFontToLogFont(pLogFont, &font);
    // Undoes the scaling of SetCFont, but not exactly: a height of -35 stored as -13 pixels at 96
    // dpi reads back as -34.
    if (bTenthsMM)
        pLogFont->lfHeight = MulDivRound(pLogFont->lfHeight, 254, DisplayLogPixelsY());
}

void CQVFieldItem::DoExternalDraw(CDC* pDC, CRect* pRect)
{
    if (!pDC || !pRect)
        return;
    LONG dc = 0, rect = 0;
    // The method takes two VT_I4 arguments, so the handle and rectangle are exchanged for two LONG
    // values that stand for them until they are revoked.
    qvmfc::LendExternalDraw(pDC->m_hDC, *pRect, dc, rect);
    static const BYTE params[] = VTS_I4 VTS_I4;
    // InvokeHelper throws when the call fails. Revoking on both paths keeps the lent values from
    // outliving the call, and the rethrow leaves the error to the caller.
    try {
        InvokeHelper(23, DISPATCH_METHOD, VT_EMPTY, nullptr, params, int(dc), int(rect));
    } catch (...) {
        qvmfc::RevokeExternalDraw(dc, rect);
        throw;
    }
    qvmfc::RevokeExternalDraw(dc, rect);
}

// Same lend, invoke and revoke sequence as DoExternalDraw, sent to dispatch id 24 instead of 23.
void CQVFieldItem::DoExternalDrawBG(CDC* pDC, CRect* pRect)
{
    if (!pDC || !pRect)
        return;
    LONG dc = 0, rect = 0;
    qvmfc::LendExternalDraw(pDC->m_hDC, *pRect, dc, rect);
    static const BYTE params[] = VTS_I4 VTS_I4;
    try {
        InvokeHelper(24, DISPATCH_METHOD, VT_EMPTY, nullptr, params, int(dc), int(rect));
    } catch (...) {
        qvmfc::RevokeExternalDraw(dc, rect);
        throw;
    }
    qvmfc::RevokeExternalDraw(dc, rect);
}

// ---- properties ----

#define QV_FIELD_PROP(Name, id, Type, vt)                                                         \
    Type CQVFieldItem::Get##Name()                                                                \
    {                                                                                             \
        Type v{};                                                                                 \
        GetProperty(id, vt, &v);                                                                  \
        return v;                                                                                 \
    }                                                                                             \
    void CQVFieldItem::Set##Name(Type v) { SetProperty(id, vt, v); }

#define QV_FIELD_TEXT(Name, id)                                                                   \
    CString CQVFieldItem::Get##Name()                                                             \
    {                                                                                             \
        CString v;                                                                                \
        GetProperty(id, VT_BSTR, &v);                                                             \
        return v;                                                                                 \
    }                                                                                             \
    void CQVFieldItem::Set##Name(LPCTSTR v) { SetProperty(id, VT_BSTR, v); }

// The numbers are the control's dispatch ids, so they have to match the control and must not be
// renumbered. Ids 10 and 15 are absent here because the font and the variant value have
// handwritten accessors below.
QV_FIELD_PROP(ShowFormula, 1, BOOL, VT_BOOL)
QV_FIELD_TEXT(FormulaText, 2)
QV_FIELD_TEXT(CellValue, 3)
QV_FIELD_PROP(HAlignment, 4, LONG, VT_I4)
QV_FIELD_PROP(VAlignment, 5, LONG, VT_I4)
QV_FIELD_PROP(Transparent, 6, BOOL, VT_BOOL)
QV_FIELD_PROP(WrapText, 7, BOOL, VT_BOOL)
QV_FIELD_PROP(ControlType, 8, LONG, VT_I4)
QV_FIELD_TEXT(ListValues, 9)
QV_FIELD_PROP(FieldBorderStyle, 11, LONG, VT_I4)
QV_FIELD_PROP(LineStyle, 12, LONG, VT_I4)
QV_FIELD_PROP(PatternStyle, 13, LONG, VT_I4)
QV_FIELD_PROP(PatternColor, 14, LONG, VT_I4)
QV_FIELD_PROP(CheckType, 16, LONG, VT_I4)
QV_FIELD_TEXT(FieldName, 17)
QV_FIELD_PROP(SnapshotControls, 18, BOOL, VT_BOOL)
QV_FIELD_PROP(Scale, 19, BOOL, VT_BOOL)
QV_FIELD_PROP(BackColor, DISPID_BACKCOLOR, LONG, VT_I4)
QV_FIELD_PROP(ForeColor, DISPID_FORECOLOR, LONG, VT_I4)

short CQVFieldItem::GetBorderStyle()
{
    // VT_I2 stores two bytes, hence the short. The setter widens to int because a short passed
    // through variable arguments is promoted anyway.
    short v = 0;
    GetProperty(DISPID_BORDERSTYLE, VT_I2, &v);
    return v;
}
void CQVFieldItem::SetBorderStyle(short v) { SetProperty(DISPID_BORDERSTYLE, VT_I2, int(v)); }

// The caller receives a counted reference and has to release it, as GetLogFont does through
// CQVOleFont.
LPDISPATCH CQVFieldItem::GetFieldFont()
{
    LPDISPATCH v = nullptr;
    GetProperty(10, VT_DISPATCH, &v);
    return v;
}
void CQVFieldItem::SetFieldFont(LPDISPATCH v) { SetProperty(10, VT_DISPATCH, v); }

// VARIANT has no destructor, so the caller owns any string or object in the result and must call
// VariantClear on it.
VARIANT CQVFieldItem::GetCellValueVar()
{
    VARIANT v;
    VariantInit(&v);
    GetProperty(15, VT_VARIANT, &v);
    return v;
}
void CQVFieldItem::SetCellValueVar(const VARIANT& v) { SetProperty(15, VT_VARIANT, &v); }

// ---- methods ----

void CQVFieldItem::SetBaseLinePos(LONG a, LONG b)
{
    static const BYTE params[] = VTS_I4 VTS_I4;
    InvokeHelper(20, DISPATCH_METHOD, VT_EMPTY, nullptr, params, int(a), int(b));
}

void CQVFieldItem::LookupListReset() { InvokeHelper(21, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }

BOOL CQVFieldItem::LookupListAdd(LPCTSTR a, LPCTSTR b)
{
    BOOL result = FALSE;
    static const BYTE params[] = VTS_BSTR VTS_BSTR;
    InvokeHelper(22, DISPATCH_METHOD, VT_BOOL, &result, params, a, b);
    return result;
}

void CQVFieldItem::SetCheckText(BOOL a, LPCTSTR text, BOOL b)
{
    static const BYTE params[] = VTS_BOOL VTS_BSTR VTS_BOOL;
    InvokeHelper(25, DISPATCH_METHOD, VT_EMPTY, nullptr, params, a, text, b);
}

CString CQVFieldItem::GetCheckText(BOOL state, BOOL* pFlag)
{
    CString result;
    // VTS_PBOOL writes a 16-bit VARIANT_BOOL, whose true value is -1; the comparison below turns
    // that into a BOOL of 1. pFlag may be null when the caller wants only the text.
    short flag = 0;
    static const BYTE params[] = VTS_BOOL VTS_PBOOL;
    InvokeHelper(26, DISPATCH_METHOD, VT_BSTR, &result, params, state, &flag);
    if (pFlag)
        *pFlag = flag != 0;
    return result;
}

CString CQVFieldItem::GetFieldValueAsText()
{
    CString result;
    InvokeHelper(27, DISPATCH_METHOD, VT_BSTR, &result, nullptr);
    return result;
}

void CQVFieldItem::DoFieldUpdate() { InvokeHelper(28, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }

void CQVFieldItem::SendInputText(LPCTSTR text, BOOL flag)
{
    static const BYTE params[] = VTS_BSTR VTS_BOOL;
    InvokeHelper(29, DISPATCH_METHOD, VT_EMPTY, nullptr, params, text, flag);
}

void CQVFieldItem::AboutBox() { InvokeHelper(DISPID_ABOUTBOX, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }

// Gives 0 while no control object is attached, when GetControlType would have nothing to call. The
// cast is needed because the property getters are not const.
int CQVFieldItem::GetFieldControlType() const
{
    return m_lpObject ? int(const_cast<CQVFieldItem*>(this)->GetControlType()) : 0;
}
