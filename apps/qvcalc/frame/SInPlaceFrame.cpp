#include "apps/qvcalc/frame/SInPlaceFrame.h"
#include "apps/qvcalc/frame/UITable.h"

#include "apps/qvcalc/views/Edit.h"
#include "apps/qvcalc/frame/IPPickers.h"
#include "apps/qvcalc/frame/InPlaceBoxes.h"
#include "apps/qvcalc/frame/OptionsSheet.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/user/WinUser.h"
#include "support/qvshare/shell/Shell.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr UINT IdZoomBox = 40016, IdFontNameButton = 42307, IdFontNameBox = 40032, IdFontSizeButton = 42308,
               IdFontSizeBox = 40048, IdAuxBox = 40128, IdReferenceBox = 40144, IdFormulaEdit = 40112;
constexpr UINT IdFullScreen = 37038, IdOptions = 37035, IdFunctionDialog = 37018, IdFocusFontName = 37086,
               IdFocusZoom = 37088;
// The boxes the focus commands 37086-37088 go to, in command order.
constexpr UINT kFocusBoxes[] = {IdFontNameBox, IdFontSizeBox, IdZoomBox};
// What the standard bar shows in place, as in the main frame's menu style; 0 stands for
// separators.
constexpr UINT kStandardShown[] = {57600, 57601, 57603, 0,     57607, 57609, 37028, 0,     57635, 57634, 57637,
                                   37052, 0,     57643, 57644, 57640, 57636, 57641, 0,     37008, 37110, 37023,
                                   0,     37049, 0,     40016, 37121, 37122, 0,     57669};
constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_FLYBY |
                            CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC;

// The button ids of a TOOLBAR resource, in button order (0 for separators); none when it is
// missing or damaged.
std::vector<UINT> ToolBarIds(UINT id)
{
    const LPCWSTR name = MAKEINTRESOURCEW(id);
    HINSTANCE module = AfxFindResourceHandle(name, RT_TOOLBAR);
    HRSRC res = ::FindResourceW(module, name, RT_TOOLBAR);
    const auto* data = res ? static_cast<const BYTE*>(::LockResource(::LoadResource(module, res))) : nullptr;
    const DWORD size = res ? ::SizeofResource(module, res) : 0;
    auto word = [&](size_t at) { return UINT(data[at] | (data[at + 1] << 8)); };
    if (!data || size < 8)
        return {};
    const size_t count = word(6);
    if (count * 2 > size - 8)
        return {};
    std::vector<UINT> ids(count);
    for (size_t i = 0; i < count; ++i)
        ids[i] = word(8 + 2 * i);
    return ids;
}

// The image size a TOOLBAR resource gives its bitmap; empty when it is missing or damaged.
CSize ToolBarImageSize(UINT id)
{
    const LPCWSTR name = MAKEINTRESOURCEW(id);
    HINSTANCE module = AfxFindResourceHandle(name, RT_TOOLBAR);
    HRSRC res = ::FindResourceW(module, name, RT_TOOLBAR);
    const auto* data = res ? static_cast<const BYTE*>(::LockResource(::LoadResource(module, res))) : nullptr;
    if (!data || ::SizeofResource(module, res) < 8)
        return CSize(0, 0);
    return CSize(data[2] | (data[3] << 8), data[4] | (data[5] << 8));
}

CFont* GuiFont() { return CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT))); }

// A control over a separator: right edge 3 pixels in, from top 1 to the given bottom.
CRect ControlRect(CRect r, int bottom)
{
    r.right -= 3;
    r.top = 1;
    r.bottom = bottom;
    return r;
}

} // namespace

IMPLEMENT_DYNCREATE(CSInPlaceFrame, CQVOleIPFrame)

// The first entry that matches wins: update entries stand before the commands they guard.
BEGIN_MESSAGE_MAP(CSInPlaceFrame, CQVOleIPFrame)
    ON_COMMAND_RANGE(45038, 45039, &CSInPlaceFrame::OnOptions)
    ON_UPDATE_COMMAND_UI(37175, &CSInPlaceFrame::OnUpdateNotEditing)
    ON_UPDATE_COMMAND_UI(37174, &CSInPlaceFrame::OnUpdateNotEditing)
    ON_COMMAND_RANGE(45051, 45051, &CSInPlaceFrame::OnOptions)
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_COMMAND(37009, &CSInPlaceFrame::OnNothing)
    ON_COMMAND(37034, &CSInPlaceFrame::OnNothing)
    ON_COMMAND(IdFunctionDialog, &CSInPlaceFrame::OnFunctionDialog)
    ON_UPDATE_COMMAND_UI(IdFunctionDialog, &CSInPlaceFrame::OnUpdateGrid)
    ON_COMMAND(IdFullScreen, &CSInPlaceFrame::OnFullScreen)
    ON_UPDATE_COMMAND_UI(IdFullScreen, &CSInPlaceFrame::OnUpdateFullScreen)
    ON_COMMAND(IdOptions, &CSInPlaceFrame::OnShowOptions)
    ON_UPDATE_COMMAND_UI(IdOptions, &CSInPlaceFrame::OnUpdateDisabled)
    ON_COMMAND_RANGE(IdFocusFontName, IdFocusZoom, &CSInPlaceFrame::OnFocusBox)
    ON_UPDATE_COMMAND_UI_RANGE(IdFocusFontName, IdFocusZoom, &CSInPlaceFrame::OnUpdateFocusBox)
    ON_WM_SETFOCUS()
    ON_COMMAND(ID_S_SUM, &CSInPlaceFrame::OnSum)
    ON_UPDATE_COMMAND_UI(ID_S_SUM, &CSInPlaceFrame::OnUpdateGrid)
    ON_COMMAND(ID_S_OK, &CSInPlaceFrame::OnOk)
    ON_UPDATE_COMMAND_UI(ID_S_OK, &CSInPlaceFrame::OnUpdateEditing)
    ON_UPDATE_COMMAND_UI(ID_S_CANCEL, &CSInPlaceFrame::OnUpdateEditing)
    ON_COMMAND(ID_S_FUNCTION, &CSInPlaceFrame::OnFunction)
    ON_UPDATE_COMMAND_UI(ID_S_FUNCTION, &CSInPlaceFrame::OnUpdateEditing)
    ON_WM_SETTINGCHANGE()
    ON_WM_CREATE()
    ON_COMMAND(ID_S_CANCEL, &CSInPlaceFrame::OnCancel)
    ON_UPDATE_COMMAND_UI_RANGE(40112, 40127, &CSInPlaceFrame::OnUpdateGridControl)
    ON_UPDATE_COMMAND_UI_RANGE(40064, 40079, &CSInPlaceFrame::OnUpdateGridControl)
    ON_UPDATE_COMMAND_UI_RANGE(40208, 40223, &CSInPlaceFrame::OnUpdateGridControl)
    // The border picker works with the grid as the colour pickers do (a bar's control without a
    // handler would be disabled).
    ON_UPDATE_COMMAND_UI(40160, &CSInPlaceFrame::OnUpdateGridControl)
    ON_UPDATE_COMMAND_UI(IdFontNameBox, &CSInPlaceFrame::OnUpdateBox)
    ON_UPDATE_COMMAND_UI(IdFontSizeBox, &CSInPlaceFrame::OnUpdateBox)
    ON_UPDATE_COMMAND_UI(IdZoomBox, &CSInPlaceFrame::OnUpdateBox)
    ON_UPDATE_COMMAND_UI_RANGE(37095, 37105, &CSInPlaceFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI_RANGE(37108, 37109, &CSInPlaceFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(37052, &CSInPlaceFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(37023, &CSInPlaceFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(37011, &CSInPlaceFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(37002, &CSInPlaceFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI_RANGE(37012, 37013, &CSInPlaceFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI_RANGE(37126, 37129, &CSInPlaceFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI_RANGE(37132, 37133, &CSInPlaceFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(37055, &CSInPlaceFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(37047, &CSInPlaceFrame::OnUpdateGridRouted)
    ON_UPDATE_COMMAND_UI(57653, &CSInPlaceFrame::OnUpdateGridRouted)
END_MESSAGE_MAP()

CSInPlaceFrame::CSInPlaceFrame()
{
    // The boxes and pickers find the frame through the table.
    CSUITable::Get().inPlaceFrame = this;
}

CSInPlaceFrame::~CSInPlaceFrame()
{
    CSUITable::ClearInPlaceFrame(this);
    // The controls go before their bars.
    for (CWnd* w : std::initializer_list<CWnd*>{m_zoomBox.get(), m_fontNameBox.get(), m_fontSizeBox.get(),
                                                 m_fontColorPicker.get(), m_fillColorPicker.get(),
                                                 m_borderPicker.get(), &m_auxBox, &m_referenceBox})
        if (w && w->GetSafeHwnd())
            w->DestroyWindow();
    if (CSFormulaEdit* edit = GetFormulaEdit(); edit && edit->GetSafeHwnd() && ::GetParent(edit->m_hWnd) == m_formulaBar.GetSafeHwnd())
        edit->DestroyWindow();
    for (CToolBar* bar : {&m_standardBar, &m_formattingBar, &m_formulaBar})
        if (bar->GetSafeHwnd())
            bar->DestroyWindow();
    if (m_statusBar.GetSafeHwnd())
        m_statusBar.DestroyWindow();
    for (HICON icon : m_pickerIcons)
        ::DestroyIcon(icon);
}

int CSInPlaceFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CQVOleIPFrame::OnCreate(lpCreateStruct) == -1)
        return -1;
    return 0;
}

int CSInPlaceFrame::OnCreateToolbars()
{
    const int result = CQVOleIPFrame::OnCreateToolbars();
    CreateBars(1);
    return result;
}

int CSInPlaceFrame::OnCreateStatusBar()
{
    if (CFrameWnd* container = GetContainerFrame(); container && !m_statusBar.GetSafeHwnd()) {
        m_statusBar.SetMainBar(false);
        if (m_statusBar.CreateSheetBar(container))
            m_statusBar.SetOwner(this); // its panes ask this frame's data
    }
    return 0;
}

void CSInPlaceFrame::GetMessageString(UINT nID, CString& rMessage) const
{
    if (nID == AFX_IDS_IDLEMESSAGE)
        if (const UINT idle = GetIdleStringId(); idle != 0 && rMessage.LoadString(idle))
            return;
    CQVOleIPFrame::GetMessageString(nID, rMessage);
}

void CSInPlaceFrame::AdjustRect(int nHandle, RECT* pRect)
{
    CSSpreadView* grid = GetActiveGrid();
    HWND host = grid ? grid->GetHostWindow() : nullptr;
    HWND bar = GetResizeBar().GetSafeHwnd();
    if (!pRect || nHandle == 8 || nHandle < 0 || !host || !bar)
        return;
    // The sides each handle moves: left, top, right, bottom.
    static constexpr bool kMoves[8][4] = {{true, true, false, false}, {false, true, true, false},
                                          {false, false, true, true}, {true, false, false, true},
                                          {false, true, false, false}, {false, false, true, false},
                                          {false, false, false, true}, {true, false, false, false}};
    if (nHandle > 7)
        return;
    POINT corners[2] = {{pRect->left, pRect->top}, {pRect->right, pRect->bottom}};
    ::MapWindowPoints(bar, host, corners, 2);
    auto nearer = [](LONG v, LONG low, LONG high) { return v - low < high - v ? low : high; };
    const bool* moves = kMoves[nHandle];
    for (int side = 0; side < 4; ++side) {
        if (!moves[side])
            continue;
        POINT& p = corners[side < 2 ? 0 : 1];
        const POINT cell = grid->CellAtClientPoint(p);
        const RECT edges = grid->RangeToClientRect(RECT{cell.x, cell.y, cell.x, cell.y}, grid->PaneAtPoint(p));
        if (side % 2 == 0)
            p.x = nearer(p.x, edges.left, edges.right);
        else
            p.y = nearer(p.y, edges.top, edges.bottom);
    }
    ::MapWindowPoints(host, bar, corners, 2);
    *pRect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

CToolBar* CSInPlaceFrame::GetBar(UINT id)
{
    switch (id) {
    case StandardBarId: return m_bStandardBar ? &m_standardBar : nullptr;
    case FormattingBarId: return m_bFormattingBar ? &m_formattingBar : nullptr;
    case FormulaBarId: return m_bFormulaBar ? &m_formulaBar : nullptr;
    default: return nullptr;
    }
}

BOOL CSInPlaceFrame::MakeBar(CToolBar& bar, UINT id, CFrameWnd* container)
{
    if (!bar.CreateEx(container, TBSTYLE_FLAT, kBarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR))
        return FALSE;
    if (!bar.LoadToolBar(id)) {
        bar.DestroyWindow();
        return FALSE;
    }
    // Its commands come to this frame, not to the container's.
    bar.SetOwner(this);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    container->EnableDocking(CBRS_ALIGN_ANY);
    container->DockControlBar(&bar);
    return TRUE;
}

CRect CSInPlaceFrame::ReplaceButton(CToolBar& bar, UINT buttonId, UINT separatorId, int width)
{
    const int index = bar.CommandToIndex(buttonId);
    if (index < 0)
        return CRect();
    bar.SetButtonInfo(index, separatorId, TBBS_SEPARATOR, width);
    bar.CalcFixedLayout(FALSE, TRUE);
    CRect r;
    bar.GetItemRect(index, &r);
    return r;
}

void CSInPlaceFrame::CreateBars(int kind)
{
    CFrameWnd* container = GetContainerFrame();
    if (kind == 0 || !container)
        return;
    // A bar whose resource is missing ends the building there.
    if (!m_bStandardBar && !(m_bStandardBar = MakeBar(m_standardBar, StandardBarId, container)))
        return;
    BuildStandardBar(container);
    if (!m_bFormattingBar && !(m_bFormattingBar = MakeBar(m_formattingBar, FormattingBarId, container))) {
        container->RecalcLayout();
        return;
    }
    BuildFormattingBar(container);
    if (m_bFormulaBar || (m_bFormulaBar = MakeBar(m_formulaBar, FormulaBarId, container)))
        BuildFormulaBar();
    // The container's frame gives the new bars their room.
    container->RecalcLayout();
}

void CSInPlaceFrame::BuildStandardBar(CFrameWnd*)
{
    CToolBar& bar = m_standardBar;
    const std::vector<UINT> ids = ToolBarIds(StandardBarId);
    for (int i = 0; i < int(ids.size()); ++i) {
        const UINT id = ids[size_t(i)];
        if (id != 0 && std::find(std::begin(kStandardShown), std::end(kStandardShown), id) == std::end(kStandardShown))
            bar.SetButtonStyle(i, bar.GetButtonStyle(i) | TBBS_HIDDEN);
    }
    if (m_zoomBox)
        return;
    const CRect r = ReplaceButton(bar, IdZoomBox, IdZoomBox, 63);
    if (r.IsRectEmpty())
        return;
    auto box = std::make_unique<CSIPZoomComboBox>();
    if (box->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, ControlRect(r, 151), &bar, IdZoomBox))
        m_zoomBox = std::move(box);
}

void CSInPlaceFrame::BuildFormattingBar(CFrameWnd*)
{
    CToolBar& bar = m_formattingBar;
    if (!m_fontNameBox)
        if (const CRect r = ReplaceButton(bar, IdFontNameButton, IdFontNameBox, 153); !r.IsRectEmpty()) {
            auto box = std::make_unique<CSIPFontNameComboBox>();
            if (box->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_AUTOHSCROLL |
                                CBS_SORT | CBS_HASSTRINGS,
                            ControlRect(r, 151), &bar, IdFontNameBox))
                m_fontNameBox = std::move(box);
        }
    if (!m_fontSizeBox)
        if (const CRect r = ReplaceButton(bar, IdFontSizeButton, IdFontSizeBox, 48); !r.IsRectEmpty()) {
            auto box = std::make_unique<CSIPFontSizeComboBox>();
            if (box->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, ControlRect(r, 151), &bar, IdFontSizeBox))
                m_fontSizeBox = std::move(box);
        }
    CSIPColorPicker::LoadColorNames();
    auto makeColour = [&](std::unique_ptr<CSIPColorPicker>& slot, UINT id, COLORREF defaultColour) {
        if (slot)
            return;
        const int index = bar.CommandToIndex(id);
        if (index < 0)
            return;
        CRect r;
        bar.GetItemRect(index, &r);
        UINT buttonId = 0, style = 0;
        int image = -1;
        bar.GetButtonInfo(index, buttonId, style, image);
        r.right += 11;
        bar.SetButtonInfo(index, id, TBBS_SEPARATOR, r.Width());
        bar.CalcFixedLayout(FALSE, TRUE);
        auto picker = std::make_unique<CSIPColorPicker>();
        if (!picker->Create(u"", WS_CHILD | WS_VISIBLE | BS_FLAT, r, &bar, id))
            return;
        picker->SetCustomText(u"");
        picker->SetDefaultColor(defaultColour);
        picker->SetTrackSelection(FALSE);
        // The button's own image above the colour bar.
        if (HICON icon = CreateToolBarImageIcon(bar.m_hbmImageWell, image, ToolBarImageSize(FormattingBarId))) {
            m_pickerIcons.push_back(icon);
            picker->SetIcon(icon);
        }
        slot = std::move(picker);
    };
    makeColour(m_fontColorPicker, CSIPColorPicker::IdFontColor, RGB(0, 0, 0));
    makeColour(m_fillColorPicker, CSIPColorPicker::IdFillColor, RGB(255, 255, 255));

    if (m_borderPicker)
        return;
    const int index = bar.CommandToIndex(CSIPBorderPicker::IdBorders);
    if (index < 0)
        return;
    CRect r;
    bar.GetItemRect(index, &r);
    r.right += 11;
    bar.SetButtonInfo(index, CSIPBorderPicker::IdBorders, TBBS_SEPARATOR, r.Width() + 3);
    bar.CalcFixedLayout(FALSE, TRUE);
    auto picker = std::make_unique<CSIPBorderPicker>();
    if (!picker->Create(u"", WS_CHILD | WS_VISIBLE | BS_FLAT, r, &bar, CSIPBorderPicker::IdBorders))
        return;
    // The preset icons: the images of the presets' bar, one a button in button order.
    const LPCWSTR presets = MAKEINTRESOURCEW(BorderPresetsId);
    if (HBITMAP well = ::LoadBitmapW(AfxFindResourceHandle(presets, RT_BITMAP), presets)) {
        const CSize size = ToolBarImageSize(BorderPresetsId);
        int image = 0;
        for (UINT id : ToolBarIds(BorderPresetsId))
            if (id != 0)
                if (HICON icon = CreateToolBarImageIcon(well, image++, size)) {
                    m_pickerIcons.push_back(icon);
                    picker->Icons().push_back(icon);
                }
        ::DeleteObject(well);
    }
    picker->SetPreset(int(picker->Icons().size()) - 1);
    m_borderPicker = std::move(picker);
}

void CSInPlaceFrame::BuildFormulaBar()
{
    CToolBar& bar = m_formulaBar;
    constexpr DWORD readOnly = WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_BORDER | ES_READONLY | ES_MULTILINE | ES_CENTER;
    if (!m_auxBox.GetSafeHwnd())
        if (const CRect r = ReplaceButton(bar, IdAuxBox, IdAuxBox, 78); !r.IsRectEmpty())
            if (m_auxBox.Create(readOnly, ControlRect(r, 21), &bar, IdAuxBox))
                m_auxBox.SetFont(GuiFont());
    if (!m_referenceBox.GetSafeHwnd())
        if (const CRect r = ReplaceButton(bar, IdReferenceBox, IdReferenceBox, 103); !r.IsRectEmpty())
            if (m_referenceBox.Create(readOnly, ControlRect(r, 21), &bar, IdReferenceBox))
                m_referenceBox.SetFont(GuiFont());
    CSFormulaEdit* edit = GetFormulaEdit();
    if (!edit || edit->GetSafeHwnd())
        return;
    if (const CRect r = ReplaceButton(bar, IdFormulaEdit, IdFormulaEdit, 403); !r.IsRectEmpty())
        if (edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NOHIDESEL | ES_AUTOHSCROLL, ControlRect(r, 21), &bar,
                         IdFormulaEdit))
            edit->SetFont(GuiFont());
}

CWnd* CSInPlaceFrame::BoxOf(UINT id) const
{
    CWnd* box = id == IdFontNameBox   ? static_cast<CWnd*>(m_fontNameBox.get())
                : id == IdFontSizeBox ? static_cast<CWnd*>(m_fontSizeBox.get())
                : id == IdZoomBox     ? static_cast<CWnd*>(m_zoomBox.get())
                                      : nullptr;
    return box && box->GetSafeHwnd() ? box : nullptr;
}

void CSInPlaceFrame::OnClose()
{
    m_placement.length = sizeof m_placement;
    ::GetWindowPlacement(m_hWnd, &m_placement);
    CQVOleIPFrame::OnClose();
}

void CSInPlaceFrame::OnSize(UINT nType, int cx, int cy) { CQVOleIPFrame::OnSize(nType, cx, cy); }

void CSInPlaceFrame::OnSetFocus(CWnd* pOldWnd)
{
    CQVOleIPFrame::OnSetFocus(pOldWnd);
    if (!pOldWnd && GetEditMode() != CSEDIT_NONE)
        if (CSEdit* editor = GetActiveEditor(); editor && editor->m_hWnd)
            editor->SetFocus();
}

void CSInPlaceFrame::OnSettingChange(UINT uFlags, LPCTSTR lpszSection)
{
    CQVOleIPFrame::OnSettingChange(uFlags, lpszSection);
    CSFrameData::OnSettingChange();
}

void CSInPlaceFrame::OnOptions(UINT nID)
{
    ShowOptions(nID == 45051 ? CSOptionsPropertySheet::kPageRecentFiles : CSOptionsPropertySheet::kPageAutoCorrect);
}

// Full screen has no place inside another program's window.
void CSInPlaceFrame::OnFullScreen() { ::MessageBeep(MB_ICONWARNING); }

void CSInPlaceFrame::OnFocusBox(UINT nID)
{
    if (CWnd* box = BoxOf(kFocusBoxes[nID - IdFocusFontName]))
        box->SetFocus();
}

void CSInPlaceFrame::OnUpdateNotEditing(CCmdUI* pCmdUI) { pCmdUI->Enable(GetEditMode() == CSEDIT_NONE); }

void CSInPlaceFrame::OnUpdateEditing(CCmdUI* pCmdUI) { pCmdUI->Enable(GetEditMode() != CSEDIT_NONE); }

void CSInPlaceFrame::OnUpdateGrid(CCmdUI* pCmdUI) { pCmdUI->Enable(GetActiveGrid() != nullptr); }

void CSInPlaceFrame::OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CSInPlaceFrame::OnUpdateFullScreen(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(0);
    pCmdUI->Enable(FALSE);
}

void CSInPlaceFrame::OnUpdateFocusBox(CCmdUI* pCmdUI)
{
    const bool sheetView = dynamic_cast<CSView*>(GetActiveView()) != nullptr;
    pCmdUI->Enable(sheetView && BoxOf(kFocusBoxes[pCmdUI->m_nID - IdFocusFontName]) != nullptr);
}

void CSInPlaceFrame::OnUpdateGridControl(CCmdUI* pCmdUI)
{
    if (GetActiveGrid()) {
        pCmdUI->Enable(TRUE);
        return;
    }
    // Without a grid the boxes show nothing known.
    ResetControlState();
    pCmdUI->Enable(FALSE);
}

void CSInPlaceFrame::OnUpdateBox(CCmdUI* pCmdUI)
{
    OnUpdateGridControl(pCmdUI);
    auto* box = dynamic_cast<CComboBox*>(BoxOf(pCmdUI->m_nID));
    if (!box || box->GetDroppedState())
        return;
    const HWND focus = ::GetFocus();
    if (focus && (focus == box->m_hWnd || ::IsChild(box->m_hWnd, focus)))
        return;
    box->SendMessage(WM_UPDATECONTROL, 0, 0);
}

void CSInPlaceFrame::OnUpdateGridRouted(CCmdUI* pCmdUI)
{
    if (GetActiveGrid())
        pCmdUI->ContinueRouting();
    else
        pCmdUI->SetCheck(0);
}
