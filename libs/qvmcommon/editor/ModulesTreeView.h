// CMFModulesTreeView: the macro editor's tree of documents and their modules. Selecting a
// module with the mouse hands the edited text back first (the commit), then shows the module.
#pragma once

#include "platform/mfcui/TreeCtrlView.h"

#include <map>
#include <utility>

class CMFSyntaxEditDoc;

class CMFModulesTreeView : public CTreeView {
    DECLARE_DYNCREATE(CMFModulesTreeView)
public:
    CMFModulesTreeView();
    ~CMFModulesTreeView() override;

    CMFSyntaxEditDoc* GetDocument() const;
    // 0 taken (or nothing current), 1 refused, 3 refused on a final commit, 4 refused and shown.
    int CommitModule(int final);
    virtual int QueryClose();
    int SelectModule(LONG docId, LONG moduleId);
    int ShowError(LONG docId, LONG moduleId, LONG position);
    void RunAtCaret();
    void GetCurrent(LONG& docId, LONG& moduleId) const;
    int LoadModuleText();
    int SelectInitialModule();
    LONG GetCursorCharOffset();
    void GoToCharOffset(LONG position);
    // The tree item of a (document, module) pair; (document, 0) for the document's own item.
    HTREEITEM ItemOf(LONG docId, LONG moduleId) const;

    virtual HRESULT OnGlobalChange();
    virtual HRESULT OnDeleteModule(LONG docId, LONG moduleId);
    virtual HRESULT OnCloseDoc(LONG docId, LONG reason);
    virtual HRESULT OnAddModule(LONG docId, LONG moduleId);
    virtual HRESULT OnUpdateModule(LONG docId, LONG moduleId);
    virtual HRESULT OnModuleContentsChanged(LONG docId, LONG moduleId);
    virtual HRESULT OnUpdateDocName(LONG docId);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    int FillTree();
    HRESULT AddDocumentWithModules(LONG docId);
    HTREEITEM InsertModuleSorted(HTREEITEM parent, const CString& caption);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    using Pair = std::pair<LONG, LONG>;
    std::map<Pair, HTREEITEM> m_items;
    LONG m_nDoc = 0;
    LONG m_nModule = 0;
    int m_bErrorShown = 0;
    CImageList* m_pImages = nullptr;
};
