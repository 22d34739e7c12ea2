// CPSrvrItem: the server item through which another program embeds a presentation: it shows
// the embedded document's current slide at half its size (an ellipse without one).
#pragma once

#include "apps/qvshow/doc/DrawingHost.h"
#include "platform/mfcui/OleServer.h"

#include <memory>

struct IGraphics;
struct ISurface;
class CPDoc;
class CPSlide;
class CPTextDraw;

class CPSrvrItem : public COleServerItem, public IPDrawingOperationHost {
    DECLARE_DYNAMIC(CPSrvrItem)
public:
    // Offers an enhanced metafile of the content for delayed rendering.
    explicit CPSrvrItem(CPDoc* doc);
    ~CPSrvrItem() override;

    // The embedded item saves its document.
    void Serialize(CArchive& ar) override;
    // Twice the slide size in points as the window, the slide drawn onto it; an ellipse over
    // it all when there is no current slide.
    BOOL OnDraw(CDC* pDC, CSize& rSize) override;
    // Content: half the slide size in HIMETRIC (a 720 x 540 point slide: 12700 x 9525).
    BOOL OnGetExtent(DVASPECT nDrawAspect, CSize& rSize) override;
    // The item opens in the program's window: the server has no in-place activation.
    void OnShow() override;

    // IPDrawingOperationHost: an OLE presentation (6).
    CPTextDraw* CreateTextDraw() override;
    int GetTargetKind() override { return 6; }

protected:
    // CF_ENHMETAFILE for the content (lindex -1): the current slide recorded; other formats
    // go to the base.
    BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium) override;

private:
    CPDoc* Doc() const;
    CPSlide* CurrentSlide() const;
    bool EnsureGraphics();
    // The slide's rectangle mapped onto (0, 0, extent) and this item as the drawing host.
    void Prepare(CPSlide* slide, const RECT& device);

    IGraphics* m_graphics = nullptr; // counted
    ISurface* m_surface = nullptr;   // counted
    std::unique_ptr<CPTextDraw> m_textDraw;
};
