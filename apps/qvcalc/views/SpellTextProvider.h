// CSSpellTextProvider: the words of a sheet's cells for the spelling pane's speller, walked as
// the spelling walker walks them, each shown selected in the cell editor; corrections go into
// the cells.
#pragma once

#include "apps/qvcalc/frame/SpellWalker.h"

#include <memory>
#include <string>

class CSDoc;
class CSEdit;

class CSSpellTextProvider : public CSpellTextProviderBase {
public:
    CSSpellTextProvider(CSDoc* sheet, POINT start, const RECT& range);
    ~CSSpellTextProvider() override;

    // The editor in spelling mode that shows the current cell.
    void SetContextEditor(CSEdit* editor);

    bool StartCheck() override;
    bool ReturnToStart() override { return true; }
    // 0 with a word, 1 at the end (after the round the user agreed to, 10050).
    int GetNextWord(SpellItem& item) override;
    bool ReplaceWord(const SpellItem& replacement) override;
    bool ReplaceAll(const SpellItem& replacement) override;
    bool DeleteWord(const SpellItem& word) override;
    int Reserved() override { return 0; }

    POINT GetCell() const { return m_walk.GetCell(); }
    int GetEditOffset() const { return m_walk.GetEditOffset(); }

private:
    // The cell's text with the current word replaced (the cell's own text, earlier corrections
    // included); false in a cell whose shown text is not what it holds.
    bool StoreReplacement(std::u16string_view with, int offsetDelta);
    void BeforeChange();

    CSDoc* m_sheet;
    CSEdit* m_editor = nullptr;
    CSSpellThes m_walk;
    std::u16string m_word;
    bool m_changed = false;
    int m_held = 0; // where the shown text starts in the cell's edit text; -1: not there
};
