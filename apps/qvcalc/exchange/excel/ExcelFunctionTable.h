// The BIFF built-in function list (numbers 0 to 368) against the cell engine's identifiers,
// both ways.
#pragma once

#include "platform/win/WinDef.h"

// One BIFF function number: the engine's function of the same meaning (0xFFFF none), the
// argument count (bit 7: variable, then usualArgumentCount is its usual count) and the token
// class of the first six arguments (0 reference, 1 value, 2 array).
struct ExcelFunctionRow {
    DWORD engineFunctionId = 0xFFFF;
    BYTE argumentCount = 0;
    BYTE usualArgumentCount = 0;
    BYTE argumentClasses[6] = {1, 1, 1, 1, 1, 1};
};

constexpr int kExcelFunctionCount = 369;
constexpr BYTE kVariableArguments = 0x80;

// Null beyond the list.
const ExcelFunctionRow* ExcelFunction(int number);
// The BIFF number of an engine function identifier; -1 when Excel has none.
int EngineToExcelFunction(DWORD engineId);
