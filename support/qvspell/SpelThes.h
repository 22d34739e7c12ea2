// CSpelThes: the spelling, grammar and thesaurus driver of one dialog session. A program derives
// from it to hand out its words and sentences and to carry out the actions.
#pragma once

#include "support/qvspell/SpellTypes.h"

#include <string>


class CSpelThes {
public:
    // `options` may still be empty: the derived class fills its copy (m_options) afterwards.
    CSpelThes(const CLanguageOptions& options, HWND parent);
    virtual ~CSpelThes();
    CSpelThes(const CSpelThes&) = delete;
    CSpelThes& operator=(const CSpelThes&) = delete;

    // 1 with the next word (possibly empty), 0 when the text is done. None in the base.
    virtual int GetNextSpellWord(std::u16string& text);
    // 1 with the next sentence, 0 when the text is done. None in the base.
    virtual int GetNextSpellSentence(std::u16string& text);
    virtual void MoveBackToBeginningOfCurrentToken();
    // The dialog's action on the current word: codes 1 to 8 as the programs define them.
    virtual void DoSpellAction(int action, const std::u16string& text, int startOffset, int endOffset);
    virtual void OnWrongWord(int startOffset, int endOffset);

    // The session's dialog window; null while no dialog is shown (always, without a screen).
    HWND GetDlg() const;
    // Walks the sentences; on a display each finding is shown (Close ends the walk) and the end
    // is told in words. Returns 1.
    int GrammarCheck();
    // Shows the synonyms of `word` ("Thesaurus" dialog, near `pt`); 1 when one was chosen, which
    // then replaces `word`; 0 otherwise. Without a thesaurus or synonyms the dialog on a display
    // says so; headless, 0 at once.
    int ThessCheckWord(std::u16string& word, POINT pt);

protected:
    CLanguageOptions m_options;
    HWND m_parent = nullptr;
};
