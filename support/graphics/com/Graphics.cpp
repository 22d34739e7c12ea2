// The graphics object: collects paths under a transform and renders them with their attribute
// sets onto a DC (cairo) or into a metafile (GDI records).
#include "support/graphics/com/Classes.h"

#include "platform/com/ComImpl.h"
#include "platform/gdi/Gdi.h"
#include "support/graphics/pool/ImageStore.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace qvgfx {

namespace {

constexpr double kScreenDpi = 96.0;

// The ids of an attribute set, taken when the enumerator is made.
class EnumAttributes final : public qvcom::ComImpl<IEnumAttributes> {
public:
    // The ids are copied in, so attributes set or removed during an enumeration neither disturb it
    // nor show up in it.
    explicit EnumAttributes(std::vector<LONG> ids, size_t pos = 0) : m_ids(std::move(ids)), m_pos(pos) {}
    STDMETHODIMP Next(ULONG celt, LONG* rgIds, ULONG* pcFetched) override
    {
        if (!rgIds)
            return E_POINTER;
        ULONG n = 0;
        while (n < celt && m_pos < m_ids.size())
            rgIds[n++] = m_ids[m_pos++];
        if (pcFetched)
            *pcFetched = n;
        // S_OK means that the full count was delivered. With three ids, Next(2) gives two and
        // S_OK, the next Next(2) gives one and S_FALSE. A request for none returns S_FALSE too.
        return n == celt && n > 0 ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG celt) override
    {
        if (m_pos >= m_ids.size())
            return S_FALSE;
        size_t left = m_ids.size() - m_pos;
        // Clamped to the end: at position 2 of 3, Skip(5) moves to 3 and returns S_FALSE.
        m_pos += std::min<size_t>(celt, left);
        return celt <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumAttributes**) override { return E_NOTIMPL; }

private:
    std::vector<LONG> m_ids;
    size_t m_pos;
};

// Every id another set holds itself, through its enumerator; false when it has none.
bool IdsOf(IAttributeSet* set, std::vector<LONG>& ids)
{
    // False means that the set cannot be enumerated, while an empty set gives true and no ids.
    // Combine depends on the difference, because an empty set is a valid operand.
    IUnknown* unk = nullptr;
    if (!set || FAILED(set->_NewEnum(&unk)) || !unk)
        return false;
    IEnumAttributes* e = nullptr;
    HRESULT hr = unk->QueryInterface(IID_IEnumAttributes, reinterpret_cast<void**>(&e));
    // The queried interface holds its own reference, so this one is released before the result is
    // even looked at.
    unk->Release();
    if (FAILED(hr) || !e)
        return false;
    LONG id = 0;
    ULONG got = 0;
    while (e->Next(1, &id, &got) == S_OK && got == 1)
        ids.push_back(id);
    e->Release();
    return true;
}

} // namespace

void CGraphics::FinalRelease()
{
    // A recording that nobody collected is thrown away with the object.
    endRecording();
    // Deletes just the information contexts that GetDC made itself; entries with a save level
    // stand for DCs that this list does not own.
    for (auto it = m_handed.rbegin(); it != m_handed.rend(); ++it)
        if (!it->saved)
            DeleteDC(it->dc);
    m_handed.clear();
}

// ---- transform ----

STDMETHODIMP CGraphics::PushTransform()
{
    m_transformStack.push_back(m_state);
    return S_OK;
}

STDMETHODIMP CGraphics::PopTransform()
{
    if (m_transformStack.empty())
        return S_FALSE;
    m_state = m_transformStack.back();
    m_transformStack.pop_back();
    return S_OK;
}

STDMETHODIMP CGraphics::GetTransform(_tagMatrix_i* pMatrix)
{
    if (!pMatrix)
        return E_POINTER;
    *pMatrix = m_state.transform.toMatrix();
    return S_OK;
}

STDMETHODIMP CGraphics::ModifyTransform(const _tagMatrix_i* pMatrix, LONG bLR)
{
    if (!pMatrix)
        return E_POINTER;
    // Checked before anything changes, so a refused matrix leaves transform and mirror state as
    // they were.
    Affine m = Affine::fromMatrix(*pMatrix);
    if (!m.finite())
        return E_INVALIDARG;
    // The third column carries the caller's mirror state, never a perspective.
    if (pMatrix->M[0][2] < 0)
        m_state.mirror ^= 1;
    // Toggled and not set, so a second mirroring on the same axis cancels the first.
    if (pMatrix->M[1][2] < 0)
        m_state.mirror ^= 2;
    // With bLR the new matrix acts on the coordinates before the current transform, otherwise
    // after it. For a current shift by 10 and a new scale by 2, x = 1 becomes 12 with bLR and 22
    // without.
    m_state.transform = bLR ? Affine::then(m, m_state.transform) : Affine::then(m_state.transform, m);
    return S_OK;
}

STDMETHODIMP CGraphics::LoadIdentity()
{
    m_state = TransformState{};
    return S_OK;
}

// ---- attributes ----

STDMETHODIMP CGraphics::PushAttributes()
{
    m_attributeStack.push_back(m_set);
    return S_OK;
}

STDMETHODIMP CGraphics::PopAttributes()
{
    if (m_attributeStack.empty())
        return S_FALSE;
    m_set = m_attributeStack.back();
    m_attributeStack.pop_back();
    return S_OK;
}

STDMETHODIMP CGraphics::SetAttributes(IAttributeSet* pSet)
{
    // The set is referenced, not copied, so changes the host makes to it later still affect the
    // drawing. Null leaves the object's own attributes.
    m_set = pSet;
    return S_OK;
}

// ---- paths ----

STDMETHODIMP CGraphics::ClearPath()
{
    m_paths.clear();
    m_pathOpen = false;
    m_subpathOpen = false;
    return S_OK;
}

STDMETHODIMP CGraphics::AddPath(IAttributeSet* pSet)
{
    // Subpaths sent before any AddPath take the set that follows them (text art sends its set
    // after its subpaths); otherwise AddPath starts a path for the subpaths that follow.
    if (m_pathOpen && !m_paths.empty() && !m_paths.back().fromAddPath && !m_paths.back().subpaths.empty()) {
        // For CreateSubpath, AddPath(A), CreateSubpath, the first outline gets A and its path ends
        // here; the second outline then starts a new path and does not join A's.
        GPath& p = m_paths.back();
        p.set = pSet ? pSet : m_set.p;
        p.fromAddPath = true;
        m_pathOpen = false;
        m_subpathOpen = false;
        return S_OK;
    }
    // For AddPath(A), CreateSubpath, AddPath(B), CreateSubpath, each call starts a path of its
    // own. A path that never gets a subpath stays empty and Draw passes over it.
    GPath p;
    p.set = pSet ? pSet : m_set.p;
    p.fromAddPath = true;
    m_paths.push_back(std::move(p));
    m_pathOpen = true;
    m_subpathOpen = false;
    return S_OK;
}

STDMETHODIMP CGraphics::CreateSubpath(float x, float y)
{
    // Outlines sent with no AddPath before them gather in one path, which is drawn with the set
    // current at Draw unless an AddPath follows.
    if (!m_pathOpen) {
        m_paths.emplace_back();
        m_pathOpen = true;
    }
    Subpath s;
    s.x = x;
    s.y = y;
    m_paths.back().subpaths.push_back(std::move(s));
    m_subpathOpen = true;
    return S_OK;
}

Subpath* CGraphics::openSubpath()
{
    // The flag alone decides for valid calls; the two emptiness checks keep back() from being
    // called on an empty vector.
    if (!m_subpathOpen || m_paths.empty() || m_paths.back().subpaths.empty())
        return nullptr;
    return &m_paths.back().subpaths.back();
}

STDMETHODIMP CGraphics::PutLineSegment(float x, float y, LONG flags)
{
    Subpath* s = openSubpath();
    if (!s)
        return E_UNEXPECTED;
    Segment g;
    g.x = x;
    g.y = y;
    // Just bit 0 counts: it marks the segment as an edge, and other bits are ignored.
    g.edge = (flags & 1) != 0;
    s->segments.push_back(g);
    return S_OK;
}

STDMETHODIMP CGraphics::PutBezierSegment(float x, float y, float xc1, float yc1, float xc2, float yc2, LONG flags)
{
    Subpath* s = openSubpath();
    if (!s)
        return E_UNEXPECTED;
    Segment g;
    g.bezier = true;
    g.x = x;
    g.y = y;
    g.c1x = xc1;
    g.c1y = yc1;
    g.c2x = xc2;
    g.c2y = yc2;
    g.edge = (flags & 1) != 0;
    s->segments.push_back(g);
    return S_OK;
}

STDMETHODIMP CGraphics::CloseSubpath()
{
    Subpath* s = openSubpath();
    if (!s)
        return E_UNEXPECTED;
    s->closed = true;
    // Further segments are refused until the next CreateSubpath.
    m_subpathOpen = false;
    return S_OK;
}

// ---- drawing ----

std::optional<LONG_PTR> CGraphics::lookup(IAttributeSet* set, LONG id) const
{
    // The order decides which value wins: the path's set with its parents, then this object's own
    // values, then the own parent chain. If the set is this object itself, the first step is left
    // out, since the two others give the same answer.
    LONG_PTR v = -1;
    if (set && set != static_cast<const IAttributeSet*>(this) && set->GetAttribute2(id, &v) == S_OK)
        return v;
    auto it = m_own.find(id);
    if (it != m_own.end())
        return it->second;
    if (m_ownParent && m_ownParent->GetAttribute2(id, &v) == S_OK)
        return v;
    return std::nullopt;
}

RenderContext CGraphics::context(const Affine& toTarget) const
{
    RenderContext ctx;
    ctx.toTarget = toTarget;
    // The unit is the caller's logical units a point, so what is measured in points follows the
    // viewport onto any device (screen, printer) as the drawing does.
    const double vscale = m_viewport.scale();
    ctx.logicalPerPoint = m_units > 0 ? m_units : 1.0;
    ctx.targetPerPoint = ctx.logicalPerPoint * (m_hasViewport ? vscale : 1.0);
    ctx.logicalToTarget = m_viewport;
    // An id the store does not know gives null. The requested size is used for metafiles, which
    // are rastered at w by h; other pictures come in their own size.
    ctx.picture = [](LONG id, int w, int h) -> std::shared_ptr<const Raster> {
        std::shared_ptr<const Picture> p = ImageStore::instance().picture(id);
        // A raster resampled to the device's pixels first would be scaled twice, and on a
        // printer fill every page with a picture of thousands of pixels a side.
        return p ? (p->isMetafile() ? p->raster(w, h) : p->raster()) : nullptr;
    };
    ctx.metafile = [](LONG id) -> std::shared_ptr<const Picture> {
        std::shared_ptr<const Picture> p = ImageStore::instance().picture(id);
        return p && p->isMetafile() ? p : nullptr;
    };
    ctx.jpeg = [](LONG id) -> std::shared_ptr<const Picture> {
        std::shared_ptr<const Picture> p = ImageStore::instance().picture(id);
        return p && p->type() == QVIMAGE_JPEG ? p : nullptr;
    };
    // On false, w and h are left untouched, so the result has to be checked before they are used.
    // pictureDpi works the same way.
    ctx.pictureSize = [](LONG id, int& w, int& h) {
        std::shared_ptr<const Picture> p = ImageStore::instance().picture(id);
        if (!p)
            return false;
        w = p->width();
        h = p->height();
        return true;
    };
    ctx.pictureDpi = [](LONG id, double& x, double& y) {
        std::shared_ptr<const Picture> p = ImageStore::instance().picture(id);
        if (!p)
            return false;
        x = p->dpiX();
        y = p->dpiY();
        return true;
    };
    return ctx;
}

HDC CGraphics::target()
{
    if (!m_recording)
        return m_hdc;
    // Made on first use and not in SetHDC, so a host may still set the viewport after it has
    // started the recording. Once the DC exists, a new viewport no longer changes the frame.
    if (!m_recordDc) {
        // The picture frame is the viewport's device rectangle at the screen's resolution.
        RECT frame{};
        const RECT* pframe = nullptr;
        // A device box without width or height gives no frame, and GDI then takes the bounds of
        // what is drawn.
        if (m_hasViewport && m_device[2] != m_device[0] && m_device[3] != m_device[1]) {
            // The frame is in hundredths of a millimetre: 960 pixels become 960 * 2540 / 96 =
            // 25400, or 254 mm.
            auto hm = [](double px) { return LONG(std::lround(px * 2540.0 / kScreenDpi)); };
            // Minimum and maximum put the frame in order when the viewport is flipped.
            frame = RECT{hm(std::min(m_device[0], m_device[2])), hm(std::min(m_device[1], m_device[3])),
                         hm(std::max(m_device[0], m_device[2])), hm(std::max(m_device[1], m_device[3]))};
            pframe = &frame;
        }
        m_recordDc = CreateEnhMetaFileW(nullptr, nullptr, pframe, nullptr);
    }
    return m_recordDc;
}

void CGraphics::endRecording()
{
    if (m_recordDc) {
        // Closing the DC is what yields the metafile handle, and that handle has to be deleted
        // separately. To keep a recording, the host must collect it with GetDC before it calls
        // SetHDC again.
        if (HENHMETAFILE emf = CloseEnhMetaFile(m_recordDc))
            DeleteEnhMetaFile(emf);
    }
    m_recordDc = nullptr;
    m_recording = false;
}

STDMETHODIMP CGraphics::Draw()
{
    // Read from the object's own values alone, so neither a path's set nor a parent can switch
    // drawing off. It comes before target(), so measuring does not create a recording DC.
    auto measuring = m_own.find(QVGRAPHICS_ATTR_MEASURING);
    if (measuring != m_own.end() && measuring->second == 1)
        return S_OK;
    HDC dc = target();
    if (!dc)
        return S_FALSE;
    DcCanvas canvas(dc);
    // Points go through the current transform first and the viewport second. The transform is the
    // one at drawing time and applies to all the paths, whatever it was when they were added.
    Affine toTarget = Affine::then(m_state.transform, m_viewport);
    RenderContext ctx = context(toTarget);
    bool anyPath = false;
    for (const GPath& p : m_paths) {
        if (p.subpaths.empty())
            continue;
        anyPath = true;
        IAttributeSet* set = p.fromAddPath ? p.set.p : m_set.p;
        // The style is read afresh for each path at each Draw, so attribute changes made after the
        // outline was built still count.
        ShapeStyle style = ReadStyle([&](LONG id) { return lookup(set, id); }, m_scheme);
        RenderPath(canvas, p.subpaths, style, ctx);
    }
    if (!anyPath) {
        // No outline: a background shape paints the page ground over the whole viewport.
        ShapeStyle style = ReadStyle([&](LONG id) { return lookup(m_set.p, id); }, m_scheme);
        if (style.background && m_hasViewport) {
            // The viewport alone, without the current transform: the box is already in logical
            // units, and a moved or rotated shape must not take the page ground along.
            RenderContext ground = context(m_viewport);
            RenderBackground(canvas, m_logical[0], m_logical[1], m_logical[2], m_logical[3], style, ground);
        }
    }
    return S_OK;
}

STDMETHODIMP CGraphics::ToolDraw()
{
    auto measuring = m_own.find(QVGRAPHICS_ATTR_MEASURING);
    if (measuring != m_own.end() && measuring->second == 1)
        return S_OK;
    HDC dc = target();
    if (!dc)
        return S_FALSE;
    DcCanvas canvas(dc);
    RenderContext ctx = context(Affine::then(m_state.transform, m_viewport));
    // No style is read here: the feedback is made from outline and context, and with no outline
    // nothing stands in for it.
    for (const GPath& p : m_paths)
        RenderFeedback(canvas, p.subpaths, ctx);
    return S_OK;
}

// ---- target and viewport ----

STDMETHODIMP CGraphics::SetHDC(HDC hdc)
{
    // Comes first for a real DC, for null and for a new recording alike, so there is never more
    // than one recording.
    endRecording();
    if (hdc == QVGRAPHICS_RECORD_HDC) {
        m_hdc = nullptr;
        m_recording = true;
        return S_OK;
    }
    m_hdc = hdc;
    return S_OK;
}

STDMETHODIMP CGraphics::SetupViewportEx(const RECT* prcDevice, const _tagAARect_i* prcLogical)
{
    if (!prcDevice || !prcLogical)
        return E_POINTER;
    _tagAARect_i device{float(prcDevice->left), float(prcDevice->top), float(prcDevice->right),
                        float(prcDevice->bottom)};
    // With units 0 the logical units count as points.
    HRESULT hr = SetupViewportExU(&device, prcLogical, 0.0f);
    return hr;
}

STDMETHODIMP CGraphics::SetupViewportExU(const _tagAARect_i* prcDevice, const _tagAARect_i* prcLogical, float units)
{
    if (!prcDevice || !prcLogical)
        return E_POINTER;
    double d[4] = {prcDevice->Xmin, prcDevice->Ymin, prcDevice->Xmax, prcDevice->Ymax};
    double l[4] = {prcLogical->Xmin, prcLogical->Ymin, prcLogical->Xmax, prcLogical->Ymax};
    // Both boxes are checked before either is stored, so a failed call keeps the previous viewport
    // whole.
    for (double v : d)
        if (!std::isfinite(v))
            return E_INVALIDARG;
    for (double v : l)
        if (!std::isfinite(v))
            return E_INVALIDARG;
    std::copy(d, d + 4, m_device);
    std::copy(l, l + 4, m_logical);
    // A degenerate logical box collapses the drawing on that axis.
    m_viewport = Affine::boxToBox(l[0], l[1], l[2], l[3], d[0], d[1], d[2], d[3]);
    // Zero, negative and non-finite values all end up as 0, which the context reads as one logical
    // unit a point.
    m_units = std::isfinite(units) && units > 0 ? units : 0;
    m_hasViewport = true;
    return S_OK;
}

STDMETHODIMP CGraphics::GetViewportScale(_tagMatrix_i* pMatrix)
{
    if (!pMatrix)
        return E_POINTER;
    *pMatrix = m_viewport.toMatrix();
    return S_OK;
}

STDMETHODIMP CGraphics::GetDC(DWORD flags, HDC* phdc)
{
    if (!phdc)
        return E_POINTER;
    *phdc = nullptr;
    if (flags & QVGDC_METAFILE) {
        // Ends the recording and hands its metafile over (the caller deletes it).
        if (!m_recording)
            return E_FAIL;
        // Creates the DC if nothing was drawn yet, so an empty recording still gives a valid,
        // empty metafile.
        HDC rec = target();
        // Cleared before the close, so that endRecording cannot close the same DC again. From here
        // on there is no target until the next SetHDC.
        m_recordDc = nullptr;
        m_recording = false;
        HENHMETAFILE emf = rec ? CloseEnhMetaFile(rec) : nullptr;
        if (!emf)
            return E_FAIL;
        *phdc = reinterpret_cast<HDC>(emf);
        return S_OK;
    }
    HDC dc = target();
    if (!dc) {
        if (!(flags & QVGDC_REFERENCE))
            return E_FAIL;
        // Nothing to draw on: a screen information context serves as reference.
        dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
        if (!dc)
            return E_FAIL;
        // Level 0 tells ReleaseDC and FinalRelease to delete this context.
        m_handed.push_back(HandedDc{dc, 0});
        *phdc = dc;
        return S_OK;
    }
    // The save comes before the transform is changed, so that ReleaseDC can undo whatever is done
    // here and by the caller.
    int saved = SaveDC(dc);
    if (!saved)
        return E_FAIL;
    if (!(flags & QVGDC_REFERENCE)) {
        // Drawing units: the current transform and the viewport before the DC's own mapping.
        Affine m = Affine::then(m_state.transform, m_viewport);
        // GDI accepts a world transform only in the advanced graphics mode. A reference DC skips
        // this step and keeps its own mapping.
        SetGraphicsMode(dc, GM_ADVANCED);
        XFORM x{float(m.a), float(m.b), float(m.c), float(m.d), float(m.e), float(m.f)};
        ModifyWorldTransform(dc, &x, MWT_LEFTMULTIPLY);
    }
    m_handed.push_back(HandedDc{dc, saved});
    *phdc = dc;
    return S_OK;
}

STDMETHODIMP CGraphics::ReleaseDC(HDC hdc)
{
    // Searched from the end, so that when one DC was handed out twice, the latest save is undone
    // first.
    for (auto it = m_handed.rbegin(); it != m_handed.rend(); ++it) {
        if (it->dc != hdc)
            continue;
        // The latest save is restored relatively (metafiles record only relative restores).
        if (it->saved)
            RestoreDC(hdc, it == m_handed.rbegin() ? -1 : it->saved);
        else
            DeleteDC(hdc);
        // A reverse iterator's base lies one past its element, so the base of the next one is the
        // element itself: for the last entry, base() is end() and this gives end() - 1.
        m_handed.erase(std::next(it).base());
        return S_OK;
    }
    return E_INVALIDARG;
}

STDMETHODIMP CGraphics::SetColorScheme(const LONG* pColors, LONG flags)
{
    m_scheme.clear();
    // pColors must point to eight values, which are copied. Null or flags of 0 leave the scheme
    // empty.
    if (pColors && flags)
        m_scheme.assign(pColors, pColors + 8);
    return S_OK;
}

STDMETHODIMP CGraphics::SetUserData(LONG_PTR data)
{
    m_userData = data;
    return S_OK;
}

STDMETHODIMP CGraphics::GetUserData(LONG_PTR* pData)
{
    if (!pData)
        return E_POINTER;
    *pData = m_userData;
    return S_OK;
}

// ---- the object's own attribute set ----

STDMETHODIMP CGraphics::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP CGraphics::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CGraphics::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CGraphics::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CGraphics::GetParentSet(IAttributeSet** ppParent)
{
    if (!ppParent)
        return E_POINTER;
    *ppParent = m_ownParent.p;
    return S_OK;
}

STDMETHODIMP CGraphics::SetParentSet(IAttributeSet* pParent)
{
    // A set that is its own parent would send GetAttribute2 into endless recursion for an id it
    // does not hold.
    if (pParent == static_cast<IAttributeSet*>(this))
        return E_INVALIDARG;
    m_ownParent = pParent;
    return S_OK;
}

STDMETHODIMP CGraphics::GetAttribute1(LONG id, LONG_PTR* pValue)
{
    if (!pValue)
        return E_POINTER;
    auto it = m_own.find(id);
    *pValue = it == m_own.end() ? -1 : it->second;
    // A missing id gives -1 together with S_FALSE. Since -1 can also be a stored value, the return
    // code is what tells the two apart.
    return it == m_own.end() ? S_FALSE : S_OK;
}

STDMETHODIMP CGraphics::GetAttribute2(LONG id, LONG_PTR* pValue)
{
    if (!pValue)
        return E_POINTER;
    // Without a parent, pValue keeps the -1 that this call has already written.
    if (GetAttribute1(id, pValue) == S_OK)
        return S_OK;
    if (m_ownParent)
        return m_ownParent->GetAttribute2(id, pValue);
    return S_FALSE;
}

STDMETHODIMP CGraphics::GetAttribute(LONG id, LONG bLookInParent, LONG_PTR* pValue)
{
    return bLookInParent ? GetAttribute2(id, pValue) : GetAttribute1(id, pValue);
}

STDMETHODIMP CGraphics::SetAttribute(LONG id, LONG_PTR value)
{
    m_own[id] = value;
    return S_OK;
}

STDMETHODIMP CGraphics::RemoveAttribute(LONG id)
{
    m_own.erase(id);
    return S_OK;
}

STDMETHODIMP CGraphics::Combine(IAttributeSet* pSet, LONG Operation)
{
    if (!pSet)
        return E_POINTER;
    // The other set is copied before m_own is touched, so that operation 5 still has its values
    // after the clear when pSet is this very object.
    std::vector<LONG> ids;
    if (!IdsOf(pSet, ids))
        return E_NOINTERFACE;
    std::map<LONG, LONG_PTR> other;
    for (LONG id : ids) {
        LONG_PTR v = -1;
        pSet->GetAttribute1(id, &v);
        other[id] = v;
    }
    // Example with own {1:10, 2:20} and other {2:21, 3:30}. Operation 0 gives {1:10, 2:21, 3:30},
    // 1 gives {1:10}, 2 gives {2:20}, 3 gives {1:10, 2:20, 3:30}, 4 gives an empty set because 20
    // and 21 differ, and 5 gives {2:21, 3:30}.
    switch (Operation) {
    case 5:
        m_own.clear();
        [[fallthrough]];
    case 0:
        for (const auto& [id, v] : other)
            m_own[id] = v;
        break;
    case 1:
        for (const auto& [id, v] : other)
            m_own.erase(id);
        break;
    case 2:
        std::erase_if(m_own, [&](const auto& e) { return !other.count(e.first); });
        break;
    case 3:
        // emplace does not overwrite, so values already present win, the reverse of operation 0.
        for (const auto& [id, v] : other)
            m_own.emplace(id, v);
        break;
    case 4:
        // An empty set takes everything over. Otherwise just the entries survive on which both
        // agree, and here the other set's parents are asked too.
        if (m_own.empty()) {
            m_own = other;
        } else {
            std::erase_if(m_own, [&](const auto& e) {
                LONG_PTR v = -1;
                return pSet->GetAttribute2(e.first, &v) != S_OK || v != e.second;
            });
        }
        break;
    // An unknown operation changes nothing and still returns S_OK.
    default:
        break;
    }
    return S_OK;
}

STDMETHODIMP CGraphics::Clone(IAttributeSet** ppSet)
{
    if (ppSet)
        *ppSet = nullptr;
    return E_NOTIMPL; // a copy belongs to the drawing server's attribute-set class
}

STDMETHODIMP CGraphics::_dump(LONG bLookInParent) { return bLookInParent ? S_FALSE : S_OK; }

STDMETHODIMP CGraphics::Clear()
{
    m_own.clear();
    return S_OK;
}

STDMETHODIMP CGraphics::_NewEnum(IUnknown** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    // Lists the object's own ids only; those of the parent set are not included.
    std::vector<LONG> ids;
    for (const auto& [id, v] : m_own)
        ids.push_back(id);
    *ppEnum = new (std::nothrow) EnumAttributes(std::move(ids));
    return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

} // namespace qvgfx
