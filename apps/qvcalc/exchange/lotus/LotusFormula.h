// 1-2-3 formula byte code both ways: CSLotusUnparser turns WKS/WK1 postfix code into formula text
// in the engine's syntax (invariant separators, ".." ranges), CSLotusWK4Unpars does the same for
// WK3/WK4 code, CSLotusReparse turns an engine formula tree into WK1 code.
#pragma once

#include "platform/win/WinDef.h"

#include <span>
#include <string>
#include <vector>

class CCFormula;
class CCOpFormula;

class CSLotusUnparser {
public:
    static constexpr size_t kStackSlots = 500;

    // col and row are the formula cell's (0-based); code is the byte code without its length.
    CSLotusUnparser(WORD col, WORD row, std::span<const BYTE> code);
    virtual ~CSLotusUnparser();

    // The formula text (no "="). False when the code is damaged (no end, a pop of an empty
    // stack, more than 500 operands, an unknown opcode) or calls a function the engine has no
    // counterpart for: the caller then keeps the cell's cached value.
    bool Translate(std::u16string& out);

    // The letters of a 0-based column: 0 "A", 25 "Z", 26 "AA", 255 "IV".
    static std::u16string ColumnLetters(int col);
    // The shortest text that reads back as the same double.
    static std::u16string NumberText(double v);
    // A 16-bit packed WK3/WK4 number.
    static double PackedNumber(WORD word);
    // A 10-byte extended real (64-bit mantissa, sign and 15-bit exponent), little-endian.
    static double ExtendedReal(std::span<const BYTE, 10> bytes);

protected:
    struct Operand {
        std::u16string text;
        int precedence; // the engine's: 1 comparison ... 6 unary, 9 an operand or a call
    };
    // Operand readers: true when the operand was read and pushed.
    virtual bool ReadFloatOperand();
    virtual bool ReadCellOperand();
    virtual bool ReadIntegerOperand();
    virtual bool ReadRangeOperand();
    // The WK1 opcode of a code byte; -1 for one the code does not have.
    virtual int MapOpcode(BYTE code) const;
    // DOS Vantrel code: its own function table and counted string constants.
    virtual bool IsVantrel() const { return false; }

    bool ReadBytes(void* out, size_t n);
    bool Push(std::u16string text, int precedence = 9);
    // A WK1 reference word (bit 15 clear: an absolute index; 100 or 101 in bits 15-13: an
    // offset from the cell) as its index and whether it is absolute.
    static int DecodeOffset(WORD word, int base, bool& absolute);
    static int ColumnOf(int decoded, bool absolute);
    std::u16string CellText(int col, bool absCol, int row, bool absRow) const;

    WORD m_col;
    WORD m_row;
    std::span<const BYTE> m_code;
    size_t m_at = 0;
    std::vector<Operand> m_stack;

private:
    bool Step(int opcode);
    bool Pop(Operand& out);
    static void ShiftStart(Operand& start, int by);
    bool PushFunction(const char16_t* name, size_t argc);
    bool PushInfix(const char16_t* op, int precedence);
};

class CSLotusWK4Unpars : public CSLotusUnparser {
public:
    using CSLotusUnparser::CSLotusUnparser;

protected:
    bool ReadFloatOperand() override;
    bool ReadCellOperand() override;
    bool ReadIntegerOperand() override;
    bool ReadRangeOperand() override;
    int MapOpcode(BYTE code) const override;

private:
    bool ReadAddress(int flags, std::u16string& out);
};

// DOS Vantrel code: operators and functions numbered as WK1's, cell and range references in
// areas after the code (4 bytes a cell, 8 a range), string constants counted.
class CSVantroDosUnparse : public CSLotusUnparser {
public:
    CSVantroDosUnparse(WORD col, WORD row, std::span<const BYTE> code, std::span<const BYTE> cells,
                       std::span<const BYTE> ranges);

protected:
    bool ReadCellOperand() override;
    bool ReadRangeOperand() override;
    bool ReadIntegerOperand() override;
    int MapOpcode(BYTE code) const override;
    bool IsVantrel() const override { return true; }

private:
    bool Reference(std::span<const BYTE> area, size_t& at, int index, int& col, bool& absCol, int& row,
                   bool& absRow) const;

    std::span<const BYTE> m_cells;
    std::span<const BYTE> m_ranges;
    size_t m_cellAt = 0;
    size_t m_rangeAt = 0;
};

// Notebook Vantrel code: the DOS opcodes, with every reference in one area after the code, in
// the order the code uses them (6 bytes a cell, 10 a range); relative parts are offsets from
// the cell, absolute ones show "$".
class CSVantroUnparse : public CSVantroDosUnparse {
public:
    CSVantroUnparse(WORD col, WORD row, std::span<const BYTE> code, std::span<const BYTE> refs);

protected:
    bool ReadCellOperand() override;
    bool ReadRangeOperand() override;

private:
    // One corner (column, sheet, row word) at the read position; false when it is cut off or
    // off the sheet.
    bool Corner(int& col, bool& absCol, int& row, bool& absRow);
    bool Tag(WORD expected);

    std::span<const BYTE> m_refs;
    size_t m_refAt = 0;
};

class CSLotusReparse {
public:
    CSLotusReparse(WORD col, WORD row) : m_col(col), m_row(row) {}
    virtual ~CSLotusReparse() = default;
    // The FORMULA code of the formula: a 16-bit length (the code and its end opcode), the code
    // and opcode 3. False (nothing written) for what WK1 cannot express: texts and other
    // non-number constants, names, other sheets, functions 1-2-3 lacks.
    virtual bool Translate(const CCFormula* formula, std::vector<BYTE>& out);

protected:
    bool m_vantrel = false;
    bool m_notebook = false; // references as notebook entries, all in m_cells
    std::vector<BYTE> m_cells;
    std::vector<BYTE> m_ranges;

private:
    bool Node(const CCFormula* f, int parentPrecedence, bool right);
    bool Operation(const CCOpFormula& op);
    void EncodeColumn(int col, bool absolute);
    void EncodeRow(int row, bool absolute);
    void EncodeIndex(int index, int base, bool absolute);
    void NotebookCorner(int col, bool absCol, int row, bool absRow);
    void Word(unsigned v);

    WORD m_col;
    WORD m_row;
    std::vector<BYTE> m_code;
    std::vector<BYTE>* m_target = nullptr; // where reference words go: the code when null
    bool m_bad = false;
};

// DOS Vantrel FORMULA data after the cached result: the end of the areas, the start of the cell
// area and the start of the range area (each counted from the second word), the code, the
// cell references (column, row words) and the ranges. Text constants are written counted.
class CSVantroDosReparse : public CSLotusReparse {
public:
    CSVantroDosReparse(WORD col, WORD row) : CSLotusReparse(col, row) { m_vantrel = true; }
    bool Translate(const CCFormula* formula, std::vector<BYTE>& out) override;
};

// Notebook Vantrel FORMULA data after the cell header: the cached result, 0, the size of the
// code and the reference area, the size of the code, the code (ending in opcode 3) and the
// reference entries in the order the code uses them. False for what the code cannot express,
// a relative column or row too far from the cell, or references past 2,048 bytes.
class CSVantroReparse : public CSLotusReparse {
public:
    CSVantroReparse(WORD col, WORD row, double cached) : CSLotusReparse(col, row), m_cached(cached)
    {
        m_vantrel = true;
        m_notebook = true;
    }
    bool Translate(const CCFormula* formula, std::vector<BYTE>& out) override;

private:
    double m_cached;
};
