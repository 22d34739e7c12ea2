// Constants of the compound file binary format.
#pragma once

#include <cstdint>

namespace qvcom::storage::cfb {

inline constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Larger values are marks, not sector numbers, so a number must be checked against this before it
// is used as a position.
inline constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
inline constexpr uint32_t kDifSect = 0xFFFFFFFC;
inline constexpr uint32_t kFatSect = 0xFFFFFFFD;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFreeSect = 0xFFFFFFFF;
// Equal to kFreeSect but used for directory links, where it means no entry.
inline constexpr uint32_t kNoStream = 0xFFFFFFFF;
// A stream shorter than this lives in mini sectors, while one of exactly 4096 bytes uses ordinary
// ones. 100 bytes take two mini sectors.
inline constexpr uint32_t kMiniStreamCutoff = 4096;
inline constexpr uint32_t kMiniSectorSize = 64;
inline constexpr uint32_t kDirEntrySize = 128;
// The table starts at kOffDifat and fills the header exactly: 76 + 109 * 4 = 512.
inline constexpr uint32_t kHeaderDifatCount = 109;
inline constexpr uint32_t kHeaderSize = 512;

enum EntryType : uint8_t { kUnused = 0, kStorage = 1, kStream = 2, kRoot = 5 };
enum Color : uint8_t { kRed = 0, kBlack = 1 };

// Header field offsets.
inline constexpr int kOffMinorVersion = 24;
inline constexpr int kOffMajorVersion = 26;
inline constexpr int kOffByteOrder = 28;
// Holds a power of two, not a size: 9 means 512 bytes and 12 means 4096.
inline constexpr int kOffSectorShift = 30;
inline constexpr int kOffMiniSectorShift = 32;
inline constexpr int kOffNumDirSectors = 40;
inline constexpr int kOffNumFatSectors = 44;
inline constexpr int kOffFirstDirSector = 48;
inline constexpr int kOffMiniCutoff = 56;
inline constexpr int kOffFirstMiniFat = 60;
inline constexpr int kOffNumMiniFat = 64;
inline constexpr int kOffFirstDifat = 68;
inline constexpr int kOffNumDifat = 72;
inline constexpr int kOffDifat = 76;

// Directory entry field offsets.
inline constexpr int kEntName = 0;
// Counted in bytes with the closing null, so a name of 4 characters has length 10.
inline constexpr int kEntNameLength = 64;
inline constexpr int kEntType = 66;
inline constexpr int kEntColor = 67;
inline constexpr int kEntLeft = 68;
inline constexpr int kEntRight = 72;
inline constexpr int kEntChild = 76;
inline constexpr int kEntClsid = 80;
inline constexpr int kEntStateBits = 96;
inline constexpr int kEntCreated = 100;
inline constexpr int kEntModified = 108;
inline constexpr int kEntStart = 116;
// Eight bytes wide, which ends the entry at kDirEntrySize.
inline constexpr int kEntSize = 120;

// Nesting of storages deeper than this is taken as damage (it bounds recursion on the tree).
inline constexpr int kMaxStorageDepth = 512;

} // namespace qvcom::storage::cfb
