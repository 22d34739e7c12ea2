// Cairo drawing on a DC's own target, through the painter that GDI's drawing functions use.
#include "platform/gdi/GdiCairo.h"

#include "platform/gdi/GdiObjects.inl"

#include <optional>

using namespace qv::gdi;

struct GdiCairoScope::State {
    std::unique_lock<GdiLock> guard{lock()};
    std::optional<Painter> painter;
    bool vector = false;
};

GdiCairoScope::GdiCairoScope(HDC hdc) : m_state(std::make_unique<State>())
{
    Dc* dc = dcOf(hdc);
    // A window's surface DC reports itself as the screen but draws on its bitmap.
    if (!dc || dc->emf || (dc->kind == DcKind::Info && !dc->surfaceDc))
        return;
    m_state->painter.emplace(*dc, false);
    if (!*m_state->painter) {
        m_state->painter.reset();
        return;
    }
    m_state->vector = dc->isVector();
    cairo_set_antialias(m_state->painter->cr(), CAIRO_ANTIALIAS_DEFAULT);
}

GdiCairoScope::~GdiCairoScope() = default;

cairo_t* GdiCairoScope::cr() const { return m_state->painter ? m_state->painter->cr() : nullptr; }

bool GdiCairoScope::isVector() const { return m_state->vector; }

BOOL GdiGetLogicalToDevice(HDC hdc, double m[6])
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !m)
        return FALSE;
    Affine a = toDevice(dc->st);
    m[0] = a.xx;
    m[1] = a.yx;
    m[2] = a.xy;
    m[3] = a.yy;
    m[4] = a.x0;
    m[5] = a.y0;
    return TRUE;
}

BOOL GdiIsMetafileDC(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    return dc && dc->emf ? TRUE : FALSE;
}
