// Declarations of the drawing server's type library that the graphics component shares with
// it: the geometry records and the attribute-set interfaces. The drawing server owns them; they
// live here until its public header does, which then takes them over unchanged.
#pragma once

#include "platform/com/OaIdl.h"

// A 3×3 matrix of floats m0…m8 stored row by row, applied to row vectors (x, y, 1): the
// translation is in M[2][0], M[2][1]. A product A·B applies A first.
struct _tagMatrix_i {
    float M[3][3];
};

// A box as Xmin, Ymin, Xmax, Ymax; a reversed box records mirroring.
struct _tagAARect_i {
    float Xmin;
    float Ymin;
    float Xmax;
    float Ymax;
};

struct _tagPoint_i {
    float x;
    float y;
};

// A table from attribute id to a pointer-sized value, with an optional parent set consulted by
// the look-ups that say so. A missing attribute reads as -1 with S_FALSE.
struct IAttributeSet : IDispatch {
    // The parent as stored, without an added reference.
    STDMETHOD(GetParentSet)(IAttributeSet** ppParent) PURE;
    STDMETHOD(SetParentSet)(IAttributeSet* pParent) PURE;
    // This set only.
    STDMETHOD(GetAttribute1)(LONG id, LONG_PTR* pValue) PURE;
    // This set, then its parents.
    STDMETHOD(GetAttribute2)(LONG id, LONG_PTR* pValue) PURE;
    STDMETHOD(GetAttribute)(LONG id, LONG bLookInParent, LONG_PTR* pValue) PURE;
    STDMETHOD(SetAttribute)(LONG id, LONG_PTR value) PURE;
    STDMETHOD(RemoveAttribute)(LONG id) PURE;
    STDMETHOD(Combine)(IAttributeSet* pSet, LONG Operation) PURE;
    STDMETHOD(Clone)(IAttributeSet** ppSet) PURE;
    STDMETHOD(_dump)(LONG bLookInParent) PURE;
    STDMETHOD(Clear)() PURE;
    STDMETHOD(_NewEnum)(IUnknown** ppEnum) PURE;
};
QV_DECLARE_INTERFACE_IID(IAttributeSet, "748C35DD-3F3C-4B6C-A1F9-37B231C22FF0");

// The ids of one attribute set, in ascending order.
struct IEnumAttributes : IUnknown {
    STDMETHOD(Next)(ULONG celt, LONG* rgIds, ULONG* pcFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumAttributes** ppEnum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumAttributes, "E0D793E4-F0EA-4DEC-B14F-880FEB21170D");
