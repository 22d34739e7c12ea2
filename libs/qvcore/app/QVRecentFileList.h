// The framework's recent lists (files and folders): MFC's list that keeps removable-drive paths
// as given, moves a repeated path to the top and tells the application after each change.
#pragma once

#include "platform/mfc/RecentFileList.h"

class CMenu;
class CCmdUI;

class CQVRecentFileList : public CRecentFileList {
public:
    CQVRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                      int nMaxDispLen = AFX_ABBREV_FILENAME_LEN);
    ~CQVRecentFileList() override;

    void Add(LPCTSTR lpszPathName) override;
    void Remove(int nIndex) override;
    // The number of leading entries that are not empty.
    int GetFilledCount() const;

    // Fills the popup of the list's first command: one item per entry (at most nMax), captioned
    // " &1  path" with "&" doubled; an empty list shows one disabled item with the popup's
    // saved caption.
    void UpdateMenu(CMenu* pMenu, UINT nFirstID, int nMax);
    // The number prefix of entry index (" &1  ").
    CString MenuCaption(int index) const;

    CString m_strPopupCaption;
};
