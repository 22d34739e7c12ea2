#include "apps/qvcalc/views/ObjectData.h"

namespace calcviews {

namespace {

// Size, class, aspect, extent, offset and status come before the two name offsets.
constexpr size_t kFixedPart = 44;

DWORD Read32(std::span<const BYTE> bytes, size_t at)
{
    return DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8 | DWORD(bytes[at + 2]) << 16 | DWORD(bytes[at + 3]) << 24;
}

} // namespace

bool ReadObjectDescriptor(std::span<const BYTE> bytes, ObjectDescriptorInfo& out)
{
    if (bytes.size() < kFixedPart)
        return false;
    const DWORD declared = Read32(bytes, 0);
    if (declared < kFixedPart || declared > bytes.size())
        return false;
    out.clsid.Data1 = Read32(bytes, 4);
    out.clsid.Data2 = WORD(bytes[8] | bytes[9] << 8);
    out.clsid.Data3 = WORD(bytes[10] | bytes[11] << 8);
    for (size_t i = 0; i < 8; ++i)
        out.clsid.Data4[i] = bytes[12 + i];
    out.aspect = Read32(bytes, 20);
    out.extent = SIZE{LONG(Read32(bytes, 24)), LONG(Read32(bytes, 28))};
    out.offset = POINT{LONG(Read32(bytes, 32)), LONG(Read32(bytes, 36))};
    return true;
}

} // namespace calcviews
