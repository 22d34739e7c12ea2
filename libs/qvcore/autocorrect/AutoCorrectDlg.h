// The autocorrect page of the programs' options: a working copy of the list of the current
// language, shown sorted in a two-column list, written back through the application when the
// changes are applied. While the page is active it holds a lock file beside the autocorrect
// file so that two program instances do not edit the list at once.
#pragma once

#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "libs/qvcore/autocorrect/RListCtrl.h"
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
    bool AreItemsEnabled() const { return m_bItemsEnabled; }

    CQVAutoCorrArr& GetWorkingList() { return m_arr; }
    CQVAutoCorrectItem& GetCurrentItem() { return m_item; }
    CRListCtrl& GetList() { return m_list; }
    int m_nOption[4] = {1, 1, 1, 1};

private:
    CQVApp* m_pApp = nullptr;
    unsigned m_nFlags = 0;
    CQVAutoCorrArr m_arr;
    CQVAutoCorrectItem m_item;
    CRListCtrl m_list;
    HANDLE m_hLock = INVALID_HANDLE_VALUE;
    bool m_bLockMessageShown = false;
    bool m_bItemsEnabled = true;
};
