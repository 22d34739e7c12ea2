// CWControlButtonColor: the command bars' colour button whose icon shows the shading colour in
// use: the command's icon with a black-framed swatch of the active view's shading foreground
// colour over it (black without a view). The toolkit makes it by its run-time class.
#pragma once

#include "support/qvtool/commandbars/ControlColor.h"

#include <vector>

class CWControlButtonColor : public CXTPControlButtonColor {
    DECLARE_DYNCREATE(CWControlButtonColor)
public:
    CWControlButtonColor();
    ~CWControlButtonColor() override;

    // The command's icon (premultiplied 0xAARRGGBB, rows top first) with the rectangle from
    // (2, 1) to (width - 2, height - 1) made opaque, framed by a 1-pixel black line and filled
    // with the colour. Pixels that do not make a width x height picture, or a picture too small
    // for the rectangle, come back unchanged.
    static std::vector<DWORD> ColourIcon(int width, int height, std::vector<DWORD> pixels, COLORREF fill);
    // The active view's shading foreground colour; black without a view.
    static COLORREF SwatchColour();

    // Draws as the toolkit's button with the coloured icon in place of the command's (the
    // command's own icon unchanged when it has none).
    void Draw(CDC* pDC) override;

private:
    // Where the coloured icon is kept while it is drawn: beyond every 16-bit command id.
    UINT m_nImageId;
};
