// The definition-driven strategy over a definition of the older engine (custom geometry): the
// engine draws the definition into a recorder that makes shape parts.
#include "servers/qvdraw/autoshape/Strategy.h"

#include "servers/qvdraw/preset-engine/DrawCmd.h"
#include "servers/qvdraw/preset-engine/ShpIdeal.h"

#include <cmath>

namespace qvdraw {

namespace {

using qvo::TDPoint;
using DPt = TDPoint<double>;

// Records the engine's draw calls as shape parts. fill and stroke set up the current part, move_to
// starts a subpath in it, and end files the part and begins the next. Points pass through the
// context's limo, when it has one, and then through the frame map.
class Tape final : public qvo::shp::I_tape {
public:
    Tape(IAttributeSet* parent, const CFrameMap& map) : m_parent(parent), m_map(map) { NewCurrent(); }
    ~Tape() override
    {
        // Frees the part still in progress and the finished ones that TakeParts did not collect.
        delete m_current;
        for (SASPart* p : m_unstroked)
            delete p;
        for (SASPart* p : m_stroked)
            delete p;
    }
    void fill(qvo::shp::I_draw_ctx&, INT32 style) override
    {
        // The first shade other than 0 holds for the part, and later fills are ignored. Styles 0
        // and 1 both leave shade 0 but style 0 also turns the fill off; style 3 gives shade 2.
        if (m_current->shade != 0)
            return;
        static constexpr LONG S[] = {0, 0, 1, 2, 3, 4};
        m_current->shade = style >= 0 && style <= 5 ? S[style] : 0;
        m_current->filled = style != 0;
    }
    void stroke(qvo::shp::I_draw_ctx&, INT32 flag) override
    {
        m_current->stroked = flag != 0;
        m_flag = flag != 0 ? 1 : 0;
    }
    void move_to(qvo::shp::I_draw_ctx& d, const DPt& p) override
    {
        const DPt q = Final(d.limo() ? d.limo()->map(p) : p);
        // The start is kept unmapped, like the context's current point, because close runs it
        // through the limo again.
        m_start = p;
        m_subpath = new SSubpath(float(q.x), float(q.y));
        m_current->subpaths.push_back(m_subpath);
        d.set_current_point(p);
        d.set_start_point(p);
    }
    void line_to(qvo::shp::I_draw_ctx& d, const DPt& p) override
    {
        const DPt q = Final(d.limo() ? d.limo()->map_line_end(p, d.current_point()) : p);
        if (m_subpath)
            m_subpath->LineTo(float(q.x), float(q.y), m_flag);
        d.set_current_point(p);
    }
    void curve_to(qvo::shp::I_draw_ctx& d, const DPt& end, const DPt& c1, const DPt& c2) override
    {
        const DPt cur = d.current_point();
        auto curve = [&](const DPt& p, const DPt& a, const DPt& b, const DPt& c) {
            return Final(d.limo() ? d.limo()->map_curve_end(p, a, b, c) : p);
        };
        // Each of the four points is mapped with the other three as context. The mapped start A
        // may differ from where the last segment ended, so a line joins them first. Without a limo
        // that line has no length, but it still counts as a segment.
        const DPt A = curve(cur, end, c1, c2), B = curve(end, cur, c1, c2), C = curve(c1, c1, end, c2),
                  D = curve(c2, c2, c1, end);
        if (m_subpath) {
            m_subpath->LineTo(float(A.x), float(A.y), m_flag);
            m_subpath->CubicTo(float(B.x), float(B.y), float(C.x), float(C.y), float(D.x), float(D.y), m_flag);
        }
        d.set_current_point(end);
    }
    void close(qvo::shp::I_draw_ctx& d) override
    {
        // X is the start mapped as the end of a line and Y is the start as move_to placed it. The
        // second line, with flag 0, closes the gap between them; without a limo both are the same
        // point.
        const DPt X = Final(d.limo() ? d.limo()->map_line_end(m_start, d.current_point()) : m_start);
        const DPt Y = Final(d.limo() ? d.limo()->map(m_start) : m_start);
        if (m_subpath) {
            m_subpath->LineTo(float(X.x), float(X.y), m_flag);
            m_subpath->LineTo(float(Y.x), float(Y.y), 0);
            m_subpath->Close();
        }
        d.set_current_point(m_start);
    }
    void end(qvo::shp::I_draw_ctx&) override
    {
        (m_flag ? m_stroked : m_unstroked).push_back(m_current);
        // A shaded part has its first subpath closed even if the definition did not close it.
        if (m_current->shade != 0 && !m_current->subpaths.empty())
            m_current->subpaths.front()->Close();
        // The set already exists from NewCurrent, made while the part still had its defaults. This
        // second call writes the overrides that fill and stroke have since chosen.
        m_current->AttachAttributes(m_parent);
        NewCurrent();
        m_flag = 1;
    }
    void escape(qvo::shp::I_draw_ctx& d, INT32 code) override
    {
        // Codes 0 and 1 replace the top of the limo's enabled stack. Codes 2 to 7 are fill styles
        // 0 to 5, so code 4 is style 2 and gives shade 1.
        if ((code == 0 || code == 1) && d.limo()) {
            d.limo()->pop_enabled();
            d.limo()->push_enabled(code == 1);
        } else if (code >= 2 && code <= 7) {
            fill(d, code - 2);
        }
    }
    void TakeParts(std::vector<SASPart*>& out)
    {
        // Unstroked parts go first so that plain fills lie under the outlines. Ownership passes to
        // out, and clearing both lists keeps the destructor from deleting the parts.
        out.insert(out.end(), m_unstroked.begin(), m_unstroked.end());
        out.insert(out.end(), m_stroked.begin(), m_stroked.end());
        m_unstroked.clear();
        m_stroked.clear();
    }

private:
    DPt Final(DPt p) const
    {
        m_map.Map(p.x, p.y);
        // Rounds to float precision, the precision the path nodes are given.
        return {double(float(p.x)), double(float(p.y))};
    }
    void NewCurrent()
    {
        m_current = new SASPart;
        m_current->AttachAttributes(m_parent);
    }

    IAttributeSet* m_parent;
    CFrameMap m_map;
    SASPart* m_current = nullptr;
    SSubpath* m_subpath = nullptr;
    DWORD m_flag = 1;
    DPt m_start{0, 0};
    std::vector<SASPart*> m_unstroked, m_stroked;
};

// Draws in the ordered box and lets the recorder map the result, so the definition does not see a
// mirrored box. Like the frustum it replaces SetBox as a whole.
class LegacyStrategy final : public CAutoShapeStrategy {
public:
    explicit LegacyStrategy(qvo::TPtr<qvo::shp::I_ideal> definition) : m_def(std::move(definition)) {}

    void SetBox(const _tagAARect_i& box) override
    {
        ClearParts();
        m_box = box;
        const double x0 = std::min(box.Xmin, box.Xmax), y0 = std::min(box.Ymin, box.Ymax);
        const double x1 = std::max(box.Xmin, box.Xmax), y1 = std::max(box.Ymin, box.Ymax);
        // A reversed box gives a negative scale: with Xmin 100 and Xmax 0, x = 10 becomes (10 -
        // 50) * -1 + 50 = 90.
        m_frame = CFrameMap::FromRects(x0, y0, x1, y1, box.Xmin, box.Ymin, box.Xmax, box.Ymax);
        *m_map = m_frame;
        Tape tape(m_owner ? m_owner->GetShapeAttributes() : nullptr, m_frame);
        m_def->draw({x0, y0, x1, y1}, &tape);
        tape.TakeParts(m_parts);
    }
    LONG GetHandleCount() override { return m_def->handle_count(); }
    _tagPoint_i GetHandle(LONG index) override
    {
        DPt p = m_def->handle_position(index);
        m_frame.Map(p.x, p.y);
        return {float(p.x), float(p.y)};
    }
    void SetHandle(_tagPoint_i point, LONG index) override
    {
        double x = point.x, y = point.y;
        m_frame.Unmap(x, y);
        // The definition takes the new position, but the parts stay as they are until the next
        // SetBox.
        m_def->set_handle_position(index, {x, y});
    }
    LONG GetAdjustCount() override { return m_def->adjust_count(); }
    float GetAdjust(LONG) override { return 0.0f; }
    float SetAdjust(LONG, float) override { return 0.0f; }
    // Adjust values pass in the definition's own units, without the factor 21600 used by the base
    // class.
    LONG GetAdjustInt(LONG index) override { return LONG(std::trunc(m_def->adjust_value(index))); }
    LONG SetAdjustInt(LONG index, LONG v) override
    {
        m_def->set_adjust_value(index, double(v));
        return GetAdjustInt(index);
    }
    LONG GetSiteCount() override { return m_def->site_count(); }
    _tagPoint_i GetSite(LONG index) override
    {
        DPt p = m_def->site_position(index);
        m_frame.Map(p.x, p.y);
        return {float(p.x), float(p.y)};
    }

private:
    qvo::TPtr<qvo::shp::I_ideal> m_def;
    CFrameMap m_frame;
};

} // namespace

std::unique_ptr<CAutoShapeStrategy> CreateLegacyStrategy(qvo::TPtr<qvo::shp::I_ideal> definition)
{
    // Refusing a null definition here lets the class use m_def without checks.
    if (!definition)
        return nullptr;
    return std::make_unique<LegacyStrategy>(std::move(definition));
}

} // namespace qvdraw
