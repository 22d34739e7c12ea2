// Black-and-white printing of pictures: every colour of an enhanced metafile's records and of
// the bitmaps they carry turned into its grey.
#pragma once

#include "platform/win/WinDef.h"

#include <cstddef>
#include <span>
#include <vector>

// The records walked by their size field; the walk stops at a size of 0, a size that is not a
// multiple of 4 or one that runs past the end. Answers the number of records walked.
size_t CSGreyscaleEmfBytes(std::span<BYTE> bytes);
// A packed bitmap (info header with its colour table, then the bits); colour tables stay within
// the info bytes, pixels within the bits. False when the header is short or not understood.
bool CSGreyscaleDib(std::span<BYTE> info, std::span<BYTE> bits);
// A new metafile with the grey colours; null for a null or unreadable one.
HENHMETAFILE CSGreyscaleMetafile(HENHMETAFILE source);
