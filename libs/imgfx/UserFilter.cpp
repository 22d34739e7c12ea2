/*
 * Runs a filter over a clipped rectangle of a four-byte-per-pixel picture and blends the result
 * into the destination through a mask. user_filter checks and clips, then native_path calls the
 * record's evaluator, or expression_path parses the four formulas and evaluates their trees. Both
 * compute one row in red, green, blue, alpha order; store_row turns it to the stored blue, green,
 * red, alpha and blends it. The filter_env carries position, source and cells from pixel to pixel,
 * so start_environment has to run before the loops.
 */
#include "libs/imgfx/FilterRecord.h"

#include "libs/imgfx/Evaluate.h"
#include "libs/imgfx/Expression.h"
#include "libs/imgfx/NativeEnvironment.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// Scales positions and sizes as formulas read them: at 2.0, x reads 6 in column 3, while the
// direction d is unchanged.
double form_factor = 1.0;

namespace {

struct Pass {
    const uint8_t* src;
    uint8_t* dst;
    int32_t width, height;
    int32_t left, top, right, bottom; // right and bottom exclusive, inside the image
    const uint8_t* mask;
    double mask_scale;
    int32_t mask_width, mask_height;
};

// Positions outside the picture take the nearest edge pixel. Rows are stored bottom-up and colours
// as blue, green, red: with Y = 8, row 2 is stored row 5, and channel 0 is byte 2.
int32_t read_source(const filter_env& env, int32_t x, int32_t y, int32_t channel)
{
    x = x < 0 ? 0 : (x >= env.X ? env.X - 1 : x);
    y = y < 0 ? 0 : (y >= env.Y ? env.Y - 1 : y);
    size_t at = (size_t(env.Y - 1 - y) * size_t(env.X) + size_t(x)) * 4;
    return env.image[at + (channel < 3 ? 2 - channel : 3)];
}

void start_environment(filter_env& env, const Pass& pass, const _filter_data& data)
{
    for (int n = 0; n < 8; ++n)
        env.ctl[n] = data.val[n];
    env.X = pass.width;
    env.Y = pass.height;
    env.Z = 4;
    // Squared in double, as a 32-bit product would overflow from a side of 46341 on; 1024 x 1024
    // gives 724.
    env.half_diagonal = int32_t(std::sqrt(double(pass.width) * pass.width + double(pass.height) * pass.height) * 0.5);
    env.source = read_source;
    env.image = pass.src;
}

uint8_t clamp_byte(int32_t v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Gives -1 for NaN, oversized values and those of -1 or less, which store_row treats as outside
// the mask. The test has to precede the cast, which is undefined for such doubles.
int32_t mask_index(double v)
{
    double t = std::trunc(v);
    return t >= 0 && t < 2147483647.0 ? int32_t(t) : -1;
}

// Writes the computed row (red, green, blue, alpha per pixel) into image row y through the mask.
void store_row(const Pass& pass, int32_t y, uint8_t* row)
{
    int32_t count = pass.right - pass.left;
    int32_t my = mask_index(y * pass.mask_scale);
    if (my < 0 || my >= pass.mask_height)
        return;
    const uint8_t* mask_row = pass.mask + size_t(pass.mask_height - 1 - my) * size_t(pass.mask_width);
    uint8_t* out = pass.dst + (size_t(pass.height - 1 - y) * size_t(pass.width) + size_t(pass.left)) * 4;
    for (int32_t n = 0; n < count; ++n) {
        uint8_t* p = row + size_t(n) * 4;
        std::swap(p[0], p[2]);
        int32_t mx = mask_index((pass.left + n) * pass.mask_scale);
        if (mx < 0 || mx >= pass.mask_width)
            continue;
        int g = mask_row[mx];
        uint8_t* d = out + size_t(n) * 4;
        if (g == 0)
            continue;
        if (g == 255) {
            std::memcpy(d, p, 4);
            continue;
        }
        // With g = 128, a result of 200 over 100 gives (25600 + 12700) / 255 = 150; alpha is
        // blended like the colours.
        for (int k = 0; k < 4; ++k)
            d[k] = uint8_t((p[k] * g + d[k] * (255 - g)) / 255);
    }
}

void expression_path(const Pass& pass, const _filter_data& data)
{
    std::unique_ptr<expr_node> trees[4];
    for (int z = 0; z < 4; ++z) {
        // One formula that fails to parse ends the call before anything is written to dst.
        trees[z] = parse_expression(data.formula[z], sizeof data.formula[z]);
        if (!trees[z])
            return;
    }
    auto env = std::make_unique<filter_env>();
    start_environment(*env, pass, data);
    std::vector<uint8_t> row(size_t(pass.right - pass.left) * 4);
    // Image rows from the last stored row of the rectangle to its first.
    for (int32_t y = pass.height - pass.bottom; y <= pass.height - 1 - pass.top; ++y) {
        for (int32_t x = pass.left; x < pass.right; ++x) {
            env->x = x;
            env->y = y;
            prepare_pixel(*env);
            scale_pixel(*env);
            uint8_t* p = row.data() + size_t(x - pass.left) * 4;
            for (int32_t z = 0; z < 4; ++z) {
                env->z = z;
                // c is the source value of the current channel, so it changes with z.
                env->c = z < env->Z ? read_source(*env, x, y, z) : 255;
                p[z] = clamp_byte(evaluate(*env, trees[z].get()));
            }
        }
        store_row(pass, y, row.data());
    }
}

void native_path(const Pass& pass, const USER_FILTER_VALS& values)
{
    // Cells from the thread's earlier calls are still in here, whereas expression_path makes a new
    // environment for each call.
    filter_env& env = imgfx::native_environment();
    start_environment(env, pass, values.data);
    std::vector<uint8_t> row(size_t(pass.right - pass.left) * 4);
    // With height 100, top 10 and bottom 30, y runs from 70 to 89, which store_row puts in stored
    // rows 29 down to 10.
    for (int32_t y = pass.height - pass.bottom; y <= pass.height - 1 - pass.top; ++y) {
        for (int32_t x = pass.left; x < pass.right; ++x) {
            env.x = x;
            env.y = y;
            prepare_pixel(env);
            scale_pixel(env);
            uint8_t* p = row.data() + size_t(x - pass.left) * 4;
            for (int32_t k = 0; k < 4; ++k) {
                env.z = k;
                env.c = k < env.Z ? read_source(env, x, y, k) : 255;
                p[k] = clamp_byte(values.evaluator(env.r, env.g, env.b, env.a, env.c, env.i, env.u, env.v, env.sx,
                                                   env.sy, k, env.sX, env.sY, env.Z, env.d, env.sm, env.sM, k));
            }
        }
        store_row(pass, y, row.data());
    }
}

} // namespace

void user_filter(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height, const USER_FILTER_VALS& values,
                 int32_t, const tagRECT& rect, const uint8_t* mask, double mask_scale, int32_t mask_width,
                 int32_t mask_height)
{
    if (!src || !dst || !mask || width <= 0 || height <= 0 || mask_width <= 0 || mask_height <= 0)
        return;
    // A RECT is four 32-bit integers: left, top, right, bottom.
    int32_t r[4];
    std::memcpy(r, &rect, sizeof r);
    Pass pass{src, dst, width, height, r[0], r[1], r[2], r[3], mask, mask_scale, mask_width, mask_height};
    // Clipping comes before the row buffer is sized from right - left and before store_row indexes
    // dst.
    pass.left = pass.left < 0 ? 0 : pass.left;
    pass.top = pass.top < 0 ? 0 : pass.top;
    pass.right = pass.right > width ? width : pass.right;
    pass.bottom = pass.bottom > height ? height : pass.bottom;
    // The negated comparison also turns away a NaN mask_scale.
    if (pass.left >= pass.right || pass.top >= pass.bottom || !(mask_scale >= 0))
        return;
    if (values.evaluator)
        native_path(pass, values);
    else
        expression_path(pass, values.data);
}
