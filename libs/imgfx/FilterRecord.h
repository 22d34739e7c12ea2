// The exported filter record of imgfx and the library's entry points. The record layout is
// shared with the host byte for byte (only the evaluator pointer is pointer-sized here).
#pragma once

#include <cstddef>
#include <cstdint>

// The native evaluator of a built-in filter: r, g, b, a, c, i, u, v, x, y, z, X, Y, Z, d, m, M
// and the channel; x, y, X, Y, m and M already scaled by form_factor. Returns the unclamped value.
using filter_evaluator = int32_t (*)(int32_t r, int32_t g, int32_t b, int32_t a, int32_t c, int32_t i,
                                     int32_t u, int32_t v, int32_t x, int32_t y, int32_t z, int32_t X,
                                     int32_t Y, int32_t Z, int32_t d, int32_t m, int32_t M, int32_t channel);

struct _filter_data {
    int32_t name_id;
    char category[80];
    char copyright[80];
    char author[80];
    char reserved[16];
    char map_label[4][60];
    int32_t ctl_used[8];
    int32_t label_id[8];
    int32_t val[8];
    char formula[4][1024];
    int32_t ctl_ref[8];
    int32_t ctl_min[8];
    int32_t ctl_max[8];
    char16_t ctl_unit[8][10];
    int32_t flag;
};

struct USER_FILTER_VALS {
    filter_evaluator evaluator;
    _filter_data data;
};

static_assert(sizeof(_filter_data) == 4952);
static_assert(offsetof(_filter_data, map_label) == 260);
static_assert(offsetof(_filter_data, ctl_used) == 500);
static_assert(offsetof(_filter_data, val) == 564);
static_assert(offsetof(_filter_data, formula) == 596);
static_assert(offsetof(_filter_data, ctl_ref) == 4692);
static_assert(offsetof(_filter_data, ctl_unit) == 4788);
static_assert(offsetof(_filter_data, flag) == 4948);
static_assert(sizeof(USER_FILTER_VALS) == sizeof(void*) + 4952);

struct tagRECT;

extern "C" {
// Multiplies x, y, X, Y, m and M when expressions read them; 1.0 at load. The host writes it.
extern double form_factor;

// Reads a filter text file, AFS settings file or Filter Factory plug-in into *data.
// 1 when a filter was read; 0 for a missing or unknown file (only the fields of the file's kind
// are written, also when it ends early).
int32_t load_filter(const char* path, _filter_data* data);

// Filters the pixels of rect (right and bottom exclusive, clipped to the image) from src into
// dst through the mask. Does nothing for null buffers, an empty rectangle or a formula that
// does not parse; mask positions outside the mask leave the destination pixel unchanged.
void user_filter(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                 const USER_FILTER_VALS& values, int32_t unused, const tagRECT& rect, const uint8_t* mask,
                 double mask_scale, int32_t mask_width, int32_t mask_height);

extern USER_FILTER_VALS filter_accelerating_daisies, filter_accelerating_glass, filter_art_paint,
    filter_blast, filter_blured_noise, filter_border_fade, filter_brightness_distortion, filter_bubble_pack,
    filter_bw_noise, filter_chaos_mirror, filter_circles, filter_cirquelate, filter_colored_ripples,
    filter_convolver, filter_copper_tool, filter_cross_tiles, filter_diff_spirals, filter_discoteque,
    filter_electronic_art, filter_emboss_negative, filter_glass, filter_hollow_out, filter_interlace,
    filter_light_ripples, filter_light_show, filter_light_spikes, filter_light_tiles, filter_liquid,
    filter_liquid_metal, filter_luminiscent, filter_mosaic_blur, filter_net, filter_noizz,
    filter_outer_noise, filter_plasma, filter_plastifier, filter_radial_ripples, filter_ripper, filter_sand,
    filter_silver, filter_sliding_spirals, filter_star, filter_streamer, filter_swirl_distortion,
    filter_teardrop, filter_TVRGB, filter_waves_maker, filter_zero_tolerance, filter_zig_zag;
}
