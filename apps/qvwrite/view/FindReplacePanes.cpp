/*
 * Runs the find and replace panes: fields, options and criteria on a task panel, turned into
 * searches and edits of the active view's text. Panel clicks arrive in OnTaskPanelNotify and menu
 * choices in OnCommand. FindNext copies the controls into m_state and hands it to
 * FindNextInDocument; Replace edits the selected match and then calls FindNext again.
 * CWReplacePane reuses the base pane's criteria code by overriding its accessors, with
 * m_bFindFieldIsTarget choosing the side they act on. The histories and the last find text are
 * function statics, so they outlive a pane.
 */
#include "apps/qvwrite/view/FindReplacePanes.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/FindReplace.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/fields/DocRegText.h"
#include "apps/qvwrite/fields/TextExpression.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "libs/qvcore/textfind/SpecialCharDictionary.h"
#include "libs/qvcore/textfind/TextFinder.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/user/Menu.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/XTPDefines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>

namespace {

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

HFONT GuiFont() { return HFONT(::GetStockObject(DEFAULT_GUI_FONT)); }

// CB_SETEDITSEL and CB_GETEDITSEL.
constexpr UINT kComboSetEditSel = 0x0142;
constexpr UINT kComboGetEditSel = 0x0140;

// Spaces and control characters fail this test, so onActivate does not take a selection of several
// words or one with a paragraph break as the search text.
bool IsPlainChar(char16_t c)
{
    const auto w = wint_t(c);
    return std::iswalnum(w) || std::iswpunct(w);
}

// Folds units below 0x80 only; others are compared as they are.
char16_t Fold(char16_t c) { return c < 0x80 ? char16_t(std::towlower(wint_t(c))) : c; }

bool SameText(std::u16string_view a, std::u16string_view b, bool matchCase)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (matchCase ? a[i] != b[i] : Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

// What the font criterion sets in a character format: the chosen face (its character set
// reset), colour and size, and always the four effects.
void ApplyFontCriterion(GFontStyle& format, const textFRG::CFontFormat& f)
{
    // The old face's character set would not suit the new face: it is found again for it.
    if (f.IsTextFontSelected()) {
        format.SetFaceName(f.GetFontName());
        format.SetCharSet(DEFAULT_CHARSET);
    }
    if (f.IsColorSet())
        format.SetColor(f.GetColor());
    // The fraction is cut before the 1 counts: size 10 gives 1 + 35 = 36, and size 11 gives 1 + 38
    // = 39.
    if (f.IsSizeSet())
        format.SetSize(1 + INT(3.5 * f.GetSize()));
    // The effects are written even when they are off, so a criterion without bold takes bold away
    // from the text it is applied to.
    format.SetEffect(1, f.IsBold());
    format.SetEffect(2, f.IsItalic());
    format.SetEffect(8, f.IsStrikeOut());
    format.SetEffect(4, f.IsUnderline());
    // A format with no underline kind yet (-1) gets kind 0; one that has a kind keeps it.
    if (f.IsUnderline() && format.m_nUnderlineKind == -1)
        format.m_nUnderlineKind = 0;
    format.DropFonts();
}

std::u16string ResText(UINT id)
{
    CString text;
    text.LoadString(id);
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

void ShowInView(CWView* view)
{
    if (view) {
        view->AfterEdit(view->GetPageCount());
        view->UpdateCaret(TRUE);
    }
}

} // namespace

std::vector<std::u16string>& PaneFindHistory()
{
    static std::vector<std::u16string> history;
    return history;
}

std::vector<std::u16string>& PaneReplaceHistory()
{
    static std::vector<std::u16string> history;
    return history;
}

// onDeactivate writes this text and onActivate reads it, so what was typed in one pane is offered
// when another comes up.
std::u16string& PaneLastFindText()
{
    static std::u16string text;
    return text;
}

// Gives false when the main window is not a CQVMDIFrame, when it has no panes manager of the
// expected class, or when no pane of the wanted kind is in its list.
bool ShowFindReplacePane(bool replace)
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    auto* manager = frame ? dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager()) : nullptr;
    if (!manager)
        return false;
    for (COrvantaPaneBase* pane : manager->GetPanes())
        if (replace ? dynamic_cast<CWReplacePane*>(pane) != nullptr : dynamic_cast<CWFindPane*>(pane) != nullptr)
            return manager->activatePane(pane);
    return false;
}

void ResetFrameSearch()
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    auto* manager = frame ? dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager()) : nullptr;
    if (!manager)
        return;
    for (COrvantaPaneBase* pane : manager->GetPanes())
        if (auto* search = dynamic_cast<CWFindReplaceBasePane*>(pane)) {
            search->ResetSearch();
            return;
        }
}

// ---- the fields' text boxes ----

LRESULT CWFndRlpEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Enter and Tab are swallowed here and never reach the combo box. Enter searches from the
    // replace field too; it does not replace.
    if (message == WM_CHAR && wParam == VK_RETURN) {
        if (m_pPane)
            m_pPane->FindNext();
        return 0;
    }
    if (message == WM_CHAR && wParam == VK_TAB) {
        if (m_pPane)
            m_pPane->FocusSecondField();
        return 0;
    }
    if (message == WM_KILLFOCUS && m_pPane) {
        // The reply packs the start in the low word and the end in the high word: 0x00050003 is a
        // selection from 3 to 5. It is saved as the focus goes, because InsertSpecialChar runs
        // after the user has left the field for a menu.
        const auto sel = DWORD(CComboBox::WindowProc(kComboGetEditSel, 0, 0));
        m_pPane->m_nSavedSelStart = LOWORD(sel);
        m_pPane->m_nSavedSelEnd = HIWORD(sel);
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

// ---- the panel's buttons ----

CWFindReplaceBasePane::CWPaneButton::CWPaneButton() : m_colour(::GetSysColor(COLOR_WINDOW))
{
    m_brush.CreateSolidBrush(m_colour);
}

CWFindReplaceBasePane::CWPaneButton::~CWPaneButton() = default;

void CWFindReplaceBasePane::CWPaneButton::SetColour(COLORREF colour)
{
    // The brush is rebuilt with the colour so that the two agree. The button owns the brush: the
    // colour messages below hand out its handle without giving it away, so it must live as long as
    // the button can be painted.
    m_colour = colour;
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(colour);
}

LRESULT CWFindReplaceBasePane::CWPaneButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // These are the parent's colour messages sent back to the button, with its DC in wParam. The
    // text background and the returned brush need the same colour, or the label would stand in a
    // box of another shade.
    if (message == WM_REFLECT_BASE + WM_CTLCOLORBTN || message == WM_REFLECT_BASE + WM_CTLCOLORSTATIC) {
        ::SetBkColor(HDC(wParam), m_colour);
        return LRESULT(m_brush.GetSafeHandle());
    }
    return CButton::WindowProc(message, wParam, lParam);
}

// ---- the base pane ----

BEGIN_MESSAGE_MAP(CWFindReplaceBasePane, COrvantaPaneBase)
    ON_WM_SIZE()
    ON_MESSAGE(XTPWM_TASKPANEL_NOTIFY, &CWFindReplaceBasePane::OnTaskPanelNotify)
END_MESSAGE_MAP()

CWFindReplaceBasePane::CWFindReplaceBasePane() { m_findField.m_pPane = this; }

CWFindReplaceBasePane::~CWFindReplaceBasePane()
{
    // The panel is a child of the pane's window, so it is taken down first, while its parent still
    // exists.
    if (m_panel.GetSafeHwnd() != nullptr)
        m_panel.DestroyWindow();
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CWFindReplaceBasePane::Create(CWnd* pParent)
{
    const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    if (!CWnd::CreateEx(0, cls, Res(15075), WS_CHILD, CRect(0, 0, 200, 400), pParent, 0))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    // Both calls below are virtual, so a replace pane adds its own group and field here. If the
    // panel cannot be made, the pane stays empty but still reports success; later code therefore
    // tests the fields' handles before using them.
    if (m_panel.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this, 0)) {
        CreateContent();
        InitFields();
    }
    return TRUE;
}

CString CWFindReplaceBasePane::getName() { return Res(15073); }

void CWFindReplaceBasePane::notify(CXTPMDIFrameWnd*, int code, void* param)
{
    // The theme number travels in the pointer's own value; nothing is dereferenced.
    if (code == PaneNotifyTheme && m_panel.GetSafeHwnd())
        m_panel.SetTheme(XTPPaintTheme(INT_PTR(param)));
}

// Asked afresh at each use, as the active view can change while the pane stays open. Callers must
// expect null when there is no view.
CTextBody* CWFindReplaceBasePane::ActiveBody() const
{
    CWView* view = GetActiveWView();
    return view ? view->GetCaretBody() : nullptr;
}

// A field without a window reads as empty, which FindNext takes as nothing to search for.
std::u16string CWFindReplaceBasePane::TextOf(CComboBox& combo)
{
    CString text;
    if (combo.m_hWnd)
        combo.GetWindowText(text);
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

// A button without a window counts as unchecked. With neither Down nor Up checked, the search
// direction therefore comes out as All.
bool CWFindReplaceBasePane::IsChecked(UINT id)
{
    CWPaneButton& b = Button(id);
    return b.m_hWnd && b.GetCheck() == BST_CHECKED;
}

// Fills the find field from the selection if it is made of plain characters, else from the last
// find text. With neither, the field keeps what it holds and just gets the focus.
void CWFindReplaceBasePane::onActivate()
{
    CTextBody* body = ActiveBody();
    if (!body || !m_findField.m_hWnd)
        return;
    // The ends are put in order because a selection may run backwards: 12 and 5 give lo 5 and hi
    // 12.
    const int lo = std::min(body->selStart, body->selEnd), hi = std::max(body->selStart, body->selEnd);
    const std::u16string selected = lo < hi ? body->GetTextRange(lo, hi) : std::u16string();
    if (!selected.empty() && std::all_of(selected.begin(), selected.end(), IsPlainChar)) {
        m_findField.SetWindowText(selected.c_str());
    } else if (!PaneLastFindText().empty()) {
        m_findField.SetWindowText(PaneLastFindText().c_str());
    } else {
        m_findField.SetFocus();
        return;
    }
    // 0 and -1 select the whole text, so that typing replaces it.
    m_findField.SendMessage(kComboSetEditSel, 0, MAKELPARAM(0, -1));
    m_findField.SetFocus();
}

void CWFindReplaceBasePane::onDeactivate()
{
    if (m_findField.m_hWnd)
        PaneLastFindText() = TextOf(m_findField);
}

// Forgets the last match and the criteria held in m_state, so that the next search starts afresh.
// The check boxes and radio buttons are left alone; FindNext reads them into m_state again before
// it searches.
void CWFindReplaceBasePane::ResetSearch()
{
    m_nSavedSelStart = m_nSavedSelEnd = 0;
    m_state.m_nDirection = FindRequest::Down;
    m_state.m_bWholeWord = m_state.m_bMatchCase = 0;
    m_state.m_pStyleFormat.reset();
    m_state.m_pFontFormat.reset();
    m_state.m_nStart = m_state.m_nEnd = -1;
    m_state.m_nState = FindRequest::FirstDown;
    m_state.m_pLast.reset();
    m_state.m_bAfterReplace = 0;
    m_state.m_nReplaceLength = 0;
    // The caption of the criteria that went.
    if (m_hWnd)
        RefreshCriteriaCaption();
}

// Can run more than once: the groups and their items are built anew, while control windows that
// already exist are kept and added to the new groups.
void CWFindReplaceBasePane::CreateContent()
{
    m_panel.GetGroups()->RemoveAll();
    const HFONT font = GuiFont();
    auto button = [&](UINT id, UINT text, DWORD style) -> HWND {
        CWPaneButton& b = Button(id);
        if (!b.m_hWnd) {
            b.Create(Res(text), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, CRect(0, 0, 30, 15), &m_panel, id);
            b.SendMessage(WM_SETFONT, WPARAM(font), 0);
        }
        return b.m_hWnd;
    };

    CXTPTaskPanelGroup* find = m_panel.AddGroup(0);
    find->SetCaption(Res(15073));
    find->AddTextItem(Res(15077));
    if (!m_findField.m_hWnd) {
        m_findField.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN,
                           CRect(0, 0, 30, 138), &m_panel, IdFindCombo);
        m_findField.SendMessage(WM_SETFONT, WPARAM(font), 0);
    }
    find->AddControlItem(m_findField.m_hWnd);
    // RefreshCriteriaCaption writes into this item. RemoveAll above discards the former one, so
    // the pointer has to be taken again at each build.
    m_pCriteria = find->AddTextItem(u"");
    const UINT links[4][2] = {{IdFindNext, 15078}, {IdFormatMenu, 14731}, {IdSpecialMenu, 15080}, {IdClearCriteria, 15081}};
    for (const auto& l : links)
        find->AddLinkItem(l[0])->SetCaption(Res(l[1]));

    CXTPTaskPanelGroup* options = m_panel.AddGroup(1);
    options->SetCaption(Res(15082));
    options->AddControlItem(button(IdWholeWord, 15084, BS_AUTOCHECKBOX));
    options->AddControlItem(button(IdMatchCase, 15085, BS_AUTOCHECKBOX));
    options->SetExpanded(FALSE);

    CXTPTaskPanelGroup* direction = m_panel.AddGroup(2);
    direction->SetCaption(Res(15083));
    // WS_GROUP on the first radio button opens the group; the two after it join, and checking one
    // of the three clears the others.
    direction->AddControlItem(button(IdDirectionAll, 15086, BS_AUTORADIOBUTTON | WS_GROUP));
    direction->AddControlItem(button(IdDirectionUp, 15087, BS_AUTORADIOBUTTON));
    direction->AddControlItem(button(IdDirectionDown, 15088, BS_AUTORADIOBUTTON));
    direction->SetExpanded(FALSE);

    // The buttons paint their own background, so they take the group's client colour to blend in
    // with it.
    const COLORREF back = m_panel.GetPaintManager()->GetGroupColors(FALSE)->clrClient;
    for (CWPaneButton& b : m_buttons)
        b.SetColour(back);
    m_panel.Reposition();
}

void CWFindReplaceBasePane::InitFields()
{
    if (!m_findField.m_hWnd)
        return;
    // The history runs newest first and the combo box has no sort style, so AddString keeps that
    // order in the list.
    for (const std::u16string& entry : PaneFindHistory())
        m_findField.AddString(entry.c_str());
}

// The result tells whether the id was one of these links; CWReplacePane goes on to its own links
// when it gets FALSE.
BOOL CWFindReplaceBasePane::OnItemClick(UINT id)
{
    switch (id) {
    case IdFindNext: FindNext(); return TRUE;
    case IdFormatMenu: PopupCriteriaMenu(1); return TRUE;
    case IdSpecialMenu: PopupCriteriaMenu(0); return TRUE;
    case IdClearCriteria:
        // The clearing calls and the refresh use virtual methods, so in a replace pane they act on
        // the side that m_bFindFieldIsTarget names at this moment.
        ClearStyleCriterion();
        ClearFontCriterion();
        RefreshCriteriaCaption();
        return TRUE;
    default: return FALSE;
    }
}

void CWFindReplaceBasePane::SetStyleCriterion(int style) { m_state.SetStyle(style); }

namespace {

std::unique_ptr<textFRG::CFontFormat> MakeFontCriterion(const textFRG::Font& font)
{
    auto criterion = std::make_unique<textFRG::CFontFormat>(font);
    // A size of 0 means that no size is asked for, and the colour counts only if colorSet says so.
    criterion->SetSize(font.size > 0, font.size);
    criterion->SetColor(font.colorSet, font.color);
    return criterion;
}

} // namespace

void CWFindReplaceBasePane::SetFontCriterion(const textFRG::Font& font) { m_state.m_pFontFormat = MakeFontCriterion(font); }

// Builds the caption from the criteria the virtual accessors return, so the same code serves the
// find side and the replace side. With neither criterion the caption becomes empty, which is how a
// cleared criterion disappears from the panel.
void CWFindReplaceBasePane::RefreshCriteriaCaption()
{
    CXTPTaskPanelGroupItem* item = GetCriteriaItem();
    if (!item)
        return;
    std::u16string text;
    if (const textFRG::CStyleFormat* style = GetStyleCriterion()) {
        CTextBody* body = ActiveBody();
        CWDocument* doc = body ? body->document : nullptr;
        // Style numbers count from 1: style 3 is namedStyles[2].
        const int n = style->GetStyle();
        if (!doc || n < 1 || n > int(doc->namedStyles.size()))
            return;
        const std::u16string_view name = doc->namedStyles[size_t(n - 1)].Name();
        // The caption leaves out the first four units of the stored name; a name of four units or
        // fewer shows as nothing.
        text = ResText(15051) + u": " + std::u16string(name.size() > 4 ? name.substr(4) : std::u16string_view());
    }
    if (const textFRG::CFontFormat* font = GetFontCriterion()) {
        text += text.empty() ? ResText(15050) + u":\t" + ResText(15052) + u": " : u", " + ResText(15052) + u": ";
        std::vector<std::u16string> parts;
        if (font->IsTextFontSelected())
            parts.emplace_back(font->GetFontName());
        const std::pair<int (textFRG::CFontFormat::*)() const, UINT> effects[] = {
            {&textFRG::CFontFormat::IsBold, 15053},
            {&textFRG::CFontFormat::IsItalic, 15054},
            {&textFRG::CFontFormat::IsUnderline, 15055},
            {&textFRG::CFontFormat::IsStrikeOut, 15056}};
        for (const auto& [test, name] : effects)
            if ((font->*test)())
                parts.push_back(ResText(name));
        if (font->IsSizeSet()) {
            const std::string n = std::to_string(font->GetSize());
            parts.push_back(ResText(15057) + u": " + std::u16string(n.begin(), n.end()));
        }
        if (font->IsColorSet()) {
            char buf[16];
            // The colour is printed as a COLORREF, with red in the lowest byte, padded with spaces
            // to eight places: pure red gives six spaces and "ff".
            std::snprintf(buf, sizeof buf, "%8x", unsigned(font->GetColor()));
            parts.push_back(ResText(15058) + u": " + std::u16string(buf, buf + std::strlen(buf)));
        }
        for (size_t i = 0; i < parts.size(); ++i)
            text += (i ? u", " : u"") + parts[i];
    }
    item->SetCaption(text.c_str());
}

void CWFindReplaceBasePane::RunStyleCriterion()
{
    CTextBody* body = ActiveBody();
    CWFindStyle dialog(body ? body->document : nullptr, this);
    if (dialog.DoModal() != IDOK)
        return;
    const int index = dialog.m_nIndex;
    // Index 0, a negative index and one past the list all give style 0, which clears the criterion
    // instead of setting one.
    const int style = index > 0 && size_t(index) < dialog.m_styles.size() ? dialog.m_styles[size_t(index)] : 0;
    if (style != 0)
        SetStyleCriterion(style);
    else
        ClearStyleCriterion();
    RefreshCriteriaCaption();
}

void CWFindReplaceBasePane::RunFontCriterion()
{
    CFontDialog dialog(nullptr, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
    if (dialog.DoModal() != IDOK)
        return;
    const CString face = dialog.GetFaceName();
    const bool bold = dialog.GetWeight() == FW_BOLD;
    // Confirming the dialog with nothing chosen removes the criterion. Colour 0, which is black,
    // counts as no colour, here and for colorSet below.
    const bool chosen = !face.IsEmpty() || bold || dialog.IsItalic() || dialog.IsUnderline() || dialog.IsStrikeOut() ||
                        dialog.GetSize() != 0 || dialog.GetColor() != 0;
    if (!chosen) {
        ClearFontCriterion();
        RefreshCriteriaCaption();
        return;
    }
    textFRG::Font font;
    // The criterion keeps at most 30 units of the face name.
    const std::u16string_view name(face.GetString(), size_t(face.GetLength()));
    std::copy_n(name.data(), std::min<size_t>(name.size(), 30), font.faceName);
    font.styleFlags = BYTE((bold ? textFRG::kFontBold : 0) | (dialog.IsItalic() ? textFRG::kFontItalic : 0) |
                           (dialog.IsUnderline() ? textFRG::kFontUnderline : 0) |
                           (dialog.IsStrikeOut() ? textFRG::kFontStrikeOut : 0));
    // The dialog gives tenths of a point and the criterion keeps whole points: 120 becomes 12, and
    // 105 becomes 10.
    font.size = dialog.GetSize() / 10;
    font.color = dialog.GetColor();
    font.colorSet = font.color != 0 ? 1 : 0;
    SetFontCriterion(font);
    RefreshCriteriaCaption();
}

// Sub-menu 0 serves the find field's special characters, 1 the format criteria and 2 the replace
// field's special characters. The choice is posted to this window as a command, so OnCommand
// handles it after this method has returned; whatever it depends on, such as the target field,
// must still be set by then.
void CWFindReplaceBasePane::PopupCriteriaMenu(int n)
{
    HMENU menu = ::LoadMenuW(AfxFindResourceHandle(MAKEINTRESOURCEW(CriteriaMenu), RT_MENU),
                             MAKEINTRESOURCEW(CriteriaMenu));
    if (!menu)
        return;
    if (HMENU sub = ::GetSubMenu(menu, n)) {
        POINT at{0, 0};
        ::GetCursorPos(&at);
        ::TrackPopupMenu(sub, TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    }
    ::DestroyMenu(menu);
}

// TRUE means that a new match has been selected. Replace and ReplaceAll rely on this: on FALSE
// they do not treat the current selection as a match.
BOOL CWFindReplaceBasePane::FindNext()
{
    const std::u16string text = TextOf(m_findField);
    if (text.empty())
        return FALSE;
    // The options are read from the controls at each step, so a change between two steps takes
    // effect with the next one.
    m_state.m_bWholeWord = IsChecked(IdWholeWord) ? 1 : 0;
    m_state.m_bMatchCase = IsChecked(IdMatchCase) ? 1 : 0;
    m_state.m_nDirection = IsChecked(IdDirectionDown) ? FindRequest::Down
                           : IsChecked(IdDirectionUp) ? FindRequest::Up
                                                      : FindRequest::All;
    // A step that ends with a question answered no keeps the match it had: only a new one
    // counts, so that replace all stops there.
    BOOL selected = FALSE;
    if (!FindNextInDocument(m_state, text, &selected) || !selected)
        return FALSE;

    bool listed = false;
    for (int i = 0, n = m_findField.GetCount(); i < n && !listed; ++i) {
        CString entry;
        m_findField.GetLBText(i, entry);
        listed = std::u16string_view(entry.GetString(), size_t(entry.GetLength())) == text;
    }
    if (!listed) {
        // Inserting a list entry keeps the typed text.
        m_findField.InsertString(0, text.c_str());
        m_findField.SetWindowText(text.c_str());
    }
    auto& history = PaneFindHistory();
    // Removing the text before inserting it moves a repeated search to the front without a
    // duplicate: a, b, c searched for b becomes b, a, c.
    history.erase(std::remove(history.begin(), history.end(), text), history.end());
    history.insert(history.begin(), text);
    return TRUE;
}

void CWFindReplaceBasePane::InsertSpecialChar(int code)
{
    CComboBox& field = GetTargetField();
    if (!field.m_hWnd || code < 0 || code > 15)
        return;
    const std::u16string text = TextOf(field);
    const std::u16string symbol =
        u"^" + std::u16string(1, textFRG::CSpecialCharDictionarySingleton::getInstance()->GetSpecialCharSymbol(code));
    // The field may have changed since the selection was saved, so both ends are held within the
    // present text and the end never lies before the start.
    const int start = std::clamp(m_nSavedSelStart, 0, int(text.size()));
    const int end = std::clamp(m_nSavedSelEnd, start, int(text.size()));
    // Two zeros stand for no known place, and the symbol goes to the end. With "cat" and a saved
    // selection from 1 to 2, the symbol replaces the "a".
    const std::u16string result = start == 0 && end == 0
                                      ? text + symbol
                                      : text.substr(0, size_t(start)) + symbol + text.substr(size_t(end));
    field.SetWindowText(result.c_str());
}

BOOL CWFindReplaceBasePane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // A high word of 0 lets menu commands through and keeps out notifications such as a combo
    // box's focus change. Ids 38996 to 39010 give codes 0 to 14, so 38999 is code 3, and 39036
    // stands apart as code 15.
    if (HIWORD(wParam) == 0 && ((id >= 38996 && id <= 39010) || id == 39036)) {
        InsertSpecialChar(id == 39036 ? 15 : int(id - 38996));
        return TRUE;
    }
    if (HIWORD(wParam) == 0 && id == CmdStyleCriterion) {
        RunStyleCriterion();
        return TRUE;
    }
    if (HIWORD(wParam) == 0 && id == CmdFontCriterion) {
        RunFontCriterion();
        return TRUE;
    }
    return COrvantaPaneBase::OnCommand(wParam, lParam);
}

void CWFindReplaceBasePane::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // The pane's window can get a size message before the panel exists, as Create makes the window
    // first.
    if (m_panel.GetSafeHwnd() != nullptr)
        ::SetWindowPos(m_panel.GetSafeHwnd(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}

LRESULT CWFindReplaceBasePane::OnTaskPanelNotify(WPARAM wParam, LPARAM lParam)
{
    auto* item = reinterpret_cast<CXTPTaskPanelItem*>(lParam);
    // lParam is used as an item for clicks only; other notifications may carry something else
    // there.
    if (wParam == XTP_TPN_CLICK && item != nullptr)
        OnItemClick(item->GetID());
    return 1;
}

// ---- the find pane ----

CString CWFindPane::getName() { return Res(15073); }

// ---- the replace pane ----

CString CWReplacePane::getName() { return Res(15074); }

void CWReplacePane::FocusSecondField()
{
    if (m_replaceField.m_hWnd)
        m_replaceField.SetFocus();
}

void CWReplacePane::CreateContent()
{
    // The base part has to come first, since it removes the existing groups and would take the
    // replace group with them.
    CWFindReplaceBasePane::CreateContent();
    CXTPTaskPanelGroup* replace = m_panel.AddGroup(3);
    replace->SetCaption(Res(15074));
    replace->AddTextItem(Res(15089));
    if (!m_replaceField.m_hWnd) {
        m_replaceField.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN,
                              CRect(0, 0, 30, 138), &m_panel, IdReplaceCombo);
        m_replaceField.SendMessage(WM_SETFONT, WPARAM(GuiFont()), 0);
    }
    replace->AddControlItem(m_replaceField.m_hWnd);
    m_pReplaceCriteria = replace->AddTextItem(u"");
    const UINT links[5][2] = {{IdReplace, 15074},
                              {IdReplaceAll, 15090},
                              {IdReplaceFormatMenu, 14731},
                              {IdReplaceSpecialMenu, 15080},
                              {IdReplaceClearCriteria, 15081}};
    for (const auto& l : links)
        replace->AddLinkItem(l[0])->SetCaption(Res(l[1]));
    m_panel.Reposition();
}

void CWReplacePane::InitFields()
{
    CWFindReplaceBasePane::InitFields();
    // Until this is set, Enter and Tab in the replace field are swallowed without effect.
    m_replaceField.m_pPane = this;
    if (!m_replaceField.m_hWnd)
        return;
    for (const std::u16string& entry : PaneReplaceHistory())
        m_replaceField.AddString(entry.c_str());
}

BOOL CWReplacePane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Entering either field makes it the target for special characters and criteria. The saved
    // selection belonged to the field used before, so it is dropped. The message still goes on to
    // the base class.
    if (HIWORD(wParam) == CBN_SETFOCUS && (LOWORD(wParam) == IdFindCombo || LOWORD(wParam) == IdReplaceCombo)) {
        m_bFindFieldIsTarget = LOWORD(wParam) == IdFindCombo ? 1 : 0;
        m_nSavedSelStart = m_nSavedSelEnd = 0;
    }
    return CWFindReplaceBasePane::OnCommand(wParam, lParam);
}

BOOL CWReplacePane::OnItemClick(UINT id)
{
    // The find group's links act on the find field (its format menu's choice comes later).
    const int target = m_bFindFieldIsTarget;
    // Must be set before the base class runs, because its clearing, caption and menu code reads
    // the flag through the overrides below. It stays set after a handled click for the menu
    // command still to come, and goes back to its former value when the click was not the base's.
    m_bFindFieldIsTarget = 1;
    if (CWFindReplaceBasePane::OnItemClick(id)) {
        m_nSavedSelStart = m_nSavedSelEnd = 0;
        return TRUE;
    }
    m_bFindFieldIsTarget = target;
    // The replace links' ids are taken as one unbroken range, with IdReplace the lowest and
    // IdReplaceClearCriteria the highest.
    if (id < IdReplace || id > IdReplaceClearCriteria)
        return FALSE;
    m_bFindFieldIsTarget = 0;
    // InsertSpecialChar reads a zero selection as "append to the field".
    m_nSavedSelStart = m_nSavedSelEnd = 0;
    switch (id) {
    case IdReplace: Replace(); break;
    case IdReplaceAll: ReplaceAll(); break;
    case IdReplaceFormatMenu: PopupCriteriaMenu(1); break;
    case IdReplaceSpecialMenu: PopupCriteriaMenu(2); break;
    case IdReplaceClearCriteria:
        m_pReplaceStyle.reset();
        m_pReplaceFont.reset();
        RefreshCriteriaCaption();
        break;
    default: break;
    }
    return TRUE;
}

void CWReplacePane::ClearStyleCriterion()
{
    if (m_bFindFieldIsTarget)
        CWFindReplaceBasePane::ClearStyleCriterion();
    else
        m_pReplaceStyle.reset();
}

void CWReplacePane::ClearFontCriterion()
{
    if (m_bFindFieldIsTarget)
        CWFindReplaceBasePane::ClearFontCriterion();
    else
        m_pReplaceFont.reset();
}

// The style goes to the find side's search state or to the replace side's own criterion, which is
// made at first use and changed in place after that. SetFontCriterion builds a new object each
// time, so nothing of the former font choice remains.
void CWReplacePane::SetStyleCriterion(int style)
{
    if (m_bFindFieldIsTarget)
        CWFindReplaceBasePane::SetStyleCriterion(style);
    else if (m_pReplaceStyle)
        m_pReplaceStyle->SetStyle(style);
    else
        m_pReplaceStyle = std::make_unique<textFRG::CStyleFormat>(style);
}

void CWReplacePane::SetFontCriterion(const textFRG::Font& font)
{
    if (m_bFindFieldIsTarget)
        CWFindReplaceBasePane::SetFontCriterion(font);
    else
        m_pReplaceFont = MakeFontCriterion(font);
}

textFRG::CStyleFormat* CWReplacePane::GetStyleCriterion()
{
    return m_bFindFieldIsTarget ? CWFindReplaceBasePane::GetStyleCriterion() : m_pReplaceStyle.get();
}

textFRG::CFontFormat* CWReplacePane::GetFontCriterion()
{
    return m_bFindFieldIsTarget ? CWFindReplaceBasePane::GetFontCriterion() : m_pReplaceFont.get();
}

// Has to follow the same flag as the two getters above, or one side's criteria would be written
// into the other side's caption.
CXTPTaskPanelGroupItem* CWReplacePane::GetCriteriaItem()
{
    return m_bFindFieldIsTarget ? CWFindReplaceBasePane::GetCriteriaItem() : m_pReplaceCriteria;
}

// Performs one step. While m_bNeedsFind is set, the step only searches; otherwise it replaces the
// selected match and searches for the next. The flag is cleared when a match is found and set when
// none is, which is also how ReplaceAll knows that it has finished.
void CWReplacePane::Replace()
{
    std::u16string replacement = TextOf(m_replaceField);
    // A search that found nothing leaves the next step searching again.
    if (m_bNeedsFind) {
        m_bNeedsFind = FindNext() ? 0 : 1;
        return;
    }
    CWView* view = GetActiveWView();
    CTextBody* body = view ? view->GetCaretBody() : nullptr;
    if (!body)
        return;
    int start = std::min(body->selStart, body->selEnd), end = std::max(body->selStart, body->selEnd);
    // The user may have moved the selection since the last search, so its text is compared with
    // the find text before it is overwritten. If they differ, this step searches instead.
    const std::u16string findText = TextOf(m_findField);
    // Nothing selected is no match: the replacement is never inserted at a bare caret.
    if (start == end || !SameText(body->GetTextRange(start, end), findText, IsChecked(IdMatchCase))) {
        m_bNeedsFind = FindNext() ? 0 : 1;
        return;
    }
    // The references are worked out from the document's text at the match, so this has to happen
    // before the edit removes it.
    if (HasBackReference(replacement)) {
        CWTextExpression expression(findText);
        CWDocRegText doc(body);
        replacement = expression.ToLiteral(replacement, doc, start);
    }
    // Checked after the references are expanded, since they can make the text longer.
    if (replacement.size() > kMaxReplacement)
        replacement.resize(kCutReplacement);

    ReplaceRequest request;
    request.text = replacement;
    CWDocument* doc = body->document;
    // The replace style gives the named style's character and paragraph formats.
    GParaStyle paraFormat;
    if (m_pReplaceStyle && doc) {
        const int n = m_pReplaceStyle->GetStyle();
        // A style number that is not in this document is passed over, and the text goes in without
        // a style's formats.
        if (n >= 1 && n <= int(doc->namedStyles.size())) {
            const NamedStyleEntry& named = doc->namedStyles[size_t(n - 1)];
            request.charFormat = &doc->FontStyleAt(named.font);
            request.replaceCharFormat = TRUE;
            if (named.para >= 0 && size_t(named.para) < doc->paraStyles.size()) {
                // The request holds a pointer, not a copy, so the format is stored in a variable
                // declared outside this block that lives until ReplaceMatch has run.
                paraFormat = doc->paraStyles[size_t(named.para)].value;
                request.paraFormat = &paraFormat;
                request.replaceParaFormat = TRUE;
            }
        }
    }
    // Smart spacing would widen the range past the match.
    CWOptions& options = CWOptions::Get();
    // The option belongs to the whole program, so its former value is put back right after the
    // edit; a return added in between would leave it switched off.
    const auto smart = options.m_nSmartCutPaste;
    options.m_nSmartCutPaste = 0;
    // Paired with the LockLayout(1) below. ReplaceAll puts a pair of its own around the whole run,
    // so the pairs nest.
    if (doc)
        doc->LockLayout(0);
    body->ReplaceMatch(request, start, end);
    options.m_nSmartCutPaste = smart;
    const int inserted = int(replacement.size());
    if (m_pReplaceFont) {
        // The criterion is laid over the format already at the start of the new text, so whatever
        // it does not set, such as an unchosen face, stays as it was.
        GFontStyle format = body->GetFontStyleAt(start);
        ApplyFontCriterion(format, *m_pReplaceFont);
        body->ApplyFontStyle(start, inserted ? start + inserted : end, format);
    }
    if (doc)
        doc->LockLayout(1);

    // The match now covers the replacement: the next step goes on behind it (up: before it),
    // so that what was inserted is never searched.
    if (FindMatch* match = m_state.m_pLast.get(); match && match->m_pBody == body && match->m_nPosition == start)
        match->m_nLength = inserted;
    // If a match from 10 to 13 is replaced by five units, the selection becomes 10 to 15, with the
    // caret at 15, or at 10 when searching upwards.
    body->SetSelection(start, start + inserted);
    body->SetCaret(IsChecked(IdDirectionUp) ? start : start + inserted);
    // These two values hold for the following search alone and are cleared before returning, so
    // that a later plain search does not behave as if it came after a replacement.
    m_state.m_bAfterReplace = 1;
    m_state.m_nReplaceLength = inserted;
    const BOOL found = FindNext();
    m_state.m_bAfterReplace = 0;
    m_state.m_nReplaceLength = 0;
    if (!found)
        m_bNeedsFind = 1;
}

void CWReplacePane::ReplaceAll()
{
    CWView* view = GetActiveWView();
    CTextBody* body = view ? view->GetCaretBody() : nullptr;
    if (!body || TextOf(m_findField).empty())
        return;
    CWDocument* doc = body->document;
    // From a table cell the run goes over the main text, after its selection.
    if (body->kind == CTextBody::CellBody && doc && doc->GetMainBody()) {
        CTextBody* main = doc->GetMainBody();
        view->SetActiveTextBody(main);
        // The end is read before the selection is collapsed to it.
        const int at = main->selEnd;
        main->SetSelection(at, at);
        main->SetCaret(at);
        body = main;
    }
    BeginWaitCursor();
    // Opened before the first replacement and closed after the last, so that the edits of the
    // whole run fall inside it. Without a document there is no group to close. 15090 is also the
    // string id of the link's caption.
    CWOpBigUndo* group = doc ? CWOpBigUndo::Open(doc, 15090u) : nullptr;
    if (doc)
        doc->LockLayout(0);
    // Down is tested before Up, as in FindNext, so both agree on the direction. Downwards or
    // upwards, the run starts from the present caret.
    const int direction = IsChecked(IdDirectionDown) ? 2 : IsChecked(IdDirectionUp) ? 1 : 0;
    // All: from the start, so that nothing is found twice.
    if (direction == 0) {
        body->ClearSelection();
        body->SetCaret(0);
    }
    // Makes the first Replace search only, so that a selection made before the run is not
    // overwritten unless the search itself finds it.
    m_bNeedsFind = 1;
    Replace();
    // Each step moves past what it inserted; the text is finite.
    const int guard = 4 * body->GetTextLength() + 16;
    for (int i = 0; !m_bNeedsFind && i < guard; ++i)
        Replace();
    if (doc)
        doc->LockLayout(1);
    if (group)
        group->Close();
    EndWaitCursor();
    // Comes after the layout lock and the undo group have ended, so the view is brought up to date
    // once for the whole run.
    ShowInView(view);
}
