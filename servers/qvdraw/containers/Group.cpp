/*
 * Implements the group drawing and the member list it works through. A group has no box of its
 * own: GetLocalBox derives one from the members' boxes in the group's inner space, and m_m places
 * that space in the one around it. SetBox runs the other way, turning a new group box into a new
 * box for each member, and MergeTransform hands the group's transform down to them. Changes of
 * geometry end in Recentre, which makes m_m turn about the new centre. GetAt returns a counted
 * reference, so the loops here release each member they fetch.
 */
#include "servers/qvdraw/containers/Group.h"

#include <cmath>
#include <limits>

namespace qvdraw {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Uses only the first column, so a positive uniform scale cancels out. The result lies between
// -180 and 180 degrees: M[1][0] = 1 with M[0][0] = 0 gives 90.
float AngleOf(const _tagMatrix_i& m)
{
    return float(std::atan2(double(m.M[1][0]), double(m.M[0][0]))) * qvo::shapes::rad_to_deg_f;
}

// Both ends are open, so exactly 45 degrees does not count as a quarter turn.
bool Inside(float a, float lo, float hi) { return a > lo && a < hi; }

// A quarter turn (either way) of the rotation angle.
bool QuarterTurn(float a)
{
    return Inside(a, 45, 135) || Inside(a, 225, 315) || Inside(a, -135, -45) || Inside(a, -315, -225);
}

// Exchanges width and height about the centre: {0, 0, 100, 20} has its centre at (50, 10) and
// becomes {40, -40, 60, 60}. Reversed edges stay reversed, on the other axis.
_tagAARect_i Turned(const _tagAARect_i& b)
{
    const float cx = (b.Xmin + b.Xmax) / 2, cy = (b.Ymin + b.Ymax) / 2;
    return {cx + (b.Ymin - cy), cy + (b.Xmin - cx), cx + (b.Ymax - cy), cy + (b.Xmax - cx)};
}

// Maps the min corner of o to that of n and max to max, by a scale followed by a shift. Reversed
// edges give a negative scale: x from 0..100 to 200..0 gives sx = -2 and a shift of 200, so 0 goes
// to 200 and 100 to 0.
_tagMatrix_i BoxToBox(_tagAARect_i o, _tagAARect_i n)
{
    const float eps = 0.000001f, k = 0.001f;
    // A box without width or height would divide by zero below, so its max edge is pushed out by a
    // thousandth of its own value. An edge at 0 does not move that way, which is why the scale
    // also falls back to 1.
    if (std::fabs(o.Xmax - o.Xmin) < eps)
        o.Xmax += o.Xmax * k;
    if (std::fabs(o.Ymax - o.Ymin) < eps)
        o.Ymax += o.Ymax * k;
    if (std::fabs(n.Xmax - n.Xmin) < eps)
        n.Xmax += n.Xmax * k;
    if (std::fabs(n.Ymax - n.Ymin) < eps)
        n.Ymax += n.Ymax * k;
    const float dx = o.Xmax - o.Xmin, dy = o.Ymax - o.Ymin;
    const float sx = dx != 0 ? (n.Xmax - n.Xmin) / dx : 1, sy = dy != 0 ? (n.Ymax - n.Ymin) / dy : 1;
    _tagMatrix_i s;
    qvo::shapes::matrix_scaling(s, sx, sy);
    // The scale works about the origin and moves the min corner, so the shift is measured from the
    // scaled corner, not from the old one.
    qvo::shapes::fpoint p{o.Xmin, o.Ymin};
    qvo::shapes::matrix_transform_point(p, s);
    qvo::shapes::matrix_multiply_in_place(s, Translation(n.Xmin - p.x, n.Ymin - p.y));
    return s;
}

void Map(float& x, float& y, const _tagMatrix_i& m)
{
    qvo::shapes::fpoint p{x, y};
    qvo::shapes::matrix_transform_point(p, m);
    x = p.x;
    y = p.y;
}

// A 2x2 turn applied about the box centre.
_tagAARect_i TurnAbout(const _tagAARect_i& b, float r00, float r01, float r10, float r11)
{
    const float cx = (b.Xmin + b.Xmax) / 2, cy = (b.Ymin + b.Ymax) / 2;
    auto t = [&](float x, float y, float& ox, float& oy) {
        const float dx = x - cx, dy = y - cy;
        ox = dx * r00 + dy * r10 + cx;
        oy = dx * r01 + dy * r11 + cy;
    };
    // The corners are turned as points and not sorted again, so the result can have min above max.
    // SetBox relies on this to get the same corners back with the inverse turn.
    _tagAARect_i out;
    t(b.Xmin, b.Ymin, out.Xmin, out.Ymin);
    t(b.Xmax, b.Ymax, out.Xmax, out.Ymax);
    return out;
}

} // namespace

// ---- shared member operations ----

HRESULT MemberList::Add(IDrawing* d, INT pos, IDrawingContainer* self)
{
    if (!d)
        return E_INVALIDARG;
    // A position outside the present members, such as -1 or the count itself, appends at the top.
    if (pos >= 0 && pos < members.Count())
        members.InsertAt(pos, d);
    else
        members.Add(d);
    d->SetContainer(self);
    return S_OK;
}

HRESULT MemberList::Get(INT pos, IDrawing** pp) const
{
    if (!pp)
        return E_INVALIDARG;
    *pp = members.GetAt(pos);
    // The reference taken by GetAt passes to the caller. An index out of range leaves null in *pp.
    return *pp ? S_OK : E_INVALIDARG;
}

// Looks among the direct members first and then asks a nested group, which searches in the same
// way, so the lookup can go down several levels. A miss is S_FALSE, a success code, so callers
// must compare with S_OK or test *pp.
HRESULT MemberList::GetById(LONG_PTR ownId, LONG_PTR id, IDrawing** pp) const
{
    if (!pp)
        return E_INVALIDARG;
    if ((*pp = members.GetById(id)))
        return S_OK;
    for (LONG i = 0; i < members.Count(); ++i) {
        IDrawing* m = members.GetAt(i);
        LONG_PTR type = -1, mid = 0;
        m->GetType(&type);
        m->GetId(&mid);
        // Type 0 is what CGroup::GetType reports. Leaving out ownId keeps a group from searching
        // itself without end.
        if (type == 0 && mid != ownId) {
            IDrawingGroup* group = nullptr;
            HRESULT hr = m->QueryInterface(qvcom::uuid_of<IDrawingGroup>(), reinterpret_cast<void**>(&group));
            m->Release();
            if (FAILED(hr))
                return S_FALSE;
            hr = group->GetById(id, pp);
            group->Release();
            return hr;
        }
        m->Release();
    }
    return S_FALSE;
}

HRESULT MemberList::Remove(INT pos)
{
    // This extra reference keeps the drawing alive through SetContainer and the removal, which
    // drops the collection's own reference.
    IDrawing* m = members.GetAt(pos);
    if (!m)
        return E_INVALIDARG;
    m->SetContainer(nullptr);
    members.Remove(m);
    m->Release();
    return S_OK;
}

HRESULT MemberList::RemoveById(LONG_PTR id, IDrawing** pp)
{
    if (pp)
        *pp = nullptr;
    IDrawing* m = members.GetById(id);
    if (!m)
        return E_INVALIDARG;
    m->SetContainer(nullptr);
    members.Remove(m);
    // The reference from GetById either goes to the caller, who can then put the drawing
    // elsewhere, or is given up here.
    if (pp)
        *pp = m;
    else
        m->Release();
    return S_OK;
}

HRESULT MemberList::GetZorder(LONG_PTR id, INT* pos) const
{
    if (!pos)
        return E_INVALIDARG;
    *pos = INT(members.IndexOfId(id));
    return *pos < 0 ? S_FALSE : S_OK;
}

HRESULT MemberList::PutZorder(LONG_PTR id, INT pos)
{
    const LONG c = members.IndexOfId(id);
    if (c < 0 || pos == 0)
        return S_OK;
    const LONG n = members.Count();
    // Move clamps the target, so one down from the bottom (c = 0, target -1) stays at 0 and one up
    // from the top stays at the top.
    const LONG target = pos <= -2 ? 0 : pos == -1 ? c - 1 : pos == 1 ? c + 1 : n - 1;
    members.Move(c, target);
    return S_OK;
}

// ---- group ----

CGroup::~CGroup() = default;

HRESULT CGroup::InternalQueryInterface(REFIID iid, void** pp)
{
    // IUnknown is answered through the IDrawing base, because the class inherits it several times
    // and COM identity needs one fixed pointer.
    if (iid == IID_IUnknown || iid == qvcom::uuid_of<IDrawing>())
        return Answer<IDrawing>(this, pp);
    if (iid == qvcom::uuid_of<IDrawingGroup>())
        return Answer<IDrawingGroup>(this, pp);
    if (iid == qvcom::uuid_of<IQVAttrSupport>())
        return Answer<IQVAttrSupport>(this, pp);
    if (iid == qvcom::uuid_of<ISpecifyPropertyPages>())
        return Answer<ISpecifyPropertyPages>(this, pp);
    if (iid == qvcom::uuid_of<I_attributes_management>())
        return Answer<I_attributes_management>(this, pp);
    return E_NOINTERFACE;
}

HRESULT CGroup::FinalConstruct()
{
    HRESULT hr = DrawingImpl::FinalConstruct();
    m_flipX = m_flipY = 0;
    // The inverted infinite box stands for "no members": the first point added to such a box
    // becomes both its min and its max.
    m_natural = {kInf, kInf, -kInf, -kInf};
    return hr;
}

void CGroup::FinalRelease()
{
    // Members can outlive the group if others hold them, so each is told that its container is
    // gone before the list lets go of it.
    for (LONG i = 0; i < m_list.members.Count(); ++i) {
        IDrawing* m = m_list.members.GetAt(i);
        m->SetContainer(nullptr);
        m->Release();
    }
    m_list.members.Clear();
    DrawingImpl::FinalRelease();
}

// Recomputes the union of the member boxes on each call and keeps it in m_natural, so callers may
// also call it just to refresh that field. Without members the box stays as bbox_reset leaves it.
_tagAARect_i CGroup::GetLocalBox()
{
    qvo::shapes::frect r;
    qvo::shapes::bbox_reset(r);
    for (LONG i = 0; i < m_list.members.Count(); ++i) {
        IDrawing* m = m_list.members.GetAt(i);
        _tagAARect_i b{};
        _tagMatrix_i t = Identity();
        m->GetBox(&b);
        m->GetTransform(&t);
        m->Release();
        // Member boxes are stored unrotated. A member nearer to a quarter turn counts with width
        // and height exchanged; at other angles, such as 30 degrees, its box is taken as it is.
        if (QuarterTurn(AngleOf(t)))
            b = Turned(b);
        // Both corners go in as points, so a flipped member with reversed edges still extends the
        // union properly.
        qvo::shapes::bbox_add_point(r, {b.Xmin, b.Ymin});
        qvo::shapes::bbox_add_point(r, {b.Xmax, b.Ymax});
    }
    m_natural = {r.x0, r.y0, r.x1, r.y1};
    return m_natural;
}

HRESULT CGroup::DrawMembers(IGraphics* g, bool tool)
{
    if (!g)
        return E_INVALIDARG;
    BeginDraw(g);
    // Index 0 is the bottom, so later members paint over earlier ones. The pops have to wait for
    // the last member, since all of them draw under the group's transform and attributes.
    for (LONG i = 0; i < m_list.members.Count(); ++i) {
        IDrawing* m = m_list.members.GetAt(i);
        tool ? m->ToolDraw(g) : m->Draw(g);
        m->Release();
    }
    g->PopAttributes();
    g->PopTransform();
    return S_OK;
}

STDMETHODIMP CGroup::GetNaturalInterface(IUnknown** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = static_cast<IDrawingGroup*>(this);
    (*pp)->AddRef();
    return S_OK;
}

STDMETHODIMP CGroup::GetType(LONG_PTR* pType)
{
    if (!pType)
        return E_INVALIDARG;
    *pType = 0;
    return S_OK;
}

STDMETHODIMP CGroup::ModifyTransform(_tagMatrix_i* m, LONG)
{
    if (!m)
        return E_INVALIDARG;
    ModifyAboutCentre(*m);
    UpdateAbsolute();
    return S_OK;
}

// Flips are reported by reversed edges, the form SetBox also reads. GetTextBoundingBox leaves the
// edges in order.
STDMETHODIMP CGroup::GetBox(_tagAARect_i* box)
{
    if (!box)
        return E_INVALIDARG;
    *box = GetLocalBox();
    if (m_flipX)
        std::swap(box->Xmin, box->Xmax);
    if (m_flipY)
        std::swap(box->Ymin, box->Ymax);
    return S_OK;
}

STDMETHODIMP CGroup::GetTextBoundingBox(_tagAARect_i* box)
{
    if (!box)
        return E_INVALIDARG;
    *box = GetLocalBox();
    return S_OK;
}

// Keeps the linear part of m_m but rebuilds its translation, so that the group turns about the
// centre of its present box. The box must be final before this runs.
void CGroup::Recentre()
{
    const _tagAARect_i b = GetLocalBox();
    // The box of an empty group is not finite, and its centre would put NaN into the matrix.
    if (!std::isfinite(b.Xmin) || !std::isfinite(b.Xmax))
        return;
    const float cx = (b.Xmin + b.Xmax) / 2, cy = (b.Ymin + b.Ymax) / 2;
    _tagMatrix_i l = m_m;
    qvo::shapes::matrix_clear_translation(l);
    m_m = Product(Product(Translation(-cx, -cy), l), Translation(cx, cy));
}

// Resizes, moves or flips the group by giving each member a new box; the members' turns are taken
// into account by snapping them to the nearest quarter.
STDMETHODIMP CGroup::SetBox(_tagAARect_i* r)
{
    if (!r)
        return E_INVALIDARG;
    _tagAARect_i old = GetLocalBox();
    // Leaves before the flips change, as there is nothing to scale.
    if (m_list.members.Count() == 0)
        return S_OK;
    const BYTE oldX = m_flipX, oldY = m_flipY;
    m_flipX = r->Xmax < r->Xmin;
    m_flipY = r->Ymax < r->Ymin;
    // The old box gets the edge order of its earlier flips, so the scale turns negative only on an
    // axis whose flip changes now. Flipped before and after gives a positive scale.
    if (oldX)
        std::swap(old.Xmin, old.Xmax);
    if (oldY)
        std::swap(old.Ymin, old.Ymax);
    const _tagMatrix_i M = BoxToBox(old, *r);
    const bool mirrorX = M.M[0][0] < 0, mirrorY = M.M[1][1] < 0;
    for (LONG i = 0; i < m_list.members.Count(); ++i) {
        IDrawing* m = m_list.members.GetAt(i);
        _tagAARect_i b{};
        _tagMatrix_i t = Identity();
        m->GetBox(&b);
        m->GetTransform(&t);
        const float a = AngleOf(t);
        float r00 = 1, r01 = 0, r10 = 0, r11 = 1;
        bool quarter = false;
        if (Inside(a, 225, 315) || Inside(a, -135, -45)) {
            r00 = 0, r01 = 1, r10 = -1, r11 = 0, quarter = true;
        } else if (Inside(a, -315, -225) || Inside(a, 45, 135)) {
            r00 = 0, r01 = -1, r10 = 1, r11 = 0, quarter = true;
        } else if (Inside(a, 135, 225) || Inside(a, -225, -135)) {
            r00 = -1, r11 = -1;
        }
        // Undoes nothing yet: it lays the member's corners out along the group's axes. Turned by
        // 90 degrees, {0, 0, 100, 20} becomes {40, 60, 60, -40}; doubling x about 0 gives {80, 60,
        // 120, -40}, and the turn back gives {50, -10, 150, 30}. Doubling the group's width has
        // doubled the member's own height.
        b = TurnAbout(b, r00, r01, r10, r11);
        Map(b.Xmin, b.Ymin, M);
        Map(b.Xmax, b.Ymax, M);
        // Mirroring one axis will reverse the member's rotation below, and +90 and -90 lie half a
        // turn apart. Exchanging both pairs of edges is that half turn.
        if (quarter && (mirrorX != mirrorY)) {
            std::swap(b.Xmin, b.Xmax);
            std::swap(b.Ymin, b.Ymax);
        }
        // The negated off-diagonal terms make this the inverse of the first turn, now about the
        // centre of the mapped box.
        b = TurnAbout(b, r00, -r01, -r10, r11);
        m->SetBox(&b);
        m->Release();
    }
    // A mirror in one axis reverses the sense of rotation, so 30 degrees becomes -30. Mirroring
    // both axes equals a half turn and keeps the sense. This pass follows SetBox because it turns
    // each member about its new centre.
    if ((oldX != m_flipX) != (oldY != m_flipY)) {
        for (LONG i = 0; i < m_list.members.Count(); ++i) {
            IDrawing* m = m_list.members.GetAt(i);
            _tagMatrix_i t = Identity();
            _tagAARect_i b{};
            m->GetTransform(&t);
            m->GetBox(&b);
            qvo::shapes::matrix_clear_translation(t);
            t.M[0][1] = -t.M[0][1];
            t.M[1][0] = -t.M[1][0];
            const float cx = (b.Xmin + b.Xmax) / 2, cy = (b.Ymin + b.Ymax) / 2;
            _tagMatrix_i n = Product(Product(Translation(-cx, -cy), t), Translation(cx, cy));
            m->SetTransform(&n);
            m->Release();
        }
    }
    Recentre();
    return S_OK;
}

// Members live in the group's inner space, so the point goes through the inverse of m_m first. The
// search runs from the top down and stops at the first hit, matching what is seen. A miss is S_OK
// with a result of 0.
STDMETHODIMP CGroup::QueryHitPoint(_tagPoint_i* Pt, float fCloseHint, ULONG* pHitResult)
{
    if (!Pt || !pHitResult)
        return E_INVALIDARG;
    _tagMatrix_i inverse;
    qvo::shapes::matrix_invert(m_m, inverse);
    _tagPoint_i p = *Pt;
    Map(p.x, p.y, inverse);
    *pHitResult = 0;
    for (LONG i = m_list.members.Count() - 1; i >= 0 && !*pHitResult; --i) {
        IDrawing* m = m_list.members.GetAt(i);
        m->QueryHitPoint(&p, fCloseHint, pHitResult);
        m->Release();
    }
    return S_OK;
}

STDMETHODIMP CGroup::DoAttributeSet(DWORD dwFlags, IAttributeSet** ppSet)
{
    // Only the low byte selects the operation. Codes 1 and 8 show the sink the group's own set;
    // code 2 builds a separate copy, lets the sink change it and hands it to the caller.
    switch (dwFlags & 0xFF) {
    case 1:
    case 8:
        if (m_sink)
            m_sink->OnAttributesOperation(dwFlags & 0xFF, m_attributes);
        return S_OK;
    case 2: {
        if (!ppSet)
            return E_INVALIDARG;
        *ppSet = nullptr;
        IAttributeSet* set = nullptr;
        HRESULT hr = NewAttributeSet(&set);
        if (FAILED(hr))
            return hr;
        set->Combine(m_attributes, 0);
        IAttributeSet* parent = nullptr;
        m_attributes->GetParentSet(&parent);
        set->SetParentSet(parent);
        if (m_sink)
            m_sink->OnAttributesOperation(2, set);
        *ppSet = set;
        return S_OK;
    }
    default:
        return S_OK;
    }
}

STDMETHODIMP CGroup::get_ShapeType(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = 203;
    return S_OK;
}

// Copies the group's own box, transforms and attributes; the copy starts without members.
STDMETHODIMP CGroup::Clone(IDrawing** ppNew)
{
    if (!ppNew)
        return E_INVALIDARG;
    *ppNew = nullptr;
    ComObject<CGroup>* copy = nullptr;
    HRESULT hr = NewObject<CGroup>(&copy);
    if (FAILED(hr))
        return hr;
    copy->m_natural = m_natural;
    copy->m_m = m_m;
    copy->m_abs = m_abs;
    copy->m_base = m_base;
    copy->m_attributes->Combine(m_attributes, 0);
    IAttributeSet* parent = nullptr;
    m_attributes->GetParentSet(&parent);
    copy->m_attributes->SetParentSet(parent);
    hr = copy->QueryInterface(qvcom::uuid_of<IDrawing>(), reinterpret_cast<void**>(ppNew));
    // The caller's reference comes from QueryInterface, so the creating one is dropped here. If
    // the query failed, this also frees the copy.
    copy->Release();
    return hr;
}

// The high word of code picks the direction: 1 reads a clone of the bottom member's attributes, 2
// passes the call on to the members. Nested groups answer the same interface and pass it further
// down.
STDMETHODIMP CGroup::ManageAttributes(DWORD code, LONG_PTR a, LONG_PTR b, IAttributeSet* pIn, IAttributeSet** ppOut)
{
    switch (code >> 16) {
    case 1: {
        if (!ppOut)
            return E_INVALIDARG;
        IDrawing* bottom = m_list.members.GetAt(0);
        if (!bottom)
            return E_FAIL;
        IAttributeSet* set = nullptr;
        bottom->GetAttributes(&set);
        bottom->Release();
        if (!set)
            return E_FAIL;
        HRESULT hr = set->Clone(ppOut);
        set->Release();
        return hr;
    }
    case 2:
        if (!pIn)
            return E_INVALIDARG;
        if (m_list.members.Count() == 0)
            return E_FAIL;
        for (LONG i = 0; i < m_list.members.Count(); ++i) {
            IDrawing* m = m_list.members.GetAt(i);
            I_attributes_management* am = nullptr;
            // Members without this interface are skipped, and a member's result does not stop the
            // others.
            if (SUCCEEDED(m->QueryInterface(qvcom::uuid_of<I_attributes_management>(), reinterpret_cast<void**>(&am)))) {
                am->ManageAttributes(code, a, b, pIn, ppOut);
                am->Release();
            }
            m->Release();
        }
        return S_OK;
    default:
        return E_NOTIMPL;
    }
}

STDMETHODIMP CGroup::Add(IDrawing* pDrawing, INT nPos)
{
    HRESULT hr = m_list.Add(pDrawing, nPos, static_cast<IDrawingContainer*>(this));
    // Called for its side effect, refreshing m_natural for the changed membership.
    GetLocalBox();
    return hr;
}

STDMETHODIMP CGroup::Remove(INT nPos)
{
    HRESULT hr = m_list.Remove(nPos);
    GetLocalBox();
    return hr;
}

STDMETHODIMP CGroup::RemoveById(LONG_PTR Id, IDrawing** ppDrawing)
{
    HRESULT hr = m_list.RemoveById(Id, ppDrawing);
    GetLocalBox();
    return hr;
}

STDMETHODIMP CGroup::Count(INT* pCount)
{
    if (!pCount)
        return E_INVALIDARG;
    *pCount = INT(m_list.members.Count());
    return S_OK;
}

// Hands the group's transform to the members in two steps: each centre moves as T says, then the
// linear part goes to the member's own transform.
STDMETHODIMP CGroup::MergeTransform()
{
    GetLocalBox();
    const _tagMatrix_i T = m_m;
    _tagMatrix_i L = m_m;
    qvo::shapes::matrix_clear_translation(L);
    for (LONG i = 0; i < m_list.members.Count(); ++i) {
        IDrawing* m = m_list.members.GetAt(i);
        _tagAARect_i b{};
        m->GetBox(&b);
        const float cx = (b.Xmin + b.Xmax) / 2, cy = (b.Ymin + b.Ymax) / 2;
        qvo::shapes::fpoint c{cx, cy}, moved;
        qvo::shapes::matrix_transform_point_affine(c, T, moved);
        const float dx = moved.x - cx, dy = moved.y - cy;
        // Only shifts the box. With T scaling by 2, {0, 0, 20, 10} has its centre moved from (10,
        // 5) to (20, 10) and becomes {10, 5, 30, 15}, still 20 by 10; the scaling itself is left
        // to L.
        _tagAARect_i nb{b.Xmin + dx, b.Ymin + dy, b.Xmax + dx, b.Ymax + dy};
        m->SetBox(&nb);
        m->ModifyTransform(&L, 0);
        m->Release();
    }
    m_flipX = m_flipY = 0;
    Recentre();
    return S_OK;
}

STDMETHODIMP CGroup::GetContainerType(LONG* pType)
{
    if (!pType)
        return E_INVALIDARG;
    *pType = 1;
    return S_OK;
}

// The question climbs from container to container; a group outside one has nobody to ask.
STDMETHODIMP CGroup::GetEnvironment(IUnknown** ppEnv)
{
    if (!m_container)
        return E_FAIL;
    return m_container->GetEnvironment(ppEnv);
}

STDMETHODIMP CGroup::GetPages(CAUUID* pPages)
{
    if (!pPages)
        return E_POINTER;
    // An empty list with a null array leaves the caller nothing to free.
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    return S_OK;
}

} // namespace qvdraw
