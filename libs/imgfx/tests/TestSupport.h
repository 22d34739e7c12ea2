// Helpers of the imgfx tests: a tree as text, one expression evaluated on a small picture.
#pragma once

#include "libs/imgfx/Evaluate.h"
#include "libs/imgfx/Expression.h"

#include <cstdint>
#include <string>
#include <vector>

namespace imgfx_test {

// (kind operand...) with operators by their text, numbers as values, variables as letters.
inline std::string dump(const expr_node* n)
{
    if (!n)
        return "<none>";
    if (n->kind == imgfx::kNumber)
        return std::to_string(n->count);
    std::string name;
    switch (n->kind) {
    case imgfx::kSeq: name = ","; break;
    case imgfx::kCond: name = "?"; break;
    case imgfx::kLogAnd: name = "&&"; break;
    case imgfx::kLogOr: name = "||"; break;
    case imgfx::kEq: name = "=="; break;
    case imgfx::kNe: name = "!="; break;
    case imgfx::kShl: name = "<<"; break;
    case imgfx::kShr: name = ">>"; break;
    case imgfx::kLe: name = "<="; break;
    case imgfx::kGe: name = ">="; break;
    case imgfx::kHalfDiagonal: return "M";
    case imgfx::kWidth: return "X";
    case imgfx::kHeight: return "Y";
    case imgfx::kChannels: return "Z";
    default:
        if (n->kind < 128)
            name = std::string(1, char(n->kind));
        else
            name = "f" + std::to_string(n->kind);
    }
    if (n->operands.empty())
        return name;
    std::string out = "(" + name;
    for (const auto& o : n->operands)
        out += " " + dump(o.get());
    return out + ")";
}

// A picture of w x h pixels in the filters' layout (blue, green, red, alpha; bottom-up rows).
struct Picture {
    int32_t w, h;
    std::vector<uint8_t> bytes;
    Picture(int32_t width, int32_t height) : w(width), h(height), bytes(size_t(width) * height * 4) {}
    uint8_t* at(int32_t x, int32_t y) { return bytes.data() + (size_t(h - 1 - y) * w + x) * 4; }
};

inline int32_t picture_reader(const filter_env& e, int32_t x, int32_t y, int32_t ch)
{
    x = x < 0 ? 0 : (x >= e.X ? e.X - 1 : x);
    y = y < 0 ? 0 : (y >= e.Y ? e.Y - 1 : y);
    return e.image[(size_t(e.Y - 1 - y) * e.X + x) * 4 + (ch < 3 ? 2 - ch : 3)];
}

} // namespace imgfx_test
