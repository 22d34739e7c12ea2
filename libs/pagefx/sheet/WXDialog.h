// The common base of the effect sheet's pages: Enter and Esc in a page end the whole sheet.
#pragma once

#include "platform/mfcui/Dialog.h"

class CFX;
class CWXProperty;

#define WM_FX_SHEET_OK (WM_USER + 1)
#define WM_FX_SHEET_CANCEL (WM_USER + 2)

class CWXDialog : public CDialog {
public:
    CWXDialog(UINT nIDTemplate, CFX* effect, CWnd* pParent);
    ~CWXDialog() override;
    // Reloads every control from the working effect.
    virtual void RefreshFromEffect() = 0;

protected:
    void OnOK() override;
    void OnCancel() override;
    // Marks the effect for rendering and repaints the sheet's preview.
    void RefreshPreview();

    CFX* m_pFX;
};
