// Memory of DIB blocks: zero-filled, moveable global memory, locked for the block's life.
#pragma once

#include <cstdint>

namespace image_detail {

// Largest DIB block the library makes (the platform's global memory is sized in 32 bits).
inline constexpr uint64_t kMaxDibBytes = 0x7FFF0000u;

// Zero-filled, locked block; nullptr when bytes is 0, above kMaxDibBytes or not to be had.
void* DibAlloc(uint64_t bytes);
// Unlocks and frees a block of the global-memory allocator; any other address is left alone.
void DibFree(void* dib);

} // namespace image_detail
