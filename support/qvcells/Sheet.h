// CCSheet: a named sheet of a workbook; CCWorkbook: the sheets, defined names and protection
// of a workbook.
#pragma once

#include "support/qvcells/CellManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CCSheet : public CCCellManager {
public:
    explicit CCSheet(std::u16string_view name = u"");
    ~CCSheet() override;
    const std::u16string& GetSheetName() const { return m_name; }
    std::u16string GetSheetTitle() const override { return m_name; }
    // A sheet name: not empty, at most 31 units, none of []:*?/\! and no leading quote.
    static BOOL IsValidSheetName(std::u16string_view name);
    // Renames the sheet (the workbook's formulas follow through UpdateAllOnRename).
    virtual void OnRename(std::u16string_view newName);
    // The reference as a link from another sheet: "?Name" and the reference's text.
    CCRemoteRef* TranslateToSheetRef(const CCRef& ref) const;
    CCWorkbook* GetWorkbook() override { return m_workbook; }
    void SetWorkbook(CCWorkbook* workbook) { m_workbook = workbook; }

protected:
    void SetNameOnly(std::u16string_view name) { m_name = name; }

private:
    std::u16string m_name;
    CCWorkbook* m_workbook = nullptr;
};

class CCWorkbook : public CCBaseBroadcaster {
public:
    CCWorkbook();
    ~CCWorkbook() override;

    // Sheets known to the workbook (not owned); a sheet registers itself by name.
    void AddSheet(CCSheet* sheet);
    void RemoveSheet(CCSheet* sheet);
    int GetSheetCount() const { return int(m_sheets.size()); }
    CCSheet* GetSheet(int index) const;
    CCSheet* FindSheet(std::u16string_view name) const;

    // Defined names: a name (without case) to one reference or several areas on a sheet.
    BOOL DefineName(std::u16string_view name, CCSheet* sheet, const CCRef& ref);
    BOOL DefineName(std::u16string_view name, CCSheet* sheet, const std::vector<const CCRef*>& areas);
    BOOL DeleteName(std::u16string_view name);
    // A new reference for the name ("?Sheet" remote form when on a sheet), null when none.
    CCRef* ResolveName(std::u16string_view name) const;
    // Every area of the name in that form; empty when none.
    std::vector<std::unique_ptr<CCRef>> ResolveNameAreas(std::u16string_view name) const;
    bool HasNames() const { return !m_names.empty(); }

    virtual BOOL IsProtected() const { return m_protected; }
    virtual BOOL Protect(LPCWSTR password);
    virtual BOOL UnProtect(LPCWSTR password);
    const std::u16string& GetPassword() const { return m_password; }

    // The date system: serials count from 1 January 1904 instead of 30 December 1899. The
    // stored numbers stay; the date functions and the date formats read them in the system.
    bool IsDate1904() const { return m_date1904; }
    void SetDate1904(bool on) { m_date1904 = on; }

    // A sheet was renamed: every formula of every sheet that links to the old name links to
    // the new one, and the defined names follow.
    void UpdateAllOnRename(std::u16string_view oldName, std::u16string_view newName);
    // A transport request for a file of another document; FALSE when none handled it.
    virtual BOOL TransportFile(std::u16string_view name, CFile* arg);

private:
    struct Name {
        DWORD sheet;
        std::vector<std::unique_ptr<CCRef>> refs; // at least one
    };
    std::vector<CCSheet*> m_sheets;
    std::map<std::u16string, Name> m_names; // upper-case keys
    BOOL m_protected = FALSE;
    std::u16string m_password;
    bool m_date1904 = false;
};
