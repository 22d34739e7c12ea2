// The parsed form of VBScript text: expressions, statements, procedures and the unit of one
// ParseScriptText call.
#pragma once

#include "platform/activescript/internal/Var.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qvscript::vbs {

struct Proc;

enum class Op {
    // binary, lowest precedence first
    Imp, Eqv, Xor, Or, And,
    Eq, Ne, Lt, Gt, Le, Ge, Is,
    Concat,
    Add, Sub,
    Mod,
    IntDiv,
    Mul, Div,
    Pow,
    // unary
    Not, Neg, Plus,
};

// How a name was found the last time it was looked up (kept on the node).
enum class Bound : unsigned char { None, Local, Global, Proc, Builtin, Item };

struct Expr {
    enum Kind : unsigned char { Literal, Name, Member, Call, Unary, Binary, Nothing, WithObject };
    Kind kind = Literal;
    Op op = Op::Add;
    bool paren = false; // written inside parentheses: passed by value
    int line = 0;
    int col = 0;
    Var value;                           // Literal
    std::u16string name;                 // Name, Member: as written
    std::u16string upper;                // Name, Member: upper case, the lookup key
    std::unique_ptr<Expr> a;             // Member: object (null: the With object); Call: target; Unary/Binary: left
    std::unique_ptr<Expr> b;             // Binary: right
    std::vector<std::unique_ptr<Expr>> args; // Call: null entries are omitted arguments
    bool argParens = false;              // Call: the arguments were in parentheses
    int depth = 1;                       // nesting below this node, bounded by the parser
    // Lookup cache of Name nodes.
    mutable Bound bound = Bound::None;
    mutable int slot = -1;
    mutable const Proc* proc = nullptr;
};
using ExprP = std::unique_ptr<Expr>;

struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

struct DimVar {
    std::u16string name;
    std::vector<ExprP> bounds; // upper bounds; empty and dynamic: "()"
    bool dynamic = false;
    int line = 0;
    int col = 0;
};

struct CaseClause {
    std::vector<ExprP> values; // empty: Case Else
    Block body;
};

struct Stmt {
    enum Kind : unsigned char {
        Dim, ReDim, Const, Assign, Set, Call, If, Select, For, ForEach, Do, While, With,
        ExitFor, ExitDo, ExitSub, ExitFunction, OnErrorResume, OnErrorGoto0, Erase, Randomize, Nop,
    };
    Kind kind = Nop;
    int line = 0;
    int col = 0;
    std::vector<DimVar> vars;       // Dim, ReDim (bounds), Const (bounds[0] is the value), Erase
    bool preserve = false;          // ReDim Preserve
    ExprP target;                   // Assign/Set: the left side; Call: the call; For/ForEach: the loop variable
    ExprP value;                    // Assign/Set: the right side; If/While/Do: condition; Select: subject;
                                    // For: start; ForEach: collection; With: object; Randomize: seed
    ExprP to, step;                 // For
    Block body;                     // If then-part, loops, With
    std::vector<std::pair<ExprP, Block>> elseIfs; // If
    Block elseBody;                 // If
    bool hasElse = false;
    std::vector<CaseClause> cases;  // Select
    // Do loops: condition before (pre) or after the body; until inverts it.
    bool doPre = false;
    bool doUntil = false;
};

struct Param {
    std::u16string name;
    bool byVal = false;
    bool array = false;
};

struct Proc {
    std::u16string name;
    std::u16string upper;
    bool isFunction = false;
    std::vector<Param> params;
    Block body;
    int line = 0;
    // Slots: the parameters first, then the function's own value, then declared locals.
    std::unordered_map<std::u16string, int> locals;
    std::vector<bool> localConst;
    int slotCount = 0;
    int resultSlot = -1;
    size_t unit = 0; // the unit whose text holds the procedure
};

// The text of one ParseScriptText call and what was parsed from it.
struct Unit {
    std::u16string text;
    std::vector<std::u16string> lines; // for the error's line text
    ULONG startLine = 0;
    DWORD_PTR context = 0;
    Block code; // global code, run once
    std::vector<std::unique_ptr<Proc>> procs;
    bool optionExplicit = false;
    bool expression = false; // parsed as one expression (SCRIPTTEXT_ISEXPRESSION)
    ExprP expr;
};

struct SyntaxError {
    int number = 1002;
    int line = 0;
    int col = 0;
};

// Parses text; on failure fills err and answers null. Never throws.
std::unique_ptr<Unit> Parse(std::u16string_view text, bool expression, SyntaxError& err);
// The description of a language error number.
const char16_t* ErrorText(int number);

} // namespace qvscript::vbs
