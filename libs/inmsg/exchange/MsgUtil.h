// The message utility object: the engine of one exchange with the message server. It builds the
// request document (product manifest, system information, request parts), posts it, hands the
// answer to the message extractor and applies the server cookies, the tracking statuses and the
// policy answer; it owns the document handler, keeps the newest message stamp, the keys and
// folders of the messaging data, the connectivity check and the messaging launch counter.
// Exchanges of all processes of a logon are kept apart by a named mutex.
#pragma once

#include "libs/inmsg/xml/KeyedString.h"
#include "libs/inmsg/xml/MsgXMLHandler.h"

#include "platform/win/Sync.h"

#include <atomic>
#include <string>
#include <vector>

class CMCXPrivilegeCore;
class CMessageStorageInfo;
class WMCXCoreBase;
class WTokenReplacer;

namespace MRVMCX {

class CMsgUtil {
public:
    CMsgUtil();
    // Waits for the connectivity check (it ends by its own time limits).
    virtual ~CMsgUtil();
    CMsgUtil(const CMsgUtil&) = delete;
    CMsgUtil& operator=(const CMsgUtil&) = delete;

    void SetCore(CMCXPrivilegeCore* core) { m_core = core; }
    CMCXPrivilegeCore* GetCore() const { return m_core; }
    WMCXCoreBase* MainStore() const;
    void SetFilterType(int type) { m_filterType = type; }
    int GetFilterType() const { return m_filterType; }
    void SetAutoUpdate(bool on) { m_autoUpdate = on; }
    bool GetAutoUpdate() const { return m_autoUpdate; }
    void SetAppContext(const std::u16string& context) { m_appContext = context; }
    std::u16string GetAppContext() const { return m_appContext; }
    bool IsHandlerReady() { return m_handler.IsReady(); }
    CMsgXMLHandler& GetHandler() { return m_handler; }
    void SetTimestampFromMessages(IXMLDOMNode* document);
    const std::u16string& GetTimestamp() const { return m_timestamp; }

    // The messaging key (the settings store's key), and the keys derived from it.
    std::u16string GetBaseKey() const;
    std::u16string GetMsgTrackingKey() const { return GetBaseKey(); }
    std::u16string GetFeatureUsageKey() const { return GetBaseKey(); }
    std::u16string GetResourceCenterKey() const;
    std::u16string GetMessageCacheFolder(bool current) const;
    std::u16string GetMessageFolder() const;
    int SelectCaches(bool current);
    void CommitCaches(bool current);
    void CollectTokenReplacers();
    void CollectMessageStores(std::vector<CMessageStorageInfo*>& stores) const;

    void StartConnectivityCheck(const std::u16string& baseKey);
    void WaitForConnectivityCheck(DWORD milliseconds);
    bool IsConnectivityCheckDone() const { return m_checkDone; }
    bool IsServerOnline() const { return m_online; }

    void RefreshFilterManifest();
    void RefreshFilterSystemInfo();

    std::u16string BuildMessagesRequest(bool fullRefresh);
    std::u16string BuildPreloadRequest();
    std::u16string BuildSystemInfo();
    std::u16string BuildMainProductEntry(const std::u16string& baseKey);
    std::u16string BuildFurtherProductEntries();
    std::u16string BuildProductManifest(const std::u16string& baseKey);
    std::u16string BuildRequestDocument(const std::u16string& baseKey, const std::u16string& parts);

    KeyedString ExchangeMessages(bool preload, bool useCurrentCache, bool commitCaches, bool fullRefresh,
                                 bool applyUpdates);
    bool IsExchangeRunning();
    // After a retrieval that had to be stopped: makes sure no transfer holds the exchange.
    void ReleaseExchangeLock();

private:
    static DWORD WINAPI ConnectivityCheckThread(LPVOID self);

    std::u16string m_appContext;
    int m_filterType = 0;
    std::u16string m_timestamp = u"0";
    bool m_autoUpdate = false;
    CMCXPrivilegeCore* m_core = nullptr;
    CMsgXMLHandler m_handler;
    std::vector<WTokenReplacer*> m_replacers;
    std::atomic<bool> m_checkDone{false};
    std::atomic<bool> m_online{false};
    std::u16string m_serverAddress;
    HANDLE m_checkThread = nullptr;
    CRITICAL_SECTION m_lock;
};

// The name of the exchange mutex of a logon.
extern const char16_t* const kExchangeMutexName;

std::u16string BuildPolicyRequest();
std::u16string BuildTimestampFilter(const std::u16string& value);
std::u16string BuildMsgTypeFilter(int filterType);
std::u16string BuildServerCookies(const std::u16string& baseKey);
bool StoreServerCookies(const std::u16string& baseKey, IXMLDOMNode* document);
std::u16string WrapInMultipart(const std::u16string& text);
// "MessageServerURL" under the key in HKEY_LOCAL_MACHINE; empty when absent (no exchange then).
std::u16string GetMessageServerURL(const std::u16string& baseKey);
bool CheckServerReachable(const std::u16string& address);
DWORD GetLaunchCount(const std::u16string& baseKey);
void SetLaunchCount(const std::u16string& baseKey, DWORD count);
void IncrementLaunchCount(const std::u16string& baseKey);
void ResetLaunchCount(const std::u16string& baseKey);

} // namespace MRVMCX
