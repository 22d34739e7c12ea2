// The main frame's classic bars: the tool bars of the menu style, the formula bar of both
// styles, the controls the formatting and formula bars take from the frame, the border presets'
// popup bar, showing and removing the bars, and the sheets' context menus. Apart from the
// ribbon's code, as the toolkit's ribbon names stay out of it.
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/frame/UITable.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/ControlPopupIcon.h"
#include "apps/qvcalc/views/Edit.h"
#include "apps/qvcalc/views/RangeNameCombo.h"
#include "libs/qvcore/macros/MacroMenuMgr.h"
#include "libs/qvcore/ribbon/RibbonBuild.h"
#include "libs/qvcore/ribbon/RibbonDefs.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/Menu.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlCustom.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/images/ImageManager.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

// Makes the frame's bars and supplies the special controls and popups they hold. OnCreateToolbars
// sets the menu bar, has CreateBars load the tool bars, then gives commands their icons. Requests
// for a control come to CreateToolBarControl and requests for a popup bar to
// CreateFrameCommandBar; what they decline goes to the base class. The font colour, fill colour
// and border preset are kept as indexes in the frame, and the update handlers show them on the
// controls. Popups are reference counted: a builder returns one reference, and whoever attaches
// the popup to a control releases it.
IMPLEMENT_DYNCREATE(CXTPControlPopupIcon, CXTPControlPopup)

CXTPControlPopupIcon::CXTPControlPopupIcon() { SetType(xtpControlSplitButtonPopup); }

namespace {

constexpr UINT kMenuCaption = 10521;
constexpr DWORD kMenuBarFlags = 2048;
constexpr UINT kExtraIcons = 558;
constexpr UINT kBorderTitle = 10484, kFontColorTitle = 10486, kFillColorTitle = 10487;
// Serves as the popup's width and as its width once torn off, unlike the shape bars, whose two
// widths differ.
constexpr int kBorderWidth = 92;
constexpr int kBorders = 40160, kFontColor = 40064, kFillColor = 40208, kNameBox = 37483, kFormula = 40112;
// The fill colour's selector on its popup, which the UI table names.
constexpr int kFillSelector = 40210;
constexpr UINT kFontColorTearOff = 1000, kFillColorTearOff = 1004;
constexpr UINT kMiniBar = CSMainFrame::MiniBarId;

// The id names the tool bar resource to load, the title a string resource.
struct BarSpec {
    UINT id, title;
};
// The menu style's bars in the order they are made; all but the first three start hidden.
constexpr BarSpec kClassicBars[] = {{11000, 10476}, {11001, 10646}, {11465, 10478}, {11006, 10480},
                                    {11007, 10481}, {11005, 10482}, {11003, 10483}, {11008, 10011}};
// Counts from the front of kClassicBars, so 11000, 11001 and 11465 stay visible and 11006, at
// index 3, is the first hidden. Reordering the table changes which bars start visible.
constexpr size_t kShownBars = 3;
// The bars shown, hidden and removed with the frame's.
constexpr UINT kOwnBars[] = {11000, 11001, 11465, 11006, 11004, 11007, 11005, 11003};
// What the standard bar shows until the user customises it; 0 stands for separators.
constexpr int kStandardShown[] = {57600, 57601, 57603, 0,     57607, 57609, 37028, 0,     57635, 57634,
                                  57637, 37052, 0,     57643, 57644, 57640, 57636, 57641, 0,     37008,
                                  37110, 37023, 0,     37049, 0,     40016, 37121, 37122, 0,     57669};

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A tool bar docked at the top, titled and loaded from the resource of its id; null (and no
// bar left behind) when it cannot be made or loaded.
CXTPToolBar* AddBar(CXTPCommandBars* bars, const BarSpec& spec, XTPBarPosition position = xtpBarTop)
{
    CXTPToolBar* bar = bars->Add(Text(spec.title), position);
    if (!bar)
        return nullptr;
    if (!bar->LoadToolBar(spec.id)) {
        bars->Remove(bar);
        return nullptr;
    }
    return bar;
}

// The formula bar spans its row and keeps its controls.
void MakeFormulaBar(CXTPToolBar* bar)
{
    bar->EnableCustomization(FALSE);
    bar->SetFlags(xtpFlagStretched);
}

// Separators are not controls here, so a control is listed when its id is.
void HideUnlisted(CXTPToolBar* standard)
{
    CXTPControls* controls = standard->GetControls();
    for (int i = 0; i < controls->GetCount(); ++i) {
        CXTPControl* control = controls->GetAt(i);
        const bool listed = std::find(std::begin(kStandardShown), std::end(kStandardShown), control->GetID()) !=
                            std::end(kStandardShown);
        // Hiding keeps the control on the bar, so the indexes of this loop stay valid and the user
        // can bring the command back by customising.
        if (!listed)
            control->SetHideFlag(xtpHideCustomize, TRUE);
    }
}

// The border presets as a tear-off popup tool bar; null without its resource.
CXTPPopupToolBar* BorderPresets(CXTPCommandBars* bars)
{
    // The popup comes with one reference, which is this method's until it returns. A failed load
    // has to give it up here; on success it passes to the caller.
    CXTPPopupToolBar* popup = CXTPPopupToolBar::CreatePopupToolBar(bars);
    if (!popup)
        return nullptr;
    if (!popup->LoadToolBar(CSMainFrame::BorderBarId)) {
        popup->InternalRelease();
        return nullptr;
    }
    popup->SetWidth(kBorderWidth);
    popup->SetTearOffPopup(Text(kBorderTitle), CSMainFrame::BorderBarId, kBorderWidth);
    return popup;
}

// A colour popup over a tear-off bar of the controls given: colour selectors (true) or colour
// buttons (false).
CXTPControl* ColourPopup(CXTPCommandBars* bars, UINT title, UINT tearOff,
                         std::initializer_list<std::pair<bool, int>> items)
{
    // Without a popup the control is still returned, with nothing to drop.
    auto* control = new CXTPControlPopupColor;
    CXTPPopupToolBar* popup = CXTPPopupToolBar::CreatePopupToolBar(bars);
    if (!popup)
        return control;
    // The list's order is the order on the popup: the font colour's {false, 37480}, {true, 40209},
    // {false, 9949} gives a button, a selector and a button. The fill selector alone is also
    // remembered in CSUITable.
    for (const auto& [selector, id] : items) {
        if (selector && id == kFillSelector)
            CSUITable::Get().fillColorSelector = popup->GetControls()->Add(new CXTPControlColorSelector, id);
        else if (selector)
            popup->GetControls()->Add(new CXTPControlColorSelector, id);
        else
            popup->GetControls()->Add(new CXTPControlButtonColor, id);
    }
    popup->SetTearOffPopup(Text(title), tearOff);
    popup->EnableCustomization(FALSE);
    control->SetCommandBar(popup);
    popup->InternalRelease(); // the control holds it
    return control;
}

// A window of the frame data hosted on the formula bar, with borders of 3. It takes the height
// of its client: a drop-down combo's window reaches over the room its list drops into.
CXTPControlCustom* HostWindow(CWnd* window)
{
    auto* custom = new CXTPControlCustom;
    CRect outer, client;
    window->GetWindowRect(&outer);
    window->GetClientRect(&client);
    // The difference between outer and client width is the thickness of the two side borders, and
    // it is added to the client height in place of using the outer height. An outer width of 400
    // with a client of 396 by 15 gives 400 by 19.
    custom->SetSize(CSize(outer.Width(), client.Height() + outer.Width() - client.Width()));
    custom->SetControl(window);
    custom->SetBorders(3, 3, 3, 3);
    return custom;
}

// Tells CreateToolBarControl which bar is asking; no bar, or one that is not a CXTPToolBar, gives
// 0.
UINT BarIdOf(const XTP_COMMANDBARS_CREATECONTROL* record)
{
    auto* bar = record->pCommandBar ? DYNAMIC_DOWNCAST(CXTPToolBar, record->pCommandBar) : nullptr;
    return bar ? bar->GetBarID() : 0;
}

} // namespace

// Acts for kind 0 only. The ribbon style makes just the formula bar and a hidden full-screen bar,
// and goes on if one fails. The menu style works through kClassicBars and stops at the first
// failure, which also skips the drawing format bar; the bars made before it stay.
void CSMainFrame::CreateBars(int kind)
{
    CXTPCommandBars* bars = GetCommandBars();
    if (kind != 0 || !bars)
        return;
    if (IsRibbonStyle()) {
        if (CXTPToolBar* formula = AddBar(bars, {FormulaBarId, 10478}))
            MakeFormulaBar(formula);
        if (CXTPToolBar* full = AddBar(bars, {FullScreenBarId, 10483}, xtpBarFloating)) {
            // This bar may only float, so it cannot be docked beside the formula bar.
            full->EnableDocking(xtpFlagFloating);
            full->SetVisible(FALSE);
        }
        EnableDocking(CBRS_ALIGN_ANY);
        return;
    }
    // The standard bar's pictures go in before any bar is made; OnCreateToolbars adds the ribbon's
    // icons afterwards.
    if (CXTPImageManager* images = bars->GetImageManager())
        images->SetIcons(StandardBarId);
    for (size_t i = 0; i < std::size(kClassicBars); ++i) {
        const BarSpec& spec = kClassicBars[i];
        CXTPToolBar* bar = AddBar(bars, spec);
        if (!bar)
            return;
        if (spec.id == FormattingBarId)
            CSUITable::Get().formattingBar = bar;
        if (spec.id == StandardBarId)
            HideUnlisted(bar);
        else if (spec.id == FormulaBarId)
            MakeFormulaBar(bar);
        else if (spec.id == FullScreenBarId) {
            bar->EnableCustomization(FALSE);
            bar->SetCloseable(FALSE);
        }
        if (i >= kShownBars)
            bar->SetVisible(FALSE);
    }
    CreateDrawingFormatToolbar_();
}

// The base class goes first. The value then goes to each listed bar that exists, so TRUE also
// shows bars that CreateBars left hidden.
void CSMainFrame::ShowToolbars(BOOL bShow)
{
    CQVMDIFrame::ShowToolbars(bShow);
    if (CXTPCommandBars* bars = GetCommandBars())
        for (UINT id : kOwnBars)
            if (CXTPToolBar* bar = bars->GetToolBar(id))
                bar->SetVisible(bShow);
}

// Each bar is looked up by its id and skipped when absent, so the call works in either style and
// after a CreateBars that stopped early.
void CSMainFrame::RemoveToolbars()
{
    CQVMDIFrame::RemoveToolbars();
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    if (CXTPToolBar* menuBar = reinterpret_cast<CXTPToolBar*>(bars->GetMenuBar()))
        bars->Remove(menuBar);
    for (UINT id : kOwnBars)
        if (CXTPToolBar* bar = bars->GetToolBar(id))
            bars->Remove(bar);
}

// A visible docked bar is left as it is, even for FALSE. A floating one follows the argument, and
// a hidden one can be shown wherever it is.
void CSMainFrame::ShowPictureBar(BOOL show)
{
    CXTPCommandBars* bars = GetCommandBars();
    CXTPToolBar* bar = bars ? bars->GetToolBar(23178) : nullptr;
    if (bar && (bar->GetPosition() == xtpBarFloating || !bar->IsVisible()))
        bar->SetVisible(show);
}

// Returns -1 when the menu bar cannot be set, before any tool bar is made and without calling the
// base class. Otherwise it returns 1, even if CreateBars stopped early, because that method
// reports nothing.
int CSMainFrame::OnCreateToolbars()
{
    CXTPCommandBars* bars = GetCommandBars();
    CSUITable::Get().commandBars = bars;
    if (!IsRibbonStyle() && bars) {
        CXTPMenuBar* menu = bars->SetMenu(Text(kMenuCaption), ResourceId);
        if (!menu)
            return -1;
        menu->SetFlags(kMenuBarFlags);
    }
    CreateBars(0);
    // Menu style shows the ribbon's icons on its classic bars.
    if (!IsRibbonStyle() && bars) {
        Icons icons;
        if (icons.xmlimport(RibbonIconsResource))
            SetIcons(bars, icons);
    }
    if (CXTPImageManager* images = bars ? bars->GetImageManager() : nullptr) {
        // The first number is the picture's resource and the second the command that shows it, so
        // the font colour command 40064 is drawn with picture 42010. These come after the ribbon's
        // icons so that the import cannot overwrite them.
        images->SetIcon(37046, 37046, CSize(16, 16));
        images->SetIcon(37038, 37038, CSize(16, 16));
        images->SetIcon(42010, UINT(kFontColor), CSize(16, 16));
    }
    LoadExtraIcons();
    CreateFieldBars_();
    CQVMDIFrame::OnCreateToolbars();
    return 1;
}

void CSMainFrame::LoadExtraIcons()
{
    if (CXTPCommandBars* bars = GetCommandBars())
        if (CXTPImageManager* images = bars->GetImageManager())
            images->SetIcons(kExtraIcons);
}

// CreateFrameControl calls this for controls on tool bars. A case answers only for the bar it
// belongs to, and FALSE sends the request on to the base class, as for the same command on another
// bar. Each refusal comes before a control is allocated, so none is leaked.
BOOL CSMainFrame::CreateToolBarControl(XTP_COMMANDBARS_CREATECONTROL* record)
{
    CXTPCommandBars* bars = GetCommandBars();
    const UINT bar = BarIdOf(record);
    switch (record->nID) {
    case kBorders: {
        if (bar != FormattingBarId)
            return FALSE;
        // The icon control is handed over even when the presets cannot be loaded. It then has no
        // popup, a case OnUpdateBorders checks for.
        auto* icon = new CXTPControlPopupIcon;
        if (CXTPPopupToolBar* popup = BorderPresets(bars)) {
            CSUITable::Get().borderPresets = popup;
            popup->EnableCustomization(FALSE);
            icon->SetCommandBar(popup);
            popup->InternalRelease(); // the control holds it
        }
        record->pControl = icon;
        return TRUE;
    }
    case kFontColor:
        if (bar != FormattingBarId)
            return FALSE;
        record->pControl = ColourPopup(bars, kFontColorTitle, kFontColorTearOff, {{false, 37480}, {true, 40209}, {false, 9949}});
        return TRUE;
    case kFillColor:
        if (bar != FormattingBarId)
            return FALSE;
        record->pControl = ColourPopup(bars, kFillColorTitle, kFillColorTearOff, {{false, 37481}, {true, 40210}});
        return TRUE;
    case kNameBox: {
        CSRangeNameCombo* box = GetNameBox();
        if (bar != FormulaBarId || !box)
            return FALSE;
        // The window is created on the first request only; later requests host the existing window
        // again.
        if (!box->m_hWnd) {
            // For a drop-down combo the height of 75 includes the room for the list. HostWindow
            // measures the client area, so the bar does not grow to that height.
            const CRect rect(0, 0, 150, 75);
            if (!box->Create(WS_CHILD | WS_VISIBLE | CBS_SORT | CBS_DROPDOWN, rect, this, UINT(kFormula)))
                return FALSE;
            // A stock font belongs to the system and needs no deletion, so the temporary wrapper
            // from FromHandle is enough.
            box->SetFont(CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT))));
            box->SetFrameData(this);
        }
        record->pControl = HostWindow(box);
        return TRUE;
    }
    case kFormula: {
        CSFormulaEdit* edit = GetFormulaEdit();
        if (bar != FormulaBarId || !edit)
            return FALSE;
        if (!edit->m_hWnd) {
            const CRect rect(0, 0, 400, 15);
            if (!edit->Create(WS_CHILD | WS_VISIBLE | ES_NOHIDESEL | ES_AUTOHSCROLL, rect, this, UINT(kFormula)))
                return FALSE;
            edit->SetFont(CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT))));
        }
        CXTPControlCustom* custom = HostWindow(edit);
        // Together with the stretched flag MakeFormulaBar gives the bar, this lets the edit box
        // take the width left over in the row.
        custom->SetFlags(xtpFlagControlStretched);
        record->pControl = custom;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

namespace {

// The shape categories of the Insert Shapes menu: each opens the tool bar of its shapes, whose
// buttons the framework's shape commands turn into the sheet's drawing tool.
struct ShapeCategory {
    // The menu command, and the tool bar resource that holds its shapes. ShapesBar uses the tool
    // bar's number for the title string as well.
    UINT id, toolBar;
    // The width as a popup and the width once torn off: 42217 opens bar 19009 at 92 and tears it
    // off at 115.
    int width, tearOffWidth;
};
constexpr ShapeCategory kShapeCategories[] = {{42215, 19007, 69, 92},  {42216, 19008, 69, 92},
                                              {42217, 19009, 92, 115}, {42218, 19012, 92, 115},
                                              {42219, 19010, 92, 115}, {42220, 19011, 92, 115}};

const ShapeCategory* FindShapeCategory(UINT id)
{
    for (const ShapeCategory& c : kShapeCategories)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Ownership is as in BorderPresets: the caller receives the one reference, and null leaves nothing
// to release.
CXTPPopupToolBar* ShapesBar(CXTPCommandBars* bars, const ShapeCategory& category)
{
    CXTPPopupToolBar* popup = CXTPPopupToolBar::CreatePopupToolBar(bars);
    if (!popup)
        return nullptr;
    if (!popup->LoadToolBar(category.toolBar)) {
        popup->InternalRelease();
        return nullptr;
    }
    popup->SetWidth(category.width);
    popup->SetTearOffPopup(Text(category.toolBar), category.toolBar, category.tearOffWidth);
    return popup;
}

} // namespace

// CreateFrameControl asks this to decide whether a menu command gets a popup of shapes.
bool CSMainFrame::IsShapeCategory(UINT id) { return FindShapeCategory(id) != nullptr; }

// Null means either that the frame does not build a bar for the id or that the bar could not be
// loaded; the message handler treats both alike and turns to the base class. A bar returned
// carries a reference, which the caller releases once a control holds the bar.
CXTPCommandBar* CSMainFrame::CreateFrameCommandBar(XTP_COMMANDBARS_CREATEBAR* record)
{
    if (!record)
        return nullptr;
    if (const ShapeCategory* category = FindShapeCategory(record->nID))
        return ShapesBar(GetCommandBars(), *category);
    if (record->nID != UINT(kBorders))
        return nullptr;
    return BorderPresets(GetCommandBars());
}

LRESULT CSMainFrame::OnCreateCommandBarMessage(WPARAM wParam, LPARAM lParam)
{
    auto* record = reinterpret_cast<XTP_COMMANDBARS_CREATEBAR*>(lParam);
    if (CXTPCommandBar* bar = CreateFrameCommandBar(record)) {
        record->pCommandBar = bar; // handed over with its reference
        return TRUE;
    }
    return CQVMDIFrame::OnCreateCommandBar(wParam, lParam);
}

// Returns what the tracking call gives, or 0 when the menu is missing or no popup could be made.
// With the mini bar registered, the menu is shown as a popup through that bar; without it the menu
// is tracked directly.
UINT CSMainFrame::ShowContextMenu(UINT menuId)
{
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return 0;
    HMENU sub = menu.GetSubMenuHandle(0);
    if (!sub) {
        menu.DestroyMenu();
        return 0;
    }
    CMenu items;
    items.Attach(sub);
    // The macros go in before the menu is loaded into a new popup or tracked, or they would be
    // absent from it.
    GetDefaultMacroMenuMgr().AddQuickMacroPopupMenu(items, 4);
    POINT at{0, 0};
    ::GetCursorPos(&at);
    UINT chosen = 0;
    CXTPCommandBars* bars = GetCommandBars();
    CXTPCommandBarsContextMenus* menus = bars ? bars->GetContextMenus() : nullptr;
    auto* mini = menus ? dynamic_cast<CXTPMiniToolBar*>(menus->FindCommandBar(kMiniBar)) : nullptr;
    if (mini) {
        // The registered context bar of the menu's id, else one made for this showing only.
        auto* popup = dynamic_cast<CXTPPopupBar*>(menus->FindCommandBar(menuId));
        CXTPPopupBar* made = nullptr;
        if (!popup && (made = CXTPPopupBar::CreatePopupBar(bars)) != nullptr) {
            made->SetTitle(u"Context Menu");
            made->LoadMenu(&items);
            popup = made;
        }
        if (popup)
            chosen = mini->TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x + 1, at.y);
        // Only a popup made here is released; a registered one belongs to the context menus.
        if (made)
            made->InternalRelease();
    } else {
        chosen = CXTPCommandBars::TrackPopupMenu(&items, TPM_RIGHTBUTTON, at.x, at.y, this, nullptr, nullptr, bars);
    }
    // The submenu's handle belongs to the loaded menu. Were it still attached, the destructor of
    // items would destroy it a second time after DestroyMenu.
    items.Detach();
    menu.DestroyMenu();
    return chosen;
}

// A control that is not a colour popup is only enabled.
void CSMainFrame::OnUpdateFontColor(CCmdUI* pCmdUI)
{
    if (auto* colour = dynamic_cast<CXTPControlPopupColor*>(CXTPControl::FromUI(pCmdUI)))
        colour->SetColor(PaletteIndexToRGB(m_fontColorIndex));
    pCmdUI->Enable(TRUE);
}

void CSMainFrame::OnUpdateFillColor(CCmdUI* pCmdUI)
{
    // An index of 255 is not looked up in the palette: the control keeps the colour it last showed
    // and is only enabled.
    constexpr BYTE kAutomatic = 255;
    CXTPControl* control = CXTPControl::FromUI(pCmdUI);
    if (m_fillColorIndex != kAutomatic) {
        const COLORREF rgb = PaletteIndexToRGB(m_fillColorIndex);
        if (auto* colour = dynamic_cast<CXTPControlPopupColor*>(control))
            colour->SetColor(rgb);
        else if (auto* selector = dynamic_cast<CXTPControlColorSelector*>(control))
            selector->SetColor(rgb);
    }
    pCmdUI->Enable(TRUE);
}

// Gives the borders button the picture of the current preset. The preset is a zero-based position
// among the popup's controls, so 2 takes the icon of the third one, and the order of the buttons
// in the tool bar resource matters.
void CSMainFrame::OnUpdateBorders(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    if (IsRibbonStyle())
        return;
    auto* icon = dynamic_cast<CXTPControlPopupIcon*>(CXTPControl::FromUI(pCmdUI));
    CXTPCommandBar* popup = icon ? icon->GetCommandBar() : nullptr;
    if (!popup || !dynamic_cast<CXTPToolBar*>(icon->GetParent()))
        return;
    // A preset beyond the popup's presets leaves the icon.
    CXTPControls* presets = popup->GetControls();
    if (m_borderPreset < 0 || m_borderPreset >= presets->GetCount())
        return;
    const int iconId = presets->GetAt(m_borderPreset)->GetIconId();
    // Update handlers run again and again while the program is idle, so the bar is redrawn only
    // when the icon really changes.
    if (icon->GetIconId() != iconId) {
        icon->SetIconId(iconId);
        icon->RedrawParent();
    }
}

// The picked colour is reduced to the nearest palette entry and stored before it is applied,
// because the apply methods take no argument. The update handlers then show the palette's colour,
// which can differ from the one picked. Id 40209 sets the font colour; any other id sets the fill.
void CSMainFrame::OnColorChosen(UINT nID, tagNMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 1;
    auto* notify = reinterpret_cast<NMXTPCONTROL*>(pNotify);
    auto* selector = notify ? DYNAMIC_DOWNCAST(CXTPControlColorSelector, notify->pControl) : nullptr;
    // With no selector, or a selector whose colour is COLORREF(-1), the indexes and the sheet stay
    // as they were, and the notification still counts as handled.
    if (!selector || selector->GetColor() == COLORREF(-1))
        return;
    const BYTE index = NearestAppPaletteIndex(selector->GetColor());
    if (nID == 40209) {
        m_fontColorIndex = index;
        ApplyFontColor();
    } else {
        m_fillColorIndex = index;
        ApplyFillColor();
    }
}

// Applies the colour already held in m_fontColorIndex, the one OnUpdateFontColor shows on the
// button.
void CSMainFrame::OnFontColor() { ApplyFontColor(); }
