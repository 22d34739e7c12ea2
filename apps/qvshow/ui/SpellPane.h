// CPSpellPane: the presentation's spell-check pane: the framework's pane, and the word it shows
// is shown in the presentation too (its slide current, its object selected).
#pragma once

#include "libs/qvcore/panes/SpellPanes.h"

class CPSpellPane : public CQVSpellPane {
public:
    // Registers with the application's speller (none without an application).
    CPSpellPane();
    explicit CPSpellPane(CSpeller* speller);
    ~CPSpellPane() override;

    int Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);
    // The object whose text is under check, set and cleared by the main frame.
    void SetTextContext(void* context) { m_context = context; }
    void ClearTextContext() { m_context = nullptr; }
    void* TextContext() const { return m_context; }

    void onWrongWord(const SpellItem& item, const SpellResult& result) override;
    // After the pane has ended: message 1634 once, when the speller checked a text of ours.
    void endSpell() override;

private:
    CSpeller* Speller() const;
    CSpeller* m_speller = nullptr; // given, else the application's
    void* m_context = nullptr;
};
