#include "servers/fieldctl/control/FieldCtrl.h"

#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/ExternalDraw.h"
#include "platform/mfcui/PropExchange.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/UserResource.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinBase.h"
#include "servers/fieldctl/control/FieldState.h"
#include "servers/fieldctl/control/Resource.h"
#include "servers/fieldctl/public/FieldCtl.h"

#include <cstring>
#include <vector>

#ifndef EM_UNDO
#define EM_UNDO 0x00C7
#endif
#ifndef PRF_NONCLIENT
#define PRF_NONCLIENT 0x00000002
#define PRF_CLIENT 0x00000004
#define PRF_ERASEBKGND 0x00000008
#define PRF_CHILDREN 0x00000010
#define PRF_OWNED 0x00000020
#endif

namespace fieldctl {
namespace {
HACCEL g_editAccelerators = nullptr;
}
void SetEditAccelerators(HACCEL hAccel) { g_editAccelerators = hAccel; }
} // namespace fieldctl

// ---- edit commands ----

IMPLEMENT_DYNAMIC(FOleAcceleratedControl, COleControl)

BEGIN_MESSAGE_MAP(FOleAcceleratedControl, COleControl)
    ON_COMMAND(ID_FIELD_EDIT_COPY, &FOleAcceleratedControl::OnEditCopy)
    ON_COMMAND(ID_FIELD_EDIT_CUT, &FOleAcceleratedControl::OnEditCut)
    ON_COMMAND(ID_FIELD_EDIT_PASTE, &FOleAcceleratedControl::OnEditPaste)
    ON_COMMAND(ID_FIELD_EDIT_SELECT_ALL, &FOleAcceleratedControl::OnEditSelectAll)
    ON_COMMAND(ID_FIELD_EDIT_UNDO, &FOleAcceleratedControl::OnEditUndo)
END_MESSAGE_MAP()

FOleAcceleratedControl::FOleAcceleratedControl() = default;
FOleAcceleratedControl::~FOleAcceleratedControl() = default;

void FOleAcceleratedControl::OnEditCopy() { SendMessageToDescendants(WM_COPY); }
void FOleAcceleratedControl::OnEditCut() { SendMessageToDescendants(WM_CUT); }
void FOleAcceleratedControl::OnEditPaste() { SendMessageToDescendants(WM_PASTE); }
void FOleAcceleratedControl::OnEditSelectAll() { SendMessageToDescendants(EM_SETSEL, 0, -1); }
void FOleAcceleratedControl::OnEditUndo() { SendMessageToDescendants(EM_UNDO); }

// ---- the control ----

IMPLEMENT_DYNCREATE(CFFieldCtrl, FOleAcceleratedControl)

BEGIN_MESSAGE_MAP(CFFieldCtrl, FOleAcceleratedControl)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CFFieldCtrl, FOleAcceleratedControl)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "ShowFormula", 1, GetShowFormula, SetShowFormula, VT_BOOL)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "FormulaText", 2, GetFormulaText, SetFormulaText, VT_BSTR)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "CellValue", 3, GetCellValue, SetCellValue, VT_BSTR)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "HAlignment", 4, GetHAlignment, SetHAlignment, VT_I4)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "VAlignment", 5, GetVAlignment, SetVAlignment, VT_I4)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "Transparent", 6, GetTransparent, SetTransparent, VT_BOOL)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "WrapText", 7, GetWrapText, SetWrapText, VT_BOOL)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "ControlType", 8, GetControlType, SetControlType, VT_I4)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "ListValues", 9, GetListValues, SetListValues, VT_BSTR)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "FieldFont", 10, GetFieldFont, SetFieldFont, VT_DISPATCH)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "FieldBorderStyle", 11, GetFieldBorderStyle, SetFieldBorderStyle, VT_I4)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "LineStyle", 12, GetLineStyle, SetLineStyle, VT_I4)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "PatternStyle", 13, GetPatternStyle, SetPatternStyle, VT_I4)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "PatternColor", 14, GetPatternColor, SetPatternColor, VT_COLOR)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "CellValueVar", 15, GetCellValueVar, SetCellValueVar, VT_VARIANT)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "CheckType", 16, GetCheckType, SetCheckType, VT_I4)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "FieldName", 17, GetFieldName, SetFieldName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "SnapshotControls", 18, GetSnapshotControls, SetSnapshotControls, VT_BOOL)
    DISP_PROPERTY_EX_ID(CFFieldCtrl, "Scale", 19, GetScale, SetScale, VT_BOOL)
    DISP_FUNCTION_ID(CFFieldCtrl, "SetBaseLinePos", 20, SetBaseLinePos, VT_EMPTY, VTS_I4 VTS_I4)
    DISP_FUNCTION_ID(CFFieldCtrl, "LookupListReset", 21, LookupListReset, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CFFieldCtrl, "LookupListAdd", 22, LookupListAdd, VT_BOOL, VTS_BSTR VTS_BSTR)
    DISP_FUNCTION_ID(CFFieldCtrl, "ExternalDraw", 23, ExternalDraw, VT_EMPTY, VTS_I4 VTS_I4)
    DISP_FUNCTION_ID(CFFieldCtrl, "ExternalDrawBG", 24, ExternalDrawBG, VT_EMPTY, VTS_I4 VTS_I4)
    DISP_FUNCTION_ID(CFFieldCtrl, "SetCheckText", 25, SetCheckText, VT_EMPTY, VTS_BOOL VTS_BSTR VTS_BOOL)
    DISP_FUNCTION_ID(CFFieldCtrl, "GetCheckText", 26, GetCheckText, VT_BSTR, VTS_BOOL VTS_PBOOL)
    DISP_FUNCTION_ID(CFFieldCtrl, "GetFieldValueAsText", 27, GetFieldValueAsText, VT_BSTR, VTS_NONE)
    DISP_FUNCTION_ID(CFFieldCtrl, "DoFieldUpdate", 28, DoFieldUpdate, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CFFieldCtrl, "SendInputText", 29, SendInputText, VT_EMPTY, VTS_BSTR VTS_BOOL)
    DISP_FUNCTION_ID(CFFieldCtrl, "EnableInvalidateControl", 30, EnableInvalidateControl, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_ID(CFFieldCtrl, "DisableInvalidateControl", 31, DisableInvalidateControl, VT_EMPTY, VTS_NONE)
    DISP_STOCKPROP_FORECOLOR()
    DISP_STOCKPROP_BACKCOLOR()
    DISP_STOCKPROP_BORDERSTYLE()
    DISP_FUNCTION_ID(CFFieldCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

namespace {

const CLSID kPropPages[] = {CLSID_FPPControlType, CLSID_FPPFormula, CLSID_FPPAlignment, CLSID_FPPFont,
                            CLSID_StockColorPage, CLSID_FPPBorder, CLSID_FPPDrawStyle};

constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;

} // namespace

CFFieldCtrl::CFFieldCtrlFactory CFFieldCtrl::factory;

CFFieldCtrl::CFFieldCtrlFactory::CFFieldCtrlFactory()
    : COleObjectFactory(CLSID_QvFieldCtl, RUNTIME_CLASS(CFFieldCtrl), FALSE, u"FIELDCTL.QvFieldCtrl.1")
{
}

BOOL CFFieldCtrl::CFFieldCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    if (bRegister)
        return AfxOleRegisterControlClass(qvmfc::ModuleOfAddress(this), m_clsid, m_lpszProgID, IDS_FIELDCTL_TYPE,
                                          IDB_FIELDCTL_TOOLBOX, afxRegInsertable, kMiscStatus, LIBID_FIELDCTLLib,
                                          FIELDCTL_TLB_MAJOR, FIELDCTL_TLB_MINOR);
    return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
}

CFFieldCtrl::CFFieldCtrl()
    : m_ctlManager(this, &m_ctlEdit, &m_ctlCheck, &m_ctlList, &m_ctlCombo), m_fontScaler(&m_fontHolder.m_pFont)
{
    InitializeIIDs(&DIID_QVField, &DIID_QVFieldEvents);
    VariantInit(&m_varCellValue);
    FONTDESC desc{sizeof(FONTDESC), const_cast<LPOLESTR>(u"Arial"), {}, 400, 1, FALSE, FALSE, FALSE};
    desc.cySize.int64 = 100000;
    m_fontHolder.InitializeFont(&desc);
    SetInitialSize(130, 30);
    ActivateControlType();
}

CFFieldCtrl::~CFFieldCtrl()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_hBinaryData)
        GlobalFree(m_hBinaryData);
    if (m_hSnapshot)
        DeleteEnhMetaFile(m_hSnapshot);
    VariantClear(&m_varCellValue);
    m_fontHolder.ReleaseFont();
}

// ---- identity ----

HRESULT CFFieldCtrl::GetClassID(LPCLSID pclsid)
{
    *pclsid = CLSID_QvFieldCtl;
    return S_OK;
}

UINT CFFieldCtrl::GetUserTypeNameID() { return IDS_FIELDCTL_TYPE; }

DWORD CFFieldCtrl::GetMiscStatus() { return kMiscStatus; }

LPCLSID CFFieldCtrl::GetPropPageIDs(ULONG& cPropPages)
{
    cPropPages = ULONG(std::size(kPropPages));
    return const_cast<LPCLSID>(kPropPages);
}

HRESULT CFFieldCtrl::GetTypeLib(LCID lcid, ITypeLib** ppTypeLib)
{
    return LoadRegTypeLib(LIBID_FIELDCTLLib, FIELDCTL_TLB_MAJOR, FIELDCTL_TLB_MINOR, lcid, ppTypeLib);
}

// ---- persistence ----

void CFFieldCtrl::DoPropExchange(CPropExchange* pPX)
{
    ExchangeVersion(pPX, 0x00010000);
    COleControl::ExchangeExtent(pPX);
    ExchangeStockProps(pPX);
    FONTDESC desc{sizeof(FONTDESC), const_cast<LPOLESTR>(u"Arial"), {}, 400, 1, FALSE, FALSE, FALSE};
    desc.cySize.int64 = 100000;
    PX_Font(pPX, u"FieldFont", m_fontHolder, &desc);
    if (pPX->GetMode() == CPropExchange::save) {
        HGLOBAL block = fieldctl::SaveBinaryData(this);
        if (m_hBinaryData)
            GlobalFree(m_hBinaryData);
        m_hBinaryData = block;
        PX_Blob(pPX, u"BinaryData", m_hBinaryData);
    } else {
        PX_Blob(pPX, u"BinaryData", m_hBinaryData);
        if (m_hBinaryData && pPX->GetMode() == CPropExchange::load) {
            auto* p = static_cast<const BYTE*>(GlobalLock(m_hBinaryData));
            SIZE_T size = GlobalSize(m_hBinaryData);
            if (p)
                fieldctl::LoadBinaryData(this, std::span<const BYTE>(p, size));
            GlobalUnlock(m_hBinaryData);
        }
    }
}

// ---- activation ----

void CFFieldCtrl::ActivateControlType()
{
    CRect rc;
    if (m_hWnd) {
        GetClientRect(&rc);
    } else {
        int cx = 0, cy = 0;
        GetControlSize(&cx, &cy);
        rc.SetRect(0, 0, cx, cy);
    }
    m_fontScaler.m_refHeight = rc.bottom;
    m_fontScaler.m_refExtent = GetExtent().cy;
    if (!m_ctlManager.Activate(int(m_nControlType), rc, m_hWnd ? this : nullptr))
        return;
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = m_strFormulaText.AllocSysString();
    m_ctlManager.SetValue(v);
    VariantClear(&v);
    HFONT font = m_fontScaler.CreateFont(m_bScale);
    if (font && !m_ctlManager.SetFieldFont(font))
        DeleteObject(font);
}

HRESULT CFFieldCtrl::OnActivateInPlace(BOOL bUIActivate, LPMSG pMsg)
{
    HRESULT hr = COleControl::OnActivateInPlace(bUIActivate, pMsg);
    if (FAILED(hr))
        return hr;
    ActivateControlType();
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = m_strFormulaText.AllocSysString();
    m_ctlManager.SetValue(v);
    VariantClear(&v);
    if (CWnd* w = m_ctlManager.GetWindow())
        w->SetFocus();
    return hr;
}

BOOL CFFieldCtrl::TakeOverInput()
{
    if (m_ctlManager.GetModified() != 1)
        return FALSE;
    CString value = m_ctlManager.GetValue();
    SetCellVariant(value);
    m_strFormulaText = value;
    m_strCellValue = value;
    return TRUE;
}

void CFFieldCtrl::OnClose(DWORD dwSaveOption)
{
    if (TakeOverInput() && dwSaveOption != OLECLOSE_NOSAVE)
        FireEvent(EVENTID_FormulaChanged, reinterpret_cast<const BYTE*>(VTS_NONE));
    m_ctlManager.FinishEditing();
    if (m_bSnapshotControls && m_ctlManager.GetWindow())
        TakeSnapshot();
    m_ctlManager.DeactivateAll();
    COleControl::OnClose(dwSaveOption);
}

void CFFieldCtrl::OnHide()
{
    m_ctlManager.DeactivateAll();
    COleControl::OnHide();
}

BOOL CFFieldCtrl::OnProperties(LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect)
{
    VARIANT_BOOL own = VARIANT_FALSE;
    FireEvent(EVENTID_Properties, reinterpret_cast<const BYTE*>(VTS_PBOOL), &own);
    if (own)
        return TRUE;
    return COleControl::OnProperties(lpMsg, hWndParent, lpRect);
}

BOOL CFFieldCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (!m_hWnd || !pMsg->hwnd || (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)))
        return FALSE;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        FireEvent(EVENTID_UpdateUIKeyDn, reinterpret_cast<const BYTE*>(VTS_I4 VTS_I4 VTS_I4), LONG(VK_RETURN),
                  LONG(LOWORD(pMsg->lParam)), LONG(HIWORD(pMsg->lParam)));
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
        return FALSE;
    // The edit keys become the control's commands, which go to its child windows.
    if (fieldctl::g_editAccelerators && ::TranslateAcceleratorW(m_hWnd, fieldctl::g_editAccelerators, pMsg))
        return TRUE;
    ::TranslateMessage(pMsg);
    ::DispatchMessageW(pMsg);
    return TRUE;
}

// ---- events the sub-controls ask for ----

void CFFieldCtrl::FireLookupListRefill() { FireEvent(EVENTID_LookupListRefill, reinterpret_cast<const BYTE*>(VTS_NONE)); }

void CFFieldCtrl::FireGetControlName() { FireEvent(EVENTID_GetControlName, reinterpret_cast<const BYTE*>(VTS_NONE)); }

void CFFieldCtrl::FireUpdateUIText(const CString& text)
{
    FireEvent(EVENTID_UpdateUIText, reinterpret_cast<const BYTE*>(VTS_BSTR), static_cast<LPCTSTR>(text));
}

// ---- repainting ----

void CFFieldCtrl::RepaintUnlessLocked()
{
    if (m_nRepaintLock == 0) {
        ++m_nRepaintsForTesting;
        InvalidateControl();
    }
}

void CFFieldCtrl::EnableInvalidateControl()
{
    if (m_nRepaintLock > 0)
        --m_nRepaintLock;
}

void CFFieldCtrl::DisableInvalidateControl() { ++m_nRepaintLock; }

// ---- properties ----

void CFFieldCtrl::SetCellVariant(const CString& text)
{
    VariantClear(&m_varCellValue);
    m_varCellValue.vt = VT_BSTR;
    m_varCellValue.bstrVal = text.AllocSysString();
}

BSTR CFFieldCtrl::GetFormulaText() { return m_strFormulaText.AllocSysString(); }

void CFFieldCtrl::SetFormulaText(LPCTSTR text)
{
    m_strFormulaText = text;
    m_strCellValue = text;
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    m_ctlManager.SetValue(v);
    VariantClear(&v);
    SetModifiedFlag();
    RepaintUnlessLocked();
    SetCellVariant(m_strCellValue);
    FireEvent(EVENTID_FormulaChanged, reinterpret_cast<const BYTE*>(VTS_NONE));
}

BSTR CFFieldCtrl::GetCellValue() { return m_strCellValue.AllocSysString(); }

void CFFieldCtrl::SetCellValue(LPCTSTR text)
{
    m_strCellValue = text;
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    m_ctlManager.SetValue(v);
    VariantClear(&v);
    SetCellVariant(m_strCellValue);
    SetModifiedFlag();
    RepaintUnlessLocked();
}

void CFFieldCtrl::SetControlType(LONG v)
{
    if (v == m_nControlType)
        return;
    m_nControlType = v;
    ActivateControlType();
    SetModifiedFlag();
}

BSTR CFFieldCtrl::GetListValues() { return m_strListValues.AllocSysString(); }

void CFFieldCtrl::SetListValues(LPCTSTR text)
{
    if (m_strListValues != text) {
        m_strListValues = text;
        SetModifiedFlag();
    }
}

LPDISPATCH CFFieldCtrl::GetFieldFont() { return m_fontHolder.GetFontDispatch(); }

void CFFieldCtrl::SetFieldFont(LPDISPATCH font)
{
    IFont* src = nullptr;
    IFont* dst = m_fontHolder.m_pFont;
    if (!font || !dst || FAILED(font->QueryInterface(IID_IFont, reinterpret_cast<void**>(&src))))
        AfxThrowOleDispatchException(0, u"Invalid font");
    BSTR name = nullptr;
    CY size{};
    BOOL b = FALSE;
    SHORT s = 0;
    if (SUCCEEDED(src->get_Name(&name)))
        dst->put_Name(name);
    SysFreeString(name);
    if (SUCCEEDED(src->get_Size(&size)))
        dst->put_Size(size);
    if (SUCCEEDED(src->get_Bold(&b)))
        dst->put_Bold(b);
    if (SUCCEEDED(src->get_Italic(&b)))
        dst->put_Italic(b);
    if (SUCCEEDED(src->get_Underline(&b)))
        dst->put_Underline(b);
    if (SUCCEEDED(src->get_Strikethrough(&b)))
        dst->put_Strikethrough(b);
    if (SUCCEEDED(src->get_Weight(&s)))
        dst->put_Weight(s);
    if (SUCCEEDED(src->get_Charset(&s)))
        dst->put_Charset(s);
    src->Release();
    SetModifiedFlag();
    m_ctlManager.DeactivateAll();
    ActivateControlType();
    RepaintUnlessLocked();
}

void CFFieldCtrl::SetPatternColor(OLE_COLOR v)
{
    m_clrPatternColor = v;
    SetModifiedFlag();
}

VARIANT CFFieldCtrl::GetCellValueVar()
{
    VARIANT copy;
    VariantInit(&copy);
    VariantCopy(&copy, &m_varCellValue);
    return copy;
}

void CFFieldCtrl::SetCellValueVar(const VARIANT& v)
{
    VariantClear(&m_varCellValue);
    VariantCopy(&m_varCellValue, &v);
    SetModifiedFlag();
}

LONG CFFieldCtrl::GetCheckType() { return m_ctlManager.GetCheckType(); }

void CFFieldCtrl::SetCheckType(LONG v)
{
    m_ctlManager.SetCheckType(v);
    SetModifiedFlag();
}

BSTR CFFieldCtrl::GetFieldName() { return m_strFieldName.AllocSysString(); }

void CFFieldCtrl::SetFieldName(LPCTSTR text)
{
    m_strFieldName = text;
    m_ctlManager.SetCaption(m_strFieldName);
    SetModifiedFlag();
}

void CFFieldCtrl::SetSnapshotControls(BOOL v)
{
    m_bSnapshotControls = v;
    RepaintUnlessLocked();
    SetModifiedFlag();
}

void CFFieldCtrl::SetScale(BOOL v)
{
    m_bScale = v;
    SetModifiedFlag();
}

void CFFieldCtrl::SetShowFormula(BOOL v)
{
    m_bShowFormula = v;
    SetModifiedFlag();
}

void CFFieldCtrl::SetBaseLinePos(LONG nHeight, LONG nFromTop)
{
    m_nBaseHeight = nHeight;
    m_nBaseFromTop = nFromTop;
}

void CFFieldCtrl::LookupListReset() { m_ctlManager.ResetList(); }

BOOL CFFieldCtrl::LookupListAdd(LPCTSTR strItem, LPCTSTR strItemData)
{
    return m_ctlManager.AddListItem(CString(strItem), CString(strItemData));
}

void CFFieldCtrl::SetCheckText(BOOL bIndex, LPCTSTR sText, BOOL bReturnValue)
{
    m_ctlManager.SetCheckText(bIndex, CString(sText), bReturnValue);
}

BSTR CFFieldCtrl::GetCheckText(BOOL bIndex, BOOL* pbReturnValue)
{
    // The caller's flag is a VARIANT_BOOL by reference.
    auto* flag = reinterpret_cast<VARIANT_BOOL*>(pbReturnValue);
    CFCtl* active = m_ctlManager.GetActive();
    if (!active || active->GetType() != 1)
        return SysAllocString(u"");
    BOOL ret = FALSE;
    CString text = m_ctlManager.GetCheckText(bIndex, &ret);
    if (flag)
        *flag = ret ? VARIANT_TRUE : VARIANT_FALSE;
    return text.AllocSysString();
}

BSTR CFFieldCtrl::GetFieldValueAsText()
{
    const CString& value = m_bShowFormula ? m_strFormulaText : m_strCellValue;
    return m_ctlManager.GetDisplayText(value).AllocSysString();
}

void CFFieldCtrl::DoFieldUpdate()
{
    if (TakeOverInput())
        FireEvent(EVENTID_FormulaChanged, reinterpret_cast<const BYTE*>(VTS_NONE));
}

void CFFieldCtrl::SendInputText(LPCTSTR pText, BOOL bSetModified)
{
    m_strFormulaText = pText;
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(pText);
    m_ctlManager.SetValue(v);
    VariantClear(&v);
    if (CWnd* w = m_ctlManager.GetWindow())
        w->SetFocus();
    if (bSetModified)
        m_ctlManager.SetModified(1);
    DoFieldUpdate();
}

void CFFieldCtrl::AboutBox()
{
    COleControlModule::ResourceScope scope(GetModuleInstance());
    CDialog dlg(IDD_FIELDCTL_ABOUT);
    dlg.DoModal();
}

// ---- window messages ----

void CFFieldCtrl::OnSize(UINT nType, int cx, int cy)
{
    FOleAcceleratedControl::OnSize(nType, cx, cy);
    if (m_ctlManager.GetModified() && TakeOverInput())
        FireEvent(EVENTID_FormulaChanged, reinterpret_cast<const BYTE*>(VTS_NONE));
    m_ctlManager.DeactivateAll();
    ActivateControlType();
    RepaintUnlessLocked();
}

BOOL CFFieldCtrl::OnEraseBkgnd(CDC* pDC)
{
    if (m_bTransparent)
        return TRUE;
    return FOleAcceleratedControl::OnEraseBkgnd(pDC);
}

// ---- drawing ----

void CFFieldCtrl::PaintFieldBackground(CDC* pDC)
{
    if (!pDC || !m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    fieldctl::PaintBackground(pDC->m_hDC, rc, m_nPatternStyle, TranslateColor(GetForeColor()),
                              TranslateColor(GetBackColor()));
}

void CFFieldCtrl::DrawFieldText(CDC* pDC, const CRect& rc)
{
    HDC hdc = pDC->m_hDC;
    CString value = m_bShowFormula ? m_strFormulaText : m_strCellValue;
    CString text = m_ctlManager.GetDisplayText(value);
    HFONT created = nullptr;
    HFONT old = m_fontScaler.Select(hdc, rc.Height() + 4, GetExtent().cy, m_bScale, &created);
    UINT oldAlign = SetTextAlign(hdc, TA_LEFT);
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(hdc, TranslateColor(GetForeColor()));
    fieldctl::TextPlacement place;
    place.hAlign = m_nHAlignment;
    place.vAlign = m_nVAlignment;
    place.wrap = m_bWrapText;
    place.baseFromTop = m_nBaseFromTop;
    place.baseHeight = m_nBaseHeight;
    fieldctl::DrawPlacedText(hdc, rc, std::u16string_view(text, size_t(text.GetLength())), place);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
    SetTextAlign(hdc, oldAlign);
    if (created) {
        SelectObject(hdc, old);
        DeleteObject(created);
    }
}

void CFFieldCtrl::OnDraw(CDC* pDC, const CRect& rcBounds, const CRect&)
{
    HDC hdc = pDC->m_hDC;
    if (!m_bTransparent)
        fieldctl::PaintBackground(hdc, rcBounds, m_nPatternStyle, TranslateColor(GetForeColor()),
                                  TranslateColor(GetBackColor()));
    if (!m_bSnapshotControls) {
        CRect text = rcBounds;
        text.DeflateRect(2, 2);
        DrawFieldText(pDC, text);
        CRect border = rcBounds;
        border.DeflateRect(1, 1);
        fieldctl::DrawFieldBorder(hdc, border, m_nFieldBorderStyle, m_nLineStyle);
        return;
    }
    if (m_ctlManager.GetWindow())
        TakeSnapshot();
    if (m_hSnapshot)
        PlayEnhMetaFile(hdc, m_hSnapshot, &rcBounds);
    else
        DrawFieldText(pDC, rcBounds);
    fieldctl::DrawFieldBorder(hdc, rcBounds, m_nFieldBorderStyle, m_nLineStyle);
}

void CFFieldCtrl::OnDrawMetafile(CDC* pDC, const CRect& rcBounds) { OnDraw(pDC, rcBounds, rcBounds); }

void CFFieldCtrl::TakeSnapshot()
{
    CWnd* w = m_ctlManager.GetWindow();
    if (!w)
        return;
    CRect rc;
    w->GetWindowRect(&rc);
    rc.OffsetRect(-rc.left, -rc.top);
    HDC wdc = ::GetDC(w->m_hWnd);
    int dx = GetDeviceCaps(wdc, LOGPIXELSX), dy = GetDeviceCaps(wdc, LOGPIXELSY);
    RECT frame{0, 0, MulDiv(rc.Width(), 2540, dx > 0 ? dx : 96), MulDiv(rc.Height(), 2540, dy > 0 ? dy : 96)};
    HDC mdc = CreateEnhMetaFileW(wdc, nullptr, &frame, nullptr);
    if (mdc) {
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(mdc, &rc, blue);
        DeleteObject(blue);
        w->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(mdc),
                       PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN | PRF_OWNED);
        HENHMETAFILE made = CloseEnhMetaFile(mdc);
        if (made) {
            if (m_hSnapshot)
                DeleteEnhMetaFile(m_hSnapshot);
            m_hSnapshot = made;
        }
    }
    ::ReleaseDC(w->m_hWnd, wdc);
}

void CFFieldCtrl::ExternalDraw(LONG pDC, LONG pRect)
{
    HDC hdc = nullptr;
    RECT r{};
    if (!qvmfc::ResolveExternalDraw(pDC, pRect, hdc, r))
        return;
    int cx = 0, cy = 0;
    GetControlSize(&cx, &cy);
    if (r.right - r.left != cx || r.bottom - r.top != cy) {
        SIZEL size{MulDiv(r.right - r.left, 2540, 96), MulDiv(r.bottom - r.top, 2540, 96)};
        m_xOleObject.SetExtent(DVASPECT_CONTENT, &size);
    }
}

void CFFieldCtrl::ExternalDrawBG(LONG pDC, LONG pRect)
{
    HDC hdc = nullptr;
    RECT r{};
    if (!qvmfc::ResolveExternalDraw(pDC, pRect, hdc, r))
        return;
    if (!m_bTransparent)
        fieldctl::PaintBackground(hdc, r, m_nPatternStyle, TranslateColor(GetForeColor()),
                                  TranslateColor(GetBackColor()));
    fieldctl::DrawFieldBorder(hdc, r, m_nFieldBorderStyle, m_nLineStyle);
}
