// Reference texts read into the cell engine's references and printed back.
#include "apps/qvcalc/frame/RefLists.h"

#include "support/qvcells/CTX.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text with "," standing for the context's list separator.
std::u16string Sep(const cells::CTX& ctx, std::u16string text)
{
    // The text is a copy, so the caller's string stays as it was. If the separator is a semicolon,
    // "A1,B2" becomes "A1;B2"; a text without commas passes unchanged.
    for (char16_t& c : text)
        if (c == u',')
            c = GetListSeparartor(ctx);
    return text;
}

} // namespace

TEST(RefLists, ListsReadOnlyWhenTheTextEndsAfterThem)
{
    cells::CTX ctx;
    struct Case {
        const char16_t* text;
        // Parentheses are accepted around two references but not around one. A trailing separator
        // or leftover text gives 0 for the whole text, even where "A1,B2" could be read first.
        int count; // 0: no list
    } cases[] = {
        {u"(A1,B2:C3)", 2}, {u"=A1,B2", 2}, {u"A1", 1}, {u"A1,B2 x", 0}, {u"(A1)", 0}, {u"A1,", 0}, {u"", 0},
    };
    for (const Case& c : cases) {
        const std::u16string text = Sep(ctx, c.text);
        LPCWSTR p = text.c_str();
        CCRefList* list = ParseRefList(p, ctx);
        EXPECT_EQ(list ? RefListCount(list) : 0, c.count) << std::string(text.begin(), text.end());
        RefListFree(list);
    }
}

TEST(RefLists, ASheetPrefixMakesARemoteReferenceThatResolvesToItsCells)
{
    cells::CTX ctx;
    const std::u16string text = u"Sheet2!B2:C4";
    LPCWSTR p = text.c_str();
    CCRef* ref = nullptr;
    int flags = -1;
    ASSERT_TRUE(ParseSheetQualifiedRef(ctx, p, &ref, &flags, 0));
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(ref->GetType(), RK_REMOTE);
    // The name is kept with a leading "?", and the reference built by hand below uses the same
    // form.
    EXPECT_EQ(static_cast<CCRemoteRef*>(ref)->GetName().str(), u"?Sheet2");
    // The rectangle is left, top, right, bottom, counted from 0: B2 is (1, 1) and C4 is (2, 3).
    EXPECT_EQ(ResolveRefToRange(ref, ctx), (CSRefRect{1, 1, 2, 3}));
    // The parsed reference belongs to the caller.
    delete ref;

    CCRCRef cell(3, 7);
    EXPECT_EQ(ResolveRefToRange(&cell, ctx), (CSRefRect{3, 7, 3, 7})) << "a cell twice";
    // The second argument is the reference's text. When it can't be read, the result is the empty
    // rectangle, the same as for a null reference.
    CCRemoteRef broken(u"?Sheet2", u"not a reference");
    EXPECT_EQ(ResolveRefToRange(&broken, ctx), CSRefRect{});
    EXPECT_EQ(ResolveRefToRange(nullptr, ctx), CSRefRect{});
    const std::u16string none = u"!!";
    p = none.c_str();
    EXPECT_FALSE(ParseSheetQualifiedRef(ctx, p, &ref, &flags, 0));
    // A failed parse sets the output to null, so the earlier pointer does not remain in it.
    EXPECT_EQ(ref, nullptr);
}

TEST(RefLists, RangeListsHoldPlainRangesOfTheWholeText)
{
    cells::CTX ctx;
    // The blank before the separator is deliberate: it must neither end the list nor count as
    // leftover text.
    const std::u16string text = Sep(ctx, u"A1:B2 ,D4");
    LPCWSTR p = text.c_str();
    CSRangeListNode* first = nullptr;
    ASSERT_TRUE(ParseRangeList(&first, ctx, p));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((CSRefRect{first->left, first->top, first->right, first->bottom}), (CSRefRect{0, 0, 1, 1}));
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ((CSRefRect{first->next->left, first->next->top, first->next->right, first->next->bottom}),
              (CSRefRect{3, 3, 3, 3}));
    EXPECT_EQ(first->next->next, nullptr);
    FreeRangeList(first);
    for (const char16_t* bad : {u"A1 x", u"", u"A1,B2 junk"}) {
        const std::u16string t = Sep(ctx, bad);
        p = t.c_str();
        // A non-null marker that is never dereferenced: finding null afterwards proves that the
        // failed parse wrote the output, even for "A1,B2 junk", whose start is a valid list.
        first = reinterpret_cast<CSRangeListNode*>(1);
        EXPECT_FALSE(ParseRangeList(&first, ctx, p));
        EXPECT_EQ(first, nullptr);
    }
}

TEST(RefLists, PrintedListsJoinBySeparatorAndOneHasNone)
{
    cells::CTX ctx;
    // A null list prints as no value, which differs from an empty string.
    EXPECT_FALSE(PrintRefList(ctx, nullptr).has_value());
    const std::u16string text = Sep(ctx, u"A1,B2:C3");
    LPCWSTR p = text.c_str();
    CCRefList* list = ParseRefList(p, ctx);
    ASSERT_NE(list, nullptr);
    // Each reference in the engine's own print form.
    const std::u16string expected = list->ref->PrintText(&ctx) + GetListSeparartor(ctx) + list->next->ref->PrintText(&ctx);
    EXPECT_EQ(PrintRefList(ctx, list).value_or(u""), expected);
    // Adding to a null list starts a new one. The fallback "?" below can't be taken for the
    // expected "A1".
    CCRefList* one = RefListAddLastItem(nullptr, new CCRCRef(0, 0));
    EXPECT_EQ(PrintRefList(ctx, one).value_or(u"?"), u"A1");
    RefListFree(one);
    RefListFree(list);
}
