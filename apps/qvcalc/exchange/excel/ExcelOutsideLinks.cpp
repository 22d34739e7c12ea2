#include "apps/qvcalc/exchange/excel/ExcelOutsideLinks.h"

namespace {

// The bytes after a token's byte (at pos) and whether they start with an EXTERNSHEET index;
// false for a token not known or cut short. A name, a shared or table formula's mark and the
// tokens relative to the cell are known only with `relative`.
bool TokenData(std::span<const BYTE> t, size_t pos, BYTE base, bool relative, size_t& size, bool& indexed)
{
    size = 0;
    indexed = false;
    switch (base) {
    case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0B:
    case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10: case 0x11: case 0x12: case 0x13: case 0x14:
    case 0x15: case 0x16:
        break;
    case 0x17: // a string: its count, its option byte, the characters
        if (pos + 2 > t.size())
            return false;
        size = 2 + size_t(t[pos]) * ((t[pos + 1] & 1) ? 2 : 1);
        break;
    case 0x19: // an attribute; a choice holds its jump table
        if (pos + 3 > t.size())
            return false;
        size = 3;
        if (t[pos] & 0x04)
            size += 2 * (size_t(t[pos + 1] | (t[pos + 2] << 8)) + 1);
        break;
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
    case 0x2C: size = 4; return relative;    // a cell relative to the formula's
    case 0x2D: size = 8; return relative;    // an area relative to it
    default: // a name, a shared or table formula's mark, anything else
        return false;
    }
    return pos + size <= t.size();
}

BYTE BaseOf(BYTE ptg)
{
    return ptg >= 0x20 ? BYTE((ptg & 0x1F) | 0x20) : ptg;
}

} // namespace

bool RenumberExternSheets(std::span<const BYTE> tokens, const std::function<int(int)>& renumber, std::vector<BYTE>& out,
                          bool needOutside)
{
    std::vector<BYTE> result(tokens.begin(), tokens.end());
    bool any = false;
    size_t pos = 0;
    while (pos < result.size()) {
        const BYTE base = BaseOf(result[pos++]);
        size_t size = 0;
        bool indexed = false;
        if (!TokenData(result, pos, base, false, size, indexed)) {
            out.clear();
            return false;
        }
        if (indexed) {
            const int index = renumber(result[pos] | (result[pos + 1] << 8));
            if (index < 0 || index > 0xFFFF) {
                out.clear();
                return false;
            }
            result[pos] = BYTE(index & 0xFF);
            result[pos + 1] = BYTE(index >> 8);
            any = true;
        }
        pos += size;
    }
    if (needOutside && !any) {
        out.clear();
        return false;
    }
    out = std::move(result);
    return true;
}

bool SharedTokensAt(std::span<const BYTE> tokens, int row, int col, std::vector<BYTE>& out)
{
    std::vector<BYTE> result(tokens.begin(), tokens.end());
    // A row word and a column word at `at`: a part marked relative is an offset from the cell.
    auto place = [&](size_t rowAt, size_t colAt) {
        const WORD cw = WORD(result[colAt] | (result[colAt + 1] << 8));
        if (cw & 0x8000) {
            const WORD r = WORD((row + (result[rowAt] | (result[rowAt + 1] << 8))) & 0xFFFF);
            result[rowAt] = BYTE(r & 0xFF);
            result[rowAt + 1] = BYTE(r >> 8);
        }
        if (cw & 0x4000)
            result[colAt] = BYTE((col + result[colAt]) & 0xFF);
    };
    size_t pos = 0;
    while (pos < result.size()) {
        const size_t at = pos;
        const BYTE base = BaseOf(result[pos++]);
        size_t size = 0;
        bool indexed = false;
        if (!TokenData(result, pos, base, true, size, indexed)) {
            out.clear();
            return false;
        }
        const size_t loc = indexed ? pos + 2 : pos;
        if (base == 0x2C || base == 0x3A) {
            place(loc, loc + 2);
        } else if (base == 0x2D || base == 0x3B) {
            place(loc, loc + 4);
            place(loc + 2, loc + 6);
        }
        // The N forms become the plain ones of the same class.
        if (base == 0x2C || base == 0x2D)
            result[at] = BYTE(result[at] - 0x08);
        pos += size;
    }
    out = std::move(result);
    return true;
}
