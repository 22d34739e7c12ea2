// The field control's property pages: Control Type, Formula, Alignment (with its preview),
// Border and Draw Style, each exchanging its items with the selected controls' properties by
// name (names from the module's strings).
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/OlePropertyPage.h"
#include "platform/mfcui/StdControls.h"

struct tagDRAWITEMSTRUCT;

namespace fieldctl {

// The factory of one page class, registering it under its type name.
class CFPageFactory : public COleObjectFactory {
public:
    CFPageFactory(REFCLSID clsid, CRuntimeClass* pClass, LPCTSTR lpszProgID, UINT idTypeName);
    BOOL UpdateRegistry(BOOL bRegister) override;

private:
    UINT m_idTypeName;
};

// The property name in string resource id of the page's module.
CString PropertyName(UINT id);

} // namespace fieldctl

class CFPPControlType : public COlePropertyPage {
    DECLARE_DYNCREATE(CFPPControlType)
public:
    CFPPControlType();
    CString m_strName;
    int m_nType = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CFPPFormula : public COlePropertyPage {
    DECLARE_DYNCREATE(CFPPFormula)
public:
    CFPPFormula();
    CString m_strFormula;
    int m_bShowFormula = 0;
    CString m_strValue;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnShowFormulaClicked();
    DECLARE_MESSAGE_MAP()
};

// The Alignment page's preview: the sample text placed as the page's members say.
class CFStaticPreview : public CStatic {
public:
    ~CFStaticPreview() override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CFPPAlignment : public COlePropertyPage {
    DECLARE_DYNCREATE(CFPPAlignment)
public:
    CFPPAlignment();
    ~CFPPAlignment() override;
    int m_nHAlign = -1;
    int m_nVAlign = -1;
    int m_bWrap = 0;
    LOGFONTW m_lfPreview{};
    int m_nPreviewPaints = 0;
    // Draws the sample into the preview's DC and client rectangle.
    void DrawPreview(HDC hdc, const RECT& client);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnItemClicked(UINT nID);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    void ReadItems();
    CFStaticPreview m_preview;
    DECLARE_MESSAGE_MAP()
};

class CFPPBorder : public COlePropertyPage {
    DECLARE_DYNCREATE(CFPPBorder)
public:
    CFPPBorder();
    int m_nBorder = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CFPPDrawStyle : public COlePropertyPage {
    DECLARE_DYNCREATE(CFPPDrawStyle)
public:
    CFPPDrawStyle();
    int m_nPattern = 0;
    int m_nLine = 0;
    // Draws one item of the pattern (1030) or line (1038) list.
    static void DrawListItem(int nIDCtl, tagDRAWITEMSTRUCT* dis);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnPatternChosen();
    afx_msg void OnLineChosen();
    afx_msg void OnDrawItem(int nIDCtl, tagDRAWITEMSTRUCT* lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()
};
