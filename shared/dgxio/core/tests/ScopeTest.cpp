// Scopes and their collector: sharing, derivation, and the lifetime of collected items.
#include "shared/dgxio/core/Scope.h"
#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"

#include "ooxml/oxscopes/Scopes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An item that records its destruction.
struct Probe : dgxio::AItem {
    // The log is held by reference and written from the destructor, so it must outlive the scope
    // that owns the probe.
    Probe(dgxio::AScope* scope, std::vector<const void*>& log) : AItem(scope), log_(log) {}
    ~Probe() override { log_.push_back(this); }
    std::vector<const void*>& log_;
};

// Declared ahead of the scopes in each test, so scopes and their items are gone before the io
// scope is destroyed.
struct Io {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    ~Io() { io->destroy(); }
};

TEST(Scope, CreateHoldsOneReferenceAndTheProgramFactory)
{
    Io a, b;
    auto images = dgxio::create_images(u"/word/media/img");
    dgxio::ScopeRef s1 = dgxio::create_scope(nullptr, a.io, images);
    dgxio::ScopeRef s2 = dgxio::create_scope(nullptr, b.io, images);
    ASSERT_TRUE(s1 && s2);
    // A count of 2 after one add_ref proves that creation left exactly one; the release puts it
    // back for the smart pointer.
    EXPECT_EQ(s1->add_ref(), 2);
    EXPECT_EQ(s1->release(), 1);
    EXPECT_EQ(s1->factory(), s2->factory());
    EXPECT_EQ(s1->factory(), &dgxio::program_factory());
    EXPECT_EQ(s1->images(), images.get());
    EXPECT_EQ(s1->ioscope(), a.io);
    dgxio::color::ManagerRef m1, m2;
    s1->color_manager(m1);
    s2->color_manager(m2);
    EXPECT_TRUE(m1 && m2);
    EXPECT_NE(m1.get(), m2.get());
    EXPECT_NE(s1->collector(), s2->collector());
}

TEST(Scope, DerivedScopeSharesServicesButNotPartOrItems)
{
    Io a, b;
    // Any non-null address will do: it lets the check on derived->part() show that the source's
    // part is not inherited.
    auto* part = reinterpret_cast<pkgzip::Part*>(&a); // never dereferenced
    dgxio::ScopeRef source = dgxio::create_scope(part, a.io, dgxio::create_images(u"/x/img"));
    std::vector<const void*> log;
    auto* kept = new Probe(source.get(), log);
    {
        // A null io scope makes the derived scope take the source's, while the clone below is
        // given b.io and keeps that.
        dgxio::ScopeRef derived = dgxio::clone_scope(*source.get(), nullptr, nullptr);
        EXPECT_EQ(derived->part(), nullptr);
        EXPECT_EQ(derived->ioscope(), a.io);
        EXPECT_EQ(derived->images(), source->images());
        dgxio::color::ManagerRef m1, m2;
        source->color_manager(m1);
        derived->color_manager(m2);
        EXPECT_EQ(m1.get(), m2.get());
        EXPECT_NE(derived->collector(), source->collector());
        // The pointer is dropped on purpose: the derived scope's collector owns the probe and
        // destroys it at the end of this block.
        new Probe(derived.get(), log);
        // clone returns an object without a reference, and ScopeRef takes the first.
        dgxio::ScopeRef other(source->clone(nullptr, b.io));
        EXPECT_EQ(other->ioscope(), b.io);
    }
    // One entry means that only the derived scope's probe died; sharing services did not tie the
    // source's items to it.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0], kept);
    // The source is released by hand because log is declared after it and would otherwise be
    // destroyed first, while the kept probe still has to write to it.
    source = dgxio::ScopeRef();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], kept);
}

TEST(Collector, KeepsOneEntryPerItemAndDestroysInAddressOrder)
{
    std::vector<const void*> log;
    {
        dgxio::ScopeRef s = dgxio::create_scope(nullptr, nullptr, dgxio::ImagesRef());
        std::vector<Probe*> made;
        for (int i = 0; i < 5; ++i)
            made.push_back(new Probe(s.get(), log));
        // Registers two items again, once through the scope and once through the collector. Five
        // log entries at the end show that neither was destroyed twice.
        s->collect(made[2]);
        s->collector()->collect(made[3]);
        EXPECT_TRUE(log.empty());
    }
    ASSERT_EQ(log.size(), 5u);
    // The strict comparison checks ascending addresses and would also catch a duplicate.
    for (std::size_t i = 1; i < log.size(); ++i)
        EXPECT_LT(log[i - 1], log[i]);
    // An empty collector only frees its set.
    dgxio::ScopeRef empty = dgxio::create_scope(nullptr, nullptr, dgxio::ImagesRef());
}

TEST(Collector, TreeItemsDieWithTheScope)
{
    Io a;
    dgxio::ScopeRef s = dgxio::create_scope(nullptr, a.io, dgxio::ImagesRef());
    dgxio::Group* top = s->factory()->create_top_group(s.get());
    dgxio::Shape* shape = top->add_shape();
    dgxio::Group* inner = top->add_group();
    inner->add_graphic();
    shape->create_transform();
    // Only direct children count: the shape and the inner group, but not the graphic inside that
    // group.
    EXPECT_EQ(top->count(), 2u);
    EXPECT_EQ(top->child(0)->item(), shape);
    EXPECT_EQ(shape->parent(), top);
    EXPECT_EQ(inner->scope(), s.get());
    EXPECT_EQ(top->parent(), nullptr);
    // The sanitizer build checks that nothing leaks or is freed twice.
}

} // namespace
