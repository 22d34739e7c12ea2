#include "libs/qvcore/app/QVRecentFileList.h"
#include "libs/qvcore/app/ModuleState.h"

#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/Menu.h"
#include "platform/user/Menu.h"
#include "platform/win/File.h"
#include "platform/win/WString.h"

CQVRecentFileList::CQVRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                     int nMaxDispLen)
    : CRecentFileList(nStart, lpszSection, lpszEntryFormat, nSize, nMaxDispLen)
{
}

CQVRecentFileList::~CQVRecentFileList() = default;

namespace {

// Paths on removable and CD-ROM drives stay as given; others become full paths.
CString Normalised(LPCTSTR path)
{
    CString p = path;
    if (p.GetLength() >= 2 && p[1] == u':') {
        char16_t root[4] = {p[0], u':', u'\\', 0};
        UINT kind = GetDriveTypeW(root);
        if (kind == DRIVE_REMOVABLE || kind == DRIVE_CDROM)
            return p;
    }
    char16_t full[MAX_PATH * 4] = {};
    DWORD n = GetFullPathNameW(path, MAX_PATH * 4, full, nullptr);
    return n > 0 && n < MAX_PATH * 4 ? CString(full) : p;
}

} // namespace

void CQVRecentFileList::Add(LPCTSTR lpszPathName)
{
    if (!lpszPathName || !*lpszPathName || m_nSize <= 0)
        return;
    CString path = Normalised(lpszPathName);
    // An equal entry (not the last) moves to the top; otherwise the last drops off.
    int found = m_nSize - 1;
    for (int i = 0; i < m_nSize - 1; ++i)
        if (lstrcmpiW(m_arrNames[i], path) == 0) {
            found = i;
            break;
        }
    for (int i = found; i > 0; --i)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = path;
    if (CQVApp* app = QVGetApp())
        app->OnRecentListChanged(this);
}

void CQVRecentFileList::Remove(int nIndex)
{
    CRecentFileList::Remove(nIndex);
    if (CQVApp* app = QVGetApp())
        app->OnRecentListChanged(this);
}

int CQVRecentFileList::GetFilledCount() const
{
    int n = 0;
    while (n < m_nSize && !m_arrNames[n].IsEmpty())
        ++n;
    return n;
}

CString CQVRecentFileList::MenuCaption(int index) const
{
    CString number;
    number.Format(u"%2d  ", int(m_nStart) + index + 1);
    return number.Left(number.GetLength() - 3) + u"&" + number.Right(3);
}

void CQVRecentFileList::UpdateMenu(CMenu* pMenu, UINT nFirstID, int nMax)
{
    if (!pMenu || !pMenu->m_hMenu)
        return;
    // The popup's caption is saved once, from its first item.
    int firstPos = -1;
    for (int i = 0; i < int(pMenu->GetMenuItemCount()); ++i) {
        UINT id = pMenu->GetMenuItemID(i);
        if (id >= nFirstID && id < nFirstID + UINT(m_nSize > 0 ? m_nSize : 1)) {
            if (firstPos < 0)
                firstPos = i;
        }
    }
    if (firstPos < 0)
        return;
    if (m_strPopupCaption.IsEmpty())
        pMenu->GetMenuString(firstPos, m_strPopupCaption, MF_BYPOSITION);
    for (int i = int(pMenu->GetMenuItemCount()) - 1; i >= firstPos; --i) {
        UINT id = pMenu->GetMenuItemID(i);
        if (id >= nFirstID && id < nFirstID + UINT(m_nSize > 0 ? m_nSize : 1))
            ::DeleteMenu(pMenu->m_hMenu, UINT(i), MF_BYPOSITION);
    }
    int count = GetFilledCount();
    if (nMax < count)
        count = nMax;
    if (count == 0) {
        ::InsertMenuW(pMenu->m_hMenu, UINT(firstPos), MF_BYPOSITION | MF_STRING | MF_GRAYED, nFirstID, m_strPopupCaption);
        return;
    }
    for (int i = 0; i < count; ++i) {
        CString path = m_arrNames[i];
        path.Replace(u"&", u"&&");
        ::InsertMenuW(pMenu->m_hMenu, UINT(firstPos + i), MF_BYPOSITION | MF_STRING, nFirstID + UINT(i),
                      CString(MenuCaption(i) + path));
    }
}
