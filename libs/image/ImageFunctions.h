// The library's plain functions: reading by extension, colour reduction, the PNG and JPEG
// writers and zlib's one-call compression.
#pragma once

#include "platform/win/WinDef.h"

class Image;

extern "C" {

// A new image read by the reader for the file's extension (.bmp .dib .pcx .tif .tiff .gif .tga
// .jpg .jpeg .png, any case) into *out; 1 = read, 0 = no reader for the name or the read
// failed (then *out is null). The caller deletes *out.
int ReadImage(LPCWSTR path, Image** out);

// Reduces a 24-bit picture after asking the user how; 1 = the image holds the reduced picture,
// 0 = nothing changed (not 24-bit, cancelled, memory short).
int QuantizeImage(Image* image);

// 1 = written; 0 = missing path or block, a block the writer cannot read, or a write failure
// (an old file stays as it was).
int SaveAsPNG(LPCWSTR path, const void* dib);

// 0 = written; 1 = not written, after showing the reason.
int writeJPEGfile(LPCWSTR path, void* dib, int quality);

// zlib streams in memory; destLen holds the capacity on entry and the length on return.
// Results are zlib's: 0 done, -3 damaged data, -4 memory, -5 dest too small.
int ZLIB_compress(unsigned char* dest, ULONG* destLen, const unsigned char* src, ULONG srcLen);
int ZLIB_uncompress(unsigned char* dest, ULONG* destLen, const unsigned char* src, ULONG srcLen);

}
