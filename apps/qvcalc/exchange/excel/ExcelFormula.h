// Excel's formula tokens (BIFF5 and BIFF8) both ways: CSExcelFormulaDecoder turns a token array
// into formula text in the engine's syntax (invariant separators), CSExcelReparse8 turns an
// engine formula tree into BIFF8 tokens.
#pragma once

#include "platform/win/WinDef.h"

#include <span>
#include <string>
#include <vector>

class CCFormula;
class CCOpFormula;
class CCRef;
namespace cells {
class CTX;
}

// What formulas of one workbook refer to by index.
struct ExcelFormulaTables {
    bool biff8 = true;
    std::vector<std::u16string> sheetNames;   // one per EXTERNSHEET reference (BIFF8) or record (BIFF5)
    std::vector<std::u16string> externNames;  // BIFF5: one per EXTERNNAME, 1-based in tokens
    // BIFF8: the EXTERNNAMEs of each SUPBOOK, and the SUPBOOK of each EXTERNSHEET reference.
    std::vector<std::vector<std::u16string>> bookNames;
    std::vector<int> xtiBook;
    int selfBook = -1;                        // BIFF8: the workbook's own SUPBOOK
    std::vector<std::u16string> definedNames; // one per NAME, 1-based in tokens
    std::vector<std::u16string> biff5Sheets;  // the sheets by number (BIFF5 3-D tokens)
};

class CSExcelFormulaDecoder {
public:
    static constexpr size_t kStackSlots = 500;

    CSExcelFormulaDecoder(BYTE baseCol, WORD baseRow, const ExcelFormulaTables& tables, char16_t separator = u',');
    // The formula text (without "="); -1 for a token the engine cannot express, a malformed
    // array, a stack that would overflow or not end with exactly one operand. trailing holds the
    // record's data after the tokens (array constants).
    int Decode(std::span<const BYTE> tokens, std::span<const BYTE> trailing, std::u16string& out);
    // A validation list of string constants: the last string with each NUL turned into ",";
    // -1 when a token is not a string.
    int DecodeListConstant(std::span<const BYTE> tokens, std::u16string& out);
    // Whether the last decoding met an area, name or constant array of the array class and then
    // a value operator, an IF or a function's value argument: in an array formula, an operand
    // taken element by element.
    bool HadArrayOperand() const { return m_arrayOperand; }
    // Decodings that follow are of an array formula (an ARRAY record's), which takes the
    // operands of the value class element by element as well.
    void SetArrayFormula(bool array) { m_arrayFormula = array; }
    // Decodings that follow read a plain reference's relative row and column (tRef, tArea and
    // their 3-D forms) as offsets from the base cell, as the N forms are: a conditional
    // format's rules state their references so.
    void SetPlainReferencesAsOffsets(bool offsets) { m_offsets = offsets; }

private:
    struct Context;
    int Step(Context& c, BYTE token);
    bool Function(Context& c, int number, int count);
    bool Pop(Context& c, std::u16string& out);
    bool Push(Context& c, std::u16string text);
    std::u16string Cell(int row, int col, bool relRow, bool relCol) const;

    BYTE m_col;
    WORD m_row;
    const ExcelFormulaTables& m_tables;
    char16_t m_sep;
    bool m_arrayOperand = false;
    bool m_arrayFormula = false;
    bool m_offsets = false;
};

// A hidden name under which .xls calls a later function ("_xlfn.IFERROR").
bool IsLaterFunctionName(std::u16string_view name);

// The workbook tables a BIFF8 formula writes into.
class ExcelEncodeTables {
public:
    virtual ~ExcelEncodeTables();
    // 0-based index of a defined name, -1 when none.
    virtual int FindName(std::u16string_view name) = 0;
    // The EXTERNSHEET index of a sheet of this workbook, -1 when there is no such sheet.
    virtual int SheetReference(std::u16string_view sheetName) = 0;
    // An add-in function: the EXTERNSHEET index of the add-in book and the 1-based index of
    // the function's name in it.
    virtual int AddInReference() = 0;
    virtual int AddInName(std::u16string_view name) = 0;
    // A function of a later Excel that .xls calls through a hidden name ("_xlfn.IFERROR"): the
    // 1-based index of that NAME, -1 when the function is not one.
    virtual int LaterFunctionName(std::u16string_view engineName) = 0;
};

class CSExcelReparse8 {
public:
    CSExcelReparse8(ExcelEncodeTables& tables, cells::CTX& ctx) : m_tables(tables), m_ctx(ctx) {}
    // The tokens of a formula and the data that follows them (array constants); -1 when the
    // formula holds something BIFF8 cannot express (IRR's three-argument form, a string over
    // 255 characters, an unknown name or sheet, a function Excel lacks).
    int Encode(const CCFormula* formula, std::vector<BYTE>& tokens, std::vector<BYTE>& trailing);
    // From now on references of this sheet go in their relative form (tRefN, tAreaN: the
    // relative rows and columns as offsets from this cell), as conditional formats keep them;
    // references to other sheets are then refused.
    void SetRelativeBase(int col, int row)
    {
        m_relative = true;
        m_baseCol = col;
        m_baseRow = row;
    }
    // From now on the relative rows and columns of every reference (this sheet's and other
    // sheets') are offsets from this cell in the plain tokens (tRef, tArea and their 3-D
    // forms), as validation rules keep them.
    void SetPlainOffsetBase(int col, int row)
    {
        m_plainOffsets = true;
        m_baseCol = col;
        m_baseRow = row;
    }

private:
    bool Node(const CCFormula* f, int level, int cls);
    bool Operation(const CCOpFormula& op, int level);
    bool Reference(const CCRef* ref, int absFlags, int cls);
    bool Number(double v);
    bool String(std::u16string_view s);
    void Call(int number, int argc);

    ExcelEncodeTables& m_tables;
    cells::CTX& m_ctx;
    std::vector<BYTE>* m_out = nullptr;
    std::vector<BYTE>* m_extra = nullptr;
    bool m_relative = false;
    bool m_plainOffsets = false;
    int m_baseCol = 0, m_baseRow = 0;
};

// BIFF error codes and the engine's error kinds.
BYTE ExcelErrorCode(BYTE engineKind);
BYTE EngineErrorKind(BYTE excelCode);
