#include "libs/inmsg/system/MessagingSystem.h"

#include "libs/inmsg/exchange/MsgExtractor.h"
#include "libs/inmsg/exchange/MsgUtil.h"
#include "libs/inmsg/html/ResourceCenterWnd.h"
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

#include <cstring>

using namespace MRVMCX;

IMCXCallback::~IMCXCallback() = default;
IMessagingSystem::~IMessagingSystem() = default;

namespace {

// The wait of the check for updates for its retrieval, in place of its progress window.
constexpr unsigned kUpdateWaitMs = 120000;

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

// The windows are shown by the HTML window layer; without it no window is made.
HWND CMessagingSystem::CreateHTMLWindow(const RECT&, HWND, const std::u16string&)
{
    return nullptr;
}

HWND CMessagingSystem::CreateMessageCenterWindow(const RECT&, HWND)
{
    if (!m_data || !Store())
        return nullptr;
    // The page the window would show: the "msgcenter" asset, else the built-in page.
    WMCXCoreBase* store = Store();
    m_messageCenterURL = store->GetWorkflow() ? store->GetWorkflow()->GetAssetPath(u"msgcenter") : std::u16string();
    if (m_messageCenterURL.empty() && !store->ResourceFolder().empty())
        m_messageCenterURL = store->ResourceFolder() + u"MCXUI\\MsgCenter.htm";
    return nullptr;
}

HWND CMessagingSystem::CreateMessageArchiveWindow(const RECT&, HWND, const std::u16string&)
{
    // The window would take the archive category and list; without it they stay for the next one.
    return nullptr;
}

HWND CMessagingSystem::CreateMessageWindow(const RECT&, HWND, const std::u16string&, const std::u16string&)
{
    return nullptr;
}

void CMessagingSystem::SetArchiveCategory(const WCHAR* category)
{
    m_archiveCategory = category ? category : u"";
}

void CMessagingSystem::SetArchiveMessageIdList(const WCHAR* list)
{
    m_archiveMessageIdList = list ? list : u"";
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

int CMessagingSystem::InvokeResourceCenter(const std::u16string&, bool, HWND)
{
    // The resource-centre window is not available: nothing is shown.
    return 0;
}

void CMessagingSystem::SetAppContext(const std::u16string& name)
{
    if (m_data)
        m_data->SetAppContext(name);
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
    // The opt-in window is not available here: nothing is shown.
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

void CMessagingSystem::SetMessageRotation(bool)
{
    // Only the message-centre window rotates; it is not available here.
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
    // The progress window's part: an exchange that runs is waited for, then the forced one.
    if (m_data->IsExchangeRunning() && !m_data->WaitForRetrieval(kUpdateWaitMs))
        return false;
    m_data->Retrieve(true, 1);
    if (!m_data->WaitForRetrieval(kUpdateWaitMs))
        return false;
    m_data->SelectCaches(false);
    m_messages = m_data->GetMessagesDocument();
    const int count = CountMessages(u"Update", false);
    if (count > 0 && m_callback) {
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

void* CMessagingSystem::CreateMessagePage(void*)
{
    return nullptr;
}

void CMessagingSystem::CloseArchiveWindow()
{
}

void CMessagingSystem::CloseMessageCenterWindow()
{
}

void CMessagingSystem::CloseHTMLWindow()
{
}

void CMessagingSystem::CloseMessageWindow()
{
}

void CMessagingSystem::Release(int)
{
    m_scriptExt.SetMessagingSystem(nullptr);
    if (m_sequencer) {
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

int CMessagingSystem::ShowPushAndBubble(int, int)
{
    // The push and bubble windows are not available: nothing is shown.
    return 0;
}

bool CMessagingSystem::IsMessageDue(IXMLDOMNode*)
{
    return false;
}

void CMessagingSystem::OnMsgDisplayed(IXMLDOMNode* message)
{
    if (m_callback)
        m_callback->OnMessageDisplayed(message);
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
