// A shape geometry under construction by the definition grammars, and their one exception.
#pragma once

#include "servers/qvdraw/preset-engine/DrawCmd.h"

#include <list>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvo::shp::imp {

// The one error of the definition grammars; its message is the text from the fault on.
class parse_exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~parse_exception() override;
};

// A connection point: two item ids.
struct C_point {
    UINT32 x = 0;
    UINT32 y = 0;
};

struct C_geometry {
    ref<A_build> builder;
    std::vector<INT32> adjusts;
    std::vector<INT32> formulas;
    std::list<ref<BASE_draw_cmd>> commands;
    std::vector<C_point> points;
    bool limo_set = false;
    double limo_x = 10800;
    double limo_y = 10800;
    std::vector<ref<C_handle>> handles;
};

} // namespace qvo::shp::imp
