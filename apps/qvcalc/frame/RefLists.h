// Reference texts to the cell engine's references and back: one reference with an optional
// sheet prefix, lists of references as typed in a formula argument or a range address
// ("A1:B2,C3"), plain range lists for the automation object model, the rectangle of any
// reference and a list printed as text. The engine reads the lexical pieces; these helpers
// decide how they combine.
#pragma once

#include "platform/win/WinDef.h"

#include <optional>
#include <string>

class CCCellManager;
class CCRef;
struct CCRefList;
namespace cells {
class CTX;
}

struct CSRefRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CSRefRect&) const = default;
};

// One plain range of a range list; the list's nodes are the caller's (FreeRangeList).
struct CSRangeListNode {
    CCCellManager* manager = nullptr;
    int left = 0, top = 0, right = 0, bottom = 0;
    CSRangeListNode* next = nullptr;
};

// A cell twice, a region's corners; a sheet-qualified (remote) reference by its reference text
// read again in the context. Any other kind, none, or a remote text that does not read: zeros.
CSRefRect ResolveRefToRange(const CCRef* ref, cells::CTX& ctx);
// A reference with an optional sheet or workbook prefix; with one, a remote reference named
// "?" and the prefix whose text is the reference printed with printFlags | the parse flags.
// False when no reference follows (*ref stays null).
bool ParseSheetQualifiedRef(cells::CTX& ctx, LPCWSTR& cursor, CCRef** ref, int* parseFlags, int printFlags);
// References separated by either list separator, after an optional "(" and "=". Null unless
// every reference reads and passes the check and the text ends after the list.
CCRefList* ParseRefList(LPCWSTR& cursor, cells::CTX& ctx);
// Plain cells and regions separated by the list separators, the whole text; false (nothing
// handed out) otherwise.
bool ParseRangeList(CSRangeListNode** first, cells::CTX& ctx, LPCWSTR& cursor);
void FreeRangeList(CSRangeListNode* first);
// The references' texts joined by the list separator, at most 4095 characters; none for a
// null list.
std::optional<std::u16string> PrintRefList(cells::CTX& ctx, const CCRefList* list);
