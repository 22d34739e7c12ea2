/*
 * Turns the framework library's list resource into entries and keeps the language library of the
 * chosen locale loaded. SelectLanguage reads the list while there are no entries, looks the locale
 * up, swaps the loaded library and then sets the series name pattern from it. The pattern
 * therefore follows the current library, and falls back when there is none. The table owns one
 * library handle, freed on a switch or on destruction.
 */
#include "servers/qvchart/control/LanguageTable.h"

#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "servers/qvchart/model/ChartGroup.h"

namespace qvchart {

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF; }

// At the end of the text the word is empty and `at` stays at the size, so further calls are
// harmless.
std::u16string NextWord(const std::u16string& text, size_t& at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    const size_t start = at;
    while (at < text.size() && !IsSpace(text[at]))
        ++at;
    return text.substr(start, at - start);
}

bool ParseHex(const std::u16string& word, ULONG& out)
{
    size_t i = 0;
    if (word.size() > 2 && word[0] == u'0' && (word[1] == u'x' || word[1] == u'X'))
        i = 2;
    // More than eight digits would overflow the 32-bit result. An empty word fails here too, which
    // is how the list's end is noticed.
    if (i >= word.size() || word.size() - i > 8)
        return false;
    ULONG v = 0;
    for (; i < word.size(); ++i) {
        const char16_t c = word[i];
        int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                : c >= u'A' && c <= u'F'                                  ? c - u'A' + 10
                                                                          : -1;
        if (d < 0)
            return false;
        v = v * 16 + ULONG(d);
    }
    out = v;
    return true;
}

// The series name pattern of the current library (string 12027), or the built-in one.
void ApplyTexts(HMODULE library)
{
    char16_t buf[256] = {};
    if (library && LoadStringW(library, 12027, buf, 256) > 0)
        SetSeriesNamePattern(buf);
    else
        SetSeriesNamePattern(u"");
}

} // namespace

std::vector<LanguageEntry> ParseLanguageList(const std::u16string& text)
{
    std::vector<LanguageEntry> out;
    size_t at = 0;
    for (;;) {
        LanguageEntry e;
        e.file = NextWord(text, at);
        e.folder = NextWord(text, at);
        e.code = NextWord(text, at);
        if (!ParseHex(NextWord(text, at), e.locale))
            break;
        out.push_back(std::move(e));
    }
    return out;
}

LanguageTable::~LanguageTable()
{
    if (m_current)
        FreeLibrary(m_current);
}

bool LanguageTable::LoadLanguageList()
{
    HMODULE core = LoadLibraryExW(m_listModule.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!core)
        return false;
    // The handles and bytes found here belong to `core`, so the text is copied out before the
    // library is freed.
    HRSRC res = FindResourceW(core, MAKEINTRESOURCEW(23165), u"TEXT");
    HGLOBAL data = res ? LoadResource(core, res) : nullptr;
    const auto* bytes = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
    if (!bytes) {
        FreeLibrary(core);
        return false;
    }
    // Nothing beyond the resource's size is read: the list ends without a zero.
    const DWORD size = SizeofResource(core, res);
    std::u16string text;
    text.reserve(size / 2);
    // Two bytes make one character, low byte first; an odd last byte is dropped.
    for (DWORD i = 0; i + 1 < size; i += 2)
        text += char16_t(bytes[i] | (bytes[i + 1] << 8));
    m_entries = ParseLanguageList(text);
    FreeLibrary(core);
    return true;
}

bool LanguageTable::SelectLanguage(ULONG locale)
{
    if (m_entries.empty() && !LoadLanguageList())
        return false;
    // An unknown locale gets this empty entry, so it takes the same path as the others: the old
    // library is freed and the built-in pattern set.
    static const LanguageEntry notFound;
    const LanguageEntry* entry = &notFound;
    for (const LanguageEntry& e : m_entries)
        if (e.locale == locale) {
            entry = &e;
            break;
        }
    // Locales may share a library file; then nothing is reloaded.
    if (m_current && entry->file == m_currentFile)
        return true;
    if (m_current) {
        FreeLibrary(m_current);
        m_current = nullptr;
    }
    // A bare name: the platform's loader takes it from the programs' folder only.
    m_current = entry->file.empty() ? nullptr : LoadLibraryW(entry->file.c_str());
    m_currentFile = m_current ? entry->file : std::u16string();
    ApplyTexts(m_current);
    return m_current != nullptr;
}

LanguageTable& ServerLanguages()
{
    static LanguageTable table;
    return table;
}

} // namespace qvchart
