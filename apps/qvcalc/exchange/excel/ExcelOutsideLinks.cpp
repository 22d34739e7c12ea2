#include "apps/qvcalc/exchange/excel/ExcelOutsideLinks.h"

bool RenumberExternSheets(std::span<const BYTE> tokens, const std::function<int(int)>& renumber, std::vector<BYTE>& out,
                          bool needOutside)
{
    std::vector<BYTE> result(tokens.begin(), tokens.end());
    bool any = false;
    size_t pos = 0;
    auto fail = [&] {
        out.clear();
        return false;
    };
    while (pos < result.size()) {
        const BYTE ptg = result[pos++];
        const BYTE base = ptg >= 0x20 ? BYTE((ptg & 0x1F) | 0x20) : ptg;
        size_t size = 0;
        bool indexed = false;
        switch (base) {
        case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0B:
        case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10: case 0x11: case 0x12: case 0x13: case 0x14:
        case 0x15: case 0x16:
            break;
        case 0x17: { // a string: its count, its option byte, the characters
            if (pos + 2 > result.size())
                return fail();
            size = 2 + size_t(result[pos]) * ((result[pos + 1] & 1) ? 2 : 1);
            break;
        }
        case 0x19: { // an attribute; a choice holds its jump table
            if (pos + 3 > result.size())
                return fail();
            size = 3;
            if (result[pos] & 0x04)
                size += 2 * (size_t(result[pos + 1] | (result[pos + 2] << 8)) + 1);
            break;
        }
        case 0x1C: case 0x1D: size = 1; break;
        case 0x1E: size = 2; break;
        case 0x1F: size = 8; break;
        case 0x20: size = 7; break;              // an array (its values follow the tokens)
        case 0x21: size = 2; break;
        case 0x22: size = 3; break;
        case 0x24: case 0x2A: size = 4; break;   // a cell, its error form
        case 0x25: case 0x2B: size = 8; break;   // an area, its error form
        case 0x26: case 0x27: case 0x28: size = 6; break;
        case 0x29: size = 2; break;
        case 0x39: case 0x3A: case 0x3C: size = 6; indexed = true; break;
        case 0x3B: case 0x3D: size = 10; indexed = true; break;
        default: // a name, a shared or table formula's mark, a relative token, anything else
            return fail();
        }
        if (pos + size > result.size())
            return fail();
        if (indexed) {
            const int index = renumber(result[pos] | (result[pos + 1] << 8));
            if (index < 0 || index > 0xFFFF)
                return fail();
            result[pos] = BYTE(index & 0xFF);
            result[pos + 1] = BYTE(index >> 8);
            any = true;
        }
        pos += size;
    }
    if (needOutside && !any)
        return fail();
    out = std::move(result);
    return true;
}
