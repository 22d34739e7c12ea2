// Evaluation of filter expression trees over one pixel's environment.
#pragma once

#include <cstdint>

struct expr_node;
struct filter_env;

// Reads channel 0..3 of the source pixel at (x, y), the position limited to the image.
using filter_source_reader = int32_t (*)(const filter_env& env, int32_t x, int32_t y, int32_t channel);

struct filter_env {
    int32_t cells[256] = {};
    int32_t ctl[8] = {};
    int32_t r = 0, g = 0, b = 0, a = 0;
    int32_t c = 0;
    int32_t i = 0, u = 0, v = 0;
    int32_t x = 0, y = 0; // unscaled
    int32_t z = 0;
    int32_t X = 0, Y = 0; // unscaled
    int32_t Z = 4;
    int32_t d = 0;
    int32_t m = 0; // unscaled
    int32_t half_diagonal = 0;
    filter_source_reader source = nullptr;
    // What the expressions read for x, y, X, Y, m and M: the values above scaled by form_factor.
    int32_t sx = 0, sy = 0, sX = 0, sY = 0, sm = 0, sM = 0;
    // The source image that read_source reads (bottom-up rows, blue, green, red, alpha).
    const uint8_t* image = nullptr;
};

namespace imgfx {

// The integer sine, cosine and tangent of the language (1024 units to the full turn).
int32_t table_sin(int32_t a);
int32_t table_cos(int32_t a);
int32_t table_tan(int32_t a);
// c2d of the language: the direction of (x, y), -512..511.
int32_t direction(int32_t x, int32_t y);
// The next draw of this thread's generator, 0..32767.
int32_t next_random();

} // namespace imgfx

// The value of a tree in env; 0 for no tree.
int32_t evaluate(filter_env& env, const expr_node* tree);
// Fills d, m, r, g, b, a, i, u and v for the pixel at env.x, env.y.
void prepare_pixel(filter_env& env);
// Sets the scaled positions and sizes from the unscaled ones and form_factor.
void scale_pixel(filter_env& env);
