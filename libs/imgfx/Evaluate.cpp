/*
 * Computes the value of a parsed filter expression for one pixel and channel by walking its tree
 * recursively, handing functions and binary operators to their own helpers. For each pixel,
 * prepare_pixel derives the angle, distance and colour values from the source, and scale_pixel
 * must come after it because it scales the distance just computed. The variables of an expression
 * are then read from the environment. Its cells carry values from put to get, and the random state
 * belongs to the thread, so the order in which operands are evaluated is part of the result.
 */
#include "libs/imgfx/Evaluate.h"

#include "libs/imgfx/Expression.h"
#include "libs/imgfx/FilterRecord.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

#include "libs/imgfx/TrigTables.inc"

using namespace imgfx;

// Arithmetic wraps round like the 32-bit machine the filters were written for.
int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrap_sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t wrap_mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// Division by zero yields 1, not 0, and quotients are cut toward zero: -7 / 2 is -3.
int32_t divide(int32_t a, int32_t b)
{
    if (b == 0)
        return 1;
    if (b == -1)
        return wrap_sub(0, a); // INT32_MIN / -1 wraps instead of trapping
    return a / b;
}

// The result takes the sign of a: -7 and 3 give -1. A divisor of -1 is answered early because
// INT32_MIN % -1 overflows.
int32_t remainder_of(int32_t a, int32_t b)
{
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

int32_t trunc_to_int(double v)
{
    // The negated test also catches NaN, which becomes 0; values beyond the range stick at the
    // nearest limit. Converting them directly would be undefined.
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return v > 0 ? INT32_MAX : (v < 0 ? INT32_MIN : 0);
    return int32_t(v);
}

// INT32_MIN has no positive counterpart and comes back unchanged, still negative.
int32_t wrap_abs(int32_t a) { return a < 0 ? wrap_sub(0, a) : a; }

int32_t control(const filter_env& env, int32_t n) { return n >= 0 && n < 8 ? env.ctl[n] : 0; }

int32_t source_at(const filter_env& env, int32_t x, int32_t y, int32_t channel)
{
    // A negative channel reads as red: the reader limits what it is given.
    if (channel >= env.Z)
        return 255;
    if (!env.source)
        return 0;
    return env.source(env, x, y, channel < 0 ? 0 : channel);
}

int32_t evaluate_function(filter_env& env, const expr_node& n)
{
    const auto& o = n.operands;
    // Arguments are evaluated from the last to the first.
    int32_t args[10] = {};
    // Operands beyond those given stay 0. The array holds ten values, as many as cnv reads, so a
    // node must not have more.
    if (n.kind != kFnRst)
        for (size_t k = o.size(); k-- > 0;)
            args[k] = evaluate(env, o[k].get());
    switch (n.kind) {
    case kFnAbs: return wrap_abs(args[0]);
    case kFnAdd: {
        int32_t s = wrap_add(args[0], args[1]);
        return s < args[2] ? s : args[2];
    }
    // The third argument is a floor under the distance: 10, 30 and 50 give 50, while 10, 30 and 5
    // give 20.
    case kFnSub: {
        int32_t s = wrap_abs(wrap_sub(args[0], args[1]));
        return s > args[2] ? s : args[2];
    }
    case kFnDif: return wrap_abs(wrap_sub(args[0], args[1]));
    case kFnMin: return args[0] < args[1] ? args[0] : args[1];
    case kFnMax: return args[0] > args[1] ? args[0] : args[1];
    case kFnMix: {
        int32_t t = args[3];
        if (t == 0)
            return 0;
        // Each share is divided and cut on its own: mix(100,200,1,4) is 100/4 + 600/4 = 175.
        return wrap_add(divide(wrap_mul(args[0], args[2]), t), divide(wrap_mul(args[1], wrap_sub(t, args[2])), t));
    }
    case kFnScl: {
        if (args[1] == args[2])
            return 0;
        // Maps linearly from one range to another: scl(5,0,10,0,100) is 0 + 5 * 100 / 10 = 50.
        return wrap_add(args[3], divide(wrap_mul(wrap_sub(args[0], args[1]), wrap_sub(args[4], args[3])),
                                        wrap_sub(args[2], args[1])));
    }
    case kFnCtl: return control(env, args[0]);
    case kFnVal:
        // Spreads a control's 0..255 over the given range: val(0,1,8) with the control at 64 is 1
        // + 7 * 64 / 255 = 2.
        return wrap_add(args[1], divide(wrap_mul(wrap_sub(args[2], args[1]), control(env, args[0])), 255));
    case kFnMap: {
        // Controls work in pairs here: a first argument of 1 uses controls 2 and 3 as the ends of
        // the range, and one past 3 reads zeros.
        int32_t n2 = wrap_mul(args[0], 2);
        int32_t lo = control(env, n2), hi = control(env, wrap_add(n2, 1));
        return wrap_abs(wrap_add(lo, divide(wrap_mul(wrap_sub(hi, lo), args[1]), 255)));
    }
    case kFnGet: return args[0] >= 0 && args[0] < 256 ? env.cells[args[0]] : 0;
    case kFnPut:
        if (args[1] < 0 || args[1] >= 256)
            return 0;
        env.cells[args[1]] = args[0];
        return args[0];
    case kFnRnd: {
        if (args[0] == args[1])
            return args[0];
        // The upper bound is excluded: rnd(-2,3) gives -2 to 2. Equal bounds return above without
        // drawing a number, so the sequence does not advance.
        return wrap_add(args[0], remainder_of(next_random(), wrap_sub(args[1], args[0])));
    }
    case kFnRst:
        std::fprintf(stderr, "unhandled operator %i !\n", int(n.kind));
        return 0;
    case kFnSqr: return args[0] <= 0 ? 0 : int32_t(std::sqrt(double(args[0])));
    case kFnSrc: return source_at(env, args[0], args[1], args[2]);
    case kFnRad: {
        if (args[2] >= env.Z)
            return 255;
        // A full turn is 1024 units. The offset is subtracted from the centre because
        // prepare_pixel measures from the pixel to the centre; both must keep the same sense.
        double angle = args[0] * 3.14159265358979323846 / 512;
        double m = float(args[1]);
        return source_at(env, wrap_sub(env.X / 2, trunc_to_int(std::cos(angle) * m)),
                         wrap_sub(env.Y / 2, trunc_to_int(std::sin(angle) * m)), args[2]);
    }
    case kFnCnv: {
        if (args[9] == 0)
            return 255;
        int32_t sum = 0;
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) {
                // The kernel runs row by row from the top left, around the unscaled position and
                // within the current channel.
                int32_t s = env.z < env.Z ? source_at(env, env.x + j - 2, env.y + i - 2, env.z) : 255;
                sum = wrap_add(sum, wrap_mul(args[(i - 1) * 3 + (j - 1)], s));
            }
        return divide(sum, args[9]);
    }
    case kFnC2d: return direction(args[0], args[1]);
    case kFnC2m: {
        // Squaring as doubles keeps large coordinates from overflowing.
        double x = args[0], y = args[1];
        return trunc_to_int(std::sqrt(x * x + y * y));
    }
    case kFnR2x: return trunc_to_int(std::cos(args[0] * 3.14159265358979323846 / 512) * args[1]);
    case kFnR2y: return trunc_to_int(std::sin(args[0] * 3.14159265358979323846 / 512) * args[1]);
    case kFnSin: return table_sin(args[0]);
    case kFnCos: return table_cos(args[0]);
    case kFnTan: return table_tan(args[0]);
    default:
        std::fprintf(stderr, "unhandled operator %i !\n", int(n.kind));
        return 0;
    }
}

int32_t evaluate_binary(int32_t kind, int32_t a, int32_t b)
{
    switch (kind) {
    case kAdd: return wrap_add(a, b);
    case kSub: return wrap_sub(a, b);
    case kMul: return wrap_mul(a, b);
    case kDiv: return divide(a, b);
    case kMod: return remainder_of(a, b);
    case kAnd: return a & b;
    case kOr: return a | b;
    case kXor: return a ^ b;
    // The count is taken modulo 32, so a shift by 33 moves one bit; the unsigned shift keeps
    // negative values well defined.
    case kShl: return int32_t(uint32_t(a) << (b & 31));
    case kShr: return a >> (b & 31);
    case kLess: return a < b;
    case kGreater: return a > b;
    case kLe: return a <= b;
    case kGe: return a >= b;
    case kEq: return a == b;
    case kNe: return a != b;
    default:
        std::fprintf(stderr, "unhandled operator %i !\n", int(kind));
        return 0;
    }
}

// Every thread starts from the same seed, so its sequence repeats from run to run; the first
// number is 41.
thread_local uint32_t t_random_state = 1;

} // namespace

namespace imgfx {

int32_t table_cos(int32_t a) { return cos_table[uint32_t(wrap_abs(a)) & 1023]; }
// Sine is cosine a quarter turn (256 units) earlier, so one table serves both. Folding the sign
// first works because cosine is even.
int32_t table_sin(int32_t a) { return cos_table[uint32_t(wrap_abs(wrap_sub(a, 256))) & 1023]; }
int32_t table_tan(int32_t a) { return tan_table[uint32_t(wrap_sub(a, 256)) & 511]; }

int32_t direction(int32_t x, int32_t y)
{
    // A zero y cannot be divided by, so the horizontal axis is answered here. Otherwise x = 0
    // gives 256 for a positive y and -256 for a negative one.
    if (y == 0)
        return x < 0 ? -512 : 0;
    float q = float(double(x) / std::fabs(double(y)));
    float angle = float(std::atan(q));
    int32_t e = trunc_to_int(double(angle) / (3.14159265358979323846 / 2) * 256 - 256);
    return y < 0 ? e : wrap_sub(0, e);
}

int32_t next_random()
{
    t_random_state = t_random_state * 214013u + 2531011u;
    return int32_t((t_random_state >> 16) & 32767);
}

} // namespace imgfx

int32_t evaluate(filter_env& env, const expr_node* tree)
{
    if (!tree)
        return 0;
    const auto& o = tree->operands;
    switch (tree->kind) {
    case kNumber: return tree->count;
    case 'r': return env.r;
    case 'g': return env.g;
    case 'b': return env.b;
    case 'a': return env.a;
    case 'c': return env.c;
    case 'i': return env.i;
    case 'u': return env.u;
    case 'v': return env.v;
    case 'x': return env.sx;
    case 'y': return env.sy;
    case 'z': return env.z;
    case 'd': return env.d;
    case 'm': return env.sm;
    case kHalfDiagonal: return env.sM;
    case kWidth: return env.sX;
    case kHeight: return env.sY;
    case kChannels: return env.Z;
    case kLogAnd:
        // The right operand is skipped when the left decides, along with any put or rnd in it. The
        // result is 0 or 1, not the operand's value.
        if (!evaluate(env, o[0].get()))
            return 0;
        return evaluate(env, o[1].get()) != 0;
    case kLogOr:
        if (evaluate(env, o[0].get()))
            return 1;
        return evaluate(env, o[1].get()) != 0;
    case kSeq:
        // The first value is dropped; the operand runs for what it stores with put.
        evaluate(env, o[0].get());
        return evaluate(env, o[1].get());
    case kCond: {
        int32_t cond = evaluate(env, o[0].get());
        // Both branches are evaluated before one is chosen, so a put or rnd in the rejected branch
        // still takes effect.
        int32_t p = evaluate(env, o[1].get());
        int32_t q = evaluate(env, o[2].get());
        return cond ? p : q;
    }
    case kNot: return evaluate(env, o[0].get()) == 0;
    case kCompl: return ~evaluate(env, o[0].get());
    default:
        break;
    }
    // Relies on the function kinds being contiguous from kFnAbs to kFnTan. It must precede the
    // operand count test, since functions such as min also have two operands.
    if (tree->kind >= kFnAbs && tree->kind <= kFnTan)
        return evaluate_function(env, *tree);
    if (o.size() == 2) {
        // The right operand first.
        int32_t b = evaluate(env, o[1].get());
        // Separate statements fix the order, which C++ leaves open for call arguments:
        // get(0)+put(5,0) is 10 because the put runs first.
        int32_t a = evaluate(env, o[0].get());
        return evaluate_binary(tree->kind, a, b);
    }
    std::fprintf(stderr, "unhandled operator %i !\n", int(tree->kind));
    return 0;
}

void prepare_pixel(filter_env& env)
{
    int32_t dx = wrap_sub(env.X >> 1, env.x);
    int32_t dy = wrap_sub(env.Y >> 1, env.y);
    env.d = direction(dx, dy);
    env.m = trunc_to_int(std::sqrt(double(dx) * dx + double(dy) * dy));
    env.r = env.Z > 0 ? source_at(env, env.x, env.y, 0) : 255;
    env.g = env.Z > 1 ? source_at(env, env.x, env.y, 1) : 255;
    env.b = env.Z > 2 ? source_at(env, env.x, env.y, 2) : 255;
    env.a = env.Z > 3 ? source_at(env, env.x, env.y, 3) : 255;
    // The weights add up to 255, not 256, so white comes out as 254. Those of u and v cancel out,
    // so greys give 0 for both.
    env.i = (76 * env.r + 150 * env.g + 29 * env.b) / 256;
    env.u = (56 * env.b - 19 * env.r - 37 * env.g) / 256;
    env.v = 13 * (6 * env.r - 5 * env.g - env.b) / 256;
}

void scale_pixel(filter_env& env)
{
    // Only the copies with the s prefix are scaled. The pixel originals stay as they are for rad
    // and cnv, and the angle needs no scaling.
    double f = form_factor;
    env.sx = trunc_to_int(f * env.x);
    env.sy = trunc_to_int(f * env.y);
    env.sX = trunc_to_int(f * env.X);
    env.sY = trunc_to_int(f * env.Y);
    env.sm = trunc_to_int(f * env.m);
    env.sM = trunc_to_int(f * env.half_diagonal);
}
