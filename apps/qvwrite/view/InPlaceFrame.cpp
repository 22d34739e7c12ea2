/*
 * Puts the editor's toolbars and status bar into the container's window while a document is edited
 * in place. OnCreateToolbars makes each bar from its resource, lays combo boxes and pickers over
 * chosen buttons and docks it; the bars are children of the container but send their commands to
 * this frame. A picker's choice comes in through OnPickerApplied, is stored in the target view and
 * applied to the selection. The update handlers run the other way and copy the view's state into
 * the controls. Controls are created once and kept, so the building methods can run again.
 */
#include "apps/qvwrite/view/InPlaceFrame.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/frames/IPBorderPickers.h"
#include "apps/qvwrite/frames/IPColorPicker.h"
#include "apps/qvwrite/frames/IPZoomCombo.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/tables/TableBorderLine.h"
#include "apps/qvwrite/tables/TableBorderSettings.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/IPFontNameCombo.h"
#include "apps/qvwrite/view/IPFontSizeCombo.h"
#include "apps/qvwrite/view/IPStyleNameCombo.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/app/QVApp.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/ToolBar.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/CustomizeSheet.h"
#include "support/qvtool/statusbar/StatusBar.h"

#include <algorithm>
#include <memory>
#include <iterator>
#include <type_traits>
#include <vector>

namespace {

// The run commands have to stay consecutive, since the message map takes them as one range from
// CmdRunLauncher to CmdRunSpread.
constexpr UINT CmdNothing = 38603, CmdCustomize = 38604, CmdToolbars = 38620, CmdRunLauncher = 38586,
               CmdRunData = 38587, CmdRunDraw = 38588, CmdRunPaint = 38589, CmdRunSpread = 38590, CmdUndo = 57643,
               CmdRedo = 57644;
constexpr UINT IdsLauncherFailed = 14618, IdsDataFailed = 14619, IdsDrawFailed = 14620, IdsPaintFailed = 14621,
               IdsSpreadFailed = 14622;
constexpr UINT DocumentMenu = 14001, AllCommands = 9169;

// The buttons each bar shows (0 for separators); the rest of a loaded bar is hidden.
constexpr UINT kStandardShown[] = {38527, 38529, 57603, 0,     57607, 57609, 38611, 0,     38513, 38512, 38521, 38872,
                                   0,     57643, 57644, 0,     38516, 38524, 0,     38623, 38624, 38638, 0,     38657};
constexpr UINT kFormattingShown[] = {38637, 42307, 42308, 38631, 0,     38535, 38545, 38559, 38556, 0,     38550, 38548,
                                     38551, 38549, 0,     38541, 0,     38538, 38546, 0,     38553, 38542};
constexpr UINT kBorderShown[] = {38629, 38627, 38630, 0, 38636, 38635, 38634};

constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_FLYBY |
                            CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC;
// CBS_DROPDOWN includes an edit field, so a value can be typed as well as picked.
constexpr DWORD kBoxStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN;
constexpr DWORD kPickerStyle = WS_CHILD | WS_VISIBLE | BS_FLAT;

// The sides of the border kind picker's entries: all, none, top, left, bottom, right.
constexpr int kKindSides[] = {15, 0, 4, 1, 8, 2};

// The button ids of a TOOLBAR resource in button order (0 for separators); none when it is
// missing or damaged.
std::vector<UINT> ToolBarIds(UINT id)
{
    // The resource starts with four 16-bit words, the last of them the button count, and one
    // 16-bit id for each button follows.
    const LPCWSTR name = MAKEINTRESOURCEW(id);
    HINSTANCE module = AfxFindResourceHandle(name, RT_TOOLBAR);
    HRSRC res = ::FindResourceW(module, name, RT_TOOLBAR);
    const auto* data = res ? static_cast<const BYTE*>(::LockResource(::LoadResource(module, res))) : nullptr;
    const DWORD size = res ? ::SizeofResource(module, res) : 0;
    // This test comes before the subtraction below, because size is unsigned and size - 8 would
    // wrap for a shorter resource.
    if (!data || size < 8)
        return {};
    // Joins two bytes, low byte first, so the data needs no alignment.
    auto word = [&](size_t at) { return UINT(data[at] | (data[at + 1] << 8)); };
    const size_t count = word(6);
    // Rejects a count that the resource is too short to hold. With 14 bytes there is room for 3
    // ids; a count of 4 would need 8 bytes where 6 remain.
    if (count * 2 > size - 8)
        return {};
    std::vector<UINT> ids(count);
    for (size_t i = 0; i < count; ++i)
        ids[i] = word(8 + 2 * i);
    return ids;
}

// The icon of a button's command; null when the resources have none.
HICON CommandIcon(UINT id)
{
    const LPCWSTR name = MAKEINTRESOURCEW(id);
    return ::LoadIconW(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
}

// One icon a button of the temporary toolbar, in button order.
void AddToolBarIcons(CWIPBorderStylePicker& picker, UINT toolbar)
{
    // Separators are skipped but a missing icon is not, because a picker entry's index has to
    // match its place among the real buttons.
    for (UINT id : ToolBarIds(toolbar))
        if (id != 0) {
            HICON icon = CommandIcon(id);
            // Icons carry no pixels here; the picker draws its samples. A stand-in keeps the count.
            picker.AddIcon(icon ? icon : ::LoadIconW(nullptr, IDI_APPLICATION));
        }
}

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

// Lets the framework create the frame from its run-time class, which needs the default
// constructor.
IMPLEMENT_DYNCREATE(CWInPlaceFrame, CQVOleIPFrame)

BEGIN_MESSAGE_MAP(CWInPlaceFrame, CQVOleIPFrame)
    ON_WM_CREATE()
    ON_COMMAND(CmdNothing, &CWInPlaceFrame::OnNothing)
    ON_COMMAND(CmdCustomize, &CWInPlaceFrame::OnCustomize)
    ON_COMMAND(CmdToolbars, &CWInPlaceFrame::OnToolbarsCommand)
    ON_COMMAND_RANGE(CmdRunLauncher, CmdRunSpread, &CWInPlaceFrame::OnRunProgram)
    ON_UPDATE_COMMAND_UI(CWInPlaceFrame::IdZoomBox, &CWInPlaceFrame::OnUpdateBox)
    ON_UPDATE_COMMAND_UI(CWInPlaceFrame::IdFontName, &CWInPlaceFrame::OnUpdateBox)
    ON_UPDATE_COMMAND_UI(CWInPlaceFrame::IdStyleName, &CWInPlaceFrame::OnUpdateBox)
    ON_UPDATE_COMMAND_UI(CWInPlaceFrame::IdFontSize, &CWInPlaceFrame::OnUpdateBox)
    ON_UPDATE_COMMAND_UI(CmdUndo, &CWInPlaceFrame::OnUpdateUndoRedo)
    ON_UPDATE_COMMAND_UI(CmdRedo, &CWInPlaceFrame::OnUpdateUndoRedo)
    ON_UPDATE_COMMAND_UI(CWInPlaceFrame::IdFontColour, &CWInPlaceFrame::OnUpdateFontColour)
    ON_UPDATE_COMMAND_UI(CWInPlaceFrame::IdLineStyle, &CWInPlaceFrame::OnUpdateLineStyle)
    ON_UPDATE_COMMAND_UI(CWInPlaceFrame::IdShading, &CWInPlaceFrame::OnUpdateShading)
    ON_UPDATE_COMMAND_UI(CWInPlaceFrame::IdShadingFore, &CWInPlaceFrame::OnUpdateShadingColour)
    ON_UPDATE_COMMAND_UI(CWInPlaceFrame::IdShadingBack, &CWInPlaceFrame::OnUpdateShadingColour)
END_MESSAGE_MAP()

CWInPlaceFrame::CWInPlaceFrame() = default;

CWInPlaceFrame::~CWInPlaceFrame()
{
    // The controls go before their bars, the bars before the status bar.
    for (CWnd* w : std::initializer_list<CWnd*>{m_zoomBox.get(), m_fontColour.get(), m_borderKind.get(),
                                                 m_lineStyle.get(), m_borderColour.get(), m_shadingPicker.get(),
                                                 m_shadingFore.get(), m_shadingBack.get(), m_standardBar.get(),
                                                 m_formattingBar.get(), m_borderBar.get(), m_statusBarWnd.get()})
        if (w && w->GetSafeHwnd())
            w->DestroyWindow();
    // This pointer only refers to the window owned by m_statusBarWnd, so it must not outlive it.
    m_pStatusBar = nullptr;
}

int CWInPlaceFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CQVOleIPFrame::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

// Prefers the frame's own active view and falls back to the active view found by GetActiveWView
// when that is missing or of another class. The result can be null, and callers test for it.
CWView* CWInPlaceFrame::GetTargetView() const
{
    if (auto* own = dynamic_cast<CWView*>(const_cast<CWInPlaceFrame*>(this)->CFrameWnd::GetActiveView()))
        return own;
    return GetActiveWView();
}

CToolBar* CWInPlaceFrame::GetBar(UINT id) const
{
    switch (id) {
    case StandardBarId: return m_standardBar.get();
    case FormattingBarId: return m_formattingBar.get();
    case BorderBarId: return m_borderBar.get();
    default: return nullptr;
    }
}

// Returns null both for an id that is not a colour picker and for one whose window was never made.
// OnPickerApplied relies on this to tell colours from list choices.
CWIPColorPicker* CWInPlaceFrame::GetColourPicker(UINT id) const
{
    switch (id) {
    case IdFontColour: return m_fontColour.get();
    case IdBorderColour: return m_borderColour.get();
    case IdShadingFore: return m_shadingFore.get();
    case IdShadingBack: return m_shadingBack.get();
    default: return nullptr;
    }
}

CWnd* CWInPlaceFrame::GetPicker(UINT id) const
{
    switch (id) {
    case IdBorderKind: return m_borderKind.get();
    case IdLineStyle: return m_lineStyle.get();
    case IdShading: return m_shadingPicker.get();
    default: return GetColourPicker(id);
    }
}

// ---- building ----

BOOL CWInPlaceFrame::MakeBar(std::unique_ptr<CToolBar>& slot, UINT id, const UINT* shown, size_t count,
                             CFrameWnd* container)
{
    // The bar is held locally and moved into the slot only at the end, so a failure leaves the
    // slot null and a later OnCreateToolbars can try again.
    auto bar = std::make_unique<CToolBar>();
    if (!bar->CreateEx(container, TBSTYLE_FLAT, kBarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR))
        return FALSE;
    if (!bar->LoadToolBar(id)) {
        bar->DestroyWindow();
        return FALSE;
    }
    // Its commands come to this frame, not to the container's.
    bar->SetOwner(this);
    const std::vector<UINT> ids = ToolBarIds(id);
    // Unlisted buttons are hidden, not removed, so the bar's indexes stay equal to those of the
    // resource. Separators have id 0 and are left alone. The order of the shown list has no
    // effect, as it is only searched.
    for (int i = 0; i < int(ids.size()); ++i)
        if (ids[size_t(i)] != 0 && std::find(shown, shown + count, ids[size_t(i)]) == shown + count)
            bar->SetButtonStyle(i, bar->GetButtonStyle(i) | TBBS_HIDDEN);
    slot = std::move(bar);
    return TRUE;
}

void CWInPlaceFrame::DockBar(CToolBar& bar, CFrameWnd* container)
{
    // Both the bar and the container's frame must allow docking before DockControlBar is called.
    bar.EnableDocking(CBRS_ALIGN_ANY);
    container->EnableDocking(CBRS_ALIGN_ANY);
    container->DockControlBar(&bar);
}

// Turns a button into a separator, whose image argument means its width, and so makes room for a
// control. It returns the rectangle from before the change: a 23-pixel button grown by 11 takes 34
// pixels on the bar, but the result is still 23 wide and the caller adds the rest. An id that is
// not on the bar gives an empty rectangle.
CRect CWInPlaceFrame::WidenButton(CToolBar& bar, UINT id, int grow)
{
    const int index = bar.CommandToIndex(id);
    if (index < 0)
        return CRect();
    CRect r;
    bar.GetItemRect(index, &r);
    bar.SetButtonInfo(index, id, TBBS_SEPARATOR, r.Width() + grow);
    // Recomputes the item positions, so the next GetItemRect sees the buttons further right
    // already shifted.
    bar.CalcFixedLayout(FALSE, TRUE);
    return r;
}

// The picker is a child window of the bar, but is given this frame in its constructor. Returns
// null when the window cannot be made, which leaves the caller's slot empty for another try.
std::unique_ptr<CWIPColorPicker> CWInPlaceFrame::MakeColourPicker(CToolBar& bar, UINT id, CRect rect,
                                                                  COLORREF defaultColour)
{
    auto picker = std::make_unique<CWIPColorPicker>(this);
    if (!picker->Create(u"", kPickerStyle, rect, &bar, id))
        return nullptr;
    picker->SetCustomText(u"");
    picker->SetDefaultColour(defaultColour);
    picker->SetTrackSelection(TRUE);
    picker->EnableWindow(TRUE);
    picker->SetIcon(CommandIcon(id));
    return picker;
}

// Stops at the first bar that fails and returns the base class's result; bars finished before that
// stay docked. On a repeated call existing bars are not made again, and the build methods skip
// controls that already exist.
int CWInPlaceFrame::OnCreateToolbars()
{
    const int result = CQVOleIPFrame::OnCreateToolbars();
    CFrameWnd* container = GetContainerFrame();
    if (!container)
        return result;
    if (!m_standardBar && !MakeBar(m_standardBar, StandardBarId, kStandardShown, std::size(kStandardShown), container))
        return result;
    // Controls are laid in before docking, because they change the width of the bar.
    BuildStandardBar();
    DockBar(*m_standardBar, container);
    if (!m_formattingBar &&
        !MakeBar(m_formattingBar, FormattingBarId, kFormattingShown, std::size(kFormattingShown), container))
        return result;
    BuildFormattingBar();
    DockBar(*m_formattingBar, container);
    if (!m_borderBar && !MakeBar(m_borderBar, BorderBarId, kBorderShown, std::size(kBorderShown), container))
        return result;
    BuildBorderBar();
    DockBar(*m_borderBar, container);
    // Done once, after the last bar has been docked.
    container->RecalcLayout();
    return 0;
}

void CWInPlaceFrame::BuildStandardBar()
{
    CToolBar& bar = *m_standardBar;
    if (m_zoomBox)
        return;
    const int index = bar.CommandToIndex(IdZoomBox);
    if (index < 0)
        return;
    // Unlike WidenButton, the rectangle is read after the new width is set, so the box fills the
    // whole 94 pixels.
    bar.SetButtonInfo(index, IdZoomBox, TBBS_SEPARATOR, 94);
    bar.CalcFixedLayout(FALSE, TRUE);
    CRect r;
    bar.GetItemRect(index, &r);
    auto box = std::make_unique<CWIPZoomCombo>();
    // Kept only when the window was created; otherwise the slot stays null and OnUpdateBox skips
    // the box.
    if (box->Create(kBoxStyle, r, &bar, IdZoomBox))
        m_zoomBox = std::move(box);
}

void CWInPlaceFrame::BuildFormattingBar()
{
    CToolBar& bar = *m_formattingBar;
    // The style name, font name and font size boxes take their separators' room.
    auto place = [&bar](UINT id, int width, auto& box) {
        const int index = bar.CommandToIndex(id);
        if (box || index < 0)
            return;
        bar.SetButtonInfo(index, id, TBBS_SEPARATOR, width);
        bar.CalcFixedLayout(FALSE, TRUE);
        CRect r;
        bar.GetItemRect(index, &r);
        // The box's class is taken from the type of the slot passed in, so one lambda serves three
        // different combo classes.
        auto made = std::make_unique<typename std::remove_reference_t<decltype(box)>::element_type>();
        if (made->Create(kBoxStyle, r, &bar, id))
            box = std::move(made);
    };
    // A box is not moved after it has been placed. Widening an item to its left later would shift
    // the buttons but not the box.
    place(IdStyleName, 94, m_styleNameBox);
    place(IdFontName, 94, m_fontNameBox);
    place(IdFontSize, 40, m_fontSizeBox);
    if (!m_fontColour) {
        CRect r = WidenButton(bar, IdFontColour, 11);
        if (!r.IsRectEmpty()) {
            // Matches the 11 pixels by which the separator was grown, so the picker covers it
            // fully.
            r.right += 11;
            m_fontColour = MakeColourPicker(bar, IdFontColour, r, RGB(0, 0, 0));
        }
    }
}

void CWInPlaceFrame::BuildBorderBar()
{
    CToolBar& bar = *m_borderBar;
    if (!m_borderKind) {
        CRect r = WidenButton(bar, IdBorderKind, 11);
        if (!r.IsRectEmpty()) {
            r.right += 11;
            auto picker = std::make_unique<CWIPBorderStylePicker>(this, 3);
            if (picker->Create(u"", kPickerStyle, r, &bar, IdBorderKind)) {
                picker->LoadToolTipNames(CWIPBorderStylePicker::IdKindNames);
                // One icon for each entry: the entry's index is later used to look up kKindSides
                // in ApplyBorders.
                AddToolBarIcons(*picker, BorderKindImages);
                picker->SetCurSel(0);
                m_borderKind = std::move(picker);
            }
        }
    }
    if (!m_borderColour) {
        CRect r = WidenButton(bar, IdBorderColour, 11);
        if (!r.IsRectEmpty()) {
            r.right += 11;
            m_borderColour = MakeColourPicker(bar, IdBorderColour, r, RGB(0, 0, 0));
        }
    }
    if (!m_lineStyle) {
        CRect r = WidenButton(bar, IdLineStyle, 11);
        if (!r.IsRectEmpty()) {
            r.right += 11;
            auto picker = std::make_unique<CWIPBorderStylePicker>(this, 1);
            if (picker->Create(u"", kPickerStyle, r, &bar, IdLineStyle)) {
                picker->LoadToolTipNames(CWIPBorderStylePicker::IdStyleNames);
                // The entry's index becomes an index into kFrameLineStyles in ApplyPickedIndex, so
                // both have to keep the same order.
                AddToolBarIcons(*picker, LineStyleImages);
                picker->SetCurSel(0);
                m_lineStyle = std::move(picker);
            }
        }
    }
    if (!m_shadingPicker)
        if (const int index = bar.CommandToIndex(IdShading); index >= 0) {
            // The button itself stays; the picker lies over it, 11 pixels wider.
            CRect r;
            bar.GetItemRect(index, &r);
            r.right += 11;
            auto picker = std::make_unique<CWIPBorderShadePicker>(this);
            if (picker->Create(u"", kPickerStyle, r, &bar, IdShading)) {
                picker->LoadToolTipNames(CWIPBorderShadePicker::IdShadeNames);
                m_shadingPicker = std::move(picker);
            }
        }
    if (!m_shadingFore) {
        CRect r = WidenButton(bar, IdShadingFore, 11);
        if (!r.IsRectEmpty()) {
            // Moved right because the shading picker reaches 11 pixels past its own button, which
            // was not widened. Take the shading, foreground and background buttons side by side,
            // each 23 wide, starting at 0. The shading picker covers 0 to 34, the foreground
            // separator 23 to 57 and its picker 34 to 68.
            r.OffsetRect(11, 0);
            r.right += 11;
            m_shadingFore = MakeColourPicker(bar, IdShadingFore, r, RGB(0, 0, 0));
        }
    }
    if (!m_shadingBack) {
        // Grows by 22, 11 for the shift and 11 for the extra width. In the same example the
        // background button now starts at 57, its separator ends at 102, and its picker covers 68
        // to 102. The foreground has to be widened first, as this rectangle is read from the
        // shifted layout.
        CRect r = WidenButton(bar, IdShadingBack, 22);
        if (!r.IsRectEmpty()) {
            r.OffsetRect(11, 0);
            r.right += 11;
            m_shadingBack = MakeColourPicker(bar, IdShadingBack, r, RGB(255, 255, 255));
            // The default colour is set by MakeColourPicker; this also makes white the current
            // colour.
            if (m_shadingBack)
                m_shadingBack->SetColour(RGB(255, 255, 255));
        }
    }
}

int CWInPlaceFrame::OnCreateStatusBar()
{
    CFrameWnd* container = GetContainerFrame();
    if (!container)
        return -1;
    // The window is made once; a later call reuses it and only creates the panes again.
    if (!m_statusBarWnd) {
        auto bar = std::make_unique<CXTPStatusBar>();
        if (!bar->Create(container,
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_BOTTOM | CBRS_BORDER_TOP,
                         AFX_IDW_STATUS_BAR))
            return -1;
        m_statusBarWnd = std::move(bar);
    }
    m_pStatusBar = m_statusBarWnd.get();
    return CreateStatusPanes() ? 0 : -1;
}

// ---- the pickers' choices ----

void CWInPlaceFrame::OnPickerApplied(UINT nID)
{
    // A colour id whose picker was never made goes to ApplyPickedIndex, which has no case for it
    // and does nothing.
    if (GetColourPicker(nID))
        ApplyPickedColor(nID);
    else
        ApplyPickedIndex(nID);
}

// Passes only the sides to the view, so the border colour and line style must already be stored
// there. The sides are bits, left 1, right 2, top 4 and bottom 8, and entry 2 gives 4, the top
// alone. No selection or an index outside the table gives 15, all four sides.
void CWInPlaceFrame::ApplyBorders(CWView& view)
{
    const int index = m_borderKind ? m_borderKind->GetCurSel() : 0;
    const int sides = index >= 0 && index < int(std::size(kKindSides)) ? kKindSides[index] : 15;
    view.ApplyBorderSides(sides, FALSE);
    view.InvalidateView();
}

// Shades the selected table cells, or the selected paragraphs when there are none. Returns TRUE
// when no cells were shaded, including when there is no body to work on; ApplyPickedColor then
// repaints the shading picker.
BOOL CWInPlaceFrame::ApplyShading(CWView& view, const WShading& shading)
{
    CTextBody* body = view.GetCaretBody();
    if (!body || !body->document)
        return TRUE;
    // Read before the change, because AfterEdit is given the earlier page count.
    const int pages = view.GetPageCount();
    const INT words[4] = {INT(shading.background), INT(shading.foreground), shading.percent, shading.kind};
    // Paired with LockLayout(1) below; a return added between them would leave the document
    // without the second call.
    body->document->LockLayout(0);
    const BOOL cells = ShadeSelectedCells(body, words);
    if (!cells) {
        body->SetParaShading(-1, -1, words, TRUE);
        body->MarkAllForLayout();
    }
    body->document->LockLayout(1);
    view.AfterEdit(pages);
    return !cells;
}

void CWInPlaceFrame::RepaintShadingPicker()
{
    if (m_shadingPicker && m_shadingPicker->GetSafeHwnd())
        m_shadingPicker->Invalidate();
}

void CWInPlaceFrame::ApplyPickedColor(UINT nID)
{
    CWView* view = GetTargetView();
    CWIPColorPicker* picker = GetColourPicker(nID);
    if (!view || !picker)
        return;
    const COLORREF colour = picker->GetColour(TRUE);
    switch (nID) {
    case IdFontColour:
        view->ApplyTextColor(colour);
        return;
    case IdBorderColour:
        // Stored first, since ApplyBorders does not pass a colour.
        view->m_crBorder = colour;
        ApplyBorders(*view);
        RepaintShadingPicker();
        return;
    case IdShadingFore:
    case IdShadingBack: {
        const bool foreground = nID == IdShadingFore;
        // A reference into the view, so the assignment below changes the view's own shading and
        // the other colour keeps its value.
        WShading& shading = view->m_aShade;
        (foreground ? shading.foreground : shading.background) = colour;
        // The presets show the colours in use, for the life of the process.
        WShading* presets = ShadingPresets();
        // All presets get the colour, so OnUpdateShading can still find one equal to the view's
        // shading after a colour change.
        for (int i = 0; i < kShadingPresetCount; ++i)
            (foreground ? presets[i].foreground : presets[i].background) = colour;
        if (ApplyShading(*view, shading))
            RepaintShadingPicker();
        return;
    }
    default: return;
    }
}

void CWInPlaceFrame::ApplyPickedIndex(UINT nID)
{
    CWView* view = GetTargetView();
    if (!view)
        return;
    switch (nID) {
    case IdBorderKind: ApplyBorders(*view); return;
    case IdLineStyle: {
        const int i = m_lineStyle ? m_lineStyle->GetCurSel() : -1;
        // Covers a missing picker, no selection and an entry beyond the line style table.
        if (i < 0 || i >= int(std::size(kFrameLineStyles)))
            return;
        view->m_nBorderStyle = i;
        view->m_nBorderPenStyle = kFrameLineStyles[i].penStyle;
        ApplyBorders(*view);
        return;
    }
    case IdShading: {
        const int i = m_shadingPicker ? m_shadingPicker->GetCurSel() : -1;
        if (i < 0 || i >= kShadingPresetCount)
            return;
        const WShading& preset = ShadingPresets()[i];
        WShading& shading = view->m_aShade;
        // A preset supplies only the pattern; the colours come from the two shading pickers. Where
        // a picker was not made, the view keeps the colour it had.
        shading.percent = preset.percent;
        shading.kind = preset.kind;
        if (m_shadingFore)
            shading.foreground = m_shadingFore->GetColour(TRUE);
        if (m_shadingBack)
            shading.background = m_shadingBack->GetColour(TRUE);
        ApplyShading(*view, shading);
        return;
    }
    default: return;
    }
}

// ---- update handlers ----

void CWInPlaceFrame::OnUpdateBox(CCmdUI* pCmdUI)
{
    // The command follows the view alone, even when its box could not be created.
    pCmdUI->Enable(GetTargetView() != nullptr);
    CWnd* box = nullptr;
    switch (pCmdUI->m_nID) {
    case IdZoomBox: box = m_zoomBox.get(); break;
    case IdFontName: box = m_fontNameBox.get(); break;
    case IdStyleName: box = m_styleNameBox.get(); break;
    case IdFontSize: box = m_fontSizeBox.get(); break;
    default: break;
    }
    if (!box || !box->GetSafeHwnd() || !GetTargetView())
        return;
    // A box being typed into keeps what is typed.
    const HWND focus = ::GetFocus();
    // The focus of a drop-down combo normally sits in its edit field, a child window, so comparing
    // with the box alone would miss it.
    if (focus && (focus == box->m_hWnd || ::IsChild(box->m_hWnd, focus)))
        return;
    box->SendMessage(WM_UPDATECONTROL, 0, 0);
}

// Shared by undo and redo. Both are enabled whenever there is a view; the undo stack is not asked.
void CWInPlaceFrame::OnUpdateUndoRedo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetTargetView() != nullptr);
    // An undo or redo can change the face at the selection.
    if (m_fontNameBox && m_fontNameBox->GetSafeHwnd() && GetTargetView())
        m_fontNameBox->SendMessage(WM_UPDATECONTROL, 0, 0);
}

void CWInPlaceFrame::OnUpdateFontColour(CCmdUI* pCmdUI)
{
    CWView* view = GetTargetView();
    if (!view)
        return;
    // CLR_INVALID carries no colour to show, so the picker then keeps its last one.
    if (m_fontColour)
        if (const COLORREF colour = view->GetSelectionTextColor(); colour != CLR_INVALID)
            m_fontColour->SetColour(colour);
    pCmdUI->Enable(TRUE);
}

void CWInPlaceFrame::OnUpdateLineStyle(CCmdUI* pCmdUI)
{
    CWView* view = GetTargetView();
    if (!view)
        return;
    // Update handlers run over and over while the program is idle, so the selection is set only
    // when it differs.
    if (m_lineStyle && m_lineStyle->GetCurSel() != view->m_nBorderStyle)
        m_lineStyle->SetCurSel(view->m_nBorderStyle);
    pCmdUI->Enable(TRUE);
}

void CWInPlaceFrame::OnUpdateShading(CCmdUI* pCmdUI)
{
    CWView* view = GetTargetView();
    if (!view)
        return;
    if (m_shadingPicker) {
        int found = -1;
        const WShading* presets = ShadingPresets();
        for (int i = 0; i < kShadingPresetCount; ++i)
            if (presets[i] == view->m_aShade)
                found = i; // the last equal one
        // When no preset equals the view's shading, the picker keeps its earlier selection.
        if (found >= 0 && m_shadingPicker->GetCurSel() != found)
            m_shadingPicker->SetCurSel(found);
    }
    pCmdUI->Enable(TRUE);
}

void CWInPlaceFrame::OnUpdateShadingColour(CCmdUI* pCmdUI)
{
    CWView* view = GetTargetView();
    if (!view)
        return;
    const bool foreground = pCmdUI->m_nID == IdShadingFore;
    const COLORREF colour = foreground ? view->m_aShade.foreground : view->m_aShade.background;
    // One handler serves both shading colours; the command's id picks the picker as well as the
    // field of m_aShade.
    if (CWIPColorPicker* picker = GetColourPicker(pCmdUI->m_nID); picker && picker->GetColourValue() != colour)
        picker->SetColour(colour);
    pCmdUI->Enable(TRUE);
}

// ---- commands ----

void CWInPlaceFrame::OnRunProgram(UINT nID)
{
    // Gives null when the application object is of another class, and the command then does
    // nothing.
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    if (!app)
        return;
    BOOL started = FALSE;
    UINT failure = 0;
    switch (nID) {
    // Each case sets its own message id along with the result, so the shared test below can report
    // which program did not start.
    case CmdRunLauncher: started = app->RunLauncher(), failure = IdsLauncherFailed; break;
    case CmdRunData: started = app->RunData(), failure = IdsDataFailed; break;
    case CmdRunSpread: started = app->RunSpread(), failure = IdsSpreadFailed; break;
    case CmdRunPaint: started = app->RunPaint(), failure = IdsPaintFailed; break;
    case CmdRunDraw: started = app->RunDraw(), failure = IdsDrawFailed; break;
    default: return;
    }
    if (!started)
        AfxMessageBox(failure);
}

void CWInPlaceFrame::OnToolbarsCommand() { OnCustomizePage(0); }

void CWInPlaceFrame::OnCustomize() { OnCustomizePage(1); }

// Shows the customize sheet opened at the given page; the toolbars command passes 0 and the
// customize command 1.
void CWInPlaceFrame::OnCustomizePage(int nPage)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    CXTPCustomizeSheet sheet(bars, UINT(nPage));
    // These two pages are local objects that the sheet refers to, so they have to live until
    // DoModal returns.
    CXTPCustomizeKeyboardPage keyboard(&sheet);
    CXTPCustomizeOptionsPage options(&sheet);
    CXTPCustomizeCommandsPage* commands = sheet.GetCommandsPage();
    commands->AddCategories(DocumentMenu);
    keyboard.AddCategories(DocumentMenu);
    CMenu menu;
    if (menu.LoadMenu(DocumentMenu)) {
        const CString all = Text(AllCommands);
        // Every submenu is added under the same category name, which gathers the commands of the
        // whole menu in one place.
        CWMainFrame::ForEachMenuCategory(menu, [&](const CString&, CMenu* sub) { commands->AddCategory(all, sub); });
        menu.DestroyMenu();
    }
    CWMainFrame::AddMenuPopupCategories(bars, commands, DocumentMenu);
    sheet.AddPage(&keyboard);
    sheet.AddPage(&options);
    // Set after the extra pages are added and before the sheet is shown.
    sheet.SetActivePage(nPage);
    sheet.DoModal();
    // The status bar gets the default interface font again once the sheet has closed. It is a
    // stock object, so nothing here has to delete it.
    if (m_statusBarWnd && m_statusBarWnd->GetSafeHwnd())
        m_statusBarWnd->SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
}
