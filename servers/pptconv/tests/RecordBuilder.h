// Records built from a readable description, for well-formed and damaged inputs alike.
#pragma once

#include "platform/win/WinDef.h"

#include <initializer_list>
#include <optional>
#include <vector>

namespace pptconv_test {

// Describes a record as a tree that Bytes() flattens: an eight-byte little-endian header, then the
// body, then the children in order. Atom and Box build the two usual shapes, and WithLength makes
// the header disagree with what follows it.
struct Rec {
    WORD type = 0;
    WORD instance = 0;
    WORD version = 0;
    std::vector<BYTE> body;       // atoms
    std::vector<Rec> children;    // containers (version 0xF)
    // Changes the header field alone. The content keeps its real size, so 5000 can be stated over
    // four bytes.
    std::optional<DWORD> length;  // a stated length other than the real one

    std::vector<BYTE> Bytes() const
    {
        std::vector<BYTE> inner = body;
        for (const Rec& c : children) {
            auto b = c.Bytes();
            inner.insert(inner.end(), b.begin(), b.end());
        }
        std::vector<BYTE> out;
        // The version fills the low four bits and the instance the twelve above: instance 3 with
        // version 1 gives 0x31. Higher instance bits are lost in the cast.
        WORD vi = static_cast<WORD>(instance << 4 | (version & 0xF));
        DWORD len = length ? *length : static_cast<DWORD>(inner.size());
        for (BYTE b : {static_cast<BYTE>(vi), static_cast<BYTE>(vi >> 8), static_cast<BYTE>(type),
                       static_cast<BYTE>(type >> 8), static_cast<BYTE>(len), static_cast<BYTE>(len >> 8),
                       static_cast<BYTE>(len >> 16), static_cast<BYTE>(len >> 24)})
            out.push_back(b);
        out.insert(out.end(), inner.begin(), inner.end());
        return out;
    }
};

inline Rec Atom(WORD type, std::vector<BYTE> body, WORD instance = 0, WORD version = 0)
{
    return Rec{type, instance, version, std::move(body), {}, std::nullopt};
}

inline Rec Box(WORD type, std::vector<Rec> children, WORD instance = 0)
{
    // The version nibble marks the container, so a Box without children is still one, of length
    // zero.
    return Rec{type, instance, 0xF, {}, std::move(children), std::nullopt};
}

// Works on a copy. Inside a Box, the parent still counts the child's real bytes.
inline Rec WithLength(Rec r, DWORD length)
{
    r.length = length;
    return r;
}

// Little-endian 32-bit and 16-bit values as bytes.
inline std::vector<BYTE> U32(std::initializer_list<DWORD> values)
{
    std::vector<BYTE> out;
    for (DWORD v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<BYTE>(v >> (8 * i)));
    return out;
}

inline std::vector<BYTE> U16(std::initializer_list<WORD> values)
{
    std::vector<BYTE> out;
    for (WORD v : values) {
        out.push_back(static_cast<BYTE>(v));
        out.push_back(static_cast<BYTE>(v >> 8));
    }
    return out;
}

inline std::vector<BYTE> Cat(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace pptconv_test
