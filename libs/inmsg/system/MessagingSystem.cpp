#include "libs/inmsg/system/MessagingSystem.h"

#include "libs/inmsg/exchange/MsgExtractor.h"
#include "libs/inmsg/exchange/MsgUtil.h"
#include "libs/inmsg/html/MCXPage.h"
#include "libs/inmsg/html/MsgCtrWnd.h"
#include "libs/inmsg/html/PushMsgDlg.h"
#include "libs/inmsg/html/ResourceCenterWnd.h"
#include "libs/inmsg/html/UpdateDialogs.h"
#include "libs/inmsg/store/ScheduleData.h"
#include "libs/inmsg/system/MsgCenterSequencer.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/system/ResourceCenterData.h"
#include "libs/inmsg/ui/MCXMFCUI.h"
#include "libs/inmsg/util/FolderUtil.h"
#include "libs/inmsg/util/McxUtil.h"
#include "libs/inmsg/workflow/MessageWorkflow.h"
#include "libs/inmsg/xml/MessageQueries.h"

#include "platform/com/ObjBase.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace MRVMCX;

IMCXCallback::~IMCXCallback() = default;
IMessagingSystem::~IMessagingSystem() = default;

namespace {

bool CopyText(const std::u16string& text, WCHAR* buffer, int& length)
{
    const int needed = int(text.size()) + 1;
    const bool fits = buffer && length >= needed;
    if (fits)
        std::memcpy(buffer, text.c_str(), size_t(needed) * sizeof(WCHAR));
    length = needed;
    return fits;
}

} // namespace

CMessagingSystem::CMessagingSystem()
{
    m_replacer.SetProvider(this);
    m_scriptExt.SetMessagingSystem(this);
}

WMsgCenterIterativeSequencer* CMessagingSystem::GetSequencer()
{
    if (!m_sequencer && m_data) {
        m_sequencer = new WMsgCenterIterativeSequencer(m_data);
        m_sequencer->SetMessages(m_messages);
        if (WMCXCoreBase* store = Store()) {
            WCHAR last[261] = {};
            if (ReadRegistryStringBuffer(HKEY_CURRENT_USER, store->SettingsKey().c_str(), u"MessageSequenceLastMsgID",
                                         last, 261) &&
                last[0])
                m_sequencer->SetCurrentMessageID(last);
        }
    }
    return m_sequencer;
}

std::u16string CMessagingSystem::AppContext() const
{
    return m_data ? m_data->GetAppContext() : std::u16string();
}

std::u16string CMessagingSystem::GetResourceCenterProperties()
{
    if (!m_resourceCenterData || !m_resourceCenterData->GetWindow())
        return {};
    return m_resourceCenterData->ToXml();
}

void CMessagingSystem::StartResourceCenterMove()
{
    if (m_resourceCenterData && m_resourceCenterData->GetWindow())
        static_cast<CResourceCenterWnd*>(m_resourceCenterData->GetWindow())->StartMove();
}

CMessagingSystem::~CMessagingSystem() = default;

WMCXCoreBase* CMessagingSystem::Store() const
{
    return m_data ? m_data->GetCore() : nullptr;
}

void CMessagingSystem::LogElapsed(const char16_t* step, const McxTimeStamp& start)
{
    if (m_uiService)
        m_uiService->LogElapsedTime(start, std::u16string(step) + u" elapsed time: %.3f seconds");
}

bool CMessagingSystem::Initialize(const std::u16string& applicationName)
{
    m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    m_data = CreateMessageData();
    if (!m_data)
        return false;
    m_data->SetAppContext(applicationName);
    return true;
}

IMCXCore* CMessagingSystem::CreateSettingsCore(const std::u16string& programFolder, const std::u16string& languageFolder,
                                               const std::u16string& dataLibrary, const std::u16string& registryKey,
                                               const std::u16string& productCode, const std::u16string& productCode2)
{
    if (!m_data)
        return nullptr;
    const McxTimeStamp start = McxTimeNow();
    McxStartArgs args{programFolder, languageFolder, dataLibrary, registryKey, productCode, productCode2};
    CMCXPrivilegeCore* core = m_data->CreateSettingsCore(args);
    if (!core)
        return nullptr;
    m_coreMap = core->GetCoreMap();
    m_uiService = core->GetUIService();
    if (m_uiService)
        m_uiService->SetMessageData(m_data);
    LogElapsed(u"MS::CP", start);
    return core;
}

std::u16string CMessagingSystem::PageURL(const std::u16string& asset, const std::u16string& file) const
{
    WMCXCoreBase* store = Store();
    if (!store)
        return {};
    std::u16string url = store->GetWorkflow() ? store->GetWorkflow()->GetAssetPath(asset) : std::u16string();
    if (url.empty() && !store->ResourceFolder().empty() && !file.empty())
        url = store->ResourceFolder() + u"MCXUI\\" + file;
    return url;
}

HWND CMessagingSystem::MakeWindow(CMsgCtrWnd*& slot, const RECT& rect, HWND parent, const std::u16string& name,
                                  const std::u16string& url, bool archive)
{
    if (!m_uiService)
        return nullptr;
    const McxTimeStamp start = McxTimeNow();
    auto* window = new CMsgCtrWnd(m_coreMap, 127, parent, this, rect, name, m_uiService->GetResourceModule());
    delete slot; // only the newest window of a name is kept
    slot = window;
    window->SetCallback(m_callback);
    if (archive) {
        window->SetCategory(m_archiveCategory.c_str());
        window->SetMessageIdList(m_archiveMessageIdList.c_str());
    }
    window->SetURLWithQuery(url.c_str());
    if (name == u"Center")
        LogElapsed(u"MS::CMCW", start);
    if (!window->Create())
        return nullptr;
    if (archive) {
        m_archiveCategory.clear();
        m_archiveMessageIdList.clear();
    }
    window->SetWindowPos(nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER);
    window->ShowWindow(SW_SHOW);
    return window->m_hWnd;
}

HWND CMessagingSystem::CreateHTMLWindow(const RECT& rect, HWND parent, const std::u16string& url)
{
    if (!m_data)
        return nullptr;
    if (m_htmlWindow && m_htmlWindow->m_hWnd)
        return m_htmlWindow->m_hWnd;
    return MakeWindow(m_htmlWindow, rect, parent, u"HTMLWnd", url, false);
}

HWND CMessagingSystem::CreateMessageCenterWindow(const RECT& rect, HWND parent)
{
    if (!m_data || !Store())
        return nullptr;
    m_messageCenterURL = PageURL(u"msgcenter", u"MsgCenter.htm");
    return MakeWindow(m_centerWindow, rect, parent, u"Center", m_messageCenterURL, false);
}

HWND CMessagingSystem::CreateMessageArchiveWindow(const RECT& rect, HWND parent, const std::u16string& messageId)
{
    if (!m_data || !Store())
        return nullptr;
    std::u16string url = PageURL(u"msgarchive", u"MsgArchive.htm");
    if (!messageId.empty())
        url += u"?msgid=" + messageId;
    return MakeWindow(m_archiveWindow, rect, parent, u"Archive", url, true);
}

HWND CMessagingSystem::CreateMessageWindow(const RECT& rect, HWND parent, const std::u16string& messageId,
                                           const std::u16string& pageName)
{
    if (!m_data || !Store())
        return nullptr;
    if (m_messageWindow && m_messageWindow->m_hWnd)
        return m_messageWindow->m_hWnd;
    const size_t q = pageName.find(u'?');
    const std::u16string name = pageName.substr(0, q);
    const std::u16string query = q == std::u16string::npos ? std::u16string() : pageName.substr(q);
    WMCXCoreBase* store = Store();
    std::u16string url = store->GetWorkflow() ? store->GetWorkflow()->GetAssetPath(name.empty() ? u"msgcenter" : name)
                                              : std::u16string();
    if (url.empty())
        url = store->ResourceFolder().empty()
                  ? u"about:blank"
                  : store->ResourceFolder() + u"MCXUI\\" + (name.empty() ? u"MsgCenter.htm" : name);
    if (url != u"about:blank")
        url += query.empty() ? u"?msgid=" + messageId : query + u"&msgid=" + messageId;
    return MakeWindow(m_messageWindow, rect, parent, u"MsgWnd", url, false);
}

void CMessagingSystem::SetArchiveCategory(const WCHAR* category)
{
    m_archiveCategory = category ? category : u"";
    if (m_archiveWindow)
        m_archiveWindow->SetCategory(m_archiveCategory.c_str());
}

void CMessagingSystem::SetArchiveMessageIdList(const WCHAR* list)
{
    m_archiveMessageIdList = list ? list : u"";
    if (m_archiveWindow)
        m_archiveWindow->SetMessageIdList(m_archiveMessageIdList.c_str());
}

int CMessagingSystem::RefreshMessages(int, int)
{
    const int status = Store() ? 0 : -1;
    if (m_data) {
        const McxTimeStamp start = McxTimeNow();
        m_data->IncrementLaunchCount();
        m_data->RefreshFilterManifest();
        m_messages = m_data->GetMessagesDocument();
        m_data->Retrieve(false, 0);
        LogElapsed(u"MD", start);
    }
    return status;
}

int CMessagingSystem::UpdateLaunchCount(int trigger)
{
    WMCXCoreBase* store = Store();
    return store ? store->UpdateLaunchCount(trigger, nullptr) : -1;
}

int CMessagingSystem::InvokeResourceCenter(const std::u16string& parameters, bool forced, HWND parent)
{
    int result = -1;
    WMCXCoreBase* store = Store();
    if (!m_data || !store)
        return -1;
    if (!forced && (m_popupShown || !store->IsResourceCentreDue(0)))
        return 0;
    delete m_resourceCenterData;
    m_resourceCenterData = new CResourceCenterData();
    if (MRVMCX::IWorkflowProvider* workflow = store->GetWorkflow()) {
        m_resourceCenterData->LoadFromFile(workflow->GetAssetPath(u"rc_configure"));
        m_resourceCenterData->ParseAssignments(parameters);
        std::vector<WCHAR> text(1024, 0);
        const std::u16string kTemplate = u"appcontext=\"<AppContext>\"";
        std::char_traits<char16_t>::copy(text.data(), kTemplate.c_str(), kTemplate.size());
        int length = 1023;
        ReplaceTokens(text.data(), length);
        m_resourceCenterData->ParseAssignments(text.data());
        if (m_uiService) {
            const std::u16string container = workflow->GetAssetPath(u"rc_container");
            if (container.empty()) {
                store->WriteLog(u"Resource Center Container file cannot be find.");
            } else {
                store->WriteLog(u"InvokeResourceCenter with parameter: " + parameters);
                const int width = _wtoi(m_resourceCenterData->GetValue(u"width").c_str());
                const int height = _wtoi(m_resourceCenterData->GetValue(u"height").c_str());
                auto window = std::make_unique<CResourceCenterWnd>(m_coreMap, parent, this, width, height,
                                                                   m_uiService->GetResourceModule());
                window->SetCallback(m_callback);
                window->SetPageURL(container.c_str());
                m_resourceCenterData->SetWindow(window.get());
                const INT_PTR modal = window->DoModal();
                m_resourceCenterData->SetWindow(nullptr);
                result = window->GetResult();
                char line[64];
                std::snprintf(line, sizeof line, "Resource Center Dialog Return %d", int(modal));
                store->WriteLog(std::u16string(line, line + std::strlen(line)));
                std::snprintf(line, sizeof line, "Resource Center Return %d", result);
                store->WriteLog(std::u16string(line, line + std::strlen(line)));
            }
        }
    }
    delete m_resourceCenterData;
    m_resourceCenterData = nullptr;
    return result;
}

void CMessagingSystem::SetAppContext(const std::u16string& name)
{
    if (m_data)
        m_data->SetAppContext(name);
    if (m_sequencer)
        m_sequencer->ResetSequence();
}

void CMessagingSystem::SetCallback(IMessageCallback* callback)
{
    m_callback = callback;
    if (m_uiService)
        m_uiService->SetCallback(callback);
}

bool CMessagingSystem::GetHighPriorityIconPath(WCHAR* buffer, int length)
{
    WMCXCoreBase* store = Store();
    if (!store || !buffer || length <= 0)
        return false;
    return ReadRegistryStringBuffer(HKEY_LOCAL_MACHINE, (store->SettingsKey() + u"\\KVR\\Pages\\").c_str(),
                                    u"HighPriorityIcon", buffer, DWORD(length)) != 0;
}

NodeList CMessagingSystem::SelectMessagesByAttribute(const NodeList& messages, const std::u16string& name,
                                                     const std::u16string& value)
{
    return m_data ? m_data->SelectByAttribute(messages, name, value) : NodeList();
}

NodeList CMessagingSystem::GetMessageList(const std::u16string& type, bool filter, const std::u16string& context)
{
    return m_data ? m_data->GetMessages(type, filter, context) : NodeList();
}

NodeList CMessagingSystem::GetMessagesByDisplayType(int kind, bool dueOnly)
{
    return m_data ? m_data->GetPushMessages(kind, dueOnly) : NodeList();
}

void CMessagingSystem::SetDoNotDisplay(const WCHAR* messageId)
{
    if (m_data && messageId)
        m_data->SetDoNotDisplay(messageId);
}

bool CMessagingSystem::GetMessageContentValue(const WCHAR* messageId, const WCHAR* contentType, const WCHAR* attribute,
                                              WCHAR* buffer, int& length)
{
    if (!m_data || !messageId || !contentType || !attribute || !buffer)
        return false;
    NodePtr message = FindMessageById(m_messages, messageId);
    return message && m_data->GetContentAttribute(message, contentType, attribute, buffer, length);
}

bool CMessagingSystem::GetMessageContentAttribute(const WCHAR* messageId, const WCHAR* attribute, WCHAR* buffer,
                                                  int& length)
{
    if (!m_data || !messageId || !attribute || !buffer)
        return false;
    NodePtr message = FindMessageById(m_messages, messageId);
    return message && m_data->GetMainContentAttribute(message, attribute, buffer, length);
}

bool CMessagingSystem::CopyMessageAttributeById(const std::u16string& messageId, const std::u16string& attribute,
                                                WCHAR* buffer, int& length)
{
    NodePtr message = FindMessageById(m_messages, messageId);
    return message && CopyMessageAttribute(message, attribute, buffer, length);
}

bool CMessagingSystem::CopyMessageAttribute(IXMLDOMNode* message, const std::u16string& attribute, WCHAR* buffer,
                                            int& length)
{
    if (!message || !HasAttribute(message, attribute))
        return false;
    const std::u16string text = AttributeText(message, attribute);
    const int needed = int(text.size()) + 1;
    if (length < needed) {
        length = needed;
        return false;
    }
    if (!buffer)
        return false;
    std::memcpy(buffer, text.c_str(), size_t(needed) * sizeof(WCHAR));
    return true;
}

void CMessagingSystem::ShowOptInOutDialog(int forced, HWND parent)
{
    if (m_callback && m_callback->ShowSettings())
        return;
    if (!m_uiService || !m_data)
        return;
    if (!parent)
        parent = GetActiveWindow();
    if (!forced && m_data->IsDoNotDisplay(u"optinout"))
        return;
    COptInOutDlg dialog(m_coreMap, 138, parent, this, m_uiService->GetResourceModule(), forced ? 0 : 1);
    dialog.DoModal();
    if (parent)
        InvalidateRect(parent, nullptr, TRUE);
}

void CMessagingSystem::ShowMessagePreferenceUI(HWND parent)
{
    ShowOptInOutDialog(2, parent);
}

int CMessagingSystem::CountMessages(const std::u16string& type, bool unfiltered)
{
    return m_data ? m_data->CountMessages(type, unfiltered) : 0;
}

int CMessagingSystem::GetMessageBodyText(const std::u16string& type, int index, WCHAR* buffer, int& length)
{
    const NodeList list = GetMessageList(type, false, u"");
    std::u16string body;
    if (index >= 0 && size_t(index) < list.size()) {
        const NodePtr& message = list[size_t(index)];
        body = SelectNodeText(message, u"contents/content[@type='body']");
        if (body.empty()) {
            const std::u16string localPath = SelectNodeText(message, u"contents/content[@type='body']/@localpath");
            // Only files inside the message folder are read.
            if (IsContainedRelativePath(localPath)) {
                const std::u16string path = QualifyRelativePath(localPath);
                HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
                if (file != INVALID_HANDLE_VALUE) {
                    std::string bytes;
                    char chunk[4096];
                    DWORD got = 0;
                    while (bytes.find('\n') == std::string::npos && bytes.size() < (1u << 20) &&
                           ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got)
                        bytes.append(chunk, got);
                    CloseHandle(file);
                    bytes = bytes.substr(0, bytes.find('\n'));
                    if (!bytes.empty() && bytes.back() == '\r')
                        bytes.pop_back();
                    body = qvwin::FromUtf8(bytes);
                }
            }
        }
    }
    if (body.empty())
        return 1;
    return CopyText(body, buffer, length) ? 0 : 27;
}

bool CMessagingSystem::GetMessageIdAt(const std::u16string& type, int index, WCHAR* buffer, int& length, bool unfiltered)
{
    const NodeList list = GetMessageList(type, !unfiltered, u"");
    if (index < 0 || size_t(index) >= list.size())
        return false;
    return CopyText(GetMessageId(list[size_t(index)]), buffer, length);
}

bool CMessagingSystem::GetMessageLocalFolder(const std::u16string& messageId, WCHAR* buffer, int& length)
{
    NodePtr message = FindMessageById(m_messages, messageId);
    if (!message)
        return false;
    std::u16string path =
        QualifyRelativePath(SelectNodeText(message, u"contents/content[@type='body']/@localpath")).substr(0, MAX_PATH - 1);
    const size_t slash = path.find_last_of(u'\\');
    path = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
    return CopyText(path, buffer, length);
}

std::u16string CMessagingSystem::QualifyRelativePath(const std::u16string& relativePath)
{
    return m_data ? m_data->MakePath(relativePath) : std::u16string();
}

bool CMessagingSystem::GetMessageFolder(WCHAR* buffer, int& length)
{
    return m_data && m_data->GetMessageFolder(buffer, length);
}

void CMessagingSystem::SetMessageRotation(bool on)
{
    if (m_centerWindow)
        m_centerWindow->SetMsgRotation(on);
}

bool CMessagingSystem::CheckForUpdates()
{
    WMCXWaitCursor wait;
    WMCXCoreBase* store = Store();
    if (!m_uiService || !m_data || !store)
        return false;
    WCHAR url[261] = {};
    ReadRegistryStringBuffer(HKEY_LOCAL_MACHINE, store->SettingsKey().c_str(), u"MessageServerURL", url, 261);
    if (!m_uiService->IsInternetConnected(url)) {
        WCHAR title[256] = {};
        int capacity = 255;
        store->GetProductTitle(title, capacity);
        MessageBoxW(nullptr, m_uiService->GetString(89).c_str(), title, MB_ICONWARNING);
        return false;
    }
    const HWND parent = GetActiveWindow();
    const HINSTANCE module = m_uiService->GetResourceModule();
    if (m_data->IsExchangeRunning()) {
        CCheckForUpdatesDlg progress(m_coreMap, 138, parent, this, module);
        if (progress.DoModal() == IDCANCEL)
            return false;
    }
    m_data->Retrieve(true, 1);
    {
        CCheckForUpdatesDlg progress(m_coreMap, 138, parent, this, module);
        if (progress.DoModal() == IDCANCEL)
            return false;
    }
    m_data->SelectCaches(false);
    m_messages = m_data->GetMessagesDocument();
    const int count = CountMessages(u"Update", false);
    if (count == 0) {
        CNoUpdatesDlg none(m_coreMap, 138, parent, this, module);
        none.DoModal();
    } else if (m_callback) {
        SetArchiveCategory(u"Update");
        m_callback->ShowMessageArchive();
    }
    return count > 0;
}

bool CMessagingSystem::GetPolicyValue(const std::u16string& name, WCHAR* buffer, int& length)
{
    return m_data && m_data->GetPolicyValue(name, buffer, length);
}

bool CMessagingSystem::SetPolicyValue(const std::u16string& name, const std::u16string& value, int flag)
{
    return m_data && m_data->SetPolicyValue(name, value, flag);
}

void CMessagingSystem::NotifyMessageTracking(const std::u16string& id, const std::u16string& source,
                                             const std::u16string& type)
{
    if (m_data)
        m_data->NotifyMessageTracking(id, source, type);
}

bool CMessagingSystem::HasMessageBeenTracked(const std::u16string& id, const std::u16string& source,
                                             const std::u16string& type)
{
    return m_data && m_data->HasMessageBeenTracked(id, source, type);
}

int CMessagingSystem::CountMessagesForContext(const std::u16string& context)
{
    return int(GetMessagesForContext(context).size());
}

NodeList CMessagingSystem::GetMessagesForContext(const std::u16string& context)
{
    if (!m_data)
        return {};
    return m_data->FilterByContext(GetMessageList(u"", true, u""), context);
}

void* CMessagingSystem::CreateMessagePage(void* owningDialog)
{
    return static_cast<IMCXPage*>(
        new CMCXMessagePage(m_coreMap, static_cast<IMCXHTMLDialog*>(owningDialog), this, m_data, u""));
}

void CMessagingSystem::CloseArchiveWindow()
{
    delete m_archiveWindow;
    m_archiveWindow = nullptr;
}

void CMessagingSystem::CloseMessageCenterWindow()
{
    delete m_centerWindow;
    m_centerWindow = nullptr;
}

void CMessagingSystem::CloseHTMLWindow()
{
    delete m_htmlWindow;
    m_htmlWindow = nullptr;
}

void CMessagingSystem::CloseMessageWindow()
{
    delete m_messageWindow;
    m_messageWindow = nullptr;
}

void CMessagingSystem::Release(int)
{
    StopBubble();
    for (CMsgCtrWnd** slot : {&m_centerWindow, &m_archiveWindow, &m_htmlWindow, &m_messageWindow}) {
        delete *slot;
        *slot = nullptr;
    }
    m_scriptExt.SetMessagingSystem(nullptr);
    if (m_sequencer) {
        if (WMCXCoreBase* store = Store()) {
            const std::u16string next = m_sequencer->GetNextMessageID();
            WriteRegistryString(HKEY_CURRENT_USER, store->SettingsKey().c_str(), u"MessageSequenceLastMsgID", next.c_str());
        }
        m_sequencer->Release();
        m_sequencer = nullptr;
    }
    if (m_data)
        m_data->Release();
    m_data = nullptr;
    delete m_resourceCenterData;
    m_resourceCenterData = nullptr;
    const bool uninitialize = m_comInitialized;
    delete this;
    if (uninitialize)
        CoUninitialize();
}

int CMessagingSystem::ShowPushAndBubble(int trigger, int kind)
{
    if (!m_data || !Store())
        return -1;
    int status = -1;
    if (kind == 0 || kind == 2) {
        ShowPopup(trigger);
        status = 0;
    }
    if ((kind == 0 || kind == 1) && (trigger == 0 || trigger == 2)) {
        StartBubble();
        status = 0;
    }
    return status;
}

bool CMessagingSystem::AutoUpdatesAllowed()
{
    WCHAR value[261] = {};
    int length = 260;
    if (!GetPolicyValue(u"auto_update", value, length) || !value[0])
        return true;
    return _wcsicmp(value, u"opt-out") != 0 && _wcsicmp(value, u"disable") != 0;
}

IXMLDOMNode* CMessagingSystem::ChooseDue(const NodeList& list, int trigger, bool popup)
{
    const bool autoUpdates = AutoUpdatesAllowed();
    for (const NodePtr& node : list) {
        if (autoUpdates && AttributeText(node, u"type") == u"Update")
            continue;
        if (popup) {
            const std::u16string when = AttributeText(node, u"pushpopupdisplaytrigger");
            const char16_t* wanted = trigger == kTriggerLaunch ? u"launch" : trigger == kTriggerExit ? u"exit" : nullptr;
            if (!wanted || _wcsicmp(when.c_str(), wanted) != 0)
                continue;
        }
        if (IsMessageDue(node))
            return node;
    }
    return nullptr;
}

void CMessagingSystem::ShowPopup(int trigger)
{
    if (!m_data)
        return;
    const NodeList list = GetMessagesByDisplayType(2, true);
    if (list.empty())
        return;
    NodePtr message = ChooseDue(list, trigger, true);
    if (!message)
        return;
    const std::u16string id = AttributeText(message, u"id");
    const std::u16string title = AttributeText(message, u"title");
    const bool dnd = _wcsicmp(AttributeText(message, u"pushdonotshowmeoption").c_str(), u"Absent") != 0;
    WCHAR number[261] = {};
    int length = 260;
    int width = 0, height = 0;
    if (m_data->GetContentAttribute(message, u"detail", u"width", number, length))
        width = _wtoi(number);
    length = 260;
    number[0] = 0;
    if (m_data->GetContentAttribute(message, u"detail", u"height", number, length))
        height = _wtoi(number);
    bool shown = false;
    if (m_callback) {
        if (WMCXCoreBase* store = Store())
            store->WriteLog(u"before OPM-P callback");
        shown = m_callback->OnShowPushMessage(id, 2, width, height, dnd);
        if (WMCXCoreBase* store = Store())
            store->WriteLog(u"after OPM-P callback");
    }
    if (!shown && m_uiService) {
        CPushMsgDlg dialog(this, m_coreMap, 138, id, width, height, dnd, m_uiService->GetResourceModule(),
                           CPushMsgDlg::kPopup, GetActiveWindow());
        dialog.SetTitle(title);
        dialog.DoModal();
    }
    m_popupShown = 1;
}

void CMessagingSystem::StartBubble()
{
    if (!m_data)
        return;
    const NodeList list = GetMessagesByDisplayType(1, true);
    if (list.empty())
        return;
    NodePtr message = ChooseDue(list, 0, false);
    if (!message)
        return;
    const std::u16string id = AttributeText(message, u"id");
    const std::u16string title = AttributeText(message, u"title");
    const bool dnd = _wcsicmp(AttributeText(message, u"pushdonotshowmeoption").c_str(), u"Absent") != 0;
    const int delay = _wtoi(AttributeText(message, u"pushbubbledelay").c_str());
    const int duration = _wtoi(AttributeText(message, u"duration").c_str());
    WCHAR number[261] = {};
    int length = 260;
    int width = 0, height = 0;
    if (GetMessageContentAttribute(id.c_str(), u"width", number, length))
        width = _wtoi(number);
    length = 260;
    number[0] = 0;
    if (GetMessageContentAttribute(id.c_str(), u"height", number, length))
        height = _wtoi(number);
    if (m_callback) {
        if (WMCXCoreBase* store = Store())
            store->WriteLog(u"before OPM-B callback");
        if (m_callback->OnShowPushMessage(id, 1, width, height, dnd))
            return;
    }
    // One bubble at a time: a finished thread is joined before the next starts.
    if (m_bubbleRunning.load())
        return;
    if (m_bubbleThread.joinable())
        m_bubbleThread.join();
    m_bubble.dnd = dnd ? 1 : 0;
    m_bubble.height = height;
    m_bubble.width = width;
    m_bubble.delayMs = delay * 1000;
    m_bubble.durationMs = duration * 1000;
    m_bubble.id = id;
    m_bubble.title = title;
    m_bubbleStop = false;
    m_bubbleRunning = true;
    m_bubbleThread = std::thread([this] { RunBubble(); });
}

void CMessagingSystem::RunBubble()
{
    if (m_uiService) {
        {
            // The delay ends early when the system is being released.
            std::unique_lock<std::mutex> hold(m_bubbleLock);
            m_bubbleWake.wait_for(hold, std::chrono::milliseconds(std::max(m_bubble.delayMs, 0)),
                                  [this] { return m_bubbleStop.load(); });
        }
        if (!m_bubbleStop.load()) {
            const bool ole = SUCCEEDED(OleInitialize(nullptr));
            {
                CPushMsgDlg dialog(this, m_coreMap, 138, m_bubble.id, m_bubble.width, m_bubble.height,
                                   m_bubble.dnd != 0, m_uiService->GetResourceModule(), CPushMsgDlg::kBubble, nullptr);
                dialog.SetTitle(m_bubble.title);
                dialog.SetDisplayTime(m_bubble.durationMs);
                {
                    std::lock_guard<std::mutex> hold(m_bubbleLock);
                    if (!m_bubbleStop.load())
                        m_bubbleDialog = &dialog;
                }
                if (m_bubbleDialog.load())
                    dialog.DoModal();
                std::lock_guard<std::mutex> hold(m_bubbleLock);
                m_bubbleDialog = nullptr;
            }
            if (ole)
                OleUninitialize();
        }
    }
    std::lock_guard<std::mutex> hold(m_bubbleLock);
    m_bubbleRunning = false;
    m_bubbleWake.notify_all();
}

// Ends the bubble cooperatively: the delay is cut short, a shown bubble is ended with IDOK, and
// the thread gets 100 ms to finish before it is left to end on its own.
void CMessagingSystem::StopBubble()
{
    if (!m_bubbleThread.joinable())
        return;
    {
        std::unique_lock<std::mutex> hold(m_bubbleLock);
        m_bubbleStop = true;
        if (CPushMsgDlg* dialog = m_bubbleDialog.load())
            dialog->RequestEnd(IDOK);
        m_bubbleWake.notify_all();
        m_bubbleWake.wait_for(hold, std::chrono::milliseconds(100), [this] { return !m_bubbleRunning.load(); });
    }
    // A thread still inside its window's teardown is waited for: it touches this object.
    m_bubbleThread.join();
}

bool CMessagingSystem::IsMessageDue(IXMLDOMNode* message)
{
    WMCXCoreBase* store = Store();
    if (!message || !store)
        return false;
    const std::u16string type = AttributeText(message, u"pushdisplayscheduletype");
    const int interval = _wtoi(AttributeText(message, u"pushdisplayscheduleinterval").c_str());
    const std::u16string id = AttributeText(message, u"id");
    BYTE* block = MakeScheduleRecord(1, _wcsicmp(type.c_str(), u"days") == 0 ? 1 : 0, WORD(interval), 0, DWORD(-1));
    if (!block)
        return false;
    WMCXScheduleDataIter schedule;
    const BYTE codes[12] = {};
    schedule.Load(block, store->SettingsKey() + u"\\msg\\" + id, codes);
    return schedule.IsDue(1, 0);
}

void CMessagingSystem::OnMsgDisplayed(IXMLDOMNode* message)
{
    if (m_callback)
        m_callback->OnMessageDisplayed(message);
    if (message)
        NotifyMessageTracking(AttributeText(message, u"id").substr(0, 499), u"Center", u"View");
}

void CMessagingSystem::ShowMessageArchive()
{
    if (m_callback)
        m_callback->ShowMessageArchive();
}

void CMessagingSystem::CloseWindow(const std::u16string& name)
{
    if (m_callback)
        m_callback->CloseWindow(name);
}

bool CMessagingSystem::GetTokenValue(const WCHAR* name, WStringEx& value)
{
    if (!IsToken(name, u"AppContext"))
        return false;
    value.AssignText(m_data ? m_data->GetAppContext().c_str() : u"");
    return true;
}

bool CMessagingSystem::ReplaceTokens(WCHAR* buffer, int& length)
{
    if (!buffer)
        return false;
    std::u16string work(buffer);
    int capacity = length;
    std::vector<WCHAR> text(work.begin(), work.end());
    text.resize(std::max<size_t>(size_t(std::max(capacity, 0)) + 1, work.size() + 1), 0);
    if (!m_replacer.ReplaceInto(text.data(), capacity)) {
        length = capacity;
        return false;
    }
    WMCXCoreBase* store = Store();
    std::u16string replaced(text.data());
    if (store)
        replaced = store->Replace(replaced);
    const bool fits = int(replaced.size()) < length;
    if (fits)
        std::memcpy(buffer, replaced.c_str(), (replaced.size() + 1) * sizeof(WCHAR));
    length = int(replaced.size());
    return fits && store != nullptr;
}
