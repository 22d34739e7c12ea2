/*
 * Shows a graphic of the older format as one character-like box in the text line. The constructor
 * reads the graphic and takes the box's size from its extent. Measure fits that size into the
 * body, and Draw replaces m_rcDraw with the fitted box, which later calls to Measure, ToImage and
 * Store then read. Saving goes through ToImage, so the archive receives an ordinary picture
 * record.
 */
#include "apps/qvwrite/fields/GraphicField.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/msgraphic/ZuzudoViduGraphic.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Sides are in tenths of a millimetre, 254 to the inch: 10 becomes 25 and 3000 becomes 2540, which
// is ten inches.
int ClampSide(int v) { return std::clamp(v, 25, 2540); }
} // namespace

GFieldMSG::GFieldMSG(int pos, CTextBody* body, CArchive* source)
    : GField(body, pos), m_pGraphic(std::make_unique<CZuzudoViduGraphic>())
{
    m_nKind = FieldMSG;
    if (source)
        m_pGraphic->Serialize(*source);
    // The extent may run in either direction, so only the distances count; a zero extent still
    // gives a box of 25 by 25.
    const RECT& e = m_pGraphic->Extent();
    SetSize(std::abs(e.right - e.left), std::abs(e.bottom - e.top));
}

GFieldMSG::GFieldMSG(const GFieldMSG& source, CTextBody* body)
    : GField(source), m_rcDraw(source.m_rcDraw), m_pGraphic(std::make_unique<CZuzudoViduGraphic>(*source.m_pGraphic))
{
    if (body)
        m_pBody = body;
}

GFieldMSG::~GFieldMSG() = default;

void GFieldMSG::SetSize(int width, int height)
{
    m_rcDraw.right = m_rcDraw.left + ClampSide(width);
    m_rcDraw.bottom = m_rcDraw.top + ClampSide(height);
}

RECT GFieldMSG::GetViewRect(CWView* view) const { return GOle::ViewRectOf(m_pBody, m_nPos, m_rcDraw, view); }

SIZE GFieldMSG::Measure(SIZE& size, HDC, int& ascent, int)
{
    size = GOle::FitIntoBody(m_pBody, m_nPos, std::abs(m_rcDraw.right - m_rcDraw.left),
                             std::abs(m_rcDraw.bottom - m_rcDraw.top), 0, 20);
    ascent = size.cy;
    return size;
}

void GFieldMSG::Draw(HDC dc, BOOL, int page, CWView*)
{
    POINT at{0, 0};
    GetCurrentPositionEx(dc, &at);
    SIZE size{};
    int ascent = 0;
    Measure(size, dc, ascent, page);
    // The current position is the baseline's left end; the sign from YDirection puts the box above
    // it whichever way y grows.
    const int top = at.y - YDirection(dc) * size.cy;
    m_rcDraw = RECT{at.x, top, at.x + size.cx, at.y};
    m_pGraphic->Draw(dc, m_rcDraw.left, m_rcDraw.top, m_rcDraw.right, m_rcDraw.bottom);
    MoveToEx(dc, at.x + size.cx, at.y, nullptr);
}

GImage* GFieldMSG::ToImage()
{
    const int w = std::abs(m_rcDraw.right - m_rcDraw.left), h = std::abs(m_rcDraw.bottom - m_rcDraw.top);
    // The size, twice over as hundredths of a millimetre, in pixels of the display.
    HDC screen = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    const int dpiX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96, dpiY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        DeleteDC(screen);
    // A side of 254 at 96 dpi gives 254 * 20 * 96 / 2540 = 192 pixels, twice its size on screen.
    // At least one pixel is kept per side, since RenderDib24 needs a bitmap with an area.
    const int px = std::max(1, MulDiv(w * 20, dpiX, 2540)), py = std::max(1, MulDiv(h * 20, dpiY, 2540));
    const std::vector<BYTE> dib = RenderDib24(px, py, [this](HDC dc, const RECT& all) {
        HBRUSH page = CreateSolidBrush(CWOptions::Get().m_colours[0]);
        FillRect(dc, &all, page);
        DeleteObject(page);
        m_pGraphic->Draw(dc, 0, 0, all.right, all.bottom);
        return TRUE;
    });
    if (dib.empty())
        return nullptr;
    // The caller owns the new picture; Store holds it in a unique_ptr just long enough to write
    // it.
    auto* image = new GImage(m_nPos, dib, m_pBody);
    image->SetSize(w, h);
    image->m_rcDraw = m_rcDraw;
    return image;
}

void GFieldMSG::Load(CArchive&) {}

void GFieldMSG::Store(CArchive& ar)
{
    std::unique_ptr<GImage> picture(ToImage());
    if (!picture) {
        // Still a record that reads back as a picture, so that the list's count holds.
        picture = std::make_unique<GImage>(m_nPos, nullptr);
        picture->SetSize(std::abs(m_rcDraw.right - m_rcDraw.left), std::abs(m_rcDraw.bottom - m_rcDraw.top));
    }
    picture->Store(ar);
}

GField* GFieldMSG::Duplicate() const { return new GFieldMSG(*this, m_pBody); }
