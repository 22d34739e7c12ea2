// Dispatch tables of bound objects by type id and by child name.
#include "support/xmlbind/Dispatch.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_LineProperties.h"
#include "oxcomplex/dml/CT_NoFillProperties.h"
#include "oxcomplex/dml/CT_PresetLineDashProperties.h"
#include "oxcomplex/dml/CT_SolidColorFillProperties.h"

#include <gtest/gtest.h>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;
using xmlbind::utils::DISPATCH_BY_NAME;
using xmlbind::utils::DISPATCH_BY_TYPE;

// Each method returns its own number, so the result shows which one ran, and calls shows whether
// any did.
struct Handler {
    int calls = 0;
    int on_no_fill(dml::C_CT_NoFillProperties*) { return ++calls, 1; }
    int on_solid(dml::C_CT_SolidColorFillProperties*) { return ++calls, 2; }
    int on_solid_again(dml::C_CT_SolidColorFillProperties*) { return ++calls, 3; }
};

// Two registrations under one type id leave one entry, the later, so three adds make a table of
// two.
TEST(Dispatch, ByTypeTakesTheLastRegistrationAndLeavesUnknownsAlone)
{
    auto* io = msox::create_ioscope();
    DISPATCH_BY_TYPE<int, Handler>::registrations r;
    DISPATCH_BY_TYPE<int, Handler>::add(r, dml::C_CT_NoFillProperties::k_type_id, &Handler::on_no_fill);
    DISPATCH_BY_TYPE<int, Handler>::add(r, dml::C_CT_SolidColorFillProperties::k_type_id, &Handler::on_solid);
    DISPATCH_BY_TYPE<int, Handler>::add(r, dml::C_CT_SolidColorFillProperties::k_type_id, &Handler::on_solid_again);
    const DISPATCH_BY_TYPE<int, Handler> table(r);
    EXPECT_EQ(table.size(), 2u);
    Handler h;
    int out = -1;
    EXPECT_TRUE(table.dispatch(out, &h, dml::C_CT_SolidColorFillProperties::create(io->ct_scope())));
    EXPECT_EQ(out, 3);
    // Reset so that the final check proves a failed dispatch leaves the result untouched, for an
    // unregistered class as for null.
    out = -1;
    EXPECT_FALSE(table.dispatch(out, &h, dml::C_CT_LineProperties::create(io->ct_scope())));
    EXPECT_FALSE(table.dispatch(out, &h, nullptr));
    EXPECT_EQ(out, -1);
    // Destroyed last, since the objects under test were created in its scope.
    io->destroy();
}

TEST(Dispatch, ByNameIsExactAndChecksTheClass)
{
    auto* io = msox::create_ioscope();
    DISPATCH_BY_NAME<int, Handler>::registrations r;
    DISPATCH_BY_NAME<int, Handler>::add(r, u"noFill", &Handler::on_no_fill);
    const DISPATCH_BY_NAME<int, Handler> table(r);
    auto* ln = dml::C_CT_LineProperties::create(io->ct_scope());
    // Created in the opposite order to the one expected below: children_of does not follow
    // creation order here.
    ln->new_prstDash();
    ln->new_noFill();
    auto children = xmlbind::utils::children_of(ln);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].local, u"noFill");
    EXPECT_EQ(children[1].local, u"prstDash");
    Handler h;
    int out = -1;
    EXPECT_TRUE(table.dispatch(out, &h, children[0]));
    EXPECT_EQ(out, 1);
    out = -1;
    // Names are matched with case, so "NoFill" finds nothing although the object fits.
    EXPECT_FALSE(table.dispatch(out, &h, {u"NoFill", children[0].object}));
    EXPECT_EQ(out, -1);
    // The right name over an object of another class: a default result, no call.
    EXPECT_TRUE(table.dispatch(out, &h, {u"noFill", children[1].object}));
    // The default int, not the -1 from before: the name was found, so the result is overwritten.
    // Callers that need a real result must check it as well as the return value, as read_mods does
    // with its null test.
    EXPECT_EQ(out, 0);
    // Still the one call from the first dispatch.
    EXPECT_EQ(h.calls, 1);
    io->destroy();
}

} // namespace
