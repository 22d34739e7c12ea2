// The autocorrect page of the programs' options: a working copy of the list of the current
// language, shown sorted in a two-column list, written back through the application when the
// changes are applied. While the page is active it holds a lock file beside the autocorrect
// file so that two program instances do not edit the list at once.
#pragma once

#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "libs/qvcore/autocorrect/RListCtrl.h"
#include "libs/qvcore/autocorrect/RichEditCtrlEx.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CQVApp;

class CQVAutoCorrectDlg : public CXHelpPropertyPage {
public:
    enum : UINT {
        IDD = 23125,
        IdReplaceEdit = 55197,
        IdWithEdit = 55198,
        IdList = 55199,
        IdAddReplace = 55200,
        IdDelete = 55201,
        IdFormatted = 55207,
        IdPlain = 55208,
        IdAutoText = 55209,
        IdReplaceOnType = 55210,
    };
    enum : unsigned { FlagWith = 0x200, FlagReplace = 0x100, FlagOne = 1 };

    explicit CQVAutoCorrectDlg(CWnd* pParent = nullptr);
    ~CQVAutoCorrectDlg() override;

    // The working list becomes a trimmed copy of the application's; item, when given, becomes
    // the current entry.
    void Init(const CQVAutoCorrectItem* item, CQVApp* app, unsigned flags);
    bool AmbiguousFlags() const { return (m_nFlags & 0x301) == 0x301; }

    // Takes the lock and the file's newer list; without the lock shows message 23585 and keeps
    // the editing controls disabled.
    BOOL OnSetActive() override;
    BOOL ApplyChanges() override { return SaveAll(); }
    void OnCancel() override;
    // Forgets the page's changes and releases the lock file.
    void RevertChanges() override;

    // Writes the working list back to the application and its file; 0 without an application.
    int SaveAll();
    // Adds the entry, or overwrites the one of its replace text (asking first when bAsk).
    void AddItem(const CQVAutoCorrectItem& item, BOOL bAsk);
    // Deletes the entry's list row and its entries of the working list; true when both went.
    int RemoveItem(const CQVAutoCorrectItem& item);
    // Fills the list with one row per replace text.
    void FillList();

    // The lock file: the autocorrect file's name with "$" appended.
    CString GetLockFileName() const;
    int CanUseAutocorrFile();
    int LockAutocorr();
    int UnlockAutocorr();
    bool IsLocked() const { return m_hLock != INVALID_HANDLE_VALUE; }
    // Replaces the working list by the file's when they differ; errors leave it as it is.
    void CheckForUpdate();
    // Enables or disables the editing controls (those the page has).
    void EnableDlgItems(BOOL bEnable);

    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Fills the list and shows the current entry.
    void FillAndShow();
    // Shows the entry in the edits, the radio buttons and the check boxes.
    void ShowAutoCorrItem(const CQVAutoCorrectItem& item);
    void ShowAutoCorrItem(int index);
    void ShowAutoCorrItem(const CString& replace);
    // The entry the screen shows: flags, trimmed replace text, with text and its runs (runs
    // only when Formatted is chosen).
    CQVAutoCorrectItem Screen2ACI();
    // The with text and its runs: a run ends where a character's format differs.
    void ScreenRich22ACI(CQVAutoCorrectItem& item);
    // Add or replace, and delete, as the current replace text and entry allow.
    void UpdateButtons();
    CQVRichEditCtrlEx& GetReplaceEdit() { return m_editReplace; }
    CQVRichEditCtrlEx& GetWithEdit() { return m_editWith; }
    bool AreItemsEnabled() const { return m_bItemsEnabled; }

    CQVAutoCorrArr& GetWorkingList() { return m_arr; }
    CQVAutoCorrectItem& GetCurrentItem() { return m_item; }
    CRListCtrl& GetList() { return m_list; }
    int m_nOption[4] = {1, 1, 1, 1};

protected:
    afx_msg void OnButtonReplace();
    afx_msg void OnButtonRemove();
    afx_msg void OnCheckAutotext();
    afx_msg void OnRadioFormatted();
    afx_msg void OnRadioPlain();
    afx_msg void OnCheckReplaceTextOnType();
    afx_msg void OnChangeEdit1();
    afx_msg void OnChangeEdit2();
    afx_msg void OnClickList1(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    DECLARE_MESSAGE_MAP()

private:
    bool IsChecked(UINT id) const;
    void SetChecked(UINT id, bool checked);
    void EnableItem(UINT id, bool enable);
    void SetFormatted(int formatted);

    CQVApp* m_pApp = nullptr;
    unsigned m_nFlags = 0;
    CQVAutoCorrArr m_arr;
    CQVAutoCorrectItem m_item;
    CRListCtrl m_list;
    HANDLE m_hLock = INVALID_HANDLE_VALUE;
    bool m_bLockMessageShown = false;
    bool m_bItemsEnabled = true;
    bool m_bShowing = false; // the page fills the edits: their changes are not the user's
    CQVRichEditCtrlEx m_editReplace, m_editWith;
};
