// The view's context menus: a chain of menu states, the first that applies to what lies at the
// caret builds the popup from menu 14005 and its modifier states gray or add entries.
#pragma once

#include "platform/user/UserTypes.h"

#include <memory>
#include <string>
#include <vector>

class CTextBody;
class CWView;

class CWMenuState;

// An owned, ordered list of states.
class CWStateArray {
public:
    CWStateArray();
    virtual ~CWStateArray();
    CWStateArray(const CWStateArray&) = delete;
    CWStateArray& operator=(const CWStateArray&) = delete;

protected:
    std::vector<std::unique_ptr<CWMenuState>> m_states;
};

class CWMenuState : public CWStateArray {
public:
    ~CWMenuState() override;
    virtual bool IsApplicable(CTextBody* body, CWView* view, int x, int y, int pos) = 0;
    // Loads the menu into *menu and gives its shown sub-menu; false when it cannot.
    virtual bool BuildMenu(CTextBody*, CWView*, int, int, int, HMENU*, HMENU*) { return false; }
    virtual void AdjustMenu(CTextBody*, CWView*, int, int, int, HMENU) {}
    const std::vector<std::unique_ptr<CWMenuState>>& Modifiers() const { return m_states; }
};

class CWContextMenuManager : public CWStateArray {
public:
    CWContextMenuManager();
    ~CWContextMenuManager() override;

    // Offers the request to each state in turn; the first that shows a menu wins. x, y: screen.
    void ShowContextMenu(int pos, CWView* view, CTextBody* body, int x, int y);
    // The spelling engine's suggestions for a word, best first.
    static void FetchSuggestions(const std::u16string& word, std::vector<std::u16string>& list);
    // Replaces the spelling engine for tests; null restores it.
    using SuggestHook = std::vector<std::u16string> (*)(const std::u16string& word);
    static void SetSuggestionsForTesting(SuggestHook hook);

    BYTE m_bShown = 0;

private:
    bool TryState(CTextBody* body, CWMenuState& state, CWView* view, int pos, int x, int y);
};
