#include "setup/setupacts/CommonPath.h"

#include "platform/win/File.h"
#include "platform/win/ShlObj.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

CUtlCommonPath::CUtlCommonPath(const CUtlCommonPath& other) : m_path(other.m_path)
{
    if (other.m_version.signature == kVersionSignature)
        m_version = other.m_version;
}

CUtlCommonPath& CUtlCommonPath::operator=(const CUtlCommonPath& other)
{
    m_path = other.m_path;
    m_version = other.m_version.signature == kVersionSignature ? other.m_version : FixedVersion{};
    return *this;
}

CUtlCommonPath& CUtlCommonPath::Append(std::u16string_view name)
{
    while (!m_path.empty() && m_path.back() == u'\\')
        m_path.pop_back();
    while (!name.empty() && name.front() == u'\\')
        name.remove_prefix(1);
    if (m_path.empty())
        m_path = name;
    else
        m_path = m_path + u'\\' + std::u16string(name);
    return *this;
}

CUtlCommonPath& CUtlCommonPath::Parent()
{
    while (!m_path.empty() && m_path.back() == u'\\')
        m_path.pop_back();
    size_t slash = m_path.rfind(u'\\');
    m_path = slash == std::u16string::npos ? std::u16string() : m_path.substr(0, slash);
    return *this;
}

bool CUtlCommonPath::FromShellFolder(int csidl)
{
    WCHAR folder[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return false;
    m_path = std::u16string(folder) + u'\\';
    return true;
}

bool CUtlCommonPath::Check(CheckKind kind) const
{
    if (m_path.empty())
        return false;
    switch (kind) {
    case IsUrl:
        return m_path.size() >= 4 && _wcsnicmp(m_path.c_str(), u"http", 4) == 0;
    case Exists: {
        if (!Check(IsLocal))
            return false;
        if (GetFileAttributesW(m_path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
        WIN32_FIND_DATAW found;
        HANDLE h = FindFirstFileW((m_path + u"\\*.*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        FindClose(h);
        return true;
    }
    case IsLocal: {
        const bool drive = m_path.size() >= 2 && m_path[1] == u':' &&
                           ((m_path[0] >= u'A' && m_path[0] <= u'Z') || (m_path[0] >= u'a' && m_path[0] <= u'z'));
        return drive || (m_path.size() >= 2 && m_path[0] == u'\\' && m_path[1] == u'\\');
    }
    case IsProgram:
        return m_path.size() >= 4 && _wcsicmp(m_path.c_str() + m_path.size() - 4, u".exe") == 0;
    }
    return false;
}
