/*
 * Turns reference text into CCRef3D lists, gathers the references inside a formula tree and shifts
 * a list by columns and rows. ParseSheetRefList moves a cursor through the text: ParseRef3D takes
 * one reference, with ScanSheetName checking its sheet against the workbook, and a separator or
 * the end must follow. One bad item frees the partial list and fails the whole parse. Returned
 * lists are newly allocated and belong to the caller.
 */
#include "apps/qvcalc/formatdlg/SheetRefs.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <deque>
#include <memory>

namespace {

// Everything from 0xC0 up counts as a letter, which lets accented and non-Latin sheet names
// through.
bool IsLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0xC0;
}

// A stop character ends the name, while any other stray character rejects it outright: "Sheet2!A1"
// gives 6, "Sh-1!A1" gives 0.
size_t ScanIdentifier(std::u16string_view text)
{
    if (text.empty() || !(IsLetter(text[0]) || text[0] == u'_'))
        return 0;
    size_t n = 1;
    for (; n < text.size(); ++n) {
        const char16_t c = text[n];
        if (c == u'.' || c == u'!' || c == u':' || c == u' ' || c == u'\t')
            break;
        if (!(IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'))
            return 0;
    }
    return n;
}

CSWorkbook* BookOf(const CSDoc& sheet)
{
    return sheet.GetWorkbookDocument();
}

} // namespace

size_t ScanSheetName(const CSDoc& sheet, std::u16string_view text, std::u16string* name)
{
    const size_t n = ScanIdentifier(text);
    CSWorkbook* book = BookOf(sheet);
    // A nonzero result therefore also proves that there is a workbook, which ParseRef3D relies on
    // when it uses book.
    if (n == 0 || !book || book->FindSheetByName(text.substr(0, n)) < 0)
        return 0;
    if (name)
        *name = std::u16string(text.substr(0, n));
    return n;
}

CCRef3D* ParseRef3D(CSDoc& sheet, LPCWSTR& cursor)
{
    cells::CTX& ctx = *sheet.ctx();
    std::u16string_view rest(cursor);
    CSWorkbook* book = sheet.GetWorkbookDocument();
    if (rest.find(u'!') != std::u16string_view::npos) {
        std::u16string first, second;
        const size_t n = ScanSheetName(sheet, rest, &first);
        if (n == 0)
            return nullptr;
        // Parsing runs on p, and cursor is moved only on success, so a failure leaves the caller's
        // position as it was.
        LPCWSTR p = cursor + n;
        bool range = false;
        // Both ".." and ":" join two names: "Sheet1..Sheet1!A1" passes, while "Sheet1:Sheet2!A1"
        // is refused by the comparison below.
        if (p[0] == u'.' && p[1] == u'.')
            p += 2, range = true;
        else if (p[0] == u':')
            p += 1, range = true;
        if (range) {
            const size_t m = ScanSheetName(sheet, p, &second);
            if (m == 0 || p[m] != u'!')
                return nullptr;
            p += m + 1;
        } else if (*p == u'!') {
            ++p;
        } else {
            return nullptr;
        }
        // A reference here names one sheet: a range of sheets must be one sheet.
        if (range && book->FindSheetByName(second) != book->FindSheetByName(first))
            return nullptr;
        CCRef* raw = nullptr;
        int abs = 0;
        if (!_EatSpreadRef(ctx, p, &raw, &abs) || !raw)
            return nullptr;
        // The parsed reference is owned here and deleted once the CCRef3D has been built from it.
        std::unique_ptr<CCRef> ref(raw);
        cursor = p;
        return new CCRef3D(DWORD(book->GetSheetIdByName(first)), *ref);
    }
    CCRef* raw = nullptr;
    int abs = 0;
    LPCWSTR p = cursor;
    if (!_EatSpreadRef(ctx, p, &raw, &abs) || !raw)
        return nullptr;
    std::unique_ptr<CCRef> ref(raw);
    cursor = p;
    // An unqualified reference belongs to the sheet passed in; without a workbook its sheet id is
    // 0.
    return new CCRef3D(DWORD(book ? book->GetSheetIdByName(sheet.GetSheetName()) : 0), *ref);
}

CCRefList* ParseSheetRefList(CSDoc& sheet, std::u16string_view text)
{
    // The cursor parsing needs a terminating zero, which a string_view does not promise.
    const std::u16string copy(text);
    LPCWSTR p = copy.c_str();
    if (*p == u'=')
        ++p;
    const char16_t sep1 = GetListSeparartor(*sheet.ctx()), sep2 = GetListSeparartor2(*sheet.ctx());
    CCRefList* list = nullptr;
    for (;;) {
        CCRef3D* item = ParseRef3D(sheet, p);
        if (!item) {
            RefListFree(list);
            return nullptr;
        }
        list = RefListAddLastItem(list, item);
        if (*p == 0)
            return list;
        if (*p != sep1 && *p != sep2) {
            RefListFree(list);
            return nullptr;
        }
        ++p;
    }
}

// Walks the tree breadth first and puts each find at the front, so A1+B1 gives B1, then A1.
// Repeated references are kept, and each node holds its own copy.
CCRefList* CollectFormulaRefs(const CCFormula* formula, cells::CTX& ctx)
{
    if (!formula)
        return nullptr;
    CCRefList* out = nullptr;
    auto prepend = [&](const CCRef& ref) {
        auto* node = new CCRefList;
        node->ref = ref.Copy();
        node->flags = 1;
        node->next = out;
        out = node;
    };
    std::deque<const CCFormula*> queue{formula};
    while (!queue.empty()) {
        const CCFormula* f = queue.front();
        queue.pop_front();
        const int type = f->GetType();
        if (type == FK_REF) {
            // A reference moved off the sheet (#REF!) or a node without its reference (a name not
            // defined yet) names no cells to listen to.
            if (const CCRef* ref = static_cast<const CCRefFormula*>(f)->GetRef())
                prepend(*ref);
        } else if (type == FK_REFOP) {
            // The cells are known only after evaluation, so the resulting reference is taken and
            // the operands are not queued. prepend copies it before value goes out of scope.
            CCCellValue value;
            f->Eval(ctx, value);
            if (const CCRef* ref = value.GetRef())
                prepend(*ref);
        } else if (type >= FK_OP && type <= FK_DOC) {
            const CCFormulaList& args = static_cast<const CCOpFormula*>(f)->GetArgs();
            for (int i = 0; i < args.GetCount(); ++i)
                queue.push_back(args.GetAt(i));
        }
    }
    return out;
}

bool OffsetRefList(CCRefList* list, int columns, int rows)
{
    if (!list)
        return false;
    for (CCRefList* node = list; node; node = node->next) {
        // A cell takes both offsets in one call, a region one axis at a time; a node of neither
        // type, or without a reference, is passed over.
        if (auto* cell = dynamic_cast<CCRCRef*>(node->ref)) {
            cell->UpdateInPaste(columns, rows);
        } else if (auto* region = dynamic_cast<CCRegionRef*>(node->ref)) {
            region->MoveH(columns);
            region->MoveV(rows);
        }
    }
    return true;
}
