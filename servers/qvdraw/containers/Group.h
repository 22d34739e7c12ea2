// The group drawing, the root drawing of a page with its drawing document, and the simple text.
#pragma once

#include "platform/com/ObjIdl.h"
#include "servers/qvdraw/containers/OrderIdCollection.h"
#include "servers/qvdraw/core/DrawingImpl.h"

namespace qvdraw {

// The member operations groups and root drawings share.
class MemberList {
public:
    // Order and ownership live here; index 0 is the bottom. The collection is public because the
    // containers walk it directly.
    TOrderIdCollection members;
    // self becomes the drawing's container, so it has to be the object that owns this list.
    HRESULT Add(IDrawing* d, INT pos, IDrawingContainer* self);
    HRESULT Get(INT pos, IDrawing** pp) const;
    // ownId is the id of the container that asks. It keeps the search from entering a group with
    // that same id.
    HRESULT GetById(LONG_PTR ownId, LONG_PTR id, IDrawing** pp) const;
    HRESULT Remove(INT pos);
    // With pp the caller receives the drawing and its reference; with null the drawing is
    // released. Either way it no longer has a container.
    HRESULT RemoveById(LONG_PTR id, IDrawing** pp);
    HRESULT GetZorder(LONG_PTR id, INT* pos) const;
    // -2 and less to the bottom, -1 one down, 1 one up, 2 and more to the top; 0 or an unknown
    // id changes nothing.
    HRESULT PutZorder(LONG_PTR id, INT pos);
};

// A drawing that is also a container. To the outside it acts as one drawing with a box, a
// transform and flips; inside it passes drawing, hit tests and resizing to its members. Members
// keep their geometry in the group's inner space, so moving the group by its transform leaves
// their boxes alone, while SetBox rewrites them.
class CGroup : public DrawingImpl,
               public IDrawingGroup,
               public IDrawingContainer,
               public ISpecifyPropertyPages {
public:
    virtual ~CGroup();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    HRESULT FinalConstruct();
    void FinalRelease();

    // Not a plain getter: it walks the members, so its cost grows with their number, and it
    // overwrites m_natural.
    _tagAARect_i GetLocalBox() override;

    // Both draw calls share one loop; the flag only decides whether members get Draw or ToolDraw.
    STDMETHOD(Draw)(IGraphics* g) override { return DrawMembers(g, false); }
    STDMETHOD(ToolDraw)(IGraphics* g) override { return DrawMembers(g, true); }
    STDMETHOD(GetNaturalInterface)(IUnknown** pp) override;
    STDMETHOD(GetType)(LONG_PTR* pType) override;
    STDMETHOD(ModifyTransform)(_tagMatrix_i* m, LONG) override;
    STDMETHOD(GetBox)(_tagAARect_i* box) override;
    STDMETHOD(GetTextBoundingBox)(_tagAARect_i* box) override;
    STDMETHOD(SetBox)(_tagAARect_i* box) override;
    STDMETHOD(QueryHitPoint)(_tagPoint_i* Pt, float fCloseHint, ULONG* pHitResult) override;
    STDMETHOD(DoAttributeSet)(DWORD dwFlags, IAttributeSet** ppSet) override;
    STDMETHOD(get_ShapeType)(LONG* pVal) override;
    // The shape type of a group is fixed. S_FALSE reports that nothing was changed without
    // signalling an error.
    STDMETHOD(put_ShapeType)(LONG) override { return S_FALSE; }
    // The answer is in the return code, and both values pass SUCCEEDED, so callers have to compare
    // with S_OK.
    STDMETHOD(get_FlipX)() override { return m_flipX ? S_OK : S_FALSE; }
    STDMETHOD(get_FlipY)() override { return m_flipY ? S_OK : S_FALSE; }
    STDMETHOD(Clone)(IDrawing** ppNew) override;
    STDMETHOD(ManageAttributes)(DWORD code, LONG_PTR a, LONG_PTR b, IAttributeSet* pIn, IAttributeSet** ppOut) override;

    STDMETHOD(Add)(IDrawing* pDrawing, INT nPos) override;
    STDMETHOD(Get)(INT nPos, IDrawing** ppDrawing) override { return m_list.Get(nPos, ppDrawing); }
    // The group's own id goes along so that the search does not turn back to this group.
    STDMETHOD(GetById)(LONG_PTR Id, IDrawing** ppDrawing) override { return m_list.GetById(m_id, Id, ppDrawing); }
    STDMETHOD(Remove)(INT nPos) override;
    // Exchanging a member takes a Remove and an Add at the same position.
    STDMETHOD(Replace)(INT, IDrawing*) override { return E_NOTIMPL; }
    STDMETHOD(Count)(INT* pCount) override;
    // Afterwards the members carry the group's transform in their own boxes and transforms, and
    // the group's flips are cleared.
    STDMETHOD(MergeTransform)() override;
    STDMETHOD(RemoveById)(LONG_PTR Id, IDrawing** ppDrawing) override;

    STDMETHOD(GetContainerType)(LONG* pType) override;
    STDMETHOD(GetEnvironment)(IUnknown** ppEnv) override;
    // Order changes go straight to the list. Unlike Add and Remove they need no new box, since the
    // union does not depend on order.
    STDMETHOD(getZorder)(LONG_PTR Id, INT* pPos) override { return m_list.GetZorder(Id, pPos); }
    STDMETHOD(putZorder)(LONG_PTR Id, INT Pos) override { return m_list.PutZorder(Id, Pos); }
    STDMETHOD(GetPages)(CAUUID* pPages) override;

private:
    HRESULT DrawMembers(IGraphics* g, bool tool);
    // Has to follow a change of the members' boxes; otherwise m_m would still turn about the old
    // centre.
    void Recentre();
    MemberList m_list;
    // The box from the last GetLocalBox call, without flips. A member changed directly does not
    // update it, so call GetLocalBox for a current value.
    _tagAARect_i m_natural{};
};

// The top of a drawing tree. It offers the same interfaces as other drawings, so code that walks
// containers needs no special case, but it has no geometry: box getters answer through EmptyBox,
// and setters for transform, scale and box accept their input and ignore it. It shares MemberList
// with CGroup, and members see it as their container.
class CRootDrawing : public ComRoot,
                     public IRootDrawing,
                     public IDrawingContainer,
                     public IDrawingGroup,
                     public IQVAttrSupport,
                     public IDrawing,
                     public IPersistStream,
                     public ISpecifyPropertyPages {
public:
    virtual ~CRootDrawing();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    HRESULT FinalConstruct();
    void FinalRelease();

    QVDRAW_DISPATCH_IMPL(IRootDrawing)
    STDMETHOD(GetDocument)(IUnknown** pp) override;

    // A root drawing has no stream form: the host keeps its page.
    STDMETHOD(GetClassID)(CLSID* pClassID) override;
    // In IPersistStream S_OK means "changed", so a host that asks is told there is something to
    // save.
    STDMETHOD(IsDirty)() override { return S_OK; }
    STDMETHOD(Load)(IStream*) override { return E_NOTIMPL; }
    STDMETHOD(Save)(IStream*, BOOL) override { return E_NOTIMPL; }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER*) override { return E_NOTIMPL; }

    STDMETHOD(GetPages)(CAUUID* pPages) override;

    STDMETHOD(GetContainerType)(LONG* pType) override;
    // Groups pass this question up to their container, so for a group directly in a root it ends
    // here with E_NOTIMPL.
    STDMETHOD(GetEnvironment)(IUnknown**) override { return E_NOTIMPL; }
    STDMETHOD(getZorder)(LONG_PTR Id, INT* pPos) override { return m_list.GetZorder(Id, pPos); }
    STDMETHOD(putZorder)(LONG_PTR Id, INT Pos) override { return m_list.PutZorder(Id, Pos); }

    STDMETHOD(Add)(IDrawing* pDrawing, INT nPos) override;
    STDMETHOD(Get)(INT nPos, IDrawing** ppDrawing) override { return m_list.Get(nPos, ppDrawing); }
    STDMETHOD(GetById)(LONG_PTR Id, IDrawing** ppDrawing) override { return m_list.GetById(m_id, Id, ppDrawing); }
    // No box has to be refreshed after a removal, because the root does not keep one.
    STDMETHOD(Remove)(INT nPos) override { return m_list.Remove(nPos); }
    STDMETHOD(Replace)(INT, IDrawing*) override { return E_NOTIMPL; }
    STDMETHOD(Count)(INT* pCount) override;
    // There is no transform to hand down, so the merge counts as done.
    STDMETHOD(MergeTransform)() override { return S_OK; }
    STDMETHOD(RemoveById)(LONG_PTR Id, IDrawing** ppDrawing) override { return m_list.RemoveById(Id, ppDrawing); }

    STDMETHOD(GetAttributtes)(IUnknown** pp) override;
    STDMETHOD(GetCategoryName)(REFCLSID, UINT*) override { return E_NOTIMPL; }
    STDMETHOD(Update)() override;
    STDMETHOD(TranslateColor)(DWORD dwFlags, LONG propertyId, DWORD color, DWORD* pColor) override;

    STDMETHOD(Draw)(IGraphics* g) override;
    STDMETHOD(ToolDraw)(IGraphics*) override { return S_OK; }
    STDMETHOD(GetNaturalInterface)(IUnknown** pp) override;
    STDMETHOD(GetContainer)(IDrawingContainer** pp) override;
    // A root cannot be placed in another container; S_FALSE tells the caller that the pointer was
    // not taken.
    STDMETHOD(SetContainer)(IDrawingContainer*) override { return S_FALSE; }
    STDMETHOD(GetId)(LONG_PTR* pId) override;
    STDMETHOD(SetId)(LONG_PTR Id) override;
    STDMETHOD(GetAttributes)(IAttributeSet** pp) override;
    STDMETHOD(SetAttributes)(IAttributeSet* p) override;
    STDMETHOD(GetType)(LONG_PTR* pType) override;
    STDMETHOD(GetTransform)(_tagMatrix_i* m) override;
    // With no container above it, the root's base, absolute and own transforms are one and the
    // same.
    STDMETHOD(GetBaseTransform)(_tagMatrix_i* m) override { return GetTransform(m); }
    STDMETHOD(GetAbsTransform)(_tagMatrix_i* m) override { return GetTransform(m); }
    // Succeeding without effect lets callers treat a root like any other drawing. The rotation
    // calls differ: they fail with E_NOTIMPL, so their output values must not be read.
    STDMETHOD(SetTransform)(_tagMatrix_i*) override { return S_OK; }
    STDMETHOD(ModifyTransform)(_tagMatrix_i*, LONG) override { return S_OK; }
    STDMETHOD(ScaleXY)(float, float) override { return S_OK; }
    STDMETHOD(Scale)(float) override { return S_OK; }
    STDMETHOD(GetOutBox)(_tagAARect_i* box) override { return EmptyBox(box, S_OK); }
    STDMETHOD(GetBox)(_tagAARect_i* box) override { return EmptyBox(box, S_OK); }
    STDMETHOD(GetControlPoints)(IControlPoints** pp) override;
    STDMETHOD(SetBox)(_tagAARect_i*) override { return S_OK; }
    STDMETHOD(GetTextBoundingBox)(_tagAARect_i* box) override { return EmptyBox(box, S_OK); }
    STDMETHOD(QueryHitPoint)(_tagPoint_i*, float, ULONG* pHit) override;
    STDMETHOD(SetRotationA)(float) override { return E_NOTIMPL; }
    STDMETHOD(SetRotationT)(float, float) override { return E_NOTIMPL; }
    STDMETHOD(GetRotationA)(float*) override { return E_NOTIMPL; }
    STDMETHOD(GetRotationT)(float*, float*) override { return E_NOTIMPL; }
    STDMETHOD(ModifyRotationA)(float) override { return E_NOTIMPL; }
    STDMETHOD(ModifyRotationT)(float, float) override { return E_NOTIMPL; }
    STDMETHOD(SetClientObjectSink)(IClientObjectSink* pSink) override;
    STDMETHOD(GetClientObjectSink)(IClientObjectSink** pp) override;
    STDMETHOD(get_Zorder)(INT* pPos) override;
    STDMETHOD(put_Zorder)(INT) override { return S_OK; }
    STDMETHOD(DoAttributeSet)(DWORD dwFlags, IAttributeSet** ppSet) override;
    STDMETHOD(get_ShapeType)(LONG* pVal) override;
    STDMETHOD(put_ShapeType)(LONG) override { return S_FALSE; }
    // The root is not flipped and cannot be, so both the queries and the changes answer S_FALSE.
    STDMETHOD(get_FlipX)() override { return S_FALSE; }
    STDMETHOD(get_FlipY)() override { return S_FALSE; }
    STDMETHOD(put_FlipX)() override { return S_FALSE; }
    STDMETHOD(put_FlipY)() override { return S_FALSE; }
    STDMETHOD(get_MSAnchor)(_tagAARect_i* p) override;
    STDMETHOD(Clone)(IDrawing** ppNew) override;

private:
    static HRESULT EmptyBox(_tagAARect_i* box, HRESULT hr);
    // Members are counted references held by this list.
    MemberList m_list;
    IAttributeSet* m_attributes = nullptr;
    IClientObjectSink* m_sink = nullptr; // not counted
    // Also passed to MemberList::GetById, as the id the nested search has to leave out.
    LONG_PTR m_id = 0;
};

// The object from which a host gets its root drawings through AddRoot. It has no data members of
// its own, and its stream methods Load, Save and GetSizeMax answer E_NOTIMPL.
class CDrawingDocument : public ComRoot, public IDrawingDocument, public IPersistStream {
public:
    virtual ~CDrawingDocument();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    QVDRAW_DISPATCH_IMPL(IDrawingDocument)
    STDMETHOD(AddRoot)(IRootDrawing** ppRoot) override;

    STDMETHOD(GetClassID)(CLSID* pClassID) override;
    STDMETHOD(IsDirty)() override { return S_OK; }
    STDMETHOD(Load)(IStream*) override { return E_NOTIMPL; }
    STDMETHOD(Save)(IStream*, BOOL) override { return E_NOTIMPL; }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER*) override { return E_NOTIMPL; }
};

// A drawing whose geometry is one stored box, unlike a group, whose box comes from its members.
// Transform, flips and attributes come from DrawingImpl.
class CSimpleText : public DrawingImpl {
public:
    virtual ~CSimpleText();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    HRESULT FinalConstruct();

    // Returns the stored box as it is, so this call is cheap and changes nothing.
    _tagAARect_i GetLocalBox() override { return m_box; }
    // Both ways of drawing go through DrawBox and differ only in the flag.
    STDMETHOD(Draw)(IGraphics* g) override { return DrawBox(g, false); }
    STDMETHOD(ToolDraw)(IGraphics* g) override { return DrawBox(g, true); }
    STDMETHOD(GetNaturalInterface)(IUnknown** pp) override;
    STDMETHOD(GetType)(LONG_PTR* pType) override;
    STDMETHOD(ModifyTransform)(_tagMatrix_i* m, LONG) override;
    STDMETHOD(SetBox)(_tagAARect_i* box) override;
    STDMETHOD(DoAttributeSet)(DWORD dwFlags, IAttributeSet** ppSet) override;
    STDMETHOD(get_ShapeType)(LONG* pVal) override;
    STDMETHOD(put_ShapeType)(LONG) override { return S_FALSE; }
    STDMETHOD(get_FlipX)() override { return m_flipX ? S_OK : S_FALSE; }
    STDMETHOD(get_FlipY)() override { return m_flipY ? S_OK : S_FALSE; }
    STDMETHOD(Clone)(IDrawing** ppNew) override;

private:
    HRESULT DrawBox(IGraphics* g, bool tool);
    // Starts as a 100 by 100 square centred on the origin, so a new text has a usable size before
    // the first SetBox.
    _tagAARect_i m_box{-50, -50, 50, 50};
};

} // namespace qvdraw
