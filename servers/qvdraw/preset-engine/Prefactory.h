// The built-in guides of the two formula dialects, made on first request per builder.
#pragma once

#include "servers/qvdraw/preset-engine/Calc.h"

#include <map>
#include <memory>

namespace qvo::shp::imp {

class B_pre_factory : public A_pre_factory {
public:
    class A_creator {
    public:
        virtual ~A_creator();
        virtual INT32 create(A_build& build) const = 0;
    };
    class C_var;
    class C_const;

    ~B_pre_factory() override;
    // -1 for a key outside the table.
    INT32 create(A_build& build, INT32 key) override;

protected:
    void add(INT32 key, std::unique_ptr<A_creator> creator);

private:
    std::map<INT32, std::unique_ptr<A_creator>> m_creators;
};

// Keys 0 to 9, variables of the version-11 language ("width" is 0, "height" 1).
A_pre_factory& pre_2003();
// The DrawingML built-ins, keys 0 to 36 and wd32 at 37.
A_pre_factory& pre_2007();

// Builders of each dialect with its functions and built-ins.
ref<A_build> create_build_2003();
ref<A_build> create_build_2007();

// 2007 built-in keys the builders set from the frame.
enum pre_2007_key : INT32 { pre_b = 4, pre_h = 8, pre_l = 17, pre_r = 19, pre_t = 27, pre_w = 29, pre_wd32 = 37 };

} // namespace qvo::shp::imp
