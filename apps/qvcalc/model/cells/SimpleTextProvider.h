// CSSimpleTextProvider: the words of one plain text for a spelling session: runs between
// punctuation and white space, from the start, the last one replaceable.
#pragma once

#include "support/qvspell/SpellTypes.h"

#include <string>

class CSSimpleTextProvider : public CSpellTextProviderBase {
public:
    explicit CSSimpleTextProvider(std::u16string text = {});
    ~CSSimpleTextProvider() override;

    // A new text, walked from its start.
    void Reset(std::u16string text);
    const std::u16string& GetText() const { return m_text; }

    bool StartCheck() override { return true; }
    bool ReturnToStart() override { return true; }
    // 0 with the next word (at most 4096 characters; the text stays valid until the next
    // call); 1 for an empty text, and at the end, where the walk starts over.
    int GetNextWord(SpellItem& item) override;
    // The word last returned becomes the replacement's text (a null text is empty); the walk
    // goes on after it.
    bool ReplaceWord(const SpellItem& replacement) override;
    // Not offered: false, nothing changes.
    bool ReplaceAll(const SpellItem&) override { return false; }
    bool DeleteWord(const SpellItem&) override { return false; }
    // Its holder owns it: a speller letting go of it deletes nothing.
    void Destroy() override {}

private:
    std::u16string m_text;
    std::u16string m_word;
    size_t m_pos = 0;
    size_t m_wordStart = 0;
};
