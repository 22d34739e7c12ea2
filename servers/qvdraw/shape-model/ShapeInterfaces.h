// Interfaces of the DrawingML shape model: values, names, copying, sites, paths and the tape.
#pragma once

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/core/Geometry.h"
#include "libs/qvo/layout/Iterators.h"

namespace qvo::shapes {

class I_adjh;
class I_clone_ctx;
class C_point;

// A copy made through a clone context; each entity of a definition is copied once.
class I_cloneable : public virtual I_entity {
public:
    virtual TPtr<I_entity> clone(TPtr<I_clone_ctx> ctx) = 0;
};

class I_value : public virtual I_entity {
public:
    virtual INT32 id() = 0;
    virtual double evaluate() = 0;
    virtual void invalidate() = 0;
};

class I_variable : public I_value {
public:
    // Keeps a non-counting pointer to the handle that drives the variable.
    virtual void attach_handle(TPtr<I_adjh> handle) = 0;
    virtual TPtr<I_adjh> handle() = 0;
    virtual void set(double value) = 0;
};

using variable_iterator = iterators::T_I_simple<TPtr<I_variable>, arg_by_val>;

// One operator of the guide-formula language; shared, stateless, never deleted by callers.
class I_formula {
public:
    virtual ~I_formula();
    // Absent arguments count as 0.
    virtual double apply(TPtr<I_value> x, TPtr<I_value> y, TPtr<I_value> z) const = 0;
};

class I_values : public virtual I_entity {
public:
    virtual TPtr<I_value> get(INT32 id) = 0;
    virtual void put(INT32 id, TPtr<I_value> value) = 0;
    virtual void add(TPtr<I_value> value) = 0;
    virtual void add_variable(TPtr<I_variable> variable) = 0;
    // The caller deletes the iterator.
    virtual variable_iterator* variables() = 0;
    virtual void invalidate_all() = 0;
    // -1 when the set has no variable.
    virtual INT32 save() = 0;
    // An unknown snapshot id changes nothing.
    virtual void restore(INT32 snapshot) = 0;
    virtual TPtr<I_value> create_variable(INT32 id, double value) = 0;
    virtual TPtr<I_value> create_constant(INT32 id, double value) = 0;
    virtual TPtr<I_value> create_reference(INT32 id, INT32 target) = 0;
    virtual TPtr<I_value> create_formula(INT32 id, const I_formula* op, TPtr<I_value> x, TPtr<I_value> y,
                                         TPtr<I_value> z) = 0;
    // Creates a built-in guide on first use; empty for an unknown id.
    virtual TPtr<I_value> get_or_create(INT32 id) = 0;
};

// A draggable point that sets one or two adjust values; rectangles are left, top, right, bottom.
class I_adjh : public virtual I_entity {
public:
    // 0 for an xy handle, 1 for a polar handle.
    virtual INT32 kind() = 0;
    virtual TDPoint<double> position() = 0;
    virtual void drag_to(const TDPoint<double>* target) = 0;
    // 0 for a variable the handle does not drive.
    virtual INT32 coordinate_in(TPtr<I_variable> variable, const TDRect<double>& from, const TDRect<double>& to) = 0;
    // A quiet not-a-number for a variable the handle does not drive.
    virtual double fraction_of(TPtr<I_variable> variable, UINT32 coordinate, INT32 ignored,
                               const TDRect<double>& rect) = 0;
    virtual void place_by_fractions(const TDRect<double>& rect, TPtr<I_variable> first, double first_fraction,
                                    TPtr<I_variable> second, double second_fraction) = 0;
};

class I_names : public virtual I_entity {
public:
    // Registers a new name; the first name gets 2.
    virtual INT32 index_of(const char16_t* name) = 0;
    virtual bool contains(const char16_t* name) = 0;
};

class I_clone_ctx : public virtual I_entity {
public:
    // Empty for an empty source or one that cannot be copied.
    virtual TPtr<I_entity> clone_of(TPtr<I_entity> source) = 0;
    // Failed (nothing stored) when the source already has a copy.
    virtual result32 register_copy(TPtr<I_entity> source, TPtr<I_entity> copy) = 0;
    virtual result32 enqueue(TPtr<I_entity> entity) = 0;
    // Empty when nothing waits.
    virtual TPtr<I_entity> dequeue() = 0;
};

class I_connection_site : public virtual I_entity {
public:
    virtual TDPoint<double> position() = 0;
    // 0 for a site without a direction.
    virtual double angle() = 0;
};

class I_tape;

// The state of one drawing pass of a path list.
struct path_draw_state {
    I_tape* tape = nullptr;
    double frame_left = 0;
    double frame_top = 0;
    double frame_right = 0;
    double frame_bottom = 0;
    double current_x = 0;
    double current_y = 0;
    double scale_x = 1;
    double scale_y = 1;
    double unit_x = 1;
    double unit_y = 1;
    bool first_command = false;
    TPtr<I_values> values;
};

// The sink of a drawing pass; points are in scaled path units.
class I_tape {
public:
    virtual ~I_tape();
    virtual void begin_path(path_draw_state& state, INT32 fill_mode, bool extrusion_ok, bool stroke) = 0;
    virtual void move_to(path_draw_state& state, const TDPoint<double>& p) = 0;
    virtual void line_to(path_draw_state& state, const TDPoint<double>& p) = 0;
    virtual void curve_to(path_draw_state& state, const TDPoint<double>& end, const TDPoint<double>& c1,
                          const TDPoint<double>& c2) = 0;
    virtual void close_figure(path_draw_state& state) = 0;
    virtual void end_drawing(path_draw_state& state) = 0;
};

class I_draw_command : public virtual I_entity {
public:
    virtual void draw(path_draw_state* state) = 0;
};

class I_path : public I_draw_command {
public:
    // An empty command is ignored.
    virtual void add_command(TPtr<I_draw_command> command) = 0;
};

class I_path_list : public I_draw_command {
public:
    // An empty path is ignored.
    virtual void add_path(TPtr<I_path> path) = 0;
};

} // namespace qvo::shapes
