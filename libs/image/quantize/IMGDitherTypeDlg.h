// The dither-type dialog: how QuantizeImage reduces a picture (an optimised palette of N
// colours, or a ramp of 256, 16 or 2 grey levels).
#pragma once

#include "libs/image/quantize/DitherChoice.h"
#include "platform/mfcui/Dialog.h"

class CIMGDitherTypeDlg : public CDialog {
public:
    enum { IDD = 613 };
    explicit CIMGDitherTypeDlg(CWnd* pParent = nullptr);
    ~CIMGDitherTypeDlg() override;

    int m_nColors = 64;   // 1 to 255
    int m_nBitDepth = 8;  // 8, 4 or 1
    BOOL m_bOptimized = TRUE;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnDepth8();
    afx_msg void OnDepth4();
    afx_msg void OnDepth1();
    afx_msg void OnOptimized();
    afx_msg void OnGrey();

    DECLARE_MESSAGE_MAP()

private:
    void EnablePaletteControls(BOOL bEnable);
};

// Shows the dialog over the application's main window with `choice` as its settings; false
// when it does not end with OK. QuantizeImage asks through this unless told otherwise.
bool PromptWithDitherTypeDialog(DitherChoice& choice);
