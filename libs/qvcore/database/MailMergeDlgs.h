// The two mail-merge dialogs: choosing the data source among those of the document's merge
// fields, and asking for the database file, source and field of a new merge field.
#pragma once

#include "support/qvcells/Ref.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <vector>

class CQVDoc;
class CQVCell;
class CCTransportInterface;

// The distinct data sources of the document's merge fields; one of them is chosen at once,
// none cancels.
class CQVDlgDoMailMerge : public CXHelpDialog {
public:
    explicit CQVDlgDoMailMerge(CQVDoc* pDoc, CWnd* pParent = nullptr);
    ~CQVDlgDoMailMerge() override;

    BOOL OnInitDialog() override;
    // Fills the list; ends the dialog with Cancel without a source, with OK for a single one.
    void DoFillDataSourcesLB();
    // The chosen source after the dialog; null without one.
    const CCRemoteRef* GetChosenSource() const;
    const std::vector<CCRemoteRef>& GetCandidates() const { return m_candidates; }

protected:
    afx_msg void OnSelchangeListDatasources();
    afx_msg void OnNothing() {}
    DECLARE_MESSAGE_MAP()

private:
    CQVDoc* m_pDoc;
    std::vector<CCRemoteRef> m_candidates; // copies of the cells' references
    int m_nChosen = -1;
};

// The database file, table or query and field of a merge field.
class CQVDlgInsertMailMergeField : public CXHelpDialog {
public:
    explicit CQVDlgInsertMailMergeField(CCTransportInterface* pCellManager, CWnd* pParent = nullptr);
    ~CQVDlgInsertMailMergeField() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL DDX_DataFromCell(CQVCell* pCell);
    BOOL DDX_DataToCell(CQVCell* pCell);

    // The lists from the database: TRUE when they were fetched.
    BOOL DoFillCBDataSource();
    BOOL DoFillCBDataItem();
    void UpdateControls();

    CString m_strFileName;
    CString m_strDataSource;
    CString m_strDataItem;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Initialize();
    afx_msg void OnBrouseFile();
    afx_msg void OnChangeFileName() { UpdateControls(); }
    afx_msg void OnKillfocusFilename();
    afx_msg void OnEditChangeDataSource() { UpdateControls(); }
    afx_msg void OnSelChangeDataSource();
    afx_msg void OnKillfocusDatasource();
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    BOOL FillCombo(int id, const CStringArray* names, const CString& current);
    CString ItemText(int id) const;
    CCTransportInterface* m_pCellManager;
    BOOL m_bSession = FALSE;
};

namespace qvcore::seams {
struct Hooks;
}
namespace qvcore::services {
// The document's mail-merge dialogs behind its seams.
void InstallMailMergeDialogs(seams::Hooks& hooks);
} // namespace qvcore::services
