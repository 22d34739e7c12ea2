#include "libs/inmsg/html/MsgCtrWnd.h"

#include "libs/inmsg/html/MCXPage.h"
#include "libs/inmsg/system/MessagingSystem.h"

#include "platform/com/OleAuto.h"

namespace {

void AddQueryParam(std::u16string& url, const std::u16string& name, const std::u16string& value)
{
    url += url.find(u'?') == std::u16string::npos ? u"?" : u"&";
    url += name + u"=" + value;
}

} // namespace

BEGIN_MESSAGE_MAP(CMsgCtrWnd, CMCXHTMLDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CMsgCtrWnd::CMsgCtrWnd(WMCXCoreMap* coreMap, UINT templateId, HWND parentWindow, CMessagingSystem* messagingSystem,
                       const RECT& rect, const std::u16string& pageName, HINSTANCE resourceModule)
    : CMCXHTMLDialog(coreMap, nullptr, templateId, resourceModule, parentWindow), m_messagingSystem(messagingSystem)
{
    m_controlRect = rect;
    m_page = new CMCXMessagePage(coreMap, this, messagingSystem,
                                 messagingSystem ? messagingSystem->GetMessageData() : nullptr, pageName);
    if (messagingSystem)
        m_htmlControl.SetExternalDispatch(messagingSystem->GetScriptDispatch());
}

CMsgCtrWnd::~CMsgCtrWnd()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_page)
        m_page->Release();
    m_page = nullptr;
}

bool CMsgCtrWnd::Create()
{
    if (!m_hasTemplate || !m_parentWindow)
        return false;
    CWnd* parent = CWnd::FromHandle(m_parentWindow);
    CWnd temporary;
    if (!parent && temporary.Attach(m_parentWindow))
        parent = &temporary;
    const BOOL made = CDialog::Create(MAKEINTRESOURCEW(m_templateId), parent);
    if (temporary.m_hWnd)
        temporary.Detach();
    return made && m_hWnd;
}

void CMsgCtrWnd::SetPageURL(const WCHAR* url)
{
    if (m_page)
        m_page->SetURL(url);
    NavigateToPage();
}

void CMsgCtrWnd::SetURLWithQuery(const WCHAR* url)
{
    if (!m_page)
        return;
    std::u16string full = url ? url : u"";
    if (!m_messageIdList.empty())
        AddQueryParam(full, u"MsgIDList", m_messageIdList);
    else if (!m_category.empty())
        AddQueryParam(full, u"Category", m_category);
    m_page->SetURL(full.c_str());
}

void CMsgCtrWnd::SetMsgRotation(bool on)
{
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BOOL;
    arg.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    CallScript(u"setMsgRotation", &arg, nullptr);
}

void CMsgCtrWnd::SetCategory(const WCHAR* category)
{
    if (category)
        m_category = category;
}

void CMsgCtrWnd::SetMessageIdList(const WCHAR* list)
{
    if (list)
        m_messageIdList = list;
}

BOOL CMsgCtrWnd::OnInitDialog()
{
    CMCXHTMLDialog::OnInitDialog();
    CRect window(0, 0, m_controlRect.right - m_controlRect.left, m_controlRect.bottom - m_controlRect.top);
    CalcWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CMsgCtrWnd::OnSize(UINT nType, int cx, int cy)
{
    CMCXHTMLDialog::OnSize(nType, cx, cy);
    if (m_htmlControl.m_hWnd) {
        GetClientRect(&m_controlRect);
        m_htmlControl.MoveWindow(&m_controlRect);
    }
    if (IsDocumentComplete())
        ShowWindow(SW_SHOW);
}
