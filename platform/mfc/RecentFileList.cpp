/*
 * Holds recent paths in an array of fixed size, where index 0 is the newest and an empty string is
 * a free slot. Add and Remove shift entries inside the array, and GetDisplayName derives a menu
 * text without changing the entry. ReadList and WriteList exchange the slots with the current
 * profile, one numbered entry per slot. m_names owns the storage that m_arrNames points to.
 */
#include "platform/mfc/RecentFileList.h"

#include "platform/mfc/AppProfile.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/File.h"

#include <algorithm>

namespace {
CString FullPath(LPCTSTR lpszPath)
{
    // Without a buffer the call returns the size including the terminator; with one, the length
    // without it. "C:\a.txt" gives n = 9 and then got = 8, so got < n means success.
    DWORD n = GetFullPathNameW(lpszPath, 0, nullptr, nullptr);
    if (n == 0)
        return CString(lpszPath);
    CString full;
    DWORD got = GetFullPathNameW(lpszPath, n, full.GetBuffer(int(n)), nullptr);
    full.ReleaseBuffer(got < n ? int(got) : 0);
    return full.IsEmpty() ? CString(lpszPath) : full;
}

int FileNameStart(const CString& path)
{
    // A colon counts as a separator too, so "C:a.txt" gives 2; a bare name gives 0.
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (path[i] == u'\\' || path[i] == u'/' || path[i] == u':')
            return i + 1;
    return 0;
}
} // namespace

// At least one string is allocated even for size 0, but m_nSize stays 0 and so no index is
// accepted.
CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nSize(std::max(nSize, 0)), m_arrNames(nullptr), m_strSectionName(lpszSection ? lpszSection : u""),
      m_strEntryFormat(lpszEntryFormat ? lpszEntryFormat : u""), m_nStart(nStart), m_nMaxDisplayLength(nMaxDispLen),
      m_names(std::make_unique<CString[]>(size_t(std::max(nSize, 1))))
{
    m_arrNames = m_names.get();
}

CRecentFileList::~CRecentFileList() = default;

CString& CRecentFileList::operator[](int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        throw new CInvalidArgException();
    return m_arrNames[nIndex];
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    for (int i = nIndex; i < m_nSize - 1; ++i)
        m_arrNames[i] = m_arrNames[i + 1];
    m_arrNames[m_nSize - 1].Empty();
}

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    if (lpszPathName == nullptr || *lpszPathName == 0 || m_nSize == 0)
        return;
    CString path = FullPath(lpszPathName);
    // An equal entry moves up; otherwise the last one falls off.
    int iMRU = 0;
    // The search stops at the last slot, which is overwritten whether it matches or not. With [A,
    // B, C], adding B gives [B, A, C]; adding D gives [D, A, B].
    for (; iMRU < m_nSize - 1; ++iMRU)
        if (m_arrNames[iMRU].CompareNoCase(path) == 0)
            break;
    for (int i = iMRU; i > 0; --i)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = path;
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const
{
    if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[nIndex].IsEmpty())
        return FALSE;
    const CString& path = m_arrNames[nIndex];
    int nameStart = FileNameStart(path);
    // nCurDir must count the trailing separator: in "C:\docs\a.txt" the name starts at 8, the
    // length of "C:\docs\". A file in a subfolder does not match.
    if (lpszCurDir != nullptr && nCurDir > 0 && nameStart == nCurDir &&
        path.Left(nCurDir).CompareNoCase(CString(lpszCurDir).Left(nCurDir)) == 0) {
        strName = path.Mid(nameStart);
        return TRUE;
    }
    if (m_nMaxDisplayLength <= 0 || path.GetLength() <= m_nMaxDisplayLength) {
        strName = path;
        return TRUE;
    }
    // Keep the drive or share and the file name, dropping folders in between.
    CString name = path.Mid(nameStart);
    if (bAtLeastName && name.GetLength() >= m_nMaxDisplayLength) {
        strName = name;
        return TRUE;
    }
    // With a limit of 20, "C:\docs\sub\report.txt" (22 units) becomes "C:\...\report.txt" (17).
    int rootEnd = std::min(3, nameStart);
    CString shortened = path.Left(rootEnd) + u"..." + u"\\" + name;
    if (shortened.GetLength() > m_nMaxDisplayLength)
        shortened = bAtLeastName ? name : path.Left(m_nMaxDisplayLength);
    strName = shortened;
    return TRUE;
}

void CRecentFileList::ReadList()
{
    qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (profile == nullptr)
        return;
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        // Slot 0 is entry number 1, so the format must take one int; an entry that is absent
        // empties its slot.
        entry.Format(m_strEntryFormat, i + 1);
        m_arrNames[i] = profile->GetProfileString(m_strSectionName, entry, u"");
    }
}

void CRecentFileList::WriteList()
{
    qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (profile == nullptr)
        return;
    // Rewritten from scratch so that no stale entry of a longer list remains.
    profile->WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < m_nSize; ++i) {
        // Numbers follow the slots, so a free slot leaves a gap: slots 0 and 2 are written as 1
        // and 3.
        if (m_arrNames[i].IsEmpty())
            continue;
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        profile->WriteProfileString(m_strSectionName, entry, m_arrNames[i]);
    }
}
