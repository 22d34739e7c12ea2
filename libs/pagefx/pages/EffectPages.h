// Five pages of the effect sheet: outline shape, colours, texture, border and shadow. Each
// writes every change into the working effect at once and refreshes the preview.
#pragma once

#include "libs/pagefx/pages/TextureHolder.h"
#include "libs/pagefx/sheet/WXDialog.h"
#include "libs/qvctrls/colour/ColourPicker.h"

// The outline-shape picker: 6 x 4 pictures of the shape strip 4036.
class CContourHolder : public CStatic {
public:
    // These constants are part of the class, so the grid size can be used at compile time, for
    // instance in array bounds.
    static constexpr int kColumns = 6, kRows = 4, kMargin = 5;
    CContourHolder();
    ~CContourHolder() override;
    bool HitTest(CPoint point);
    int m_nColumn = 0;
    int m_nRow = 0;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CSize CellSize() const;
    // A raw GDI handle frees nothing when the member goes away; releasing it needs an explicit
    // call.
    HBITMAP m_strip = nullptr;
};

// The sheet owns this page as a member and creates its window once. ActivatePage calls
// RefreshFromEffect before showing it, so a look changed on another page, such as by a template,
// is picked up here.
class CContourDialog : public CWXDialog {
public:
    CContourDialog(CFX* effect, CWnd* pParent);
    ~CContourDialog() override;
    BOOL OnInitDialog() override;
    void RefreshFromEffect() override;
    CContourHolder m_picker;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// Back and body each have a kind, an angle and two colour pickers. A change to how one surface is
// handled usually needs its twin changed as well.
class CWXGradient : public CWXDialog {
public:
    CWXGradient(CFX* effect, CWnd* pParent);
    ~CWXGradient() override;
    BOOL OnInitDialog() override;
    void RefreshFromEffect() override;

    int m_nBackKind = -1;
    int m_nBodyKind = -1;
    int m_nBackAngle = 45;
    int m_nBodyAngle = 45;
    QVComCtrl::CColourPicker m_back1, m_back2, m_body1, m_body2;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBackKind();
    afx_msg void OnBodyKind();
    afx_msg void OnBody1();
    afx_msg void OnBack1();
    afx_msg void OnBody2();
    afx_msg void OnBack2();
    afx_msg void OnNothing();
    afx_msg void OnBackAngle();
    afx_msg void OnBodyAngle();
    // The LRESULT and two-parameter form is what ON_MESSAGE needs; the handlers above without
    // parameters suit plain control notifications.
    afx_msg LRESULT OnColourChosen(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void ShowRules();
    // Picker and colour come by reference, so one helper can serve whichever pair the caller
    // passes.
    void Colour(QVComCtrl::CColourPicker& picker, COLORREF& member, int fill);
    bool m_bLoading = false;
};

class CTextureDlg : public CWXDialog {
public:
    CTextureDlg(CFX* effect, CWnd* pParent);
    ~CTextureDlg() override;
    BOOL OnInitDialog() override;
    void RefreshFromEffect() override;
    int m_nSurface = 0; // 0 back, 1 body
    // Until a value is set, the picker rests on column 5, row 4 with its selected flag off;
    // GetValue would then give 4000 + 4 * 6 + 5 = 4029.
    CTextureHolder m_picker;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnSurface();
    DECLARE_MESSAGE_MAP()
};

class CBorderDialog : public CWXDialog {
public:
    CBorderDialog(CFX* effect, CWnd* pParent);
    ~CBorderDialog() override;
    BOOL OnInitDialog() override;
    void RefreshFromEffect() override;
    int m_nPosition = 1;
    int m_nWidth = 1;
    int m_nBlur = 0;
    bool m_bInitialised = false;
    QVComCtrl::CColourPicker m_colour;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnColourChosen(WPARAM, LPARAM);
    afx_msg void OnInside();
    afx_msg void OnCentred();
    afx_msg void OnOutside();
    afx_msg void OnWidth();
    afx_msg void OnBlur();
    // Horizontal trackbars report to their parent through WM_HSCROLL, so this one handler gets the
    // moves of all of them in the page, and pScrollBar tells which control sent it.
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    bool m_bLoading = false;
};

// The page handles both scroll directions, because vertical trackbars send WM_VSCROLL and
// horizontal ones WM_HSCROLL.
class CFXShadowDialog : public CWXDialog {
public:
    CFXShadowDialog(CFX* effect, CWnd* pParent);
    ~CFXShadowDialog() override;
    BOOL OnInitDialog() override;
    void RefreshFromEffect() override;
    int m_nX = 0, m_nY = 0, m_nBlur = 0, m_nRadius = 0;
    QVComCtrl::CColourPicker m_colour;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnEditDone();
    afx_msg LRESULT OnColourChosen(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void Store();
    void MoveSliders();
};
