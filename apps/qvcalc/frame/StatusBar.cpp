/*
 * Fills the sheet status bar's panes and carries out the commands of their context menus.
 * CSStatusBar is the window: each command update makes it ask its CSStatusBarImpl for the pane
 * texts, and a right click shows a menu whose commands come back through OnCmdMsg. The
 * implementation finds the active grid through the frame that the bar belongs to. It remembers the
 * chosen function, and the misspelt word with its cell, between the pane update or menu that finds
 * the word and the command that corrects it.
 */
#include "apps/qvcalc/frame/StatusBar.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/DocumentLoops.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/TextSpelling.h"
#include "apps/qvcalc/model/cells/SimpleTextProvider.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "apps/qvcalc/views/ZoomCommands.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/Text.h"
#include "support/qvspell/Speller.h"
#include "support/qvtool/statusbar/StatusBarSliderPane.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <memory>

namespace {

constexpr const char16_t* kSection = u"Function Box";
constexpr const char16_t* kEntry = u"Function Name";
constexpr UINT IdsIndicatorFirst = 10231;
constexpr UINT kZoomFormatString = 10602; // "%d%%"

// A null function stands for the "none" command, so a null pointer here is a valid choice and not
// a failed lookup.
struct FunctionCommand {
    UINT id;
    CCFunc* function;
};

// The commands in the order the menu checks them; none last.
const FunctionCommand* FunctionCommands()
{
    static const FunctionCommand table[] = {
        {ID_S_FUNCBOX_SUM, &SUMFunc},     {ID_S_FUNCBOX_MIN, &MINFunc},   {ID_S_FUNCBOX_MAX, &MAXFunc},
        {ID_S_FUNCBOX_COUNT, &COUNTFunc}, {ID_S_FUNCBOX_AVERAGE, &AVERAGEFunc}, {ID_S_FUNCBOX_NONE, nullptr},
    };
    return table;
}
// The bound of every loop over the table, so it has to change together with the table's rows.
constexpr int kFunctionCommands = 6;

} // namespace

CSStatusBarImpl::CSStatusBarImpl(CWnd* owner) : m_owner(owner)
{
    const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (!profile)
        return;
    const CString name = profile->GetProfileString(kSection, kEntry, u"");
    if (name.IsEmpty())
        return;
    // A saved name that matches no function of the table leaves the choice as it was.
    for (int i = 0; i < kFunctionCommands; ++i)
        if (const CCFunc* f = FunctionCommands()[i].function; f && name == CString(f->GetText()))
            m_function = f;
}

CSStatusBarImpl::~CSStatusBarImpl()
{
    // "None" is written as an empty string, which the constructor reads as no choice.
    if (const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile())
        profile->WriteProfileString(kSection, kEntry, m_function ? m_function->GetText() : u"");
    // The speller belongs to the application and can outlive this object, while the provider goes
    // with it. The pointer is taken back only if it is still ours, so that another user's provider
    // stays in place.
    if (m_speller && m_speller->getTextProvider() == m_provider.get())
        m_speller->setTextProvider(nullptr);
}

void CSStatusBarImpl::setSpeller(CSpeller* speller)
{
    // A pass still running on the previous speller is ended while its pointer is at hand.
    if (m_speller && m_speller->isInSpell())
        m_speller->endSpell();
    m_speller = speller;
}

void CSStatusBarImpl::onWrongWord(const SpellItem& item, const SpellResult& result)
{
    m_misspelt = item.text ? item.text : u"";
    // At most 10 suggestions are kept, one for each slot of the suggestion menu.
    m_suggestions.assign(result.suggestions.begin(),
                         result.suggestions.begin() + std::min<size_t>(result.suggestions.size(), 10));
    // Ending the pass here makes it stop at the first wrong word, the only one the pane shows.
    if (m_speller)
        m_speller->endSpell();
}

void CSStatusBarImpl::UpdateSpellingPane()
{
    // Cleared before any early return, so a cell without a mistake, or one that can't be checked
    // now, leaves the pane empty.
    m_misspelt.clear();
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    CSpeller* speller = app ? app->GetSpeller() : nullptr;
    // The speller is shared: a pass already running elsewhere must not have its text provider
    // replaced by this one.
    if (!speller || speller->isInSpell())
        return;
    CSSpreadView* grid = GetGridView();
    CSDoc* sheet = grid ? grid->GetActiveSheet() : nullptr;
    if (!sheet || !CSAppSettings::Get().autoRecognize)
        return;
    const POINT a = grid->GetActiveCell();
    CSFormat shown;
    grid->GetDisplayFormat(a.x, a.y, shown);
    // Only a cell whose displayed format carries both the spelling mark and this alignment bit is
    // checked, which spares a spelling pass for the others.
    if (!shown.Record().IsSet(CSCF_SPELLMARK) || !(shown.Record().alignment & 0x20))
        return;
    // The cell is remembered with its text because ReplaceWithSuggestion writes to this position
    // later, not to whatever cell is active by then.
    m_cellColumn = a.x;
    m_cellRow = a.y;
    m_cellText = sheet->GetCellDisplayText(a.x, a.y).substr(0, 1023);
    if (m_cellText.empty())
        return;
    if (m_provider)
        m_provider->Reset(m_cellText);
    else
        m_provider = std::make_unique<CSSimpleTextProvider>(m_cellText);
    speller->setTextProvider(m_provider.get());
    speller->addUIProvider(this);
    // Must come before beginSpell: onWrongWord ends the pass through m_speller, which has to be
    // this speller by then.
    setSpeller(speller);
    if (speller->beginSpell()) {
        speller->doSpell();
        // After a wrong word the pass has already been ended by onWrongWord; this covers a text
        // that ran through without one.
        if (speller->isInSpell())
            speller->endSpell();
    }
    // Both registrations are undone after each check, so the shared speller keeps no pointer to
    // this object or its provider.
    speller->removeUIProvider(this);
    speller->setTextProvider(nullptr);
}

CSFrameData* CSStatusBarImpl::GetFrameData() const
{
    if (!m_owner || !m_owner->m_hWnd)
        return nullptr;
    // The bar's owner first: an in-place frame's bar sits in the container's frame and names
    // the in-place frame as its owner.
    HWND start = ::GetWindow(m_owner->m_hWnd, GW_OWNER);
    // Without an owner window, the owner object is tried if it isn't simply the parent. If no
    // frame data is found for it, the lookup falls through to the parent window.
    if (!start)
        if (CWnd* owner = m_owner->GetOwner(); owner && owner->m_hWnd != ::GetParent(m_owner->m_hWnd))
            if (CSFrameData* data = CSFrameData::FromWindow(owner->m_hWnd))
                return data;
    return CSFrameData::FromWindow(start ? start : ::GetParent(m_owner->m_hWnd));
}

CSSpreadView* CSStatusBarImpl::GetGridView() const
{
    const CSFrameData* data = GetFrameData();
    return data ? data->GetActiveGrid() : nullptr;
}

// The result tells whether the command is known; the pointer can't, since "none" gives TRUE with a
// null function. For an unknown command the function is left untouched.
BOOL CSStatusBarImpl::FunctionOfCommand(UINT id, const CCFunc*& function)
{
    for (int i = 0; i < kFunctionCommands; ++i)
        if (FunctionCommands()[i].id == id) {
            function = FunctionCommands()[i].function;
            return TRUE;
        }
    return FALSE;
}

std::u16string CSStatusBarImpl::FunctionBoxText() const
{
    CSSpreadView* grid = GetGridView();
    CSDoc* sheet = grid ? grid->GetActiveSheet() : nullptr;
    if (!m_function || !sheet)
        return {};
    int usedCol = 0, usedRow = 0;
    sheet->GetLastCell(usedCol, usedRow);
    CCFormulaList args;
    for (const CSRangeNodeView& node : grid->GetRangeList()) {
        const RECT r = CSGridView::Normalize(node.range);
        // The range is cut to the used area so that a whole selected column doesn't mean a walk
        // over empty rows: rows 0 to 5000 with last used row 9 become 0 to 9. The outer max keeps
        // the range valid when it starts beyond the used area: columns 5 to 8 with last used
        // column 2 become 5 to 5.
        const int right = std::max<int>(r.left, std::min<int>(r.right, usedCol));
        const int bottom = std::max<int>(r.top, std::min<int>(r.bottom, usedRow));
        args.Add(new CCRefFormula(new CCRegionRef(BYTE(r.left), WORD(r.top), BYTE(right), WORD(bottom)), 0));
    }
    if (args.GetCount() == 0)
        return {};
    // Each selected range is one argument of a single call, so a multiple selection gives one
    // combined result.
    const std::unique_ptr<CCFormula> formula(new CCOpFormula(m_function, std::move(args)));
    CCCellValue value;
    EvalFormula(*sheet->ctx(), value, formula.get());
    cells::CCWStream out;
    out << m_function->GetText() << u" = ";
    value.Print(*sheet->ctx(), out, 0);
    return out.str();
}

std::u16string CSStatusBarImpl::IndicatorText() const
{
    const CSFrameData* data = GetFrameData();
    if (!data)
        return {};
    CString text;
    // The mode texts are consecutive string resources: value 0 loads 10231 and value 2 loads
    // 10233.
    text.LoadString(IdsIndicatorFirst + data->m_gridValue1);
    return std::u16string(text.GetString());
}

// Returns the popup to show, which is a part of the loaded menu. The caller must destroy the
// loaded menu and not the popup, even when the result is null.
HMENU CSStatusBarImpl::LoadFunctionMenu(HMENU& loaded) const
{
    const LPCWSTR name = MAKEINTRESOURCEW(CSIDR_FUNCTION_MENU);
    loaded = ::LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name);
    HMENU popup = loaded ? ::GetSubMenu(loaded, 0) : nullptr;
    if (!popup)
        return nullptr;
    for (int i = 0; i < kFunctionCommands; ++i) {
        const FunctionCommand& c = FunctionCommands()[i];
        ::CheckMenuItem(popup, c.id, MF_BYCOMMAND | (c.function == m_function ? MF_CHECKED : MF_UNCHECKED));
    }
    return popup;
}

void CSStatusBarImpl::ToggleAutoRecognize()
{
    CSAppSettings& settings = CSAppSettings::Get();
    settings.autoRecognize = settings.autoRecognize ? 0 : 1;
    if (const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile()) {
        // The setting is stored first and the settings are then loaded again from the profile;
        // without a profile the switch lasts only in memory.
        profile->WriteProfileInt(u"Spelling", u"Auto Recognize", int(settings.autoRecognize));
        settings.Load(*profile);
    }
    ApplyAppSpellingSettings();
    // The open sheets are refreshed last, when the new setting is already in force.
    RefreshActiveSheets();
}

// Repeats the checks of UpdateSpellingPane when the menu opens, but through CheckTextSpelling,
// which yields the word without suggestions. Those offered in the menu are the ones onWrongWord
// stored last.
bool CSStatusBarImpl::FindActiveCellMisspelling()
{
    m_misspelt.clear();
    m_cellText.clear();
    CSSpreadView* grid = GetGridView();
    CSDoc* sheet = grid ? grid->GetActiveSheet() : nullptr;
    if (!sheet || !CSAppSettings::Get().autoRecognize)
        return false;
    const POINT a = grid->GetActiveCell();
    CSFormat shown;
    grid->GetDisplayFormat(a.x, a.y, shown);
    if (!shown.Record().IsSet(CSCF_SPELLMARK) || !(shown.Record().alignment & 0x20))
        return false;
    m_cellColumn = a.x;
    m_cellRow = a.y;
    m_cellText = sheet->GetCellDisplayText(a.x, a.y).substr(0, 1023);
    // A result of 0 means that a wrong word was found.
    return CheckTextSpelling(m_cellText.c_str(), &m_misspelt) == 0;
}

HMENU CSStatusBarImpl::LoadSpellingMenu(HMENU& loaded, bool mainBar)
{
    // Set before the first return, because the caller destroys whatever it finds here.
    loaded = nullptr;
    const CSAppSettings& settings = CSAppSettings::Get();
    if (settings.spellLanguage == -1)
        return nullptr;
    const LPCWSTR name = MAKEINTRESOURCEW(CSIDR_SPELLING_MENU);
    loaded = ::LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name);
    HMENU popup = loaded ? ::GetSubMenu(loaded, 0) : nullptr;
    if (!popup)
        return nullptr;
    // Without a grid there is no sheet to run the spelling dialog on, so its command is taken out.
    if (!GetGridView())
        ::DeleteMenu(popup, ID_S_TOOLS_SPELLING, MF_BYCOMMAND);
    // The slots of an earlier menu are emptied, so that a command can't pick up a word offered for
    // another cell.
    for (std::u16string& slot : m_slots)
        slot.clear();
    auto itemText = [](HMENU menu, int pos) {
        char16_t text[256] = {};
        ::GetMenuStringW(menu, UINT(pos), text, 256, MF_BYPOSITION);
        return std::u16string(text);
    };
    // Everything goes in at position 0, so the blocks are built from the bottom up. The finished
    // menu reads: suggestions, separator, the word's commands, separator, then the resource's own
    // items.
    if (settings.autoRecognize && FindActiveCellMisspelling()) {
        ::InsertMenuW(popup, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        // Each inserted at the top: the word's commands end up in reverse order.
        if (HMENU word = ::GetSubMenu(loaded, 1))
            for (int i = 0; i < ::GetMenuItemCount(word); ++i)
                ::InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING, ::GetMenuItemID(word, i), itemText(word, i).c_str());
        ::InsertMenuW(popup, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        HMENU offers = ::GetSubMenu(loaded, 2);
        if (offers && mainBar && settings.alwaysSuggest) {
            // Inserted at the top in reverse: the menu reads in the speller's order, and slot i
            // belongs to the command of the resource's item i + 1.
            const int n = std::min<int>({10, int(m_suggestions.size()), ::GetMenuItemCount(offers) - 1});
            for (int i = 0; i < n; ++i) {
                // With suggestions A, B, C the first round inserts C and fills slot 0, and the
                // last inserts A above the others and fills slot 2. Item 0 of the resource is the
                // greyed line used when no suggestions are offered, hence the count less one and
                // the i + 1.
                const std::u16string& text = m_suggestions[size_t(n - 1 - i)];
                ::InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING, ::GetMenuItemID(offers, i + 1), text.c_str());
                m_slots[i] = text;
            }
        } else if (offers && ::GetMenuItemCount(offers) > 0) {
            ::InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, ::GetMenuItemID(offers, 0),
                          itemText(offers, 0).c_str());
        }
    }
    ::CheckMenuItem(popup, ID_S_SPELL_AUTO_RECOGNIZE, MF_BYCOMMAND | (settings.autoRecognize ? MF_CHECKED : MF_UNCHECKED));
    return popup;
}

std::u16string CSStatusBarImpl::SuggestionSlotForTesting(int slot) const
{
    return slot >= 0 && slot < 10 ? m_slots[slot] : std::u16string();
}

void CSStatusBarImpl::ReplaceWithSuggestion(int slot)
{
    CSSpreadView* grid = GetGridView();
    CSDoc* sheet = grid ? grid->GetActiveSheet() : nullptr;
    if (!sheet || slot < 0 || slot >= 10 || m_misspelt.empty())
        return;
    std::u16string text = m_cellText;
    // In "teh cat" with "teh" misspelt and "the" in the slot, the cell gets "the cat". Only the
    // first occurrence is replaced, and text that no longer holds the word is left alone.
    const size_t at = text.find(m_misspelt);
    if (at == std::u16string::npos)
        return;
    text.replace(at, m_misspelt.size(), m_slots[slot]);
    sheet->SetCellText(m_cellColumn, m_cellRow, text);
}

void CSStatusBarImpl::AddWordToUserDictionary()
{
    if (CSAppSettings::Get().spellLanguage == -1 || m_misspelt.empty())
        return;
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    CSpeller* speller = app ? app->GetSpeller() : nullptr;
    if (!speller)
        return;
    SpellItem item;
    // The item only points into m_misspelt, which must not change until the call returns.
    item.text = m_misspelt.c_str();
    speller->addWordToUserDictionary(item);
    RefreshActiveSheets();
}

void CSStatusBarImpl::ForwardSpellingCommand()
{
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CFrameWnd* frame = main ? main->GetActiveFrame() : nullptr;
    // The cast lets the command through only to a sheet view; with another kind of view active
    // nothing is sent.
    auto* view = dynamic_cast<CSView*>(frame ? frame->GetActiveView() : nullptr);
    if (view && view->m_hWnd)
        view->SendMessage(WM_COMMAND, ID_S_TOOLS_SPELLING, 0);
}

// ---- the main frame's bar ----

void ShowZoomInStatusBar(CFrameWnd* frame, int zoom)
{
    CWnd* bar = frame ? frame->GetMessageBar() : nullptr;
    auto* status = dynamic_cast<CXTPStatusBar*>(bar);
    if (!status)
        return;
    // The slider and the percentage are looked up separately, so a bar that has only one of them
    // still shows the zoom.
    if (auto* slider = dynamic_cast<CXTPStatusBarSliderPane*>(status->FindPane(ID_ZOOM_SLIDER_PANE)))
        slider->SetPos(zoom);
    if (CXTPStatusBarPane* text = status->FindPane(ID_S_ZOOM_SLIDER)) {
        CString format, shown;
        // The built-in format stands in when the resource is missing or empty; a zoom of 150 then
        // reads "150%".
        if (!format.LoadString(kZoomFormatString) || format.IsEmpty())
            format = u"%d%%";
        shown.Format(format.GetString(), zoom);
        text->SetText(shown);
    }
}

BEGIN_MESSAGE_MAP(CSStatusBar, CXProgressStatusBar)
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CSStatusBar::CSStatusBar() : m_impl(this) {}
CSStatusBar::~CSStatusBar() = default;

BOOL CSStatusBar::CreateSheetBar(CFrameWnd* parent)
{
    if (!Create(parent, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
        return FALSE;
    // The order fixes the pane indexes used by the SetPaneInfo calls below: the separator is 0,
    // spelling 1, function box 2 and mode 3.
    static const UINT indicators[] = {ID_SEPARATOR, ID_S_INDICATOR_SPELLING, ID_S_INDICATOR_FUNCBOX,
                                      ID_S_INDICATOR_MODE};
    SetIndicators(indicators, 4);
    SetOwner(parent);
    SetPaneInfo(1, ID_S_INDICATOR_SPELLING, 0, 90);
    SetPaneInfo(2, ID_S_INDICATOR_FUNCBOX, 0, 180);
    SetPaneInfo(3, ID_S_INDICATOR_MODE, 0, 80);
    // The flag is read here, so it has to be set before the bar is created.
    if (m_mainBar) {
        // The zoom percentage (a click opens the zoom dialog) and the toolkit's slider, which
        // tells the active sheet view where it was moved.
        CXTPStatusBarPane* percent = AddIndicator(ID_S_ZOOM_SLIDER);
        percent->SetText(u"100%");
        percent->SetBestFit(TRUE);
        percent->SetButton(TRUE);
        auto* slider = new CXTPStatusBarSliderPane;
        slider->SetRange(25, 400);
        slider->SetPos(100);
        AddIndicator(slider, ID_ZOOM_SLIDER_PANE);
    }
    return TRUE;
}

void CSStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CXProgressStatusBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    // Runs before the table below is built, because that table reads the misspelt word this check
    // finds.
    m_impl.UpdateSpellingPane();
    const struct {
        UINT id;
        std::u16string text;
    } panes[] = {{ID_S_INDICATOR_FUNCBOX, m_impl.FunctionBoxText()},
                 {ID_S_INDICATOR_SPELLING, m_impl.GetMisspeltWord()},
                 {ID_S_INDICATOR_MODE, m_impl.IndicatorText()}};
    // A text is set only when it differs, as this runs again and again while the program is idle
    // and each change repaints the pane. An identifier without a pane gives a negative index and
    // is skipped.
    for (const auto& p : panes)
        if (const int index = CommandToIndex(p.id); index >= 0 && GetPaneText(index) != CString(p.text.c_str()))
            SetPaneText(index, p.text.c_str());
}

BOOL CSStatusBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const CCFunc* function = nullptr;
    // With handler information asked for, the caller only wants to know who would handle the
    // command, so nothing may be carried out and the base class answers.
    if (!pHandlerInfo && CSStatusBarImpl::FunctionOfCommand(nID, function)) {
        if (nCode == CN_COMMAND) {
            m_impl.SetFunction(function);
            return TRUE;
        }
        if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            ui->Enable(TRUE);
            // Comparing the pointers also checks "none", where both are null.
            ui->SetCheck(function == m_impl.GetFunction() ? 1 : 0);
            return TRUE;
        }
    }
    if (!pHandlerInfo && nID == ID_S_SPELL_AUTO_RECOGNIZE) {
        if (nCode == CN_COMMAND) {
            m_impl.ToggleAutoRecognize();
            return TRUE;
        }
        if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            ui->Enable(TRUE);
            ui->SetCheck(CSAppSettings::Get().autoRecognize ? 1 : 0);
            return TRUE;
        }
    }
    if (!pHandlerInfo && nCode == CN_COMMAND) {
        // The ten suggestion commands have consecutive identifiers, so the distance from the first
        // one is the slot number.
        if (nID >= ID_S_SPELL_SUGGESTION_0 && nID < ID_S_SPELL_SUGGESTION_0 + 10) {
            m_impl.ReplaceWithSuggestion(int(nID - ID_S_SPELL_SUGGESTION_0));
            return TRUE;
        }
        if (nID == ID_S_SPELL_ADD_WORD) {
            m_impl.AddWordToUserDictionary();
            return TRUE;
        }
        if (nID == ID_S_TOOLS_SPELLING) {
            CSStatusBarImpl::ForwardSpellingCommand();
            return TRUE;
        }
    }
    return CXProgressStatusBar::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CSStatusBar::OnRButtonDown(UINT nFlags, CPoint point)
{
    auto inside = [&](UINT id) {
        // The box stays empty when the bar has no such pane, and no point lies inside an empty
        // rectangle.
        RECT box{};
        if (const int index = CommandToIndex(id); index >= 0)
            GetItemRect(index, &box);
        return ::PtInRect(&box, point) != FALSE;
    };
    HMENU loaded = nullptr, popup = nullptr;
    if (inside(ID_S_INDICATOR_FUNCBOX))
        popup = m_impl.LoadFunctionMenu(loaded);
    else if (inside(ID_S_INDICATOR_SPELLING))
        popup = m_impl.LoadSpellingMenu(loaded, m_mainBar);
    if (popup) {
        // The menu is placed in screen coordinates, while the click came in the bar's own. The
        // chosen command is posted to this window and handled after the menu is gone, which is why
        // the suggestions are kept in slots.
        POINT screen = point;
        ClientToScreen(&screen);
        ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
    }
    // Frees the popup as well, and also covers a menu that was loaded but had no popup to show.
    if (loaded)
        ::DestroyMenu(loaded);
    CXProgressStatusBar::OnRButtonDown(nFlags, point);
}
