/*
 * Pictures the document's current slide for an OLE container. OnDraw renders it into an off-screen
 * surface and copies that to the container's device context, while OnRenderData records it as an
 * enhanced metafile and hands the handle over. Both share one graphics object, created on first
 * use, and follow the same order: EnsureGraphics, SetHDC, Prepare, then the slide's Draw.
 */
#include "apps/qvshow/doc/SrvrItem.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/text/TextDraw.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "platform/mfc/Archive.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/OleDataSource.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cmath>

IMPLEMENT_DYNAMIC(CPSrvrItem, COleServerItem)

namespace {
constexpr double kHimetricPerPoint = 2540.0 / 72.0;
} // namespace

CPSrvrItem::CPSrvrItem(CPDoc* doc) : COleServerItem(doc, TRUE)
{
    COleDataSource* source = GetDataSource();
    // The source is emptied first so that the metafile is the one format registered here. Nothing
    // is rendered yet; OnRenderData does that when the data is asked for.
    source->Empty();
    FORMATETC format{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    source->DelayRenderData(CF_ENHMETAFILE, &format);
}

CPSrvrItem::~CPSrvrItem()
{
    // EnsureGraphics may have created just one of the two, so each is tested by itself.
    if (m_surface)
        m_surface->Release();
    if (m_graphics)
        m_graphics->Release();
}

CPDoc* CPSrvrItem::Doc() const { return dynamic_cast<CPDoc*>(GetDocument()); }

CPSlide* CPSrvrItem::CurrentSlide() const
{
    CPDoc* doc = Doc();
    return doc && doc->GetSelection() ? doc->GetSelection()->GetCurrentSlide() : nullptr;
}

void CPSrvrItem::Serialize(CArchive& ar)
{
    CPDoc* doc = Doc();
    // An item that is not the document's embedded one neither writes nor reads anything.
    if (doc && doc->GetEmbeddedItem() == this)
        doc->Serialize(ar);
}

BOOL CPSrvrItem::OnGetExtent(DVASPECT nDrawAspect, CSize& rSize)
{
    CPDoc* doc = Doc();
    if (nDrawAspect != DVASPECT_CONTENT || !doc)
        return COleServerItem::OnGetExtent(nDrawAspect, rSize);
    const auto& page = doc->Settings().pageSetup;
    // Rounded, because truncation would turn a product such as 12699.9999 into 12699.
    rSize = CSize(LONG(std::lround(page.width * 0.5 * kHimetricPerPoint)),
                  LONG(std::lround(page.height * 0.5 * kHimetricPerPoint)));
    return TRUE;
}

void CPSrvrItem::OnShow() { OnOpen(); }

CPTextDraw* CPSrvrItem::CreateTextDraw()
{
    if (!m_textDraw)
        m_textDraw = std::make_unique<CPTextDraw>();
    return m_textDraw.get();
}

bool CPSrvrItem::EnsureGraphics()
{
    // Each object is created once and kept. A failed one is set back to null, so the destructor
    // does not release it and the next call tries again.
    if (!m_graphics && FAILED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, qvcom::uuid_of<IGraphics>(),
                                               reinterpret_cast<void**>(&m_graphics))))
        m_graphics = nullptr;
    if (!m_surface && FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_ALL, qvcom::uuid_of<ISurface>(),
                                              reinterpret_cast<void**>(&m_surface))))
        m_surface = nullptr;
    return m_graphics && m_surface;
}

void CPSrvrItem::Prepare(CPSlide* slide, const RECT& device)
{
    CPDoc* doc = slide->GetDocument();
    const CPRectF page = doc ? doc->Settings().pageSetup.GetSlideRect() : CPRectF{0, 0, 720, 540};
    const _tagAARect_i logical{page.left, page.top, page.right, page.bottom};
    m_graphics->SetupViewportEx(&device, &logical);
    m_graphics->LoadIdentity();
    // The cast matters: with two base classes the host part can lie at another address than the
    // item itself. Code that reads the user data back must convert it to the same interface type.
    m_graphics->SetUserData(LONG_PTR(static_cast<IPDrawingOperationHost*>(this)));
}

BOOL CPSrvrItem::OnDraw(CDC* pDC, CSize&)
{
    CPDoc* doc = Doc();
    if (!pDC || !doc)
        return FALSE;
    const auto& page = doc->Settings().pageSetup;
    // A 720 x 540 slide gives 1440 x 1080, used both as the logical window and as the surface size
    // in pixels.
    const int cx = 2 * page.width, cy = 2 * page.height;
    // The mapping mode has to come first, since SetWindowExt is ignored in the fixed-scale modes.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowOrg(0, 0);
    pDC->SetWindowExt(cx, cy);
    // Without a slide the ellipse is the whole picture.
    pDC->Ellipse(0, 0, cx, cy);
    CPSlide* slide = CurrentSlide();
    // From here on each failure still answers TRUE, because the ellipse already drawn serves as
    // the picture.
    if (!slide || cx <= 0 || cy <= 0 || !EnsureGraphics())
        return TRUE;
    if (FAILED(m_surface->CreateSurface32(cx, cy)))
        return TRUE;
    m_surface->ClearSurface(0xFFFF);
    HDC dc = nullptr;
    if (FAILED(m_surface->GetDC(&dc)) || !dc)
        return TRUE;
    m_graphics->SetHDC(dc);
    Prepare(slide, RECT{0, 0, cx, cy});
    slide->Draw(m_graphics);
    // The graphics object lets go of the device context before the surface takes it back, and the
    // surface is copied out only after that.
    m_graphics->SetHDC(nullptr);
    m_surface->ReleaseDC(dc);
    m_surface->StretchDIBits(pDC->GetSafeHdc(), 0, 0, cx, cy, 0, 0, -1, -1);
    return TRUE;
}

BOOL CPSrvrItem::OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium)
{
    if (!lpFormatEtc || !lpStgMedium || lpFormatEtc->cfFormat != CF_ENHMETAFILE || lpFormatEtc->lindex != -1)
        return COleServerItem::OnRenderData(lpFormatEtc, lpStgMedium);
    CPDoc* doc = Doc();
    CPSlide* slide = CurrentSlide();
    // Without a slide there is no data at all here, unlike OnDraw, which falls back to the
    // ellipse.
    if (!doc || !slide || !EnsureGraphics())
        return FALSE;
    const auto& page = doc->Settings().pageSetup;
    m_graphics->SetHDC(QVGRAPHICS_RECORD_HDC);
    Prepare(slide, RECT{0, 0, 2 * page.width, 2 * page.height});
    slide->Draw(m_graphics);
    HDC recorded = nullptr;
    if (FAILED(m_graphics->GetDC(QVGDC_METAFILE, &recorded)) || !recorded)
        return FALSE;
    lpStgMedium->tymed = TYMED_ENHMF;
    // The value returned as an HDC is really the metafile handle. With pUnkForRelease null, the
    // receiver frees it through ReleaseStgMedium.
    lpStgMedium->hEnhMetaFile = reinterpret_cast<HENHMETAFILE>(recorded);
    lpStgMedium->pUnkForRelease = nullptr;
    return TRUE;
}
