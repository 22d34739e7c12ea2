/*
 * Decides whether words are spelled correctly and runs a session that pulls words from a text
 * provider and reports wrong ones to the user-interface providers. A session goes from
 * setTextProvider through beginSpell to doSpell, which returns at each reported word; the caller
 * then applies an action such as change or ignoreAll and calls doSpell again. When the text runs
 * out, doSpell calls endSpell, which gives the provider up, so another session needs a new one.
 * The ignore and change lists are consulted by spellWord and outlive a session.
 */
#include "support/qvspell/Speller.h"

#include "support/qvspell/Languages.h"
#include "support/qvspell/internal/LanguageTable.h"

#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <hunspell/hunspell.hxx>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace qvspell;

namespace {

char16_t Lower(char16_t c)
{
    // In these ranges (basic Latin, Latin-1, Cyrillic) the small letter lies 0x20 above the
    // capital: 0x410 becomes 0x430. 0xD7 is the multiplication sign and has no small form. Other
    // characters pass unchanged.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F))
        return char16_t(c + 0x20);
    return c;
}

std::u16string Lowered(std::u16string s)
{
    for (char16_t& c : s)
        c = Lower(c);
    return s;
}

// Adds to `words` without clearing it, and answers false only when the file cannot be opened.
bool ReadWords(const std::string& path, std::set<std::u16string>& words)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    size_t start = 0;
    // For "ab\r\ncd" the first round finds the newline at 3 and keeps "ab"; the second starts at
    // 4, finds none, takes "cd" up to 6 and leaves start at 7, which ends the loop.
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            words.insert(qvwin::FromUtf8(line));
        start = end + 1;
    }
    return true;
}

// The whole list, written beside the file and renamed over it.
bool WriteWords(const std::string& path, const std::set<std::u16string>& words)
{
    std::error_code ec;
    // With `ec` a failure does not throw; it shows when the temporary file cannot be opened.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string tmp = path + ".qvtmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        for (const std::u16string& w : words)
            out << qvwin::ToUtf8(w) << '\n';
        out.flush();
        // Also catches a failed open, since a stream that did not open stays in the failed state.
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace

struct CSpeller::Dictionaries {
    struct Entry {
        std::unique_ptr<Hunspell> hunspell; // null: looked for, none found
        std::string encoding;
    };
    std::map<int, Entry> byLanguage;

    // A miss is stored as well, so the files are searched for once per language until the map is
    // cleared. The returned pointer stays valid until then, because map entries do not move.
    Entry* Get(ELanguage language)
    {
        auto it = byLanguage.find(language);
        if (it == byLanguage.end()) {
            Entry entry;
            std::string aff, dic;
            const LanguageInfo* info = FindLanguage(language);
            if (info && FindSpellFiles(*info, aff, dic)) {
                entry.hunspell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
                entry.encoding = entry.hunspell->get_dict_encoding();
            }
            it = byLanguage.emplace(language, std::move(entry)).first;
        }
        return it->second.hunspell ? &it->second : nullptr;
    }
};

CSpeller::CSpeller() : m_dicts(new Dictionaries) {}

// Only Destroy is called: a session still running gets neither ReturnToStart nor the endSpell
// callbacks.
CSpeller::~CSpeller()
{
    if (m_provider)
        m_provider->Destroy();
}

void CSpeller::setDictionaryFolder(const WCHAR* folder)
{
    SetDictionaryFolder(folder && *folder ? qvwin::ToLinuxPath(folder) : std::string());
    // Loaded dictionaries and recorded misses both belong to the old folder, so they are dropped
    // and looked for again on next use.
    m_dicts->byLanguage.clear();
}

void CSpeller::setPrimarySpellLanguage(int16_t language)
{
    // m_primary must never be langPrimary, because Resolve replaces that value by m_primary and
    // would get it back unresolved.
    if (language == langPrimary)
        return;
    m_primary = static_cast<ELanguage>(language);
    SetProcessPrimaryLanguage(m_primary);
}

ELanguage CSpeller::getSpellLanguage() const
{
    return m_primary;
}

std::vector<std::u16string> CSpeller::enumSpellLanguages() const
{
    std::vector<std::u16string> names(kSpellLanguageCount + 1);
    for (int n = 1; n <= kSpellLanguageCount; ++n)
        if (IsSpelDictAvailable(static_cast<int16_t>(n)))
            names[static_cast<size_t>(n)] = FindLanguage(n)->name;
    return names;
}

void CSpeller::setUseUserDictionary(BOOL use)
{
    m_useUserDictionary = use != FALSE;
}

void CSpeller::setUserDictionaryName(const WCHAR* path)
{
    m_userDictionaryName = path ? path : u"";
    // Words of the previous dictionary must not carry over. A file that cannot be read leaves the
    // set empty.
    m_userWords.clear();
    if (!m_userDictionaryName.empty())
        ReadWords(qvwin::ToLinuxPath(m_userDictionaryName), m_userWords);
}

ELanguage CSpeller::Resolve(ELanguage language) const
{
    return language == langPrimary ? m_primary : language;
}

SpellResult CSpeller::spellWord(const SpellItem& item)
{
    SpellResult result;
    if (!item.text || !*item.text)
        return result;
    const std::u16string word(item.text);
    const ELanguage language = Resolve(item.language);
    // The ignore list comes before the change list and the dictionary, so an ignored word is
    // correct whatever they hold.
    if (language == langNone || m_ignoreAll.count(word))
        return result;
    // The lowered form lets a stored "widget" accept "Widget" and "WIDGET"; a stored "Widget" does
    // not accept "widget".
    if (m_useUserDictionary && (m_userWords.count(word) || m_userWords.count(Lowered(word))))
        return result;
    auto change = m_changeAll.find(word);
    // Reported as wrong without asking the dictionary, because doSpell applies the stored
    // replacement only to words of kind 1.
    if (change != m_changeAll.end()) {
        result.kind = 1;
        result.suggestions.push_back(change->second);
        return result;
    }
    Dictionaries::Entry* dict = m_dicts->Get(language);
    if (!dict)
        return result;
    std::string encoded;
    if (!ToEncoding(word, dict->encoding, encoded)) {
        result.kind = 1; // letters the language does not have
        return result;
    }
    if (dict->hunspell->spell(encoded))
        return result;
    result.kind = 1;
    for (const std::string& s : dict->hunspell->suggest(encoded)) {
        std::u16string suggestion = FromEncoding(s, dict->encoding);
        if (!suggestion.empty())
            result.suggestions.push_back(std::move(suggestion));
    }
    return result;
}

void CSpeller::addUIProvider(CSpellUIProviderBase* provider)
{
    m_ui.add(provider);
}

void CSpeller::removeUIProvider(CSpellUIProviderBase* provider)
{
    m_ui.remove(provider);
}

void CSpeller::setTextProvider(CSpellTextProviderBase* provider)
{
    // Setting the same provider again must not destroy it.
    if (provider == m_provider)
        return;
    // endSpell destroys the old provider and clears m_provider; the Destroy below serves a
    // provider without a running session.
    if (m_inSpell)
        endSpell();
    if (m_provider)
        m_provider->Destroy();
    m_provider = provider;
}

CSpellTextProviderBase* CSpeller::getTextProvider() const
{
    return m_provider;
}

bool CSpeller::beginSpell()
{
    if (m_inSpell)
        return true;
    if (!m_provider || !m_provider->StartCheck())
        return false;
    m_inSpell = true;
    m_currentWord.clear();
    m_ui.beginSpell();
    return true;
}

void CSpeller::doSpell()
{
    // Both are tested on every round, since provider calls may end the session or take the
    // provider away.
    while (m_inSpell && m_provider) {
        SpellItem item;
        if (m_provider->GetNextWord(item) != 0) {
            endSpell();
            return;
        }
        if (!item.text || !*item.text)
            continue;
        SpellResult result = spellWord(item);
        if (result.kind == 0)
            continue;
        const std::u16string word(item.text);
        auto change = m_changeAll.find(word);
        if (change != m_changeAll.end()) {
            // Copied because SpellItem only borrows the text, and the map entry could change
            // during the call.
            const std::u16string replacement = change->second;
            m_provider->ReplaceWord({replacement.c_str(), item.language});
            continue;
        }
        // The provider's text lasts only until its next GetNextWord, while changeAll needs the
        // word later as its key.
        m_currentWord = word;
        m_currentLanguage = item.language;
        const SpellItem current{m_currentWord.c_str(), m_currentLanguage};
        m_ui.onWrongWord(current, result);
        return;
    }
}

void CSpeller::endSpell()
{
    if (!m_inSpell)
        return;
    // The state is cleared before any callback runs, so a nested endSpell returns at once and a
    // nested setTextProvider cannot destroy this provider a second time. Destroy comes last, after
    // the final use.
    m_inSpell = false;
    CSpellTextProviderBase* provider = m_provider;
    m_provider = nullptr;
    if (provider)
        provider->ReturnToStart();
    m_ui.endSpell();
    if (provider)
        provider->Destroy();
}

bool CSpeller::isInSpell() const
{
    return m_inSpell;
}

void CSpeller::ignore(const SpellItem& item)
{
    // Nothing is remembered, so the next occurrence is reported again.
    m_ui.onIgnore(item);
}

void CSpeller::ignoreAll(const SpellItem& item)
{
    if (item.text && *item.text)
        m_ignoreAll.insert(item.text);
    m_ui.onIgnoreAll(item);
}

void CSpeller::change(const SpellItem& item)
{
    if (m_provider && item.text)
        m_provider->ReplaceWord(item);
    m_ui.onChange(item);
}

void CSpeller::changeAll(const SpellItem& item)
{
    // `item` is the replacement, so the key is the word last reported: after "teh", changeAll with
    // "the" stores "teh" to "the", and doSpell then replaces later ones without reporting them.
    if (!m_currentWord.empty() && item.text)
        m_changeAll[m_currentWord] = item.text;
    if (m_provider && item.text)
        m_provider->ReplaceAll(item);
    m_ui.onChangeAll(item);
}

void CSpeller::del(const SpellItem& item)
{
    if (m_provider)
        m_provider->DeleteWord(item);
    m_ui.onDelete(item);
}

BOOL CSpeller::addWordToUserDictionary(const SpellItem& item)
{
    BOOL written = TRUE;
    if (item.text && *item.text) {
        m_userWords.insert(item.text);
        if (!m_userDictionaryName.empty()) {
            const std::string path = qvwin::ToLinuxPath(m_userDictionaryName);
            // Words another speller added since this one read the file stay.
            std::set<std::u16string> onDisk;
            // A missing file is no error here: the set stays empty and the file is written from
            // this speller's words.
            ReadWords(path, onDisk);
            onDisk.insert(m_userWords.begin(), m_userWords.end());
            // Without a dictionary name this is skipped and the answer is TRUE, the word being
            // kept in memory only.
            written = !path.empty() && WriteWords(path, onDisk) ? TRUE : FALSE;
        }
    }
    m_ui.onAddToUserDict(item);
    return written;
}
