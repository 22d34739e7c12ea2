#pragma once

#include "platform/com/ObjIdl.h"

#include <cstdint>
#include <string>
#include <vector>

class CQVOleRectItem;

namespace xlsxembed {

// The bytes a lock holds (a compound file written into memory); empty when it holds none or
// more than 512 MiB.
std::vector<std::uint8_t> LockBytes(ILockBytes* lock);

// The compound file of an embedded object: its storage copied into a fresh one in memory.
// Empty when the object cannot be saved or copied (the save then fails).
std::vector<std::uint8_t> EmbeddingBytes(CQVOleRectItem& item);

// A class's ProgID in ASCII (other characters as '_'); empty when the class has none.
std::string ProgIdOf(const CLSID& clsid);

// The ProgID of the class a storage names; empty when it names none.
std::string ProgIdOf(IStorage* storage);

} // namespace xlsxembed
