// CRecentFileList: the most-recently-used file list, newest first, kept in the application's
// profile (section, entries "File1".. from the entry format).
#pragma once

#include "platform/mfc/CString.h"

#include <memory>

#define AFX_ABBREV_FILENAME_LEN 30

class CCmdUI;

class CRecentFileList {
public:
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                    int nMaxDispLen = AFX_ABBREV_FILENAME_LEN);
    virtual ~CRecentFileList();
    CRecentFileList(const CRecentFileList&) = delete;
    CRecentFileList& operator=(const CRecentFileList&) = delete;

    int GetSize() const { return m_nSize; }
    // An index outside 0..size-1 throws CInvalidArgException.
    CString& operator[](int nIndex);

    // Drops an entry, moving the later ones up; an index outside the list is ignored.
    virtual void Remove(int nIndex);
    // Puts the full path first, moving an equal entry (compared without case) or dropping the last.
    virtual void Add(LPCTSTR lpszPathName);
    // The entry as a menu shows it: the file name alone when the folder is the current one
    // (lpszCurDir, nCurDir units long), else shortened to the display length. FALSE when empty.
    virtual BOOL GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                                BOOL bAtLeastName = TRUE) const;
    // Reads and writes the list through the current application profile (nothing without one).
    virtual void ReadList();
    virtual void WriteList();

    int m_nSize;
    CString* m_arrNames;
    CString m_strSectionName;
    CString m_strEntryFormat;
    UINT m_nStart;
    int m_nMaxDisplayLength;
    CString m_strOriginal;

private:
    std::unique_ptr<CString[]> m_names;
};
