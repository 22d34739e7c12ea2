#include "libs/inmsg/store/MessageStorageInfo.h"

#include "libs/inmsg/util/FolderUtil.h"
#include "libs/inmsg/util/McxUtil.h"

#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/WFormat.h"

namespace {

const char16_t* const kFolderFormat = u"%s\\Morvo\\Messages\\<License>_<SourceID>\\<LangCode>\\MessageCache%d";

std::u16string Join(const std::u16string& folder, const std::u16string& name)
{
    if (folder.empty())
        return {};
    std::u16string path = folder;
    if (path.back() != u'\\')
        path += u'\\';
    path += name;
    return path.size() < MAX_PATH ? path : std::u16string();
}

} // namespace

CMessageStorageInfo::CMessageStorageInfo()
{
    m_replacer.SetProvider(this);
}

CMessageStorageInfo::CMessageStorageInfo(const CMessageStorageInfo& other) : CMessageStorageInfo()
{
    Assign(other);
}

CMessageStorageInfo::~CMessageStorageInfo() = default;

void CMessageStorageInfo::Assign(const CMessageStorageInfo& other)
{
    if (this == &other)
        return;
    installId = other.installId;
    sourceId = other.sourceId;
    langCode = other.langCode;
    cacheKeyPath = other.cacheKeyPath;
    userCacheFolder1 = other.userCacheFolder1;
    userCacheFolder2 = other.userCacheFolder2;
    commonCacheFolder = other.commonCacheFolder;
    cacheNumber = other.cacheNumber;
    m_replacer.SetProvider(this);
    SetNextProvider(nullptr);
}

bool CMessageStorageInfo::GetTokenValue(const WCHAR* name, WStringEx& value)
{
    value.Empty();
    if (IsToken(name, u"License")) {
        value.AssignText(installId.c_str());
        return true;
    }
    if (IsToken(name, u"SourceID") && !sourceId.empty()) {
        value.AssignText(sourceId.c_str());
        return true;
    }
    if (IsToken(name, u"LangCode")) {
        value.AssignText(langCode.c_str());
        return true;
    }
    return AskNextProvider(name, value);
}

std::u16string CMessageStorageInfo::ReplaceTokens(const std::u16string& text)
{
    return m_replacer.Replace(text);
}

bool CMessageStorageInfo::Init(const std::u16string& keyPath, WTokenReplacer* tokenSource)
{
    if (tokenSource) {
        installId = tokenSource->Replace(u"<License>");
        sourceId = tokenSource->Replace(u"<SourceID>");
        langCode = tokenSource->Replace(u"<LangCode>");
        // A token the source does not know stays as written: it names nothing.
        if (installId == u"<License>")
            installId.clear();
        if (sourceId == u"<SourceID>")
            sourceId.clear();
        if (langCode == u"<LangCode>")
            langCode.clear();
    }
    cacheKeyPath = keyPath;
    userCacheFolder1.clear();
    userCacheFolder2.clear();
    commonCacheFolder.clear();
    if (installId.empty() || langCode.empty())
        return true;
    DWORD number = 0;
    if (ReadRegistryValue(HKEY_CURRENT_USER, cacheKeyPath.c_str(), u"CacheNumber", number) ||
        ReadRegistryValue(HKEY_LOCAL_MACHINE, cacheKeyPath.c_str(), u"CacheNumber", number))
        cacheNumber = int(number);
    else
        WriteRegistryDword(HKEY_CURRENT_USER, cacheKeyPath.c_str(), u"CacheNumber", DWORD(cacheNumber));
    WCHAR user[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    GetUserAppDataFolder(user, length);
    WCHAR common[MAX_PATH] = {};
    GetCommonAppDataFolder(common);
    userCacheFolder1 = ReplaceTokens(qvwin::Format(kFolderFormat, user, 1));
    userCacheFolder2 = ReplaceTokens(qvwin::Format(kFolderFormat, user, 2));
    commonCacheFolder = ReplaceTokens(qvwin::Format(kFolderFormat, common, 1));
    return true;
}

int CMessageStorageInfo::GetCacheNumber(bool current) const
{
    if (current)
        return cacheNumber;
    return cacheNumber == 1 ? 2 : 1;
}

void CMessageStorageInfo::SwitchCacheNumber(bool current)
{
    cacheNumber = GetCacheNumber(current);
}

void CMessageStorageInfo::SaveCacheNumber(bool current)
{
    WriteRegistryDword(HKEY_CURRENT_USER, cacheKeyPath.c_str(), u"CacheNumber", DWORD(GetCacheNumber(current)));
}

std::u16string CMessageStorageInfo::GetCacheFolder(bool current) const
{
    switch (GetCacheNumber(current)) {
    case 1:
        return userCacheFolder1;
    case 2:
        return userCacheFolder2;
    default:
        return {};
    }
}

std::u16string CMessageStorageInfo::GetCacheFilePath(bool current, const std::u16string& name) const
{
    return Join(GetCacheFolder(current), name);
}

std::u16string CMessageStorageInfo::GetCommonFilePath(const std::u16string& name) const
{
    return Join(commonCacheFolder, name);
}

std::u16string CMessageStorageInfo::GetFilePath(bool common, bool current, const std::u16string& name) const
{
    return common ? GetCommonFilePath(name) : GetCacheFilePath(current, name);
}

std::u16string CMessageStorageInfo::GetActiveWorkflowFolder() const
{
    const std::u16string current = GetWorkflowFolder(true);
    if (!current.empty() && DirectoryExists(current.c_str()))
        return current;
    return GetCommonWorkflowFolder();
}
