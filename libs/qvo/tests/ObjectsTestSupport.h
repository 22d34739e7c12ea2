// Test doubles for the drawing-object tests: a recording graphics wrapper, a shape, a
// decorator and a plain anchored object.
#pragma once

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/gfx/OldGfx.h"
#include "libs/qvo/objects/ObjectInterfaces.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qvo::testing {

// %g drops trailing zeros, so a corner of 10.0 prints as 10, and it keeps six significant digits.
// Expected strings in the tests rely on this form.
inline std::string fmt_rect(const DRect& r)
{
    char b[96];
    std::snprintf(b, sizeof b, "(%g,%g,%g,%g)", r.x0, r.y0, r.x1, r.y1);
    return b;
}

// Records every call as one line of text.
class RecordingGfx : public O_entity_root, public gfx::I_old_gfx {
public:
    // Keeps a plain pointer: the list must outlive the recorder, and add uses it without a null
    // check.
    result32 final_construct(std::vector<std::string>* log)
    {
        m_log = log;
        return ok;
    }
    void set_scale(double s) override { add("scale " + std::to_string(s)); }
    void set_mapping(const DRect& a, const DRect& b) override { add("mapping " + fmt_rect(a) + fmt_rect(b)); }
    void bind_target(c_variant t) override
    {
        if (t.has<void*>())
            add("bind " + std::to_string(reinterpret_cast<intptr_t>(t.get<void*>())));
    }
    // Answers 77 as a pointer whatever id is asked for. It is a marker value to compare or log,
    // not an address to dereference.
    c_variant query_value(LONG id) override
    {
        add("query " + std::to_string(id));
        return c_variant::make<void*>(reinterpret_cast<void*>(intptr_t{77}));
    }
    void push_transform(const DRect& t, const DRect& s, float a) override
    {
        add("push " + fmt_rect(t) + fmt_rect(s) + " " + std::to_string(a));
    }
    // Logged as apply, which tells it apart from push_transform in a log; restore closes either.
    void push_and_load_transform(const DRect& t, const DRect& s, float a) override
    {
        add("apply " + fmt_rect(t) + fmt_rect(s) + " " + std::to_string(a));
    }
    void pop_transform() override { add("restore"); }
    void add(const std::string& s) { m_log->push_back(s); }

private:
    std::vector<std::string>* m_log = nullptr;
};

inline TPtr<gfx::I_old_gfx> recording_gfx(std::vector<std::string>* log)
{
    return create_entity<gfx::I_old_gfx, RecordingGfx>(log);
}

// Logs into the recording wrapper under key 259 when there is one, else into a list.
inline void log_to(const ctx::c_ctx& ctx, std::vector<std::string>* fallback, const std::string& s)
{
    // Asks for RecordingGfx itself because add belongs to that class. When the context yields no
    // recorder, the line goes to fallback, or nowhere if that is null.
    TPtr<RecordingGfx> g = query<RecordingGfx>(ctx.entity<I_entity>(ctx::keys::old_gfx));
    if (g)
        g->add(s);
    else if (fallback)
        fallback->push_back(s);
}

// Stands in for a shape whose state tests read and set directly. Drawing calls go through log_to,
// so a recorder in the context takes their lines, while set_bounds writes to the shape's own log
// in either case. Changing a field by hand logs nothing.
class FakeShape : public O_entity_root, public I_shape {
public:
    result32 final_construct(std::string name, LONG type)
    {
        m_name = std::move(name);
        m_type = type;
        return ok;
    }
    result32 render(ctx::c_ctx ctx) override
    {
        log_to(ctx, &log, m_name + ".render");
        return ok;
    }
    result32 draw(ctx::c_ctx ctx) override
    {
        log_to(ctx, &log, m_name + ".draw");
        return ok;
    }
    bool is_hit(ctx::c_ctx, const DPoint& p) override { return point_in_rect(m_bounds, p); }
    c_variant hit_object(ctx::c_ctx, const DPoint&) override { return c_variant(); }
    DRect get_aabounds(ctx::c_ctx) override { return m_bounds; }
    // Passes on the type and the name with an apostrophe: S of type 7 becomes S' of type 7.
    // Marker, curve flag, bounds and both lists start at their defaults.
    TPtr<I_shape> clone(ctx::c_ctx) override
    {
        return create_entity<I_shape, FakeShape>(m_name + "'", m_type);
    }
    void draw_mode(ctx::c_ctx ctx, LONG mode) override { log_to(ctx, &log, m_name + ".mode " + std::to_string(mode)); }
    void set_bounds(ctx::c_ctx, const DRect& r) override
    {
        m_bounds = r;
        log.push_back("bounds " + fmt_rect(r));
    }
    LONG get_shape_type() override { return m_type; }
    void set_shape_type(LONG t) override { m_type = t; }
    smart_pointer<I_attributes_wrapper> get_attributes() override { return {}; }
    void set_attributes(smart_pointer<I_attributes_wrapper>) override {}
    smart_pointer<I_attributes_wrapper> get_extra_attributes() override { return {}; }
    void set_extra_attributes(smart_pointer<I_attributes_wrapper>) override {}
    LONG get_handle_count() override { return 2; }
    // Positions are fixed, (0,0) and (1,0) for the two handles. set_handle_position records the
    // request in handles without changing what this returns.
    DPoint get_handle_position(LONG i) override { return {double(i), 0}; }
    void set_handle_position(LONG i, const DPoint& p) override { handles.push_back({i, p}); }
    LONG get_marker() override { return m_marker; }
    void set_marker(LONG m) override { m_marker = m; }
    bool is_curve() override { return m_curve; }
    result32 status(ctx::c_ctx) override { return ok; }
    bool bool_attribute(ctx::c_ctx, LONG, bool fallback) override { return fallback; }

    std::string m_name;
    LONG m_type = 1;
    LONG m_marker = 0;
    bool m_curve = false;
    DRect m_bounds{};
    std::vector<std::string> log;
    std::vector<std::pair<LONG, DPoint>> handles;
};

inline TPtr<FakeShape> fake_shape(const std::string& name, LONG type = 1)
{
    return query<FakeShape>(construct_entity<FakeShape>(name, type));
}

// Answers shell calls with lines in a shared list that carry the decorator's name, so a test can
// read the order in which several were called. Public fields switch refusal, cloning, hits and the
// action answer; by default it accepts attaching and cloning, is hit at x = -1000 and recognises
// no action.
class FakeDecorator : public O_entity_root,
                      public I_decorator,
                      public I_clone,
                      public I_hit_test,
                      public I_actions,
                      public I_render {
public:
    result32 final_construct(std::string name, std::vector<std::string>* log)
    {
        m_name = std::move(name);
        m_log = log;
        return ok;
    }
    // A refusal, or an empty shell, leaves owner and log untouched.
    result32 attach(ctx::c_ctx, TPtr<I_the_object> shell) override
    {
        if (m_refuse || !shell)
            return failed;
        m_owner = TPtr<I_the_object, NORC>(shell.get());
        m_log->push_back(m_name + ".attach");
        return ok;
    }
    result32 detach(ctx::c_ctx, TPtr<I_the_object>) override
    {
        m_owner.reset();
        m_log->push_back(m_name + ".detach");
        return ok;
    }
    result32 add_track_handles(ctx::c_ctx, TPtr<I_track_handle_site> site) override
    {
        if (site)
            m_log->push_back(m_name + ".handles");
        return ok;
    }
    TPtr<I_the_object> get_owner(ctx::c_ctx) override { return TPtr<I_the_object>(m_owner.get()); }
    // Reads through both pointers unchecked, so the shell must pass real flags and a real
    // rectangle.
    void on_rect_changed(ctx::c_ctx, LONG* flags, const DRect* r) override
    {
        m_log->push_back(m_name + ".rect " + std::to_string(*flags) + fmt_rect(*r));
    }
    // Compares the text, not the pointer. The comparison reads name up to its terminator, so name
    // must not be null.
    TPtr<I_entity> query_name(ctx::c_ctx, const WCHAR* name) override
    {
        return m_kind == name ? outer_entity() : TPtr<I_entity>();
    }
    TPtr<I_entity> clone_for(ctx::c_ctx, LONG) override { return {}; }
    // Copies the kind, marks the name with an apostrophe and shares the log list. m_refuse,
    // m_no_clone, the hit position and the action answer fall back to their defaults, so a copy
    // attaches even if its source was told to refuse.
    TPtr<I_entity> clone(ctx::c_ctx) override
    {
        if (m_no_clone)
            return {};
        TPtr<I_entity> e = construct_entity<FakeDecorator>(m_name + "'", m_log);
        query<FakeDecorator>(e)->m_kind = m_kind;
        return e;
    }
    bool is_hit(ctx::c_ctx, const DPoint& p) override { return p.x == m_hit_x; }
    c_variant hit_object(ctx::c_ctx, const DPoint& p) override
    {
        return p.x == m_hit_x ? c_variant::make<LONG>(m_hit_x) : c_variant();
    }
    DRect get_aabounds(ctx::c_ctx) override { return {}; }
    result32 do_action(ctx::c_ctx, LONG action) override
    {
        m_log->push_back(m_name + ".action " + std::to_string(action));
        return m_action_answer;
    }
    result32 render(ctx::c_ctx ctx) override
    {
        log_to(ctx, m_log, m_name + ".render");
        return ok;
    }

    std::string m_name;
    std::u16string m_kind = u"none";
    std::vector<std::string>* m_log = nullptr;
    TPtr<I_the_object, NORC> m_owner;
    bool m_refuse = false;
    bool m_no_clone = false;
    double m_hit_x = -1000;
    result32 m_action_answer = action_unrecognised;
};

inline TPtr<FakeDecorator> fake_decorator(const std::string& name, std::vector<std::string>* log)
{
    return query<FakeDecorator>(construct_entity<FakeDecorator>(name, log));
}

} // namespace qvo::testing
