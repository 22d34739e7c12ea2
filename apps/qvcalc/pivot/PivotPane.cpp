/*
 * Shows a list of field names with links under it and sends the selected names to a pivot view.
 * Create builds the window first, then the panel inside it, then the list and the links inside the
 * panel. A click on a link comes back as a panel notification, passes through OnTaskPanelNotify to
 * OnLinkClick, and ends in the view's AddFieldsToArea. The view is supplied through notify; while
 * there is none, clicks have no effect.
 */
#include "apps/qvcalc/pivot/PivotPane.h"

#include "libs/qvcore/panes/PanesManager.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinError.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/FrameWnd.h"
#include "support/qvtool/look/PaintManager.h"

using PString = orvanta::types::CString;

namespace {

constexpr DWORD kNoIntegralHeight = 0x0100; // LBS_NOINTEGRALHEIGHT

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

// ---- the pane ----

BEGIN_MESSAGE_MAP(CSPivotPane, COrvantaPaneBase)
    ON_WM_SIZE()
    ON_MESSAGE(XTPWM_TASKPANEL_NOTIFY, &CSPivotPane::OnTaskPanelNotify)
END_MESSAGE_MAP()

CSPivotPane::CSPivotPane() = default;

CSPivotPane::~CSPivotPane()
{
    // The list box is a child of the panel, so its window goes along with the panel's.
    if (m_panel.GetSafeHwnd() != nullptr)
        m_panel.DestroyWindow();
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CSPivotPane::Create(const RECT& rect, CWnd* parent, UINT nID)
{
    const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    if (!CWnd::CreateEx(0, cls, Res(10675), WS_CHILD, rect, parent, nID))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    // A pane without its panel still counts as created. The list then has no window, which
    // FillFieldList and OnLinkClick check for.
    if (!m_panel.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this, 0))
        return TRUE;
    m_panel.SetTheme(xtpTaskPanelThemeNativeWinXPPlain);
    m_fields.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | kNoIntegralHeight |
                        LBS_EXTENDEDSEL,
                    CRect(0, 0, 100, 250), &m_panel, IdFields);
    // The next statement takes its font from the paint manager, so one has to exist by then.
    if (!XTPPaintManagerExists())
        CXTPPaintManager::SetTheme(0);
    m_fields.SendMessage(WM_SETFONT, WPARAM(XTPPaintManager()->GetRegularFont()), 0);

    CXTPTaskPanelGroup* group = m_panel.AddGroup(0);
    group->SetCaption(Res(10726));
    CXTPTaskPanelGroupItem* heading = group->AddTextItem(Res(10726));
    heading->SetID(IdHeading);
    heading->SetBold(TRUE);
    group->AddControlItem(m_fields.m_hWnd)->SetID(IdFields);
    const UINT links[4][2] = {{IdRows, 10727}, {IdPages, 10728}, {IdColumns, 10729}, {IdData, 10720}};
    for (const auto& l : links)
        group->AddLinkItem(l[0])->SetCaption(Res(l[1]));
    m_panel.Reposition();
    return TRUE;
}

CString CSPivotPane::getName() { return Res(10675); }

void CSPivotPane::notify(CXTPMDIFrameWnd*, int code, void* param)
{
    // The pointer is kept as it is, so the view must stay alive until another notification
    // replaces it. A null parameter turns the links off.
    if (code == PaneNotifyPivotView)
        m_pView = static_cast<CSPivotTableUI*>(param);
}

void CSPivotPane::FillFieldList(const std::vector<PString>& fields)
{
    if (!m_fields.m_hWnd)
        return;
    m_fields.ResetContent();
    for (const PString& f : fields)
        m_fields.AddString(f.str().c_str());
}

void CSPivotPane::OnLinkClick(UINT id)
{
    if (!m_pView)
        return;
    int area = -1;
    // The area numbers do not follow the link ids: IdPages is 4 and gives area 2, IdColumns is 5
    // and gives area 1.
    switch (id) {
    case IdRows: area = 0; break;
    case IdPages: area = 2; break;
    case IdColumns: area = 1; break;
    case IdData: area = 3; break;
    default: return;
    }
    // The names are copied out before the view is called, so the loop is finished even if that
    // call refills the list.
    std::vector<PString> chosen;
    if (m_fields.m_hWnd)
        for (int i = 0, n = m_fields.GetCount(); i < n; ++i)
            if (::SendMessageW(m_fields.m_hWnd, LB_GETSEL, WPARAM(i), 0) > 0) {
                CString text;
                m_fields.GetText(i, text);
                chosen.push_back(PString(std::u16string_view(text.GetString(), size_t(text.GetLength()))));
            }
    m_pView->AddFieldsToArea(chosen, area);
}

void CSPivotPane::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while the pane's own window is being created, before the panel exists.
    if (m_panel.GetSafeHwnd() != nullptr)
        ::SetWindowPos(m_panel.GetSafeHwnd(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}

LRESULT CSPivotPane::OnTaskPanelNotify(WPARAM wParam, LPARAM lParam)
{
    auto* item = reinterpret_cast<CXTPTaskPanelItem*>(lParam);
    if (wParam == XTP_TPN_CLICK && item != nullptr)
        OnLinkClick(item->GetID());
    return 1;
}

void CreatePivotPane(CXTPMDIFrameWnd* frame, COrvantaPanesManager& panes)
{
    if (!frame || !frame->GetSafeHwnd())
        return;
    auto* pane = new CSPivotPane;
    CRect rect;
    frame->GetClientRect(&rect);
    // A pane is offered to the manager only once its window exists. After either failure it is
    // deleted here; after success it must not be.
    if (!pane->Create(rect, frame, 128) || !panes.addPane(pane))
        delete pane;
}
