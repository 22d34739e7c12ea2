// Formulas are trees: constants, array constants, references and operations (operators and
// function calls) over operand lists. Each node copies, prints itself in the engine's syntax
// under a calculation context's locale, evaluates, and moves its references.
#pragma once

#include "support/qvcells/CellValue.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace cells::eval {
class Evaluator;
struct Operand;
class Call;
using EvalFn = void (*)(Call& call);
} // namespace cells::eval

// Function categories of the function dialog, numbered as the program's function galleries
// ask for them (Math & Trig 2, Logical 3, Statistical 4, Date & Time 5, Text 6, Financial 7,
// Lookup & Reference 8, the further functions 9).
enum ECFuncCategory : BYTE {
    FC_DATABASE = 1,
    FC_MATH,
    FC_LOGICAL,
    FC_STATISTICAL,
    FC_DATETIME,
    FC_TEXT,
    FC_FINANCIAL,
    FC_LOOKUP,
    FC_INFORMATION,
    FC_DOCUMENT,
    FC_COUNT,
};

// Function flags.
enum : WORD {
    FF_VOLATILE = 0x01,   // recalculated at every recalculation
    FF_ARRAYARGS = 0x02,  // arguments are evaluated as arrays (ranges stay whole)
    FF_REFARGS = 0x04,    // arguments are taken as references where they are references
    FF_REFRESULT = 0x08,  // may answer a reference
    FF_LAZY = 0x10,       // arguments are evaluated on demand
    FF_ELEMENTWISE = 0x20, // single-value arguments: given an array, called once an element
};

// An operator or function: its kind (1 prefix, 2 postfix, 4 infix, 8 function), its text,
// its precedence (larger binds tighter) and, for built-in functions, its identifier.
class CCFunc : public CCObject {
public:
    CCFunc(BYTE kind, const char16_t* text, BYTE precedence, DWORD id = 0, cells::eval::EvalFn fn = nullptr,
           signed char minArgs = 0, signed char maxArgs = 0, BYTE category = 0, WORD flags = 0);
    virtual ~CCFunc();
    CCFunc(const CCFunc&) = delete;
    CCFunc& operator=(const CCFunc&) = delete;

    virtual int GetType() const { return m_kind; }
    BYTE GetKind() const { return m_kind; }
    const char16_t* GetText() const { return m_text; }
    const char16_t* GetFuncString() const { return m_text; }
    BYTE GetPrecedence() const { return m_precedence; }
    DWORD GetId() const { return m_id; }
    int GetMinArgs() const { return m_minArgs; }
    // -1: any number
    int GetMaxArgs() const { return m_maxArgs; }
    BYTE GetCategory() const { return m_category; }
    WORD GetFlags() const { return m_flags; }
    bool IsVolatile() const { return m_flags & FF_VOLATILE; }
    // The string id of the function's description (its identifier).
    UINT GetDescriptionId() const { return m_id; }
    // Argument placeholders shown by the function dialog ("number1;number2;...").
    const char16_t* GetArgumentNames() const { return m_argNames; }
    cells::eval::EvalFn GetEval() const { return m_fn; }
    // The formula node kind a call of this function makes.
    virtual int NodeKind() const { return FK_OP; }

    void SetArgumentNames(const char16_t* names) { m_argNames = names; }

private:
    BYTE m_kind;
    const char16_t* m_text;
    BYTE m_precedence;
    DWORD m_id;
    cells::eval::EvalFn m_fn;
    signed char m_minArgs;
    signed char m_maxArgs;
    BYTE m_category;
    WORD m_flags;
    const char16_t* m_argNames = u"";
};

// A range operation that answers a reference ("!" qualifies by a sheet, ".." spans).
class CCRefFunc : public CCFunc {
public:
    using CCFunc::CCFunc;
    int GetType() const override { return FNK_REFFUNC; }
    int NodeKind() const override { return FK_REFOP; }
};

// A function whose arguments are evaluated only when needed (IF, CHOOSE, IFERROR).
class CCChooseFunc : public CCFunc {
public:
    using CCFunc::CCFunc;
    int NodeKind() const override { return FK_CHOOSE; }
};

// A function that reaches other documents through the transport.
class CCRemoteFunc : public CCFunc {
public:
    using CCFunc::CCFunc;
    int NodeKind() const override { return FK_REMOTE; }
};

// A document function: its value comes from the document item of its type.
class CCDocumentFunc : public CCFunc {
public:
    CCDocumentFunc(const char16_t* text, DWORD id, int docType, cells::eval::EvalFn fn, signed char minArgs,
                   signed char maxArgs, WORD flags = 0);
    int NodeKind() const override { return FK_DOC; }
    int GetDocType() const { return m_docType; }

private:
    int m_docType;
};

class CCFormula : public CCObject {
public:
    virtual ~CCFormula();
    virtual int GetType() const = 0;
    virtual CCFormula* Copy() const = 0;
    // The engine's text under the context's locale; an operand binding less tightly than
    // parentPrec is parenthesised.
    virtual void Print(cells::CTX& ctx, cells::CCWStream& out, int parentPrec = 0) const = 0;
    void Print2File(cells::CTX& ctx, cells::CCWStream& out) const { Print(ctx, out, 0); }
    std::u16string PrintText(cells::CTX& ctx) const;
    // The value in the context (its cell manager is the sheet the references are on).
    void Eval(cells::CTX& ctx, CCCellValue& out) const;
    virtual void Evaluate(cells::eval::Evaluator& ev, cells::eval::Operand& out) const = 0;
    // Moves relative references by a distance; a reference that would leave the sheet becomes
    // a #REF! constant. Answers false when that happened.
    virtual bool UpdateInPaste(int dCol, int dRow) = 0;
    // Visits the references the formula names (for dependencies).
    virtual void CollectRefs(std::vector<const CCRef*>& refs) const;
    // Renames links to a sheet ("?old" -> "?new"); answers whether one changed.
    virtual bool RenameSheet(std::u16string_view oldName, std::u16string_view newName);
    // True when a reference links to another sheet.
    bool HasSheetLinks() const;
    // Deepest nesting below and including this node.
    virtual int Depth() const { return 1; }

    // The state letter: "F" a formula, "C" a formula in a reference cycle.
    char16_t GetState() const { return m_state; }
    void SetState(char16_t s) { m_state = s; }

protected:
    CCFormula() = default;
    CCFormula(const CCFormula&) = default;
    char16_t m_state = CC_STATE_FORMULA;
};

class CCConstFormula : public CCFormula {
public:
    explicit CCConstFormula(const CCCellValue& v) : m_value(v) {}
    int GetType() const override { return FK_CONST; }
    CCFormula* Copy() const override { return new CCConstFormula(*this); }
    void Print(cells::CTX& ctx, cells::CCWStream& out, int parentPrec = 0) const override;
    void Evaluate(cells::eval::Evaluator& ev, cells::eval::Operand& out) const override;
    bool UpdateInPaste(int, int) override { return true; }
    const CCCellValue& GetValue() const { return m_value; }

private:
    CCCellValue m_value;
};

class CCConstArrayFormula : public CCFormula {
public:
    CCConstArrayFormula(int rows, int cols, std::vector<CCCellValue> values);
    int GetType() const override { return FK_ARRAY; }
    CCFormula* Copy() const override { return new CCConstArrayFormula(*this); }
    void Print(cells::CTX& ctx, cells::CCWStream& out, int parentPrec = 0) const override;
    void Evaluate(cells::eval::Evaluator& ev, cells::eval::Operand& out) const override;
    bool UpdateInPaste(int, int) override { return true; }
    int GetRows() const { return m_rows; }
    int GetCols() const { return m_cols; }
    const CCCellValue& GetAt(int row, int col) const { return m_values[size_t(row * m_cols + col)]; }

private:
    int m_rows, m_cols;
    std::vector<CCCellValue> m_values;
};

class CCRefFormula : public CCFormula {
public:
    // Takes the reference; absFlags: 1 first column, 2 first row, 4 last column, 8 last row
    // are absolute.
    CCRefFormula(CCRef* ref, int absFlags);
    CCRefFormula(const CCRefFormula& o);
    int GetType() const override { return FK_REF; }
    CCFormula* Copy() const override { return new CCRefFormula(*this); }
    void Print(cells::CTX& ctx, cells::CCWStream& out, int parentPrec = 0) const override;
    void Evaluate(cells::eval::Evaluator& ev, cells::eval::Operand& out) const override;
    bool UpdateInPaste(int dCol, int dRow) override;
    void CollectRefs(std::vector<const CCRef*>& refs) const override;
    bool RenameSheet(std::u16string_view oldName, std::u16string_view newName) override;
    const CCRef* GetRef() const { return m_ref.get(); }
    CCRef* GetRef() { return m_ref.get(); }
    int GetAbsFlags() const { return m_abs; }
    // The reference after the sheet link, when it links to another sheet (parsed from its
    // item text); else the reference itself.
    const CCRef* GetTargetRef() const;
    // A link to another sheet reads another place of that sheet: the cell or region `target`
    // (its absolute parts as the link had them). False for a reference that is no sheet link.
    bool RetargetLink(const CCRef& target);

private:
    std::unique_ptr<CCRef> m_ref;
    int m_abs;
    // The parsed item of a sheet link, with its absolute flags.
    std::unique_ptr<CCRef> m_target;
    int m_targetAbs = 0;
    void BindTarget();
};

// The operands of an operation, owned.
class CCFormulaList {
public:
    CCFormulaList() = default;
    CCFormulaList(const CCFormulaList& o);
    CCFormulaList& operator=(const CCFormulaList& o);
    CCFormulaList(CCFormulaList&& o) noexcept { Take(o); }
    // The items held before are let go, not deleted (their owner is elsewhere by then).
    CCFormulaList& operator=(CCFormulaList&& o) noexcept;
    ~CCFormulaList();
    int GetCount() const { return int(m_size); }
    CCFormula* GetAt(int i) const { return Data()[size_t(i)]; }
    // Takes the formula.
    void Add(CCFormula* f);
    void SetAt(int i, CCFormula* f);
    CCFormula* RemoveAt(int i);

private:
    // Most operators take one or two operands: those stay in place, so that copying a formula
    // (a load copies one for each cell of a filled column) and freeing it allocate less.
    static constexpr unsigned kInline = 2;
    CCFormula** Data() { return m_cap == kInline ? m_inline : m_heap; }
    CCFormula* const* Data() const { return m_cap == kInline ? m_inline : m_heap; }
    void Reserve(unsigned cap);
    void Take(CCFormulaList& o) noexcept;
    void ReleaseStorage() noexcept;

    unsigned m_size = 0;
    unsigned m_cap = kInline;
    union {
        CCFormula* m_inline[kInline] = {};
        CCFormula** m_heap;
    };
};

class CCOpFormula : public CCFormula {
public:
    CCOpFormula(const CCFunc* func, CCFormulaList args);
    int GetType() const override { return m_func->NodeKind(); }
    CCFormula* Copy() const override { return new CCOpFormula(*this); }
    void Print(cells::CTX& ctx, cells::CCWStream& out, int parentPrec = 0) const override;
    void Evaluate(cells::eval::Evaluator& ev, cells::eval::Operand& out) const override;
    bool UpdateInPaste(int dCol, int dRow) override;
    void CollectRefs(std::vector<const CCRef*>& refs) const override;
    bool RenameSheet(std::u16string_view oldName, std::u16string_view newName) override;
    int Depth() const override;
    const CCFunc* GetFunc() const { return m_func; }
    const CCFormulaList& GetArgs() const { return m_args; }
    CCFormulaList& GetArgs() { return m_args; }

protected:
    const CCFunc* m_func;
    CCFormulaList m_args;
};

class CCChooseOpFormula : public CCOpFormula {
public:
    using CCOpFormula::CCOpFormula;
    CCFormula* Copy() const override { return new CCChooseOpFormula(*this); }
};
class CCRemoteOpFormula : public CCOpFormula {
public:
    using CCOpFormula::CCOpFormula;
    CCFormula* Copy() const override { return new CCRemoteOpFormula(*this); }
};
class CCDocOpFormula : public CCOpFormula {
public:
    using CCOpFormula::CCOpFormula;
    CCFormula* Copy() const override { return new CCDocOpFormula(*this); }
};
class CCRefOpFormula : public CCOpFormula {
public:
    using CCOpFormula::CCOpFormula;
    CCFormula* Copy() const override { return new CCRefOpFormula(*this); }
};

// An operation of a function over its operands (taken, owned by the new formula); the node
// class follows the function's kind.
CCFormula* ConstructOpFormula(const CCFunc* func, CCFormula* operand);
CCFormula* ConstructOpFormula(const CCFunc* func, CCFormula* left, CCFormula* right);
CCFormula* ConstructOpFormula(const CCFunc* func, CCFormulaList operands);

// True when an operand list is printed in parentheses after a prefix or postfix operator:
// every list but a single operand.
bool FormulaList2Item(const CCFormulaList& list);

// The value of a formula over one region: the function (SUMFunc, AVERAGEFunc, ...) applied to
// a reference formula of the region. `reserved` is unused.
void EvalFormula(cells::CTX& ctx, CCCellValue& out, const CCFormula* formula, void* reserved = nullptr);

// ---- the stored form of formulas (archive) ----
// Depth, counts and lengths are checked; a damaged form raises CArchiveException.
void WriteFormula(CArchive& ar, const CCFormula* formula);
CCFormula* ReadFormula(CArchive& ar);
// The same as bytes (for the command stream).
std::vector<BYTE> FormulaToBytes(const CCFormula* formula);
// Null when the bytes are not a whole stored formula.
CCFormula* FormulaFromBytes(const BYTE* data, size_t length);
