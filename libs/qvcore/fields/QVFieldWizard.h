// The field wizard that defines a new form field, and its seven pages: field type, formula,
// data source, control type, list, check box and attributes. Pages load from the field when the
// wizard opens and write into it only when the user finishes.
#pragma once

#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/prop/QVPropPage.h"

#include <memory>

class CQVCell;
class CQVFieldWizard;

// What the wizard's pages share: the wizard they are in and the cell of an item.
class CQVFieldWZPage : public CQVPropPage {
public:
    using CQVPropPage::CQVPropPage;
    CQVFieldWizard* GetFieldWizard() const;
    static CQVCell* CellOf(CQVOleRectItem* pItem);

protected:
    // Moves the wizard to its page of that index; -1 (the page moved the wizard itself).
    LRESULT MoveTo(int page);
    // The table and column lists of a data-source file (message 23404 or 23401 when they cannot
    // be read); TRUE when read.
    BOOL FillTables(int fileId, int tableId, const CString& table, bool setText);
    BOOL FillColumns(int fileId, int tableId, const int* columnIds, const CString* columns, int count, bool setText);
    CString Text(int id) const;
    void BrowseFile(int fileId);
    std::unique_ptr<CQVDoc::CCalcEngine> m_pScope; // from InitPage on
};

class CQVFieldWZPPFieldType : public CQVFieldWZPage {
public:
    CQVFieldWZPPFieldType();
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
    void OnInitPage() override;
    LRESULT OnWizardNext() override;
    BOOL OnWizardFinish() override;
    // The typed name is not empty, free, letters, digits and "_" only, and no function;
    // otherwise message 23402.
    BOOL CheckName();

    CString m_strName;
    int m_nKind = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CQVFieldWZPPFormula : public CQVFieldWZPage {
public:
    CQVFieldWZPPFormula();
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    // Puts a function from the engine's function dialog into the formula, its first argument
    // selected.
    void InsertFunction(const CString& functionText);

    CString m_strFormula;
    BOOL m_bShowFormula = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CQVFieldWZPPMailMerge : public CQVFieldWZPage {
public:
    CQVFieldWZPPMailMerge();
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
    void OnInitPage() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    void UpdateControls();

    CString m_strFile;
    CString m_strTable;
    CString m_strColumn;
    BOOL m_bBrowse = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CQVFieldWZPPControlType : public CQVFieldWZPage {
public:
    CQVFieldWZPPControlType();
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
    BOOL OnInitDialog() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;

    int m_nControlType = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CQVFieldWZPPList : public CQVFieldWZPage {
public:
    CQVFieldWZPPList();
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
    void OnInitPage() override;
    BOOL OnShowPage() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    void UpdateControls();

    CString m_strLookupFile;
    CString m_strLookupTable;
    CString m_strLookupColumn1;
    CString m_strLookupColumn2;
    BOOL m_bUseList = FALSE;
    BOOL m_bDataSource = FALSE;
    CString m_strListValues;
    int m_nControlType = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CQVFieldWZPPCheck : public CQVFieldWZPage {
public:
    CQVFieldWZPPCheck();
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
    BOOL OnInitDialog() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    // 0 and 1, 2 and 3 swap; anything else gives 0.
    static int Mirror(int type);

    CString m_strCheckedText;
    CString m_strClearText;
    int m_nCheckType = -1;
    int m_nMirrorType = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CQVFieldWZPPAttributes : public CQVFieldWZPage {
public:
    CQVFieldWZPPAttributes();
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
    LRESULT OnWizardBack() override;

    BOOL m_bEditSource = FALSE;
    BOOL m_bHidden = FALSE;
    BOOL m_bLocked = FALSE;
    BOOL m_bSnapshot = FALSE;
    BOOL m_bErrorHidden = FALSE;
    BOOL m_bZeroHidden = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CQVFieldWizard : public CXPropWizardDialog, public CQVFieldWizardHost {
public:
    enum { kFieldType, kFormula, kMailMerge, kControlType, kList, kCheck, kAttributes, kPages };

    CQVFieldWizard(CWnd* pParent, CQVCell* pCell, CQVDoc* pDoc);
    ~CQVFieldWizard() override;

    CQVDoc* GetWizardDocument() const override { return m_pDoc; }
    CQVOleRectItem* GetWizardItem() const override;

    BOOL OnInitDialog() override;
    // Every page accepts its data (the first that refuses keeps the wizard open), then every
    // page writes into the cell.
    void OnOK() override;
    virtual void AddWizardPage(CQVPropPage* page);
    // Shows page n after the current page took over its data; FALSE for a bad index or when
    // the page keeps its data.
    virtual BOOL SetPage(int n);
    int GetPageIndex(const CQVPropPage* page) const;
    CQVPropPage* GetWizardPage(int n) const { return n >= 0 && n < kPages ? m_pages[n] : nullptr; }
    void OnWizardNextButton();
    void OnWizardBackButton();

    CQVFieldWZPPFieldType* FieldTypePage() const { return static_cast<CQVFieldWZPPFieldType*>(m_pages[kFieldType]); }
    CQVFieldWZPPControlType* ControlTypePage() const
    {
        return static_cast<CQVFieldWZPPControlType*>(m_pages[kControlType]);
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void UpdateWizardButtons(bool force);

private:
    CQVDoc::CCalcEngine m_guard;
    CQVCell* m_pCell;
    CQVDoc* m_pDoc;
    CQVPropPage* m_pages[kPages] = {}; // owned
    bool m_bSession = false;
};
