// The shape definition object: one preset shape or text warp, evaluated for a frame.
#pragma once

#include "libs/qvo/layout/ArgArray.h"
#include "servers/qvdraw/shape-model/ShapeReader.h"

namespace qvo::shapes {

using point_array = arg::T_I_array<TDPoint<double>, arg_by_val>;
using int_array = arg::T_I_array<INT32, arg_by_val>;
using handle_array = arg::T_I_array<TPtr<I_adjh>, arg_by_val>;
using site_array = arg::T_I_array<TPtr<I_connection_site>, arg_by_val>;

// What a caller asks of a definition. Arrays the definition stores start with a count of 0
// (the caller takes them over); an array it replaces is retained and released once.
struct layout_request {
    point_array* handles = nullptr; // in: requested positions; out: all handle positions
    point_array* sites = nullptr;   // out
    TDRect<double> frame;
    TDRect<double> text_rect;       // out, frame offset included
    TDRect<double> reference;
    I_tape* tape = nullptr;
};

class I_ideal : public virtual I_entity {
public:
    // A deep copy whose adjust values are independent of this one's.
    virtual TPtr<I_ideal> clone() = 0;
    virtual const char16_t* name() = 0;
    // New arrays (count 0) sharing the handles and sites.
    virtual handle_array* handles() = 0;
    virtual site_array* connection_sites() = 0;
    virtual void layout(layout_request& request) = 0;
    // New array (count 0) of the adjust values' handle coordinates in the reference rectangle.
    virtual int_array* handle_coordinates(layout_request& request) = 0;
    virtual void set_handle_coordinates(layout_request& request, int_array* coordinates) = 0;
};

TPtr<I_ideal> create_ideal(const IDEAL_parts& record);

} // namespace qvo::shapes
