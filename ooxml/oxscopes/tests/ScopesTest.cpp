// The scopes: dispatch by namespace id, the caches, the arena and the known namespaces.
#include "ooxml/oxscopes/ScopeClasses.h"
#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Handler.h"
#include "support/xmlbind/SimpleType.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace xmlbind::impl;

TEST(Scopes, IdsOfNoServingNamespaceGiveNull)
{
    IOSCOPE* io = msox::create_ioscope();
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->st_scope()->simple_type(0x10000), nullptr);   // the binding's own namespace
    EXPECT_EQ(io->st_scope()->simple_type(0x5F0000), nullptr);  // DrawingML picture has none
    EXPECT_EQ(io->ct_scope()->create_object(0x510000), nullptr); // relationships: simple types only
    EXPECT_EQ(io->ct_scope()->create_object(0x520000), nullptr); // shared types likewise
    EXPECT_EQ(io->create_handler(0x6B0000, nullptr), nullptr);  // one past the last namespace
    EXPECT_EQ(io->create_handler(0xFFFF, nullptr), nullptr);
    EXPECT_NE(io->st_scope()->simple_type(0x5D0000), nullptr);
    EXPECT_NE(io->ct_scope()->create_object(0x10000), nullptr);  // the generic element
    EXPECT_NE(io->st_scope()->simple_type(0x400001), nullptr);   // the percentage helper
    io->destroy();
}

TEST(Scopes, SimpleTypeFactoriesAreMadeOncePerScope)
{
    auto* a = static_cast<msox::C_stscope*>(msox::create_stscope());
    auto* b = static_cast<msox::C_stscope*>(msox::create_stscope());
    EXPECT_EQ(a->cached_factory(0x5D), nullptr);
    A_ST_base* first = a->simple_type(0x5D0000);
    A_ST_blind_factory* factory = a->cached_factory(0x5D);
    ASSERT_NE(factory, nullptr);
    EXPECT_NE(a->simple_type(0x5D0011), nullptr);
    EXPECT_EQ(a->cached_factory(0x5D), factory);
    EXPECT_EQ(a->simple_type(0x5D0000), first);
    b->simple_type(0x5D0000);
    EXPECT_NE(b->cached_factory(0x5D), factory);
    a->destroy();
    b->destroy();
}

TEST(Scopes, KnowsExactlyTheKnownNamespaces)
{
    IOSCOPE* io = msox::create_ioscope();
    const struct {
        const char16_t* uri;
        bool known;
    } cases[] = {
        {u"http://schemas.openxmlformats.org/drawingml/2006/chart", true},
        {u"urn:schemas-microsoft-com:office:word", true},
        {u"URN:schemas-microsoft-com:office:word", false},
        {u"http://schemas.openxmlformats.org/drawingml/2006/chart/", false},
        {u"http://purl.org/dc/terms/", true},
        {u"http://purl.org/dc/terms", false},
        {u"http://schemas.microsoft.com/office/word/2010/wordml", false},
        {u"", false},
    };
    int n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(io->is_known_namespace(c.uri), c.known) << "case " << n++;
    io->destroy();
}

TEST(Scopes, ArenaServesBelowOneMebibyte)
{
    auto* ct = static_cast<msox::C_ctscope*>(msox::create_ctscope());
    EXPECT_EQ(ct->allocate(0), ct->blocks().front().start);
    EXPECT_NE(ct->allocate(1048575), nullptr);
    EXPECT_EQ(ct->allocate(1048576), nullptr);
    ct->destroy();
    ct = static_cast<msox::C_ctscope*>(msox::create_ctscope());
    unsigned char* x = static_cast<unsigned char*>(ct->allocate(600000));
    unsigned char* y = static_cast<unsigned char*>(ct->allocate(600000));
    EXPECT_NE(ct->blocks().size(), 1u);
    EXPECT_FALSE(y >= x && y < x + 600000);
    // Aligned requests of any size are served too.
    EXPECT_NE(ct->allocate_aligned(8u << 20, 8), nullptr);
    ct->destroy();
}

TEST(Scopes, AdoptedObjectsDieFirstAdoptedFirst)
{
    static std::vector<int> order;
    struct Marker : A_auto {
        int n;
        explicit Marker(int i) : n(i) {}
        void destroy() override
        {
            order.push_back(n);
            delete this;
        }
    };
    order.clear();
    IOSCOPE* io = msox::create_ioscope();
    io->adopt(nullptr);
    io->adopt(new Marker(1));
    io->adopt(new Marker(2));
    io->ct_scope()->adopt(new Marker(3));
    io->destroy();
    // The complex-type scope goes first, then the io scope's own objects.
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

TEST(Scopes, CustomaryPrefixes)
{
    IOSCOPE* io = msox::create_ioscope();
    EXPECT_EQ(std::u16string(io->customary_prefix(u"http://schemas.openxmlformats.org/wordprocessingml/2006/main")), u"w");
    EXPECT_EQ(std::u16string(io->customary_prefix(u"http://schemas.openxmlformats.org/spreadsheetml/2006/main")), u"");
    EXPECT_EQ(std::u16string(io->customary_prefix(u"urn:schemas-microsoft-com:vml")), u"v");
    EXPECT_EQ(io->customary_prefix(u"urn:unknown"), nullptr);
    io->destroy();
}

TEST(Scopes, InternsOneNameForEqualTextAndApartOtherwise)
{
    IOSCOPE* io = msox::create_ioscope();
    CTSCOPE* ct = io->ct_scope();
    // Names that differ only inside a URI, in the prefix, or in a local name's middle stay apart.
    struct Case {
        std::u16string uri, prefix, local;
    };
    const std::vector<Case> cases = {
        {u"http://schemas.openxmlformats.org/wordprocessingml/2006/main", u"w", u"p"},
        {u"http://schemas.openxmlformats.org/drawingml/2006/main", u"w", u"p"},
        {u"http://schemas.openxmlformats.org/presentationml/2006/main", u"w", u"p"},
        {u"http://example.org/a/2006/main", u"w", u"p"},
        {u"http://example.org/b/2006/main", u"w", u"p"},
        {u"http://example.org/b/2006/main", u"x", u"p"},
        {u"http://example.org/b/2006/main", u"", u"p"},
        {u"http://example.org/b/2006/main", u"", u"pq"},
        {u"http://example.org/b/2006/main", u"", u"qp"},
        {u"", u"", u"p"},
        {u"", u"", u""},
    };
    std::vector<const qname*> interned;
    for (const Case& c : cases) {
        const qname* n = ct->intern(c.uri, c.prefix, c.local);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->uri, c.uri);
        EXPECT_EQ(n->prefix, c.prefix);
        EXPECT_EQ(n->local, c.local);
        for (const qname* before : interned)
            EXPECT_NE(n, before) << std::string(c.local.begin(), c.local.end());
        interned.push_back(n);
    }
    // The same text from other buffers gives the same name, whose views outlive those buffers.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Case copy = cases[i];
        EXPECT_EQ(ct->intern(copy.uri, copy.prefix, copy.local), interned[i]);
    }
    io->destroy();
}

} // namespace
