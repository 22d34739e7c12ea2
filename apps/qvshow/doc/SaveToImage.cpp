#include "apps/qvshow/doc/SaveToImage.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/text/TextDraw.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "support/graphics/public/GraphicsInterfaces.h"

CPSaveToImageManager::CPSaveToImageManager(LONG width, LONG height)
{
    if (width <= 0 || height <= 0)
        return;
    if (FAILED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, qvcom::uuid_of<IGraphics>(),
                                reinterpret_cast<void**>(&m_graphics))))
        m_graphics = nullptr;
    if (!m_graphics)
        return;
    if (FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_INPROC_SERVER, qvcom::uuid_of<ISurface>(),
                                reinterpret_cast<void**>(&m_surface))))
        m_surface = nullptr;
    if (m_surface && FAILED(m_surface->CreateSurface32(width, height))) {
        m_surface->Release();
        m_surface = nullptr;
    }
    if (m_surface) {
        m_width = width;
        m_height = height;
        m_textDraw = std::make_unique<CPTextDraw>();
    }
}

CPSaveToImageManager::~CPSaveToImageManager()
{
    if (m_surface)
        m_surface->Release();
    if (m_graphics)
        m_graphics->Release();
}

bool CPSaveToImageManager::RenderSlide(CPSlide* slide)
{
    if (!slide || !m_surface || !m_graphics)
        return false;
    m_surface->ClearSurface(0xFFFFFFFF);
    HDC dc = nullptr;
    if (FAILED(m_surface->GetDC(&dc)) || !dc)
        return false;
    CPDoc* doc = slide->GetDocument();
    const CPRectF page = doc ? doc->Settings().pageSetup.GetSlideRect() : CPRectF{0, 0, 720, 540};
    const RECT device{0, 0, m_width, m_height};
    const _tagAARect_i logical{page.left, page.top, page.right, page.bottom};
    m_graphics->SetUserData(LONG_PTR(static_cast<IPDrawingOperationHost*>(this)));
    m_graphics->SetupViewportEx(&device, &logical);
    m_graphics->LoadIdentity();
    m_graphics->SetHDC(dc);
    slide->Draw(m_graphics);
    m_graphics->SetHDC(nullptr);
    m_surface->ReleaseDC(dc);
    return true;
}

HENHMETAFILE CPSaveToImageManager::RenderSlideToMetafile(CPSlide* slide)
{
    if (!RenderSlide(slide))
        return nullptr;
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    if (!dc)
        return nullptr;
    m_surface->StretchDIBits(dc, 0, 0, m_width, m_height, 0, 0, -1, -1);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, 0, 0, m_width, m_height);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    return CloseEnhMetaFile(dc);
}

bool CPSaveToImageManager::SaveSlideToFile(CPSlide* slide, const std::u16string& path)
{
    if (!RenderSlide(slide))
        return false;
    BSTR name = SysAllocStringLen(path.data(), UINT(path.size()));
    const HRESULT hr = m_surface->SaveFile(name);
    SysFreeString(name);
    return SUCCEEDED(hr);
}

bool CPSaveToImageManager::SaveSlides(CPDoc* doc, const std::u16string& base, const std::u16string& extension,
                                      const std::vector<int>& positions)
{
    if (!doc || !doc->Slides())
        return false;
    bool ok = true;
    for (int n : positions) {
        CPSmartPtr<CPSlide> slide = doc->Slides()->GetAt(n - 1);
        const std::string digits = std::to_string(n);
        if (!slide || !SaveSlideToFile(slide.get(), base + std::u16string(digits.begin(), digits.end()) + extension))
            ok = false;
    }
    return ok;
}

DWORD CPSaveToImageManager::PixelAt(LONG x, LONG y)
{
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    BYTE* dib = nullptr;
    if (FAILED(m_surface->LockBits(&dib)) || !dib)
        return 0;
    const uint32_t header = uint32_t(dib[0] | dib[1] << 8 | dib[2] << 16 | dib[3] << 24);
    // Bottom-up rows of 32-bit BGRX.
    const BYTE* px = dib + header + (size_t(m_height - 1 - y) * size_t(m_width) + size_t(x)) * 4;
    const DWORD rgb = DWORD(px[2]) << 16 | DWORD(px[1]) << 8 | px[0];
    m_surface->UnlockBits();
    return rgb;
}

std::vector<DWORD> CPSaveToImageManager::Pixels()
{
    std::vector<DWORD> out;
    BYTE* dib = nullptr;
    if (!m_surface || FAILED(m_surface->LockBits(&dib)) || !dib)
        return out;
    const uint32_t header = uint32_t(dib[0] | dib[1] << 8 | dib[2] << 16 | dib[3] << 24);
    out.resize(size_t(m_width) * size_t(m_height));
    for (LONG y = 0; y < m_height; ++y)
        for (LONG x = 0; x < m_width; ++x) {
            const BYTE* px = dib + header + (size_t(m_height - 1 - y) * size_t(m_width) + size_t(x)) * 4;
            out[size_t(y) * size_t(m_width) + size_t(x)] = DWORD(px[2]) << 16 | DWORD(px[1]) << 8 | px[0];
        }
    m_surface->UnlockBits();
    return out;
}
