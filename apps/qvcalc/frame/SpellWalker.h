// CSSpellThes: the text source of the spelling dialog and the thesaurus over a sheet: walks the
// cells of a range row by row, splits each cell's text into words, keeps the dialog's context
// edit showing the current word selected, and shows the current cell in the sheet.
#pragma once

#include "support/qvspell/SpelThes.h"
#include "support/qvspell/SpellTypes.h"

#include <string>

class CSDoc;

class CSSpellThes : public CSpelThes {
public:
    // The buffer a cell's text is read into, in characters.
    static constexpr int kTextCapacity = 4096;

    CSSpellThes(CSDoc* sheet, HWND parent);
    ~CSSpellThes() override;

    // Settings from the application; a one-cell range stands for the whole sheet.
    void InitSettings(POINT start, const RECT& range);
    // The next word of the current cell; FALSE at its end (nothing selected then).
    BOOL NextWordInCell(std::u16string& word);
    // The next word of the range; FALSE at the end, or after a full round when wrapped.
    BOOL NextWord(std::u16string& word);
    // The views select the cell (or the whole range) and the word is selected again.
    void ShowPosition(POINT cell);
    // The scan starts again at the cell text's beginning with no offset.
    void RestartCell();
    // The current word selected in the context edit, shifted by the edit offset.
    void SelectCurrentWord();
    // Where the walked text (with this walk's changes) starts in the current cell's edit text:
    // 0, or 1 after a leading apostrophe; -1 when the cell holds something else than it shows
    // (a formula, a formatted number, a text cut at the buffer), which a correction must not
    // overwrite.
    int ShownTextStart() const;
    // Characters the context edit shows before the walked text (an editor showing the cell's
    // edit text); 0 for each new cell.
    void SetContextShift(int shift) { m_contextShift = shift; }

    // ---- the dialog engine's hooks ----
    // At the end before the start cell the user is asked (10050) whether to go on from the
    // range's start.
    int GetNextSpellWord(std::u16string& text) override;
    // 3 change and 8 delete the current word in its cell (the edit offset grows by the change of
    // length), 4 changes it everywhere in the sheet, 7 re-checks the open sheets' spelling
    // marks; other codes, or no current word, do nothing, and so do 3 and 8 in a cell whose
    // shown text is not what it holds.
    void DoSpellAction(int action, const std::u16string& text, int startOffset, int endOffset) override;

    void SetContextEdit(HWND edit) { m_contextEdit = edit; }
    // The current word in the cell text (-1: none), and the cell where the walk began.
    int GetWordStart() const { return m_wordStart; }
    int GetWordEnd() const { return m_wordEnd; }
    POINT GetStartCell() const { return POINT{m_startColumn, m_startRow}; }
    // A correction of the current cell moved its later words by delta characters.
    void AddEditOffset(int delta) { m_editOffset += delta; }
    // Whether the last word found opened a cell (the walk entered it then).
    bool EnteredNewCell() const { return m_enteredCell; }
    int GetEditOffset() const { return m_editOffset; }
    POINT GetCell() const { return POINT{m_column, m_row}; }
    int GetCodePage() const { return m_codePage; }
    BOOL IsWrapped() const { return m_wrapped; }
    const std::u16string& GetCellText() const { return m_cellText; }

private:
    int m_editOffset = 0;
    int m_contextShift = 0;
    HWND m_contextEdit = nullptr;
    CSDoc* m_sheet;
    int m_alwaysSuggest = 0;
    int m_useOnlyMainDictionary = 0;
    short m_language = 0;
    std::u16string m_userDictionary;
    int m_codePage = 1252;
    int m_startColumn = 0, m_startRow = 0;
    int m_column = 0, m_row = 0;
    int m_lastColumn = 0, m_lastRow = 0;
    int m_rangeLeft = 0, m_rangeTop = 0, m_rangeRight = 0, m_rangeBottom = 0;
    BOOL m_wrapped = FALSE;
    BOOL m_changed = FALSE;
    BOOL m_started = FALSE;
    BOOL m_singleCell = FALSE;
    std::u16string m_cellText;
    std::u16string m_currentText; // the cell's text with this walk's changes
    // The scan position and the current word, as offsets into m_cellText (-1: none).
    int m_scan = -1;
    int m_wordStart = -1, m_wordEnd = -1;
    bool m_enteredCell = false;
};
