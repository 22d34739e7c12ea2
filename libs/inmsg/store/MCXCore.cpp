#include "libs/inmsg/store/MCXCore.h"

#include "libs/inmsg/exchange/MessageData.h"
#include "libs/inmsg/exchange/Trackers.h"
#include "libs/inmsg/jobs/DimParamHandler.h"
#include "libs/inmsg/ui/MCXMFCUI.h"
#include "libs/inmsg/util/McxUtil.h"
#include "libs/inmsg/workflow/MessageWorkflow.h"

#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"
#include "platform/win/WinCrypt.h"

#include <cstdlib>
#include <cstring>

namespace {

std::u16string Decimal(int64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string WithBackslash(std::u16string folder)
{
    if (!folder.empty() && folder.back() != u'\\')
        folder += u'\\';
    return folder;
}

std::u16string RunningProgramFolder()
{
    WCHAR module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::u16string path(module, length);
    const size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? path : path.substr(0, slash + 1);
}

// Copies text with its terminator when capacity holds it; 27 with length + 1 written back
// otherwise; on success the length is written back.
int CopyOut(const std::u16string& text, WCHAR* buffer, int& capacity)
{
    const int needed = int(text.size()) + 1;
    if (!buffer || capacity < needed) {
        capacity = needed;
        return 27;
    }
    std::memcpy(buffer, text.c_str(), size_t(needed) * sizeof(WCHAR));
    capacity = int(text.size());
    return 0;
}

std::u16string Md5Hex(const BYTE* data, DWORD size)
{
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    std::u16string hex;
    if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
            BYTE digest[16];
            DWORD length = sizeof digest;
            if (CryptHashData(hash, data, size, 0) && CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0))
                hex = BytesToHex(digest, length).Str();
            CryptDestroyHash(hash);
        }
        CryptReleaseContext(provider, 0);
    }
    return hex;
}

} // namespace

IMCXCore::~IMCXCore() = default;

// ---- WMCXCoreBase ----

WMCXCoreBase::WMCXCoreBase(WMCXCoreMap* owner, const std::u16string& componentKey)
    : m_coreMap(owner), m_componentKey(componentKey)
{
    m_replacer.SetProvider(this);
    SetNextProvider(&m_tokenPlugIns);
}

WMCXCoreBase::~WMCXCoreBase()
{
    if (m_workflow)
        m_workflow->Release();
    if (m_uiService)
        m_uiService->Release();
}

int WMCXCoreBase::Start(const McxStartArgs& args, WMCXMFCUI* uiService)
{
    m_settingsKey = args.settingsKey;
    m_productCode = args.productCode;
    m_uiService = uiService;
    m_resourceFolder = args.resourceFolder;
    m_programFolder = WithBackslash(args.programFolder.empty() ? RunningProgramFolder() : args.programFolder);
    m_resourceFolder = m_resourceFolder.empty() ? m_programFolder : WithBackslash(m_resourceFolder);
    m_languageCode = ReadRegistryString(HKEY_LOCAL_MACHINE, m_settingsKey.c_str(), u"DefaultLang").Str();
    if (m_languageCode.empty())
        m_languageCode = u"EN";
    if (m_uiService) {
        m_uiService->AddRef();
        m_uiService->Initialize(m_resourceFolder, args.resourceLibrary, m_programFolder, m_coreMap);
    }
    DWORD total = 0;
    m_totalLaunchCount = ReadRegistryValue(HKEY_CURRENT_USER, m_settingsKey.c_str(), u"totallaunchcount", total)
                             ? int(total)
                             : 0;

    // The policy files: the installation's, the machine's shared one and the user's.
    std::u16string policyFolder = ReadRegistryString(HKEY_LOCAL_MACHINE, m_settingsKey.c_str(), u"PolicyFolder").Str();
    auto folderUnder = [&](const WCHAR* base) {
        std::u16string folder;
        if (!policyFolder.empty()) {
            WCHAR path[MAX_PATH] = {};
            lstrcpynW(path, base, MAX_PATH);
            if (PathAppendW(path, policyFolder.c_str()))
                folder = path;
        } else {
            folder = qvwin::Format(u"%s\\Morvo\\Messages\\<License>_<SourceID>", base);
        }
        return Replace(WithBackslash(folder));
    };
    WCHAR common[MAX_PATH] = {};
    GetCommonAppDataFolder(common);
    WCHAR user[MAX_PATH] = {};
    DWORD userLength = MAX_PATH;
    GetUserAppDataFolder(user, userLength);
    if (!m_policyStore.Open(m_programFolder + u"Message.policy", folderUnder(common) + u"Message.policy",
                            folderUnder(user) + u"Message.policy"))
        return 0;

    m_workflow = MRVMCX::CreateWorkflowProvider();
    InitStorage();
    m_tokenPlugIns.SetUp(m_settingsKey, m_programFolder, InstallationId());
    return 1;
}

void WMCXCoreBase::InitStorage()
{
    m_storageInfo.Init(m_settingsKey, &m_replacer);
    if (m_workflow)
        m_workflow->SetFolder(m_storageInfo.GetActiveWorkflowFolder());
}

int WMCXCoreBase::UpdateLaunchCount(int trigger, const WCHAR*)
{
    if (trigger == 0 && m_totalLaunchCount != -1) {
        ++m_totalLaunchCount;
        WriteRegistryDword(HKEY_CURRENT_USER, m_settingsKey.c_str(), u"totallaunchcount", DWORD(m_totalLaunchCount));
    }
    return 0;
}

int WMCXCoreBase::ReplaceTokens(WCHAR* buffer, int& capacity, const WCHAR*)
{
    if (!buffer)
        return -1;
    const std::u16string replaced = Replace(buffer);
    return CopyOut(replaced, buffer, capacity);
}

void WMCXCoreBase::SetLanguageCode(const WCHAR* code)
{
    m_languageCode = code ? code : u"";
    InitStorage();
}

void WMCXCoreBase::SetProductTitle(const WCHAR* title, const WCHAR*)
{
    m_productTitle = title ? title : u"";
}

int WMCXCoreBase::TrackFeatureUsage(const WCHAR* featureId)
{
    WFeatureTracker tracker;
    tracker.Initialize(m_settingsKey);
    tracker.IncrementUsage(featureId ? featureId : u"");
    return 0;
}

bool WMCXCoreBase::GetPolicyValue(const WCHAR* name, WCHAR* buffer, int& capacity)
{
    return m_policyStore.GetValue(name ? name : u"", buffer, capacity);
}

bool WMCXCoreBase::SetPolicyValue(const WCHAR* name, const WCHAR* value, int fromServer)
{
    return m_policyStore.SetValue(name ? name : u"", value ? value : u"", fromServer != 0);
}

int WMCXCoreBase::GetConfigString(const WCHAR* name, WCHAR* buffer, int& capacity)
{
    const std::u16string value = ReadRegistryString(HKEY_LOCAL_MACHINE, m_settingsKey.c_str(), name).Str();
    if (!buffer) {
        capacity = int(value.size());
        return 0;
    }
    if (int(value.size()) >= capacity) {
        capacity = int(value.size()) + 1;
        return 27;
    }
    std::memcpy(buffer, value.c_str(), (value.size() + 1) * sizeof(WCHAR));
    capacity = int(value.size());
    return 0;
}

void WMCXCoreBase::Release(int)
{
    delete this;
}

int WMCXCoreBase::GetProgramFolder(WCHAR* buffer, int& capacity)
{
    return CopyOut(m_programFolder, buffer, capacity);
}

int WMCXCoreBase::GetResourceFolder(WCHAR* buffer, int& capacity)
{
    const int needed = int(m_resourceFolder.size()) + 1;
    const bool fits = buffer && capacity >= needed;
    if (fits)
        std::memcpy(buffer, m_resourceFolder.c_str(), size_t(needed) * sizeof(WCHAR));
    capacity = needed;
    return fits ? 0 : 27;
}

int WMCXCoreBase::GetSettingsKey(WCHAR* buffer, int& capacity)
{
    return CopyOut(m_settingsKey, buffer, capacity);
}

int WMCXCoreBase::GetLaunchNumber()
{
    DWORD launches = 0;
    ReadRegistryValue(HKEY_CURRENT_USER, m_settingsKey.c_str(), u"Launches", launches);
    return int(launches) + 1;
}

void WMCXCoreBase::SetServerData(const WCHAR* name, const WCHAR* value)
{
    SetServerDataValue(m_settingsKey.c_str(), name, value);
}

void WMCXCoreBase::WriteLog(const std::u16string& text)
{
    if (m_uiService)
        m_uiService->WriteLog(text);
}

bool WMCXCoreBase::GetProductTitle(WCHAR* buffer, int& capacity)
{
    const int length = int(m_productTitle.size());
    const bool ok = !m_productTitle.empty() && buffer && length < capacity;
    if (ok)
        std::memcpy(buffer, m_productTitle.c_str(), (m_productTitle.size() + 1) * sizeof(WCHAR));
    capacity = length;
    return ok;
}

void WMCXCoreBase::LaunchDownloadJob(const char* fragment, int byteCount, const std::u16string& sourcePath, bool silent)
{
    MRVMCX::CDimParamHandler handler;
    if (!handler.Process(m_settingsKey, m_uiService, &m_replacer, m_workflow, fragment, byteCount, sourcePath, silent) ||
        !handler.WriteParamsFile())
        return;
    const std::u16string commandLine = handler.GetCommandLine();
    if (commandLine.empty())
        return;
    WCHAR folder[256] = {};
    int capacity = 255;
    GetProgramFolder(folder, capacity);
    WriteLog(u"Before LaunchDIMEXE - DIM Folder: " + std::u16string(folder) + u" params: " + commandLine);
    StartDownloadManager(folder, commandLine.c_str(), FALSE);
}

bool WMCXCoreBase::IsResourceCentreDue(int occasion)
{
    if (!m_resourceCentreSchedule.IsLoaded()) {
        const BYTE codes[12] = {};
        m_resourceCentreSchedule.Load(MakeScheduleRecord(1, 1, 7, 0, 0xFFFFFFFFu), m_settingsKey + u"\\RC", codes);
    }
    return m_resourceCentreSchedule.IsDue(1, occasion);
}

std::u16string WMCXCoreBase::GetCountryCodeOverride()
{
    return ReadRegistryString(HKEY_LOCAL_MACHINE, m_settingsKey.c_str(), u"CountryCodeOverride").Str();
}

std::u16string WMCXCoreBase::GetIPAddressOverride()
{
    return ReadRegistryString(HKEY_LOCAL_MACHINE, m_settingsKey.c_str(), u"IPAddressOverride").Str();
}

std::u16string WMCXCoreBase::InstallationId()
{
    const std::u16string id = ReadRegistryString(HKEY_LOCAL_MACHINE, m_settingsKey.c_str(), u"LicenseID").Str();
    return id.empty() ? m_productCode : id;
}

std::u16string WMCXCoreBase::HardwareId()
{
    if (!m_hardwareId.empty())
        return m_hardwareId;
    WCHAR text[256] = {};
    DWORD capacity = 255;
    if (!GetAdapterAddressText(text, capacity))
        return {};
    // The first 16 bytes of the UTF-16 text: its first eight characters, little-endian.
    BYTE bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[2 * i] = BYTE(text[i]);
        bytes[2 * i + 1] = BYTE(text[i] >> 8);
    }
    m_hardwareId = Md5Hex(bytes, sizeof bytes);
    return m_hardwareId;
}

bool WMCXCoreBase::GetTokenValue(const WCHAR* name, WStringEx& value)
{
    std::u16string text;
    if (IsToken(name, u"ProductTitle"))
        text = m_productTitle;
    else if (IsToken(name, u"LC"))
        text = Decimal(GetLaunchNumber());
    else if (IsToken(name, u"SVRCKS"))
        text = GetServerDataQuery(m_settingsKey.c_str()).Str();
    else if (IsToken(name, u"LangPath"))
        text = m_resourceFolder;
    else if (IsToken(name, u"LangCode"))
        text = m_languageCode;
    else if (IsToken(name, u"License"))
        text = InstallationId();
    else if (IsToken(name, u"PCID"))
        text = ReadRegistryString(HKEY_LOCAL_MACHINE, m_settingsKey.c_str(), u"PCID").Str();
    else if (IsToken(name, u"SourceID"))
        text = ReadRegistryString(HKEY_LOCAL_MACHINE, m_settingsKey.c_str(), u"SourceID").Str().substr(0, 260);
    else if (IsToken(name, u"HWID"))
        text = HardwareId();
    else if (IsToken(name, u"FeatureID"))
        text = m_componentKey;
    else if (IsToken(name, u"Version"))
        text = ReadRegistryString(HKEY_LOCAL_MACHINE, m_settingsKey.c_str(), u"version").Str().substr(0, 260);
    else if (IsToken(name, u"TotalLaunchCount"))
        text = Decimal(m_totalLaunchCount);
    else {
        // A name no plug-in answers stays in the text as written.
        return AskNextProvider(name, value) && !value.IsEmpty();
    }
    value.AssignText(text.c_str());
    return true;
}

// ---- WMCXCoreMap ----

WMCXCoreMap::WMCXCoreMap() = default;
WMCXCoreMap::~WMCXCoreMap() = default;

WMCXCoreBase* WMCXCoreMap::StoreFor(const WCHAR* componentKey) const
{
    if (!componentKey || !*componentKey)
        return m_mainStore;
    auto it = m_componentStores.find(componentKey);
    return it == m_componentStores.end() ? nullptr : it->second;
}

int WMCXCoreMap::Start(const McxStartArgs& args, WMCXMFCUI* uiService)
{
    auto* store = new WMCXCoreBase(this);
    m_mainStore = store;
    m_allStores.push_back(store);
    return store->Start(args, uiService);
}

int WMCXCoreMap::UpdateLaunchCount(int trigger, const WCHAR* componentKey)
{
    WMCXCoreBase* store = StoreFor(componentKey);
    return store ? store->UpdateLaunchCount(trigger, componentKey) : 19;
}

int WMCXCoreMap::ReplaceTokens(WCHAR* buffer, int& capacity, const WCHAR* componentKey)
{
    WMCXCoreBase* store = StoreFor(componentKey);
    return store ? store->ReplaceTokens(buffer, capacity, componentKey) : 19;
}

void WMCXCoreMap::SetLaunchMode(int mode, const WCHAR* componentKey)
{
    if (WMCXCoreBase* store = StoreFor(componentKey))
        store->SetLaunchMode(mode, componentKey);
}

void WMCXCoreMap::SetLanguageCode(const WCHAR* code)
{
    for (WMCXCoreBase* store : m_allStores)
        store->SetLanguageCode(code);
    for (auto& [key, store] : m_componentStores)
        store->SetLanguageCode(code);
}

void WMCXCoreMap::SetProductTitle(const WCHAR* title, const WCHAR* componentKey)
{
    if (WMCXCoreBase* store = StoreFor(componentKey))
        store->SetProductTitle(title, componentKey);
}

int WMCXCoreMap::TrackFeatureUsage(const WCHAR* featureId)
{
    return m_mainStore ? m_mainStore->TrackFeatureUsage(featureId) : -1;
}

bool WMCXCoreMap::GetPolicyValue(const WCHAR* name, WCHAR* buffer, int& capacity)
{
    return m_mainStore && m_mainStore->GetPolicyValue(name, buffer, capacity);
}

bool WMCXCoreMap::SetPolicyValue(const WCHAR* name, const WCHAR* value, int fromServer)
{
    if (!m_mainStore)
        return false;
    const bool result = m_mainStore->SetPolicyValue(name, value, fromServer);
    for (auto& [key, store] : m_componentStores)
        store->SetPolicyValue(name, value, fromServer);
    return result;
}

int WMCXCoreMap::GetConfigString(const WCHAR* name, WCHAR* buffer, int& capacity)
{
    return m_mainStore ? m_mainStore->GetConfigString(name, buffer, capacity) : -1;
}

void WMCXCoreMap::Release(int flag)
{
    for (auto& [key, store] : m_componentStores)
        store->Release(flag);
    m_componentStores.clear();
    for (WMCXCoreBase* store : m_allStores)
        if (store != m_mainStore)
            store->Release(flag);
    m_allStores.clear();
    if (m_mainStore)
        m_mainStore->Release(flag);
    m_mainStore = nullptr;
    delete this;
}

// ---- WMCXCore ----

WMCXCore::WMCXCore() = default;
WMCXCore::~WMCXCore() = default;

bool WMCXCore::Initialize(const McxStartArgs& args)
{
    if (m_coreMap)
        return true;
    m_uiService = new WMCXMFCUI();
    m_coreMap = new WMCXCoreMap();
    return m_coreMap->Start(args, m_uiService) == 1;
}

int WMCXCore::Start(const McxStartArgs& args, WMCXMFCUI*)
{
    return Initialize(args) ? 1 : 0;
}

int WMCXCore::UpdateLaunchCount(int trigger, const WCHAR* componentKey)
{
    return m_coreMap ? m_coreMap->UpdateLaunchCount(trigger, componentKey) : -1;
}

int WMCXCore::ReplaceTokens(WCHAR* buffer, int& capacity, const WCHAR* componentKey)
{
    return m_coreMap ? m_coreMap->ReplaceTokens(buffer, capacity, componentKey) : -1;
}

void WMCXCore::SetLaunchMode(int mode, const WCHAR* componentKey)
{
    if (m_coreMap)
        m_coreMap->SetLaunchMode(mode, componentKey);
}

void WMCXCore::SetLanguageCode(const WCHAR* code)
{
    if (!m_coreMap)
        return;
    m_coreMap->SetLanguageCode(code);
    if (m_uiService)
        if (MRVMCX::IMessageData* data = m_uiService->GetMessageData())
            data->RefreshFilterManifest();
}

void WMCXCore::SetProductTitle(const WCHAR* title, const WCHAR* componentKey)
{
    if (m_coreMap)
        m_coreMap->SetProductTitle(title, componentKey);
}

int WMCXCore::TrackFeatureUsage(const WCHAR* featureId)
{
    return m_coreMap ? m_coreMap->TrackFeatureUsage(featureId) : -1;
}

bool WMCXCore::GetPolicyValue(const WCHAR* name, WCHAR* buffer, int& capacity)
{
    return m_coreMap && m_coreMap->GetPolicyValue(name, buffer, capacity);
}

bool WMCXCore::SetPolicyValue(const WCHAR* name, const WCHAR* value, int fromServer)
{
    return m_coreMap && m_coreMap->SetPolicyValue(name, value, fromServer);
}

int WMCXCore::GetConfigString(const WCHAR* name, WCHAR* buffer, int& capacity)
{
    return m_coreMap ? m_coreMap->GetConfigString(name, buffer, capacity) : -1;
}

void WMCXCore::Release(int flag)
{
    if (m_coreMap)
        m_coreMap->Release(flag);
    m_coreMap = nullptr;
    if (m_uiService)
        m_uiService->Release();
    m_uiService = nullptr;
    delete this;
}

// ---- CMCXPrivilegeCore ----

CMCXPrivilegeCore::CMCXPrivilegeCore() = default;
CMCXPrivilegeCore::~CMCXPrivilegeCore() = default;

bool CMCXPrivilegeCore::InitializePrivileged(const McxStartArgs& args)
{
    if (!Initialize(args))
        return false;
    if (m_coreMap)
        m_privilegedMap = m_coreMap;
    return true;
}

WMCXCoreBase* CMCXPrivilegeCore::GetMainStore() const
{
    return m_privilegedMap ? m_privilegedMap->GetMainStore() : nullptr;
}

WMCXMFCUI* CMCXPrivilegeCore::GetUIService() const
{
    WMCXCoreBase* store = GetMainStore();
    return store ? store->GetUIService() : nullptr;
}

const std::map<std::u16string, WMCXCoreBase*>* CMCXPrivilegeCore::GetComponentStores() const
{
    return m_privilegedMap && m_privilegedMap->GetMainStore() ? &m_privilegedMap->GetComponentStores() : nullptr;
}

WMCXPolicyStore* CMCXPrivilegeCore::GetPolicyStore() const
{
    WMCXCoreBase* store = GetMainStore();
    return store ? &store->GetPolicyStore() : nullptr;
}
