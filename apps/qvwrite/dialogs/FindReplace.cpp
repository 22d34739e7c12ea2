/*
 * Runs a modal find and replace sheet over a text body and remembers its settings and texts
 * between runs. Both pages build on one base that reads the controls, holds the style and font
 * conditions and calls the text finder. A search goes on from m_nNextStart and leaves its match as
 * the body's selection; a replacement then works on that selection, so a find has to come before
 * it. Conditions come in two sides: side 0 limits what is found, side 1 formats what is put in.
 * The histories are shared static lists, and the combo boxes are filled from them when a page
 * opens.
 */
#include "apps/qvwrite/dialogs/FindReplace.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/DocRegText.h"
#include "apps/qvwrite/fields/TextExpression.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvcore/textfind/SpecialCharDictionary.h"
#include "libs/qvcore/textfind/TextFinder.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "platform/user/WinUser.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cstring>

#ifndef CB_GETEDITSEL
#define CB_GETEDITSEL 0x0140
#endif

namespace {

// One less than the 256 characters of an item's text buffer, so that a terminating zero always
// fits.
constexpr size_t kTextChars = 255;
constexpr UINT kNotFound = 14635;
constexpr UINT kNoFurtherMatch = 14632;
constexpr UINT kSheetTitle = 15059;
// Special characters (0 find text, 2 replacement) and the conditions (1).
constexpr UINT kConditionMenu = 14040;
constexpr int kStyleConditionCommand = 55485, kFontConditionCommand = 55488;
constexpr int kStyleCombo = 55487;

// A missing control gives an empty text, which the callers treat as nothing typed. Longer input is
// cut here, so that the text searched for is the same as the one an item can store.
std::u16string ComboText(CWnd* page, int id)
{
    CString s;
    if (CWnd* combo = page->GetDlgItem(id))
        combo->GetWindowText(s);
    return std::u16string(s.GetString()).substr(0, kTextChars);
}

// The index of the list entry equal to the text (case ignored), -1 when none.
int FindInList(CComboBox* combo, const std::u16string& text)
{
    if (combo == nullptr || combo->m_hWnd == nullptr)
        return -1;
    for (int i = 0; i < combo->GetCount(); ++i) {
        CString entry;
        combo->GetLBText(i, entry);
        // Case is ignored here, while PutInHistory compares exactly: with "Word" listed, typing
        // "word" counts as listed and adds no second entry.
        if (lstrcmpiW(entry.GetString(), text.c_str()) == 0)
            return i;
    }
    return -1;
}

// Fills the box in the history's order. The pages use a list index directly as a history index,
// which works only while the box keeps that order.
void FillFromHistory(CComboBox* combo, const std::vector<FindReplaceItem>& history)
{
    if (combo == nullptr || combo->m_hWnd == nullptr)
        return;
    combo->ResetContent();
    for (const FindReplaceItem& item : history)
        combo->AddString(item.Text);
}

// What one run of the sheet leaves for the next, held in memory only. The first run starts with
// scope 2, the search downwards from the caret.
struct SavedValues {
    int scope = 2;
    int wholeWords = 0;
    int matchCase = 0;
};
// One set for each command, so that finding and replacing remember their options separately.
SavedValues g_findValues;
SavedValues g_replaceValues;

} // namespace

// ---- the item and the histories ----

FindReplaceItem::FindReplaceItem() = default;

// Starts from the default member values and then assigns, so that the copying rules stand in one
// place.
FindReplaceItem::FindReplaceItem(const FindReplaceItem& other) { *this = other; }

// Copies field by field: a field added to the item must be added here too, or copies lose it. The
// self-check keeps SetText from copying a buffer onto itself.
FindReplaceItem& FindReplaceItem::operator=(const FindReplaceItem& other)
{
    if (this == &other)
        return *this;
    SetText(other.Text);
    std::memcpy(FontEntry.name, other.FontEntry.name, sizeof FontEntry.name);
    FontEntry.value = other.FontEntry.value;
    std::memcpy(ParaName, other.ParaName, sizeof ParaName);
    ParaNumber = other.ParaNumber;
    ParaFormat = other.ParaFormat;
    UseParaFormat = other.UseParaFormat;
    UseFontFormat = other.UseFontFormat;
    Scope = other.Scope;
    NextStart = other.NextStart;
    return *this;
}

// Keeps at most 255 characters and clears the rest of the buffer: of 300 characters the first 255
// stay and the element at index 255 is zero. Nothing of a longer earlier text remains behind the
// new one.
void FindReplaceItem::SetText(std::u16string_view text)
{
    const size_t n = std::min(text.size(), kTextChars);
    std::copy_n(text.begin(), n, Text);
    std::fill(Text + n, Text + 256, u'\0');
}

// Created on first use and kept until the program ends. Callers get the list itself, so their
// changes are seen by both pages and by the next sheet.
std::vector<FindReplaceItem>& FindHistory()
{
    static std::vector<FindReplaceItem> history;
    return history;
}

std::vector<FindReplaceItem>& ReplaceHistory()
{
    static std::vector<FindReplaceItem> history;
    return history;
}

// Keeps one entry for each exact text. A known text has its entry overwritten with the new item,
// and stays in place unless moveToFront is set; a new text goes in at the front. With A, B, C in
// the list, putting C with moveToFront gives C, A, B, the others keeping their order.
void PutInHistory(std::vector<FindReplaceItem>& history, const FindReplaceItem& item, bool moveToFront)
{
    for (size_t i = 0; i < history.size(); ++i)
        if (std::u16string_view(history[i].Text) == std::u16string_view(item.Text)) {
            history[i] = item;
            if (moveToFront)
                std::rotate(history.begin(), history.begin() + ptrdiff_t(i), history.begin() + ptrdiff_t(i) + 1);
            return;
        }
    history.insert(history.begin(), item);
}

// Deletes first and inserts at the same start, so an empty replacement is a plain deletion. With
// start 10, end 14 and the text "ab", four characters go, two come in at 10, and the item's font,
// if it is in use, is set on 10 to 12.
void ReplaceMatch(CTextBody* body, int start, int end, const FindReplaceItem& item)
{
    if (body == nullptr)
        return;
    const std::u16string text = item.GetText();
    if (end > start)
        body->DeleteRange(start, end, FALSE);
    if (!text.empty())
        body->InsertText(start, text, nullptr, FALSE);
    if (item.UseFontFormat && !text.empty())
        body->ApplyFontStyle(start, start + int(text.size()), item.FontEntry.value);
}

// ---- the shared page ----

CWBaseFindReplacePage::CWBaseFindReplacePage(UINT nIDTemplate, CTextBody* body, int scope, int wholeWords,
                                             int matchCase)
    : CXHelpPropertyPage(nIDTemplate), m_pBody(body), m_nScope(std::clamp(scope, 0, 2)), m_bWholeWords(wholeWords),
      m_bMatchCase(matchCase)
{
    if (!ReplaceHistory().empty())
        m_replaceItem = ReplaceHistory().front();
    DeriveFindText();
    const int caret = body ? body->caretPos : 0;
    // One position before the caret but not below 0: a caret at 12 gives 11, a caret at 0 gives 0.
    // Scope 0 overrides this just below, since it searches from the start of the text.
    m_nNextStart = std::max(0, caret - 1);
    m_findItem.Scope = BYTE(m_nScope);
    if (m_nScope == 0)
        m_nNextStart = 0;
    m_bUpwards = m_nScope == 1;
}

CWBaseFindReplacePage::~CWBaseFindReplacePage() = default;

// Proposes the selection as find text or, with nothing selected, the letter run at the caret. A
// range that reaches into another paragraph is not used and the find text stays as it was; a long
// one gives its first 255 characters.
void CWBaseFindReplacePage::DeriveFindText()
{
    if (m_pBody == nullptr)
        return;
    int start = std::min(m_pBody->selStart, m_pBody->selEnd);
    int end = std::max(m_pBody->selStart, m_pBody->selEnd);
    if (start == end && !m_pBody->GetLetterRunAt(m_pBody->caretPos, start, end))
        return;
    if (start >= end || m_pBody->FindParagraphAt(start) != m_pBody->FindParagraphAt(end))
        return;
    m_findItem.SetText(m_pBody->GetTextRange(start, std::min(end, start + int(kTextChars))));
}

void CWBaseFindReplacePage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, FindComboId(), m_findCombo);
    // An id of 0 means the page has no replacement box; m_replaceCombo then stays without a
    // window.
    if (ReplaceComboId() != 0)
        DDX_Control(pDX, ReplaceComboId(), m_replaceCombo);
    // The radio group is read as an index from its first button: 0 searches from the start of the
    // text, 1 upwards and 2 downwards from the caret.
    DDX_Radio(pDX, ScopeRadio(), m_nScope);
    DDX_Check(pDX, WholeWordsCheck(), m_bWholeWords);
    DDX_Check(pDX, MatchCaseCheck(), m_bMatchCase);
}

// The base has no box to offer, so InsertSpecialChar does nothing unless a page overrides this.
CWnd* CWBaseFindReplacePage::GetActiveCombo(int& start, int& end)
{
    start = m_nSelStart;
    end = m_nSelEnd;
    return nullptr;
}

// Called when a box loses the focus, so that a special character picked from the menu can still go
// where the user was typing. The message packs both ends into one value: 0x00050002 means a
// selection from 2 to 5.
void CWBaseFindReplacePage::SaveComboSelection(int comboId)
{
    CWnd* combo = GetDlgItem(comboId);
    if (combo == nullptr)
        return;
    const DWORD sel = DWORD(combo->SendMessage(CB_GETEDITSEL, 0, 0));
    m_nSelStart = LOWORD(sel);
    m_nSelEnd = HIWORD(sel);
}

// Writes a special character's code, "^" and its symbol, over the selection saved for the active
// box. The search or the replacement reads the code from the box's text later; nothing in the
// document changes here.
void CWBaseFindReplacePage::InsertSpecialChar(int i)
{
    int s = 0, e = 0;
    CWnd* combo = GetActiveCombo(s, e);
    if (combo == nullptr)
        return;
    CString current;
    combo->GetWindowText(current);
    const std::u16string t(current.GetString());
    const std::u16string code =
        u"^" + std::u16string(1, textFRG::CSpecialCharDictionarySingleton::getInstance()->GetSpecialCharSymbol(i));
    // The saved positions may lie beyond the present text, so they are forced into it, with the
    // end never before the start; substr would throw on a start past the end.
    s = std::clamp(s, 0, int(t.size()));
    e = std::clamp(e, s, int(t.size()));
    std::u16string text;
    // For "abcd" and a code "^x": a selection 1 to 3 gives "a^xd", and 0 to 2 gives "^xcd". Both
    // ends at 0 also stand for no saved position, so the code is appended: "abcd^x".
    if (s != 0)
        text = t.substr(0, size_t(s)) + code + t.substr(size_t(e));
    else if (e == 0)
        text = t + code;
    else
        text = code + t.substr(size_t(e));
    combo->SetWindowText(text.c_str());
}

// Changes the condition of the side the page reports as current and creates it on first use. An
// empty slot means no condition, which is why clearing resets the pointer.
void CWBaseFindReplacePage::SetStyleCondition(int style)
{
    auto& slot = m_style[ConditionSide()];
    if (slot)
        slot->SetStyle(style);
    else
        slot = std::make_unique<textFRG::CStyleFormat>(style);
}

void CWBaseFindReplacePage::ClearStyleCondition() { m_style[ConditionSide()].reset(); }

// A new condition takes the whole font at once; an existing one is updated property by property,
// each effect being switched on or off by its flag bit.
void CWBaseFindReplacePage::SetFontCondition(const textFRG::Font& font)
{
    auto& slot = m_font[ConditionSide()];
    if (!slot) {
        slot = std::make_unique<textFRG::CFontFormat>(font);
        return;
    }
    slot->SetFontName(font.faceName);
    slot->SetStrikeOut((font.styleFlags & textFRG::kFontStrikeOut) != 0);
    slot->SetUnderline((font.styleFlags & textFRG::kFontUnderline) != 0);
    slot->SetBold((font.styleFlags & textFRG::kFontBold) != 0);
    slot->SetItalic((font.styleFlags & textFRG::kFontItalic) != 0);
    slot->SetSize(1, font.size);
    slot->SetColor(1, font.color);
}

void CWBaseFindReplacePage::ClearFontCondition() { m_font[ConditionSide()].reset(); }

// Clears both sides, not just the current one, then refreshes what shows them: with all slots
// empty the summaries become blank and the button is disabled.
void CWBaseFindReplacePage::ClearAllConditions()
{
    for (int side = 0; side < 2; ++side) {
        m_style[side].reset();
        m_font[side].reset();
    }
    ShowConditions();
    UpdateNoFormattingButton();
}

void CWBaseFindReplacePage::UpdateNoFormattingButton()
{
    bool any = false;
    for (int side = 0; side < 2; ++side)
        any = any || m_style[side] || m_font[side];
    if (CWnd* button = GetDlgItem(NoFormattingButton()))
        button->EnableWindow(any);
}

void CWBaseFindReplacePage::ShowConditions()
{
    auto load = [](UINT id) {
        CString s;
        s.LoadString(id);
        return std::u16string(s.GetString());
    };
    CWDocument* doc = m_pBody ? m_pBody->document : nullptr;
    for (int side = 0; side < 2; ++side) {
        CWnd* summary = GetDlgItem(SummaryId(side));
        // When both sides share one summary control, side 1 is skipped; otherwise its text would
        // overwrite that of side 0.
        if (summary == nullptr || (side == 1 && SummaryId(1) == SummaryId(0)))
            continue;
        std::u16string text;
        if (const auto& style = m_style[side]) {
            const int n = style->GetStyle();
            // Style numbers count from 1, so number n is entry n - 1. Without a document or with a
            // number out of range the summary keeps its present text.
            if (doc == nullptr || n < 1 || n > int(doc->namedStyles.size()))
                continue;
            const std::u16string name(doc->namedStyles[size_t(n - 1)].Name());
            // The first four characters of a style name are not shown, as in the list of
            // CWFindStyle; a name of four or fewer appears empty.
            text = load(15050) + u":\t" + load(15051) + u": " + (name.size() > 4 ? name.substr(4) : std::u16string());
        }
        if (const auto& font = m_font[side]) {
            // The leading label is written once: a font part that follows a style part is joined
            // with a comma instead.
            text += text.empty() ? load(15050) + u":\t" + load(15052) + u": " : u", " + load(15052) + u": ";
            std::vector<std::u16string> parts;
            if (font->IsTextFontSelected())
                parts.emplace_back(font->GetFontName());
            if (font->IsBold())
                parts.push_back(load(15053));
            if (font->IsItalic())
                parts.push_back(load(15054));
            if (font->IsUnderline())
                parts.push_back(load(15055));
            if (font->IsStrikeOut())
                parts.push_back(load(15056));
            if (font->IsSizeSet()) {
                const std::string n = std::to_string(font->GetSize());
                parts.push_back(load(15057) + u": " + std::u16string(n.begin(), n.end()));
            }
            if (font->IsColorSet()) {
                char buf[16];
                // Hexadecimal, padded with spaces to eight places: 255 is shown as six spaces and
                // "ff".
                std::snprintf(buf, sizeof buf, "%8x", unsigned(font->GetColor()));
                parts.push_back(load(15058) + u": " + std::u16string(buf, buf + std::strlen(buf)));
            }
            for (size_t i = 0; i < parts.size(); ++i)
                text += (i ? u", " : u"") + parts[i];
        }
        summary->SetWindowText(text.c_str());
    }
}

// Collects the side 0 conditions only, or returns null when there are none and every match counts.
// The caller deletes the set; the conditions in it stay owned by m_style and m_font, so it must
// not be used after they are reset.
textFRG::IFormatCheckerArray* CWBaseFindReplacePage::BuildConditionSet() const
{
    if (!m_style[0] && !m_font[0])
        return nullptr;
    textFRG::IFormatCheckerArray* set = textFRG::FormatCheckerArraySimpleFactory::BuildFormatCheckerArray(0);
    if (set == nullptr)
        return nullptr;
    if (m_style[0])
        set->Add(m_style[0].get());
    if (m_font[0])
        set->Add(m_font[0].get());
    return set;
}

// Sets where the next search starts after a change of scope. With the caret at 20, scope 0 starts
// at 0, scope 1 goes upwards from 20 and scope 2 goes downwards from 21.
void CWBaseFindReplacePage::OnScopeClicked(int scope)
{
    const int caret = m_pBody ? m_pBody->caretPos : 0;
    switch (scope) {
    case 0: m_nNextStart = 0; m_bUpwards = false; break;
    case 1: m_nNextStart = caret; m_bUpwards = true; break;
    case 2: m_nNextStart = caret + 1; m_bUpwards = false; break;
    default: break;
    }
}

// UpdateData overwrites m_nScope, so the old value is kept for comparison. The start is reset only
// on a real change; doing it each time would throw away the progress of repeated searches.
void CWBaseFindReplacePage::ReadControls()
{
    const int scope = m_nScope;
    UpdateData(TRUE);
    if (m_nScope != scope)
        OnScopeClicked(m_nScope);
}

// Returns the position of the match and sets its length, or returns -1 with length 0. It only
// reads m_nNextStart, apart from the restart in scope 0; moving it past a match is left to the
// callers.
LONG CWBaseFindReplacePage::Search(const std::u16string& text, LONG* length)
{
    *length = 0;
    if (m_pBody == nullptr)
        return -1;
    CWTextExpression expression(text);
    CWDocRegText doc(m_pBody);
    std::unique_ptr<textFRG::IFormatCheckerArray> conditions(BuildConditionSet());
    textFRG::CTextFinder::TextFinderContext context;
    context.wholeWord = m_bWholeWords;
    context.matchCase = m_bMatchCase;
    context.checkers = conditions.get();
    const LONG last = doc.GetLength() - 1;
    switch (m_nScope) {
    case 0:
        // Coming from scope 1 or 2, the whole-text search begins again at 0. A last scope of 0
        // goes on from the current start, and so does 3.
        if (m_nLastScope != 0 && m_nLastScope != 3)
            m_nNextStart = 0;
        context.start = m_nNextStart;
        context.end = last;
        context.direction = 2;
        m_nLastScope = 0;
        break;
    case 1:
        context.start = 0;
        context.end = m_nNextStart;
        context.direction = 0;
        m_nLastScope = 1;
        break;
    case 2:
        context.start = m_nNextStart;
        context.end = last;
        context.direction = 1;
        m_nLastScope = 2;
        break;
    default:
        // An unknown scope gets an empty range, which the test below turns into "not found".
        context.start = 0;
        context.end = -1;
        break;
    }
    // Also ends an upward search at the top: after a match at 0 the next start is -1, so the range
    // 0 to -1 is empty. An empty document gives the same range downwards from 0.
    if (context.end < context.start)
        return -1;
    const auto found = textFRG::CTextFinder::FindTextW(doc, expression, context);
    if (!found.IsTextFounded())
        return -1;
    *length = found.length;
    return found.position;
}

void CWBaseFindReplacePage::ShowConditionMenu(int buttonId, int submenu)
{
    CWnd* button = GetDlgItem(buttonId);
    CMenu menu;
    if (!button || !menu.LoadMenu(kConditionMenu))
        return;
    if (HMENU sub = menu.GetSubMenuHandle(submenu)) {
        CRect rect;
        button->GetWindowRect(&rect);
        CMenu popup;
        popup.Attach(sub);
        // Through the main window's command bars, so that the menu takes their look; the choice
        // comes back here and runs as the page's command.
        const UINT chosen = CXTPCommandBars::TrackPopupMenu(
            &popup, TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, rect.CenterPoint().x,
            rect.CenterPoint().y, this);
        // The submenu handle belongs to the loaded menu. Without the detach, popup's destructor
        // would destroy it as well as DestroyMenu below.
        popup.Detach();
        if (chosen != 0)
            SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }
    menu.DestroyMenu();
}

void CWBaseFindReplacePage::RunStyleCondition()
{
    CWFindStyle dialog(m_pBody ? m_pBody->document : nullptr, this);
    if (dialog.DoModal() != IDOK)
        return;
    const int index = dialog.m_nIndex;
    // The dialog's list index is turned into a style number through m_styles. Index 0 is the blank
    // entry and removes the condition; cancelling leaves it as it was.
    if (index > 0 && size_t(index) < dialog.m_styles.size())
        SetStyleCondition(dialog.m_styles[size_t(index)]);
    else if (index == 0)
        ClearStyleCondition();
    ShowConditions();
    UpdateNoFormattingButton();
}

void CWBaseFindReplacePage::RunFontCondition()
{
    CFontDialog dialog(nullptr, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
    if (dialog.DoModal() != IDOK)
        return;
    const CString face = dialog.GetFaceName();
    // OK with nothing chosen removes the condition. Colour 0 does not count as a choice by itself,
    // and of the weights only FW_BOLD does.
    const bool chosen = !face.IsEmpty() || dialog.IsStrikeOut() || dialog.IsUnderline() || dialog.IsItalic() ||
                        dialog.GetWeight() == FW_BOLD || dialog.GetSize() != 0 || dialog.GetColor() != 0;
    if (chosen) {
        textFRG::Font font;
        // The count of 32 includes the terminating zero, so at most 31 characters of the name are
        // kept.
        lstrcpynW(font.faceName, face.GetString(), 32);
        font.styleFlags = BYTE((dialog.GetWeight() == FW_BOLD ? textFRG::kFontBold : 0) |
                               (dialog.IsItalic() ? textFRG::kFontItalic : 0) |
                               (dialog.IsUnderline() ? textFRG::kFontUnderline : 0) |
                               (dialog.IsStrikeOut() ? textFRG::kFontStrikeOut : 0));
        // The font dialog reports tenths of a point: 120 becomes 12, and 105 becomes 10 since the
        // division drops the rest.
        font.size = dialog.GetSize() / 10;
        font.color = dialog.GetColor();
        font.colorSet = 1;
        SetFontCondition(font);
    } else {
        ClearFontCondition();
    }
    ShowConditions();
    UpdateNoFormattingButton();
}

// The page runs these menu commands in OnCommand and not through a message map. MFC disables menu
// items it finds no handler for, so the update request is answered here.
BOOL CWBaseFindReplacePage::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const bool ours = (nID >= 38996 && nID <= 39010) || nID == 39036 || nID == UINT(kStyleConditionCommand) ||
                      nID == UINT(kFontConditionCommand);
    if (ours && nCode == int(CN_UPDATE_COMMAND_UI) && pExtra != nullptr) {
        static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
        return TRUE;
    }
    return CXHelpPropertyPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CWBaseFindReplacePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == UINT(kStyleConditionCommand)) {
        RunStyleCondition();
        return TRUE;
    }
    if (id == UINT(kFontConditionCommand)) {
        RunFontCondition();
        return TRUE;
    }
    if (id >= 38996 && id <= 39010) {
        // The ids are consecutive and their offset is the character's index: 38999 inserts
        // character 3. Index 15 has an id outside this run and is handled separately below.
        InsertSpecialChar(int(id - 38996));
        return TRUE;
    }
    if (id == 39036) {
        InsertSpecialChar(15);
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        const int radio = ScopeRadio();
        // The three scope radio buttons follow each other in the template.
        static constexpr int kOffsets[3][3] = {{55191, 55196, 55193}, {55192, 55197, 55194}, {0, 0, 0}};
        // The page's first radio id picks the row, and the column of the clicked id is the scope:
        // on the page that starts with 55191, a click on 55193 gives scope 2.
        for (const auto& ids : kOffsets)
            if (ids[0] == radio)
                for (int k = 0; k < 3; ++k)
                    if (int(id) == ids[k]) {
                        // Set before the restart, so that ReadControls later finds no change and
                        // leaves the new start alone.
                        m_nScope = k;
                        OnScopeClicked(k);
                        return TRUE;
                    }
        if (int(id) == NoFormattingButton()) {
            ClearAllConditions();
            return TRUE;
        }
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

// ---- the find page ----

bool CWFindDlg::s_bFoundBefore = false;

CWFindDlg::CWFindDlg(CTextBody* body, int scope, int wholeWords, int matchCase)
    : CWBaseFindReplacePage(IDD, body, scope, wholeWords, matchCase)
{
    if (!FindHistory().empty()) {
        // The newest history entry supplies the item's other fields, but a text taken from the
        // document wins over the stored one.
        const std::u16string derived = m_findItem.GetText();
        m_findItem = FindHistory().front();
        if (!derived.empty())
            m_findItem.SetText(derived);
    }
}

CWFindDlg::~CWFindDlg() = default;

CWnd* CWFindDlg::GetActiveCombo(int& start, int& end)
{
    start = m_nSelStart;
    end = m_nSelEnd;
    m_nActiveSide = 0;
    return GetDlgItem(55204);
}

BOOL CWFindDlg::OnInitDialog()
{
    CWBaseFindReplacePage::OnInitDialog();
    CComboBox* combo = &m_findCombo;
    FillFromHistory(combo, FindHistory());
    if (combo && combo->GetCount() > 0)
        combo->SetCurSel(0);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->ShowWindow(SW_HIDE);
    UpdateNoFormattingButton();
    return TRUE;
}

// Searches once from the current start and selects the match. The text goes into the history
// whether or not it was found, and m_nNextStart is stored with its entry.
void CWFindDlg::OnFindNext()
{
    const std::u16string text = ComboText(this, 55204);
    if (text.empty())
        return;
    ReadControls();
    LONG length = 0;
    const LONG p = Search(text, &length);
    CComboBox* combo = &m_findCombo;
    const int listed = FindInList(combo, text);
    if (p < 0) {
        // The message depends on whether an earlier search on this page succeeded: "no further
        // match" after a hit, otherwise "not found". The flag is then cleared, so a second failure
        // in a row gives the plain message.
        AfxMessageBox(s_bFoundBefore ? kNoFurtherMatch : kNotFound);
        if (m_pBody)
            m_pBody->ClearSelection();
        s_bFoundBefore = false;
    } else {
        s_bFoundBefore = true;
        // Upwards the next search ends before this match, else it starts one past its start.
        m_nNextStart = m_bUpwards ? p - 1 : p + 1;
        m_pBody->SetSelection(int(p), int(p + length));
        m_pBody->SetCaret(int(p + length));
        // Set again after the caret has moved, so that the match ends up selected whatever moving
        // the caret does to the selection.
        m_pBody->SetSelection(int(p), int(p + length));
    }
    if (listed < 0) {
        m_findItem.SetText(text);
        m_findItem.NextStart = m_nNextStart;
        PutInHistory(FindHistory(), m_findItem, false);
        // New texts go to the front of both box and history, which keeps their indexes in step.
        if (combo)
            combo->InsertString(0, text.c_str());
    } else if (p >= 0 && size_t(listed) < FindHistory().size()) {
        FindHistory()[size_t(listed)].NextStart = m_nNextStart;
    }
}

BOOL CWFindDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == 55203 && code == BN_CLICKED) {
        OnFindNext();
        return TRUE;
    }
    if ((id == 55480 || id == 55484) && code == BN_CLICKED) {
        ShowConditionMenu(int(id), id == 55480 ? 0 : 1);
        return TRUE;
    }
    if (id == 55204 && code == CBN_SELCHANGE) {
        CComboBox* combo = &m_findCombo;
        const int i = combo ? combo->GetCurSel() : -1;
        if (i >= 0 && size_t(i) < FindHistory().size())
            m_findItem = FindHistory()[size_t(i)];
        return TRUE;
    }
    if (id == 55204 && code == CBN_KILLFOCUS) {
        SaveComboSelection(55204);
        return TRUE;
    }
    // The saved selection is dropped when typing starts again; the box's own one is stored when it
    // loses the focus.
    if (id == 55204 && code == CBN_SETFOCUS) {
        m_nActiveSide = 0;
        m_nSelStart = m_nSelEnd = 0;
        return TRUE;
    }
    return CWBaseFindReplacePage::OnCommand(wParam, lParam);
}

// ---- the replace page ----

CWReplaceDlg::CWReplaceDlg(CTextBody* body, int scope, int wholeWords, int matchCase)
    : CWBaseFindReplacePage(IDD, body, scope, wholeWords, matchCase)
{
}

CWReplaceDlg::~CWReplaceDlg() = default;

// The box that last had the focus takes the special character; with neither side active nothing is
// inserted.
CWnd* CWReplaceDlg::GetActiveCombo(int& start, int& end)
{
    start = m_nSelStart;
    end = m_nSelEnd;
    if (m_nActiveSide == 0)
        return GetDlgItem(55205);
    if (m_nActiveSide == 1)
        return GetDlgItem(55339);
    return nullptr;
}

BOOL CWReplaceDlg::OnInitDialog()
{
    CWBaseFindReplacePage::OnInitDialog();
    FillFromHistory(&m_findCombo, FindHistory());
    FillFromHistory(&m_replaceCombo, ReplaceHistory());
    if (CComboBox* find = &m_findCombo; find && find->GetCount() > 0)
        find->SetCurSel(0);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->ShowWindow(SW_HIDE);
    UpdateNoFormattingButton();
    return TRUE;
}

// Takes over both boxes and selects the next match; FALSE means none. OnReplace relies on the
// replacement item prepared here, so this must run after a box was edited and before the next
// replacement.
BOOL CWReplaceDlg::OnFindNext()
{
    m_bMustFindFirst = false;
    ReadControls();
    // The replacement text with the codes of literal characters resolved.
    const std::u16string replacement = ResolveSpecialChars(ComboText(this, 55339)).substr(0, kTextChars);
    m_replaceItem.SetText(replacement);
    CComboBox* replaceCombo = &m_replaceCombo;
    if (FindInList(replaceCombo, replacement) < 0) {
        if (replaceCombo)
            replaceCombo->InsertString(0, replacement.c_str());
        PutInHistory(ReplaceHistory(), m_replaceItem, true);
    }
    const std::u16string text = ComboText(this, 55205);
    m_findItem.SetText(text);
    LONG length = 0;
    const LONG p = text.empty() ? -1 : Search(text, &length);
    CComboBox* findCombo = &m_findCombo;
    const int listed = FindInList(findCombo, text);
    if (p < 0) {
        if (m_pBody)
            m_pBody->ClearSelection();
        if (listed < 0 && !text.empty()) {
            findCombo->InsertString(0, text.c_str());
            PutInHistory(FindHistory(), m_findItem, false);
        }
        // During a replace-all run a failed search is the normal end, so no message appears;
        // clearing the flag stops the loop in OnReplaceAll.
        if (!m_bReplaceAll)
            AfxMessageBox(kNotFound);
        m_bReplaceAll = false;
        return FALSE;
    }
    m_nNextStart = m_bUpwards ? p - 1 : p + 1;
    m_pBody->SetSelection(int(p), int(p + length));
    m_pBody->SetCaret(int(p + length));
    m_pBody->SetSelection(int(p), int(p + length));
    if (listed < 0) {
        m_findItem.NextStart = m_nNextStart;
        if (findCombo)
            findCombo->InsertString(0, text.c_str());
        PutInHistory(FindHistory(), m_findItem, false);
    } else if (size_t(listed) < FindHistory().size()) {
        FindHistory()[size_t(listed)].NextStart = m_nNextStart;
    }
    return TRUE;
}

// Replaces the selected match and then searches for the next. After an edit or a changed option
// the first call only searches, so the user sees the match before a second call replaces it.
void CWReplaceDlg::OnReplace()
{
    const std::u16string typed = ComboText(this, 55339);
    // An empty replacement without a side 1 condition leaves the document alone and also ends a
    // replace-all run.
    if (typed.empty() && !m_style[1] && !m_font[1]) {
        m_bReplaceAll = false;
        return;
    }
    if (m_bMustFindFirst) {
        OnFindNext();
        m_bMustFindFirst = false;
        return;
    }
    if (m_pBody == nullptr)
        return;
    int start = std::min(m_pBody->selStart, m_pBody->selEnd);
    int end = std::max(m_pBody->selStart, m_pBody->selEnd);
    // With nothing selected there is nothing to replace: the range is empty, the block below is
    // skipped and only the search runs.
    if (start == end)
        start = end = m_pBody->caretPos;
    // A back reference is filled in from the matched text, so this has to happen while the match
    // is still in the document. The closing OnFindNext sets the item from the box again, which
    // gives the next match its own expansion.
    if (HasBackReference(m_replaceItem.GetText())) {
        CWTextExpression expression(ComboText(this, 55205));
        CWDocRegText doc(m_pBody);
        std::u16string literal = expression.ToLiteral(typed, doc, start);
        if (literal.size() >= 256)
            literal.resize(254);
        m_replaceItem.SetText(literal);
    }
    if (start != end) {
        CWDocument* doc = m_pBody->document;
        if (m_style[1] && doc != nullptr) {
            // Style 3 is entry 2 of the named styles; a number below 1 falls back to entry 0. The
            // paragraph index is checked before its name and format are copied.
            const int s = m_style[1]->GetStyle();
            const NamedStyleEntry& named = doc->NamedStyleAt(s > 0 ? s - 1 : 0);
            m_replaceItem.FontEntry.value = doc->FontStyleAt(named.font);
            const int para = named.para;
            if (para >= 0 && size_t(para) < doc->paraStyles.size()) {
                std::memcpy(m_replaceItem.ParaName, doc->paraStyles[size_t(para)].name, sizeof m_replaceItem.ParaName);
                m_replaceItem.ParaFormat = doc->paraStyles[size_t(para)].value;
            }
            m_replaceItem.ParaNumber = para;
            m_replaceItem.UseParaFormat = 1;
            m_replaceItem.UseFontFormat = 1;
        } else {
            // The item is kept between replacements, so the flags are cleared to stop an earlier
            // style from being applied again.
            m_replaceItem.UseParaFormat = 0;
            m_replaceItem.UseFontFormat = 0;
        }
        // A single replacement brackets its own changes; a replace-all run does it once around the
        // whole loop.
        if (doc != nullptr && !m_bReplaceAll)
            doc->LockLayout(0);
        ReplaceMatch(m_pBody, start, end, m_replaceItem);
        const int inserted = int(std::u16string_view(m_replaceItem.Text).size());
        if (m_font[1]) {
            const int newEnd = inserted ? start + inserted : end;
            // Starts from the format found at the replaced position, so that a face, colour or
            // size the condition does not set stays as it is.
            GFontStyle format = m_pBody->GetFontStyleAt(start);
            const auto& f = *m_font[1];
            if (f.IsTextFontSelected())
                format.SetFaceName(f.GetFontName());
            if (f.IsColorSet())
                format.SetColor(f.GetColor());
            // A size of 12 gives 1 + 42 = 43, and 11 gives 1 + 38 = 39, since 38.5 is cut.
            if (f.IsSizeSet())
                format.SetSize(1 + INT(3.5 * f.GetSize()));
            // Unlike the properties above, the effects are set both ways: one that the condition
            // does not ask for is switched off.
            format.SetEffect(1, f.IsBold());
            format.SetEffect(2, f.IsItalic());
            format.SetEffect(8, f.IsStrikeOut());
            format.SetEffect(4, f.IsUnderline());
            m_pBody->ApplyFontStyle(start, newEnd, format);
        }
        // The next search starts after the inserted text (upwards: before the replaced range),
        // so that what was inserted is never matched again.
        m_nNextStart = m_bUpwards ? start - 1 : start + inserted;
        // Tells Search that scope 0 is already under way; otherwise it could go back to position 0
        // and lose the start set above.
        if (m_nScope == 0)
            m_nLastScope = 0;
        m_pBody->SetSelection(start + inserted, start + inserted);
        if (doc != nullptr && !m_bReplaceAll)
            doc->LockLayout(1);
    }
    OnFindNext();
}

void CWReplaceDlg::OnReplaceAll()
{
    // Makes the first round search only, so that a selection left from before is not replaced as
    // if it were a match.
    m_bMustFindFirst = true;
    m_bReplaceAll = true;
    CWDocument* doc = m_pBody ? m_pBody->document : nullptr;
    if (doc)
        doc->LockLayout(0);
    // Each replacement moves the start past what it inserted; the text is finite.
    const int guard = m_pBody ? 4 * m_pBody->GetTextLength() + 16 : 0;
    // The first round finds, each later one replaces and finds the next, until a failed search
    // clears the flag. The limit is only a backstop: 100 characters allow 416 rounds.
    for (int i = 0; m_bReplaceAll && i < guard; ++i)
        OnReplace();
    m_bReplaceAll = false;
    if (doc)
        doc->LockLayout(1);
}

BOOL CWReplaceDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case 55207: OnFindNext(); return TRUE;
        case 55482: ShowConditionMenu(55482, m_nActiveSide == 0 ? 0 : 2); return TRUE;
        case 55491: ShowConditionMenu(55491, 1); return TRUE;
        case 55340: OnReplace(); return TRUE;
        case 55338: OnReplaceAll(); return TRUE;
        case 55373:
        case 55265:
            // A changed option can make the selected match invalid, so the next replace has to
            // search first.
            m_bMustFindFirst = true;
            ReadControls();
            return TRUE;
        default: break;
        }
    }
    if ((id == 55205 || id == 55339) &&
        (code == CBN_EDITCHANGE || code == CBN_SELCHANGE || code == CBN_EDITUPDATE)) {
        // The selection may no longer match the find text and the prepared item no longer the
        // replacement, so the next replace starts with a search.
        m_bMustFindFirst = true;
        return TRUE;
    }
    if ((id == 55205 || id == 55339) && code == CBN_SETFOCUS) {
        m_nActiveSide = id == 55205 ? 0 : 1;
        m_nSelStart = m_nSelEnd = 0;
        return TRUE;
    }
    if ((id == 55205 || id == 55339) && code == CBN_KILLFOCUS) {
        SaveComboSelection(int(id));
        return TRUE;
    }
    return CWBaseFindReplacePage::OnCommand(wParam, lParam);
}

// ---- the style condition's dialog ----

CWFindStyle::CWFindStyle(CWDocument* doc, CWnd* pParent) : CXHelpDialog(IDD, pParent), m_pDoc(doc) {}

CWFindStyle::~CWFindStyle() = default;

BOOL CWFindStyle::OnInitDialog()
{
    // The list is filled before the base class runs, because its OnInitDialog transfers the data
    // and DDX_CBIndex can select m_nIndex only in a filled list.
    CComboBox* combo = m_combo.SubclassDlgItem(kStyleCombo, this) ? &m_combo : nullptr;
    // Entry 0 belongs to the blank line, so a list index is also an index here. If the second of
    // three styles has no name, the numbers are 0, 1, 3, and list index 2 means style 3.
    m_styles.assign(1, 0);
    if (combo) {
        combo->AddString(u"");
        // Entries without a name are left out: each listed one keeps its own style number.
        for (size_t i = 0; m_pDoc && i < m_pDoc->namedStyles.size(); ++i) {
            const std::u16string_view name = m_pDoc->namedStyles[i].Name();
            if (name.empty())
                continue;
            const std::u16string shown(name.size() > 4 ? name.substr(4) : std::u16string_view());
            combo->AddString(shown.c_str());
            m_styles.push_back(int(i) + 1);
        }
    }
    if (m_nIndex < 0)
        m_nIndex = 0;
    return CXHelpDialog::OnInitDialog();
}

void CWFindStyle::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, kStyleCombo, m_nIndex);
}

// ---- the sheet ----

CWFindReplaceGotoDlg::CWFindReplaceGotoDlg(LPCTSTR title, CTextBody* body, int scope, int wholeWords, int matchCase)
    : CXHelpPropertySheet(title), m_find(body, scope, wholeWords, matchCase),
      m_replace(body, scope, wholeWords, matchCase)
{
    // The order matters: RunFindReplaceCommand opens the replace page by its index 1.
    AddPage(&m_find);
    AddPage(&m_replace);
}

CWFindReplaceGotoDlg::~CWFindReplaceGotoDlg() = default;

INT_PTR CWFindReplaceGotoDlg::DoModal()
{
    // Whatever the sheet changes (selections, replacements) is one undo step; a run that
    // changed nothing leaves none.
    CWDocument* doc = m_replace.m_pBody ? m_replace.m_pBody->document : nullptr;
    CWOpBigUndo* group = doc != nullptr && doc->recordUndo == 1 && doc->undoStack != nullptr
                             ? CWOpBigUndo::Open(doc, CString())
                             : nullptr;
    const INT_PTR result = CXHelpPropertySheet::DoModal();
    if (group != nullptr)
        group->Close();
    return result;
}

// Any other command returns -1 without opening the sheet.
INT_PTR RunFindReplaceCommand(CTextBody* body, UINT command)
{
    if (command != 38516 && command != 38524)
        return -1;
    SavedValues& saved = command == 38516 ? g_findValues : g_replaceValues;
    CString title;
    title.LoadString(kSheetTitle);
    CWFindReplaceGotoDlg sheet(title, body, saved.scope, saved.wholeWords, saved.matchCase);
    sheet.SetTreeViewMode(false, false, false);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    if (command == 38524)
        sheet.SetActivePage(1);
    const INT_PTR result = sheet.DoModal();
    // The options come from the page that belongs to the command, even if the user worked on the
    // other one, and are saved whatever the sheet returned.
    const CWBaseFindReplacePage& page =
        command == 38516 ? static_cast<const CWBaseFindReplacePage&>(sheet.m_find) : sheet.m_replace;
    saved = {page.m_nScope, page.m_bWholeWords, page.m_bMatchCase};
    return result;
}
