/*
 * Shows the state of a spelling or grammar session and turns clicks into calls on the speller or
 * grammarer. Each pane window holds one task panel with a single group 0, whose items are made
 * once and then only shown, hidden or given new text. The session calls in through the provider
 * methods to begin, report a finding and end; a click arrives as a panel notification, reaches
 * onClick, acts on the finding kept from the last report and asks the session to go on. The list
 * and combo boxes are pane members hosted in panel items, so they must be created before the items
 * are.
 */
#include "libs/qvcore/panes/SpellPanes.h"

#include "libs/qvcore/app/QVApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/look/PaintManager.h"

// The colour request and the selection change normally go to the combo box's parent, here the
// panel; reflection brings them back to the combo box, which handles both itself.
BEGIN_MESSAGE_MAP(CLangComboBox, CComboBox)
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT(CBN_SELCHANGE, &CLangComboBox::OnSelChange)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CQVSpellPane, COrvantaPaneBase)
    ON_WM_SIZE()
    ON_MESSAGE(XTPWM_TASKPANEL_NOTIFY, &CQVSpellPane::OnTaskPanelNotify)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CQVGrammarPane, COrvantaPaneBase)
    ON_WM_SIZE()
    ON_MESSAGE(XTPWM_TASKPANEL_NOTIFY, &CQVGrammarPane::OnTaskPanelNotify)
END_MESSAGE_MAP()

namespace {

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The id is set afterwards because AddTextItem takes only the text; FindItem depends on it.
CXTPTaskPanelGroupItem* Text(CXTPTaskPanelGroup* group, UINT id, const CString& text, bool bold, bool visible)
{
    CXTPTaskPanelGroupItem* item = group->AddTextItem(text);
    item->SetID(id);
    item->SetBold(bold);
    item->SetVisible(visible);
    return item;
}

CXTPTaskPanelGroupItem* Link(CXTPTaskPanelGroup* group, UINT id, const CString& text, bool visible)
{
    CXTPTaskPanelGroupItem* item = group->AddLinkItem(id);
    item->SetCaption(text);
    item->SetVisible(visible);
    return item;
}

// The control's window must already exist, since the item is made from its handle. The id belongs
// to the item and need not match the control's own window id.
CXTPTaskPanelGroupItem* Control(CXTPTaskPanelGroup* group, UINT id, CWnd& control, bool visible)
{
    CXTPTaskPanelGroupItem* item = group->AddControlItem(control.GetSafeHwnd());
    item->SetID(id);
    item->SetVisible(visible);
    return item;
}

BOOL CreatePaneWindow(CWnd* pane, UINT caption, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    return pane->CreateEx(0, cls, Res(caption), dwStyle, rect, pParent, nID);
}

// The pane's first WM_SIZE can come before the panel is created, hence the test. SWP_NOMOVE makes
// the zero position count for nothing.
void ResizePanel(CWnd& panel, int cx, int cy)
{
    if (panel.GetSafeHwnd() != nullptr)
        ::SetWindowPos(panel.GetSafeHwnd(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}

// Empty when there is no window or no selection. An empty entry gives the same result, so callers
// test the selection themselves.
std::u16string SelectedText(CListBox& list)
{
    const int sel = list.GetSafeHwnd() ? list.GetCurSel() : -1;
    if (sel < 0)
        return {};
    CString text;
    list.GetText(sel, text);
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

} // namespace

// ---- language combo box ----

HBRUSH CLangComboBox::CtlColor(CDC* pDC, UINT)
{
    COLORREF colour = ::GetSysColor(COLOR_WINDOW);
    if (m_pItem != nullptr && m_pItem->GetTaskPanel() != nullptr) {
        CXTPTaskPanelGroup* group = m_pItem->GetParentGroup();
        const BOOL special = group != nullptr && group->IsSpecialGroup();
        colour = m_pItem->GetTaskPanel()->GetPaintManager()->GetGroupColors(special)->clrClient;
    }
    // The brush is made again only when the colour has changed, for example after a change of
    // theme.
    if (m_brush.GetSafeHandle() == nullptr || colour != m_brushColor) {
        m_brush.DeleteObject();
        m_brush.CreateSolidBrush(colour);
        m_brushColor = colour;
    }
    if (pDC != nullptr)
        ::SetBkMode(pDC->GetSafeHdc(), TRANSPARENT);
    return HBRUSH(m_brush.GetSafeHandle());
}

void CLangComboBox::OnSelChange()
{
    const int sel = GetCurSel();
    if (sel < 0 || m_pOwnerWnd == nullptr || m_pOwnerWnd->GetSafeHwnd() == nullptr)
        return;
    int language = int(GetItemData(sel));
    // lParam is the address of the local number, not the number itself. That holds only because
    // SendMessage waits for the handler; a posted message would find the variable gone.
    m_pOwnerWnd->SendMessage(2048, 0, LPARAM(&language));
}

// ---- spelling pane ----

CQVSpellPane::CQVSpellPane(CSpeller* speller, bool applicationSpeller)
{
    if (speller == nullptr && applicationSpeller) {
        if (auto* app = dynamic_cast<CQVApp*>(AfxGetApp()))
            speller = app->GetSpeller();
    }
    // Only stores the pointer here, as there is no earlier speller to end; registration is the
    // separate step below.
    setSpeller(speller);
    if (m_pSpeller != nullptr)
        m_pSpeller->addUIProvider(this);
}

CQVSpellPane::~CQVSpellPane()
{
    // Unregistered first, so that the speller no longer holds this provider while its window goes.
    if (m_pSpeller != nullptr)
        m_pSpeller->removeUIProvider(this);
    if (m_hWnd != nullptr)
        DestroyWindow();
}

int CQVSpellPane::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    if (!CreatePaneWindow(this, 23378, dwStyle, rect, pParent, nID))
        return 0;
    // Must be set before Fill, which hands it to the language combo box.
    m_pOwnerWnd = pParent;
    CRect client;
    GetClientRect(&client);
    if (m_panel.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this, 0))
        Fill();
    return 1;
}

// Makes all items at once. Those of a session start hidden, while the language and the two links
// start visible, the same division that showSpellItems switches.
void CQVSpellPane::Fill()
{
    CXTPTaskPanelGroup* group = m_panel.AddGroup(0);
    group->SetCaption(Res(23315));
    // A stock font, so nobody has to delete it.
    const HGDIOBJ font = ::GetStockObject(DEFAULT_GUI_FONT);
    m_suggestions.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, CRect(0, 0, 100, 250), &m_panel, ItemSuggestions);
    m_languages.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 100, 18), &m_panel,
                       ItemLanguage);
    m_suggestions.SendMessage(WM_SETFONT, WPARAM(font), 0);
    m_languages.SendMessage(WM_SETFONT, WPARAM(font), 0);

    Text(group, ItemWordCaption, Res(23315) + u":", true, false);
    Text(group, ItemWord, u"", false, false);
    Text(group, ItemMessageCaption, Res(23316), true, false);
    Text(group, ItemMessage, u"", false, false);
    Text(group, ItemSuggestionsCaption, Res(23301), true, false);
    Control(group, ItemSuggestions, m_suggestions, false);
    Text(group, ItemActionsCaption, Res(23302), true, false);
    Link(group, ItemIgnore, Res(23303), false);
    Link(group, ItemIgnoreAll, Res(23317), false);
    Link(group, ItemChange, Res(23304), false);
    Link(group, ItemChangeAll, Res(23318), false);
    Link(group, ItemAdd, Res(23319), false);
    Link(group, ItemDelete, Res(23305), false);
    Link(group, ItemEnd, Res(23320), false);
    Text(group, ItemLanguageCaption, Res(23306), true, true);
    // The combo box needs its item to find the group whose colour it takes in CtlColor.
    m_languages.SetHostItem(Control(group, ItemLanguage, m_languages, true));
    Link(group, ItemLink1, Res(23321), true);
    Link(group, ItemLink2, Res(23322), true);
    m_languages.SetOwnerWnd(m_pOwnerWnd);
    // Needs the combo box window, so it comes after the Create calls above.
    initSpellLanguagesCombo();
    m_panel.Reposition();
}

// A language's number is its index in the speller's list. Unnamed languages are left out, so rows
// and numbers can differ: from "", "A", "", "B" come rows 0 and 1 with data 1 and 3. Code reading
// the selection must therefore use the item data, never the row.
void CQVSpellPane::initSpellLanguagesCombo()
{
    if (m_languages.GetSafeHwnd() == nullptr || m_pSpeller == nullptr)
        return;
    m_languages.ResetContent();
    const std::vector<std::u16string> names = m_pSpeller->enumSpellLanguages();
    const int current = int(m_pSpeller->getSpellLanguage());
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            continue;
        const int at = m_languages.AddString(names[i].c_str());
        m_languages.SetItemData(at, DWORD_PTR(i));
        if (int(i) == current)
            m_languages.SetCurSel(at);
    }
}

// Null until the panel exists, so the provider methods can be called on a pane without a window;
// callers test the result.
CXTPTaskPanelGroupItem* CQVSpellPane::FindItem(UINT id)
{
    CXTPTaskPanelGroup* group = m_panel.GetSafeHwnd() ? m_panel.FindGroup(0) : nullptr;
    return group ? group->FindItem(id) : nullptr;
}

// A session on the previous speller is ended while the pointer still refers to it. Setting the
// same speller again leaves its session running, and null detaches the pane.
void CQVSpellPane::setSpeller(CSpeller* speller)
{
    if (m_pSpeller != nullptr && m_pSpeller != speller)
        m_pSpeller->endSpell();
    m_pSpeller = speller;
}

// The two sets are exact opposites: true shows the finding and its actions, false the language and
// the links.
void CQVSpellPane::showSpellItems(bool show)
{
    for (UINT id : {ItemWordCaption, ItemWord, ItemMessageCaption, ItemMessage, ItemSuggestionsCaption,
                    ItemSuggestions, ItemActionsCaption, ItemIgnore, ItemIgnoreAll, ItemChange, ItemChangeAll, ItemAdd,
                    ItemDelete, ItemEnd})
        if (CXTPTaskPanelGroupItem* item = FindItem(id))
            item->SetVisible(show);
    for (UINT id : {ItemLanguageCaption, ItemLanguage, ItemLink1, ItemLink2})
        if (CXTPTaskPanelGroupItem* item = FindItem(id))
            item->SetVisible(!show);
    if (m_panel.GetSafeHwnd() != nullptr)
        m_panel.Reposition();
}

void CQVSpellPane::beginSpell() { showSpellItems(true); }

// Also empties the word, the message and the suggestions, so the next session does not open with
// the last finding.
void CQVSpellPane::endSpell()
{
    showSpellItems(false);
    for (UINT id : {ItemWord, ItemMessage})
        if (CXTPTaskPanelGroupItem* item = FindItem(id))
            item->SetCaption(u"");
    if (m_suggestions.GetSafeHwnd() != nullptr)
        m_suggestions.ResetContent();
}

void CQVSpellPane::onWrongWord(const SpellItem& item, const SpellResult& result)
{
    // The word is copied because a later click still needs it, when the caller's text may be gone.
    m_word = item.text ? item.text : u"";
    // Points into m_word, so it must be built again after every change of that string.
    m_item = SpellItem{m_word.c_str(), item.language};
    if (CXTPTaskPanelGroupItem* word = FindItem(ItemWord))
        word->SetCaption(m_word.c_str());
    static const UINT messages[] = {23323, 23324, 23325, 23326};
    // Kinds 0 to 3 pick 23323 to 23326, so kind 2 gives 23325; other values get the general
    // message 23327.
    const UINT message = result.kind >= 0 && result.kind < 4 ? messages[result.kind] : 23327;
    if (CXTPTaskPanelGroupItem* text = FindItem(ItemMessage))
        text->SetCaption(Res(message));
    if (m_suggestions.GetSafeHwnd() != nullptr) {
        m_suggestions.ResetContent();
        for (const std::u16string& suggestion : result.suggestions)
            m_suggestions.AddString(suggestion.c_str());
        if (m_suggestions.GetCount() > 0)
            m_suggestions.SetCurSel(0);
    }
    if (m_panel.GetSafeHwnd() != nullptr)
        m_panel.Reposition();
}

void CQVSpellPane::notify(CXTPMDIFrameWnd*, int code, void* param)
{
    if (code == PaneNotifyTheme) {
        m_panel.SetTheme(XTPPaintTheme(INT_PTR(param)));
    } else if (code == PaneNotifySpelling && m_pSpeller != nullptr && m_languages.GetSafeHwnd() != nullptr) {
        const int current = int(m_pSpeller->getSpellLanguage());
        int found = -1;
        for (int i = 0; i < m_languages.GetCount() && found < 0; ++i)
            if (int(m_languages.GetItemData(i)) == current)
                found = i;
        if (m_pSpeller->isInSpell())
            m_pSpeller->endSpell();
        m_languages.SetCurSel(found);
    }
}

void CQVSpellPane::onClick(CXTPTaskPanelItem* item)
{
    if (item == nullptr)
        return;
    const UINT id = item->GetID();
    // SendMessage, so the owner has handled the command before the click returns.
    auto send = [&](UINT command) {
        if (m_pOwnerWnd != nullptr && m_pOwnerWnd->GetSafeHwnd() != nullptr)
            m_pOwnerWnd->SendMessage(WM_COMMAND, command, 0);
    };
    switch (id) {
    case ItemIgnore:
    case ItemIgnoreAll:
    // These three act on the reported word in m_item, not on the selected suggestion.
    case ItemAdd:
        if (m_pSpeller == nullptr)
            return;
        if (id == ItemIgnore)
            m_pSpeller->ignore(m_item);
        else if (id == ItemIgnoreAll)
            m_pSpeller->ignoreAll(m_item);
        else
            m_pSpeller->addWordToUserDictionary(m_item);
        // Carries the session on after the action; without it the pane would stay on the word just
        // dealt with.
        m_pSpeller->doSpell();
        return;
    case ItemLink1:
        send(42055);
        return;
    case ItemLink2:
        send(43200);
        return;
    case ItemEnd:
        if (m_pSpeller != nullptr)
            m_pSpeller->endSpell();
        return;
    case ItemChange:
    case ItemChangeAll:
    case ItemDelete: {
        // Kept in a member because the SpellItem below holds only a pointer to the text; a local
        // string would be gone once this method returns.
        m_chosen = SelectedText(m_suggestions);
        if (m_pSpeller == nullptr || m_suggestions.GetSafeHwnd() == nullptr || m_suggestions.GetCurSel() < 0)
            return;
        const int sel = m_languages.GetSafeHwnd() ? m_languages.GetCurSel() : -1;
        // The language comes from the combo box, not from the reported word; with nothing selected
        // it is langPrimary.
        const ELanguage language = sel >= 0 ? ELanguage(m_languages.GetItemData(sel)) : langPrimary;
        const SpellItem chosen{m_chosen.c_str(), language};
        if (id == ItemChange)
            m_pSpeller->change(chosen);
        else if (id == ItemChangeAll)
            m_pSpeller->changeAll(chosen);
        else
            m_pSpeller->del(chosen);
        m_pSpeller->doSpell();
        return;
    }
    default:
        return;
    }
}

void CQVSpellPane::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    ResizePanel(m_panel, cx, cy);
}

LRESULT CQVSpellPane::OnTaskPanelNotify(WPARAM wParam, LPARAM lParam)
{
    // For a click, lParam is the clicked item; other notifications are ignored.
    if (wParam == XTP_TPN_CLICK && lParam != 0)
        onClick(reinterpret_cast<CXTPTaskPanelItem*>(lParam));
    return 1;
}

// ---- grammar pane ----

CQVGrammarPane::~CQVGrammarPane()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

int CQVGrammarPane::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    if (!CreatePaneWindow(this, 23379, dwStyle, rect, pParent, nID))
        return 0;
    CRect client;
    GetClientRect(&client);
    // The pane window exists at this point, so the result is 1 even without a panel, and the items
    // are left out.
    if (!m_panel.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this, 0))
        return 1;
    // The font below comes from the paint manager, so one is set up first if there is none yet.
    // The font stays the manager's and is not deleted here.
    if (!XTPPaintManagerExists())
        CXTPPaintManager::SetTheme(0);
    const HFONT font = XTPPaintManager()->GetRegularFont();
    m_suggestions.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, CRect(0, 0, 100, 250), &m_panel, ItemSuggestions);
    m_combo.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWN, CRect(0, 0, 100, 18), &m_panel, 0);
    m_suggestions.SendMessage(WM_SETFONT, WPARAM(font), 0);
    m_combo.SendMessage(WM_SETFONT, WPARAM(font), 0);

    CXTPTaskPanelGroup* group = m_panel.AddGroup(0);
    group->SetCaption(Res(23300));
    Text(group, ItemCaption, Res(23300) + u":", true, false);
    Text(group, ItemError, u"", false, false);
    Text(group, ItemSuggestionsCaption, Res(23301), true, false);
    Control(group, ItemSuggestions, m_suggestions, false);
    Text(group, ItemActionsCaption, Res(23302), true, false);
    Link(group, ItemIgnore, Res(23303), false);
    Link(group, ItemReplace, Res(23304), false);
    Link(group, ItemThird, Res(23305), false);
    Text(group, ItemLanguageCaption, Res(23306), true, true);
    Control(group, ItemCombo, m_combo, true);
    Link(group, ItemCheck, Res(23307), true);
    Link(group, ItemEnd, Res(23308), false);
    Link(group, ItemLink, Res(23309), true);
    m_panel.Reposition();
    return 1;
}

CXTPTaskPanelGroupItem* CQVGrammarPane::FindItem(UINT id)
{
    CXTPTaskPanelGroup* group = m_panel.GetSafeHwnd() ? m_panel.FindGroup(0) : nullptr;
    return group ? group->FindItem(id) : nullptr;
}

// Ids without an item are skipped, and the panel is laid out once after the whole batch.
void CQVGrammarPane::Show(std::initializer_list<UINT> ids, bool show)
{
    for (UINT id : ids)
        if (CXTPTaskPanelGroupItem* item = FindItem(id))
            item->SetVisible(show);
    if (m_panel.GetSafeHwnd() != nullptr)
        m_panel.Reposition();
}

bool CQVGrammarPane::onBeginCheck()
{
    // Every item id of the pane except 8, ItemCheck, which the next call handles the other way
    // round. A new item must be added here and in onEndCheck.
    Show({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13}, true);
    Show({ItemCheck}, false);
    return true;
}

bool CQVGrammarPane::onEndCheck()
{
    Show({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13}, false);
    Show({ItemCheck}, true);
    return true;
}

// Keeps the item and its errors for onReplace and shows the first error. The old suggestions go
// before the empty test, so none of an earlier report can still be chosen.
void CQVGrammarPane::onGrammarErrors(GrammarItemBase* item, const GrammarErrors& errors)
{
    m_errors.set(errors);
    m_pItem = item;
    m_nCurrent = 0;
    if (m_suggestions.GetSafeHwnd() != nullptr)
        m_suggestions.ResetContent();
    // An empty list has no current error: nothing is shown (and replace does nothing).
    if (m_errors.errors().empty() || item == nullptr)
        return;
    const GrammarError& error = m_errors.errors()[size_t(m_nCurrent)];
    const std::u16string text = item->getText();
    std::u16string shown;
    // Cuts the faulty part out of the text: offset 3 and length 2 in "He go home" give "go". An
    // offset outside the text shows nothing, and a length past the end is cut off by substr.
    if (error.offset >= 0 && size_t(error.offset) <= text.size())
        shown = text.substr(size_t(error.offset), error.length > 0 ? size_t(error.length) : 0);
    if (CXTPTaskPanelGroupItem* errorItem = FindItem(ItemError))
        errorItem->SetCaption(shown.c_str());
    if (m_suggestions.GetSafeHwnd() != nullptr)
        for (const std::u16string& suggestion : error.suggestions)
            m_suggestions.AddString(suggestion.c_str());
}

void CQVGrammarPane::onReplace()
{
    const std::u16string chosen = SelectedText(m_suggestions);
    if (m_pGrammarer == nullptr || m_errors.errors().empty() || m_suggestions.GetSafeHwnd() == nullptr ||
        m_suggestions.GetCurSel() < 0)
        return;
    // Index m_nCurrent is valid here: each report sets it to 0, and an empty list has returned
    // above.
    m_pGrammarer->replace(m_pItem, m_errors.errors()[size_t(m_nCurrent)], chosen);
}

void CQVGrammarPane::onClick(CXTPTaskPanelItem* item)
{
    if (item == nullptr || m_pGrammarer == nullptr)
        return;
    switch (item->GetID()) {
    case ItemIgnore:
        onIgnore();
        break;
    case ItemReplace:
        onReplace();
        break;
    case ItemThird:
        onThirdAction();
        break;
    case ItemEnd:
        m_pGrammarer->end();
        return;
    // ItemCheck has no case of its own: it lands here, and the doCheck below is its whole action.
    default:
        break;
    }
    // Runs after ignore, replace and the third action to carry the check on; ItemEnd has returned
    // before this, so an ended check is not started again.
    m_pGrammarer->doCheck();
}

void CQVGrammarPane::notify(CXTPMDIFrameWnd*, int code, void* param)
{
    // The only notification this pane acts on; the theme number is in the pointer value itself.
    if (code == PaneNotifyTheme)
        m_panel.SetTheme(XTPPaintTheme(INT_PTR(param)));
}

void CQVGrammarPane::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    ResizePanel(m_panel, cx, cy);
}

LRESULT CQVGrammarPane::OnTaskPanelNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam == XTP_TPN_CLICK && lParam != 0)
        onClick(reinterpret_cast<CXTPTaskPanelItem*>(lParam));
    return 1;
}
