// SSPrintViewOptions: display and print options with a mask of those the record gives;
// CSHeaderFooterData: the texts, fonts and offset of a page header or footer; CSPrinterOptions:
// the print options of each printer by name, "NOPRINTERS" standing in for unknown ones.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/CString.h"

#include <map>
#include <string>
#include <vector>

struct SSPrintViewOptions {
    DWORD mask = 0;
    DWORD values = 0;

    static SSPrintViewOptions ViewDefaults() { return {0x17ffff, 24804695}; }
    static SSPrintViewOptions PrintDefaults() { return {0x27ffff, 134380881}; }
    // The value bits option k governs (options 0..18).
    static DWORD FieldMask(int option);
    // Option k's field, shifted down; 0 for an option outside the table.
    DWORD Get(int option) const;
    // Sets option k's field and its mask bit.
    void Set(int option, DWORD value);
    // Every option that other sets replaces this record's field.
    void Merge(const SSPrintViewOptions& other);
    bool operator==(const SSPrintViewOptions&) const = default;
};

// Options of the table: gridlines 0, headings 1 (columns) and 2 (rows), embedded objects 6,
// formulas 11, error values printed 12, gridline colour 15, skip blank pages 16, formula
// marks 17.
enum : int {
    SSOPT_GRID = 0,
    SSOPT_COLUMN_HEADINGS = 1,
    SSOPT_ROW_HEADINGS = 2,
    SSOPT_OLE_OBJECTS = 6,
    SSOPT_FORMULAS = 11,
    SSOPT_ERRORS = 12,
    SSOPT_GRID_COLOR = 15,
    SSOPT_SKIP_BLANK_PAGES = 16,
    SSOPT_FORMULA_MARKS = 17,
};

class CSHeaderFooterData {
public:
    CSHeaderFooterData();
    CSHeaderFooterData(const CSHeaderFooterData& other) = default;
    CSHeaderFooterData& operator=(const CSHeaderFooterData& other) = default;
    ~CSHeaderFooterData();

    CString text[3];      // left, centre, right
    LOGFONTW font[3]{};   // lfHeight in points
    int offset = 48;      // px from the page edge
    // The band's text grows and shrinks with a sheet printed scaled (the files' default; xlsx
    // can ask for the fonts' own sizes).
    bool scaleWithSheet = true;
    // The font's device height at a resolution: -MulDiv(points, dpi, 72).
    static int DeviceHeight(int points, int dpi);
};

class CSPrinterOptions {
public:
    static CSPrinterOptions& Get();
    // Every printer starts from the default print record; "NOPRINTERS" always exists.
    void Reset();
    void AddPrinter(const std::u16string& name);
    void SetOptions(const std::u16string& name, const SSPrintViewOptions& options);
    // The printer's options, or "NOPRINTERS"'s for a printer the map does not know.
    const SSPrintViewOptions& For(const std::u16string& name) const;
    // The options of the application's printer selection, made from the default printer on first
    // use; "NOPRINTERS"'s without an application or a printer.
    const SSPrintViewOptions& Current() const;
    // A printer named here stands in for the application's selection.
    void SelectPrinterForTesting(const std::u16string& name) { m_current = name; }
    // The printers the map knows, "NOPRINTERS" among them, in name order.
    std::vector<std::u16string> Names() const;

private:
    CSPrinterOptions() { Reset(); }
    std::map<std::u16string, SSPrintViewOptions> m_printers;
    std::u16string m_current;
};
