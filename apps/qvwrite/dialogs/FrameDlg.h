// The frame page of the frame properties sheet: where a text frame stands (and relative to
// what), its distance to the text around it, its size and size modes and how text flows around
// it; it can also delete the frame. A change of reference keeps the frame where it is.
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CFrame;

class CFrameDlg : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14114 };
    explicit CFrameDlg(CFrame* frame);
    ~CFrameDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnApply() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The position for a new reference (0 text area, 1 page, 2 column or paragraph) that leaves
    // the frame where it is; the column code or anchor paragraph it finds is kept.
    int HorizontalFor(int reference);
    int VerticalFor(int reference);
    // Writes the page into the frame.
    void Apply();
    void OnDelete();

    // Construction reads nothing from the frame: the page takes the frame's settings when it
    // opens. Until then the flow choice is 1 and both mode indexes 0.
    int m_nAnchorParagraph = 0; // the anchoring paragraph (vertical reference 2)
    int m_nColumnCode = 0;      // the anchor index of horizontal reference 2
    CFrame* m_pFrame;
    // The sheet holding the page, set by whoever shows it; its Apply button is disabled on
    // opening (the page's parent window when not set).
    CWnd* m_pSheet = nullptr;
    CMsrEdit m_editDistX, m_editY, m_editDistY, m_editX, m_editSizeY, m_editSizeX;
    CComboBox m_vRefCombo, m_hRefCombo, m_widthCombo, m_heightCombo;
    int m_flow = 1; // 0 neither flag, 1 the wrap flag, 2 the second flag
    int m_widthMode = 0, m_heightMode = 0;
    int m_hRef = 0, m_vRef = 0;
    int m_posX = 0, m_posY = 0, m_distX = 0, m_distY = 0, m_sizeX = 0, m_sizeY = 0;
    bool m_bDeleted = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The frame's settings into the page's values, when the page opens.
    void ReadFrame();
    void Changed();
    bool m_bReady = false;
};
