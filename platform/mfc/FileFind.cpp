#include "platform/mfc/FileFind.h"

#include "platform/mfc/Exceptions.h"
#include "platform/win/File.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

struct CFileFind::Data {
    HANDLE hFind = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found{};
    WIN32_FIND_DATAW next{};
    bool haveFound = false;
    bool haveNext = false;
    CString root; // the folder of the pattern, with its trailing separator
};

CFileFind::CFileFind() : m_data(new Data) {}

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close()
{
    if (m_data->hFind != INVALID_HANDLE_VALUE)
        FindClose(m_data->hFind);
    m_data->hFind = INVALID_HANDLE_VALUE;
    m_data->haveFound = m_data->haveNext = false;
    m_data->root.Empty();
}

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
    Close();
    CString pattern = pstrName && *pstrName ? CString(pstrName) : CString(u"*.*");
    m_data->hFind = FindFirstFileW(pattern, &m_data->next);
    if (m_data->hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    m_data->haveNext = true;
    int cut = std::max(pattern.ReverseFind(u'\\'), pattern.ReverseFind(u'/'));
    if (cut < 0)
        cut = pattern.ReverseFind(u':');
    m_data->root = cut >= 0 ? pattern.Left(cut + 1) : CString();
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (!m_data->haveNext)
        return FALSE;
    m_data->found = m_data->next;
    m_data->haveFound = true;
    m_data->haveNext = FindNextFileW(m_data->hFind, &m_data->next) != FALSE;
    return m_data->haveNext ? TRUE : FALSE;
}

ULONGLONG CFileFind::GetLength() const
{
    if (!m_data->haveFound)
        return 0;
    return (ULONGLONG(m_data->found.nFileSizeHigh) << 32) | m_data->found.nFileSizeLow;
}

CString CFileFind::GetFileName() const
{
    return m_data->haveFound ? CString(m_data->found.cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    if (!m_data->haveFound)
        return CString();
    CString root = m_data->root;
    if (!root.IsEmpty() && root[root.GetLength() - 1] != u'\\' && root[root.GetLength() - 1] != u'/')
        root += u'\\';
    return root + GetFileName();
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(u'.');
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetFileURL() const
{
    CString path = GetFilePath();
    return path.IsEmpty() ? path : CString(u"file://") + path;
}

CString CFileFind::GetRoot() const { return m_data->root; }

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const
{
    if (!m_data->haveFound || !pTimeStamp)
        return FALSE;
    *pTimeStamp = m_data->found.ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const
{
    if (!m_data->haveFound || !pTimeStamp)
        return FALSE;
    *pTimeStamp = m_data->found.ftLastAccessTime;
    return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const
{
    if (!m_data->haveFound || !pTimeStamp)
        return FALSE;
    *pTimeStamp = m_data->found.ftCreationTime;
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    FILETIME ft;
    if (!GetLastWriteTime(&ft))
        return FALSE;
    refTime = CTime(ft);
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const
{
    FILETIME ft;
    if (!GetLastAccessTime(&ft))
        return FALSE;
    refTime = CTime(ft);
    return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const
{
    FILETIME ft;
    if (!GetCreationTime(&ft))
        return FALSE;
    refTime = CTime(ft);
    return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    return m_data->haveFound && (m_data->found.dwFileAttributes & dwMask) != 0;
}

BOOL CFileFind::IsDots() const
{
    if (!m_data->haveFound || !IsDirectory())
        return FALSE;
    const char16_t* n = m_data->found.cFileName;
    return (n[0] == u'.' && n[1] == 0) || (n[0] == u'.' && n[1] == u'.' && n[2] == 0);
}
