// CMFMacrosDlg: the modal dialog that lists macros to run or edit and creates, deletes,
// renames and describes them.
#pragma once

#include "libs/qvmcommon/common/QVMapString2Array.h"
#include "libs/qvmcommon/macros/MacroAddress.h"
#include "platform/mfcui/Dialog.h"

#include <vector>

class CMFMacroModule;
class CMFMacroModuleCollection;

class CMFMacrosDlg : public CDialog {
public:
    explicit CMFMacrosDlg(CWnd* pParent = nullptr);
    ~CMFMacrosDlg() override;

    // The global collection first, then the given ones. FALSE without a global collection.
    int Init(const CQVArray& collections);
    // 0 created, 1 edit, 2 run, 3 closed.
    int GetAction() const { return m_nAction; }
    const CMFMacroAddress& GetResult() const { return m_result; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    int ProcessBtnCreate();
    void ProcessBtnDelete();
    void ProcessBtnEdit(int action);
    void ProcessBtnRename();
    void ProcessBtnSetDescription();
    int ProcessSelchangeCbMacroIn();
    void ProcessChangeEditMacroName();
    void ProcessChangeEdtDescription();
    void ProcessSelchangeListMacros();
    void ProcessChkQuickMacro();
    // The module Create puts a dotless name in, chosen by the mask.
    CMFMacroModule* ModuleForMask();

protected:
    afx_msg void OnBtnCreate();
    afx_msg void OnBtnDelete();
    afx_msg void OnBtnEdit();
    afx_msg void OnBtnRename();
    afx_msg void OnBtnRun();
    afx_msg void OnBtnSetdescription();
    afx_msg void OnSelchangeCbMacroIn();
    afx_msg void OnChangeEditMacroName();
    afx_msg void OnChangeEdtDescription();
    afx_msg void OnSelchangeListMacros();
    afx_msg void OnChkQuickMacro();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CString ListName(const CMFMacroAddress& address) const;
    void FillList();
    void IndexMacro(const CMFMacroAddress& address);
    void UnindexMacro(const CMFMacroAddress& address);
    int AddListEntry(const CMFMacroAddress& address);
    CMFMacroAddress* SelectedAddress() const;
    void EnableButtons(bool selected);
    void ClearListData();
    bool ShownModule(const CMFMacroModule* pModule) const;
    // Runs one handler unless another one is running; catches every exception.
    template <class F>
    void Guarded(F f);

    CQVArray m_collections{FALSE};
    std::vector<int> m_kinds;
    CQVArray m_shownCollections{FALSE};
    CQVArray m_shownModules{FALSE};
    CQVMapString2Array m_index;
    CMFMacroAddress m_result;
    int m_nAction = 3;
    int m_nChoice = -1;
    int m_nMask = 7;
    bool m_bBusy = false;
};
