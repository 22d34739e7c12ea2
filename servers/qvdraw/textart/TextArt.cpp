/*
 * Draws text bent to a shape: the glyph outlines of each line are mapped point by point between
 * guide curves, and the result is kept as subpaths in a fixed design space of 1000 × 1000. Rebuild
 * makes that output from the text, the face and the warp; Frame derives the matrices between
 * design space and the box. New attributes or a new shape type rebuild at once, while a moved
 * handle only sets m_dirty for the next Draw. Points travel from design space through m_toBox and
 * then m_m, and hit testing and handle moves go back the opposite way.
 */
#include "servers/qvdraw/textart/TextArt.h"

#include "servers/qvdraw/autoshape/ShapePart.h"
#include "servers/qvdraw/textart/TextOutline.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace qvdraw {

namespace {

// Rectangle a onto rectangle b: T(-centre a) · S · T(centre b).
_tagMatrix_i RectToRect(const _tagAARect_i& a, const _tagAARect_i& b)
{
    // The extents keep their sign, so a box with swapped edges mirrors: from 0..1000 onto 100..0
    // the scale is -0.1 and x = 0 lands on 100. An extent of zero in a would divide by zero, so it
    // takes the scale 1.
    const float wa = a.Xmax - a.Xmin, ha = a.Ymax - a.Ymin;
    _tagMatrix_i s;
    qvo::shapes::matrix_scaling(s, wa != 0 ? (b.Xmax - b.Xmin) / wa : 1, ha != 0 ? (b.Ymax - b.Ymin) / ha : 1);
    return Product(Product(Translation(-(a.Xmin + a.Xmax) / 2, -(a.Ymin + a.Ymax) / 2), s),
                   Translation((b.Xmin + b.Xmax) / 2, (b.Ymin + b.Ymax) / 2));
}

void MapPoint(float& x, float& y, const _tagMatrix_i& m)
{
    qvo::shapes::fpoint p{x, y};
    qvo::shapes::matrix_transform_point(p, m);
    x = p.x;
    y = p.y;
}

// Writes one command for each point, 0 for a move, 1 for a line and 3 for each of a cubic's three
// points, so the two arrays stay parallel. ToSubpaths reads the same layout back.
FLAT_path FromSubpath(const SSubpath& s)
{
    FLAT_path f;
    f.points.push_back({s.start->x, s.start->y});
    f.commands.push_back(0);
    for (const SSegment* seg : s.segments) {
        if (seg->kind == 1) {
            f.points.push_back({seg->control1.x, seg->control1.y});
            f.points.push_back({seg->control2.x, seg->control2.y});
            f.points.push_back({seg->end->x, seg->end->y});
            f.commands.insert(f.commands.end(), {3, 3, 3});
        } else {
            f.points.push_back({seg->end->x, seg->end->y});
            f.commands.push_back(1);
        }
    }
    return f;
}

struct Sample {
    double t, x, y;
};

// A guide curve flattened to points, each carrying its share of the length, so that equal steps of
// the parameter are equal distances along the curve whatever its control points are.
struct GuidePolyline {
    std::vector<Sample> samples;
    double length = 0;

    static GuidePolyline Build(const FLAT_path& f)
    {
        GuidePolyline g;
        if (f.points.empty())
            return g;
        double cx = f.points[0].first, cy = f.points[0].second;
        g.samples.push_back({0, cx, cy});
        for (size_t i = 1; i < f.points.size(); ++i) {
            // The low three bits hold the kind of the command. A second move ends the guide: only
            // its first figure counts.
            const INT32 c = f.commands[i] & 7;
            if (c == 0)
                break;
            if (c == 3 && i + 2 < f.points.size()) {
                const auto p1 = f.points[i], p2 = f.points[i + 1], p3 = f.points[i + 2];
                // Adding 0.1 in doubles reaches 0.9999999999999999 at the tenth step, which is
                // still below 1. The loop therefore runs ten times and its last sample stands for
                // the end point, which is not pushed separately; another way of counting has to
                // keep that sample.
                for (double t = 0.1; t < 1; t += 0.1) {
                    const double s = 1 - t;
                    g.samples.push_back({0, s * s * s * cx + 3 * s * s * t * p1.first + 3 * s * t * t * p2.first + t * t * t * p3.first,
                                         s * s * s * cy + 3 * s * s * t * p1.second + 3 * s * t * t * p2.second +
                                             t * t * t * p3.second});
                }
                cx = p3.first;
                cy = p3.second;
                // Together with the loop's own increment this passes the cubic's three points.
                i += 2;
            } else {
                cx = f.points[i].first;
                cy = f.points[i].second;
                g.samples.push_back({0, cx, cy});
            }
        }
        double total = 0;
        // Here t holds the distance from the start and is divided by the total afterwards: pieces
        // of length 3 and 1 give 0, 3, 4 and then 0, 0.75, 1.
        for (size_t i = 1; i < g.samples.size(); ++i) {
            total += std::hypot(g.samples[i].x - g.samples[i - 1].x, g.samples[i].y - g.samples[i - 1].y);
            g.samples[i].t = total;
        }
        g.length = total;
        // A guide of no length keeps its single point: every parameter gives it.
        if (total > 0)
            for (Sample& s : g.samples)
                s.t /= total;
        return g;
    }

    // Finds the two samples around p and interpolates between them. With t at 0, 0.75 and 1, p =
    // 0.9 falls between the last two at f = 0.15 / 0.25 = 0.6. Values outside 0..1 give the ends,
    // and an empty guide gives the origin.
    std::pair<double, double> PointAt(double p) const
    {
        if (samples.empty())
            return {0, 0};
        p = std::clamp(p, 0.0, 1.0);
        size_t b = 1;
        while (b < samples.size() && samples[b].t < p)
            ++b;
        if (b >= samples.size())
            return {samples.back().x, samples.back().y};
        size_t a = b - 1;
        // Samples that coincide with a are passed over, so the division below never has a zero
        // span. On a guide of no length this runs off the end and the last point is returned.
        size_t nb = a + 1;
        while (nb < samples.size() && samples[nb].t < samples[a].t + 1e-9)
            ++nb;
        if (nb >= samples.size())
            return {samples.back().x, samples.back().y};
        const double f = (p - samples[a].t) / (samples[nb].t - samples[a].t);
        return {(1 - f) * samples[a].x + f * samples[nb].x, (1 - f) * samples[a].y + f * samples[nb].y};
    }

    // Moves each sample by d at right angles to the line through its neighbours; on a guide
    // running towards larger x, a positive d increases y. The directions come from a copy, since
    // samples already moved would tilt those after them. The parameters and the length stay those
    // of the guide before the move.
    void Offset(double d)
    {
        const std::vector<Sample> base = samples;
        const size_t n = base.size();
        if (n < 2)
            return;
        for (size_t i = 0; i < n; ++i) {
            const Sample& prev = base[i == 0 ? 0 : i - 1];
            const Sample& next = base[i + 1 < n ? i + 1 : n - 1];
            const double dx = next.x - prev.x, dy = next.y - prev.y, len = std::hypot(dx, dy);
            if (len == 0)
                continue;
            samples[i].x += -dy / len * d;
            samples[i].y += dx / len * d;
        }
    }
};

// Maps the rectangle of a line of text into the strip between two guides: x becomes the position
// along both, y the mix between them. The line's y1 edge falls on A and its y0 edge on B.
struct WarpBand {
    GuidePolyline A, B;
    double cx = 0, cy = 0, sx = 0, sy = 0;

    void Place(const LINE_outline& line)
    {
        cx = (line.x0 + line.x1) / 2;
        cy = (line.y0 + line.y1) / 2;
        const double w = line.x1 - line.x0, h = line.y1 - line.y0;
        // A line without extent gets the scale 0, which puts its points at 0.5, the middle,
        // instead of dividing by zero. Otherwise a line from 10 to 30 has the centre 20 and the
        // scale 0.05, so x = 25 gives u = 0.75.
        sx = std::fabs(w) < 1e-7 ? 0 : 1 / w;
        sy = std::fabs(h) < 1e-7 ? 0 : 1 / h;
    }

    void MapPoints(std::vector<std::pair<double, double>>& points) const
    {
        for (auto& [x, y] : points) {
            const double u = (x - cx) * sx + 0.5, v = (y - cy) * sy + 0.5;
            const auto a = A.PointAt(u), b = B.PointAt(u);
            x = v * a.first + (1 - v) * b.first;
            y = v * a.second + (1 - v) * b.second;
        }
    }
};

// Turns a flat path into subpaths allocated here and handed over through out. Points that come
// before the first move have no figure to join and are dropped.
void ToSubpaths(const FLAT_path& f, std::vector<SSubpath*>& out)
{
    SSubpath* current = nullptr;
    auto close = [&] {
        if (!current || current->segments.empty())
            return;
        const SNode* last = current->segments.back()->end;
        // The exact comparison is enough: equal points of the outline pass through the same
        // arithmetic and stay equal. A closing line is added only where the figure really ends
        // elsewhere.
        if (last->x != current->start->x || last->y != current->start->y)
            current->LineTo(current->start->x, current->start->y, 1);
        current->Close();
    };
    for (size_t i = 0; i < f.points.size(); ++i) {
        const INT32 c = f.commands[i] & 7;
        const float x = float(f.points[i].first), y = float(f.points[i].second);
        if (c == 0) {
            close();
            current = new SSubpath(x, y);
            out.push_back(current);
        } else if (c == 1 && current) {
            current->LineTo(x, y, 1);
        } else if (c == 3 && current && i + 2 < f.points.size()) {
            // CubicTo takes the end point first and then the two controls, whereas the flat path
            // stores the controls first.
            current->CubicTo(float(f.points[i + 2].first), float(f.points[i + 2].second), x, y,
                             float(f.points[i + 1].first), float(f.points[i + 1].second), 1);
            i += 2;
        }
    }
    // Inside the loop a figure is closed only by the next move, so the last one is closed here.
    close();
}

} // namespace

C_text_art::~C_text_art() = default;

HRESULT C_text_art::InternalQueryInterface(REFIID iid, void** pp)
{
    if (iid == qvcom::uuid_of<IDrawingPathData>())
        return Answer<IDrawingPathData>(this, pp);
    // IUnknown is answered through IDrawing, so each query for it yields the same pointer, as
    // COM's rule of identity demands.
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<IDrawing>())
        return Answer<IDrawing>(this, pp);
    if (iid == qvcom::uuid_of<IQVAttrSupport>())
        return Answer<IQVAttrSupport>(this, pp);
    if (iid == qvcom::uuid_of<ISpecifyPropertyPages>())
        return Answer<ISpecifyPropertyPages>(this, pp);
    if (iid == qvcom::uuid_of<IConnectionSites>())
        return Answer<IConnectionSites>(this, pp);
    if (iid == qvcom::uuid_of<I_attributes_management>())
        return Answer<I_attributes_management>(this, pp);
    if (iid == qvcom::uuid_of<IDrawingCtrls>())
        return Answer<IDrawingCtrls>(this, pp);
    return E_NOINTERFACE;
}

HRESULT C_text_art::FinalConstruct()
{
    HRESULT hr = DrawingImpl::FinalConstruct();
    if (FAILED(hr))
        return hr;
    m_box = {0, 0, 100, 100};
    m_design = {0, 0, 1000, 1000};
    Frame();
    hr = NewAttributeSet(&m_tool);
    if (FAILED(hr))
        return hr;
    const float one = 1.0f;
    UINT32 bits = 0;
    // The attribute holds the bit pattern of the float, not its rounded value: 1.0f is passed as
    // 0x3F800000.
    std::memcpy(&bits, &one, 4);
    m_tool->SetAttribute(443, 0);
    m_tool->SetAttribute(508, 1);
    m_tool->SetAttribute(459, LONG_PTR(bits));
    m_tool->SetAttribute(448, 0);
    m_warp = std::make_unique<C_text_warp_shape>(136);
    // The warp is given its rectangle before Rebuild asks it for guides; each place that replaces
    // or adjusts the warp keeps this order.
    m_warp->SetRect(m_design.Xmin, m_design.Ymin, m_design.Xmax, m_design.Ymax);
    Rebuild();
    return S_OK;
}

void C_text_art::FinalRelease()
{
    m_warp.reset();
    if (m_tool)
        m_tool->Release();
    m_tool = nullptr;
    ClearSubpaths(m_output);
    DrawingImpl::FinalRelease();
}

void C_text_art::Frame()
{
    m_toBox = RectToRect(m_design, m_box);
    m_toDesign = RectToRect(m_box, m_design);
    const float cx = (m_box.Xmin + m_box.Xmax) / 2, cy = (m_box.Ymin + m_box.Ymax) / 2;
    _tagMatrix_i l = m_m;
    // Only the linear part of m_m survives. The translation is made anew so that the box's centre
    // stays where it is, which lets a turned shape go on turning about its middle after the box
    // has changed.
    qvo::shapes::matrix_clear_translation(l);
    m_m = Product(Product(Translation(-cx, -cy), l), Translation(cx, cy));
    qvo::shapes::matrix_invert(m_m, m_inverse);
    UpdateAbsolute();
}

void C_text_art::Rebuild()
{
    m_dirty = 0;
    ClearSubpaths(m_output);
    C_text_outline outline(m_text, m_face);
    DebugOutput(u"\n");
    for (const std::u16string& run : outline.Runs()) {
        DebugOutput((run + u"\n").c_str());
    }
    std::vector<SSubpath*> guides;
    m_warp->GetGuidePaths(guides);
    std::vector<SSubpath*> defaults;
    // A warp without guides gets the top and bottom edges of the design rectangle, which simply
    // stretches the text to fill it.
    if (guides.empty()) {
        auto* top = new SSubpath(m_design.Xmin, m_design.Ymin);
        top->LineTo(m_design.Xmax, m_design.Ymin, 1);
        auto* bottom = new SSubpath(m_design.Xmin, m_design.Ymax);
        bottom->LineTo(m_design.Xmax, m_design.Ymax, 1);
        // Kept in a list of their own because only these subpaths belong to this method. Guides
        // supplied by the warp are not cleared at the end.
        defaults = {top, bottom};
        guides = defaults;
    }
    std::vector<FLAT_path> flats;
    for (const SSubpath* s : guides)
        flats.push_back(FromSubpath(*s));
    const size_t n = flats.size();
    auto emit = [&](const LINE_outline& line, WarpBand& band) {
        band.Place(line);
        // The points are mapped in a copy, so the line held by the outline keeps its own
        // coordinates.
        FLAT_path copy = line.path;
        band.MapPoints(copy.points);
        ToSubpaths(copy, m_output);
    };
    // An odd number of guides gives each one a line of text centred on it; an even number is taken
    // in pairs, with a line filling the strip between the two.
    if (n % 2 == 1) {
        const auto slots = outline.Distribute(n);
        for (size_t i = 0; i < n && i < slots.size(); ++i) {
            if (!slots[i])
                continue;
            const LINE_outline& line = *slots[i];
            WarpBand band;
            // Lines are matched to guides from the last one backwards: of three guides, slot 0
            // takes guide 2.
            band.A = GuidePolyline::Build(flats[n - 1 - i]);
            band.B = band.A;
            const double w = line.x1 - line.x0, h = line.y1 - line.y0;
            // A line without width keeps the path's own thickness of nothing.
            const double H = std::fabs(w) > 1e-7 ? band.A.length / w * h : 0;
            band.A.Offset(H / 2);
            band.B.Offset(-H / 2);
            emit(line, band);
        }
    } else if (n > 0) {
        const auto slots = outline.Distribute(n / 2);
        for (size_t k = 0; k < slots.size(); ++k) {
            if (!slots[k])
                continue;
            WarpBand band;
            // With four guides slot 0 lies between 3 and 2, and slot 1 between 1 and 0. For the
            // default pair A is the bottom edge and B the top, which matches y growing downwards
            // in the line.
            band.A = GuidePolyline::Build(flats[n - 1 - 2 * k]);
            band.B = GuidePolyline::Build(flats[n - 2 - 2 * k]);
            emit(*slots[k], band);
        }
    }
    ClearSubpaths(defaults);
    Frame();
}

HRESULT C_text_art::Render(IGraphics* g, bool tool)
{
    if (!g)
        return E_INVALIDARG;
    g->PushAttributes();
    g->SetAttributes(tool ? m_tool : m_attributes);
    g->PushTransform();
    // The caller's transform is read before this shape adds its own, and GetOutBox and
    // GetBaseTransform report it until the next render.
    g->GetTransform(&m_base);
    // The box mapping is added after m_m, yet points meet it first, the same route as in GetPoint.
    g->ModifyTransform(&m_m, 1);
    g->ModifyTransform(&m_toBox, 1);
    UpdateAbsolute();
    g->ClearPath();
    for (const SSubpath* s : m_output)
        SendSubpath(g, *s, true);
    g->AddPath(nullptr);
    if (tool) {
        // The guides are already in design coordinates, so they join the text's path under the
        // same transform.
        std::vector<SSubpath*> guides;
        m_warp->GetGuidePaths(guides);
        for (const SSubpath* s : guides)
            SendSubpath(g, *s, false);
        g->ToolDraw();
    } else {
        g->Draw();
    }
    g->ClearPath();
    g->PopAttributes();
    g->PopTransform();
    return S_OK;
}

STDMETHODIMP C_text_art::Draw(IGraphics* g)
{
    if (!g)
        return E_INVALIDARG;
    // ToolDraw has no such step: it shows the output as last built, together with the warp's
    // current guides.
    if (m_dirty)
        Rebuild();
    return Render(g, false);
}

STDMETHODIMP C_text_art::ToolDraw(IGraphics* g) { return Render(g, true); }

STDMETHODIMP C_text_art::GetNaturalInterface(IUnknown** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP C_text_art::GetType(LONG_PTR* pType)
{
    if (!pType)
        return E_INVALIDARG;
    *pType = 6;
    return S_OK;
}

STDMETHODIMP C_text_art::SetTransform(_tagMatrix_i* m)
{
    if (!m)
        return E_INVALIDARG;
    // The matrix is taken whole, translation included, until the next Frame centres it again. The
    // inverse has to follow every change of m_m, since hit testing relies on it.
    m_m = *m;
    qvo::shapes::matrix_invert(m_m, m_inverse);
    UpdateAbsolute();
    return S_OK;
}

STDMETHODIMP C_text_art::ModifyTransform(_tagMatrix_i* m, LONG)
{
    if (!m)
        return E_INVALIDARG;
    ModifyAboutCentre(*m);
    qvo::shapes::matrix_invert(m_m, m_inverse);
    UpdateAbsolute();
    return S_OK;
}

STDMETHODIMP C_text_art::GetOutBox(_tagAARect_i* box)
{
    if (!box)
        return E_INVALIDARG;
    qvo::shapes::frect r;
    qvo::shapes::bbox_reset(r);
    // All four corners are needed, because under a turned base transform any of them can be the
    // outermost.
    for (auto [x, y] : {std::pair{m_box.Xmin, m_box.Ymin}, {m_box.Xmin, m_box.Ymax}, {m_box.Xmax, m_box.Ymax},
                        {m_box.Xmax, m_box.Ymin}}) {
        qvo::shapes::fpoint p{x, y};
        qvo::shapes::matrix_transform_point(p, m_base);
        qvo::shapes::bbox_add_point(r, p);
    }
    *box = {r.x0, r.y0, r.x1, r.y1};
    return S_OK;
}

STDMETHODIMP C_text_art::GetBaseTransform(_tagMatrix_i* m)
{
    if (!m)
        return E_INVALIDARG;
    *m = m_base;
    return S_OK;
}

STDMETHODIMP C_text_art::SetBox(_tagAARect_i* box)
{
    if (!box)
        return E_INVALIDARG;
    // The output is in design space and does not depend on the box, so a resize only changes the
    // matrices and no outline is built again.
    m_box = *box;
    Frame();
    m_warp->SetRect(m_design.Xmin, m_design.Ymin, m_design.Xmax, m_design.Ymax);
    return S_OK;
}

STDMETHODIMP C_text_art::QueryHitPoint(_tagPoint_i* Pt, float fCloseHint, ULONG* pHitResult)
{
    if (!Pt || !pHitResult)
        return E_INVALIDARG;
    _tagPoint_i p = *Pt;
    // First the shape's own transform is undone, then the box mapping, which brings the point into
    // the design space of m_output.
    MapPoint(p.x, p.y, m_inverse);
    MapPoint(p.x, p.y, m_toDesign);
    CHitQuery query;
    *pHitResult = ULONG(query.Query(this, p, fCloseHint));
    return S_OK;
}

void C_text_art::CollectParts(std::vector<SSubpath*>& list)
{
    list.clear();
    // The list only borrows the pointers; m_output remains their holder, and the next Rebuild
    // makes them invalid.
    list.insert(list.end(), m_output.begin(), m_output.end());
}

STDMETHODIMP C_text_art::SetRotationA(float Angle)
{
    const float cx = (m_box.Xmin + m_box.Xmax) / 2, cy = (m_box.Ymin + m_box.Ymax) / 2;
    _tagMatrix_i r;
    qvo::shapes::matrix_rotation(r, Angle);
    // The angle replaces the linear part of m_m instead of adding to it, so calling this twice
    // with the same angle changes nothing the second time, and any earlier scale is gone.
    m_m = Product(Product(Translation(-cx, -cy), r), Translation(cx, cy));
    qvo::shapes::matrix_invert(m_m, m_inverse);
    UpdateAbsolute();
    return S_OK;
}

// The low byte of the flags selects the direction: 1 and 8 take text, face and adjustments from
// the attribute set into the object, 2 hands out a copy of the set with them filled in, and other
// values succeed without doing anything.
STDMETHODIMP C_text_art::DoAttributeSet(DWORD dwFlags, IAttributeSet** ppSet)
{
    switch (dwFlags & 0xFF) {
    case 1:
    case 8: {
        LONG_PTR v = 0;
        if (m_attributes->GetAttribute(192, 1, &v) == S_OK && v != 0 && v != -1) {
            // The characters are copied into the member before the attribute is removed, since the
            // pointer need not outlive the attribute. The values 0 and -1 are not taken as
            // pointers.
            m_text = reinterpret_cast<const char16_t*>(v);
            m_attributes->RemoveAttribute(192);
        }
        if (m_attributes->GetAttribute(197, 1, &v) == S_OK && v != 0 && v != -1) {
            m_face = reinterpret_cast<const char16_t*>(v);
            m_attributes->RemoveAttribute(197);
        }
        for (LONG i = 0; i < m_warp->GetAdjustCount(); ++i)
            if (m_attributes->GetAttribute1(327 + i, &v) == S_OK)
                m_warp->SetAdjust(i, LONG(v));
        m_warp->SetRect(m_design.Xmin, m_design.Ymin, m_design.Xmax, m_design.Ymax);
        Rebuild();
        return S_OK;
    }
    case 2: {
        if (!ppSet)
            return E_INVALIDARG;
        *ppSet = nullptr;
        IAttributeSet* set = nullptr;
        // The text and face are put into a clone, so the object's own set stays without them.
        HRESULT hr = m_attributes->Clone(&set);
        if (FAILED(hr))
            return hr;
        // The set keeps copies of its own.
        set->SetAttribute(192, reinterpret_cast<LONG_PTR>(m_text.c_str()));
        set->SetAttribute(197, reinterpret_cast<LONG_PTR>(m_face.c_str()));
        for (LONG i = 0; i < m_warp->GetAdjustCount(); ++i) {
            LONG v = 0;
            if (m_warp->GetAdjust(i, v))
                set->SetAttribute(327 + i, v);
        }
        *ppSet = set;
        return S_OK;
    }
    default:
        return S_OK;
    }
}

STDMETHODIMP C_text_art::get_ShapeType(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = m_warp->GetKind();
    return S_OK;
}

STDMETHODIMP C_text_art::put_ShapeType(LONG Val)
{
    // Returning early for the same kind keeps adjusted handles; a different kind starts from a new
    // warp, and the old adjustments do not carry over.
    if (Val == m_warp->GetKind())
        return S_OK;
    m_warp = std::make_unique<C_text_warp_shape>(Val);
    m_warp->SetRect(m_design.Xmin, m_design.Ymin, m_design.Xmax, m_design.Ymax);
    Rebuild();
    return S_OK;
}

STDMETHODIMP C_text_art::put_FlipX()
{
    // Swapping the edges makes the width negative, which Frame turns into a mirroring scale about
    // the unchanged centre. A second call restores the box.
    std::swap(m_box.Xmin, m_box.Xmax);
    Frame();
    return S_OK;
}

STDMETHODIMP C_text_art::put_FlipY()
{
    std::swap(m_box.Ymin, m_box.Ymax);
    Frame();
    return S_OK;
}

STDMETHODIMP C_text_art::Clone(IDrawing** ppNew)
{
    if (!ppNew)
        return E_INVALIDARG;
    *ppNew = nullptr;
    ComObject<C_text_art>* copy = nullptr;
    HRESULT hr = NewObject<C_text_art>(&copy);
    if (FAILED(hr))
        return hr;
    copy->m_box = m_box;
    copy->m_design = m_design;
    copy->m_toBox = m_toBox;
    copy->m_toDesign = m_toDesign;
    copy->m_abs = m_abs;
    copy->m_m = m_m;
    copy->m_base = m_base;
    copy->m_inverse = m_inverse;
    IAttributeSet* set = nullptr;
    if (SUCCEEDED(m_attributes->Clone(&set))) {
        copy->DrawingImpl::SetAttributes(set);
        set->Release();
    }
    copy->m_warp = std::make_unique<C_text_warp_shape>(*m_warp);
    copy->m_warp->SetRect(m_design.Xmin, m_design.Ymin, m_design.Xmax, m_design.Ymax);
    copy->m_text = m_text;
    copy->m_face = m_face;
    // The subpaths are not copied but built again, so the two objects never hold the same
    // pointers.
    copy->Rebuild();
    hr = copy->QueryInterface(qvcom::uuid_of<IDrawing>(), reinterpret_cast<void**>(ppNew));
    // The query took a reference for the caller, so the one from creation is dropped; if the query
    // failed, nothing else keeps the copy.
    static_cast<IDrawing*>(copy)->Release();
    return hr;
}

STDMETHODIMP C_text_art::GetPathData(BYTE** ppData)
{
    if (!ppData)
        return E_INVALIDARG;
    DrawingPathDataBuilder builder;
    builder.AddSubpaths(m_output);
    // The points leave in box coordinates, before m_m is applied.
    builder.TransformPoints(m_toBox);
    *ppData = builder.Finish();
    return *ppData ? S_OK : E_FAIL;
}

STDMETHODIMP C_text_art::GetPages(CAUUID* pPages)
{
    if (!pPages)
        return E_POINTER;
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    return S_OK;
}

void C_text_art::GetPoint(LONG index, _tagPoint_i& point)
{
    _tagPoint_i p{};
    // An index the warp does not know leaves the caller's point as it was.
    if (!m_warp->GetHandle(index, p))
        return;
    MapPoint(p.x, p.y, m_toBox);
    MapPoint(p.x, p.y, m_abs);
    point = p;
}

void C_text_art::SetPoint(LONG index, const _tagPoint_i& point)
{
    _tagMatrix_i inverse;
    // m_inverse undoes m_m alone, while this point comes from the far end of GetPoint's route, so
    // m_abs is inverted here.
    qvo::shapes::matrix_invert(m_abs, inverse);
    _tagPoint_i p = point;
    MapPoint(p.x, p.y, inverse);
    MapPoint(p.x, p.y, m_toDesign);
    if (m_warp->SetHandle(index, p)) {
        m_warp->SetRect(m_design.Xmin, m_design.Ymin, m_design.Xmax, m_design.Ymax);
        // The rebuild waits for the next Draw, so a drag with many moves between two draws costs
        // one.
        m_dirty = 1;
    }
}

STDMETHODIMP C_text_art::GetCtrlCount(LONG* pCount)
{
    if (!pCount)
        return E_INVALIDARG;
    *pCount = m_warp->GetHandleCount();
    return S_OK;
}

STDMETHODIMP C_text_art::GetCtrlPos(LONG index, LONG, double* x, double* y)
{
    if (!x || !y)
        return E_INVALIDARG;
    _tagPoint_i p{};
    if (!m_warp->GetHandle(index, p))
        return E_INVALIDARG;
    // The position stops at box coordinates, unlike GetPoint's, and SetCtrlPos expects the same
    // space.
    MapPoint(p.x, p.y, m_toBox);
    *x = p.x;
    *y = p.y;
    return S_OK;
}

STDMETHODIMP C_text_art::SetCtrlPos(LONG index, LONG, double x, double y)
{
    _tagPoint_i p{float(x), float(y)};
    MapPoint(p.x, p.y, m_toDesign);
    if (!m_warp->SetHandle(index, p))
        return E_INVALIDARG;
    m_warp->SetRect(m_design.Xmin, m_design.Ymin, m_design.Xmax, m_design.Ymax);
    m_dirty = 1;
    return S_OK;
}

} // namespace qvdraw
