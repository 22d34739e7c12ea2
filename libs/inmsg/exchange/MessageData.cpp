/*
 * Implements the messaging library's IMessageData: it joins the message files, trackers, policies
 * and settings core behind one object, and runs the message exchange on a background thread. Most
 * methods pass straight to m_util or its handler, or build a short-lived tracker or policy for the
 * call. CreateMessageData makes the object, CreateSettingsCore attaches the core, Retrieve or
 * SetRetrievalEnabled starts the thread, and Release ends everything. Until a core is attached,
 * methods that need one get a null store or return nothing.
 */
#include "libs/inmsg/exchange/MessageData.h"

#include "libs/inmsg/exchange/AutoUpdate.h"
#include "libs/inmsg/exchange/MsgPolicy.h"
#include "libs/inmsg/exchange/MsgUtil.h"
#include "libs/inmsg/exchange/Trackers.h"
#include "libs/inmsg/net/HttpTransfer.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/store/ScheduleData.h"
#include "libs/inmsg/util/McxUtil.h"

#include "platform/com/ObjBase.h"
#include "platform/win/Registry.h"
#include "platform/win/Sync.h"
#include "platform/win/Thread.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace MRVMCX {

IMessageData::~IMessageData() = default;

namespace {

// Waited out in steps of 50 ms, so at most 120 of them.
constexpr DWORD kConnectivityWaitMs = 6000;

// Lives on the heap and is destroyed only by Release, which joins the thread before deleting the
// object.
class CMessageData final : public IMessageData {
public:
    CMessageData() { AllowTransfers(); }
    ~CMessageData() override = default;

    DocumentPtr GetMessagesDocument() override
    {
        // Callers must expect null: without a core or a base key there is nothing to load.
        if (!m_core || m_util.GetBaseKey().empty())
            return nullptr;
        CMsgXMLHandler& handler = m_util.GetHandler();
        // The current cache comes first; the plain message folder is used only when the cache has
        // no messages file. The folder is set on the one handler the other methods use too.
        handler.SetFolder(GetMessageCacheFolder(true));
        if (!handler.MessagesFileExists())
            handler.SetFolder(GetMessageFolderPath());
        DocumentPtr doc = handler.LoadDocument();
        m_util.SetTimestampFromMessages(doc);
        return doc;
    }
    DocumentPtr GetLoadedDocument() override { return m_util.GetHandler().GetDocument(); }
    void Unused(int) override {}
    bool Initialize() override { return m_util.IsHandlerReady(); }

    void Retrieve(bool forced, int filterType) override;
    CMCXPrivilegeCore* CreateSettingsCore(const McxStartArgs& args) override;
    void Release() override;

    bool GetPolicyValue(const std::u16string& name, WCHAR* buffer, int& length) override
    {
        CMsgPolicy policy;
        policy.SetStore(PolicyStore());
        return policy.GetValue(name, buffer, length);
    }
    bool SetPolicyValue(const std::u16string& name, const std::u16string& value, int flag) override
    {
        CMsgPolicy policy;
        policy.SetStore(PolicyStore());
        return policy.SetValue(name, value, flag);
    }
    void NotifyMessageTracking(const std::u16string& id, const std::u16string& source, const std::u16string& type) override
    {
        WMsgTracker tracker;
        tracker.Initialize(m_util.GetMsgTrackingKey());
        tracker.TrackEvent(id, source, type);
    }
    bool HasMessageBeenTracked(const std::u16string& id, const std::u16string& source, const std::u16string& type) override
    {
        WMsgTracker tracker;
        tracker.Initialize(m_util.GetMsgTrackingKey());
        return tracker.HasEvent(id, source, type);
    }
    void AddTrackingData(const std::u16string& id, const std::u16string& name, const std::u16string& value) override
    {
        WMsgTracker tracker;
        tracker.Initialize(m_util.GetMsgTrackingKey());
        tracker.SetCustomData(id, name, value);
    }
    bool IsExchangeRunning() override { return m_util.IsExchangeRunning(); }
    WMCXCoreBase* GetCore() override { return m_core ? m_core->GetMainStore() : nullptr; }
    bool IsMessageValid(IXMLDOMNode* message, int64_t time) override
    {
        // A time of 0 means that no time is given, so the moment 0 itself cannot be asked about.
        return m_util.GetHandler().GetFilter().IsValid(message, time ? std::optional<int64_t>(time) : std::nullopt);
    }
    bool IsMessageVisible(IXMLDOMNode* message) override { return m_util.GetHandler().GetFilter().IsVisible(message); }
    int SelectCaches(bool current) override { return m_util.SelectCaches(current); }
    void IncrementLaunchCount() override
    {
        const std::u16string key = m_util.GetBaseKey();
        // The qualification is needed: inside the class the plain name finds this member, which
        // takes no key.
        if (!key.empty())
            MRVMCX::IncrementLaunchCount(key);
    }
    std::u16string MakePath(const std::u16string& relativePath) override { return m_util.GetHandler().MakePath(relativePath); }
    bool GetMessageFolder(WCHAR* buffer, int& length) override { return m_util.GetHandler().GetFolder(buffer, length); }
    NodeList SelectByAttribute(const NodeList& messages, const std::u16string& name, const std::u16string& value) override
    {
        return m_util.GetHandler().SelectByAttribute(messages, name, value);
    }
    NodeList GetMessages(const std::u16string& type, bool filter, const std::u16string& context) override
    {
        return m_util.GetHandler().GetMessages(type, filter, nullptr, context);
    }
    NodeList GetPushMessages(int displayType, bool onlyDue) override
    {
        return m_util.GetHandler().GetPushMessages(displayType, onlyDue, m_util.GetMsgTrackingKey());
    }
    void SetDoNotDisplay(const std::u16string& id) override
    {
        WMsgTracker tracker;
        tracker.Initialize(m_util.GetMsgTrackingKey());
        tracker.SetDoNotDisplay(id);
    }
    bool IsDoNotDisplay(const std::u16string& id) override
    {
        WMsgTracker tracker;
        tracker.Initialize(m_util.GetMsgTrackingKey());
        return tracker.IsDoNotDisplay(id);
    }
    bool GetContentAttribute(IXMLDOMNode* message, const std::u16string& contentType, const std::u16string& attribute,
                             WCHAR* buffer, int& length) override
    {
        return m_util.GetHandler().GetContentAttribute(message, contentType, attribute, buffer, length);
    }
    bool GetMainContentAttribute(IXMLDOMNode* message, const std::u16string& attribute, WCHAR* buffer, int& length) override
    {
        return m_util.GetHandler().GetMainContentAttribute(message, attribute, buffer, length);
    }
    NodeList FilterByContext(const NodeList& messages, const std::u16string& context) override
    {
        return m_util.GetHandler().FilterByContext(messages, context);
    }
    int CountMessages(const std::u16string& type, bool unfiltered) override
    {
        // GetMessages takes a flag to filter, the opposite of unfiltered, hence the negation.
        return int(GetMessages(type, !unfiltered, u"").size());
    }
    void SetRetrievalEnabled(bool enabled) override;
    KeyedString ExchangeMessages(bool preload, bool useCurrentCache, bool commitCaches, bool fullRefresh,
                                 bool applyUpdates) override
    {
        // The retrieval thread calls this as well, and an exception leaving a thread's function
        // would end the process. It becomes an error result instead.
        try {
            return m_util.ExchangeMessages(preload, useCurrentCache, commitCaches, fullRefresh, applyUpdates);
        } catch (...) {
            return KeyedString(KeyedString::kUnknownError);
        }
    }
    std::u16string GetMessageFolderPath() override { return m_util.GetMessageFolder(); }
    std::u16string GetMessageCacheFolder(bool current) override { return m_util.GetMessageCacheFolder(current); }
    void RunAutoUpdate(IXMLDOMNode* message, bool run, bool current) override
    {
        WCHAR path[260] = {};
        // Goes in as the buffer's capacity in characters.
        int length = 260;
        if (!GetContentAttribute(message, u"detail", u"localpath", path, length))
            return;
        CMsgAutoUpdate update;
        update.SetStorageKey(m_util.GetBaseKey());
        update.SetMessageFolder(GetMessageCacheFolder(current));
        update.SetJobSystem(GetCore());
        update.ProcessUpdate(path, run);
    }
    void SetOnline(bool online) override { m_util.GetHandler().SetOnline(online); }
    bool IsOnline() override { return m_util.GetHandler().GetFilter().IsOnline(); }
    void RefreshFilterManifest() override { m_util.RefreshFilterManifest(); }
    void SetAppContext(const std::u16string& name) override { m_util.SetAppContext(name); }
    std::u16string GetAppContext() override { return m_util.GetAppContext(); }
    bool WaitForRetrieval(unsigned milliseconds) override
    {
        // The thread clears the flag just before it returns, so true means the exchange is over,
        // though the thread may still be on its way out.
        if (!m_retrievalRunning)
            return true;
        return !m_retrievalThread || WaitForSingleObject(m_retrievalThread, milliseconds) == WAIT_OBJECT_0;
    }

private:
    WMCXPolicyStore* PolicyStore() const { return m_core ? m_core->GetPolicyStore() : nullptr; }
    void StartRetrievalThread(int priority);
    static DWORD WINAPI RetrievalThread(LPVOID self);

    // Stays open after the thread has ended, until the next start or Release closes it.
    HANDLE m_retrievalThread = nullptr;
    // Set by StartRetrievalThread before the thread exists and cleared by the thread as its last
    // act.
    std::atomic<bool> m_retrievalRunning{false};
    // Set only by Release and never cleared, as the object does not outlive it.
    std::atomic<bool> m_stopping{false};
    bool m_retrievalEnabled = true;
    // Null until CreateSettingsCore succeeds. m_util holds the same pointer, so both are set and
    // cleared together.
    CMCXPrivilegeCore* m_core = nullptr;
    CMsgUtil m_util;
};

DWORD WINAPI CMessageData::RetrievalThread(LPVOID self)
{
    auto* data = static_cast<CMessageData*>(self);
    // A successful CoInitializeEx has to be matched by CoUninitialize on this same thread, so all
    // the work sits inside this block.
    if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        // Waits for the connectivity check in short steps, so that a release is not held up.
        for (DWORD waited = 0; waited < kConnectivityWaitMs && !data->m_stopping; waited += 50) {
            data->m_util.WaitForConnectivityCheck(50);
            if (data->m_util.IsConnectivityCheckDone())
                break;
        }
        // Asked again after the wait, since a release or a lost connection may have come
        // meanwhile.
        if (!data->m_stopping && data->IsOnline()) {
            const KeyedString result = data->ExchangeMessages(false, false, true, false, true);
            if (WMCXCoreBase* core = data->GetCore())
                core->WriteLog(u"Message exchange: " + (result.IsOk() ? std::u16string(u"ok") : result.GetText()));
        }
        CoUninitialize();
    }
    // Cleared on every path, a failed COM start included; otherwise no later retrieval could
    // begin.
    data->m_retrievalRunning = false;
    return 0;
}

void CMessageData::StartRetrievalThread(int priority)
{
    if (m_retrievalRunning)
        return;
    // The last thread has finished but its handle is still open, and overwriting it would leak it.
    if (m_retrievalThread) {
        WaitForSingleObject(m_retrievalThread, INFINITE); // it has ended: it cleared the flag
        CloseHandle(m_retrievalThread);
        m_retrievalThread = nullptr;
    }
    // Set before the thread exists: set afterwards, it could overwrite the false of a thread that
    // had already finished and block every later start.
    m_retrievalRunning = true;
    // Created suspended so that the handle is stored and the priority set before it runs.
    m_retrievalThread = CreateThread(nullptr, 0, &CMessageData::RetrievalThread, this, CREATE_SUSPENDED, nullptr);
    if (!m_retrievalThread) {
        m_retrievalRunning = false;
        return;
    }
    SetThreadPriority(m_retrievalThread, priority);
    ResumeThread(m_retrievalThread);
}

void CMessageData::Retrieve(bool forced, int filterType)
{
    const std::u16string baseKey = m_util.GetBaseKey();
    // The user's value is asked for first and the machine's only when that is missing; 1 is the
    // default and the one value that lets an unforced call go on.
    DWORD retrieve = 1;
    if (!ReadRegistryValue(HKEY_CURRENT_USER, baseKey.c_str(), u"Retrieve", retrieve))
        ReadRegistryValue(HKEY_LOCAL_MACHINE, baseKey.c_str(), u"Retrieve", retrieve);
    if (retrieve != 1 && !forced)
        return;
    bool autoUpdate = true;
    bool communicate = true;
    if (!forced) {
        CMsgPolicy policy;
        policy.SetStore(PolicyStore());
        autoUpdate = policy.IsAutoUpdateEnabled();
        communicate = policy.IsCommunicationOptedIn();
    }
    // With automatic updates on and communication declined, the exchange still runs but with
    // filter type 1. For example, a call with type 0 goes on with type 1.
    if (autoUpdate && !communicate) {
        communicate = true;
        filterType = 1;
    }
    // A forced call skips the registry value, the policies and the schedule, and runs without
    // automatic updates.
    if (forced)
        autoUpdate = false;
    m_util.SetAutoUpdate(autoUpdate);
    if (!((communicate && m_retrievalEnabled) || forced))
        return;
    std::string code = "msg";
    if (m_core) {
        int length = 0;
        // The first call, without a buffer, only asks for the length; the second gets room for one
        // more character, the terminator, and returns 0 on success.
        m_core->GetConfigString(u"MsgRetievalOverride", nullptr, length);
        if (length > 0) {
            std::u16string value(size_t(length) + 1, u'\0');
            int capacity = length + 1;
            if (m_core->GetConfigString(u"MsgRetievalOverride", value.data(), capacity) == 0) {
                code.clear();
                // Takes at most four characters and turns those outside ASCII into '_', so "abéde"
                // gives "ab_d".
                for (size_t i = 0; i < 4 && value[i]; ++i)
                    code += char(value[i] < 0x80 ? value[i] : '_');
            }
        }
    }
    BYTE codes[12];
    PackScheduleCodes(codes, code.c_str(), code.c_str(), code.c_str());
    BYTE* record = MakeScheduleRecord(1, 1, 1, 0, 0xFFFFFFFFu);
    // If no schedule record could be made, only a forced call is due.
    bool due = forced;
    if (record) {
        WMCXScheduleDataIter schedule;
        schedule.Load(record, baseKey, codes);
        due = forced || schedule.IsDue(1, 0);
    }
    if (due && !IsExchangeRunning()) {
        // Set before the thread starts, so that its exchange already runs with this type.
        m_util.SetFilterType(filterType);
        StartRetrievalThread(THREAD_PRIORITY_BELOW_NORMAL);
    }
}

// Switching on starts an exchange at once, without asking the registry, the policies or the
// schedule. Switching off only holds back later unforced calls; an exchange under way goes on.
void CMessageData::SetRetrievalEnabled(bool enabled)
{
    if (enabled == m_retrievalEnabled)
        return;
    m_retrievalEnabled = enabled;
    if (enabled && !IsExchangeRunning())
        StartRetrievalThread(THREAD_PRIORITY_NORMAL);
}

CMCXPrivilegeCore* CMessageData::CreateSettingsCore(const McxStartArgs& args)
{
    m_util.StartConnectivityCheck(args.settingsKey);
    auto* core = new (std::nothrow) CMCXPrivilegeCore();
    if (!core)
        return nullptr;
    if (!core->InitializePrivileged(args)) {
        // A core that failed to start is given up through its own Release, and m_core stays null.
        core->Release(0);
        return nullptr;
    }
    m_core = core;
    m_util.SetCore(core);
    m_util.RefreshFilterSystemInfo();
    return core;
}

// Must not be called from the retrieval thread, which would then wait for itself without end. The
// caller's pointer is dead afterwards.
void CMessageData::Release()
{
    if (m_retrievalThread) {
        // A thread about to finish gets this long to do so undisturbed before it is told to stop.
        if (WaitForSingleObject(m_retrievalThread, kRetrievalStopMs) != WAIT_OBJECT_0) {
            // Told to stop: its transfers end at once and it leaves at its next step.
            m_stopping = true;
            m_util.ReleaseExchangeLock();
            // However long it takes, the thread must end first: it still uses this object and
            // writes its result to the core's log.
            if (WaitForSingleObject(m_retrievalThread, kRetrievalStopMs) != WAIT_OBJECT_0)
                WaitForSingleObject(m_retrievalThread, INFINITE);
        }
        CloseHandle(m_retrievalThread);
        m_retrievalThread = nullptr;
    }
    // Comes after the join, because the thread reaches the core through GetCore.
    if (m_core)
        m_core->Release(0);
    m_core = nullptr;
    m_util.SetCore(nullptr);
    // Has to stay last, since no member may be touched after it.
    delete this;
}

} // namespace

IMessageData* CreateMessageData()
{
    auto* data = new (std::nothrow) CMessageData();
    if (!data)
        return nullptr;
    if (!data->Initialize()) {
        // Release rather than delete, as for any other owner; with no thread and no core yet, it
        // goes straight to deleting the object.
        data->Release();
        return nullptr;
    }
    return data;
}

} // namespace MRVMCX
