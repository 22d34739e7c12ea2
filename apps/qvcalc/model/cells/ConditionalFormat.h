// CSConditionalFormat: an ordered list of conditions, each with one or two formulas and the
// display format it supplies; the condition that held last time is tried first.
#pragma once

#include "apps/qvcalc/model/cells/CellListener.h"
#include "apps/qvcalc/model/formats/Format.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCFormula;
class CCCellValue;
class CCRef;
class CArchive;
class CSCell;
namespace cells {
class CTX;
}

// Operators of a condition.
enum : BYTE {
    CSCOND_FORMULA = 0,
    CSCOND_BETWEEN = 1,
    CSCOND_NOTBETWEEN = 2,
    CSCOND_EQUAL = 3,
    CSCOND_NOTEQUAL = 4,
    CSCOND_GREATER = 5,
    CSCOND_LESS = 6,
    CSCOND_GREATEREQUAL = 7,
    CSCOND_LESSEQUAL = 8,
    CSCOND_UNSET = 255,
};

struct CSCondition {
    BYTE op = CSCOND_UNSET;
    std::unique_ptr<CCFormula> first;
    std::unique_ptr<CCFormula> second;
    std::unique_ptr<CSFormat> format;

    CSCondition();
    ~CSCondition();
    // A copy keeps the second formula only for the two range operators.
    std::unique_ptr<CSCondition> Copy() const;
};

class CSConditionalFormat {
public:
    CSConditionalFormat();
    // A deep copy with a fresh listener and no owner.
    CSConditionalFormat(const CSConditionalFormat& other);
    CSConditionalFormat& operator=(const CSConditionalFormat&) = delete;
    ~CSConditionalFormat();

    int GetConditionCount() const { return int(m_conditions.size()); }
    CSCondition* GetCondition(int index) const;
    void AddCondition(std::unique_ptr<CSCondition> condition) { m_conditions.push_back(std::move(condition)); }
    // Taken out of the list: the caller's.
    std::unique_ptr<CSCondition> RemoveCondition(int index);
    static std::unique_ptr<CSCondition> NewCondition();
    static void FreeConditionParts(CSCondition& condition);
    void SetText(std::optional<std::u16string> text) { m_text = std::move(text); }
    const std::optional<std::u16string>& GetText() const { return m_text; }
    DWORD GetWord() const { return m_word; }
    void SetWord(DWORD word) { m_word = word; }
    int GetLastMatch() const { return m_lastMatch; }
    // False when the index names no condition with a format.
    bool SetConditionFormat(int index, const CSFormat& format);

    // The format of the condition that holds for the value (the last match first).
    bool Evaluate(cells::CTX& ctx, const CCCellValue& value, CSFormat& out);
    static bool TestCondition(cells::CTX& ctx, const CSCondition& condition, const CCCellValue& value);
    bool RegisterDependents(cells::CTX& ctx, const CCRef& ref);
    bool UnregisterDependents(cells::CTX& ctx, const CCRef& ref);
    void CollectFormulas(std::vector<const CCFormula*>& list) const;
    // Moves the cell and range references of every formula.
    void UpdateReferences(int columns, int rows);
    // The condition in words: "Formula is A1>0", or "Cell value is" with the operator's name,
    // the first formula and, for the two range operators, "and" and the second formula.
    static std::u16string Describe(cells::CTX& ctx, const CSCondition& condition);

    // Count, then per condition: 1, operator, the format's two parts, 1 and the first formula
    // (or -1), 2 and the second formula when present, 0. Damage raises CArchiveException.
    static void WriteConditions(CArchive& ar, const CSConditionalFormat& record, cells::CTX& ctx);
    static void ReadConditions(CArchive& ar, CSConditionalFormat& record, cells::CTX& ctx);

    CSFormatListener& Listener() { return m_listener; }
    void SetOwner(CSCell* cell, cells::CTX* ctx)
    {
        m_ownerCell = cell;
        m_ownerContext = ctx;
        m_listener.SetOwner(cell);
    }
    CSCell* GetOwnerCell() const { return m_ownerCell; }

private:
    int m_lastMatch = -1;
    std::optional<std::u16string> m_text;
    DWORD m_word = 0;
    std::vector<std::unique_ptr<CSCondition>> m_conditions;
    CSFormatListener m_listener;
    cells::CTX* m_ownerContext = nullptr;
    CSCell* m_ownerCell = nullptr;
};
