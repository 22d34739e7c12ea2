// CSValidationRule: what may be entered into one cell, with its input message and error alert.
// The criteria are kept as texts and compiled on demand into a test formula over the rule's
// own cell; the rule has an archive form (cell copies, the cell block) and a record form
// (record 551 of the workbook stream).
#pragma once

#include "apps/qvcalc/model/formats/CellFormat.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CArchive;
class CCCellValue;
class CCFormula;
namespace cells {
class CTX;
}

// Types (the dialog's list order).
enum : BYTE {
    CSVT_ANY = 0,
    CSVT_WHOLE = 1,
    CSVT_DECIMAL = 2,
    CSVT_LIST = 3,
    CSVT_DATE = 4,
    CSVT_TIME = 5,
    CSVT_TEXTLENGTH = 6,
    CSVT_CUSTOM = 7,
};

// Operators (the dialog's list order).
enum : BYTE {
    CSVO_BETWEEN = 0,
    CSVO_NOTBETWEEN = 1,
    CSVO_EQUAL = 2,
    CSVO_NOTEQUAL = 3,
    CSVO_GREATER = 4,
    CSVO_LESS = 5,
    CSVO_GREATEREQUAL = 6,
    CSVO_LESSEQUAL = 7,
};

// Error styles.
enum : int { CSVS_STOP = 0, CSVS_WARNING = 1, CSVS_INFORMATION = 2 };

// Record types of the record form.
enum : WORD {
    CSREC_VALIDATION = 551,
    CSREC_STRING8 = 553,
    CSREC_STRING16 = 560,
    CSREC_CELLFORMAT = 565,
    CSREC_FORMULA = 1792,
};

class CSValidationRule {
public:
    CSValidationRule();
    // Copies the rule's own fields and its test formula; the attribute part starts empty
    // (assignment leaves it as it was).
    CSValidationRule(const CSValidationRule& other);
    CSValidationRule& operator=(const CSValidationRule& other);
    ~CSValidationRule();

    // Compiles the criteria for the cell (column, row); an operator above 7 or a custom formula
    // that does not parse leaves no test formula (every entry then passes).
    bool BuildTestFormula(cells::CTX& ctx, BYTE column, WORD row);
    // Whether the value's kind suits the type; a type above 7 never does.
    bool CheckValueKind(const CCCellValue& value) const;
    // The entry at (column, row) against the rule: the kind, then the test formula evaluated in
    // the sheet's context (compiled first when needed).
    bool IsValidEntry(cells::CTX& ctx, BYTE column, WORD row, const CCCellValue& value);
    const CCFormula* GetTestFormula() const { return m_test.get(); }
    // Drops the compiled test (the criteria changed).
    void ResetTestFormula();

    // Short input raises the archive's end-of-file exception.
    void WriteArchive(CArchive& ar) const;
    void ReadArchive(CArchive& ar);
    // The record form (without the 551 framing and the cell position).
    void WriteRecord(std::vector<BYTE>& out) const;
    // False (with the reason) on damaged or short input; the rule is then left as it was.
    bool ReadRecord(std::span<const BYTE> body, std::u16string* reason = nullptr);

    // Moves formula 1 (and formula 2 for between and not between outside custom rules) by the
    // offset from the anchor to the cell.
    void OffsetFormulaTexts(int column, int row, int anchorColumn, int anchorRow, cells::CTX& ctx);
    // The formulas standing for formula 1 and formula 2 in the compiled test; nulls when there
    // is none or it is not an operation. The results belong to the rule.
    static std::pair<const CCFormula*, const CCFormula*> GetCriteriaOperands(const CSValidationRule& rule);

    CSCellFormat attributes;
    BYTE ignoreBlank = 0;
    BYTE inCellList = 0;
    BYTE type = CSVT_ANY;
    BYTE op = CSVO_BETWEEN;
    std::u16string formula1;
    std::u16string formula2;
    BYTE showInput = 0;
    std::u16string inputMessage;
    std::u16string inputTitle;
    BYTE showError = 0;
    std::u16string errorMessage;
    std::u16string errorTitle;
    int errorStyle = CSVS_STOP;

private:
    bool UsesFormula2() const { return (op == CSVO_BETWEEN || op == CSVO_NOTBETWEEN) && type != CSVT_CUSTOM; }
    std::unique_ptr<CCFormula> m_test;
};

// The text with its relative references moved; unchanged when it is no formula.
std::u16string OffsetFormulaText(cells::CTX& ctx, std::u16string_view text, int columnOffset, int rowOffset);
// An array constant of the list's items (cut at the list separator, trimmed); null for fewer
// than two items.
CCFormula* MakeListConstant(cells::CTX& ctx, std::u16string_view text);

// Record 551: the cell position (column × 65536 + row), then the rule's record form, framed.
void WriteValidationRecord(std::vector<BYTE>& out, int column, int row, const CSValidationRule& rule);
// One framed record 551 at the start of the bytes; false with a reason when it is damaged.
bool ReadValidationRecord(std::span<const BYTE> bytes, int& column, int& row, CSValidationRule& rule,
                          size_t* consumed = nullptr, std::u16string* reason = nullptr);
