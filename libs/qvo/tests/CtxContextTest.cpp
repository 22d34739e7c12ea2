/*
 * Checks contexts, which chain containers by level from a per-call one through the view to the
 * document, and the late-binding pool stored in them. Reads start at the nearest container and
 * fall through to the outer ones, while writes go to the context's own container or to a named
 * level. The pool is found by the same lookup, so names registered at the document can be bound
 * through a view. Several operations answer ok although nothing was stored, and the tests pin that
 * down.
 */
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/ctx/LateBinding.h"

#include <gtest/gtest.h>

namespace qvo::ctx {
namespace {

TEST(Context, PerCallValuesStayInTheCall)
{
    c_ctx root = c_ctx::root_at(level_document);
    c_ctx view = c_ctx::sub_of(root, level_view);
    {
        c_ctx call = c_ctx::method(view);
        // A method context has level -1 and a container of its own, so its plain puts never reach
        // the view and vanish with it.
        EXPECT_EQ(call.level(), -1);
        call.put_value<LONG>(592, 7);
        EXPECT_EQ(call.get<LONG>(592), 7);
        EXPECT_EQ(view.get_raw(592).status(), not_found);
    }
    EXPECT_EQ(view.get<LONG>(592, -1), -1);
}

TEST(Context, PutAtStoresIntoEveryContainerOfTheLevel)
{
    c_ctx root = c_ctx::root_at(level_document);
    c_ctx view = c_ctx::sub_of(root, level_view);
    c_ctx call = c_ctx::method(view);
    // The level picks the target: the write made through the call lands in the view and skips both
    // the call and the document.
    call.put_value_at<double>(level_view, keys::view_scale, 2.0);
    EXPECT_EQ(view.get<double>(keys::view_scale), 2.0);
    EXPECT_EQ(root.get_raw(keys::view_scale).status(), not_found);
    // A level no container has stores nothing.
    call.put_value_at<LONG>(4, 900, 1);
    EXPECT_EQ(call.get_raw(900).status(), not_found);
}

TEST(Context, LookupFallsThroughAndLevelsShadow)
{
    c_ctx root = c_ctx::root_at(level_document);
    c_ctx view = c_ctx::sub_of(root, level_view);
    c_ctx other = c_ctx::sub_of(root, level_view);
    root.put_value<LONG>(1000, 1);
    EXPECT_EQ(view.get<LONG>(1000), 1);
    // The view's 2 hides the document's 1 for this view alone; the sibling view still reads 1.
    view.put_value_at<LONG>(level_view, 1000, 2);
    EXPECT_EQ(view.get<LONG>(1000), 2);
    EXPECT_EQ(other.get<LONG>(1000), 1);
    EXPECT_EQ(root.get<LONG>(1000), 1);
}

TEST(Context, RemoveTakesTheNearestHolder)
{
    c_ctx root = c_ctx::root_at(level_document);
    c_ctx view = c_ctx::sub_of(root, level_view);
    root.put_value<LONG>(5, 1);
    view.put_value<LONG>(5, 2);
    c_ctx call = c_ctx::method(view);
    // The call holds no key 5, so the view's 2 goes first and the document's 1 shows through
    // again.
    call.remove(5);
    EXPECT_EQ(view.get<LONG>(5), 1);
    // remove_local looks at the call's own container, which lacks the key, so nothing changes.
    call.remove_local(5);
    EXPECT_EQ(view.get<LONG>(5), 1);
    // With the view's value gone, the nearest holder is the document, so this removal affects
    // every view below it.
    call.remove(5);
    EXPECT_EQ(view.get_raw(5).status(), not_found);
    call.remove(5); // missing: nothing
}

TEST(Context, IteratorWalksOwnKeysAscending)
{
    c_ctx empty = c_ctx::local();
    iterator it = empty.iterate();
    EXPECT_TRUE(it->at_end());
    EXPECT_EQ(it->key(), 0);
    EXPECT_TRUE(it->value().is_empty());
    // Reading past the end gives an empty variant with status ok, not the not_found that a failed
    // lookup gives.
    EXPECT_EQ(it->value().status(), ok);

    // Key 1 belongs to the document and must not appear in the view's walk. Keys 30 and 20 come
    // back as 20, then 30.
    c_ctx root = c_ctx::root_at(3);
    root.put_value<LONG>(1, 1);
    c_ctx view = c_ctx::sub_of(root, 6);
    view.put_value<LONG>(30, 3);
    view.put_value<LONG>(20, 2);
    iterator vi = view.iterate();
    EXPECT_EQ(vi->key(), 20);
    // The clone belongs to the caller and keeps its own position, so it stays at 20 while the
    // first iterator moves on.
    std::unique_ptr<I_iterator> copy(vi->clone());
    vi->next();
    EXPECT_EQ(vi->key(), 30);
    EXPECT_EQ(vi->value().get<LONG>(), 3);
    vi->next();
    EXPECT_TRUE(vi->at_end());
    vi->next();
    EXPECT_TRUE(vi->at_end());
    EXPECT_EQ(copy->key(), 20);
}

TEST(Context, IteratorKeepsItsContainerAlive)
{
    std::unique_ptr<I_iterator> it;
    {
        c_ctx c = c_ctx::local();
        c.put_value<LONG>(4, 44);
        // Both the context and the temporary iterator end with this block, so the clone itself
        // must hold the container.
        it.reset(c.iterate().get()->clone());
    }
    EXPECT_EQ(it->key(), 4);
    EXPECT_EQ(it->value().get<LONG>(), 44);
}

TEST(Context, CopiesShareTheContainerAndSelfAssignmentIsSafe)
{
    c_ctx a = c_ctx::local();
    c_ctx b = a;
    b.put_value<LONG>(9, 9);
    EXPECT_EQ(a.get<LONG>(9), 9);
    I_container* c = a.container();
    c->add_ref();
    // release returns the remaining count, so an add_ref and release pair reads it without
    // changing it.
    const LONG before = c->release();
    c_ctx& alias = a;
    a = alias;
    c->add_ref();
    EXPECT_EQ(c->release(), before);
    c_ctx other = c_ctx::local();
    // Assignment points b at the other container; nothing is copied into the one it shared with a.
    b = other;
    EXPECT_EQ(b.get_raw(9).status(), not_found);
}

TEST(Context, StoredEntitiesAreReadBackByCast)
{
    c_ctx root = c_ctx::root_at(3);
    TPtr<I_proc_pool> pool = create_proc_pool(root);
    root.put_entity(keys::proc_pool, pool);
    EXPECT_EQ(root.entity<I_proc_pool>(keys::proc_pool).get(), pool.get());
    root.put_value<LONG>(keys::proc_pool + 1, 3);
    // A LONG read as an entity gives an empty pointer.
    EXPECT_FALSE(root.entity<I_proc_pool>(keys::proc_pool + 1));
}

// The two functions return different numbers so that a call shows which one was bound.
int fnA()
{
    return 1;
}
int fnB()
{
    return 2;
}

TEST(LateBinding, SecondSetupFailsAlsoThroughAView)
{
    c_ctx root = c_ctx::root_at(level_document);
    EXPECT_EQ(setup_late_binding(root, level_document), ok);
    EXPECT_EQ(setup_late_binding(root, level_document), failed);
    c_ctx view = c_ctx::sub_of(root, level_view);
    // The view has no pool of its own, but the lookup falls through to the document's and setup
    // refuses a second one.
    EXPECT_EQ(setup_late_binding(view, level_view), failed);
    // A level no container has: ok, but nothing stored.
    c_ctx lone = c_ctx::local();
    EXPECT_EQ(setup_late_binding(lone, level_document), ok);
    // An ok from setup does not prove that a pool exists, so the result of proc_pool_of needs its
    // own check.
    EXPECT_FALSE(proc_pool_of(lone));
}

TEST(LateBinding, NamesAreFoundThroughTheViewExactlyAndCaseSensitively)
{
    c_ctx root = c_ctx::root_at(level_document);
    ASSERT_EQ(setup_late_binding(root, level_document), ok);
    c_ctx view = c_ctx::sub_of(root, level_view);
    // The pool is handed the addresses of these descriptors; static storage keeps them valid for
    // as long as it may use them.
    static const proc_desc a{u"qvo::text::create_renderer", u"qvo::text::create_renderer",
                             reinterpret_cast<void*>(&fnA)};
    static const proc_desc b{u"qvo::text::create_renderer", u"again", reinterpret_cast<void*>(&fnB)};
    TPtr<I_proc_pool> pool = proc_pool_of(view);
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->register_proc(view, &a), ok);
    // The signature given here must match the real function, because the pool passes it as a plain
    // void pointer.
    EXPECT_EQ(late_bind_as<int()>(view, u"qvo::text::create_renderer")(), 1);
    EXPECT_EQ(late_bind(view, u"QVO::TEXT::CREATE_RENDERER"), nullptr);
    EXPECT_EQ(late_bind(view, u"qvo::text::create_rendere"), nullptr);
    // Registering the name again replaces the first entry instead of stacking on it: after one
    // unregister the name is gone and fnA does not come back.
    EXPECT_EQ(pool->register_proc(view, &b), ok);
    EXPECT_EQ(late_bind_as<int()>(view, u"qvo::text::create_renderer")(), 2);
    EXPECT_EQ(pool->unregister_proc(view, u"qvo::text::create_renderer"), ok);
    EXPECT_EQ(pool->unregister_proc(view, u"qvo::text::create_renderer"), failed);
    EXPECT_EQ(late_bind(view, u"qvo::text::create_renderer"), nullptr);
    EXPECT_EQ(late_bind(c_ctx::local(), u"qvo::text::create_renderer"), nullptr);
}

} // namespace
} // namespace qvo::ctx
