// The "Object Descriptor" clipboard record of an embedded object, shared by both sides of OLE
// documents.
#pragma once

#include "platform/com/Guid.h"
#include "platform/win/WinDef.h"

namespace qvmfc {
// A 52-byte record in new global memory (no user type or source names), fields little-endian;
// throws CMemoryException when it cannot be allocated.
HGLOBAL MakeObjectDescriptor(const CLSID& clsid, DWORD aspect, SIZE extent, POINT offset, DWORD status);
} // namespace qvmfc
