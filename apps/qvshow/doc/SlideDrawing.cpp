// Drawing slides into the graphics component: the colour scheme as palette, the background,
// the master's layer and the objects bottom-up. Normal slides and masters each draw under a
// process-wide lock of their own, shared with the thumbnail worker.
#include "apps/qvshow/doc/Slide.h"

#include "apps/qvshow/doc/DrawingHost.h"
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/TextDraw.h"
#include "platform/mfc/CString.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <cmath>

#include <mutex>

namespace {
// The prompts of empty placeholders: this id plus the placeholder kind.
constexpr int kPromptBase = 17387;

std::recursive_mutex& NormalSlideLock()
{
    static std::recursive_mutex lock;
    return lock;
}
std::recursive_mutex& MasterSlideLock()
{
    static std::recursive_mutex lock;
    return lock;
}
} // namespace

void CPSlide::Draw(IGraphics*) {}
void CPSlide::DrawMasterLayer(IGraphics*, int) {}

const CPColorScheme& CPSlide::EffectiveColorScheme() const
{
    const CPSlide* s = this;
    for (int depth = 0; depth < 8 && s->m_followMasterScheme; ++depth) {
        CPSlide* master = s->GetMaster();
        if (!master || master == s)
            break;
        s = master;
    }
    return s->m_colorScheme;
}

void CPSlide::SetPalette(IGraphics* g, LONG flags) const
{
    const CPColorScheme& scheme = EffectiveColorScheme();
    LONG colours[8];
    for (int i = 0; i < 8; ++i)
        colours[i] = LONG(scheme.GetColor(i));
    g->SetColorScheme(colours, flags);
}

void CPSlide::DrawBackground(IGraphics* g) const
{
    if (!m_background)
        return;
    g->SetAttributes(m_background);
    g->Draw();
}

void CPSlide::DrawObjects(IGraphics* g, bool skipPlaceholders) const
{
    LONG_PTR data = 0;
    g->GetUserData(&data);
    auto* host = reinterpret_cast<IPDrawingOperationHost*>(data);
    CPTextDraw* textDraw = host ? host->CreateTextDraw() : nullptr;
    // Prompts show on the screen only, never in prints, previews or pictures.
    const bool screen = host && host->GetTargetKind() == 1;
    _tagMatrix_i view{};
    const bool mapped = textDraw && SUCCEEDED(g->GetViewportScale(&view));
    for (CPSlideObject* o : ObjectsInZOrder()) {
        if (!o->Drawing() || (skipPlaceholders && o->GetPlaceholderKind() > 0))
            continue;
        o->Drawing()->Draw(g);
        const bool prompt = screen && o->IsEmptyPlaceholder() && !o->IsEditing();
        RectF b;
        if (!mapped || (!o->GetText() && !prompt) || !o->GetBoundingRect(b))
            continue;
        // The box in device units through the viewport (row vectors).
        auto map = [&](float x, float y) {
            return PointF{x * view.M[0][0] + y * view.M[1][0] + view.M[2][0], x * view.M[0][1] + y * view.M[1][1] + view.M[2][1]};
        };
        const PointF a = map(b.left, b.top), c = map(b.right, b.bottom);
        const RECT box{LONG(std::lround(std::min(a.x, c.x))), LONG(std::lround(std::min(a.y, c.y))),
                       LONG(std::lround(std::max(a.x, c.x))), LONG(std::lround(std::max(a.y, c.y)))};
        HDC dc = nullptr;
        if (FAILED(g->GetDC(2, &dc)) || !dc)
            continue;
        if (prompt) {
            const int kind = o->GetPlaceholderKind();
            CString text;
            if (text.LoadString(UINT(kPromptBase + kind)) && !text.IsEmpty())
                textDraw->DrawPrompt(o, std::u16string_view(text.GetString(), size_t(text.GetLength())), dc, box,
                                     kind == 1 || kind == 13 || kind == 15);
        } else {
            textDraw->DrawObjectText(o, dc, box, view.M[0][0]);
        }
        g->ReleaseDC(dc);
    }
}

void CPNormalSlide::Draw(IGraphics* g)
{
    if (!g)
        return;
    std::lock_guard<std::recursive_mutex> guard(NormalSlideLock());
    RefreshLayout();
    const bool followBoth = m_followMasterBackground && m_followMasterScheme;
    if (!followBoth)
        SetPalette(g, 3);
    if (m_master) {
        const int flags = 1 | (m_followMasterBackground ? 8 : 0) | (m_followMasterScheme ? 4 : 0) |
                          (m_followMasterObjects ? 2 : 0);
        if (!followBoth)
            SetPalette(g, 1);
        if (!m_followMasterBackground)
            DrawBackground(g);
        m_master->DrawMasterLayer(g, flags);
    } else if (!m_followMasterBackground) {
        DrawBackground(g);
    }
    DrawObjects(g, false);
}

void CPMasterSlide::DrawMasterLayer(IGraphics* g, int flags)
{
    if (!g)
        return;
    RefreshLayout();
    if (!(flags & 1))
        return;
    if (flags & 4)
        SetPalette(g, 1);
    if (flags & 8)
        DrawBackground(g);
    if (flags & 2)
        DrawObjects(g, true);
}

void CPMasterSlide::Draw(IGraphics* g)
{
    if (!g)
        return;
    std::lock_guard<std::recursive_mutex> guard(MasterSlideLock());
    RefreshLayout();
    SetPalette(g, 3);
    DrawBackground(g);
    DrawObjects(g, false);
}
