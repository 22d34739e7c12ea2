// CSName2Man: the workbook's sheet-name registry: sheet names (without regard to case) to
// 16-bit ids from 1, and ids to the sheet objects that carry them.
#pragma once

#include "platform/win/WinDef.h"

#include <map>
#include <string>
#include <string_view>

class CSDoc;

class CSName2Man {
public:
    static constexpr WORD kUnknown = 0xFFFF;

    // The id of the name, registered with no sheet when new.
    WORD Register(std::u16string_view name);
    // Attaches the sheet to the name (registered when new); answers the id.
    WORD SetSheet(std::u16string_view name, CSDoc* sheet);
    // Forgets the name; nothing when unknown.
    void Remove(std::u16string_view name);
    // The id moves to the new name; FALSE when the old name is unknown or the new one is taken
    // by another id.
    BOOL Rename(std::u16string_view oldName, std::u16string_view newName);
    // kUnknown when the name is not registered.
    WORD IdOf(std::u16string_view name) const;
    // Null for an unknown id or a name without a sheet.
    CSDoc* SheetOf(WORD id) const;
    size_t GetCount() const { return m_ids.size(); }

private:
    static std::u16string Key(std::u16string_view name);
    std::map<std::u16string, WORD> m_ids; // upper-case keys
    std::map<WORD, CSDoc*> m_sheets;       // pointer-sized values: ids to live sheets
    WORD m_next = 1;
};
