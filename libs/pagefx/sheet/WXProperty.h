// The effect property sheet: a tab control, a live preview and seven pages on one working
// effect.
#pragma once

#include "libs/pagefx/pages/EffectPages.h"
#include "libs/pagefx/pages/FontPage.h"
#include "libs/pagefx/pages/PredefinedPage.h"
#include "libs/pagefx/sheet/FXPreview.h"
#include "libs/pagefx/sheet/PropertySheet.h"
#include "platform/mfcui/AfxCmn.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CWXProperty : public CXHelpDialog {
public:
    enum { IDD = 4047 };
    CWXProperty(CFX* effect, PageFXPage start);
    ~CWXProperty() override;

    BOOL OnInitDialog() override;
    // Reloads the page, selects its tab, focuses and shows it.
    void ActivatePage(CWXDialog* page);
    CWXDialog* CurrentPage() const { return m_pCurrent; }
    // The page of a tab, 0 to 6 (Templates, Text, Shadow, Border, Texture, Colors, Shape).
    CWXDialog* PageOfTab(int tab);
    // IDOK or IDCANCEL once Enter or Esc in a page ended the sheet; 0 before.
    int m_nEndedByPage = 0;

    CTabCtrl m_tabs;
    CFXPreview m_preview;
    CFXShadowDialog m_shadow;
    CFXFontDialog m_text;
    CWXGradient m_colors;
    CTextureDlg m_texture;
    CContourDialog m_shape;
    CBorderDialog m_border;
    CWXPredefined m_templates;

protected:
    afx_msg void OnSelChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    // The pages and the preview paint themselves; the sheet only validates its area.
    afx_msg void OnPaint();
    afx_msg LRESULT OnPageOK(WPARAM, LPARAM);
    afx_msg LRESULT OnPageCancel(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CWXDialog* m_pCurrent = nullptr;
    CWXDialog* m_pStart;
    HICON m_hIcon = nullptr;
};
