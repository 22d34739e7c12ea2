/*
 * Runs a dialog whose content is a web page. DoModal creates the window and pumps messages itself
 * until EndDialog sets m_modalEnded; OnInitDialog creates the page control and navigates to the
 * address held by m_page. Of the browser's events, navigation completion swaps the stored document
 * pointers, and document completion reads the page's data, sizes the window and makes it visible
 * before m_page is told. The element and script helpers mostly work on those stored documents. A
 * derived dialog at the end takes its caption from the core and sizes the control to the page's
 * dimensions.
 */
#include "libs/inmsg/html/MCXHTMLDialog.h"

#include "libs/inmsg/html/MCXPage.h"
#include "libs/inmsg/html/McxData.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/system/MessagingSystem.h"
#include "libs/inmsg/ui/DisableAutoDial.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/mshtml/public/ExDisp.h"
#include "platform/mshtml/public/MsHtml.h"
#include "platform/user/TestInput.h"
#include "platform/win/Registry.h"
#include "platform/win/Thread.h"
#include "platform/win/WString.h"

#include <cstdio>
#include <vector>

namespace {

constexpr UINT kHtmlControlId = 127;

std::u16string VariantText(const VARIANT* v)
{
    if (v && v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    return v && v->vt == VT_BSTR && v->bstrVal ? std::u16string(v->bstrVal, SysStringLen(v->bstrVal))
                                               : std::u16string();
}

// An empty result stands for no core or a failed query; the callers then build a path without a
// leading key.
std::u16string RegistryKeyOf(WMCXCoreBase* core)
{
    if (!core)
        return {};
    std::vector<WCHAR> buffer(1024, 0);
    int capacity = int(buffer.size());
    if (core->GetSettingsKey(buffer.data(), capacity) != 0)
        return {};
    return std::u16string(buffer.data());
}

} // namespace

CMCXHTMLDialog::CMCXHTMLDialog(WMCXCoreMap* coreMap, WMCXCoreBase* core, UINT templateId, HINSTANCE resourceModule,
                               HWND parentWindow)
    : CDialog(templateId, nullptr), m_coreMap(coreMap), m_core(core), m_templateId(templateId),
      m_resourceModule(resourceModule), m_parentWindow(parentWindow)
{
    m_hResourceModule = resourceModule;
    if (resourceModule) {
        HRSRC res = FindResourceW(resourceModule, MAKEINTRESOURCEW(templateId), RT_DIALOG);
        m_hasTemplate = res && LockResource(LoadResource(resourceModule, res)) != nullptr;
    }
}

CMCXHTMLDialog::~CMCXHTMLDialog()
{
    if (m_document3)
        m_document3->Release();
    if (m_document2)
        m_document2->Release();
    if (m_hWnd)
        DestroyWindow();
}

WMCXCoreBase* CMCXHTMLDialog::ActiveCore() const
{
    // The dialog's own core wins over the main store of the map. The result can be null, which
    // callers must test.
    if (m_core)
        return m_core;
    return m_coreMap ? m_coreMap->GetMainStore() : nullptr;
}

void CMCXHTMLDialog::Log(const std::u16string& text)
{
    if (WMCXCoreBase* core = ActiveCore())
        core->WriteLog(text);
}

// ---- the modal run ----

INT_PTR CMCXHTMLDialog::DoModal()
{
    if (!m_hasTemplate)
        return -1;
    m_modalEnded = false;
    // Remains the answer if the window disappears without a call to EndDialog.
    m_modalResult = -1;
    HWND parent = m_parentWindow;
    // Set only when this call disabled the parent, so a parent that was already disabled, as by an
    // outer modal dialog, is not enabled at the end.
    HWND disabledParent = nullptr;
    if (parent && parent != ::GetDesktopWindow() && ::IsWindowEnabled(parent)) {
        ::EnableWindow(parent, FALSE);
        disabledParent = parent;
    }
    CWnd* parentObject = parent ? CWnd::FromHandle(parent) : nullptr;
    // Wraps a parent window that has no CWnd object yet. It is detached right after creation,
    // because the destructor of an attached CWnd would destroy the parent window.
    CWnd temporary;
    if (parent && !parentObject && temporary.Attach(parent))
        parentObject = &temporary;
    const BOOL created = Create(MAKEINTRESOURCEW(m_templateId), parentObject);
    if (temporary.m_hWnd)
        temporary.Detach();
    if (!created) {
        if (disabledParent)
            ::EnableWindow(disabledParent, TRUE);
        return -1;
    }
    // Template 128 gives the name "#128", which the headless script and log use for the dialog.
    std::u16string name = u"#" + [this] {
        std::string n = std::to_string(m_templateId);
        return std::u16string(n.begin(), n.end());
    }();
    // Lets the script be asked once per idle spell; the next message resets it.
    bool idleAnswered = false;
    m_modalThread = ::GetCurrentThreadId();
    while (!m_modalEnded && m_hWnd) {
        // A request from another thread is carried out here, on the thread that runs the dialog.
        if (m_endRequested.load()) {
            EndDialog(m_requestedCode.load());
            break;
        }
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The quit message is posted again for the outer message loop, which must also end.
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(int(msg.wParam));
                EndDialog(IDCANCEL);
                break;
            }
            if (!PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            idleAnswered = false;
            continue;
        }
        // Idle. Headless, a test may answer the dialog; a dialog that waits for nothing but
        // the user is cancelled, as every headless dialog is.
        if (!idleAnswered) {
            idleAnswered = true;
            CString caption;
            GetWindowText(caption);
            HeadlessAnswer answer;
            if (HeadlessScriptTake(name, caption.GetString(), &answer)) {
                HeadlessLog(u"HTML dialog " + name + u" -> " + [&] {
                    std::string n = std::to_string(answer.button);
                    return std::u16string(n.begin(), n.end());
                }() + u" (scripted)");
                EndDialog(answer.button);
                continue;
            }
        }
        // A dialog that waits for a timer is left running and sleeps below until a message comes,
        // such as the WM_NULL of RequestEnd.
        if (!m_waitsForTimer) {
            HeadlessLog(u"HTML dialog " + name + u" -> Cancel (no answer)");
            EndDialog(IDCANCEL);
            continue;
        }
        ::WaitMessage();
    }
    // Hide, enable the parent, activate it, then destroy: were the dialog destroyed while its
    // parent is still disabled, Windows could activate some other window.
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    if (disabledParent)
        ::EnableWindow(disabledParent, TRUE);
    if (m_hWnd && ::GetActiveWindow() == m_hWnd && parent)
        ::SetActiveWindow(parent);
    if (m_hWnd)
        DestroyWindow();
    return m_modalResult;
}

void CMCXHTMLDialog::EndDialog(int result)
{
    // DoModal sees the flag, leaves its loop and only then destroys the window.
    m_modalResult = result;
    m_modalEnded = true;
    CDialog::EndDialog(result);
}

void CMCXHTMLDialog::RequestEnd(int code)
{
    // The code is stored before the flag, so a loop that sees the flag reads the right code. The
    // empty message wakes WaitMessage; when no modal thread is recorded yet, the flag alone ends
    // the dialog on the first pass of the loop.
    m_requestedCode = code;
    m_endRequested = true;
    if (const DWORD thread = m_modalThread.load())
        ::PostThreadMessageW(thread, WM_NULL, 0, 0);
}

void CMCXHTMLDialog::CloseWindow(int code)
{
    char line[96];
    std::snprintf(line, sizeof line, "CloseWindow is called with return value:%d", code);
    Log(std::u16string(line, line + std::char_traits<char>::length(line)));
    EndDialog(code);
}

BOOL CMCXHTMLDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_htmlControl.Create(this, m_controlRect, kHtmlControlId);
    ModifyStyle(0, WS_CLIPCHILDREN);
    NavigateToPage();
    return TRUE;
}

// Enter must not close the dialog, as the CDialog version would.
void CMCXHTMLDialog::OnOK() {}

void CMCXHTMLDialog::OnCancel()
{
    if (GetStyle() & WS_CHILD)
        return;
    EndDialog(IDCANCEL);
}

// A window can be shown in two ways, so both are held back: the show flag is removed from a
// position change, and WM_SHOWWINDOW is swallowed when wParam says the window is being shown.
// Hiding passes through.
LRESULT CMCXHTMLDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Hidden until the first document has loaded.
    if (message == WM_WINDOWPOSCHANGING && m_documentComplete == 0 && lParam)
        reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~UINT(SWP_SHOWWINDOW);
    if (message == WM_SHOWWINDOW && wParam && m_documentComplete == 0)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CMCXHTMLDialog::NavigateToPage()
{
    if (!m_page || !m_htmlControl.m_hWnd)
        return;
    std::vector<WCHAR> url(1024, 0);
    if (!m_page->GetURL(url.data(), int(url.size())) || !url[0])
        return;
    CDisableAutoDial guard;
    m_htmlControl.Navigate2(url.data());
}

// ---- events ----

int CMCXHTMLDialog::OnBeforeNavigate2(IDispatch* browser, VARIANT* url, VARIANT* flags, VARIANT* targetFrame,
                                      VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel)
{
    Log(u"In OnBeforeNavigate2 - URL:" + VariantText(url));
    // The page may set cancel; CHtmlCtrl tests it after this returns and then takes its wait state
    // back.
    if (m_page)
        m_page->OnBeforeNavigate2(browser, url, flags, targetFrame, postData, headers, cancel);
    return 0;
}

// Empty by default; CMCXHTMLBrowser overrides these for its progress bar, buttons and lock.
void CMCXHTMLDialog::OnProgressChange(LONG, LONG) {}
void CMCXHTMLDialog::OnCommandStateChange(LONG, BOOL) {}
void CMCXHTMLDialog::OnSetSecureLockIcon(int) {}

void CMCXHTMLDialog::OnTitleChange(const WCHAR* title)
{
    std::u16string caption;
    // Line breaks are dropped, not replaced by spaces, so two lines "A" and "B" become "AB". A
    // null title gives an empty caption.
    for (const WCHAR* p = title; p && *p; ++p)
        if (*p != u'\n' && *p != u'\r')
            caption.push_back(*p);
    SetWindowText(caption.c_str());
}

void CMCXHTMLDialog::OnNavigateComplete2(IDispatch* browser, VARIANT* url)
{
    Log(u"In OnNavigateComplete2 - URL:" + VariantText(url));
    // Each navigation brings a new document: the dialog follows the one shown (keeping the first
    // only would leave element access and script calls on a page that is gone).
    if (IDispatch* doc = m_htmlControl.GetHtmlDocument()) {
        IHTMLDocument3* doc3 = nullptr;
        IHTMLDocument2* doc2 = nullptr;
        doc->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(&doc3));
        doc->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc2));
        doc->Release();
        // Each successful query added a reference, so the old pair is released before it is
        // replaced. A failed query leaves null, which is stored too and keeps element access off
        // the previous page.
        if (m_document3)
            m_document3->Release();
        if (m_document2)
            m_document2->Release();
        m_document3 = doc3;
        m_document2 = doc2;
    }
    // Told last, so the page's handler already finds the new document through the dialog.
    if (m_page)
        m_page->OnNavigateComplete2(browser, url);
}

void CMCXHTMLDialog::OnDocumentComplete(IDispatch* browser, VARIANT* url)
{
    IHTMLElement* data = nullptr;
    // Searches the document of the browser that finished, which may be a frame, and not the stored
    // document.
    if (GetElementByIdIn(browser, u"mcx_data", &data) && data) {
        BSTR text = nullptr;
        if (SUCCEEDED(data->get_innerText(&text)) && text)
            ParsePageData(std::u16string(text, SysStringLen(text)));
        SysFreeString(text);
        data->Release();
    }
    // Set before AdjustWizardSize, since WindowProc blocks showing the window while this is zero.
    m_documentComplete = 1;
    const std::u16string address = VariantText(url);
    Log(u"OnDocumentComplete is called for URL:" + address);
    if (_wcsicmp(address.c_str(), u"about:blank") != 0)
        AdjustWizardSize();
    if (m_htmlControl.m_wndBrowser.m_hWnd)
        ::SetFocus(m_htmlControl.m_wndBrowser.m_hWnd);
    if (m_page)
        m_page->OnDocumentComplete(browser, url);
}

void CMCXHTMLDialog::ParsePageData(const std::u16string& text) { ParseMcxData(text, m_pageData); }

bool CMCXHTMLDialog::AdjustWizardSize()
{
    int steps = 0;
    auto it = m_pageData.find(u"PageDimension");
    if (it != m_pageData.end()) {
        steps = 1;
        if (ReadPageDimension(it->second, m_pageWidth, m_pageHeight) == 2) {
            CRect window, client;
            GetWindowRect(&window);
            GetClientRect(&client);
            // Adds the frame to the page size: a window of 618 by 428 with a client area of 600 by
            // 400 and a page of 500 by 300 gives 518 by 328. The members already hold the new page
            // size, which WDIMsgUXDlg::OnSize needs during this call.
            ResizeWindow(m_pageWidth + window.Width() - client.Width(), m_pageHeight + window.Height() - client.Height());
            steps = 2;
        }
    }
    char line[64];
    std::snprintf(line, sizeof line, "AdjustWizardSize - called : %d", steps);
    Log(std::u16string(line, line + std::char_traits<char>::length(line)));
    // Runs whether or not a size was found, so a page without PageDimension still becomes visible.
    ShowWindow(SW_SHOW);
    ::BringWindowToTop(m_hWnd);
    return steps == 2;
}

void CMCXHTMLDialog::ResizeWindow(int width, int height)
{
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    CenterWindow();
}

// ---- elements ----

bool CMCXHTMLDialog::GetElementById(const WCHAR* id, IHTMLElement** element)
{
    if (!element)
        return false;
    *element = nullptr;
    if (!m_document3)
        return false;
    BSTR b = SysAllocString(id ? id : u"");
    const HRESULT hr = m_document3->getElementById(b, element);
    SysFreeString(b);
    // The browser can report success for an unknown id and return null, so both are tested. On
    // success the caller must release the element.
    if (FAILED(hr) || !*element) {
        Log(u"GetElementById - Failed to get the element: " + std::u16string(id ? id : u""));
        return false;
    }
    return true;
}

// Accepts a browser or a document. A browser is asked for its document; an object that is no
// browser is queried as a document itself.
bool CMCXHTMLDialog::GetElementByIdIn(IDispatch* browserOrDocument, const WCHAR* id, IHTMLElement** element)
{
    if (!element)
        return false;
    *element = nullptr;
    if (!browserOrDocument)
        return false;
    IHTMLDocument3* doc3 = nullptr;
    IWebBrowser2* browser = nullptr;
    if (SUCCEEDED(browserOrDocument->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) &&
        browser) {
        IDispatch* doc = nullptr;
        if (browser->get_Document(&doc) == S_OK && doc) {
            doc->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(&doc3));
            doc->Release();
        }
        browser->Release();
    } else {
        browserOrDocument->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(&doc3));
    }
    if (!doc3)
        return false;
    BSTR b = SysAllocString(id ? id : u"");
    const HRESULT hr = doc3->getElementById(b, element);
    SysFreeString(b);
    doc3->Release();
    // Only a failed call is logged here; a page that simply lacks the element gives false in
    // silence.
    if (FAILED(hr)) {
        Log(u"GetElementById (2) - Failed to get the element: " + std::u16string(id ? id : u""));
        *element = nullptr;
        return false;
    }
    return *element != nullptr;
}

bool CMCXHTMLDialog::GetElementByTagName(const WCHAR* tagName, IHTMLElement** element)
{
    if (!element)
        return false;
    *element = nullptr;
    if (!m_document3)
        return false;
    BSTR b = SysAllocString(tagName ? tagName : u"");
    IHTMLElementCollection* items = nullptr;
    m_document3->getElementsByTagName(b, &items);
    SysFreeString(b);
    if (!items)
        return false;
    LONG count = 0;
    items->get_length(&count);
    // Stops at the first item that is an element; its reference passes to the caller.
    for (LONG i = 0; i < count && !*element; ++i) {
        VARIANT index, none;
        VariantInit(&index);
        VariantInit(&none);
        index.vt = VT_I4;
        index.lVal = i;
        IDispatch* item = nullptr;
        if (SUCCEEDED(items->item(index, none, &item)) && item) {
            item->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(element));
            item->Release();
        }
    }
    items->Release();
    return *element != nullptr;
}

bool CMCXHTMLDialog::SetElementHTML(const WCHAR* id, const WCHAR* html)
{
    IHTMLElement* element = nullptr;
    if (!GetElementById(id, &element))
        return false;
    BSTR b = SysAllocString(html ? html : u"");
    const HRESULT hr = element->put_innerHTML(b);
    SysFreeString(b);
    element->Release();
    return SUCCEEDED(hr);
}

// Finds the frame named "Content" and notes in steps how far it got: 1 for the collection, 2 for
// the item, 3 for the frame interface. Several matches come back as a collection, which is no
// frame, so the count stays at 2 and is logged.
bool CMCXHTMLDialog::GetIFrameElement(IHTMLFrameBase** frame)
{
    if (!frame)
        return false;
    *frame = nullptr;
    unsigned steps = 0;
    IHTMLElementCollection* all = nullptr;
    if (m_document2 && SUCCEEDED(m_document2->get_all(&all)) && all) {
        steps = 1;
        VARIANT name, none;
        VariantInit(&name);
        VariantInit(&none);
        name.vt = VT_BSTR;
        name.bstrVal = SysAllocString(u"Content");
        IDispatch* item = nullptr;
        if (SUCCEEDED(all->item(name, none, &item)) && item) {
            steps = 2;
            if (SUCCEEDED(item->QueryInterface(IID_IHTMLFrameBase, reinterpret_cast<void**>(frame))) && *frame)
                steps = 3;
            item->Release();
        }
        VariantClear(&name);
        all->Release();
    }
    if (steps < 3) {
        char line[48];
        std::snprintf(line, sizeof line, "GetIFrameElement - %u", steps);
        Log(std::u16string(line, line + std::char_traits<char>::length(line)));
    }
    return steps == 3;
}

bool CMCXHTMLDialog::GetDocument(IHTMLDocument3** document)
{
    if (!document)
        return false;
    *document = m_document3;
    if (!m_document3)
        return false;
    // The caller owns this reference; the stored pointer may be replaced at the next navigation.
    m_document3->AddRef();
    return true;
}

void CMCXHTMLDialog::SetCallback(IMessageCallback* callback)
{
    if (m_page)
        m_page->SetCallback(callback);
}

HRESULT CMCXHTMLDialog::CallScript(const WCHAR* name, const VARIANT* argument, VARIANT* result)
{
    // Without a document there is no script to call: this counts as success, and result is left
    // untouched.
    if (!m_document2)
        return S_OK;
    IDispatch* script = nullptr;
    if (FAILED(m_document2->get_Script(&script)) || !script)
        return E_FAIL;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name ? name : u"")};
    HRESULT hr = script->GetIDsOfNames(IID_NULL, names, 1, 2048, &id);
    if (SUCCEEDED(hr)) {
        // The argument is const but DISPPARAMS wants a writable VARIANT, so the script gets a
        // copy, which is cleared afterwards.
        VARIANT copy;
        VariantInit(&copy);
        if (argument)
            VariantCopy(&copy, argument);
        DISPPARAMS params{argument ? &copy : nullptr, nullptr, argument ? 1u : 0u, 0};
        // Takes a return value the caller did not ask for, so that it can be freed.
        VARIANT ignored;
        VariantInit(&ignored);
        hr = script->Invoke(id, IID_NULL, 2048, DISPATCH_METHOD, &params, result ? result : &ignored, nullptr,
                            nullptr);
        VariantClear(&ignored);
        VariantClear(&copy);
        // A failing call is reported as E_FAIL, while an unknown function name keeps the code of
        // GetIDsOfNames.
        if (FAILED(hr))
            hr = E_FAIL;
    }
    script->Release();
    return hr;
}

// ---- host policy ----

HRESULT CMCXHTMLDialog::GetOptionKeyPath(LPOLESTR* key)
{
    std::u16string path = RegistryKeyOf(ActiveCore());
    // A key that already ends in a backslash gets no second one, and an empty key gets none at
    // all.
    if (!path.empty() && path.back() != u'\\')
        path += u'\\';
    path += u"WBCSettings";
    if (!key)
        return E_INVALIDARG;
    // The browser frees the text with CoTaskMemFree, so it must come from this allocator.
    // Characters take two bytes and the terminator two more: the 11 characters of "WBCSettings"
    // alone need 24 bytes.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(2 * path.size() + 2));
    if (!copy)
        return E_NOTIMPL;
    std::char_traits<char16_t>::copy(copy, path.c_str(), path.size() + 1);
    *key = copy;
    return S_OK;
}

bool CMCXHTMLDialog::IsContextMenuEnabled()
{
    std::u16string path = RegistryKeyOf(ActiveCore());
    if (!path.empty() && path.back() != u'\\')
        path += u'\\';
    path += u"KVR";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    std::vector<WCHAR> buffer(1024, 0);
    // One character less than the buffer, 2046 bytes, so the text stays terminated even if the
    // stored value is not.
    DWORD size = DWORD((buffer.size() - 1) * sizeof(WCHAR));
    DWORD type = 0;
    const LSTATUS rc =
        RegQueryValueExW(key, u"ContextMenu", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(key);
    // Compares the beginning and respects case: "Enabled" and "Enabled1" turn the menu on,
    // "enabled" does not. A missing value or one of another type leaves it off.
    return rc == ERROR_SUCCESS && type == REG_SZ && std::u16string(buffer.data()).rfind(u"Enabled", 0) == 0;
}

// ---- WDIMsgUXDlg ----

BEGIN_MESSAGE_MAP(WDIMsgUXDlg, CMCXHTMLDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

WDIMsgUXDlg::WDIMsgUXDlg(WMCXCoreMap* coreMap, UINT templateId, HWND parentWindow, CMessagingSystem* messagingSystem,
                         HINSTANCE resourceModule)
    : CMCXHTMLDialog(coreMap, nullptr, templateId, resourceModule, parentWindow), m_messagingSystem(messagingSystem)
{
    // Until a page gives its dimensions, OnSize lays the control out with no area.
    m_pageWidth = 0;
    m_pageHeight = 0;
    // The control takes no reference to this object, so the object must outlive the control's use
    // of it.
    if (messagingSystem)
        m_htmlControl.SetExternalDispatch(messagingSystem->GetScriptDispatch());
}

void WDIMsgUXDlg::SetPageURL(const WCHAR* url)
{
    if (m_page)
        m_page->SetURL(url);
}

// The page's own title is ignored; the caption is the core's product title, and stays unchanged
// without one.
void WDIMsgUXDlg::OnTitleChange(const WCHAR*)
{
    WMCXCoreBase* core = ActiveCore();
    if (!core)
        return;
    std::vector<WCHAR> title(256, 0);
    int capacity = 255;
    if (core->GetProductTitle(title.data(), capacity) && title[0])
        SetWindowText(title.data());
}

void WDIMsgUXDlg::OnSize(UINT nType, int cx, int cy)
{
    // The control takes the size the page asked for, not that of the window.
    CMCXHTMLDialog::OnSize(nType, cx, cy);
    if (m_htmlControl.m_hWnd)
        m_htmlControl.MoveWindow(0, 0, m_pageWidth, m_pageHeight);
}
