/*
 * Turns typed reference text into engine references or bare rectangles, and turns lists of
 * references back into text. The parsers share one moving cursor: each piece read advances it, and
 * a list counts as good only if the cursor ends on the terminating zero. ParseRefList keeps engine
 * references and accepts sheet prefixes, while ParseRangeList reads plain references and keeps
 * only their coordinates. A reference with a prefix is stored as text, so ResolveRefToRange has to
 * parse that text again to find its rectangle.
 */
#include "apps/qvcalc/frame/RefLists.h"

#include "support/qvcells/CTX.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/Text.h"

#include <memory>

namespace {

// Counts UTF-16 units of the finished text, separators included.
constexpr size_t kMaxPrinted = 4095;

// The references a list may hold: cells and regions on the sheet, and references on other
// sheets or workbooks (checked when they are resolved).
bool PassesCheck(const CCRef* ref)
{
    if (!ref)
        return false;
    if (ref->GetType() == RK_REMOTE)
        return true;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!ref->GetRect(c1, r1, c2, r2))
        return false;
    // Columns run 0 to 255 and rows 0 to 65535, so column 256 fails, and so does a region whose
    // corners are reversed.
    return c1 >= 0 && r1 >= 0 && c2 <= 255 && r2 <= 65535 && c1 <= c2 && r1 <= r2;
}

bool IsSeparator(char16_t c, const cells::CTX& ctx)
{
    // The zero test keeps the end of the text from matching a separator that is itself zero, which
    // would send the list loops past the terminator.
    return c != 0 && (c == GetListSeparartor(ctx) || c == GetListSeparartor2(ctx));
}

// One checked reference of a list; null on failure.
CCRef* ReadListItem(cells::CTX& ctx, LPCWSTR& cursor)
{
    CCRef* ref = nullptr;
    int flags = 0;
    if (!ParseSheetQualifiedRef(ctx, cursor, &ref, &flags, 0) || !PassesCheck(ref)) {
        delete ref;
        return nullptr;
    }
    return ref;
}

} // namespace

CSRefRect ResolveRefToRange(const CCRef* ref, cells::CTX& ctx)
{
    // Starts as zeros, which is also the answer for a reference that cannot be resolved.
    CSRefRect r;
    std::unique_ptr<CCRef> reread;
    while (ref && ref->GetType() == RK_REMOTE) {
        const std::u16string item(static_cast<const CCRemoteRef*>(ref)->GetItem().view());
        LPCWSTR p = item.c_str();
        CCRef* next = nullptr;
        int flags = 0;
        if (!_EatSpreadRef(ctx, p, &next, &flags) || !next) {
            delete next;
            return r;
        }
        // Frees the previously reread reference, if there was one; its text was copied into item
        // first. The caller's own reference is never deleted here.
        reread.reset(next);
        ref = next;
    }
    if (!ref || (ref->GetType() != RK_CELL && ref->GetType() != RK_REGION))
        return r;
    // A fresh rectangle is returned because a failed GetRect may already have written some of r.
    if (!ref->GetRect(r.left, r.top, r.right, r.bottom))
        return CSRefRect{};
    return r;
}

bool ParseSheetQualifiedRef(cells::CTX& ctx, LPCWSTR& cursor, CCRef** ref, int* parseFlags, int printFlags)
{
    if (!ref || !cursor)
        return false;
    *ref = nullptr;
    const LPCWSTR start = cursor;
    std::u16string prefix;
    bool hasPrefix = _EatSheetRef(ctx, cursor, prefix) != FALSE;
    // Undoes whatever the prefix attempt consumed, so that a plain reference is read from its
    // first character.
    if (!hasPrefix)
        cursor = start;
    int flags = 0;
    CCRef* parsed = nullptr;
    if (!_EatSpreadRef(ctx, cursor, &parsed, &flags) || !parsed) {
        delete parsed;
        return false;
    }
    if (parseFlags)
        *parseFlags = flags;
    if (!hasPrefix) {
        *ref = parsed;
        return true;
    }
    // The parse flags are merged in so that the stored text keeps the form in which the reference
    // was typed.
    const std::u16string text = parsed->PrintText(&ctx, printFlags | flags);
    delete parsed;
    *ref = new CCRemoteRef(u"?" + prefix, text);
    return true;
}

CCRefList* ParseRefList(LPCWSTR& cursor, cells::CTX& ctx)
{
    if (!cursor)
        return nullptr;
    if (*cursor == u'(')
        ++cursor;
    if (*cursor == u'=')
        ++cursor;
    CCRef* first = ReadListItem(ctx, cursor);
    if (!first)
        return nullptr;
    // The returned pointer is kept as the list after each append; on success the caller owns it.
    CCRefList* list = RefListAddLastItem(nullptr, first);
    _EatWhite(cursor);
    while (IsSeparator(*cursor, ctx)) {
        ++cursor;
        CCRef* next = ReadListItem(ctx, cursor);
        if (!next) {
            RefListFree(list);
            return nullptr;
        }
        list = RefListAddLastItem(list, next);
        _EatWhite(cursor);
        if (*cursor == u')')
            ++cursor;
    }
    if (*cursor != 0) {
        RefListFree(list);
        return nullptr;
    }
    return list;
}

bool ParseRangeList(CSRangeListNode** first, cells::CTX& ctx, LPCWSTR& cursor)
{
    if (!first || !cursor)
        return false;
    *first = nullptr;
    CSRangeListNode* head = nullptr;
    // Points at the link to fill next, first head and then the last node's next, so appending
    // needs no special case for an empty list.
    CSRangeListNode** tail = &head;
    // A cell or region that passes the check becomes the next node.
    auto take = [&](bool& otherKind) {
        CCRef* ref = nullptr;
        int flags = 0;
        otherKind = false;
        if (!_EatSpreadRef(ctx, cursor, &ref, &flags) || !ref) {
            delete ref;
            return false;
        }
        // The node copies just the coordinates, so the parsed reference can be freed on return.
        std::unique_ptr<CCRef> owned(ref);
        if (!PassesCheck(ref) || (ref->GetType() != RK_CELL && ref->GetType() != RK_REGION)) {
            otherKind = true;
            return false;
        }
        auto* node = new CSRangeListNode;
        node->manager = ctx.GetCellManager();
        ref->GetRect(node->left, node->top, node->right, node->bottom);
        *tail = node;
        tail = &node->next;
        return true;
    };
    bool otherKind = false;
    if (!take(otherKind))
        return false;
    _EatWhite(cursor);
    while (IsSeparator(*cursor, ctx)) {
        ++cursor;
        // A reference of the wrong kind rejects the whole list at once. Text that is no reference
        // merely ends the loop, and the end-of-text test below decides.
        if (!take(otherKind)) {
            if (otherKind) {
                FreeRangeList(head);
                return false;
            }
            break;
        }
        _EatWhite(cursor);
    }
    if (*cursor != 0) {
        FreeRangeList(head);
        return false;
    }
    *first = head;
    return true;
}

void FreeRangeList(CSRangeListNode* first)
{
    while (first) {
        // The link is read before its node is deleted. A null list is accepted.
        CSRangeListNode* next = first->next;
        delete first;
        first = next;
    }
}

std::optional<std::u16string> PrintRefList(cells::CTX& ctx, const CCRefList* list)
{
    if (!list)
        return std::nullopt;
    cells::CCWStream out;
    for (const CCRefList* node = list; node; node = node->next) {
        // A node without a reference still gets its separator, so A1, nothing, C3 prints as
        // "A1,,C3" when the separator is a comma.
        if (node != list)
            out << GetListSeparartor(ctx);
        if (node->ref)
            node->ref->Print(&ctx, out, 0);
    }
    std::u16string text = out.str();
    if (text.size() > kMaxPrinted)
        text.resize(kMaxPrinted);
    return text;
}
