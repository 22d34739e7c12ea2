#include "libs/inmsg/interface/XIPMImpl.h"

#include "libs/inmsg/exchange/MessageData.h"
#include "libs/inmsg/interface/XIPMCallback.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/ui/MCXMFCUI.h"
#include "libs/inmsg/xml/MessageQueries.h"

#include "support/qvshare/shell/Shell.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/WString.h"

#include <new>

#ifndef QV_INMSG_PRODUCT_TITLE
#define QV_INMSG_PRODUCT_TITLE u"Orvanta Office 5.0"
#endif

namespace {

constexpr const char16_t* kSettingsKey = u"Software\\Orvanta 5.0\\Morvo";
constexpr const char16_t* kProductCode = u"KX05";
constexpr UINT kArchiveTemplate = 1255;
constexpr UINT kSettingsTemplate = 1256;
constexpr int kReceiveMessagesBox = 55247;
constexpr int kAutomaticUpdatesBox = 55248;

// The messaging resource library is current for a scope (the templates of the dialogs are its).
class CurrentResources {
public:
    explicit CurrentResources(IMessagingSystem* system) : m_saved(AfxGetResourceHandle())
    {
        if (HINSTANCE module = MessagingResources(system))
            AfxSetResourceHandle(module);
    }
    ~CurrentResources() { AfxSetResourceHandle(m_saved); }
    CurrentResources(const CurrentResources&) = delete;
    CurrentResources& operator=(const CurrentResources&) = delete;

private:
    HINSTANCE m_saved;
};

void RunArchive(IMessagingSystem* system, CXIPMMessageCallback* callback)
{
    CurrentResources resources(system);
    CXIPMMessageArchiveDlg dialog(system, callback);
    dialog.DoModal();
}

void RunSettings(IMessagingSystem* system)
{
    CurrentResources resources(system);
    CXIPMMessageSettingsDlg page(system, nullptr);
    page.DoModal();
}

} // namespace

HINSTANCE MessagingResources(IMessagingSystem* system)
{
    MRVMCX::IMessageData* data = system ? system->GetMessageData() : nullptr;
    WMCXCoreBase* store = data ? data->GetCore() : nullptr;
    WMCXMFCUI* ui = store ? store->GetUIService() : nullptr;
    return ui ? ui->GetResourceModule() : nullptr;
}

std::u16string MessagingLanguageCode(UINT id)
{
    static const struct {
        UINT id;
        const char16_t* code;
    } table[] = {{45082, u"DA"}, {45083, u"NL"}, {45085, u"SU"}, {45086, u"FR"}, {45087, u"DE"}, {45088, u"MA"},
                 {45089, u"IT"}, {45090, u"NO"}, {45091, u"RU"}, {45092, u"ES"}, {45093, u"SV"}, {45094, u"TR"},
                 {45095, u"PT"}, {45096, u"CZ"}, {45097, u"SK"}, {45098, u"CS"}, {45099, u"CT"}, {45100, u"KR"},
                 {45101, u"JP"}, {45102, u"BR"}, {45103, u"TH"}};
    for (const auto& entry : table)
        if (entry.id == id)
            return entry.code;
    return u"EN";
}

// ---- CXIPMImpl ----

CXIPMImpl::CXIPMImpl() = default;
CXIPMImpl::~CXIPMImpl() = default;

CXIPMImpl& CXIPMImpl::operator=(const CXIPMImpl& other)
{
    m_system = other.m_system;
    m_core = other.m_core;
    m_callback = other.m_callback;
    return *this;
}

int CXIPMImpl::IPM_Init(int startedForDde)
{
    auto* system = new (std::nothrow) CMessagingSystem();
    if (!system)
        return 0;
    m_system = system;
    m_callback = new (std::nothrow) CXIPMMessageCallback(this);
    if (m_callback)
        system->SetCallback(m_callback);
    std::u16string application;
    switch (WhoAmI()) {
    case 4: application = u"Calculate"; break;
    case 5: application = u"Write"; break;
    case 7: application = u"Show"; break;
    default: break;
    }
    if (!m_system->Initialize(application))
        return 0;
    std::u16string language;
    if (share_langid)
        language = MessagingLanguageCode(share_langid->GetLanguageID());
    WCHAR module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::u16string programFolder(module, length);
    const size_t slash = programFolder.find_last_of(u'\\');
    if (slash != std::u16string::npos)
        programFolder = programFolder.substr(0, slash + 1);
    const std::u16string languageFolder = (programFolder + u"Lang\\" + language).substr(0, MAX_PATH - 1);
    m_core = m_system->CreateSettingsCore(programFolder.substr(0, MAX_PATH - 1), languageFolder, u"MCXDataIntl.dll",
                                          kSettingsKey, kProductCode, kProductCode);
    if (!m_core)
        return 0;
    m_core->SetLanguageCode(language.c_str());
    m_core->SetProductTitle(QV_INMSG_PRODUCT_TITLE, nullptr);
    if (m_system->RefreshMessages(0, 1) != 0)
        return 0;
    m_core->SetLaunchMode(startedForDde ? 3 : 0, nullptr);
    if (m_system->UpdateLaunchCount(0) != 0)
        return 0;
    m_system->ShowPushAndBubble(kTriggerLaunch, kPushPopupOnly);
    m_system->ProcessPendingJobs(0);
    return 1;
}

void CXIPMImpl::IPM_Release()
{
    if (!m_system)
        return;
    m_system->UpdateLaunchCount(1);
    m_system->ShowPushAndBubble(kTriggerExit, kPushPopupOnly);
    m_system->ProcessPendingJobs(1);
    m_system->Release(0);
    m_system = nullptr;
    m_core = nullptr;
    // The callback is the interface's own; nothing calls it once the system is gone.
    delete m_callback;
    m_callback = nullptr;
}

void CXIPMImpl::IPM_ShowBubblePushMsg()
{
    if (m_system)
        m_system->ShowPushAndBubble(kTriggerLaunch, kPushBubbleOnly);
}

void CXIPMImpl::IPM_CheckForUpdates()
{
    if (m_system)
        m_system->CheckForUpdates();
}

void CXIPMImpl::IPM_ShowMessageArchiveDlg()
{
    RunArchive(m_system, m_callback);
}

void CXIPMImpl::IPM_ShowSettings()
{
    RunSettings(m_system);
}

// ---- CXIPMMessageCallback ----

CXIPMMessageCallback::~CXIPMMessageCallback() = default;

bool CXIPMMessageCallback::QueryHandled(const std::u16string&, const std::u16string&, const std::u16string&, HWND)
{
    return false;
}

void CXIPMMessageCallback::OnMessageDisplayed(IXMLDOMNode*)
{
}

void CXIPMMessageCallback::ShowMessageArchive()
{
    RunArchive(m_owner ? m_owner->GetIPMMessaging() : nullptr, this);
}

bool CXIPMMessageCallback::ShowSettings()
{
    RunSettings(m_owner ? m_owner->GetIPMMessaging() : nullptr);
    return true;
}

bool CXIPMMessageCallback::OnShowPushMessage(const std::u16string&, int, int, int, bool)
{
    return false;
}

void CXIPMMessageCallback::CloseWindow(const std::u16string& name)
{
    if (name == u"msgArchive" && m_openDialog) {
        m_openDialog->EndDialog(IDOK);
        m_openDialog = nullptr;
    }
}

// ---- CXIPMMessageArchiveDlg ----

CXIPMMessageArchiveDlg::CXIPMMessageArchiveDlg(IMessagingSystem* system, CXIPMMessageCallback* callback)
    : CDialog(kArchiveTemplate), m_system(system), m_callback(callback)
{
    m_hResourceModule = AfxGetResourceHandle();
}

CXIPMMessageArchiveDlg::~CXIPMMessageArchiveDlg()
{
    if (m_system && m_callback) {
        if (m_callback->GetOpenDialog() == this)
            m_callback->SetOpenDialog(nullptr);
        m_system->CloseArchiveWindow();
    }
}

BOOL CXIPMMessageArchiveDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    int width = 190, height = 190;
    if (m_system) {
        const MRVMCX::NodeList list = m_system->GetMessageList(u"", true, u"");
        if (!list.empty()) {
            const MRVMCX::NodePtr& first = list.front();
            if (MRVMCX::NodePtr w = MRVMCX::SelectSingle(first, u"contents/content[@type='body']/@width"))
                width = _wtoi(MRVMCX::NodeText(w).c_str());
            if (MRVMCX::NodePtr h = MRVMCX::SelectSingle(first, u"contents/content[@type='body']/@height"))
                height = _wtoi(MRVMCX::NodeText(h).c_str());
        }
    }
    RECT rect{0, 0, width * 2 + 40, height + 56};
    if (m_system) {
        if (HWND archive = m_system->CreateMessageArchiveWindow(rect, m_hWnd, u""))
            ::SetWindowPos(archive, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                           SWP_NOZORDER);
    }
    RECT frame = rect;
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(m_hWnd, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(m_hWnd, GWL_EXSTYLE)));
    SetWindowPos(nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();
    if (m_callback)
        m_callback->SetOpenDialog(this);
    return TRUE;
}

// ---- CXIPMMessageSettingsDlg ----

IMPLEMENT_DYNAMIC(CXIPMMessageSettingsDlg, CXHelpPropertyPage)

CXIPMMessageSettingsDlg::CXIPMMessageSettingsDlg(IMessagingSystem* system, CWnd*)
    : CXHelpPropertyPage(kSettingsTemplate), m_system(system)
{
    m_hResourceModule = AfxGetResourceHandle();
}

CXIPMMessageSettingsDlg::CXIPMMessageSettingsDlg(CWnd* parent) : CXIPMMessageSettingsDlg(nullptr, parent)
{
}

CXIPMMessageSettingsDlg::~CXIPMMessageSettingsDlg() = default;

eOptInOutState CXIPMMessageSettingsDlg::StateOf(const std::u16string& name)
{
    if (!m_system)
        return eOptIn;
    int length = 0;
    m_system->GetPolicyValue(name, nullptr, length);
    if (length <= 0)
        return eOptIn;
    std::u16string value(size_t(length) + 1, u'\0');
    int capacity = length + 1;
    if (!m_system->GetPolicyValue(name, value.data(), capacity))
        return eOptIn;
    return std::u16string(value.c_str()) == u"opt-out" ? eOptOut : eOptIn;
}

void CXIPMMessageSettingsDlg::Write(const std::u16string& name, eOptInOutState state)
{
    if (m_system)
        m_system->SetPolicyValue(name, state == eOptOut ? u"opt-out" : u"opt-in", 0);
}

eOptInOutState CXIPMMessageSettingsDlg::GetCommOptInOutState()
{
    return StateOf(u"communication_option");
}

eOptInOutState CXIPMMessageSettingsDlg::GetAutoDownloadState()
{
    return StateOf(u"auto_update");
}

void CXIPMMessageSettingsDlg::SetCommOptInOutState(const eOptInOutState& state)
{
    Write(u"communication_option", state);
}

void CXIPMMessageSettingsDlg::SetAutoDownloadState(eOptInOutState state)
{
    Write(u"auto_update", state);
}

void CXIPMMessageSettingsDlg::Reset()
{
    if (GetDlgItem(kReceiveMessagesBox)) {
        CheckDlgButton(kReceiveMessagesBox, BST_CHECKED);
        SetCommOptInOutState(eOptIn);
    }
    if (GetDlgItem(kAutomaticUpdatesBox)) {
        CheckDlgButton(kAutomaticUpdatesBox, BST_CHECKED);
        SetAutoDownloadState(eOptIn);
    }
}

BOOL CXIPMMessageSettingsDlg::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    CheckDlgButton(kReceiveMessagesBox, GetCommOptInOutState() == eOptOut ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kAutomaticUpdatesBox, GetAutoDownloadState() == eOptOut ? BST_UNCHECKED : BST_CHECKED);
    return TRUE;
}

void CXIPMMessageSettingsDlg::OnOK()
{
    SetCommOptInOutState(IsDlgButtonChecked(kReceiveMessagesBox) ? eOptIn : eOptOut);
    SetAutoDownloadState(IsDlgButtonChecked(kAutomaticUpdatesBox) ? eOptIn : eOptOut);
}

// ---- CinmsgApp ----

CinmsgApp::CinmsgApp() = default;

BOOL CinmsgApp::InitInstance()
{
    CWinApp::InitInstance();
    return TRUE;
}
