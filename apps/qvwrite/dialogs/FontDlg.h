// The font page of the text properties sheet: a character format on the shared font page,
// with attributes left mixed where the selection mixes them.
#pragma once

#include "support/qvshare/dialogs/FontColorPages.h"

class GFontStyle;

class CWFontDlg : public CXFontPage {
public:
    // The format is edited in place at OK. With requireComplete the page stores nothing unless
    // face, size, colour and the four style attributes are all defined.
    CWFontDlg(GFontStyle* format, BOOL requireComplete, int* result = nullptr);
    ~CWFontDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    GFontStyle* m_pFormat;
    BOOL m_bRequireComplete;
    int* m_pResult;
    // Whether the last OK wrote the format.
    bool m_bStored = false;
};
