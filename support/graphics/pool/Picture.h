// A picture of the component: decoded from outside bytes (raster formats, EMF, WMF), kept with
// the bytes it came from, and encoded again in any of the pool's types.
#pragma once

#include "platform/win/WinDef.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvgfx {

// Pixels as premultiplied 0xAARRGGBB, top-down, width × height.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> px;
    bool opaque = true; // every alpha is 255

    static std::shared_ptr<Raster> make(int width, int height); // null for a bad or huge size
};

// A picture: a raster or an enhanced metafile. Immutable once made; shared by reference.
class Picture {
public:
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Sniffs the bytes (PNG, JPEG, GIF, BMP, TIFF, PCX by content; TGA by the name's
    // extension; EMF; WMF with or without its placeable header or the 12-byte size lead; a
    // QuickDraw picture behind that lead).
    // Null for bytes that are no readable picture.
    static std::shared_ptr<const Picture> decode(std::span<const uint8_t> bytes, std::u16string_view nameHint);
    // A raster picture stored as PNG.
    static std::shared_ptr<const Picture> fromRaster(std::shared_ptr<const Raster> raster);
    // A copy of a metafile (the caller keeps its handle); null for a bad handle.
    static std::shared_ptr<const Picture> fromEnhMetaFile(HENHMETAFILE emf);
    // A packed DIB (header, colours, bits) as a raster; null when damaged.
    static std::shared_ptr<const Picture> fromPackedDib(std::span<const uint8_t> dib);

    bool isMetafile() const { return m_emf != nullptr; }
    int type() const { return m_type; }                     // QVIMAGE_* of the stored bytes
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    int width() const { return m_width; }                   // pixels (metafiles: frame at 96 dpi)
    int height() const { return m_height; }
    // The raster's pixels an inch across and down, as its file gives them (a PNG's pHYs, a
    // JPEG's JFIF density); 96 when it gives none, and for metafiles (their sizes are at 96).
    double dpiX() const { return m_dpiX; }
    double dpiY() const { return m_dpiY; }
    HENHMETAFILE emf() const { return m_emf; }              // owned by the picture
    // The raster itself, or a metafile drawn at that size (0, 0: the natural size); transparent
    // where a metafile draws nothing.
    std::shared_ptr<const Raster> raster(int width = 0, int height = 0) const;
    // Metafiles drawn into pixels since the process began.
    static std::atomic<int>& MetafileRendersForTesting();
    // Decoded pixels the pictures hold between draws, all pictures together.
    static size_t CachedPixelsForTesting();

    // The picture's bytes in a pool type; QVIMAGE_ASSTORED gives the stored bytes. Conversions
    // write PNG, JPEG, BMP and EMF; GIF, TIFF, PCX, TGA and WMF come only as stored. With
    // keepPackageTypes a PNG request takes JPEG and EMF pictures as stored (the types a
    // package holds). *actual tells the type delivered. Empty on failure.
    std::vector<uint8_t> encode(int requested, int* actual, bool keepPackageTypes = false) const;
    // A bottom-up 32-bit packed DIB with straight alpha; empty on failure.
    std::vector<uint8_t> packedDib() const;

private:
    Picture() = default;

    int m_type = 0;
    std::vector<uint8_t> m_bytes;
    std::shared_ptr<const Raster> natural() const;

    // Decoded pixels are kept only in a cache of bounded size, and decoded again when needed.
    mutable std::mutex m_mutex;
    mutable std::weak_ptr<const Raster> m_decoded;
    // A metafile's pixels at the size last asked for other than its own (every page of a
    // print asks again).
    mutable std::weak_ptr<const Raster> m_sized;
    HENHMETAFILE m_emf = nullptr;
    int m_width = 0;
    int m_height = 0;
    double m_dpiX = 96;
    double m_dpiY = 96;
};

// The pool type for a file name's extension, 0 when there is none.
int TypeForExtension(std::u16string_view name);

// Writes bytes to a file (Windows-style name) through a temporary file renamed over it; the
// old file stays when anything fails.
bool WriteFileAtomically(std::u16string_view name, std::span<const uint8_t> bytes);
// Reads a whole file (Windows-style name); false when missing, unreadable or over the limit.
bool ReadWholeFile(std::u16string_view name, std::vector<uint8_t>& out);

// Tests replace the file rename with a failure.
void SetFailRenameForTesting(bool fail);

} // namespace qvgfx
