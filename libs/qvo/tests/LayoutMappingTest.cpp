/*
 * Checks the mapping that area_mapping, scaling_about and rotation_from_parts return, through its
 * apply and unapply calls and its stored scales, and the signed angle from rotation_angle_between.
 * Each case works on plain values and shares no state with the others.
 */
#include "libs/qvo/layout/Mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qvo {
namespace {

TEST(LayoutMapping, AreaMapsDocumentToView)
{
    // The target area comes first and the source second: 200 / 100 gives a scale of 2, so 10 maps
    // to 20 and unapply brings 20 back to 10.
    const D_rotation m = area_mapping({0, 0, 200, 100}, {0, 0, 100, 50});
    EXPECT_EQ(m.apply({10, 10}), (DPoint{20, 20}));
    EXPECT_EQ(m.apply_to_rect({10, 10, 20, 20}), (DRect{20, 20, 40, 40}));
    EXPECT_EQ(m.unapply({20, 20}), (DPoint{10, 10}));
    EXPECT_EQ(m.angle, 0.0f);
}

TEST(LayoutMapping, ZeroWidthDocumentMapsToTheViewCentre)
{
    // The source spans 5 to 5, so no scale exists for x. Scale and inverse are both stored as 0,
    // and each x lands on 100, the middle of 0..200.
    const D_rotation m = area_mapping({0, 0, 200, 100}, {5, 0, 5, 50});
    for (double x : {-100.0, 5.0, 1e6}) {
        const DPoint p = m.apply({x, 25});
        EXPECT_EQ(p.x, 100);
        EXPECT_FALSE(std::isnan(p.y));
    }
    EXPECT_EQ(m.sx, 0);
    EXPECT_EQ(m.isx, 0);
    EXPECT_FALSE(std::isnan(m.unapply({50, 50}).x));
}

TEST(LayoutMapping, SheetViewByOriginAndZoom)
{
    // The origin is added after scaling: 1000 * 0.5 + 10 = 510 and 2000 * 0.5 + 20 = 1020.
    const D_rotation m = area_mapping({10, 20, 10 + 100000 * 0.5, 20 + 100000 * 0.5}, {0, 0, 100000, 100000});
    EXPECT_EQ(m.apply({1000, 2000}), (DPoint{510, 1020}));
}

TEST(LayoutMapping, RotationAngleBetween)
{
    const float quarter = static_cast<float>(std::numbers::pi / 2);
    // The arguments are the centre, the start point and the end point; swapping the last two flips
    // the sign.
    EXPECT_FLOAT_EQ(rotation_angle_between({0, 0}, {1, 0}, {0, 1}), quarter);
    EXPECT_FLOAT_EQ(rotation_angle_between({0, 0}, {0, 1}, {1, 0}), -quarter);
    EXPECT_EQ(rotation_angle_between({3, 3}, {3, 3}, {4, 4}), 0.0f) << "a null vector gives no turn";
}

TEST(LayoutMapping, ScalingAboutKeepsThePointAndStoresTinyScalesAsZero)
{
    const D_rotation m = scaling_about({10, 10}, 2, 1e-9);
    EXPECT_EQ(m.apply({10, 10}), (DPoint{10, 10}));
    // x is 10 + (12 - 10) * 2 = 14, while the collapsed y scale puts y on the fixed point's 10.
    EXPECT_EQ(m.apply({12, 14}), (DPoint{14, 10}));
    EXPECT_EQ(m.sy, 0);
    EXPECT_EQ(m.isy, 0);
    EXPECT_EQ(m.isx, 0.5);
    const D_rotation r = rotation_from_parts({0, 0}, {5, 5}, 1, 1, static_cast<float>(std::numbers::pi));
    // Half a turn takes (1, 0) to (-1, 0), and the shift by (5, 5) gives (4, 5). The angle is a
    // float, hence the tolerance.
    const DPoint p = r.apply({1, 0});
    EXPECT_NEAR(p.x, 4, 1e-6);
    EXPECT_NEAR(p.y, 5, 1e-6);
}

} // namespace
} // namespace qvo
