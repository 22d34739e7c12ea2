/*
 * Shows the shading colour on a toolbar button by building a tinted copy of the command's icon at
 * each paint. Draw fetches the icon from the image manager, ColourIcon paints the swatch into a
 * copy of its pixels, and the result is registered under the button's own image id just for the
 * base class's drawing.
 */
#include "apps/qvwrite/view/ControlButtonColor.h"

#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/view/WView.h"

#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/images/ImageManager.h"

IMPLEMENT_DYNCREATE(CWControlButtonColor, CXTPControlButtonColor)

namespace {

// Counts up from 0x10000, one past the largest 16-bit id, so each button draws through a slot of
// its own.
UINT NextImageId()
{
    static UINT next = 0x10000;
    return next++;
}

constexpr DWORD Opaque(COLORREF c) { return 0xFF000000u | DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c); }

} // namespace

CWControlButtonColor::CWControlButtonColor() : m_nImageId(NextImageId()) {}
CWControlButtonColor::~CWControlButtonColor() = default;

std::vector<DWORD> CWControlButtonColor::ColourIcon(int width, int height, std::vector<DWORD> pixels, COLORREF fill)
{
    // 5 x 3 is the smallest picture that leaves the rectangle a pixel; a 16 x 16 icon gets x 2 to
    // 13 and y 1 to 14.
    if (width < 5 || height < 3 || pixels.size() != size_t(width) * size_t(height))
        return pixels;
    const DWORD frame = Opaque(RGB(0, 0, 0)), inside = Opaque(fill);
    const int left = 2, top = 1, right = width - 2, bottom = height - 1; // right and bottom exclusive
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const bool edge = x == left || x == right - 1 || y == top || y == bottom - 1;
            pixels[size_t(y) * size_t(width) + size_t(x)] = edge ? frame : inside;
        }
    return pixels;
}

COLORREF CWControlButtonColor::SwatchColour()
{
    if (!GetActiveWView())
        return RGB(0, 0, 0);
    CWMainFrame* frame = GetWMainFrame();
    return frame ? frame->m_shading.foreground : RGB(0, 0, 0);
}

void CWControlButtonColor::Draw(CDC* pDC)
{
    CXTPImageManager* images = GetImageManager();
    CXTPCommandBar* bar = GetParent();
    const int size = bar ? bar->GetIconSize().cx : 16;
    CXTPImageManagerIcon* icon = images ? images->GetImage(UINT(GetIconId()), size) : nullptr;
    if (!icon) {
        CXTPControlButtonColor::Draw(pDC);
        return;
    }
    images->SetImage(m_nImageId, icon->GetWidth(), icon->GetHeight(),
                     ColourIcon(icon->GetWidth(), icon->GetHeight(), icon->GetPixels(), SwatchColour()));
    // The id is swapped for the base call alone and put back, so that the button keeps its
    // command's icon.
    const int own = m_nIconId;
    m_nIconId = int(m_nImageId);
    CXTPControlButtonColor::Draw(pDC);
    m_nIconId = own;
    images->RemoveIcon(m_nImageId);
}
