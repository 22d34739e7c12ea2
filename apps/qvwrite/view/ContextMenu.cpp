#include "apps/qvwrite/view/ContextMenu.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/macros/MacroMenuMgr.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "support/qvspell/Speller.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/PopupBar.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr UINT ContextMenuId = 14005;
// The main frame's mini bar, which shows the context menu under it.
constexpr UINT MiniBarId = 2014;
constexpr UINT CmdCopy = 38512, CmdCut = 38513, CmdPaste = 38521, CmdTableInsert = 38639;
constexpr UINT CmdPlaceholder = 38597, CmdFirstSuggestion = 38664;
constexpr int MaxSuggestions = 5;

CWContextMenuManager::SuggestHook g_suggest = nullptr;

// Loads menu 14005 and hands out its sub-menu; false when the resource is missing.
bool LoadSubMenu(int index, HMENU* menu, HMENU* popup)
{
    HMENU loaded = ::LoadMenuW(AfxFindResourceHandle(MAKEINTRESOURCEW(ContextMenuId), RT_MENU), MAKEINTRESOURCEW(ContextMenuId));
    if (!loaded)
        return false;
    HMENU sub = ::GetSubMenu(loaded, index);
    if (!sub) {
        ::DestroyMenu(loaded);
        return false;
    }
    *menu = loaded;
    *popup = sub;
    return true;
}

GField* ObjectAt(CTextBody* body, int pos)
{
    if (!body || pos < 0 || pos >= body->GetTextLength() || body->text[pos] != 1)
        return nullptr;
    return body->GetFieldAt(pos);
}

bool IsWordChar(char16_t c) { return std::iswalnum(wint_t(c)) || c == u'\''; }

class CWContextCutCopyModifierState : public CWMenuState {
public:
    bool IsApplicable(CTextBody* body, CWView*, int, int, int) override { return body->selStart == body->selEnd; }
    void AdjustMenu(CTextBody*, CWView*, int, int, int, HMENU popup) override
    {
        ::EnableMenuItem(popup, CmdCut, MF_BYCOMMAND | MF_GRAYED);
        ::EnableMenuItem(popup, CmdCopy, MF_BYCOMMAND | MF_GRAYED);
    }
};

class CWContextPasteModifierState : public CWMenuState {
public:
    bool IsApplicable(CTextBody*, CWView*, int, int, int) override
    {
        for (UINT f : {::RegisterClipboardFormatW(u"Orvanta Write 2004"), UINT(CF_TEXT), UINT(CF_BITMAP),
                       UINT(CF_METAFILEPICT), UINT(CF_DIB), ::RegisterClipboardFormatW(u"Rich Text Format")})
            if (::IsClipboardFormatAvailable(f))
                return false;
        return true;
    }
    void AdjustMenu(CTextBody*, CWView*, int, int, int, HMENU popup) override
    {
        ::EnableMenuItem(popup, CmdPaste, MF_BYCOMMAND | MF_GRAYED);
    }
};

class CWContextTableModifierState : public CWMenuState {
public:
    bool IsApplicable(CTextBody* body, CWView*, int, int, int) override { return body->kind == CTextBody::CellBody; }
    void AdjustMenu(CTextBody*, CWView*, int, int, int, HMENU popup) override
    {
        HMENU menu = nullptr, table = nullptr;
        if (!LoadSubMenu(4, &menu, &table))
            return;
        const int count = ::GetMenuItemCount(table);
        for (int i = 0; i < count; ++i) {
            const UINT id = ::GetMenuItemID(table, i);
            if (id == UINT(-1) || id == CmdTableInsert)
                continue;
            WCHAR text[256]{};
            ::GetMenuStringW(table, UINT(i), text, 255, MF_BYPOSITION);
            ::AppendMenuW(popup, id == 0 ? MF_SEPARATOR : MF_STRING, id, text);
        }
        ::DestroyMenu(menu);
    }
};

class CWFieldMenuState : public CWMenuState {
public:
    bool IsApplicable(CTextBody* body, CWView*, int, int, int pos) override
    {
        GField* f = ObjectAt(body, pos);
        return f && f->m_nKind == GField::Ole;
    }
    bool BuildMenu(CTextBody* body, CWView* view, int, int, int pos, HMENU* menu, HMENU* popup) override
    {
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->ActivateFrame();
        // The menu is about the object: it becomes the selected one first.
        view->SetCurrentOleItem(ObjectAt(body, pos));
        view->UpdateWindow();
        if (!view->GetSelectedObject(CWView::OleSlot))
            return false;
        return LoadSubMenu(0, menu, popup);
    }
};

class CWSpellCheckMenuState : public CWMenuState {
public:
    CWSpellCheckMenuState()
    {
        m_states.push_back(std::make_unique<CWContextCutCopyModifierState>());
        m_states.push_back(std::make_unique<CWContextPasteModifierState>());
    }
    bool IsApplicable(CTextBody* body, CWView*, int, int, int pos) override
    {
        return CWOptions::Get().m_bAutoSpell && pos >= 0 && pos < body->hyphenFlags.GetCount() &&
               (body->hyphenFlags[pos] & 0x04) != 0;
    }
    bool BuildMenu(CTextBody* body, CWView* view, int, int, int pos, HMENU* menu, HMENU* popup) override
    {
        if (!LoadSubMenu(2, menu, popup))
            return false;
        int start = pos, end = pos;
        while (start > 0 && IsWordChar(body->text[start - 1]))
            --start;
        while (end < body->GetTextLength() - 3 && IsWordChar(body->text[end]))
            ++end;
        std::vector<std::u16string>& choices = view->m_arrChoices;
        choices.clear();
        CWContextMenuManager::FetchSuggestions(body->GetTextRange(start, end), choices);
        ::DeleteMenu(*popup, 38660, MF_BYCOMMAND);
        ::DeleteMenu(*popup, 38662, MF_BYCOMMAND);
        const int n = int(choices.size());
        for (int p = 0; p < std::min(n, MaxSuggestions); ++p)
            ::ModifyMenuW(*popup, UINT(p), MF_BYPOSITION | MF_STRING, CmdFirstSuggestion + p,
                          reinterpret_cast<LPCWSTR>(choices[size_t(p)].c_str()));
        for (int p = std::max(n, 1); p < MaxSuggestions; ++p)
            ::DeleteMenu(*popup, CmdFirstSuggestion + p, MF_BYCOMMAND);
        return true;
    }
};

class CWDefaultMenuState : public CWMenuState {
public:
    CWDefaultMenuState()
    {
        m_states.push_back(std::make_unique<CWContextCutCopyModifierState>());
        m_states.push_back(std::make_unique<CWContextTableModifierState>());
    }
    bool IsApplicable(CTextBody*, CWView*, int, int, int) override { return true; }
    bool BuildMenu(CTextBody* body, CWView*, int, int, int pos, HMENU* menu, HMENU* popup) override
    {
        if (!LoadSubMenu(1, menu, popup))
            return false;
        GField* f = ObjectAt(body, pos);
        if (body->text[std::clamp(pos, 0, body->GetTextLength() - 1)] != 1) {
            AddQuickMacros(*popup);
            return true;
        }
        UINT command = 0, text = 0;
        switch (f ? f->m_nKind : 0) {
        case 2:
            command = 38514, text = 14701;
            break;
        case 3:
            command = 38520, text = 14823;
            break;
        case 10:
            if (f->GetNoteBody())
                command = 38518, text = 14730;
            break;
        case 11:
            command = 38510, text = 14655;
            break;
        case 12:
            // A form field, named by the kind of control it shows.
            if (auto* cell = dynamic_cast<GOle*>(f)) {
                const int type = cell->GetItem() ? cell->GetItem()->GetFieldControlType() : 0;
                command = 38511, text = type == 0 ? 14733 : type == 1 ? 14782 : 14656;
            }
            break;
        case 13:
            command = 38526, text = 14939;
            break;
        default:
            break;
        }
        if (command) {
            CString label;
            label.LoadString(text);
            ::ModifyMenuW(*popup, CmdPlaceholder, MF_BYCOMMAND | MF_STRING, command, label.GetString());
        } else {
            // No field to edit: the placeholder goes with the separator above it.
            const int count = ::GetMenuItemCount(*popup);
            for (int i = 0; i < count; ++i)
                if (::GetMenuItemID(*popup, i) == CmdPlaceholder) {
                    ::DeleteMenu(*popup, UINT(i), MF_BYPOSITION);
                    if (i > 0)
                        ::DeleteMenu(*popup, UINT(i - 1), MF_BYPOSITION);
                    break;
                }
        }
        AddQuickMacros(*popup);
        return true;
    }

private:
    static void AddQuickMacros(HMENU popup)
    {
        CMenu items;
        items.Attach(popup);
        GetDefaultMacroMenuMgr().AddQuickMacroPopupMenu(items, 4);
        items.Detach();
    }
};

} // namespace

CWStateArray::CWStateArray() = default;
CWStateArray::~CWStateArray() = default;
CWMenuState::~CWMenuState() = default;

CWContextMenuManager::CWContextMenuManager()
{
    m_states.push_back(std::make_unique<CWFieldMenuState>());
    m_states.push_back(std::make_unique<CWSpellCheckMenuState>());
    m_states.push_back(std::make_unique<CWDefaultMenuState>());
}

CWContextMenuManager::~CWContextMenuManager() = default;

void CWContextMenuManager::SetSuggestionsForTesting(SuggestHook hook) { g_suggest = hook; }

void CWContextMenuManager::FetchSuggestions(const std::u16string& word, std::vector<std::u16string>& list)
{
    if (g_suggest) {
        const std::vector<std::u16string> found = g_suggest(word);
        list.insert(list.end(), found.begin(), found.end());
        return;
    }
    CSpeller speller;
    SpellItem item{reinterpret_cast<const WCHAR*>(word.c_str())};
    const SHORT language = CWOptions::Get().m_nSpellLanguage;
    item.language = language > 0 ? ELanguage(language) : langPrimary;
    const SpellResult result = speller.spellWord(item);
    list.insert(list.end(), result.suggestions.begin(), result.suggestions.end());
}

bool CWContextMenuManager::TryState(CTextBody* body, CWMenuState& state, CWView* view, int pos, int x, int y)
{
    if (!body || !view || !state.IsApplicable(body, view, x, y, pos))
        return false;
    HMENU menu = nullptr, popup = nullptr;
    if (!state.BuildMenu(body, view, x, y, pos, &menu, &popup))
        return false;
    for (const auto& modifier : state.Modifiers())
        if (modifier->IsApplicable(body, view, x, y, pos))
            modifier->AdjustMenu(body, view, x, y, pos, popup);
    CWnd* main = AfxGetMainWnd();
    auto* frame = dynamic_cast<CQVMDIFrame*>(main);
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    if (!bars) {
        // A frame without command bars: the plain popup.
        ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, x + 1, y, 0, main ? main->m_hWnd : view->m_hWnd, nullptr);
        ::DestroyMenu(menu);
        return true;
    }
    CFrameWnd* site = bars->GetSite();
    bars->SetSite(frame);
    CMenu items;
    items.Attach(popup);
    CXTPCommandBarsContextMenus* menus = bars->GetContextMenus();
    auto* mini = menus ? dynamic_cast<CXTPMiniToolBar*>(menus->FindCommandBar(MiniBarId)) : nullptr;
    if (mini) {
        // On the mini bar, as a context menu of the bars for as long as it shows; the site
        // stays the main window.
        CXTPPopupBar* bar = menus->Add(ContextMenuId, u"Context Menu", &items);
        if (bar) {
            bar->InternalAddRef();
            mini->TrackPopupMenu(bar, TPM_RIGHTBUTTON, x + 1, y);
            menus->Remove(ContextMenuId);
            bar->InternalRelease();
        }
    } else {
        CXTPCommandBars::TrackPopupMenu(&items, TPM_RIGHTBUTTON, x + 1, y, frame, nullptr, nullptr, bars);
        bars->SetSite(site);
    }
    items.Detach();
    ::DestroyMenu(menu);
    return true;
}

void CWContextMenuManager::ShowContextMenu(int pos, CWView* view, CTextBody* body, int x, int y)
{
    for (const auto& state : m_states)
        if (TryState(body, *state, view, pos, x, y)) {
            m_bShown = 1;
            return;
        }
}

namespace {

// In a table cell the context menu's entry opens the rows-and-columns popup (`item` of the
// menu's fourth popup); elsewhere, or without the menu, the entry goes. It is hidden rather
// than deleted: the bar is walking its controls while this update runs.
void UpdateTableContextPopup(CWView& view, CCmdUI* pCmdUI, int item)
{
    const CTextBody* body = view.GetCaretBody();
    const bool inCell = body && body->kind == CTextBody::CellBody;
    CXTPControl* control = CXTPControl::FromUI(pCmdUI);
    if (!control) {
        pCmdUI->Enable(inCell);
        return;
    }
    HMENU menu = nullptr, popups = nullptr;
    HMENU sub = inCell && LoadSubMenu(3, &menu, &popups) ? ::GetSubMenu(popups, item) : nullptr;
    if (!sub) {
        if (menu)
            ::DestroyMenu(menu);
        control->SetVisible(FALSE);
        return;
    }
    // The entry opens its popup: it has no command of its own that could be missing.
    pCmdUI->Enable(TRUE);
    control->SetType(xtpControlPopup);
    control->SetFlags(control->GetFlags() | xtpFlagManualUpdate);
    CMenu entries;
    entries.Attach(sub);
    control->SetCommandBar(&entries);
    entries.Detach();
    ::DestroyMenu(menu);
}

} // namespace

void CWView::OnUpdateTableContextInsert(CCmdUI* pCmdUI) { UpdateTableContextPopup(*this, pCmdUI, 1); }

void CWView::OnUpdateTableContextDelete(CCmdUI* pCmdUI) { UpdateTableContextPopup(*this, pCmdUI, 0); }
