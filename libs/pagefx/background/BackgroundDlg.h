// The page background dialog: a texture, or a picture file washed out toward white.
#pragma once

#include "libs/pagefx/pages/TextureHolder.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CPageBackground;

// The public fields are both input and output: set them before DoModal, and take them back only
// when it returns IDOK.
class CBackgroundDlg : public CXHelpDialog {
public:
    enum { IDD = 4041 };
    explicit CBackgroundDlg(CWnd* pParent = nullptr);
    ~CBackgroundDlg() override;

    BOOL OnInitDialog() override;

    int m_nPicture = 0;
    int m_nOption = 0;
    CString m_strPath;
    int m_nPlacement = 0;
    // From 0, picture unchanged, to 255, fully white.
    int m_nWashOut = 0;
    CTextureHolder m_picker;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnPictureClicked();
    afx_msg void OnBrowse();
    afx_msg void OnPercentChanged();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    void ShowPercent();
    void EnablePicture();
    // True while ShowPercent writes the percent edit, so that the change is not taken for typing.
    bool m_bUpdating = false;
};
