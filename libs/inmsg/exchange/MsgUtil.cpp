#include "libs/inmsg/exchange/MsgUtil.h"

#include "libs/inmsg/exchange/MsgExtractor.h"
#include "libs/inmsg/exchange/MsgPolicy.h"
#include "libs/inmsg/exchange/SchemaValidation.h"
#include "libs/inmsg/exchange/Trackers.h"
#include "libs/inmsg/net/HttpTransfer.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/ui/DisableAutoDial.h"
#include "libs/inmsg/ui/MCXMFCUI.h"
#include "libs/inmsg/util/McxUtil.h"
#include "libs/inmsg/util/XmlText.h"
#include "libs/inmsg/xml/MessageQueries.h"

#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/Registry.h"
#include "platform/win/SysInfo.h"
#include "platform/win/Thread.h"
#include "platform/win/Utf.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <exception>

namespace MRVMCX {

const char16_t* const kExchangeMutexName = u"Local\\Orvanta.Morvo.MessageExchange";

namespace {

constexpr DWORD kSystemInfoWaitMs = 3000;

std::u16string Decimal(int64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Attr(const char16_t* name, const std::u16string& value)
{
    return std::u16string(u" ") + name + u"=\"" + EscapeXml(value) + u"\"";
}

// Holds the critical section for a scope, released on every way out.
class Locked {
public:
    explicit Locked(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
    ~Locked() { LeaveCriticalSection(&m_cs); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

// The exchange mutex, closed (and released by its owner) on every way out.
class ExchangeLock {
public:
    ExchangeLock()
    {
        m_handle = CreateMutexW(nullptr, TRUE, kExchangeMutexName);
        m_owned = m_handle && GetLastError() != ERROR_ALREADY_EXISTS;
    }
    ~ExchangeLock()
    {
        if (m_handle) {
            if (m_owned)
                ReleaseMutex(m_handle);
            CloseHandle(m_handle);
        }
    }
    ExchangeLock(const ExchangeLock&) = delete;
    ExchangeLock& operator=(const ExchangeLock&) = delete;
    bool Owned() const { return m_owned; }

private:
    HANDLE m_handle = nullptr;
    bool m_owned = false;
};

bool WriteTextFile(const std::u16string& path, const std::u16string& text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const std::string bytes = qvwin::ToUtf8(text);
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    return CloseHandle(file) && ok;
}

} // namespace

// ---- free functions ----

std::u16string GetMessageServerURL(const std::u16string& baseKey)
{
    WCHAR url[261] = {};
    if (!ReadRegistryStringBuffer(HKEY_LOCAL_MACHINE, baseKey.c_str(), u"MessageServerURL", url, 261))
        return {};
    return url;
}

bool CheckServerReachable(const std::u16string& address)
{
    UINT reason = 0;
    DWORD error = 0, socketError = 0;
    return !address.empty() && TestInternetConnection(address, reason, error, socketError, false);
}

DWORD GetLaunchCount(const std::u16string& baseKey)
{
    DWORD count = 0;
    ReadRegistryValue(HKEY_CURRENT_USER, (baseKey + u"\\msgsys").c_str(), u"Launches", count);
    return count;
}

void SetLaunchCount(const std::u16string& baseKey, DWORD count)
{
    WriteRegistryDword(HKEY_CURRENT_USER, (baseKey + u"\\msgsys").c_str(), u"Launches", count);
}

void IncrementLaunchCount(const std::u16string& baseKey)
{
    SetLaunchCount(baseKey, GetLaunchCount(baseKey) + 1);
}

void ResetLaunchCount(const std::u16string& baseKey)
{
    SetLaunchCount(baseKey, 0);
}

std::u16string BuildPolicyRequest()
{
    return u"<request version=\"1\" type=\"message_policy\" />\n";
}

std::u16string BuildTimestampFilter(const std::u16string& value)
{
    return u"<filter" + Attr(u"type", u"timestamp") + Attr(u"value", value) + u" />\n";
}

std::u16string BuildMsgTypeFilter(int filterType)
{
    return filterType == 1 ? u"<filter" + Attr(u"type", u"msgtype") + Attr(u"value", u"Update") + u" />\n"
                           : std::u16string();
}

std::u16string BuildServerCookies(const std::u16string& baseKey)
{
    std::u16string cookies;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (baseKey + u"\\KVR\\ServerData").c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return cookies;
    for (DWORD index = 0;; ++index) {
        WCHAR name[2048];
        DWORD nameLength = 2048;
        BYTE data[2048 + 2] = {};
        DWORD size = 2048;
        DWORD type = 0;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        if (type != REG_SZ)
            continue;
        std::u16string value(reinterpret_cast<const WCHAR*>(data), size / sizeof(WCHAR));
        value = value.substr(0, value.find(u'\0'));
        cookies += u"\t\t\t<cookie" + Attr(u"key", std::u16string(name, nameLength)) + Attr(u"value", value) + u" />\n";
    }
    RegCloseKey(key);
    return cookies;
}

bool StoreServerCookies(const std::u16string& baseKey, IXMLDOMNode* document)
{
    if (baseKey.empty() || !document)
        return false;
    CComPtr<IXMLDOMNodeList> list;
    if (FAILED(document->selectNodes(CComBSTR(u"/multipart/servercookies/cookie"), &list)) || !list)
        return false;
    for (const NodePtr& cookie : SelectAll(document, u"/multipart/servercookies/cookie")) {
        const std::u16string key = SelectNodeText(cookie, u"@key");
        const std::u16string value = SelectNodeText(cookie, u"@value");
        if (key.empty())
            continue;
        SetServerDataValue(baseKey.c_str(), key.c_str(), value.c_str());
    }
    return true;
}

std::u16string WrapInMultipart(const std::u16string& text)
{
    return u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<multipart>" + text + u"\n\n\n</multipart>";
}

// ---- CMsgUtil ----

CMsgUtil::CMsgUtil()
{
    InitializeCriticalSection(&m_lock);
}

CMsgUtil::~CMsgUtil()
{
    if (m_checkThread) {
        // The check ends by its own time limits; a stopped process ends its transfer at once.
        if (WaitForSingleObject(m_checkThread, 3000) != WAIT_OBJECT_0) {
            StopTransfers();
            WaitForSingleObject(m_checkThread, INFINITE);
        }
        CloseHandle(m_checkThread);
    }
    DeleteCriticalSection(&m_lock);
}

WMCXCoreBase* CMsgUtil::MainStore() const
{
    return m_core ? m_core->GetMainStore() : nullptr;
}

void CMsgUtil::SetTimestampFromMessages(IXMLDOMNode* document)
{
    m_timestamp = GetLatestModifiedTimestamp(document);
}

std::u16string CMsgUtil::GetBaseKey() const
{
    WMCXCoreBase* store = MainStore();
    return store ? store->SettingsKey() : std::u16string();
}

std::u16string CMsgUtil::GetResourceCenterKey() const
{
    const std::u16string base = GetBaseKey();
    return base.empty() ? base : base + u"\\RC";
}

std::u16string CMsgUtil::GetMessageCacheFolder(bool current) const
{
    WMCXCoreBase* store = MainStore();
    return store ? store->GetStorageInfo().GetMessagesFolder(current) : std::u16string();
}

std::u16string CMsgUtil::GetMessageFolder() const
{
    WMCXCoreBase* store = MainStore();
    return store ? store->GetStorageInfo().GetCommonMessagesFolder() : std::u16string();
}

void CMsgUtil::CollectMessageStores(std::vector<CMessageStorageInfo*>& stores) const
{
    WMCXCoreBase* main = MainStore();
    if (!main)
        return;
    stores.push_back(&main->GetStorageInfo());
    if (const auto* components = m_core->GetComponentStores())
        for (const auto& [key, store] : *components)
            stores.push_back(&store->GetStorageInfo());
}

int CMsgUtil::SelectCaches(bool current)
{
    std::vector<CMessageStorageInfo*> stores;
    CollectMessageStores(stores);
    for (CMessageStorageInfo* store : stores)
        store->SwitchCacheNumber(current);
    return stores.empty() ? -1 : 0;
}

void CMsgUtil::CommitCaches(bool current)
{
    std::vector<CMessageStorageInfo*> stores;
    CollectMessageStores(stores);
    for (CMessageStorageInfo* store : stores)
        store->SaveCacheNumber(current);
}

void CMsgUtil::CollectTokenReplacers()
{
    m_replacers.clear();
    WMCXCoreBase* main = MainStore();
    if (!main)
        return;
    m_replacers.push_back(&main->GetTokenReplacer());
    if (const auto* components = m_core->GetComponentStores())
        for (const auto& [key, store] : *components)
            m_replacers.push_back(&store->GetTokenReplacer());
}

DWORD WINAPI CMsgUtil::ConnectivityCheckThread(LPVOID self)
{
    auto* util = static_cast<CMsgUtil*>(self);
    if (CheckServerReachable(util->m_serverAddress))
        util->m_online = true;
    util->m_checkDone = true;
    return 0;
}

void CMsgUtil::StartConnectivityCheck(const std::u16string& baseKey)
{
    if (m_checkDone || m_checkThread)
        return;
    m_serverAddress = GetMessageServerURL(baseKey);
    m_checkThread = CreateThread(nullptr, 0, &CMsgUtil::ConnectivityCheckThread, this, 0, nullptr);
    if (!m_checkThread)
        m_checkDone = true;
}

void CMsgUtil::WaitForConnectivityCheck(DWORD milliseconds)
{
    if (m_checkThread && WaitForSingleObject(m_checkThread, milliseconds) == WAIT_OBJECT_0) {
        CloseHandle(m_checkThread);
        m_checkThread = nullptr;
    }
}

void CMsgUtil::RefreshFilterManifest()
{
    Locked locked(m_lock);
    CollectTokenReplacers();
    const std::u16string manifest = BuildProductManifest(GetBaseKey());
    m_handler.SetFilterManifest(manifest);
    if (WMCXCoreBase* main = MainStore())
        main->GetPolicyStore().SetContext(manifest);
}

void CMsgUtil::RefreshFilterSystemInfo()
{
    {
        Locked locked(m_lock);
        CollectTokenReplacers();
        m_handler.SetFilterSystemInfo(BuildSystemInfo());
    }
    m_handler.SetFilterServerAddress(GetMessageServerURL(GetBaseKey()));
}

std::u16string CMsgUtil::BuildMessagesRequest(bool fullRefresh)
{
    DWORD version = 3;
    ReadRegistryValue(HKEY_LOCAL_MACHINE, GetBaseKey().c_str(), u"RequestVersion", version);
    if (version < 1 || version > 3)
        return {};
    std::u16string part = u"<request" + Attr(u"version", Decimal(version)) + Attr(u"type", u"messages") + u">\n";
    part += BuildTimestampFilter(m_timestamp);
    if (!fullRefresh)
        part += BuildMsgTypeFilter(m_filterType);
    if (WMCXCoreBase* main = MainStore()) {
        const std::u16string country = main->GetCountryCodeOverride();
        const std::u16string ip = main->GetIPAddressOverride();
        if (!country.empty())
            part += u"<override" + Attr(u"type", u"countrycode") + Attr(u"value", country) + u" />\n";
        else if (!ip.empty())
            part += u"<override" + Attr(u"type", u"ipaddress") + Attr(u"value", ip) + u" />\n";
    }
    return part + u"</request>\n";
}

std::u16string CMsgUtil::BuildPreloadRequest()
{
    DWORD version = 3;
    ReadRegistryValue(HKEY_LOCAL_MACHINE, GetBaseKey().c_str(), u"RequestVersion", version);
    if (version == 0 || version > 3)
        return {};
    return u"<request" + Attr(u"version", version == 3 ? u"3" : u"1") + Attr(u"type", u"preload_messages") + u" />\n";
}

std::u16string CMsgUtil::BuildSystemInfo()
{
    WaitForConnectivityCheck(kSystemInfoWaitMs);
    const bool online = m_checkDone && m_online;
    std::u16string osVersion;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExW(&version) && version.dwMajorVersion > 4)
        osVersion = qvwin::Format(u"%d.%d.%d.%d", int(version.dwMajorVersion), int(version.dwMinorVersion),
                                  int(version.dwBuildNumber), int(version.dwPlatformId));
    WCHAR country[256] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, country, 255);
    const std::u16string hwid = m_replacers.empty() ? u"<HWID>" : m_replacers.front()->Replace(u"<HWID>");
    return u"<systeminfo" + Attr(u"version", u"1") + Attr(u"online", online ? u"true" : u"false") +
           Attr(u"os_version", osVersion) + Attr(u"hwfpid", hwid) + Attr(u"countrycode", country) + u" />";
}

std::u16string CMsgUtil::BuildMainProductEntry(const std::u16string& baseKey)
{
    WTokenReplacer* replacer = m_replacers.empty() ? nullptr : m_replacers.front();
    auto token = [&](const char16_t* text) { return replacer ? replacer->Replace(text) : std::u16string(text); };
    return u"<licenseinfo" + Attr(u"licenseid", token(u"<License>")) + Attr(u"sourceid", token(u"<SourceID>")) +
           Attr(u"language", token(u"<LangCode>")) + Attr(u"productfingerprint", token(u"<PCID>")) +
           Attr(u"launchcount", Decimal(GetLaunchCount(baseKey))) + Attr(u"version", token(u"<Version>")) +
           Attr(u"appcontext", m_appContext) + u"><servercookies>" + BuildServerCookies(baseKey) +
           u"</servercookies></licenseinfo>";
}

std::u16string CMsgUtil::BuildFurtherProductEntries()
{
    std::u16string entries;
    for (size_t i = 1; i < m_replacers.size(); ++i) {
        WTokenReplacer* replacer = m_replacers[i];
        entries += u"<licenseinfo" + Attr(u"licenseid", replacer->Replace(u"<License>")) +
                   Attr(u"sourceid", replacer->Replace(u"<SourceID>")) + Attr(u"language", replacer->Replace(u"<LangCode>")) +
                   Attr(u"productfingerprint", replacer->Replace(u"<PCID>")) + Attr(u"launchcount", replacer->Replace(u"<LC>")) +
                   Attr(u"version", replacer->Replace(u"<Version>")) + Attr(u"appcontext", m_appContext) +
                   u"><servercookies></servercookies></licenseinfo>";
    }
    return entries;
}

std::u16string CMsgUtil::BuildProductManifest(const std::u16string& baseKey)
{
    return u"<productmanifest version=\"1\"><licenseinfolist>" + BuildMainProductEntry(baseKey) +
           (m_replacers.size() >= 2 ? BuildFurtherProductEntries() : std::u16string()) +
           u"</licenseinfolist></productmanifest>";
}

std::u16string CMsgUtil::BuildRequestDocument(const std::u16string& baseKey, const std::u16string& parts)
{
    Locked locked(m_lock);
    CollectTokenReplacers();
    return u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<multipart>" + BuildProductManifest(baseKey) + u"\n" +
           BuildSystemInfo() + u"\n" + parts + u"\n</multipart>";
}

bool CMsgUtil::IsExchangeRunning()
{
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kExchangeMutexName);
    if (!mutex)
        return false;
    CloseHandle(mutex);
    return true;
}

void CMsgUtil::ReleaseExchangeLock()
{
    // The lock is released by the exchange that owns it; a retrieval that must stop is made to
    // end its transfers, and the lock goes with it.
    StopTransfers();
}

KeyedString CMsgUtil::ExchangeMessages(bool preload, bool useCurrentCache, bool commitCaches, bool fullRefresh,
                                       bool applyUpdates)
{
    KeyedString result(KeyedString::kUnknownError);
    WMCXCoreBase* main = MainStore();
    const std::u16string baseKey = GetBaseKey();
    const std::u16string server = GetMessageServerURL(baseKey);
    if (server.empty())
        return KeyedString(KeyedString::kNoResponse, u"no message server address");
    ExchangeLock lock;
    if (!lock.Owned())
        return result;
    try {
        if (!main)
            return result;
        WMsgTracker tracker;
        tracker.Initialize(GetMsgTrackingKey());
        WFeatureTracker features;
        features.Initialize(GetFeatureUsageKey());
        if (fullRefresh)
            m_timestamp = u"0";
        const std::u16string answerFile = MakeResponseTempFile();
        result.Set(KeyedString::kOk);

        bool featuresSent = false;
        std::u16string document;
        try {
            std::u16string parts;
            if (preload) {
                parts = BuildPreloadRequest();
            } else {
                parts = BuildMessagesRequest(fullRefresh);
                CMsgPolicy policy;
                policy.SetStore(&main->GetPolicyStore());
                if (policy.IsTrackingAllowed())
                    parts += tracker.BuildRequest();
                if (policy.IsFeatureUsageAllowed()) {
                    const std::u16string usage = features.BuildRequest();
                    featuresSent = !usage.empty();
                    parts += usage;
                }
            }
            parts += BuildPolicyRequest();
            document = BuildRequestDocument(baseKey, parts);
            std::u16string dumpFolder;
            if (GetCommunicationDumpFolder(baseKey, dumpFolder) && !WriteTextFile(dumpFolder + u"RequestDump.txt", document)) {
                DeleteFileW(answerFile.c_str());
                return KeyedString(KeyedString::kUnknownError);
            }
            CDisableAutoDial noDialling;
            if (!PostRequest(server, u"content-type: text/xml", document, answerFile))
                result.Set(KeyedString::kNoResponse);
        } catch (...) {
            result.Set(KeyedString::kUnknownError);
        }

        if (result.IsOk()) {
            std::u16string dumpFolder;
            if (GetCommunicationDumpFolder(baseKey, dumpFolder))
                CopyFileW(answerFile.c_str(), (dumpFolder + u"ServerDump1.txt").c_str(), FALSE);
            ValidateServerResponse(answerFile, baseKey);
            DocumentPtr answer;
            result = LoadXMLFile(answerFile, answer);
            DeleteFileW(answerFile.c_str());
            if (result.IsOk()) {
                CMsgExtractor extractor;
                extractor.SetXMLHandler(&m_handler);
                extractor.SetAutoUpdate(m_autoUpdate);
                extractor.SetFilterType(m_filterType);
                extractor.SetCore(main);
                std::vector<CMessageStorageInfo*> stores;
                CollectMessageStores(stores);
                extractor.SetStorageList(stores);
                extractor.SetSecureOnly(_wcsnicmp(server.c_str(), u"https:", 6) == 0);
                result = extractor.Extract(answer, preload, useCurrentCache, applyUpdates);
                if (result.IsOk() && commitCaches)
                    CommitCaches(useCurrentCache);
                StoreServerCookies(baseKey, answer);
                if (NodePtr status = SelectSingle(answer, u"/multipart/response[@type=\"message_tracking\"]/@status"))
                    tracker.OnResponseStatus(NodeText(status));
                // Counters are confirmed only when this exchange reported them.
                if (featuresSent)
                    if (NodePtr status = SelectSingle(answer, u"/multipart/response[@type=\"feature_usage_track\"]/@status"))
                        features.OnResponseStatus(NodeText(status));
                if (NodePtr policyResponse = SelectSingle(answer, u"/multipart/response[@type=\"message_policy\"]")) {
                    CMsgPolicy policy;
                    policy.SetStore(&main->GetPolicyStore());
                    policy.ApplyPolicyResponse(WrapInMultipart(NodeXml(policyResponse)));
                }
            }
        } else {
            DeleteFileW(answerFile.c_str());
        }
    } catch (...) {
        result.Set(KeyedString::kUnknownError);
    }
    return result;
}

} // namespace MRVMCX
