// Draws slides off screen into a raster surface of the graphics component, then writes the
// surface to a picture file: slide export and the document thumbnail.
#pragma once

#include "apps/qvshow/doc/DrawingHost.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win/WinDef.h"

#include <memory>
#include <string>
#include <vector>

struct IGraphics;
struct ISurface;
class CPDoc;
class CPSlide;
class CPTextDraw;

class CPSaveToImageManager final : public IPDrawingOperationHost {
public:
    // Without the graphics component (or a surface of that size) every drawing fails.
    CPSaveToImageManager(LONG width, LONG height);
    virtual ~CPSaveToImageManager();
    CPSaveToImageManager(const CPSaveToImageManager&) = delete;
    CPSaveToImageManager& operator=(const CPSaveToImageManager&) = delete;

    bool IsReady() const { return m_surface != nullptr; }
    bool RenderSlide(CPSlide* slide);
    // The render stretched into a new enhanced metafile with a black one-pixel frame; null on
    // failure. The caller deletes it.
    HENHMETAFILE RenderSlideToMetafile(CPSlide* slide);
    // The format follows the extension.
    bool SaveSlideToFile(CPSlide* slide, const std::u16string& path);
    // Slides at the 1-based positions as base + number + extension; false without slides.
    bool SaveSlides(CPDoc* doc, const std::u16string& base, const std::u16string& extension,
                    const std::vector<int>& positions);
    // The surface's pixel (0x00RRGGBB) after a render; 0 outside.
    DWORD PixelAt(LONG x, LONG y);
    // All pixels (0x00RRGGBB), top row first; empty before a surface exists.
    std::vector<DWORD> Pixels();
    LONG Width() const { return m_width; }

    CPTextDraw* CreateTextDraw() override { return m_textDraw.get(); }
    int GetTargetKind() override { return 2; }

private:
    IGraphics* m_graphics = nullptr;
    ISurface* m_surface = nullptr;
    LONG m_width = 0, m_height = 0;
    std::unique_ptr<CPTextDraw> m_textDraw;
};
