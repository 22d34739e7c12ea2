// CFFieldCtrl: the form-field ActiveX control. Its container sets the formula text and the
// value through the dispatch interface QVField and listens to QVFieldEvents; while active in
// place the field is edited in a sub-control (FieldCtl.h), otherwise it draws itself.
#pragma once

#include "platform/mfcui/FontHolder.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/OleControl.h"
#include "servers/fieldctl/control/FieldCtl.h"
#include "servers/fieldctl/control/FieldDraw.h"

namespace fieldctl {
// The module's edit accelerators (table 5750), kept by the module object from its start-up.
void SetEditAccelerators(HACCEL hAccel);
} // namespace fieldctl

// A control whose edit commands (copy, cut, paste, select all, undo) go to its child windows.
class FOleAcceleratedControl : public COleControl {
    DECLARE_DYNAMIC(FOleAcceleratedControl)
public:
    FOleAcceleratedControl();
    ~FOleAcceleratedControl() override;

protected:
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    afx_msg void OnEditSelectAll();
    afx_msg void OnEditUndo();
    DECLARE_MESSAGE_MAP()
};

class CFFieldCtrl : public FOleAcceleratedControl {
    DECLARE_DYNCREATE(CFFieldCtrl)
public:
    CFFieldCtrl();
    ~CFFieldCtrl() override;

    class CFFieldCtrlFactory : public COleObjectFactory {
    public:
        CFFieldCtrlFactory();
        BOOL UpdateRegistry(BOOL bRegister) override;
    };
    static CFFieldCtrlFactory factory;

    // ---- COleControl ----
    HRESULT GetClassID(LPCLSID pclsid) override;
    UINT GetUserTypeNameID() override;
    DWORD GetMiscStatus() override;
    LPCLSID GetPropPageIDs(ULONG& cPropPages) override;
    HRESULT GetTypeLib(LCID lcid, ITypeLib** ppTypeLib) override;
    void DoPropExchange(CPropExchange* pPX) override;
    void OnDraw(CDC* pDC, const CRect& rcBounds, const CRect& rcInvalid) override;
    void OnDrawMetafile(CDC* pDC, const CRect& rcBounds) override;
    HRESULT OnActivateInPlace(BOOL bUIActivate, LPMSG pMsg) override;
    BOOL OnProperties(LPMSG lpMsg, HWND hWndParent, LPCRECT lpRect) override;
    void OnClose(DWORD dwSaveOption) override;
    void OnHide() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- what the sub-controls call ----
    void FireLookupListRefill();
    void FireGetControlName();
    void FireUpdateUIText(const CString& text);
    // The background (colour and pattern) over the client rectangle.
    void PaintFieldBackground(CDC* pDC);

    // ---- dispatch members ----
    BSTR GetFormulaText();
    void SetFormulaText(LPCTSTR text);
    BSTR GetCellValue();
    void SetCellValue(LPCTSTR text);
    LONG GetHAlignment() { return m_nHAlignment; }
    void SetHAlignment(LONG v) { StoreIfChanged(m_nHAlignment, v); }
    LONG GetVAlignment() { return m_nVAlignment; }
    void SetVAlignment(LONG v) { StoreIfChanged(m_nVAlignment, v); }
    BOOL GetTransparent() { return m_bTransparent; }
    void SetTransparent(BOOL v) { StoreIfChanged(m_bTransparent, v); }
    BOOL GetWrapText() { return m_bWrapText; }
    void SetWrapText(BOOL v) { StoreIfChanged(m_bWrapText, v); }
    LONG GetControlType() { return m_nControlType; }
    void SetControlType(LONG v);
    BSTR GetListValues();
    void SetListValues(LPCTSTR text);
    LPDISPATCH GetFieldFont();
    void SetFieldFont(LPDISPATCH font);
    LONG GetFieldBorderStyle() { return m_nFieldBorderStyle; }
    void SetFieldBorderStyle(LONG v) { StoreIfChanged(m_nFieldBorderStyle, v); }
    LONG GetLineStyle() { return m_nLineStyle; }
    void SetLineStyle(LONG v) { StoreIfChanged(m_nLineStyle, v); }
    LONG GetPatternStyle() { return m_nPatternStyle; }
    void SetPatternStyle(LONG v) { StoreIfChanged(m_nPatternStyle, v); }
    OLE_COLOR GetPatternColor() { return m_clrPatternColor; }
    void SetPatternColor(OLE_COLOR v);
    VARIANT GetCellValueVar();
    void SetCellValueVar(const VARIANT& v);
    LONG GetCheckType();
    void SetCheckType(LONG v);
    BSTR GetFieldName();
    void SetFieldName(LPCTSTR text);
    BOOL GetSnapshotControls() { return m_bSnapshotControls; }
    void SetSnapshotControls(BOOL v);
    BOOL GetScale() { return m_bScale; }
    void SetScale(BOOL v);
    BOOL GetShowFormula() { return m_bShowFormula; }
    void SetShowFormula(BOOL v);
    void SetBaseLinePos(LONG nHeight, LONG nFromTop);
    void LookupListReset();
    BOOL LookupListAdd(LPCTSTR strItem, LPCTSTR strItemData);
    void ExternalDraw(LONG pDC, LONG pRect);
    void ExternalDrawBG(LONG pDC, LONG pRect);
    void SetCheckText(BOOL bIndex, LPCTSTR sText, BOOL bReturnValue);
    BSTR GetCheckText(BOOL bIndex, BOOL* pbReturnValue);
    BSTR GetFieldValueAsText();
    void DoFieldUpdate();
    void SendInputText(LPCTSTR pText, BOOL bSetModified);
    void EnableInvalidateControl();
    void DisableInvalidateControl();
    void AboutBox();

    // ---- state (the stored-state exchange reads and writes these directly) ----
    CFCtlEdit m_ctlEdit;
    CFCtlCheck m_ctlCheck;
    CFCtlList m_ctlList;
    CFCtlCombo m_ctlCombo;
    CFCtlManager m_ctlManager;
    CString m_strFieldName;
    CString m_strCellValue;
    CString m_strFormulaText;
    CString m_strListValues;
    CFontHolder m_fontHolder;
    fieldctl::CFFontScaler m_fontScaler;
    HENHMETAFILE m_hSnapshot = nullptr;
    BOOL m_bTransparent = FALSE;
    BOOL m_bWrapText = FALSE;
    LONG m_nBaseFromTop = 0;
    LONG m_nBaseHeight = 0;
    LONG m_nHAlignment = 0;
    LONG m_nVAlignment = 1;
    LONG m_nControlType = 0;
    LONG m_nFieldBorderStyle = 0;
    LONG m_nLineStyle = 0;
    LONG m_nPatternStyle = 1;
    OLE_COLOR m_clrPatternColor = 0xFFFFFF;
    VARIANT m_varCellValue;
    HGLOBAL m_hBinaryData = nullptr;
    BOOL m_bSnapshotControls = FALSE;
    BOOL m_bScale = FALSE;
    int m_nRepaintLock = 0;
    BOOL m_bShowFormula = FALSE;
    // Repaint requests that reached the framework (for the container's view or the window).
    int m_nRepaintsForTesting = 0;

protected:
    // Activation of the sub-control of the control type (the drawing rectangle, the font).
    void ActivateControlType();
    // The active sub-control's input taken over; TRUE when it reported a change.
    BOOL TakeOverInput();
    void RepaintUnlessLocked();
    template <class T>
    void StoreIfChanged(T& field, T value)
    {
        if (field != value) {
            field = value;
            SetModifiedFlag();
        }
    }
    void SetCellVariant(const CString& text);
    void TakeSnapshot();
    void DrawFieldText(CDC* pDC, const CRect& rc);

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
};
