// A view with a command manager, the library's undo history, a selection and one root group
// of rectangles, for the editing command tests.
#pragma once

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/CommandSupport.h"
#include "libs/qvo/commands/UndoCommands.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/RootGroup.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/tests/LayoutFakes.h"

#include <gtest/gtest.h>

namespace qvo::test {

// Of its methods only install leaves a trace: it appends "layout" to a log owned elsewhere, so
// final_construct must have set that pointer and the log must outlive the site. The area methods
// answer not_implemented, so code under test cannot rely on areas here.
class CountingLayoutSite : public O_entity_root, public I_layout_site {
public:
    result32 final_construct(std::vector<std::string>* log)
    {
        m_log = log;
        return ok;
    }
    TPtr<I_layout_area> area_at(ctx::c_ctx, const DPoint&) override { return {}; }
    result32 install(ctx::c_ctx) override
    {
        m_log->push_back("layout");
        return ok;
    }
    result32 uninstall(ctx::c_ctx) override { return ok; }
    result32 add_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
    result32 remove_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }

private:
    std::vector<std::string>* m_log = nullptr;
};

struct CommandView : ::testing::Test {
    ViewContext v;
    TPtr<I_selection> sel;
    TPtr<I_root_group> root;
    std::vector<TPtr<I_base_object>> objs;

    void SetUp() override
    {
        // The order matters: add-undo needs the manager, and the undo setup answers -1 until
        // add-undo exists.
        cmd::setup_commands_manager(v.view);
        ASSERT_EQ(setup_cmd_add_undo(v.view), 0);
        setup_cmd_undo(v.view);
        setup_cmd_redo(v.view);
        create_selection(v.view, 6);
        sel = v.view.entity<I_selection>(ctx::keys::selection);
        // The site shares v.log with the view, so "layout" entries appear in sequence with the
        // view's own entries.
        v.view.put_entity_at(6, ctx::keys::layout_site, construct_entity<CountingLayoutSite>(&v.log));
        root = create_root_group(v.view);
    }
    // Rectangles a, b, c, ... in the root group.
    void rects(std::initializer_list<DRect> rs)
    {
        // Naming restarts at 'a' on each call while objs keeps growing, so a second call gives
        // duplicate names but fresh indices.
        char name = 'a';
        for (const DRect& r : rs) {
            objs.push_back(make_object(r, std::string(1, name++)));
            root->insert(v.view, objs.back(), -1);
        }
    }
    void select(std::initializer_list<size_t> which)
    {
        // Indices refer to objs in creation order and are not range-checked, so rects must run
        // first.
        for (size_t i : which)
            sel->add(v.view, construct_entity<FakeTracker>(query<I_trackable>(objs[i]), nullptr));
    }
    bool fire(LONG id, void* data = nullptr) { return cmd::fire(v.view, cmd::kind_execute, id, data); }
    bool enabled(LONG id, void* data = nullptr) { return cmd::fire(v.view, cmd::kind_can_execute, id, data); }
    bool undo() { return fire(cmd_undo); }
    bool redo() { return fire(cmd_redo); }
    DRect rect(size_t i) { return query<I_anchor>(objs[i])->get_rect(v.view); }
    float angle(size_t i) { return query<I_anchor>(objs[i])->get_angle(v.view); }
    std::vector<std::string> order()
    {
        std::vector<std::string> out;
        // The caller owns the iterator that iterate returns; the unique_ptr frees it after the
        // walk.
        std::unique_ptr<object_iterator> it(root->iterate());
        for (; !it->is_done(); it->next()) {
            // An object that is no FakeObject, such as a nested group, has no test name and is
            // listed as "group".
            FakeObject* o = fake(it->current());
            out.push_back(o ? o->m_name : "group");
        }
        return out;
    }
};

} // namespace qvo::test
