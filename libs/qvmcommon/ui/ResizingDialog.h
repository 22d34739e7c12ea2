// CMFResizingDialog: a dialog resized through a size grip; registered controls move and grow
// by fixed fractions of the size change; size and position are kept per template in the
// application's profile ("Dialog%x": "CX", "CY", "X", "Y").
#pragma once

#include "platform/mfcui/Dialog.h"

#include <vector>

struct CResizeParam {
    double dMoveX = 0;
    double dMoveY = 0;
    double dGrowX = 0;
    double dGrowY = 0;
};

class CMFResizingDialog : public CDialog {
public:
    CMFResizingDialog(UINT nIDTemplate, CWnd* pParent = nullptr);
    ~CMFResizingDialog() override;

    void SetControlInfo(WORD nID, const CResizeParam& param);
    // Bits: 1 move right, 2 move down, 4 grow wide, 8 grow tall (each by the whole change).
    void SetControlInfo(WORD nID, int flags);
    BOOL GetSavePosition() const { return m_bSavePosition; }
    void SetSavePosition(BOOL b) { m_bSavePosition = b; }
    BOOL GetRememberSize() const { return m_bRememberSize; }
    void SetRememberSize(BOOL b) { m_bRememberSize = b; }
    virtual void GetDialogProfileEntry(CString& section);
    BOOL Create(UINT nIDTemplate, CWnd* pParent = nullptr) { return CDialog::Create(nIDTemplate, pParent); }

    BOOL OnInitDialog() override;
    // The new rectangle of a control (client coordinates) for a size change.
    static RECT Layout(const RECT& initial, const CResizeParam& p, int dx, int dy);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg LRESULT OnMovingMsg(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void GetOriginalCtrlSize();

    UINT m_nTemplate;
    std::vector<WORD> m_ids;
    std::vector<CResizeParam> m_params;
    std::vector<RECT> m_initial;
    int m_nInitialWidth = 0;
    int m_nInitialHeight = 0;
    BOOL m_bResized = FALSE;
    POINT m_moved{0, 0};
    BOOL m_bShowGrip = TRUE;
    RECT m_gripRect{};
    SIZE m_minSize{0, 0};
    BOOL m_bSavePosition = TRUE;
    BOOL m_bRememberSize = TRUE;
};
