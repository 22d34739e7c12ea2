// The HTML export's settings record (handed to the export engine as it stands) and the store of
// named designs kept in the design file "qvdesign.dat".
#pragma once

#include "platform/com/OleAuto.h"
#include "platform/win/WinDef.h"
#include "support/htmlexport/public/HtmlExport.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Frees the strings and zeroes the record.
void FreeSettings(HtmlExportSettings& s);
// The target is freed first and gets its own copies of the source's strings.
void CopySettings(HtmlExportSettings& target, const HtmlExportSettings& source);
// Equal numbers, colours and texts; the template and picture folders without regard to case;
// the output path, the template root and the presentation's path are not compared.
bool SettingsEqual(const HtmlExportSettings& a, const HtmlExportSettings& b);
// The defaults: templateRoot is the installed templates' folder ending with a separator;
// colours are the first master's scheme colours 0, 1, 5, 6 and 7.
void DefaultSettings(HtmlExportSettings& s, const std::u16string& templateRoot, const COLORREF colours[5]);

namespace HtmlExportUI {

class CDesignStore {
public:
    static constexpr char kSignature[] = "QVPresent.HTML.Design.File";

    CDesignStore();
    ~CDesignStore();
    CDesignStore(const CDesignStore&) = delete;
    CDesignStore& operator=(const CDesignStore&) = delete;

    // False (an empty store) when the file cannot be read or lacks the signature. A length that
    // runs past the end marks the file damaged: the designs before it are kept, and `damaged`
    // says so.
    bool Load(const std::u16string& path, bool* damaged = nullptr);
    // Writes every design in name order beside the file, then replaces it; false (the old file
    // untouched) when it cannot be written.
    bool Save(const std::u16string& path) const;
    // A copy is stored; an existing name keeps its place in the list.
    void Add(const std::u16string& name, const HtmlExportSettings& settings);
    void Remove(const std::u16string& name);
    // Null when no design has that name.
    const HtmlExportSettings* Find(const std::u16string& name) const;
    int GetCount() const { return int(m_designs.size()); }
    // Empty past the list.
    std::u16string GetName(int index) const;

    // The file's bytes as stored (line ends translated) and back: for tests and fuzzing.
    std::vector<BYTE> Serialize() const;
    bool Parse(std::span<const BYTE> stored, bool* damaged = nullptr);
    // Fails the next write of Save (tests).
    static void FailNextWriteForTesting();

private:
    struct Deleter {
        void operator()(HtmlExportSettings* s) const;
    };
    void Clear();
    std::vector<std::u16string> m_names;
    std::map<std::u16string, std::unique_ptr<HtmlExportSettings, Deleter>> m_designs;
};

} // namespace HtmlExportUI
