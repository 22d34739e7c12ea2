// CPDrawOperationHost: the drawing host of a print job or print preview. It maps slide points
// onto the page (the slide fitted and centred in the target rectangle), gives the slides its
// text renderer and holds the job's slides and, for preview, a page-sized memory bitmap.
#pragma once

#include "apps/qvshow/doc/DrawingHost.h"
#include "apps/qvshow/doc/Geometry.h"
#include "apps/qvshow/doc/OrderIdCollection.h"
#include "platform/win/WinDef.h"

#include <memory>

struct IGraphics;
class CPSlide;
class CPTextDraw;

class CPDrawOperationHost final : public IPDrawingOperationHost {
public:
    enum : int { kPreview = 3, kPrinter = 4 };

    CPDrawOperationHost();
    virtual ~CPDrawOperationHost();
    CPDrawOperationHost(const CPDrawOperationHost&) = delete;
    CPDrawOperationHost& operator=(const CPDrawOperationHost&) = delete;

    // IPDrawingOperationHost.
    CPTextDraw* CreateTextDraw() override { return m_textDraw.get(); }
    int GetTargetKind() override { return m_mode; }

    // Document point to device point and back, in place.
    void DocToDevice(float point[2]) const;
    void DocRectToDevice(float rect[4]) const;
    void DeviceRectToDoc(float rect[4]) const;
    void DeviceToDoc(float point[2]) const;
    void DocSizeToDevice(float size[2]) const;
    void DeviceSizeToDoc(float size[2]) const;
    float DocUnitsPerDeviceUnit() const { return 1.0f / DeviceUnitsPerDocUnit(); }
    // The x distance between the images of (1, 0) and (0, 0).
    float DeviceUnitsPerDocUnit() const;

    // Sets up the page: the resolution from the memory DC (preview) or `resolutionDc`, the slide
    // of width x height points fitted and centred in `target` (the preview bitmap's size when
    // there is one), and the graphics object bound to `dc` over that mapping. Nothing for a
    // page below 1 point or an empty target (answers E_INVALIDARG).
    HRESULT PreparePage(HDC dc, HDC resolutionDc, const RECT& target, int width, int height);

    // The graphics object with a reference added, or null.
    IGraphics* GetGraphics() const;
    // False without the graphics component.
    bool CreateGraphics();
    // A memory DC with a bitmap of width x height compatible with `dc`; false when it cannot be
    // made or the size is below 1.
    bool CreatePreviewBitmap(HDC dc, int width, int height);
    HDC PreviewDC() const { return m_memoryDc; }

    int m_mode = -1;
    bool m_pdfPrinter = false;
    TOrderIdCollection<CPSlide>* m_slides; // one reference, released by the destructor
    float m_pixelsPerPoint = 0, m_pointsPerPixel = 0;
    RECT m_device{};

private:
    std::unique_ptr<CPTextDraw> m_textDraw;
    IGraphics* m_graphics = nullptr;
    Matrix3 m_forward, m_inverse, m_scale, m_inverseScale;
    CPRectF m_slideRect{};
    HDC m_memoryDc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    int m_bitmapWidth = 0, m_bitmapHeight = 0;
};
