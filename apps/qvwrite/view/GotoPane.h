// The go-to task pane: moves the active view's caret to a page, an inline object (embedded OLE
// objects not counted) or an embedded OLE object, by number or by a signed step, with next and
// previous links. The number is typed into a small edit with a spin button.
#pragma once

#include "libs/qvcore/panes/PaneBase.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/StdControls.h"
#include "platform/mfcui/View.h"

class CTextBody;
class CWView;
class CXTPTaskPanelGroupItem;

// An edit keeping an integer, with a spin button at its right. Made with new: the window deletes
// it when destroyed, as views are.
class CWSpinEditView : public CView {
public:
    CWSpinEditView();
    ~CWSpinEditView() override;
    using CView::Create;
    // The window, its edit (id + 1) and spin button (id + 2); FALSE when the window fails.
    BOOL Create(LPCTSTR lpszName, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);
    void OnDraw(CDC* pDC) override;

    CEdit m_edit;
    CSpinButtonCtrl m_spin;
    COLORREF m_background = RGB(0xC0, 0xC0, 0xC0);

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

class CWGotoPane : public COrvantaPaneBase {
public:
    enum : UINT { IdPage = 230, IdInline = 231, IdOle = 232, IdGo = 234, IdNext = 235, IdPrevious = 236, IdNumber = 238 };
    enum Target { TargetPage = 0, TargetInline = 1, TargetOle = 2 };

    class CWGotoButton : public CButton {
    public:
        CWGotoButton();
        ~CWGotoButton() override;
        void SetColour(COLORREF colour);
        // A left-button release makes this button's target the pane's.
        BOOL PreTranslateMessage(MSG* pMsg) override;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

        CWGotoPane* m_pPane = nullptr;
        int m_nIndex = 0;
        COLORREF m_colour = RGB(0xC0, 0xC0, 0xC0);
        CBrush m_brush;
    };

    CWGotoPane();
    ~CWGotoPane() override;

    using CWnd::Create;
    // The hidden pane window (caption string 15060) with its panel filled; FALSE when the window
    // cannot be made.
    BOOL Create(CWnd* pParent);

    CString getName() override;
    void notify(CXTPMDIFrameWnd* frame, int code, void* param) override;
    void onActivate() override { Refresh(); }
    void onDeactivate() override {}

    virtual void CreateContent();
    // 234 goes to the number, 235 and 236 step by one; other items do nothing.
    virtual void OnItemClick(UINT id);
    virtual void InitCaption();

    // Counts the current body's objects, sets the number's range for the target and enables the
    // object radios that have objects to go to.
    void Refresh();
    void SetTarget(int target);
    int GetTarget() const { return m_nTarget; }
    // The number's range: for a new target, or (-1) after a go-to, which keeps the upper bound.
    void UpdateRange(int target);

    COrvantaTaskPanelBase& GetPanel() { return m_panel; }
    CWGotoButton m_buttons[3];
    CWSpinEditView* m_pNumber = nullptr; // deleted with its window
    CXTPTaskPanelGroupItem* m_pCaption = nullptr;
    int m_nObjects = 0;      // embedded OLE objects of the current body
    int m_nOtherObjects = 0; // its other inline objects

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnTaskPanelNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    using GoTo = void (*)(bool absolute, int n, CTextBody* body, CWView* view);
    void Step(int n);

    int m_nTarget = TargetPage;
    COrvantaTaskPanelBase m_panel;
    GoTo m_goTo;
};
