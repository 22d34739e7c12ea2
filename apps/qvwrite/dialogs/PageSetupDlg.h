// The word processor's page setup: the page setup common dialog with the margins in four
// measure edits in the user's unit; it always works in hundredths of a millimetre.
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "platform/mfcui/PageSetupDialog.h"

class CWDocument;

class CWPageSetupDialog : public CPageSetupDialog {
public:
    enum : UINT { IDD = 14143 };
    // The document (or none) names the section in the title; template 14143, when the resources
    // hold it, replaces the common dialog's margin edits with the measure edits.
    CWPageSetupDialog(CWDocument* document, DWORD flags);
    ~CWPageSetupDialog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool HasCustomTemplate() const { return m_bCustom; }

    CMsrEdit m_edits[4]; // left, top, right, bottom

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOrientationChanged(int orientation) override;
    void OnPaperChanged(int index) override;

private:
    CWDocument* m_pDoc;
    bool m_bCustom = false;
};
