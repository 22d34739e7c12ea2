// The built-in filters. Each record's native evaluator evaluates the filter's own expressions,
// parsed once, in the calling thread's native environment: so a record keeps its effect even
// when a host rewrites its formula texts.
#include "libs/imgfx/FilterRecord.h"

#include "libs/imgfx/Evaluate.h"
#include "libs/imgfx/Expression.h"
#include "libs/imgfx/NativeEnvironment.h"

#include <array>
#include <cstring>
#include <memory>

namespace {

struct Control {
    int32_t label;
    int32_t value;
    int32_t ref = 0;
    int32_t min = 0;
    int32_t max = 255;
    const char16_t* unit = u"";
};

struct Builtin {
    int32_t name_id;
    const char* red;
    const char* green; // null: as red
    const char* blue;  // null: as green
    const char* alpha; // null: "a"
    std::array<Control, 8> controls; // a control with label 0 is unused
    int32_t flag = 0;
};

constexpr const char16_t* kPercent = u"%";
constexpr const char16_t* kDegrees = u"\u00B0";
constexpr const char16_t* kPixels = u"pixels";
constexpr const char16_t* kOnOff = u"On/Off";

enum Index {
    kAcceleratingDaisies, kAcceleratingGlass, kArtPaint, kBlast, kBluredNoise, kBorderFade,
    kBrightnessDistortion, kBubblePack, kBwNoise, kChaosMirror, kCircles, kCirquelate, kColoredRipples,
    kConvolver, kCopperTool, kCrossTiles, kDiffSpirals, kDiscoteque, kElectronicArt, kEmbossNegative, kGlass,
    kHollowOut, kInterlace, kLightRipples, kLightShow, kLightSpikes, kLightTiles, kLiquid, kLiquidMetal,
    kLuminiscent, kMosaicBlur, kNet, kNoizz, kOuterNoise, kPlasma, kPlastifier, kRadialRipples, kRipper, kSand,
    kSilver, kSlidingSpirals, kStar, kStreamer, kSwirlDistortion, kTeardrop, kTVRGB, kWavesMaker,
    kZeroTolerance, kZigZag, kBuiltinCount
};

const char* const kMosaicColour =
    "put(mix(src(x-get(0)+get(2),y-get(1)+get(3),z),src(x-get(0),y-get(1),z),get(0)*get(1),get(2)*get(3)),4),"
    "ctl(3)<128?(get(0)==0||get(1)==0)?0:get(4):get(4)";

const Builtin kBuiltins[kBuiltinCount] = {
    // accelerating daisies: petals whose number grows with the distance from the centre
    {5434, "c*(640+cos(d*(ctl(0)/32+2)+m*m/val(1,8,256)))/1152", nullptr, nullptr, nullptr,
     {Control{5600, 96}, Control{5601, 64}}},
    // accelerating glass: ripples that tighten toward the edges
    {5440, "src(x+sin(x*x/val(0,16,256))/val(1,8,64),y+cos(y*y/val(0,16,256))/val(1,8,64),z)", nullptr, nullptr,
     nullptr, {Control{5602, 64}, Control{5603, 96}}},
    // art paint: brush strokes and fewer colour levels
    {5446, "src(x+rnd(0-ctl(0)/32,ctl(0)/32+1),y+rnd(0-ctl(0)/32,ctl(0)/32+1),z)/(ctl(1)/8+1)*(ctl(1)/8+1)",
     nullptr, nullptr, nullptr, {Control{5604, 96, 0, 0, 100, kPercent}, Control{5605, 128}}, 1},
    // blast: the picture bursts out of its centre
    {5452, "rad(d,m-rnd(0,val(0,1,64)),z)", nullptr, nullptr, "rad(d,m-rnd(0,val(0,1,64)),z)",
     {Control{5606, 96, 0, 0, 100, kPercent}}},
    // blured noise: a soft blur with grain
    {5458,
     "(src(x-1,y,z)+src(x+1,y,z)+src(x,y-1,z)+src(x,y+1,z))/4+rnd(0-ctl(0)/4,ctl(0)/4+1)", nullptr, nullptr,
     "(src(x-1,y,z)+src(x+1,y,z)+src(x,y-1,z)+src(x,y+1,z))/4+rnd(0-ctl(0)/4,ctl(0)/4+1)",
     {Control{5607, 64, 0, 0, 100, kPercent}}},
    // border fade: the edges fade to white
    {5464,
     "put(min(min(x,X-x-1),min(y,Y-y-1)),0),put(val(0,1,min(X,Y)/2),1),get(0)>=get(1)?c:mix(c,ctl(1),get(0),get(1))",
     nullptr, nullptr, nullptr, {Control{5608, 40, 0, 0, 100, kPercent}, Control{5609, 255}}},
    // brightness distortion: bright parts push the picture aside
    {5470, "src(x+(i-128)*ctl(0)/1024,y+(i-128)*ctl(0)/1024,z)", nullptr, nullptr, nullptr,
     {Control{5610, 128, 0, 0, 100, kPercent}}},
    // bubble pack: the picture seen through a grid of round bubbles
    {5476,
     "put(val(0,8,64),0),put(x%get(0)-get(0)/2,1),put(y%get(0)-get(0)/2,2),"
     "c2m(get(1),get(2))<get(0)/2?src(x-get(1)/2,y-get(2)/2,z)+(get(0)/2-c2m(get(1),get(2)))*ctl(1)/255:c*3/4",
     nullptr, nullptr, nullptr, {Control{5611, 64, 1, 8, 64, kPixels}, Control{5612, 96}}},
    // bw noise
    {5462, "put(0,0),get(0),put((rnd(-val(0,0,600),val(0,0,600)))+c,1),get(1)", "get(0),get(1)", nullptr, nullptr,
     {Control{5785, 56, 0, 0, 100, kPercent}, Control{5519, 0}, Control{5520, 0}, Control{5521, 0},
      Control{5522, 0}, Control{5523, 0}, Control{5524, 0}, Control{5525, 0}}},
    // chaos mirror: the halves mirrored with a shiver
    {5482, "src(X/2-abs(X/2-x)+rnd(0,ctl(0)/16+1),Y/2-abs(Y/2-y),z)", nullptr, nullptr, nullptr,
     {Control{5613, 32}}},
    // circles: rings of negative
    {5488, "(m/val(0,2,64))%2==0?c:255-c", nullptr, nullptr, nullptr, {Control{5614, 32, 1, 2, 64, kPixels}}},
    // cirquelate: the picture broken into concentric bands
    {5494, "rad(d,m/val(0,2,32)*val(0,2,32),z)", nullptr, nullptr, nullptr,
     {Control{5615, 64, 1, 2, 32, kPixels}}},
    // colored ripples: rings in shifted colours
    {5500, "c+sin(m*val(0,4,64)+z*341)*ctl(1)/512", nullptr, nullptr, nullptr,
     {Control{5616, 64}, Control{5617, 96, 0, 0, 100, kPercent}}},
    // convolver: a sharpening 3 x 3 kernel
    {5506, "cnv(-1,-1,-1,-1,val(0,1,8)+8,-1,-1,-1,-1,val(0,1,8))", nullptr, nullptr, nullptr,
     {Control{5618, 64}}},
    // copper tool: an embossed copper plate
    {5512, "put(i+(src(x-1,y-1,1)-src(x+1,y+1,1))*val(0,1,8),0),get(0)+40",
     "put(i+(src(x-1,y-1,1)-src(x+1,y+1,1))*val(0,1,8),0),get(0)*3/4",
     "put(i+(src(x-1,y-1,1)-src(x+1,y+1,1))*val(0,1,8),0),get(0)/3", nullptr, {Control{5619, 64}}},
    // cross tiles: tiles separated by crossing joints
    {5530, "x%val(0,4,64)<2||y%val(0,4,64)<2?ctl(1):c", nullptr, nullptr, nullptr,
     {Control{5620, 64, 1, 4, 64, kPixels}, Control{5621, 255}}},
    // diff spirals: the difference to a spiralled copy
    {5536, "dif(c,rad(d+m*val(0,1,16),m,z))", nullptr, nullptr, nullptr, {Control{5622, 32}}},
    // discoteque: coloured spots of light
    {5542, "c*(512+cos(x*val(0,8,64)+z*256)+cos(y*val(0,8,64)+z*512))/1024", nullptr, nullptr, nullptr,
     {Control{5623, 64}}},
    // electronic art: edges in circuit colours
    {5548, "abs(src(x+1,y,z)-src(x-1,y,z))*val(0,2,16)^c", nullptr, nullptr, nullptr, {Control{5624, 64}}},
    // emboss negative
    {5554, "127-(src(x-1,y-1,z)-src(x+1,y+1,z))*val(0,1,4)", nullptr, nullptr, nullptr, {Control{5625, 64}}},
    // glass: seen through frosted glass
    {5560, "put(rnd(0-val(0,1,16),val(0,1,16)+1),0),put(rnd(0-val(0,1,16),val(0,1,16)+1),1),src(x+get(0),y+get(1),z)",
     "src(x+get(0),y+get(1),z)", nullptr, nullptr, {Control{5626, 64, 1, 1, 16, kPixels}}},
    // hollow out: the outlines only
    {5566, "255-abs(4*c-src(x-1,y,z)-src(x+1,y,z)-src(x,y-1,z)-src(x,y+1,z))*val(0,1,8)", nullptr, nullptr,
     nullptr, {Control{5627, 32}}},
    // interlace: every other line darkened
    {5572, "y%2==0?c:c*ctl(0)/255", nullptr, nullptr, nullptr, {Control{5628, 128, 0, 0, 100, kPercent}}},
    // light ripples
    {5578, "c+sin(m*val(0,4,32))*ctl(1)/1024", nullptr, nullptr, nullptr,
     {Control{5629, 64}, Control{5630, 128, 0, 0, 100, kPercent}}},
    // light show: rays of light from the centre
    {5584, "c+cos(d*val(0,4,32))*ctl(1)/1024", nullptr, nullptr, nullptr,
     {Control{5631, 64}, Control{5632, 128, 0, 0, 100, kPercent}}, 1},
    // light spikes: bright spikes fading outward
    {5590, "c+max(0,cos(d*val(0,4,16)))*ctl(1)/max(m,1)/4", nullptr, nullptr, nullptr,
     {Control{5633, 64}, Control{5634, 200, 0, 0, 100, kPercent}}, 1},
    // light tiles: every tile lit from one corner
    {5596, "c+(x%val(0,8,64)+y%val(0,8,64))*ctl(1)/255", nullptr, nullptr, nullptr,
     {Control{5635, 64, 1, 8, 64, kPixels}, Control{5636, 96, 0, 0, 100, kPercent}}},
    // liquid: the picture under moving water
    {5640, "src(x+sin(y*val(0,4,32))*ctl(1)/2048,y+cos(x*val(0,4,32))*ctl(1)/2048,z)", nullptr, nullptr, nullptr,
     {Control{5637, 64}, Control{5638, 128, 0, 0, 100, kPercent}}},
    // liquid metal: grey waves of brightness
    {5646, "i+sin(i*val(0,2,16))*ctl(1)/1024", nullptr, nullptr, nullptr,
     {Control{5639, 64}, Control{5641, 128, 0, 0, 100, kPercent}}},
    // luminiscent: a glow around bright parts
    {5652, "max(c,(src(x-2,y,z)+src(x+2,y,z)+src(x,y-2,z)+src(x,y+2,z))/4*val(0,256,512)/256)", nullptr, nullptr,
     nullptr, {Control{5642, 96, 0, 0, 100, kPercent}}},
    // mosaic blur
    {5774,
     "put(val(0,0,X),2),put(val(1,0,Y),3),put(x%get(2),0),put(y%get(3),1),put(mix(src(x-get(0)+get(2),y-get(1)"
     "+get(3),z),src(x-get(0),y-get(1),z),get(0)*get(1),get(2)*get(3)),4),ctl(3)<128?(get(0)==0||get(1)==0)?0:"
     "get(4):get(4)",
     kMosaicColour, nullptr,
     "mix(src(x-get(0)+get(2),y-get(1)+get(3),z),src(x-get(0),y-get(1),z),get(0)*get(1),get(2)*get(3))",
     {Control{5504, 15, 1, 0, 255, kPixels}, Control{5503, 23, 2, 0, 255, kPixels}, Control{0, 0, 0, 0, 0},
      Control{5502, 18, 0, 0, 1, kOnOff}}},
    // net: a diagonal net over the picture
    {5658, "(x+y)%val(0,4,64)==0||dif(x,y)%val(0,4,64)==0?ctl(1):c", nullptr, nullptr, nullptr,
     {Control{5643, 64, 1, 4, 64, kPixels}, Control{5644, 0}}, 1},
    // noizz: coloured noise
    {5664, "c+rnd(0-ctl(0),ctl(0)+1)", nullptr, nullptr, nullptr, {Control{5645, 48, 0, 0, 100, kPercent}}},
    // outer noise: noise growing toward the edges
    {5670, "c+rnd(0-m*ctl(0)/M/2-1,m*ctl(0)/M/2+1)", nullptr, nullptr, nullptr,
     {Control{5647, 128, 0, 0, 100, kPercent}}},
    // plasma: coloured plasma clouds over the picture
    {5676, "(c+128+(sin(x*val(0,2,16)+z*128)+cos(y*val(0,2,16)+z*256)+sin(m*val(1,2,16)))/6)/2", nullptr, nullptr,
     nullptr, {Control{5648, 64}, Control{5649, 64}}},
    // plastifier: a plastic sheen
    {5682, "i/2+c/2+abs(sin(c*val(0,4,16)))*ctl(1)/1024", nullptr, nullptr, nullptr,
     {Control{5650, 64}, Control{5651, 128, 0, 0, 100, kPercent}}},
    // radial ripples: the picture rippled round its centre
    {5688, "rad(d,m+sin(m*val(0,8,64))*ctl(1)/2048,z)", nullptr, nullptr, nullptr,
     {Control{5653, 64}, Control{5654, 128, 0, 0, 100, kPercent}}, 1},
    // ripper: bands of the picture torn aside
    {5694, "src(x+(y%val(0,4,32)<val(0,2,16)?val(1,0,32):0),y,z)", nullptr, nullptr, nullptr,
     {Control{5655, 64}, Control{5656, 128, 0, 0, 32, kPixels}}},
    // sand: grains of sand
    {5700, "src(x+rnd(-2,3),y+rnd(-2,3),z)*val(0,200,255)/255+rnd(0,ctl(1)/4+1)", nullptr, nullptr, nullptr,
     {Control{5657, 128}, Control{5659, 96, 0, 0, 100, kPercent}}},
    // silver: an embossed silver plate
    {5706, "i+(src(x-1,y-1,1)-src(x+1,y+1,1))*val(0,1,8)/2+ctl(1)/4", nullptr, nullptr, nullptr,
     {Control{5660, 64}, Control{5661, 128}}},
    // sliding spirals
    {5712, "src(x+sin(d+m*val(0,1,16))*ctl(1)/1024,y+cos(d+m*val(0,1,16))*ctl(1)/1024,z)", nullptr, nullptr, nullptr,
     {Control{5662, 32}, Control{5663, 128, 0, 0, 100, kPercent}}},
    // star: a star of light over the centre
    {5718, "c+(512-abs(sin(d*val(0,2,8))))*ctl(1)/512/max(m/16,1)", nullptr, nullptr, nullptr,
     {Control{5664, 96}, Control{5665, 200, 0, 0, 100, kPercent}}, 1},
    // streamer: horizontal streaks
    {5724, "src(x-rnd(0,val(0,1,64)),y,z)", nullptr, nullptr, nullptr, {Control{5666, 64, 1, 1, 64, kPixels}}},
    // swirl distortion: the picture swirled round its centre, most at the centre
    {5730, "rad(d+(M-m)*val(0,0,1024)/M,m,z)", nullptr, nullptr, nullptr,
     {Control{5667, 64, 0, 0, 360, kDegrees}}},
    // teardrop: the picture drawn out into a drop
    {5736, "rad(d,m*(1024+cos(d)*ctl(0)/128)/1024,z)", nullptr, nullptr, nullptr,
     {Control{5668, 128, 0, 0, 100, kPercent}}},
    // TVRGB
    {5925,
     "y%4<2? (x%6==0)||(x%6==1)? src((x/6*6),y/2*2,z):0 : (x%6==3)||(x%6==4)? src(((x+3)/6*6)-2,y/2*2,z):0",
     "y%4<2? (x%6==4)||(x%6==5)? src((x/6*6)+4,y/2*2,z):0 : (x%6==1)||(x%6==2)? src(((x+3)/6*6)+2,y/2*2,z):0",
     "y%4<2? (x%6==2)||(x%6==3)? src((x/6*6)+2,y/2*2,z):0 : (x%6==5)||(x%6==0)? src(((x+3)/6*6),y/2*2,z):0",
     nullptr,
     {Control{5518, 0}, Control{5519, 0}, Control{5520, 0}, Control{5521, 0}, Control{5522, 0}, Control{5523, 0},
      Control{5524, 0}, Control{5525, 0}}},
    // waves maker: vertical waves
    {5742, "src(x,y+sin(x*val(0,2,32))*ctl(1)/1024,z)", nullptr, nullptr, nullptr,
     {Control{5669, 64}, Control{5671, 128, 0, 0, 100, kPercent}}},
    // zero tolerance: every channel black or full
    {5748, "c<ctl(0)?0:255", nullptr, nullptr, nullptr, {Control{5672, 128}}},
    // zig zag: the picture shifted in zig-zags
    {5754, "src(x+abs(y%val(0,4,64)-val(0,4,64)/2)*ctl(1)/64,y,z)", nullptr, nullptr, nullptr,
     {Control{5673, 64, 1, 4, 64, kPixels}, Control{5674, 96}}},
};

const char* formula_of(const Builtin& b, int channel)
{
    switch (channel) {
    case 0: return b.red;
    case 1: return b.green ? b.green : b.red;
    case 2: return b.blue ? b.blue : (b.green ? b.green : b.red);
    default: return b.alpha ? b.alpha : "a";
    }
}

struct Trees {
    std::unique_ptr<expr_node> channel[4];
};

template <int N>
int32_t native_evaluator(int32_t r, int32_t g, int32_t b, int32_t a, int32_t c, int32_t i, int32_t u, int32_t v,
                         int32_t x, int32_t y, int32_t, int32_t X, int32_t Y, int32_t Z, int32_t d, int32_t m,
                         int32_t M, int32_t channel)
{
    static const Trees trees = [] {
        Trees t;
        for (int k = 0; k < 4; ++k)
            t.channel[k] = parse_expression(formula_of(kBuiltins[N], k));
        return t;
    }();
    filter_env& env = imgfx::native_environment();
    env.r = r, env.g = g, env.b = b, env.a = a, env.c = c, env.i = i, env.u = u, env.v = v;
    env.sx = x, env.sy = y, env.sX = X, env.sY = Y, env.Z = Z, env.d = d, env.sm = m, env.sM = M;
    env.z = channel;
    return evaluate(env, trees.channel[channel & 3].get());
}

USER_FILTER_VALS make_record(int index, filter_evaluator evaluator)
{
    const Builtin& b = kBuiltins[index];
    USER_FILTER_VALS rec;
    std::memset(&rec, 0, sizeof rec);
    rec.evaluator = evaluator;
    _filter_data& f = rec.data;
    f.name_id = b.name_id;
    for (int n = 0; n < 8; ++n) {
        const Control& ctl = b.controls[n];
        bool used = ctl.label != 0;
        f.ctl_used[n] = used;
        f.label_id[n] = used ? ctl.label : (n == 0 ? 5518 : 5518 + n);
        f.val[n] = ctl.value;
        f.ctl_ref[n] = ctl.ref;
        f.ctl_min[n] = ctl.min;
        f.ctl_max[n] = used ? ctl.max : 255;
        for (int k = 0; k < 9 && ctl.unit[k]; ++k)
            f.ctl_unit[n][k] = ctl.unit[k];
    }
    for (int k = 0; k < 4; ++k)
        std::strncpy(f.formula[k], formula_of(b, k), sizeof f.formula[k] - 1);
    f.flag = b.flag;
    return rec;
}

// The three records whose display data differs from the compact form above.
USER_FILTER_VALS adjust(USER_FILTER_VALS rec, int index)
{
    _filter_data& f = rec.data;
    if (index == kBwNoise) {
        for (int n = 1; n < 8; ++n)
            f.ctl_used[n] = 0;
    } else if (index == kMosaicBlur) {
        const int32_t labels[8] = {5504, 5503, 5583, 5502, 5583, 5583, 5583, 5583};
        for (int n = 0; n < 8; ++n)
            f.label_id[n] = labels[n];
        f.ctl_max[2] = 0;
        f.ctl_min[0] = f.ctl_min[1] = 0;
    } else if (index == kTVRGB) {
        for (int n = 0; n < 8; ++n)
            f.ctl_used[n] = 1;
    }
    return rec;
}

template <int N>
USER_FILTER_VALS builtin() { return adjust(make_record(N, &native_evaluator<N>), N); }

} // namespace

USER_FILTER_VALS filter_accelerating_daisies = builtin<kAcceleratingDaisies>();
USER_FILTER_VALS filter_accelerating_glass = builtin<kAcceleratingGlass>();
USER_FILTER_VALS filter_art_paint = builtin<kArtPaint>();
USER_FILTER_VALS filter_blast = builtin<kBlast>();
USER_FILTER_VALS filter_blured_noise = builtin<kBluredNoise>();
USER_FILTER_VALS filter_border_fade = builtin<kBorderFade>();
USER_FILTER_VALS filter_brightness_distortion = builtin<kBrightnessDistortion>();
USER_FILTER_VALS filter_bubble_pack = builtin<kBubblePack>();
USER_FILTER_VALS filter_bw_noise = builtin<kBwNoise>();
USER_FILTER_VALS filter_chaos_mirror = builtin<kChaosMirror>();
USER_FILTER_VALS filter_circles = builtin<kCircles>();
USER_FILTER_VALS filter_cirquelate = builtin<kCirquelate>();
USER_FILTER_VALS filter_colored_ripples = builtin<kColoredRipples>();
USER_FILTER_VALS filter_convolver = builtin<kConvolver>();
USER_FILTER_VALS filter_copper_tool = builtin<kCopperTool>();
USER_FILTER_VALS filter_cross_tiles = builtin<kCrossTiles>();
USER_FILTER_VALS filter_diff_spirals = builtin<kDiffSpirals>();
USER_FILTER_VALS filter_discoteque = builtin<kDiscoteque>();
USER_FILTER_VALS filter_electronic_art = builtin<kElectronicArt>();
USER_FILTER_VALS filter_emboss_negative = builtin<kEmbossNegative>();
USER_FILTER_VALS filter_glass = builtin<kGlass>();
USER_FILTER_VALS filter_hollow_out = builtin<kHollowOut>();
USER_FILTER_VALS filter_interlace = builtin<kInterlace>();
USER_FILTER_VALS filter_light_ripples = builtin<kLightRipples>();
USER_FILTER_VALS filter_light_show = builtin<kLightShow>();
USER_FILTER_VALS filter_light_spikes = builtin<kLightSpikes>();
USER_FILTER_VALS filter_light_tiles = builtin<kLightTiles>();
USER_FILTER_VALS filter_liquid = builtin<kLiquid>();
USER_FILTER_VALS filter_liquid_metal = builtin<kLiquidMetal>();
USER_FILTER_VALS filter_luminiscent = builtin<kLuminiscent>();
USER_FILTER_VALS filter_mosaic_blur = builtin<kMosaicBlur>();
USER_FILTER_VALS filter_net = builtin<kNet>();
USER_FILTER_VALS filter_noizz = builtin<kNoizz>();
USER_FILTER_VALS filter_outer_noise = builtin<kOuterNoise>();
USER_FILTER_VALS filter_plasma = builtin<kPlasma>();
USER_FILTER_VALS filter_plastifier = builtin<kPlastifier>();
USER_FILTER_VALS filter_radial_ripples = builtin<kRadialRipples>();
USER_FILTER_VALS filter_ripper = builtin<kRipper>();
USER_FILTER_VALS filter_sand = builtin<kSand>();
USER_FILTER_VALS filter_silver = builtin<kSilver>();
USER_FILTER_VALS filter_sliding_spirals = builtin<kSlidingSpirals>();
USER_FILTER_VALS filter_star = builtin<kStar>();
USER_FILTER_VALS filter_streamer = builtin<kStreamer>();
USER_FILTER_VALS filter_swirl_distortion = builtin<kSwirlDistortion>();
USER_FILTER_VALS filter_teardrop = builtin<kTeardrop>();
USER_FILTER_VALS filter_TVRGB = builtin<kTVRGB>();
USER_FILTER_VALS filter_waves_maker = builtin<kWavesMaker>();
USER_FILTER_VALS filter_zero_tolerance = builtin<kZeroTolerance>();
USER_FILTER_VALS filter_zig_zag = builtin<kZigZag>();

namespace imgfx {

filter_env& native_environment()
{
    thread_local filter_env env;
    return env;
}

} // namespace imgfx
