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

    CFrame* m_pFrame;
    int m_hRef = 0, m_vRef = 0;
    int m_posX = 0, m_posY = 0, m_distX = 0, m_distY = 0, m_sizeX = 0, m_sizeY = 0;
    int m_widthMode = 0, m_heightMode = 0;
    int m_flow = 0; // 0 neither flag, 1 the wrap flag, 2 the second flag
    int m_nAnchorParagraph = 0;
    int m_nColumnCode = 0;
    bool m_bDeleted = false;
    CMsrEdit m_editX, m_editY, m_editDistX, m_editDistY, m_editSizeX, m_editSizeY;
    CComboBox m_hRefCombo, m_vRefCombo, m_widthCombo, m_heightCombo;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void Changed();
    bool m_bReady = false;
};
