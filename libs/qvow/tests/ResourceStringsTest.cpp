/*
 * Tests the string manager, which asks registered resolvers for a module and loads a string from
 * it by id. TableResolver answers for a small range of ids and counts how often it is asked, which
 * is how the tests tell a cached string from a fresh load. Manager sets up a document context with
 * a manager living in it. The tests add resolvers, fetch strings, and look at the text, the stored
 * length and last_result.
 */
#include "libs/qvow/rsrc/ResourceStrings.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/RefCount.h"
#include "libs/qvo/ctx/Keys.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qvo;

// Answers with the test program's own module for ids in its range.
class TableResolver : public rsrc::I_resolve {
public:
    explicit TableResolver(UINT_PTR first = 100, UINT_PTR last = 102) : m_first(first), m_last(last) {}
    HMODULE resolve(const WCHAR* id, LONG type) override
    {
        ++calls;
        // The id is a number carried in a pointer, so it is converted back and never read through.
        // It is the string's own id, such as 100, not the number of the resource block that holds
        // it.
        const auto n = reinterpret_cast<UINT_PTR>(id);
        return type == 6 && n >= m_first && n <= m_last ? GetModuleHandleW(nullptr) : nullptr;
    }
    int calls = 0;

private:
    UINT_PTR m_first, m_last;
};

struct Manager {
    // Must stay above mgr: members are initialised in declaration order, and setup_mgr needs the
    // finished context.
    ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
    rsrc::I_mgr* mgr = rsrc::setup_mgr(doc, ctx::level_document);
};

TEST(ResourceStrings, StringsAreLoadedOnceAndCut)
{
    Manager m;
    ASSERT_TRUE(m.mgr);
    EXPECT_EQ(m.doc.entity<rsrc::I_mgr>(ctx::keys::host_entity).get(), m.mgr);
    EXPECT_EQ(m.mgr->get_str(100), nullptr);
    EXPECT_EQ(m.mgr->last_result(), failed);

    auto* resolver = make_counted<TableResolver>();
    smart_pointer<rsrc::I_resolve> hold(resolver);
    EXPECT_EQ(m.mgr->add_resolver(resolver), ok);
    // Adding the same resolver a second time is accepted and also reports ok.
    EXPECT_EQ(m.mgr->add_resolver(resolver), ok);
    rsrc::I_str* cut = m.mgr->get_str(100);
    ASSERT_TRUE(cut);
    EXPECT_EQ(m.mgr->last_result(), ok);
    EXPECT_EQ(std::u16string(cut->text()), u"Cut");
    // The length counts the terminator: three letters and one.
    EXPECT_EQ(cut->length(), 4);
    const int calls = resolver->calls;
    // The second request must return the same object without asking the resolver again, which the
    // unchanged count proves.
    EXPECT_EQ(m.mgr->get_str(100), cut);
    EXPECT_EQ(resolver->calls, calls);

    rsrc::I_str* longest = m.mgr->get_str(102);
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->length(), 4096); // 4095 characters and the terminator

    // Zero, the first id past the resolver's range, and the first value that does not fit in 16
    // bits.
    for (UINT32 bad : {0u, 103u, 0x10000u}) {
        EXPECT_EQ(m.mgr->get_str(bad), nullptr) << bad;
        EXPECT_EQ(m.mgr->last_result(), failed);
    }
    EXPECT_EQ(m.mgr->remove_resolver(resolver), ok);
    EXPECT_EQ(m.mgr->remove_resolver(resolver), ok);
    // String 101 has not been requested before, so it cannot come from the strings already loaded.
    EXPECT_EQ(m.mgr->get_str(101), nullptr);
}

TEST(ResourceStrings, LiteralTextsAndReload)
{
    Manager m;
    ASSERT_TRUE(m.mgr);
    auto* resolver = make_counted<TableResolver>();
    smart_pointer<rsrc::I_resolve> hold(resolver);
    m.mgr->add_resolver(resolver);

    smart_pointer<arg::I_buff> literal(m.mgr->load(u"Literal"));
    ASSERT_TRUE(literal);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(literal->data())), u"Literal");
    // Seven letters and the terminator make 8 units of 2 bytes. The resolver is not asked, because
    // the pointer is real text and not an id.
    EXPECT_EQ(literal->size(), 16u);
    EXPECT_EQ(resolver->calls, 0);
    EXPECT_EQ(m.mgr->load(nullptr), nullptr);

    rsrc::I_str* paste = m.mgr->get_str(101);
    ASSERT_TRUE(paste);
    smart_pointer<arg::I_buff> copy(paste->copy());
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(copy->data())), u"Paste");
    m.mgr->remove_resolver(resolver);
    // The resolver is gone by now, so the reload finds nothing and the old text gives way to an
    // empty one.
    paste->reload(m.mgr);
    EXPECT_EQ(std::u16string(paste->text()), u"");
    EXPECT_EQ(paste->length(), 2);
}

TEST(ResourceStrings, TheFirstResolverInIdentityOrderAnswers)
{
    Manager m;
    auto* a = make_counted<TableResolver>();
    auto* b = make_counted<TableResolver>();
    smart_pointer<rsrc::I_resolve> ha(a), hb(b);
    // std::less gives a total order even for pointers to unrelated objects, which the plain
    // operator does not promise. The expected resolver follows from the addresses and not from the
    // order of adding.
    rsrc::I_resolve* first = std::less<rsrc::I_resolve*>()(a, b) ? a : b;
    m.mgr->add_resolver(b);
    m.mgr->add_resolver(a);
    ASSERT_TRUE(m.mgr->get_str(100));
    EXPECT_EQ(static_cast<TableResolver*>(first)->calls, 1);
    EXPECT_EQ(static_cast<TableResolver*>(first == a ? b : a)->calls, 0);
}

TEST(ResourceStrings, AManagerWithNowhereToLiveIsNotHandedOut)
{
    // A local context offers the manager no place at document level, so setup_mgr returns null.
    // create_mgr does return one, and the caller then owns it and has to release it.
    EXPECT_EQ(rsrc::setup_mgr(ctx::c_ctx::local(), ctx::level_document), nullptr);
    rsrc::I_mgr* owned = rsrc::create_mgr(ctx::c_ctx::local());
    ASSERT_TRUE(owned);
    owned->release();
}

} // namespace
