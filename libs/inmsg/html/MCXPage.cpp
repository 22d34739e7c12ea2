#include "libs/inmsg/html/MCXPage.h"

#include "libs/inmsg/html/MCXHTMLBrowser.h"
#include "libs/inmsg/html/MCXHTMLDialog.h"
#include "libs/inmsg/html/ResourceCenterWnd.h"
#include "libs/inmsg/net/HttpTransfer.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/system/MessagingSystem.h"
#include "libs/inmsg/ui/MCXMFCUI.h"
#include "libs/inmsg/util/McxUtil.h"

#include "platform/com/OleAuto.h"
#include "platform/mshtml/public/ExDisp.h"
#include "platform/win/Path.h"
#include "platform/win/WString.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

std::u16string VariantText(const VARIANT* v)
{
    if (v && v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    return v && v->vt == VT_BSTR && v->bstrVal ? std::u16string(v->bstrVal, SysStringLen(v->bstrVal))
                                               : std::u16string();
}

bool IsOneOf(const std::u16string& value, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* w : words)
        if (_wcsicmp(value.c_str(), w) == 0)
            return true;
    return false;
}

std::u16string Param(const MCXCommand& command, const char16_t* name)
{
    auto it = command.params.find(name);
    return it == command.params.end() ? std::u16string() : it->second;
}

bool HasParam(const MCXCommand& command, const char16_t* name) { return command.params.count(name) != 0; }

std::u16string Utf16(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

std::u16string Decimal(long long n)
{
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

} // namespace

IMCXPage::~IMCXPage() = default;

// ---- CMCXPage ----

CMCXPage::CMCXPage(WMCXCoreMap* coreMap, IMCXHTMLDialog* dialog, MRVMCX::IMessageData* messageData)
    : m_coreMap(coreMap), m_dialog(dialog), m_messageData(messageData)
{
}

CMCXPage::~CMCXPage() = default;

void CMCXPage::Release() { delete this; }

WMCXCoreBase* CMCXPage::GetCore() { return m_coreMap ? m_coreMap->GetMainStore() : nullptr; }

WMCXCoreBase* CMCXPage::GetActiveCore() { return m_core ? m_core : GetCore(); }

bool CMCXPage::GetProductTitle(WCHAR* buffer, int& inOutLength)
{
    WMCXCoreBase* core = GetCore();
    return core && core->GetProductTitle(buffer, inOutLength);
}

void CMCXPage::Log(const std::u16string& text)
{
    if (WMCXCoreBase* core = GetCore())
        core->WriteLog(text);
}

bool CMCXPage::GetURL(WCHAR* buffer, int capacity)
{
    if (!buffer || int(m_url.size()) >= capacity)
        return false;
    std::char_traits<char16_t>::copy(buffer, m_url.c_str(), m_url.size() + 1);
    return true;
}

void CMCXPage::SetURL(const WCHAR* url)
{
    if (url)
        m_url = url;
}

HWND CMCXPage::Window() const { return m_dialog ? m_dialog->GetWindowHandle() : nullptr; }

bool CMCXPage::OnBeforeNavigate2(IDispatch* browser, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*,
                                 VARIANT_BOOL* cancel)
{
    std::u16string location;
    IWebBrowser2* web = nullptr;
    if (browser && SUCCEEDED(browser->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&web))) && web) {
        BSTR b = nullptr;
        if (SUCCEEDED(web->get_LocationURL(&b)) && b)
            location.assign(b, SysStringLen(b));
        SysFreeString(b);
        web->Release();
    }
    const MCXCommand command = ParseCommandURL(VariantText(url), location);
    if (command.id == MCXCommand::NotACommand) {
        if (cancel)
            *cancel = VARIANT_FALSE;
        return false;
    }
    // Cancel first: the command may close the window and end the browser.
    if (cancel)
        *cancel = VARIANT_TRUE;
    if (command.id != MCXCommand::Unknown)
        OnMCXCommand(command);
    return true;
}

bool CMCXPage::ForwardToHost(const MCXCommand& command, const std::u16string& messageId)
{
    if (!m_callback || command.id < 0)
        return false;
    const std::u16string name = CommandName(command.id);
    if (name.empty())
        return false;
    return m_callback->QueryHandled(name, command.query, messageId, Window());
}

void CMCXPage::NoConnectionBox()
{
    WMCXCoreBase* core = GetActiveCore();
    WMCXMFCUI* ui = core ? core->GetUIService() : nullptr;
    const std::u16string text = ui ? ui->GetString(12) : std::u16string();
    std::vector<WCHAR> title(256, 0);
    int capacity = 255;
    GetProductTitle(title.data(), capacity);
    MessageBoxW(Window(), text.c_str(), title.data(), MB_OK);
}

int CMCXPage::OnMCXCommand(const MCXCommand& command)
{
    if (ForwardToHost(command, {})) {
        m_result = 0;
        return 1;
    }
    m_result = -1;
    switch (command.id) {
    case MCXCommand::Browse: Browse(command); break;
    case MCXCommand::Cancel: {
        bool close = true;
        if (!IsOneOf(Param(command, u"confirm"), {u"no", u"false"})) {
            WMCXCoreBase* core = GetActiveCore();
            WMCXMFCUI* ui = core ? core->GetUIService() : nullptr;
            const std::u16string question = ui ? ui->GetString(58) : std::u16string();
            std::vector<WCHAR> title(256, 0);
            int capacity = 255;
            GetProductTitle(title.data(), capacity);
            close = MessageBoxW(Window(), question.c_str(), title.data(),
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
        }
        if (close) {
            m_result = 6;
            if (m_dialog)
                m_dialog->CloseWindow(IDCANCEL);
        }
        break;
    }
    case MCXCommand::Continue:
        m_result = 0;
        if (m_dialog)
            m_dialog->CloseWindow(IDOK);
        break;
    case MCXCommand::StoreParam:
        for (const auto& [name, value] : command.params)
            m_storedParams[name] = value;
        break;
    case MCXCommand::SetCookie:
        // Web pages shown in the in-page browser may not write the library's server data.
        if (!IsMessagingPage(LocalPagePath(command.sourceURL.empty() ? m_url : command.sourceURL), nullptr)) {
            Log(u"SetCookie - refused for a page outside the messaging folders: " + command.sourceURL);
            break;
        }
        if (WMCXCoreBase* core = GetActiveCore())
            for (const auto& [name, value] : command.params)
                SetServerDataValue(core->SettingsKey().c_str(), name.c_str(), value.c_str());
        break;
    case MCXCommand::Connect: Connect(command); break;
    case MCXCommand::FullBrowse: {
        std::u16string url = Param(command, u"url");
        if (url.empty())
            break;
        if (WMCXCoreBase* core = GetActiveCore())
            url = core->Replace(url);
        // Only web addresses go to the user's browser: a page must not start local programs.
        if (_wcsnicmp(url.c_str(), u"http://", 7) == 0 || _wcsnicmp(url.c_str(), u"https://", 8) == 0)
            ShellOpenFile(Window(), url.c_str(), u"");
        else
            Log(u"FullBrowse - refused an address that is not a web address: " + url);
        break;
    }
    case MCXCommand::DIM:
        Log(u"Calling Process DIM Command -URL: " + command.sourceURL + u" - Params: " + command.query);
        ProcessDIMCommand(command);
        break;
    default: return 0;
    }
    return 1;
}

void CMCXPage::Browse(const MCXCommand& command)
{
    std::u16string url = Param(command, u"url");
    if (url.empty())
        return;
    if (WMCXCoreBase* core = GetActiveCore())
        url = core->Replace(url);
    UINT reason = 0;
    DWORD error = 0, socketError = 0;
    const bool online = TestInternetConnection(url, reason, error, socketError, true);
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ", Reason=%u, Error:%u, WSAError=%u", reason, unsigned(error),
                  unsigned(socketError));
    Log(u"In IsInternetConnected - strURL=" + url + u", Return=" + (online ? u"TRUE" : u"FALSE") + Utf16(numbers));
    if (!online) {
        NoConnectionBox();
        return;
    }
    WMCXCoreBase* core = GetActiveCore();
    WMCXMFCUI* ui = core ? core->GetUIService() : nullptr;
    int pageResult = -1;
    {
        auto wait = std::make_unique<WMCXWaitCursor>();
        CMCXHTMLBrowser browser(m_coreMap, GetActiveCore(), m_messageData, url.c_str(),
                                ui ? ui->GetResourceModule() : nullptr, Window());
        browser.SetCallback(m_callback);
        if (HasParam(command, u"height"))
            browser.SetBrowserHeight(_wtoi(Param(command, u"height").c_str()));
        if (HasParam(command, u"width"))
            browser.SetBrowserWidth(_wtoi(Param(command, u"width").c_str()));
        wait.reset();
        browser.DoModal();
        pageResult = browser.GetPageResult();
    }
    if (HasParam(command, u"setresult") && m_dialog) {
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_I4;
        arg.lVal = pageResult;
        m_dialog->CallScript(Param(command, u"setresult").c_str(), &arg, nullptr);
    }
    if (pageResult == 0) {
        m_result = 0;
        if (!IsOneOf(Param(command, u"suppressnext"), {u"yes", u"true"})) {
            MCXCommand next;
            next.id = MCXCommand::Next;
            OnMCXCommand(next);
            m_result = 0;
        }
    }
}

void CMCXPage::Connect(const MCXCommand& command)
{
    Log(u"In OnMCXCommand (MCX_COMMAND_CONNECT) - Trying to connect");
    WMCXCoreBase* core = GetActiveCore();
    WMCXMFCUI* ui = core ? core->GetUIService() : nullptr;
    const std::u16string url = ui ? ui->GetString(88) : std::u16string();
    UINT reason = 0;
    DWORD error = 0, socketError = 0;
    const bool online = TestInternetConnection(url, reason, error, socketError, true);
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ", Reason=%u, Error:%u, WSAError=%u", reason, unsigned(error),
                  unsigned(socketError));
    Log(u"In IsInternetConnected - strURL=" + url + u", Return=" + (online ? u"TRUE" : u"FALSE") + Utf16(numbers));
    if (online) {
        m_result = 0;
        return;
    }
    m_result = 21;
    if (!IsOneOf(Param(command, u"showerror"), {u"no", u"false"}))
        NoConnectionBox();
}

// The local file a page address names (file: addresses decoded once, letter case kept); empty
// for web addresses.
std::u16string CMCXPage::LocalPagePath(const std::u16string& address)
{
    if (_wcsnicmp(address.c_str(), u"file:///", 8) == 0)
        return UrlUnescape(address.substr(8));
    if (_wcsnicmp(address.c_str(), u"file://", 7) == 0)
        return UrlUnescape(address.substr(7));
    return PathIsURLW(address.c_str()) ? std::u16string() : address;
}

bool CMCXPage::IsMessagingPage(const std::u16string& path, std::string* linuxPath)
{
    WMCXCoreBase* core = GetCore();
    if (path.empty() || !core)
        return false;
    const std::string linux = qvwin::ToLinuxPath(path);
    if (linux.empty() || linux.find("/../") != std::string::npos || linux.find("/./") != std::string::npos)
        return false;
    const CMessageStorageInfo& storage = core->GetStorageInfo();
    for (const std::u16string& folder : {storage.userCacheFolder1, storage.userCacheFolder2, storage.commonCacheFolder,
                                         core->ResourceFolder()}) {
        std::string base = qvwin::ToLinuxPath(folder);
        if (base.empty())
            continue;
        if (base.back() != '/')
            base.push_back('/');
        if (linux.size() > base.size() && linux.compare(0, base.size(), base) == 0) {
            if (linuxPath)
                *linuxPath = linux;
            return true;
        }
    }
    return false;
}

void CMCXPage::ProcessDIMCommand(const MCXCommand& command)
{
    const std::u16string path = LocalPagePath(command.sourceURL.empty() ? m_url : command.sourceURL);
    WMCXCoreBase* core = GetCore();
    std::string linux;
    // Only the messaging library's own pages may start downloads.
    const bool allowed = IsMessagingPage(path, &linux);
    std::string bytes;
    bool read = false;
    if (allowed) {
        std::ifstream in(linux, std::ios::binary);
        if (in) {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            read = true;
        }
    }
    const size_t begin = read ? bytes.find("<dim_params") : std::string::npos;
    const size_t end = begin == std::string::npos ? std::string::npos : bytes.find("</dim_params>", begin);
    if (begin == std::string::npos || end == std::string::npos) {
        Log(u"ProcessDIMCommand - Could not open details file at: " + path + u" ErrorMessage is " +
            (allowed ? (read ? u"no download parameters" : u"the file could not be read")
                     : u"the file is not a messaging page") +
            u" Cause is " + Decimal(read ? 0 : 2) + u" OsError is " + Decimal(read ? 0 : 2) + u" ");
        return;
    }
    std::string block = bytes.substr(begin, end + 13 - begin);
    block.push_back('\0');
    if (core)
        core->LaunchDownloadJob(block.data(), int(block.size()), path, false);
}

// ---- CMCXMessagePage ----

CMCXMessagePage::CMCXMessagePage(WMCXCoreMap* coreMap, IMCXHTMLDialog* dialog, CMessagingSystem* messagingSystem,
                                 MRVMCX::IMessageData* messageData, const std::u16string& pageName)
    : CMCXPage(coreMap, dialog, messageData), m_messagingSystem(messagingSystem), m_pageName(pageName)
{
}

bool CMCXMessagePage::CallPageScript(const char16_t* name, const VARIANT* argument, VARIANT* result)
{
    return m_dialog && SUCCEEDED(m_dialog->CallScript(name, argument, result));
}

std::u16string CMCXMessagePage::ReplaceSystemTokens(const std::u16string& text)
{
    if (!m_messagingSystem)
        return text;
    std::vector<WCHAR> buffer(std::max<size_t>(1024, text.size() + 1), 0);
    std::char_traits<char16_t>::copy(buffer.data(), text.c_str(), text.size());
    int length = 1024;
    if (!m_messagingSystem->ReplaceTokens(buffer.data(), length))
        return text;
    return std::u16string(buffer.data());
}

bool CMCXMessagePage::ForwardToHost(const MCXCommand& command, const std::u16string& messageId)
{
    MCXCommand copy = command;
    copy.query = ReplaceSystemTokens(command.query);
    return CMCXPage::ForwardToHost(copy, messageId);
}

int CMCXMessagePage::OnMCXCommand(const MCXCommand& command)
{
    VARIANT off;
    VariantInit(&off);
    off.vt = VT_BOOL;
    off.boolVal = VARIANT_FALSE;
    CallPageScript(u"setMsgRotation", &off, nullptr);
    std::u16string messageId;
    VARIANT current;
    VariantInit(&current);
    if (CallPageScript(u"GetCurrentMsgID", nullptr, &current) && current.vt == VT_BSTR && m_messagingSystem) {
        messageId = VariantText(&current);
        if (!IsOneOf(Param(command, u"addtrack"), {u"no", u"false"}) && !messageId.empty())
            m_messagingSystem->NotifyMessageTracking(messageId, m_pageName, u"Click");
    }
    VariantClear(&current);
    if (ForwardToHost(command, messageId))
        return 1;
    MCXCommand copy = command;
    int handled = 0;
    switch (command.id) {
    case MCXCommand::Browse:
    case MCXCommand::FullBrowse:
        if (m_messagingSystem && !Param(copy, u"url").empty()) {
            copy.params[u"url"] = ReplaceSystemTokens(copy.params[u"url"]);
            copy.query = ReplaceSystemTokens(copy.query);
        }
        handled = CMCXPage::OnMCXCommand(copy);
        break;
    case MCXCommand::ShowMsgDetail: {
        VARIANT detail;
        VariantInit(&detail);
        if (CallPageScript(u"GetCurrentMsgDetailURL", nullptr, &detail) && detail.vt == VT_BSTR) {
            copy.id = MCXCommand::Browse;
            copy.params[u"url"] = VariantText(&detail);
            copy.query = u"url=" + VariantText(&detail);
            handled = CMCXPage::OnMCXCommand(copy);
        }
        VariantClear(&detail);
        break;
    }
    case MCXCommand::LaunchMsgPrivacyDialog:
        if (m_messagingSystem)
            m_messagingSystem->ShowMessagePreferenceUI(Window());
        handled = 1;
        break;
    default: handled = CMCXPage::OnMCXCommand(copy); break;
    }
    if (handled)
        CallPageScript(u"ActionCompleted", nullptr, nullptr);
    VARIANT on;
    VariantInit(&on);
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    CallPageScript(u"setMsgRotation", &on, nullptr);
    return handled;
}

// ---- CResourceCenterPage ----

CResourceCenterPage::CResourceCenterPage(WMCXCoreMap* coreMap, IMCXHTMLDialog* dialog,
                                         CMessagingSystem* messagingSystem, MRVMCX::IMessageData* messageData,
                                         CResourceCenterWnd* window)
    : CMCXMessagePage(coreMap, dialog, messagingSystem, messageData, u"ResourceCenter"), m_window(window)
{
}

int CResourceCenterPage::OnMCXCommand(const MCXCommand& command)
{
    if (command.id == MCXCommand::CheckForUpdates) {
        if (m_messagingSystem)
            m_messagingSystem->CheckForUpdates();
        return 1;
    }
    if (command.id == MCXCommand::StartRCMoveWindow) {
        if (m_window)
            m_window->StartMove();
        return 1;
    }
    return CMCXMessagePage::OnMCXCommand(command);
}

// ---- CMCXOptInOutPage ----

CMCXOptInOutPage::CMCXOptInOutPage(WMCXCoreMap* coreMap, IMCXHTMLDialog* dialog)
    : CMCXPage(coreMap, dialog, nullptr)
{
}

int CMCXOptInOutPage::OnMCXCommand(const MCXCommand& command)
{
    m_result = -1;
    if (command.id != MCXCommand::Continue)
        return CMCXPage::OnMCXCommand(command);
    static const std::pair<const char16_t*, const char16_t*> kBoxes[] = {{u"allmsgschbx", u"communication_option"},
                                                                         {u"autoupdateschbx", u"auto_update"}};
    for (const auto& [box, setting] : kBoxes) {
        auto it = m_storedParams.find(box);
        if (!m_coreMap || it == m_storedParams.end())
            continue;
        if (_wcsicmp(it->second.c_str(), u"true") == 0)
            m_coreMap->SetPolicyValue(setting, u"opt-in", 0);
        else if (_wcsicmp(it->second.c_str(), u"false") == 0)
            m_coreMap->SetPolicyValue(setting, u"opt-out", 0);
    }
    m_result = 0;
    if (m_dialog)
        m_dialog->CloseWindow(IDOK);
    return 1;
}
