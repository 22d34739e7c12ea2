// PNG files read into cairo image surfaces within limits. cairo's own loader sets none on
// libpng: a text or profile chunk may claim, or inflate to, gigabytes, and a header may ask for
// more pixels than any file of its size could fill. Every reader of outside PNG data goes here.
#pragma once

#include <cstdint>
#include <span>

typedef struct _cairo_surface cairo_surface_t;

// The picture as a new image surface (ARGB32, or RGB24 without alpha), or null for a damaged,
// truncated or oversized file. The caller destroys it.
cairo_surface_t* GdiCairoPngFromBytes(std::span<const uint8_t> bytes);
cairo_surface_t* GdiCairoPngFromFile(const char* utf8Path);
