#include "libs/inmsg/html/UpdateDialogs.h"

#include "libs/inmsg/html/MCXPage.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/system/MessagingSystem.h"
#include "libs/inmsg/workflow/MessageWorkflow.h"

#include "platform/com/OleAuto.h"
#include "platform/mshtml/public/MsHtml.h"
#include "platform/win/WString.h"

#include <vector>

std::u16string MessagingPageURL(WMCXCoreBase* core, const char16_t* assetName, const char16_t* fileName)
{
    if (!core)
        return {};
    std::u16string url;
    if (MRVMCX::IWorkflowProvider* workflow = core->GetWorkflow())
        url = workflow->GetAssetPath(assetName);
    if (url.empty()) {
        int capacity = 0;
        core->GetResourceFolder(nullptr, capacity);
        std::vector<WCHAR> folder(size_t(capacity > 0 ? capacity : 1), 0);
        if (core->GetResourceFolder(folder.data(), capacity) == 0 && folder[0])
            url = std::u16string(folder.data()) + u"MCXUI\\" + fileName;
    }
    return url;
}

namespace {

// The control at the top-left of the client area with the page's size, the window fitted round it.
void FitToPage(CMCXHTMLDialog& dialog, RECT& controlRect, int width, int height)
{
    CRect client;
    dialog.GetClientRect(&client);
    controlRect = CRect(client.left, client.top, client.left + width, client.top + height);
    CRect window = controlRect;
    dialog.CalcWindowRect(&window);
    dialog.ResizeWindow(window.Width(), window.Height());
}

} // namespace

// ---- CCheckForUpdatesDlg ----

BEGIN_MESSAGE_MAP(CCheckForUpdatesDlg, WDIMsgUXDlg)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CCheckForUpdatesDlg::CCheckForUpdatesDlg(WMCXCoreMap* coreMap, UINT templateId, HWND parentWindow,
                                         CMessagingSystem* messagingSystem, HINSTANCE resourceModule)
    : WDIMsgUXDlg(coreMap, templateId, parentWindow, messagingSystem, resourceModule)
{
    m_page = new CMCXPage(coreMap, this, nullptr);
    m_pageWidth = 400;
    m_pageHeight = 165;
    SetWaitsForTimer(true);
}

CCheckForUpdatesDlg::~CCheckForUpdatesDlg()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_page)
        m_page->Release();
    m_page = nullptr;
}

BOOL CCheckForUpdatesDlg::OnInitDialog()
{
    if (m_coreMap) {
        const std::u16string url = MessagingPageURL(ActiveCore(), u"checkforupdates", u"CheckForUpdates.htm");
        SetPageURL(url.c_str());
    }
    FitToPage(*this, m_controlRect, m_pageWidth, m_pageHeight);
    WDIMsgUXDlg::OnInitDialog();
    m_timerId = SetTimer(kTimerId, 1000);
    return TRUE;
}

void CCheckForUpdatesDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        WDIMsgUXDlg::OnTimer(nIDEvent);
        return;
    }
    MRVMCX::IMessageData* data = m_messagingSystem ? m_messagingSystem->GetMessageData() : nullptr;
    if (data && !data->IsExchangeRunning()) {
        KillTimer(m_timerId);
        EndDialog(IDOK);
    }
}

// ---- CNoUpdatesDlg ----

CNoUpdatesDlg::CNoUpdatesDlg(WMCXCoreMap* coreMap, UINT templateId, HWND parentWindow,
                             CMessagingSystem* messagingSystem, HINSTANCE resourceModule)
    : WDIMsgUXDlg(coreMap, templateId, parentWindow, messagingSystem, resourceModule)
{
    m_page = new CMCXPage(coreMap, this, nullptr);
    m_pageWidth = 485;
    m_pageHeight = 165;
}

CNoUpdatesDlg::~CNoUpdatesDlg()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_page)
        m_page->Release();
    m_page = nullptr;
}

BOOL CNoUpdatesDlg::OnInitDialog()
{
    if (m_coreMap) {
        const std::u16string url = MessagingPageURL(ActiveCore(), u"noupdates", u"NoUpdates.htm");
        SetPageURL(url.c_str());
    }
    FitToPage(*this, m_controlRect, m_pageWidth, m_pageHeight);
    return WDIMsgUXDlg::OnInitDialog();
}

// ---- COptInOutDlg ----

COptInOutDlg::COptInOutDlg(WMCXCoreMap* coreMap, UINT templateId, HWND parentWindow,
                           CMessagingSystem* messagingSystem, HINSTANCE resourceModule, int dnd)
    : WDIMsgUXDlg(coreMap, templateId, parentWindow, messagingSystem, resourceModule), m_dnd(dnd)
{
    m_page = new CMCXOptInOutPage(coreMap, this);
    m_pageWidth = 650;
    m_pageHeight = 136;
}

COptInOutDlg::~COptInOutDlg()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_page)
        m_page->Release();
    m_page = nullptr;
}

BOOL COptInOutDlg::OnInitDialog()
{
    if (m_coreMap) {
        std::u16string url = MessagingPageURL(ActiveCore(), u"optinout", u"OptInOut.htm");
        const std::string dnd = std::to_string(m_dnd);
        url += u"?dnd=" + std::u16string(dnd.begin(), dnd.end());
        SetPageURL(url.c_str());
    }
    m_controlRect = CRect(0, 0, m_pageWidth, m_pageHeight);
    return WDIMsgUXDlg::OnInitDialog();
}

void COptInOutDlg::OnDocumentComplete(IDispatch* browser, VARIANT* url)
{
    WDIMsgUXDlg::OnDocumentComplete(browser, url);
    static const std::pair<const char16_t*, const char16_t*> kBoxes[] = {{u"allmsgschbx", u"communication_option"},
                                                                         {u"autoupdateschbx", u"auto_update"}};
    for (const auto& [box, setting] : kBoxes) {
        if (!m_messagingSystem)
            continue;
        std::vector<WCHAR> value(261, 0);
        int length = 260;
        const bool read = m_messagingSystem->GetPolicyValue(setting, value.data(), length);
        const bool checked = !(read && std::u16string(value.data()) == u"opt-out");
        // The box: the item of that name in the form "options" (id compared in lower case), else
        // the element with that id.
        IDispatch* item = nullptr;
        if (m_document2) {
            IHTMLElementCollection* forms = nullptr;
            if (SUCCEEDED(m_document2->get_forms(&forms)) && forms) {
                LONG count = 0;
                forms->get_length(&count);
                for (LONG i = 0; i < count && !item; ++i) {
                    VARIANT index, none;
                    VariantInit(&index);
                    VariantInit(&none);
                    index.vt = VT_I4;
                    index.lVal = i;
                    IDispatch* formDisp = nullptr;
                    if (FAILED(forms->item(index, none, &formDisp)) || !formDisp)
                        continue;
                    IHTMLElement* formElement = nullptr;
                    IHTMLFormElement* form = nullptr;
                    formDisp->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&formElement));
                    formDisp->QueryInterface(IID_IHTMLFormElement, reinterpret_cast<void**>(&form));
                    BSTR id = nullptr;
                    if (formElement && SUCCEEDED(formElement->get_id(&id)) && id && _wcsicmp(id, u"options") == 0 &&
                        form) {
                        VARIANT name;
                        VariantInit(&name);
                        name.vt = VT_BSTR;
                        name.bstrVal = SysAllocString(box);
                        form->item(name, none, &item);
                        VariantClear(&name);
                        i = count; // the first form of that id decides
                    }
                    SysFreeString(id);
                    if (form)
                        form->Release();
                    if (formElement)
                        formElement->Release();
                    formDisp->Release();
                }
                forms->Release();
            }
        }
        if (!item) {
            IHTMLElement* element = nullptr;
            if (m_document3) {
                BSTR id = SysAllocString(box);
                m_document3->getElementById(id, &element);
                SysFreeString(id);
            }
            item = element;
        }
        if (!item)
            continue;
        IHTMLInputElement* input = nullptr;
        if (SUCCEEDED(item->QueryInterface(IID_IHTMLInputElement, reinterpret_cast<void**>(&input))) && input) {
            input->put_checked(checked ? VARIANT_TRUE : VARIANT_FALSE);
            input->Release();
        }
        item->Release();
    }
}
