/*
 * Mirrors a cell format in a property grid and turns an edited item back into a format that
 * carries just that attribute. A selection notice goes to TakeFormat, which stores the format in
 * m_current, copies its attributes into the members bound to the items and refreshes the grid. An
 * edit enters through OnGridNotify, which offers it to the number-format part and then to
 * ApplyItem. Number formats come back through applyNumberFormat, and both routes end in Apply.
 * Unless a hook takes the format, Apply changes the sheet and reads the active cell back into the
 * pane.
 */
#include "apps/qvcalc/formatdlg/PropertiesPane.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"

namespace {

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Items 104-108 and the engine attribute bit each one carries.
constexpr int kFlagBits[5] = {0, 1, 3, 4, 2};

// The bit is a value from kFlagBits, not the item's position: item 106 is index 2, which maps to
// bit 3, the hide-error flag. SetEngineFlag must keep the same pairing, or an edit would change
// another flag than the one shown.
bool EngineFlag(const CCCellFormat& f, int bit)
{
    switch (bit) {
    case 0: return f.IsLocked();
    case 1: return f.IsHidden();
    case 2: return f.IsEditSourceOn();
    case 3: return f.IsErrorHidden();
    default: return f.IsZeroHidden();
    }
}

void SetEngineFlag(CCCellFormat& f, int bit, bool on)
{
    switch (bit) {
    case 0: f.SetLock(on); break;
    case 1: f.SetHide(on); break;
    case 2: f.SetEditSource(on); break;
    case 3: f.SetHideError(on); break;
    default: f.SetHideZero(on); break;
    }
}

// The item works on the caller's int through the bound pointer, so that int must live as long as
// the item; the callers pass members of the pane. The value already in it decides the choice
// selected at first.
CXTPPropertyGridItemEnum* Choice(UINT caption, int* bound, std::initializer_list<std::pair<UINT, int>> choices)
{
    auto* item = new CXTPPropertyGridItemEnum(Res(caption), 0, bound);
    for (const auto& [text, value] : choices)
        item->GetConstraints()->AddConstraint(Res(text), DWORD_PTR(value));
    item->SetEnum(*bound);
    return item;
}

// Gives null when there is no main frame or no current sheet view, and Apply then does nothing.
CSSpreadView* CurrentSheetView()
{
    CSMainFrame* frame = GetSMainFrame();
    CSView* view = frame ? frame->GetCurrentSheetView() : nullptr;
    return view ? view->GetSpreadView() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CSPropertiesPane, COrvantaPaneBase)
    ON_WM_SIZE()
    ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &CSPropertiesPane::OnGridNotify)
END_MESSAGE_MAP()

CSPropertiesPane::CSPropertiesPane() { m_numberPart.setSite(this); }

// The grid's window is a child of the pane's, so it is closed first, while its parent still
// exists.
CSPropertiesPane::~CSPropertiesPane()
{
    if (m_grid.GetSafeHwnd() != nullptr)
        m_grid.DestroyWindow();
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CSPropertiesPane::Create(const RECT& rect, CWnd* parent, UINT nID)
{
    const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    if (!CWnd::CreateEx(0, cls, Res(10678), WS_CHILD, rect, parent, nID))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    // Without a grid the pane still counts as created; m_category stays null, so the number part
    // is left alone.
    if (!m_grid.Create(client, this, 0))
        return TRUE;
    BuildGrid();
    return TRUE;
}

void CSPropertiesPane::BuildGrid()
{
    m_grid.ResetContent();
    m_category = m_grid.AddCategory(Res(10702));
    m_category->Expand();
    // getParentItem hands out m_category, so the category has to exist before the number part
    // starts up.
    m_numberPart.init();

    CXTPPropertyGridItem* format = m_grid.AddCategory(Res(10614));
    format->Expand();
    format->AddChildItem(new CXTPPropertyGridItemColor(Res(10618), kDefaultColor, &m_background))->SetID(IdBackground);
    format->AddChildItem(Choice(10654, &m_hAlign, {{10722, 0}, {10719, 1}, {10723, 2}}))->SetID(IdHAlign);
    format->AddChildItem(Choice(10705, &m_vAlign, {{10701, 0}, {10719, 1}, {10620, 2}}))->SetID(IdVAlign);
    format->AddChildItem(new CXTPPropertyGridItemBool(Res(10708), FALSE, &m_wrap))->SetID(IdWrap);
    format->AddChildItem(new CXTPPropertyGridItem(Res(10619), u""));
    const CSAppSettings& settings = CSAppSettings::Get();
    format->AddChildItem(new CXTPPropertyGridItemFont(Res(10645), CString(settings.fontName.c_str()), settings.fontSize));

    CXTPPropertyGridItem* flags = m_grid.AddCategory(Res(10616));
    flags->Expand();
    const UINT captions[5] = {10661, 10651, 10652, 10653, 10655};
    for (int i = 0; i < 5; ++i)
        flags->AddChildItem(new CXTPPropertyGridItemBool(Res(captions[i]), FALSE, &m_flags[i]))->SetID(IdFirstFlag + UINT(i));
}

void CSPropertiesPane::notify(CXTPMDIFrameWnd*, int code, void* param)
{
    if (code == PaneNotifySelectionFormat && param) {
        TakeFormat(*static_cast<const CSFormat*>(param));
    } else if (code == PaneNotifyColorGrid) {
        // Resetting removes the old items, so m_category must be cleared as well or it would point
        // at a removed one. Null also keeps TakeFormat and OnGridNotify from calling the number
        // part while the colour-only grid is up.
        m_grid.ResetContent();
        m_category = nullptr;
        CXTPPropertyGridItem* category = m_grid.AddCategory(Res(10656));
        category->Expand();
        CXTPPropertyGridItem* item = category->AddChildItem(new CXTPPropertyGridItemColor(Res(10622), kDefaultColor));
        // ApplyItem has no branch for this id, so a change of this colour is not applied to the
        // sheet; the notifier gets the item through param and can read it there.
        item->SetID(IdColorOnly);
        if (param)
            *static_cast<CXTPPropertyGridItem**>(param) = item;
    }
}

void CSPropertiesPane::TakeFormat(const CSFormat& format)
{
    m_current = CSFormat();
    m_current.Engine() = format.Engine();
    m_current.MergeMatchingPalette(format);
    // getNumberFormat answers from m_current, which is why the new format is stored before the
    // number part updates.
    if (m_category)
        m_numberPart.update();
    // Attributes the format does not set fall back to defaults: the application's background
    // colour, alignment 0 and no wrapping. Wrapping needs both the set mark and bit 0x10 of the
    // alignment value.
    const CSCellFormat& r = m_current.Record();
    m_background = r.IsSet(CSCF_BACKGROUND) ? PaletteIndexToRGB(r.background) : CSAppSettings::Get().backgroundColor;
    m_hAlign = r.IsSet(CSCF_HALIGN) ? r.GetHAlign() : 0;
    m_vAlign = r.IsSet(CSCF_VALIGN) ? r.GetVAlign() : 0;
    m_wrap = r.IsSet(CSCF_WRAP) && (r.alignment & 0x10) ? TRUE : FALSE;
    for (int i = 0; i < 5; ++i)
        m_flags[i] = EngineFlag(m_current.Engine(), kFlagBits[i]) ? TRUE : FALSE;
    // The items show the bound values again.
    if (auto* item = dynamic_cast<CXTPPropertyGridItemColor*>(m_grid.FindItem(IdBackground)))
        item->SetColor(m_background);
    // In the colour-only grid these ids are absent, so the lookup gives null and the refresh skips
    // the item.
    if (auto* item = dynamic_cast<CXTPPropertyGridItemEnum*>(m_grid.FindItem(IdHAlign)))
        item->SetEnum(m_hAlign);
    if (auto* item = dynamic_cast<CXTPPropertyGridItemEnum*>(m_grid.FindItem(IdVAlign)))
        item->SetEnum(m_vAlign);
    if (auto* item = dynamic_cast<CXTPPropertyGridItemBool*>(m_grid.FindItem(IdWrap)))
        item->SetBool(m_wrap);
    for (int i = 0; i < 5; ++i)
        if (auto* item = dynamic_cast<CXTPPropertyGridItemBool*>(m_grid.FindItem(IdFirstFlag + UINT(i))))
            item->SetBool(m_flags[i]);
    if (m_grid.GetSafeHwnd())
        m_grid.Invalidate(FALSE);
}

void CSPropertiesPane::getNumberFormat(CCNumberFormat& format) { format = m_current.Engine().GetNumberFormat(); }

void CSPropertiesPane::applyNumberFormat(const CCNumberFormat& number)
{
    CSFormat format;
    format.Engine().SetNumberFormat(number);
    Apply(format);
}

bool CSPropertiesPane::ApplyItem(CXTPPropertyGridItem* item)
{
    if (!item)
        return false;
    // A fresh format makes the attribute set below the only one it carries. The new value is read
    // from the bound member and not from the item, so the grid must have written it before it
    // notifies.
    CSFormat format;
    CSCellFormat& r = format.Record();
    const UINT id = item->GetID();
    // The format holds a palette index, so a freely picked colour becomes the nearest palette
    // entry and may look slightly different once the cell is read back.
    if (id == IdBackground)
        r.SetBackground(NearestAppPaletteIndex(m_background));
    else if (id == IdHAlign)
        r.SetHAlign(m_hAlign & 3);
    else if (id == IdVAlign)
        r.SetVAlign(m_vAlign & 3);
    else if (id == IdWrap)
        r.SetWrap(m_wrap != FALSE);
    else if (id >= IdFirstFlag && id <= IdLastFlag)
        SetEngineFlag(format.Engine(), kFlagBits[id - IdFirstFlag], m_flags[id - IdFirstFlag] != FALSE);
    else
        return false;
    Apply(format);
    return true;
}

void CSPropertiesPane::Apply(const CSFormat& format)
{
    // A hook replaces the sheet route entirely, including the read-back that refreshes the pane.
    if (m_apply) {
        m_apply(format);
        return;
    }
    // Only the active sheet's view takes it; no other window sees the format.
    CSSpreadView* view = CurrentSheetView();
    if (!view || !view->GetActiveSheet())
        return;
    CSFormatCommands::ApplyFormatToSelection(*view, format, nullptr);
    // Reading the active cell back makes the pane show what the sheet holds after the change; in a
    // mixed selection that is the active cell's format alone.
    CSFormat shown;
    view->GetDisplayFormat(view->GetActiveCell().x, view->GetActiveCell().y, shown);
    TakeFormat(shown);
}

LRESULT CSPropertiesPane::OnGridNotify(WPARAM wParam, LPARAM lParam)
{
    auto* item = reinterpret_cast<CXTPPropertyGridItem*>(lParam);
    if (wParam != XTP_PGN_ITEMVALUE_CHANGED || !item)
        return 0;
    // The number part is asked first and 1 ends the matter; it is passed over while m_category is
    // null, as its items are not in the grid then.
    if (m_category && m_numberPart.OnGridNotify(wParam, item))
        return 1;
    return ApplyItem(item) ? 1 : 0;
}

void CSPropertiesPane::OnSize(UINT nType, int cx, int cy)
{
    COrvantaPaneBase::OnSize(nType, cx, cy);
    if (m_grid.GetSafeHwnd())
        m_grid.MoveWindow(0, 0, cx, cy);
}

void CreatePropertiesPane(CXTPMDIFrameWnd* frame, COrvantaPanesManager& panes)
{
    if (!frame || !frame->GetSafeHwnd())
        return;
    auto* pane = new CSPropertiesPane;
    CRect rect;
    frame->GetClientRect(&rect);
    // A pane without a window is never offered to the manager. Either failure deletes the pane
    // here, and its destructor closes the windows already made.
    if (!pane->Create(rect, frame, 129) || !panes.addPane(pane))
        delete pane;
}
