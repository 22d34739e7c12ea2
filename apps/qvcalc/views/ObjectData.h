// What the object view reads of dropped and pasted object data: the "Object Descriptor" record.
#pragma once

#include "platform/com/Guid.h"
#include "platform/win/WinDef.h"

#include <span>

namespace calcviews {

struct ObjectDescriptorInfo {
    CLSID clsid{};
    DWORD aspect = 0;
    SIZE extent{0, 0}; // HIMETRIC
    POINT offset{0, 0}; // the grab point inside the object, HIMETRIC
};

// The record's class, aspect, extent and grab offset, fields little-endian; false when the bytes are
// shorter than its fixed part or than the size it declares, or it declares less than that part.
bool ReadObjectDescriptor(std::span<const BYTE> bytes, ObjectDescriptorInfo& out);

} // namespace calcviews
