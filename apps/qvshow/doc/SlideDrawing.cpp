// Drawing slides into the graphics component: the colour scheme as palette, the background,
// the master's layer and the objects bottom-up. Normal slides and masters each draw under a
// process-wide lock of their own, shared with the thumbnail worker.
#include "apps/qvshow/doc/Slide.h"

#include "apps/qvshow/doc/DrawingHost.h"
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/ShowSettings.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextDraw.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/win/Time.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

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
// The normal slide being drawn, whose number and header and footer settings the master layer
// beneath it shows.
thread_local const CPSlide* t_drawnSlide = nullptr;

class DrawnSlide {
public:
    explicit DrawnSlide(const CPSlide* slide) : m_before(t_drawnSlide) { t_drawnSlide = slide; }
    ~DrawnSlide() { t_drawnSlide = m_before; }
    DrawnSlide(const DrawnSlide&) = delete;
    DrawnSlide& operator=(const DrawnSlide&) = delete;

private:
    const CPSlide* m_before;
};

// The slide's number in its presentation, from 1; none for a slide of no presentation's list.
std::optional<int> SlideNumber(const CPSlide* slide)
{
    CPDoc* doc = slide ? slide->GetDocument() : nullptr;
    if (!doc || !doc->Slides())
        return std::nullopt;
    int n = 0;
    for (const auto& s : doc->Slides()->Elements()) {
        ++n;
        if (s.get() == slide)
            return n;
    }
    return std::nullopt;
}

std::u16string Narrowed(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Now as a date field of that format shows it.
std::u16string FieldNow(int format)
{
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return DateFieldText(format, t);
}

// What a text's field shows on the slide being drawn: its number, or today's date (in a date
// placeholder, or a date field); empty when there is no field or no slide to number.
std::u16string FieldValue(const CPSlideObject* o, const CPText& text, const CPSlide* drawn)
{
    if (text.FieldPosition() < 0)
        return {};
    const CPText::FieldKind kind = text.GetFieldKind();
    if (kind == CPText::FieldKind::Date || (kind == CPText::FieldKind::Unknown && o->GetPlaceholderKind() == 7)) {
        // A generic date, or a date placeholder's, takes the header and footer settings' format.
        int format = text.FieldFormat();
        if (format == -1 || (kind == CPText::FieldKind::Unknown && format == 0))
            if (const CPHeaderFooterSettings* hf = drawn ? drawn->GetHeadersFooters() : nullptr)
                format = 100 + int(hf->dateFormat);
        return FieldNow(format);
    }
    const std::optional<int> n = SlideNumber(drawn);
    return n ? Narrowed(std::to_string(*n)) : std::u16string();
}

// A group's members, or null for any other object; the caller releases it.
IDrawingGroup* DrawingGroupOf(CPSlideObject* o)
{
    IDrawingGroup* g = nullptr;
    if (!o || !o->Drawing() ||
        FAILED(o->Drawing()->QueryInterface(qvcom::uuid_of<IDrawingGroup>(), reinterpret_cast<void**>(&g))))
        return nullptr;
    return g;
}

// A text inset in points; missing, -1 or unreadable gives the default (the in-place editor's rule).
float TextInset(IAttributeSet* set, LONG id, float fallback)
{
    LONG_PTR value = 0;
    if (!set || set->GetAttribute(id, TRUE, &value) != S_OK || value == -1)
        return fallback;
    const float f = std::bit_cast<float>(std::uint32_t(value));
    return std::isfinite(f) && f >= 0 ? f : fallback;
}

// The object's box less its text insets, where the in-place editor places its text too.
bool TextArea(CPSlideObject* o, RectF& area)
{
    RectF box{};
    if (!o->GetTextRect(box))
        return false;
    IAttributeSet* set = o->GetAttributeSet();
    const float left = TextInset(set, 0x81, 7.2f), top = TextInset(set, 0x82, 3.6f);
    const float right = TextInset(set, 0x83, 7.2f), bottom = TextInset(set, 0x84, 3.6f);
    if (set)
        set->Release();
    // Insets that overlap leave the text their meeting point's middle: text centred in a box
    // lower than its insets is centred on the box (it was centred below the top inset).
    auto side = [](float a, float b, float& from, float& to) {
        from = a, to = b;
        if (b < a)
            from = to = (a + b) / 2;
    };
    side(box.left + left, box.right - right, area.left, area.right);
    side(box.top + top, box.bottom - bottom, area.top, area.bottom);
    return true;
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
    // The header or footer text a master placeholder shows in place of its own (null: its own).
    const std::u16string* shownText = nullptr;
    // The text of an object and, inside a group, of its members: the group's drawing draws their
    // shapes, the texts are ours. A member's box is in its group's space, mapped by the group's
    // transform.
    auto drawText = [&](auto& self, CPSlideObject* o, const _tagMatrix_i* group, int depth) -> void {
        if (IDrawingGroup* members = depth < 32 ? DrawingGroupOf(o) : nullptr) {
            _tagMatrix_i t{};
            const bool haveT = SUCCEEDED(o->Drawing()->GetAbsTransform(&t));
            INT count = 0;
            members->Count(&count);
            for (INT i = 0; i < count; ++i) {
                IDrawing* d = nullptr;
                if (FAILED(members->Get(i, &d)) || !d)
                    continue;
                LONG_PTR id = 0;
                d->GetId(&id);
                d->Release();
                if (CPSlideObject* member = LookupObject(int(id)); member && member != o)
                    self(self, member, haveT ? &t : nullptr, depth + 1);
            }
            members->Release();
            return;
        }
        if (host && host->HidesTextOf(o))
            return;
        const bool prompt = screen && !group && o->IsEmptyPlaceholder() && !o->IsEditing();
        RectF b;
        if ((!o->GetText() && !prompt) || !TextArea(o, b))
            return;
        // The box in device units through the group's transform and the viewport (row vectors).
        auto apply = [](const _tagMatrix_i& m, float x, float y) {
            return PointF{x * m.M[0][0] + y * m.M[1][0] + m.M[2][0], x * m.M[0][1] + y * m.M[1][1] + m.M[2][1]};
        };
        // A turned object (or group) lays its text out in its own unturned box, which the DC's
        // world transform then turns about the box's centre with the shape.
        // A member turned in its group turns by its own transform, then by the group's.
        _tagMatrix_i own{}, inGroup{};
        const _tagMatrix_i* turn = group;
        if (!group && SUCCEEDED(o->Drawing()->GetAbsTransform(&own))) {
            turn = &own;
        } else if (group && SUCCEEDED(o->Drawing()->GetTransform(&own))) {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    inGroup.M[r][c] = own.M[r][0] * group->M[0][c] + own.M[r][1] * group->M[1][c] +
                                      own.M[r][2] * group->M[2][c];
            turn = &inGroup;
        }
        const bool turned = turn && (std::fabs(turn->M[0][1]) > 1e-6f || std::fabs(turn->M[1][0]) > 1e-6f ||
                                     (turn->M[0][0] < 0 && turn->M[1][1] < 0));
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        double angle = 0;
        if (turned) {
            const PointF c = apply(view, 0, 0), local = {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
            const PointF turnedCentre = apply(*turn, local.x, local.y);
            const PointF centre = apply(view, turnedCentre.x, turnedCentre.y);
            const float w = (b.right - b.left) * std::hypot(turn->M[0][0], turn->M[0][1]) * (apply(view, 1, 0).x - c.x);
            const float h = (b.bottom - b.top) * std::hypot(turn->M[1][0], turn->M[1][1]) * (apply(view, 0, 1).y - c.y);
            x0 = centre.x - w / 2, x1 = centre.x + w / 2, y0 = centre.y - h / 2, y1 = centre.y + h / 2;
            angle = std::atan2(double(turn->M[0][1]), double(turn->M[0][0]));
        } else {
            for (PointF p : {PointF{b.left, b.top}, PointF{b.right, b.top}, PointF{b.left, b.bottom}, PointF{b.right, b.bottom}}) {
                if (group)
                    p = apply(*turn, p.x, p.y);
                p = apply(view, p.x, p.y);
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
        }
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || x1 < x0 || y1 < y0)
            return;
        const RECT box{LONG(std::lround(x0)), LONG(std::lround(y0)), LONG(std::lround(x1)), LONG(std::lround(y1))};
        HDC dc = nullptr;
        if (FAILED(g->GetDC(2, &dc)) || !dc)
            return;
        if (turned) {
            // Clockwise on the screen by `angle` about the box's centre (the DC is restored on release).
            const float cs = float(std::cos(angle)), sn = float(std::sin(angle));
            const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            const XFORM x{cs, sn, -sn, cs, cx - cx * cs + cy * sn, cy - cx * sn - cy * cs};
            SetGraphicsMode(dc, GM_ADVANCED);
            ModifyWorldTransform(dc, &x, MWT_LEFTMULTIPLY);
        }
        if (prompt) {
            const int kind = o->GetPlaceholderKind();
            CString text;
            if (text.LoadString(UINT(kPromptBase + kind)) && !text.IsEmpty())
                textDraw->DrawPrompt(o, std::u16string_view(text.GetString(), size_t(text.GetLength())), dc, box,
                                     qvshow::layouts::IsTitlePlaceholder(kind), view.M[0][0]);
        } else {
            const CPSlide* drawn = t_drawnSlide ? t_drawnSlide : this;
            const std::u16string field = o->GetText() ? FieldValue(o, *o->GetText(), drawn) : std::u16string();
            CPShownText shown;
            shown.field = field;
            shown.whole = group ? nullptr : shownText;
            textDraw->DrawObjectText(o, dc, box, view.M[0][0], shown);
        }
        g->ReleaseDC(dc);
    };
    // Beneath a slide the master's placeholders stay hidden, except the header and footer ones
    // its header and footer settings show: the footer and header with the settings' texts, the
    // date with the user's text or today's, the slide number with the slide's.
    const CPSlide* drawn = t_drawnSlide ? t_drawnSlide : this;
    const CPHeaderFooterSettings* hf = skipPlaceholders ? drawn->GetHeadersFooters() : nullptr;
    for (CPSlideObject* o : ObjectsInZOrder()) {
        if (!o->Drawing())
            continue;
        shownText = nullptr;
        if (skipPlaceholders && o->GetPlaceholderKind() > 0) {
            const int kind = o->GetPlaceholderKind();
            const bool show = hf && o->GetText() &&
                              ((kind == 9 && hf->ShowsFooter()) || (kind == 10 && hf->ShowsHeader()) ||
                               (kind == 7 && hf->ShowsDate()) || (kind == 8 && hf->ShowsSlideNumber()));
            if (!show)
                continue;
            // A date that follows today wins over a user's text kept beside it.
            shownText = kind == 9    ? &hf->footer
                        : kind == 10 ? &hf->header
                        : kind == 7 && hf->IsUserDate() && !hf->IsTodaysDate() ? &hf->userDate
                                                                                 : nullptr;
            if (shownText && shownText->empty())
                continue;
        }
        o->Drawing()->Draw(g);
        if (mapped)
            drawText(drawText, o, nullptr, 0);
    }
}

void CPNormalSlide::Draw(IGraphics* g)
{
    if (!g)
        return;
    std::lock_guard<std::recursive_mutex> guard(NormalSlideLock());
    DrawnSlide drawing(this);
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
    DrawLayers(g, (flags & 8) != 0, (flags & 2) != 0, true);
}

void CPMasterSlide::DrawLayers(IGraphics* g, bool background, bool objects, bool skipPlaceholders)
{
    // A master that follows another (a layout under its slide master) shows that master's
    // background and objects where it follows them; the chain is short, the guard only stops a
    // damaged one.
    static thread_local int depth = 0;
    CPSlide* base = depth < 8 ? GetMaster() : nullptr;
    if (base == this)
        base = nullptr;
    const bool baseBackground = background && base && FollowsMasterBackground();
    const bool baseObjects = objects && base && (GetMasterFlags() & 1);
    ++depth;
    if (baseBackground)
        base->DrawMasterLayer(g, 1 | 8);
    else if (background)
        DrawBackground(g);
    if (baseObjects)
        base->DrawMasterLayer(g, 1 | 2);
    --depth;
    if (objects)
        DrawObjects(g, skipPlaceholders);
}

void CPMasterSlide::Draw(IGraphics* g)
{
    if (!g)
        return;
    std::lock_guard<std::recursive_mutex> guard(MasterSlideLock());
    RefreshLayout();
    SetPalette(g, 3);
    DrawLayers(g, true, true, false);
}
