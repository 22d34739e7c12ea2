// The handler factories: a handler for every complex type id and nothing for any other id.
#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Handler.h"

#include "ooxml_type_ids.h"
#include "oxparts/sml_io.h"
#include "oxparts/wml_io.h"

#include <gtest/gtest.h>

namespace {

using namespace xmlbind::impl;
namespace ids = msox::ids;

// Sweeps a block of type ids through a fresh scope and checks that the object factory and the
// handler factory agree on each id. Further checks follow handlers down their base chain, where
// the handlers of a chain share one parent, and call the exported factories directly. A handler
// made here is given back with release(), a child before its parent, and the scope is destroyed
// last.
TEST(Factories, EveryRegisteredTypeHasAHandlerAndNothingElseHas)
{
    IOSCOPE* io = msox::create_ioscope();
    std::uint32_t handlers = 0;
    // An id holds the namespace in its high half and the index in its low half: ns 0x50 with i 1
    // gives 0x500001. The sweep covers 27 namespaces of 768 indexes, 20736 ids.
    for (std::uint32_t ns = 0x50; ns <= 0x6A; ++ns) {
        for (std::uint32_t i = 0; i < 0x300; ++i) {
            std::uint32_t id = (ns << 16) | i;
            A_CT_base* object = io->ct_scope()->create_object(id);
            A_IO_handler* h = io->create_handler(id, nullptr);
            ASSERT_EQ(object != nullptr, h != nullptr) << std::hex << id;
            if (h) {
                EXPECT_EQ(h->type_id(), id) << std::hex << id;
                EXPECT_EQ(object->type_id(), id);
                h->release();
                ++handlers;
            }
        }
    }
    // Pins the total, since the loop would also pass if both factories lost the same type.
    EXPECT_EQ(handlers, 1422u);
    // Simple-type ids, ids past the end, other namespaces and ids outside every namespace.
    for (std::uint32_t id : {ids::sml::ST_TargetScreenSize, ids::sml::CT_WebPublishObject + 1, ids::wml::ST_CaptionPos,
                             0u, 0xFFFFu, 0x6B0000u, 0x6AFFFFu, 0x510000u, 0x520000u})
        EXPECT_EQ(io->create_handler(id, nullptr), nullptr) << std::hex << id;
    io->destroy();
}

TEST(Factories, ExtendedTypesBuildTheirBaseChain)
{
    IOSCOPE* io = msox::create_ioscope();
    auto chain = [&](std::uint32_t id) {
        A_IO_handler* h = io->create_handler(id, nullptr);
        int n = 0;
        // Counts the handler itself, so a type without a base gives 1 and CT_MoveBookmark's 5
        // means four bases.
        for (A_IO_handler* b = h; b; b = b->implementation()->base_handler())
            ++n;
        // Only the outermost handler is released; the bases were reached through it.
        h->release();
        return n;
    };
    EXPECT_EQ(chain(ids::wml::CT_MoveBookmark), 5);
    EXPECT_EQ(chain(ids::wml::CT_Bookmark), 4);
    EXPECT_EQ(chain(ids::wml::CT_Markup), 1);
    EXPECT_EQ(chain(ids::wml::CT_GlossaryDocument), 2);
    // The parent given is the one every handler of the chain keeps.
    A_IO_handler* parent = io->create_handler(ids::wml::CT_Body, nullptr);
    A_IO_handler* h = io->create_handler(ids::wml::CT_TcPr, parent);
    EXPECT_EQ(h->implementation()->parent(), parent->implementation());
    EXPECT_EQ(static_cast<IMP_io_base*>(h->implementation()->base_handler())->parent(), parent->implementation());
    h->release();
    parent->release();
    io->destroy();
}

TEST(Factories, ExportsAreSingletonsWithOneCreatorPerType)
{
    namespace sml = msox::ooxml::sml::_2006::main;
    namespace wml = msox::ooxml::wml::_2006::main;
    EXPECT_EQ(sml::io_factory(), sml::io_factory());
    EXPECT_EQ(wml::io_blind_factory(), wml::io_blind_factory());
    IOSCOPE* io = msox::create_ioscope();
    A_IO_handler* h = sml::io_factory()->new_CT_Workbook(io, nullptr);
    EXPECT_EQ(h->type_id(), ids::sml::CT_Workbook);
    h->release();
    h = wml::io_factory()->create_CT_GlossaryDocument(io, nullptr);
    EXPECT_EQ(h->type_id(), ids::wml::CT_GlossaryDocument);
    h->release();
    io->destroy();
}

} // namespace
