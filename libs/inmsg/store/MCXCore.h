// The messaging settings store: the product's registry key, folders, language, display name,
// the user's policy choices, launch counters, server data, message folders, workflow pages and
// the values of the tokens in texts. Callers hold the facade (IMCXCore: WMCXCore, in practice
// CMCXPrivilegeCore); the map (WMCXCoreMap) routes each operation to the main store or a
// component's; the store proper is WMCXCoreBase.
//
// Status results: 0 success, 27 the buffer is too small (the needed length written back), 19 no
// store for the component key, -1 a facade that was never started.
#pragma once

#include "libs/inmsg/store/MessageStorageInfo.h"
#include "libs/inmsg/store/PlugIn.h"
#include "libs/inmsg/store/PolicyStore.h"
#include "libs/inmsg/store/ScheduleData.h"
#include "libs/inmsg/text/TokenReplacer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class IMCX_UIBase;
class WMCXMFCUI;
class WMCXCoreBase;
class WMCXCoreMap;

namespace MRVMCX {
class IWorkflowProvider;
}

// The arguments of a store's start.
struct McxStartArgs {
    std::u16string programFolder;
    std::u16string resourceFolder;
    std::u16string resourceLibrary;
    std::u16string settingsKey;
    std::u16string productCode;
    std::u16string productCode2;
};

class IMCXCore {
public:
    virtual int Start(const McxStartArgs& args, WMCXMFCUI* uiService) = 0;
    virtual int UpdateLaunchCount(int trigger, const WCHAR* componentKey) = 0;
    virtual int ReplaceTokens(WCHAR* buffer, int& capacity, const WCHAR* componentKey) = 0;
    virtual void SetLaunchMode(int mode, const WCHAR* componentKey) = 0;
    virtual void SetLanguageCode(const WCHAR* code) = 0;
    virtual void SetProductTitle(const WCHAR* title, const WCHAR* componentKey) = 0;
    virtual int TrackFeatureUsage(const WCHAR* featureId) = 0;
    virtual bool GetPolicyValue(const WCHAR* name, WCHAR* buffer, int& capacity) = 0;
    virtual bool SetPolicyValue(const WCHAR* name, const WCHAR* value, int fromServer) = 0;
    virtual int GetConfigString(const WCHAR* name, WCHAR* buffer, int& capacity) = 0;
    virtual void Release(int flag) = 0;
    virtual ~IMCXCore();
};

class WMCXCoreBase : public IMCXCore, public WTokenValueProvider {
public:
    explicit WMCXCoreBase(WMCXCoreMap* owner, const std::u16string& componentKey = {});
    ~WMCXCoreBase() override;

    // IMCXCore, on this store
    int Start(const McxStartArgs& args, WMCXMFCUI* uiService) override;
    int UpdateLaunchCount(int trigger, const WCHAR* componentKey) override;
    int ReplaceTokens(WCHAR* buffer, int& capacity, const WCHAR* componentKey) override;
    void SetLaunchMode(int mode, const WCHAR* componentKey) override { m_launchMode = mode; (void)componentKey; }
    void SetLanguageCode(const WCHAR* code) override;
    void SetProductTitle(const WCHAR* title, const WCHAR* componentKey) override;
    int TrackFeatureUsage(const WCHAR* featureId) override;
    bool GetPolicyValue(const WCHAR* name, WCHAR* buffer, int& capacity) override;
    bool SetPolicyValue(const WCHAR* name, const WCHAR* value, int fromServer) override;
    int GetConfigString(const WCHAR* name, WCHAR* buffer, int& capacity) override;
    void Release(int flag) override;

    // WTokenValueProvider: the store's own tokens; other names go to the token plug-ins.
    bool GetTokenValue(const WCHAR* name, WStringEx& value) override;

    int GetProgramFolder(WCHAR* buffer, int& capacity);
    int GetResourceFolder(WCHAR* buffer, int& capacity);
    int GetSettingsKey(WCHAR* buffer, int& capacity);
    int GetLaunchNumber();
    void SetServerData(const WCHAR* name, const WCHAR* value);
    void WriteLog(const std::u16string& text);
    bool GetProductTitle(WCHAR* buffer, int& capacity);
    // Runs a download-and-run job from a page fragment (UTF-8 bytes).
    void LaunchDownloadJob(const char* fragment, int byteCount, const std::u16string& sourcePath, bool silent);
    MRVMCX::IWorkflowProvider* GetWorkflow() { return m_workflow; }
    WMCXMFCUI* GetUIService() { return m_uiService; }
    bool IsResourceCentreDue(int occasion);
    WTokenReplacer& GetTokenReplacer() { return m_replacer; }
    CMessageStorageInfo& GetStorageInfo() { return m_storageInfo; }
    WMCXPolicyStore& GetPolicyStore() { return m_policyStore; }
    // The override values of the messages request: country code, else IP address.
    std::u16string GetCountryCodeOverride();
    std::u16string GetIPAddressOverride();

    const std::u16string& ProgramFolder() const { return m_programFolder; }
    const std::u16string& ResourceFolder() const { return m_resourceFolder; }
    const std::u16string& SettingsKey() const { return m_settingsKey; }
    const std::u16string& LanguageCode() const { return m_languageCode; }
    const std::u16string& ProductTitle() const { return m_productTitle; }
    const std::u16string& ComponentKey() const { return m_componentKey; }
    int LaunchMode() const { return m_launchMode; }
    int TotalLaunchCount() const { return m_totalLaunchCount; }
    // The installation identifier ("License"): HKEY_LOCAL_MACHINE "LicenseID", else the product code.
    std::u16string InstallationId();
    // The hardware identifier: 32 hexadecimal digits of the MD5 of the adapter text's first
    // 16 bytes (computed once; empty while it cannot be computed).
    std::u16string HardwareId();
    // Replaces tokens in a text through this store's values.
    std::u16string Replace(const std::u16string& text) { return m_replacer.Replace(text); }

private:
    void InitStorage();

    std::u16string m_programFolder;
    WMCXMFCUI* m_uiService = nullptr;
    std::u16string m_resourceFolder;
    std::u16string m_languageCode;
    std::u16string m_settingsKey;
    std::u16string m_productCode;
    CMCXPlugIn m_tokenPlugIns;
    int m_launchMode = 0;
    std::u16string m_productTitle;
    std::u16string m_hardwareId;
    WMCXCoreMap* m_coreMap;
    std::u16string m_componentKey;
    WMCXPolicyStore m_policyStore;
    CMessageStorageInfo m_storageInfo;
    MRVMCX::IWorkflowProvider* m_workflow = nullptr;
    WTokenReplacer m_replacer;
    int m_totalLaunchCount = 0;
    WMCXScheduleDataIter m_resourceCentreSchedule;
};

class WMCXCoreMap : public IMCXCore {
public:
    WMCXCoreMap();
    ~WMCXCoreMap() override;

    int Start(const McxStartArgs& args, WMCXMFCUI* uiService) override;
    int UpdateLaunchCount(int trigger, const WCHAR* componentKey) override;
    int ReplaceTokens(WCHAR* buffer, int& capacity, const WCHAR* componentKey) override;
    void SetLaunchMode(int mode, const WCHAR* componentKey) override;
    void SetLanguageCode(const WCHAR* code) override;
    void SetProductTitle(const WCHAR* title, const WCHAR* componentKey) override;
    int TrackFeatureUsage(const WCHAR* featureId) override;
    bool GetPolicyValue(const WCHAR* name, WCHAR* buffer, int& capacity) override;
    bool SetPolicyValue(const WCHAR* name, const WCHAR* value, int fromServer) override;
    int GetConfigString(const WCHAR* name, WCHAR* buffer, int& capacity) override;
    void Release(int flag) override;

    WMCXCoreBase* GetMainStore() const { return m_mainStore; }
    // Component key -> store, ordered by the keys' code units.
    const std::map<std::u16string, WMCXCoreBase*>& GetComponentStores() const { return m_componentStores; }
    // The store a key addresses (empty or null: the main store); null when none.
    WMCXCoreBase* StoreFor(const WCHAR* componentKey) const;

private:
    std::map<std::u16string, WMCXCoreBase*> m_componentStores;
    WMCXCoreBase* m_mainStore = nullptr;
    std::vector<WMCXCoreBase*> m_allStores;
};

class WMCXCore : public IMCXCore {
public:
    WMCXCore();
    ~WMCXCore() override;

    // True at once when already started; else makes the UI service and the map and starts it.
    bool Initialize(const McxStartArgs& args);

    int Start(const McxStartArgs& args, WMCXMFCUI* uiService) override;
    int UpdateLaunchCount(int trigger, const WCHAR* componentKey) override;
    int ReplaceTokens(WCHAR* buffer, int& capacity, const WCHAR* componentKey) override;
    void SetLaunchMode(int mode, const WCHAR* componentKey) override;
    // Applies to every store, then asks the message data object to refresh its manifest.
    void SetLanguageCode(const WCHAR* code) override;
    void SetProductTitle(const WCHAR* title, const WCHAR* componentKey) override;
    int TrackFeatureUsage(const WCHAR* featureId) override;
    bool GetPolicyValue(const WCHAR* name, WCHAR* buffer, int& capacity) override;
    bool SetPolicyValue(const WCHAR* name, const WCHAR* value, int fromServer) override;
    int GetConfigString(const WCHAR* name, WCHAR* buffer, int& capacity) override;
    // Releases the map with its stores, then the facade itself.
    void Release(int flag) override;

protected:
    WMCXCoreMap* m_coreMap = nullptr;
    WMCXMFCUI* m_uiService = nullptr;
};

class CMCXPrivilegeCore : public WMCXCore {
public:
    CMCXPrivilegeCore();
    ~CMCXPrivilegeCore() override;

    bool InitializePrivileged(const McxStartArgs& args);

    // Null without a remembered map (or without a main store).
    WMCXCoreMap* GetCoreMap() const { return m_privilegedMap; }
    WMCXCoreBase* GetMainStore() const;
    WMCXMFCUI* GetUIService() const;
    const std::map<std::u16string, WMCXCoreBase*>* GetComponentStores() const;
    WMCXPolicyStore* GetPolicyStore() const;
    // The override value of the messages request (country code, else IP address).
    WMCXCoreBase* GetOverrideData() const { return GetMainStore(); }

private:
    WMCXCoreMap* m_privilegedMap = nullptr;
};
