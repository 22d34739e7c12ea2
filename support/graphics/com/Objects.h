// Making the component's own objects from inside it, and reading them back.
#pragma once

#include "support/graphics/pool/Picture.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <array>
#include <cstdint>
#include <span>

namespace qvgfx {

// A metafile object showing the picture (null: empty until AttachHandle).
HRESULT CreateMetaFileObject(std::shared_ptr<const Picture> picture, IMetaFile** out);
// The picture a metafile object shows; null for an empty one or another implementation's.
std::shared_ptr<const Picture> PictureOfMetaFile(IMetaFile* metaFile);
bool IsOwnMetaFile(IMetaFile* metaFile);

// A surface holding the raster (composited over white: surfaces have no transparency).
HRESULT CreateSurfaceObject(const Raster& raster, ISurface** out);

// A picture object holding the picture.
HRESULT CreatePictureObject(std::shared_ptr<const Picture> picture, IQVImage** out);

// IPicture (OLE picture object) of the picture.
HRESULT CreateOlePicture(const Picture& picture, REFIID riid, void** ppv);

// The built-in textures: PNG files made at build time.
struct TextureData {
    const uint8_t* bytes;
    size_t size;
};
std::span<const TextureData> BuiltInTextures();
// The two-colour fill patterns (pattern index 0 up): eight rows of 8 pixels, top to bottom, the
// most significant bit leftmost and a set bit the foreground.
std::span<const std::array<uint8_t, 8>> BuiltInPatterns();

// The component's own module, for its resources.
HMODULE GraphicsModule();

} // namespace qvgfx
