// The text walkers of the spelling, grammar and thesaurus sessions: CWTextWalk hands out the
// words (or paragraphs) of a text body's range, table cells in row order, wrapping round once
// when the walk began at a bare caret, and replaces words with undo. CWSpellThes adapts it to a
// dialog session of the spelling library, CWSpellTextProvider to the spelling pane's session.
#pragma once

#include "support/qvspell/SpelThes.h"
#include "support/qvspell/SpellTypes.h"

#include <string>
#include <string_view>

class CTextBody;

class CWTextWalk {
public:
    static constexpr char16_t Placeholder = 1, ParagraphEnd = 13, Space = 32, Apostrophe = 146;
    static constexpr BYTE MisspeltMark = 0x04;

    // Saves the body's caret and selection and sets up the range (see SetUpRange).
    void Begin(CTextBody* body);
    // Writes the saved caret and selection back, each within the text.
    void RestoreCaret();
    // A bare caret: from the start of its word to the end of the text (then wrapping round);
    // a selection: from the start of its first word to the end of its last.
    void SetUpRange();
    // true with the next word in `word` (empty for a word next to character 146 and for a
    // finished cell), false when the walk is done.
    bool NextWord();
    // true with the next paragraph's text, false when the walk is done.
    bool NextSentence(std::u16string& sentence);
    // Replaces [start, end) of the current body with text as undoable edits; the walk and the
    // saved caret and selection follow the change.
    void Replace(int start, int end, std::u16string_view text);
    // Sets or clears the misspelling mark on [start, end) of the current body.
    void Mark(int start, int end, bool set);
    // The last text position of a body (its length less the closing marks).
    static int TextEnd(const CTextBody* body);

    CTextBody* m_pMain = nullptr;
    CTextBody* m_pCurrent = nullptr;
    int m_nRangeStart = 0, m_nRangeEnd = 0;
    int m_nPos = 0;
    bool m_bWrap = false;
    bool m_bInCell = false;
    int m_nCell = 0;
    int m_nCellStart = 0, m_nCellEnd = 0, m_nCellPos = 0;
    int m_nWordStart = 0, m_nWordEnd = 0;
    std::u16string m_word, m_lastWord;
    int m_nSavedCaret = 0, m_nSavedSelStart = 0, m_nSavedSelEnd = 0;

protected:
    // Wraps round when the walk may; false when it is done.
    bool WrapOrDone();
    // Hands out [start, end) of body as the word, or an empty one next to character 146.
    void HandOut(CTextBody* body, int start, int end);
    // The table cell to walk at the main body's position, or none; count gets the number of
    // cells of that table.
    CTextBody* CellBodyAt(int pos, int cell, int& count) const;
};

// The grammar check, the thesaurus and the context menu's suggestions.
class CWSpellThes : public CSpelThes, public CWTextWalk {
public:
    explicit CWSpellThes(CTextBody* body);
    // Puts the caret and selection back.
    ~CWSpellThes() override;

    int GetNextSpellWord(std::u16string& text) override;
    int GetNextSpellSentence(std::u16string& text) override;
    void MoveBackToBeginningOfCurrentToken() override;
    // 1, 5, 6, 7 clear the mark; 3 replaces, 4 replaces all, 8 deletes the word and a space.
    void DoSpellAction(int action, const std::u16string& text, int startOffset, int endOffset) override;
    void OnWrongWord(int startOffset, int endOffset) override;

    // Replaces the word around the body's caret with the suggestion (the context menu).
    static void ReplaceWordAtCaret(CTextBody* body, std::u16string_view suggestion);

    bool m_bModified = false;
    POINT m_dialogPos{0, 0};

private:
    void ChangeAll(const std::u16string& text);
    void ShowWord(int start, int end);
};

// The spelling pane's text and user-interface provider. The pane's session destroys neither:
// the view keeps the provider for as long as it spells.
class CWSpellTextProvider : public CSpellTextProviderBase, public CSpellUIProviderBase, public CWTextWalk {
public:
    CWSpellTextProvider();
    ~CWSpellTextProvider() override;

    // Points the walk at the body (main and current).
    void SetBody(CTextBody* body);

    bool StartCheck() override;
    // Puts the caret and selection back and tells the user the check is complete.
    bool ReturnToStart() override;
    int GetNextWord(SpellItem& item) override;
    bool ReplaceWord(const SpellItem& replacement) override;
    bool ReplaceAll(const SpellItem& replacement) override;
    bool DeleteWord(const SpellItem& word) override;
    void Destroy() override {}

    void onWrongWord(const SpellItem& item, const SpellResult& result) override;
    void onIgnore(const SpellItem& item) override;
    void onIgnoreAll(const SpellItem& item) override;
    void onAddToUserDict(const SpellItem& item) override;
    void setSpeller(CSpeller* speller) override { m_pSpeller = speller; }

private:
    CSpeller* m_pSpeller = nullptr;
};

// Shows a word of the walk: caret, active body, scrolling, selection and mark.
void ShowWalkWord(CWTextWalk& walk);
