// The words of a presentation for the spelling session: the slides of the current collection
// from the current one on, wrapping round, and on each the objects with text, word by word.
#pragma once

#include "support/qvspell/SpellTypes.h"

#include <string>

class CPDoc;
class CPSlide;
class CPSlideObject;
class CPText;

class CPSpellTextProvider final : public CSpellTextProviderBase {
public:
    explicit CPSpellTextProvider(CPDoc* doc) : m_doc(doc) {}
    ~CPSpellTextProvider() override;
    // A provider of the document's words for the speller (which destroys it); null without a
    // document.
    static CPSpellTextProvider* Create(CPDoc* doc);
    CPDoc* GetDocument() const { return m_doc; }

    // False when no slide from the current one round to it holds a word.
    bool StartCheck() override;
    bool ReturnToStart() override;
    // 0 with a word, 1 when every slide was visited.
    int GetNextWord(SpellItem& item) override;
    bool ReplaceWord(const SpellItem& replacement) override;
    bool ReplaceAll(const SpellItem& replacement) override;
    // The word and one neighbour (the one before when it is the text's last word).
    bool DeleteWord(const SpellItem& word) override;
    void Destroy() override { delete this; }

    int CurrentSlideIndex() const { return m_currentSlide; }
    // Shows the word found last: its slide becomes the current one and its object the only
    // selected one; false when the session has no word.
    bool ShowCurrentWord();
    CPSlideObject* CurrentObject() const;

private:
    CPSlide* SlideAt(int index) const;
    // The first object after `afterId` (0: from the start) with a word.
    CPSlideObject* FindTextObject(CPSlide* slide, int afterId) const;
    bool Advance();
    CPText* CurrentText() const;

    CPDoc* m_doc;
    int m_currentSlide = 0;
    int m_startSlide = 0;
    int m_currentWord = -1;
    int m_currentObject = 0;
    std::u16string m_word;
};
