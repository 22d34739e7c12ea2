// The effect property sheet's entry point.
#pragma once

class CFX;

enum PageFXPage : int {
    PAGEFX_TEXT = 0,
    PAGEFX_BORDER = 1,
    PAGEFX_SHAPE = 2,
    PAGEFX_COLORS = 3,
    PAGEFX_SHADOW = 4,
    PAGEFX_TEXTURE = 5,
    PAGEFX_TEMPLATES = 6,
};

// Edits a copy of the effect; IDOK copies it back (all but the rectangle), IDCANCEL changes
// nothing, -1 when the sheet cannot be created. An empty rectangle becomes (0, 0, 357, 136)
// whatever the result.
int ShowPageFXProperyDlg(CFX& effect, PageFXPage page);
