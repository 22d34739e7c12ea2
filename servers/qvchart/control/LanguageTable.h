// The server's language table: the framework's list of language resource libraries (TEXT 23165
// of qvcore, read as data) and the library of the locale selected last, from which the server
// takes its texts. One table per loaded server, shared by every chart.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <vector>

namespace qvchart {

struct LanguageEntry {
    std::u16string file;
    std::u16string folder;
    std::u16string code;
    ULONG locale = 0;
};

class LanguageTable {
public:
    LanguageTable() = default;
    ~LanguageTable();
    LanguageTable(const LanguageTable&) = delete;
    LanguageTable& operator=(const LanguageTable&) = delete;

    // Fills the entries from the framework library's list; false when it cannot be read.
    bool LoadLanguageList();
    // Makes the library of the locale current; false (and no library current) when the locale
    // has no entry or its library does not load.
    bool SelectLanguage(ULONG locale);

    const std::vector<LanguageEntry>& Entries() const { return m_entries; }
    HMODULE Current() const { return m_current; }
    const std::u16string& CurrentFile() const { return m_currentFile; }

    // Reads the list from another module (tests).
    void SetListModuleForTesting(std::u16string module) { m_listModule = std::move(module); }

private:
    std::vector<LanguageEntry> m_entries;
    std::u16string m_currentFile;
    HMODULE m_current = nullptr;
    std::u16string m_listModule = u"qvcore.dll";
};

// The table of this server module.
LanguageTable& ServerLanguages();

// Reads the list text: words separated by white space, four to an entry, the locale in
// hexadecimal ("0x0409"); a byte-order mark is skipped; reading ends at the first entry whose
// locale does not read.
std::vector<LanguageEntry> ParseLanguageList(const std::u16string& text);

} // namespace qvchart
