#include "platform/mfc/FtpFileFind.h"

#include "platform/win/LastError.h"

#include <string>

IMPLEMENT_DYNAMIC(CFtpFileFind, CFileFind)

CFtpFileFind::CFtpFileFind(CFtpConnection* pConnection, DWORD_PTR dwContext)
    : m_pConnection(pConnection), m_dwContext(dwContext)
{
}

CFtpFileFind::~CFtpFileFind()
{
    Close();
}

void CFtpFileFind::Close()
{
    m_entries.clear();
    m_next = 0;
    m_found = false;
    m_root.Empty();
}

// The listing is taken whole, so the handle is closed at once; the entries stay here.
BOOL CFtpFileFind::FindFile(LPCTSTR pstrName, DWORD dwFlags)
{
    Close();
    if (!m_pConnection)
        return FALSE;
    std::u16string pattern = pstrName && *pstrName ? std::u16string(pstrName) : std::u16string(u"*.*");
    WIN32_FIND_DATAW data{};
    HINTERNET find = FtpFindFirstFileW(*m_pConnection, pattern.c_str(), &data, dwFlags, m_dwContext);
    if (!find)
        return FALSE;
    do
        m_entries.push_back(data);
    while (InternetFindNextFileW(find, &data));
    InternetCloseHandle(find);
    const size_t slash = pattern.find_last_of(u'/');
    m_root = slash == std::u16string::npos ? CString() : CString(pattern.substr(0, slash + 1).c_str());
    return TRUE;
}

BOOL CFtpFileFind::FindNextFile()
{
    if (m_next >= m_entries.size())
        return FALSE;
    ++m_next;
    m_found = true;
    return m_next < m_entries.size() ? TRUE : FALSE;
}

CString CFtpFileFind::GetFileName() const
{
    return m_found ? CString(m_entries[m_next - 1].cFileName) : CString();
}

CString CFtpFileFind::GetFilePath() const
{
    return m_found ? m_root + GetFileName() : CString();
}

CString CFtpFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    const int dot = name.ReverseFind(u'.');
    return dot > 0 ? name.Left(dot) : name;
}

CString CFtpFileFind::GetFileURL() const
{
    if (!m_found || !m_pConnection)
        return CString();
    CString path = GetFilePath();
    if (path.IsEmpty() || path[0] != u'/')
        path = u"/" + path;
    return u"ftp://" + m_pConnection->GetServerName() + path;
}

CString CFtpFileFind::GetRoot() const
{
    return m_root;
}

BOOL CFtpFileFind::MatchesMask(DWORD dwMask) const
{
    return m_found && (m_entries[m_next - 1].dwFileAttributes & dwMask) != 0;
}

BOOL CFtpFileFind::IsDots() const
{
    const CString name = GetFileName();
    return name == u"." || name == u"..";
}

ULONGLONG CFtpFileFind::GetLength() const
{
    if (!m_found)
        return 0;
    const WIN32_FIND_DATAW& d = m_entries[m_next - 1];
    return (ULONGLONG(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}
