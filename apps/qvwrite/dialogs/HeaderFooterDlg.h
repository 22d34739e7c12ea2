// Header and footer settings of the caret's section: whether it shows them, their distances
// from the page edges, a different first page and different odd and even pages. OK applies them.
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CWDocument;

class CWHeaderFooterDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14116 };
    // Without a document given, the active view's.
    explicit CWHeaderFooterDlg(CWDocument* document = nullptr);
    ~CWHeaderFooterDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The values the view fills in before the run: the two flags from the section's page format
    // and the distances from its first header and footer frames.
    void FillFromSection();

    CMsrEdit m_headerDistance;
    CMsrEdit m_footerDistance;
    int m_bDifferentFirstPage = 0;
    int m_bDifferentOddEven = 0;
    int m_bHasHeader = 0;
    int m_bHasFooter = 0;
    CWDocument* m_pDocument = nullptr;
    int m_nSection = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
