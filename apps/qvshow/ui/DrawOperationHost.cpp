#include "apps/qvshow/ui/DrawOperationHost.h"

#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/text/TextDraw.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cmath>

using namespace qvshow::geom;

CPDrawOperationHost::CPDrawOperationHost() : m_slides(new TOrderIdCollection<CPSlide>) {}

CPDrawOperationHost::~CPDrawOperationHost()
{
    m_textDraw.reset();
    if (m_oldBitmap && m_memoryDc)
        SelectObject(m_memoryDc, m_oldBitmap);
    m_oldBitmap = nullptr;
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_memoryDc)
        DeleteDC(m_memoryDc);
    m_slides->Release();
    if (m_graphics)
        m_graphics->Release();
}

void CPDrawOperationHost::DocToDevice(float point[2]) const
{
    PointF p{point[0], point[1]};
    ProjectPoint(p, m_forward);
    point[0] = p.x;
    point[1] = p.y;
}

void CPDrawOperationHost::DocRectToDevice(float rect[4]) const
{
    DocToDevice(rect);
    DocToDevice(rect + 2);
}

void CPDrawOperationHost::DeviceToDoc(float point[2]) const
{
    PointF p{point[0], point[1]};
    ProjectPoint(p, m_inverse);
    point[0] = p.x;
    point[1] = p.y;
}

void CPDrawOperationHost::DeviceRectToDoc(float rect[4]) const
{
    DeviceToDoc(rect);
    DeviceToDoc(rect + 2);
}

void CPDrawOperationHost::DocSizeToDevice(float size[2]) const
{
    const float s = DeviceUnitsPerDocUnit();
    size[0] *= s;
    size[1] *= s;
}

void CPDrawOperationHost::DeviceSizeToDoc(float size[2]) const
{
    const float s = DocUnitsPerDeviceUnit();
    size[0] *= s;
    size[1] *= s;
}

float CPDrawOperationHost::DeviceUnitsPerDocUnit() const
{
    float a[2] = {0, 0}, b[2] = {1, 0};
    DocToDevice(a);
    DocToDevice(b);
    return std::fabs(b[0] - a[0]);
}

HRESULT CPDrawOperationHost::PreparePage(HDC dc, HDC resolutionDc, const RECT& target, int width, int height)
{
    // A page below a point would divide by zero below.
    if (width < 1 || height < 1)
        return E_INVALIDARG;
    HDC resolution = m_memoryDc ? m_memoryDc : resolutionDc;
    const int dpiX = resolution ? GetDeviceCaps(resolution, LOGPIXELSX) : 72;
    const int dpiY = resolution ? GetDeviceCaps(resolution, LOGPIXELSY) : 72;
    m_pixelsPerPoint = float(dpiX < dpiY ? dpiX : dpiY) * (1.0f / 72.0f);
    m_pointsPerPixel = m_pixelsPerPoint > 0 ? 1.0f / m_pixelsPerPoint : 0.0f;
    MakeScale(m_scale, m_pixelsPerPoint, m_pixelsPerPoint);
    MakeScale(m_inverseScale, m_pointsPerPixel, m_pointsPerPixel);

    const RECT box = m_memoryDc ? RECT{0, 0, m_bitmapWidth, m_bitmapHeight} : target;
    const RectF t = RectFFromRect(box);
    if (t.right - t.left <= 0 || t.bottom - t.top <= 0)
        return E_INVALIDARG;
    const float W = float(width), H = float(height);
    const float fx = (t.right - t.left) / W, fy = (t.bottom - t.top) / H;
    const float f = fx <= fy ? fx : fy;
    RectF page{0, 0, W * f, H * f};
    const PointF shift{((t.left + t.right) - (page.left + page.right)) / 2,
                       ((t.top + t.bottom) - (page.top + page.bottom)) / 2};
    OffsetRectF(page, shift);

    SetIdentity(m_forward);
    SetIdentity(m_inverse);
    m_device = RectFromRectF(page);
    const float sx = float(m_device.right - m_device.left) / W;
    const float sy = float(m_device.bottom - m_device.top) / H;
    Matrix3 scale, move;
    MakeScale(scale, sx, sy);
    MakeTranslation(move, float(m_device.left), float(m_device.top));
    Multiply(scale, move, m_forward);
    Invert(m_forward, m_inverse);
    m_slideRect = {0, 0, W, H};

    if (!m_graphics)
        return E_FAIL;
    m_graphics->SetUserData(LONG_PTR(static_cast<IPDrawingOperationHost*>(this)));
    const _tagAARect_i logical{m_slideRect.left, m_slideRect.top, m_slideRect.right, m_slideRect.bottom};
    m_graphics->SetupViewportEx(&m_device, &logical);
    m_graphics->SetHDC(m_memoryDc ? m_memoryDc : dc);
    return m_graphics->LoadIdentity();
}

IGraphics* CPDrawOperationHost::GetGraphics() const
{
    if (m_graphics)
        m_graphics->AddRef();
    return m_graphics;
}

bool CPDrawOperationHost::CreateGraphics()
{
    if (!m_graphics && FAILED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, qvcom::uuid_of<IGraphics>(),
                                               reinterpret_cast<void**>(&m_graphics))))
        m_graphics = nullptr;
    if (m_graphics && !m_textDraw)
        m_textDraw = std::make_unique<CPTextDraw>();
    return m_graphics != nullptr;
}

bool CPDrawOperationHost::CreatePreviewBitmap(HDC dc, int width, int height)
{
    if (width < 1 || height < 1 || m_memoryDc)
        return false;
    m_bitmap = CreateCompatibleBitmap(dc, width, height);
    m_memoryDc = m_bitmap ? CreateCompatibleDC(dc) : nullptr;
    if (!m_memoryDc)
        return false;
    m_oldBitmap = SelectObject(m_memoryDc, m_bitmap);
    m_bitmapWidth = width;
    m_bitmapHeight = height;
    return true;
}
