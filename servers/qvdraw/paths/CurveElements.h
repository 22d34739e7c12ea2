// The segment and node objects of a curve. Each keeps its curve alive and names its element by
// the subpath's serial number and a position; once that is gone it answers E_FAIL.
#pragma once

#include "servers/qvdraw/paths/Curve.h"

namespace qvdraw {

// The object holds a serial number and a position, not a pointer to its record. Subpath records
// are freed with a plain delete and carry no reference count, so a stored pointer could dangle
// while a client still holds this object.
class CSegment : public ComRoot, public ICurveSegment2 {
public:
    virtual ~CSegment();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    void FinalRelease();
    void Bind(CCurve* curve, UINT32 serial, LONG index);

    STDMETHOD(get_Type)(LONG* lpType) override;
    STDMETHOD(put_Type)(LONG Type) override;
    STDMETHOD(get_Subpath)(ISubpath** ppSub) override;
    STDMETHOD(get_Prev)(ICurveSegment** ppSeg) override;
    STDMETHOD(get_Next)(ICurveSegment** ppSeg) override;
    STDMETHOD(get_StartNode)(INode** ppNode) override;
    STDMETHOD(get_EndNode)(INode** ppNode) override;
    STDMETHOD(get_StartControl)(_tagPoint_i* lpPt) override;
    STDMETHOD(put_StartControl)(_tagPoint_i* lpPt) override;
    STDMETHOD(get_EndControl)(_tagPoint_i* lpPt) override;
    STDMETHOD(put_EndControl)(_tagPoint_i* lpPt) override;
    STDMETHOD(get_SubpathIndex)(LONG* lpIndex) override;
    STDMETHOD(get_Index)(LONG* lpIndex) override;
    STDMETHOD(get_EndPos)(_tagPoint_i* lpPt) override;
    STDMETHOD(put_EndPos)(_tagPoint_i* lpPt) override;

private:
    // The result is borrowed from the curve. Don't keep it across a call that may delete or
    // replace subpaths.
    SSubpath* Live() const;
    CCurve* m_curve = nullptr;
    // NextSubpathSerial counts up from 1, so the initial 0 matches no early record.
    UINT32 m_serial = 0;
    // Positions can shift. Append on a closed subpath of three segments inserts at 1, and the
    // segment that was at 1 moves to 2.
    LONG m_index = 0;
};

class CNode : public ComRoot, public INode {
public:
    virtual ~CNode();
    HRESULT InternalQueryInterface(REFIID iid, void** pp);
    void FinalRelease();
    void Bind(CCurve* curve, UINT32 serial, LONG index);

    STDMETHOD(get_Type)(LONG* lpType) override;
    STDMETHOD(put_Type)(LONG Type) override;
    STDMETHOD(get_Subpath)(ISubpath** ppSub) override;
    STDMETHOD(get_PrevSegment)(ICurveSegment** ppSeg) override;
    STDMETHOD(get_NextSegment)(ICurveSegment** ppSeg) override;
    STDMETHOD(get_PrevNode)(INode** ppNode) override;
    STDMETHOD(get_NextNode)(INode** ppNode) override;
    STDMETHOD(get_Pos)(_tagPoint_i* lpPt) override;
    STDMETHOD(put_Pos)(_tagPoint_i* lpPt) override;
    STDMETHOD(get_PrevControl)(_tagPoint_i* lpPt) override;
    STDMETHOD(put_PrevControl)(_tagPoint_i* lpPt) override;
    STDMETHOD(get_NextControl)(_tagPoint_i* lpPt) override;
    STDMETHOD(put_NextControl)(_tagPoint_i* lpPt) override;
    STDMETHOD(get_SubpathIndex)(LONG* lpIndex) override;
    STDMETHOD(get_Index)(LONG* lpIndex) override;

private:
    SSubpath* Live() const;
    SNode* NodeOf(SSubpath* s) const;
    // Incoming and outgoing segment positions, or -1.
    LONG Incoming(const SSubpath* s) const;
    // On an open subpath the start has nothing coming in and the last node nothing going out.
    // Close ends the last segment on the start, which removes both gaps.
    LONG Outgoing(const SSubpath* s) const;
    CCurve* m_curve = nullptr;
    UINT32 m_serial = 0;
    // CPathImpl::LocateNode gives node positions with 0 as the start. Three segments have
    // positions 0 to 3 when open, but 0 to 2 when closed, because the last end is the start.
    LONG m_index = 0;
};

} // namespace qvdraw
