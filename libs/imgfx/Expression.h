// Trees of the filter expression language: a node kind, its operand count (or a number's
// value) and its operands.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace imgfx {

enum NodeKind : int32_t {
    kNot = '!', kMod = '%', kAnd = '&', kMul = '*', kAdd = '+', kSub = '-', kDiv = '/', kLess = '<',
    kGreater = '>', kXor = '^', kOr = '|', kCompl = '~', kCond = '?',
    kSeq = 258,
    kFnAbs = 259, kFnAdd, kFnCnv, kFnCtl, kFnDif, kFnGet, kFnPut, kFnMap, kFnMax, kFnMin, kFnMix, kFnRnd,
    kFnScl, kFnSqr, kFnSrc, kFnSub, kFnVal, kFnC2d, kFnC2m, kFnCos, kFnR2x, kFnR2y, kFnRad, kFnRst, kFnSin,
    kFnTan,
    kLogAnd = 285, kLogOr, kEq, kNe, kShl, kShr, kLe, kGe,
    kHalfDiagonal = 320, kWidth, kHeight, kChannels,
    kNumber = 324,
};

} // namespace imgfx

struct expr_node {
    int32_t kind = 0;
    // Operand count, or the value of a number node.
    int32_t count = 0;
    std::vector<std::unique_ptr<expr_node>> operands;
};

// Parses one expression; null (and "parse error" on stderr) when the text is not one.
// At most max_length bytes are read, fewer when a zero byte comes first.
std::unique_ptr<expr_node> parse_expression(const char* text, size_t max_length = SIZE_MAX);
