// One shape definition of the older engine: calculator, path, handles, sites and limo point.
#pragma once

#include "libs/qvo/core/EntityRoot.h"
#include "servers/qvdraw/preset-engine/Geometry.h"

#include <memory>
#include <optional>

namespace qvo::shp {

class I_ideal : public virtual I_entity {
public:
    virtual TPtr<I_ideal> clone() = 0;
    virtual void draw(const TDRect<double>& frame, I_tape* tape) = 0;
    virtual bool has_limo() = 0;
    virtual TDPoint<double> limo_point() = 0;
    virtual INT32 handle_count() = 0;
    // (0, 0) for an index out of range.
    virtual TDPoint<double> handle_position(INT32 index) = 0;
    virtual TDPoint<double> set_handle_position(INT32 index, const TDPoint<double>& p) = 0;
    virtual INT32 adjust_count() = 0;
    // 0 for an index out of range.
    virtual double adjust_value(INT32 index) = 0;
    virtual double set_adjust_value(INT32 index, double value) = 0;
    virtual INT32 site_count() = 0;
    virtual TDPoint<double> site_position(INT32 index) = 0;
};

namespace imp {

// What a reader hands over to make a definition.
struct ideal_record {
    ref<A_calc> calc;
    std::vector<INT32> adjusts;
    std::vector<INT32> frame_ids;
    std::list<ref<BASE_draw_cmd>> commands;
    std::vector<C_point> sites;
    bool has_limo = false;
    TDPoint<double> limo{0, 0};
    std::vector<ref<C_handle>> handles;
};

// Takes a clone of the record's calculator; commands, sites and handles are shared.
TPtr<I_ideal> create_ideal(const ideal_record& record);

} // namespace imp
} // namespace qvo::shp
