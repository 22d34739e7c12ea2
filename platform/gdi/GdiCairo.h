// Direct cairo drawing on a DC, for stand-ins that draw with cairo beside GDI (the graphics
// component paints its anti-aliased paths this way). Only the type name of cairo is used here.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <memory>

typedef struct _cairo cairo_t;

// A cairo context on the DC's target for one drawing step: user space is the DC's device
// pixels, the DC's clip is applied and anti-aliasing is on. cr() is null when the DC has nothing
// to draw on (a metafile or information DC, a bad handle). GDI stays locked for the scope's life;
// the DC must not be drawn on through GDI meanwhile (DIB bits are written back at the end).
class GdiCairoScope {
public:
    explicit GdiCairoScope(HDC hdc);
    ~GdiCairoScope();
    GdiCairoScope(const GdiCairoScope&) = delete;
    GdiCairoScope& operator=(const GdiCairoScope&) = delete;

    cairo_t* cr() const;
    // True for vector targets (PDF pages), where pixels cannot be read back.
    bool isVector() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The DC's logical-to-device mapping (world and page transforms together) as
// x' = m[0]·x + m[2]·y + m[4], y' = m[1]·x + m[3]·y + m[5]. FALSE for a bad handle.
BOOL GdiGetLogicalToDevice(HDC hdc, double m[6]);

// TRUE when the DC records an enhanced metafile (drawing there must be GDI calls).
BOOL GdiIsMetafileDC(HDC hdc);
