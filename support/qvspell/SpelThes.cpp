/*
 * In the base class the word, sentence and action hooks are inert, so a session does real work
 * through the overrides of a derived class. GrammarCheck pulls sentences from GetNextSpellSentence
 * until it answers 0, while ThessCheckWord handles a single word in the language of m_options.
 * Both ask DialogsOnDisplay about m_parent to choose between showing dialogs and running headless.
 */
#include "support/qvspell/SpelThes.h"

#include "support/qvspell/internal/LanguageTable.h"
#include "support/qvspell/internal/ProofingDialogs.h"
#include "support/qvspell/internal/Thesaurus.h"

#include "platform/user/TestInput.h"
#include "platform/user/UserTypes.h"

#include <vector>

CSpelThes::CSpelThes(const CLanguageOptions& options, HWND parent) : m_options(options), m_parent(parent) {}

CSpelThes::~CSpelThes() = default;

int CSpelThes::GetNextSpellWord(std::u16string& text)
{
    text.clear();
    return 0;
}

int CSpelThes::GetNextSpellSentence(std::u16string& text)
{
    text.clear();
    return 0;
}

void CSpelThes::MoveBackToBeginningOfCurrentToken() {}

void CSpelThes::DoSpellAction(int, const std::u16string&, int, int) {}

void CSpelThes::OnWrongWord(int, int) {}

HWND CSpelThes::GetDlg() const
{
    return nullptr;
}

int CSpelThes::GrammarCheck()
{
    const bool shown = qvspell::DialogsOnDisplay(m_parent);
    std::u16string sentence;
    while (GetNextSpellSentence(sentence) != 0) {
        // Without a display the sentences are still pulled to the end, so a derived class's
        // position moves on, but none is examined.
        if (!shown)
            continue;
        // A false answer leaves both loops and skips the closing message.
        for (const qvspell::GrammarFinding& finding : qvspell::FindGrammarProblems(sentence))
            if (!qvspell::ShowGrammarFinding(m_parent, sentence, finding))
                return 1;
    }
    if (shown)
        qvspell::ShowGrammarDone(m_parent);
    return 1;
}

int CSpelThes::ThessCheckWord(std::u16string& word, POINT pt)
{
    int language = m_options.language;
    // Resolved first, so the langNone test below also covers a primary language that is itself
    // none.
    if (language == langPrimary)
        language = qvspell::ProcessPrimaryLanguage();
    std::vector<std::u16string> synonyms;
    const bool found = language != langNone && qvspell::LookUpSynonyms(language, word, synonyms);
    if (qvspell::DialogsOnDisplay(m_parent)) {
        std::u16string chosen;
        if (!qvspell::ShowThesaurusDialog(m_parent, pt, word, synonyms, found, chosen))
            return 0;
        word = chosen;
        return 1;
    }
    if (!found)
        return 0;
    // The dialog lists the synonyms; OK takes the one typed or chosen (control 1), else the first.
    HeadlessAnswer answer;
    if (!HeadlessScriptTake(u"Thesaurus", word, &answer)) {
        HeadlessLog(u"thesaurus dialog \"Thesaurus\" answered with Cancel");
        return 0;
    }
    if (answer.button != IDOK)
        return 0;
    // A lookup can succeed with an empty list, hence the guard. An empty text for control 1
    // replaces the default too, and then `word` stays untouched.
    std::u16string chosen = synonyms.empty() ? std::u16string() : synonyms.front();
    for (const auto& [id, text] : answer.values)
        if (id == 1)
            chosen = text;
    if (chosen.empty())
        return 0;
    word = chosen;
    return 1;
}
