// The built-in functions (identifiers 13044 to 13307) and the operators, as objects that
// formulas point at and callers compare by address.
#pragma once

#include "support/qvcells/Formula.h"

#include <string_view>

// The table of built-in functions in identifier order; GetBuiltInFuncSize entries.
CCFunc* const* GetBuiltInFunc();
int GetBuiltInFuncSize();
// A built-in function by identifier or by name (names compare without case, and the older
// spellings some files carry are accepted); null when none.
CCFunc* FindBuiltInFunc(DWORD id);
CCFunc* FindBuiltInFunc(std::u16string_view name);
// True when the text names a built-in function.
BOOL IsFunction(std::u16string_view name);
// The same among the descriptor kinds of a mask (1 prefix, 2 postfix, 4 infix, 8 function;
// 15 all). Only functions go by name, so the answer needs the bit 8.
BOOL IsFunction(std::u16string_view name, int kinds);

// Operators.
extern CCFunc& ADDFunc;   // infix +
extern CCFunc& SUBFunc;   // infix -
extern CCFunc& MULFunc;   // infix *
extern CCFunc& DIVFunc;   // infix /
extern CCFunc& POWFunc;   // infix ^
extern CCFunc& CATFunc;   // infix &, the concatenation (identifier of CONCATENATE)
extern CCFunc& EQFunc;    // infix =
extern CCFunc& NEFunc;    // infix <>
extern CCFunc& LTFunc;    // infix <
extern CCFunc& LEFunc;    // infix <=
extern CCFunc& GTFunc;    // infix >
extern CCFunc& GEFunc;    // infix >=
extern CCFunc& NEGFunc;   // prefix -
extern CCFunc& PLUSFunc;  // prefix +
extern CCFunc& PCTFunc;   // postfix %
extern CCFunc& RANGEFunc; // infix .., a reference spanning two references
extern CCFunc& ISECTFunc; // infix blank, the cells two references share
extern CCFunc& FULLREFFunc;    // infix !, a reference on a named sheet
extern CCFunc& SheetRangeFunc; // a sheet named by its one operand's text

// Functions the callers name.
extern CCFunc& SUMFunc;
extern CCFunc& AVERAGEFunc;
extern CCFunc& COUNTFunc;
extern CCFunc& MAXFunc;
extern CCFunc& MINFunc;
extern CCFunc& ANDFunc;
extern CCFunc& ORFunc;
extern CCFunc& NOTFunc;
extern CCFunc& LIKEFunc;
extern CCFunc& EXACTFunc;
extern CCFunc& ISBLANKFunc;
extern CCFunc& ISERRORFunc;
extern CCFunc& ISNUMBERFunc;
extern CCFunc& FINDEXFunc;
extern CCFunc& LENFunc;
extern CCFunc& HLOOKUPFunc;
extern CCFunc& VLOOKUPFunc;
extern CCFunc& IFFunc;
extern CCFunc& HYPERLINKFunc;

namespace CCFuncs {
// The display name of a built-in function by identifier ("" when none).
const char16_t* GetFuncString(DWORD id);
} // namespace CCFuncs
