// CSQV2Exchange: the older line-oriented text exchange format of one sheet, in the OEM code page:
// an optional password line, a header, a line of column widths, a values section (one line per
// row), a formulas section and a formats section apart by form feeds, and an end byte. The format
// knows no sheet: it asks the callbacks for what it writes and hands them what it reads.
// CSQV2Exchange95 binds it to a sheet. The password line and the scrambling after it keep the
// format; they are no protection.
#pragma once

#include "apps/qvcalc/exchange/PastTheSheet.h"

#include "platform/win/WinDef.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CCFormula;
class CSDoc;
class CSWorkbook;
namespace cells {
class CTX;
}

struct CSQV2NumberFormat {
    enum Kind { kNumber = 0, kCurrency = 1, kPercent = 2, kScientific = 3, kDate = 4 };
    int kind = kNumber;
    int decimals = 0;
    int unitIndex = -1; // the cell engine's leading or trailing string, -1 none
    int unitSide = 0;   // 0 none, 1 leading, 2 trailing
    int dateOrder = 1;  // 0 long (l), 1 month-day-year, 2 day-month-year
    bool negativeBrackets = false;
    bool thousands = false;
    bool operator==(const CSQV2NumberFormat&) const = default;
};

struct CSQV2CellFormat {
    int align = 0; // 0 none, 1 left, 2 centre, 3 right
    bool locked = false;
    bool hidden = false;
    bool hasNumber = false;
    CSQV2NumberFormat number;
};

class CSQV2Exchange {
public:
    // Label kinds of a value text.
    enum Label { kPlain = 0, kLeft = 1, kCentre = 2, kRight = 3, kRepeated = 4 };

    CSQV2Exchange();
    virtual ~CSQV2Exchange();

    // 1 once a header was recognised (the cells read), 0 when the file cannot be read, has no
    // header or its password was refused; nothing reaches the callbacks then.
    virtual int Load(std::u16string_view path);
    // 1 when the file was written whole; 0 leaves the file that was there.
    virtual int Save(std::u16string_view path);

    // The same on bytes; the unit strings are not loaded here.
    int LoadBytes(std::span<const BYTE> bytes);
    std::string SaveBytes();

    // ---- the process-wide unit strings: eight symbols, each leading (1) or trailing (2) ----
    static std::u16string GetUnitSymbol(int entry);
    static int GetUnitSide(int entry);
    // Lines "R<row>C<col>...'text" of rows 14-17, columns 0-3 (the settings file's form).
    static void ReadUnitLibrary(std::span<const BYTE> bytes);
    static void ResetUnitStrings();

    // ---- callbacks; positions are (column, row), 0-based ----
    virtual void SetDeclaredRowCount(int) {}
    virtual void SetColumnWidth(int, int) {}
    virtual void AddName(std::u16string_view, int, int, int, int) {}
    virtual void SetRepeatedLabel(int, int, std::u16string_view) {}
    virtual void SetCellText(int, int, std::u16string_view) {}
    // Takes the formula.
    virtual void SetCellFormula(int, int, std::unique_ptr<CCFormula>) {}
    virtual void SetAlignment(int, int, int) {}
    virtual void SetLocked(int, int) {}
    virtual void SetHidden(int, int) {}
    virtual int GetUnitStringIndex(std::u16string_view) { return 0; }
    virtual void SetNumberFormat(int, int, const CSQV2NumberFormat&) {}
    virtual void BeginProgress(int, int) {}
    virtual void StepProgress(int) {}
    virtual void EndProgress() {}
    // True with the password typed; false when the user gave none.
    virtual bool AskPassword(std::u16string&) { return false; }
    virtual void ReportWrongPassword() {}
    virtual bool IsProtected() { return false; }
    virtual std::u16string GetPassword() { return {}; }
    virtual std::u16string GetUnitString(int) { return {}; }
    virtual int GetLastColumn() { return 0; }
    virtual int GetLastRow() { return 0; }
    virtual int GetNameCount() { return 0; }
    virtual int GetDefaultColumnWidth() { return 11; }
    virtual int GetColumnWidth(int) { return GetDefaultColumnWidth(); }
    virtual bool HasColumn(int) { return true; }
    virtual bool HasRow(int) { return true; }
    // True when the cell has a value to write; kind is a Label.
    virtual bool GetCellValueText(int, int, int&, std::u16string&) { return false; }
    // True when the cell has a formula (its text without "=").
    virtual bool GetCellFormulaText(int, int, std::u16string&) { return false; }
    virtual bool GetCellFormat(int, int, CSQV2CellFormat&) { return false; }
    // Each a name, a blank and its reference ("A1" or "A1..B5").
    virtual void GetNames(std::vector<std::u16string>&) {}
    // The context formulas are read in; without one formula lines are read as labels.
    virtual cells::CTX* GetFormulaContext() { return nullptr; }

    // The password as the file stores it.
    static std::string ScramblePassword(std::u16string_view password);

private:
    struct Reader;
};

// The format bound to a sheet: cells entered as typed, formulas in the invariant syntax, column
// widths in characters of a fixed width.
class CSQV2Exchange95 : public CSQV2Exchange {
public:
    // Pixels of one character of the default font (the sheet's unit).
    static constexpr int kCharWidth = 8;

    explicit CSQV2Exchange95(CSDoc& sheet);
    ~CSQV2Exchange95() override;

    int Load(std::u16string_view path) override;
    int Save(std::u16string_view path) override;

    void SetColumnWidth(int col, int chars) override;
    void SetRepeatedLabel(int col, int row, std::u16string_view text) override;
    void SetCellText(int col, int row, std::u16string_view text) override;
    void SetCellFormula(int col, int row, std::unique_ptr<CCFormula> formula) override;
    void SetAlignment(int col, int row, int kind) override;
    void SetLocked(int col, int row) override;
    void SetHidden(int col, int row) override;
    int GetUnitStringIndex(std::u16string_view symbol) override;
    void SetNumberFormat(int col, int row, const CSQV2NumberFormat& format) override;
    void BeginProgress(int kind, int range) override;
    void StepProgress(int value) override;
    void EndProgress() override;
    bool AskPassword(std::u16string& password) override;
    void ReportWrongPassword() override;
    bool IsProtected() override;
    std::u16string GetPassword() override;
    std::u16string GetUnitString(int index) override;
    int GetLastColumn() override;
    int GetLastRow() override;
    int GetDefaultColumnWidth() override;
    int GetColumnWidth(int col) override;
    bool HasColumn(int col) override;
    bool HasRow(int row) override;
    bool GetCellValueText(int col, int row, int& kind, std::u16string& text) override;
    bool GetCellFormulaText(int col, int row, std::u16string& text) override;
    bool GetCellFormat(int col, int row, CSQV2CellFormat& format) override;
    cells::CTX* GetFormulaContext() override;

private:
    CSDoc& m_sheet;
    CSPastTheSheet m_pastTheSheet;
};

// The workbook's entry points: the file into the first sheet, the active sheet into the file.
bool OpenQV2File(CSWorkbook& workbook, std::u16string_view path);
bool SaveQV2File(CSWorkbook& workbook, std::u16string_view path);
