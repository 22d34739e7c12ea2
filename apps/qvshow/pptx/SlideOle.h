// Embedded objects in packages: an object's compound file as the bytes of an embedding part and
// back, and the names the object's element carries.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct IStorage;
class CPCntrItem;

namespace msoxie {

// A compound file over a copy of the bytes; null when they hold none.
IStorage* StorageFromBytes(std::span<const BYTE> bytes);
// The item's object saved into a new compound file, as bytes; false (out empty) when the item
// has no object or the object cannot be saved.
bool ObjectBytes(CPCntrItem* item, std::vector<BYTE>& out);
// "_x0000_s" followed by the drawing id's low 16 bits plus 1024.
std::u16string ShapeIdOf(std::uint32_t drawingId);

} // namespace msoxie
