// An IGraphics double that records the calls it gets, one line each.
#pragma once

#include "support/graphics/public/GraphicsInterfaces.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qvdraw_test {

// The drawing, attribute and transform calls append a line to calls and return S_OK, so a test can
// compare the whole sequence. The device and setup calls further down return E_NOTIMPL and leave
// no line.
class RecordingGraphics final : public IGraphics {
public:
    std::vector<std::string> calls;
    // Handed out by GetTransform. ModifyTransform does not change it, so a test that needs another
    // matrix sets it directly.
    _tagMatrix_i current{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Copies of the matrices passed to ModifyTransform, in call order: entry i belongs to the i-th
    // ModifyTransform line in calls.
    std::vector<_tagMatrix_i> modified;

    static std::string F(float v)
    {
        char buf[32];
        // %g keeps six significant digits and drops trailing zeros, so 2.5 prints as "2.5" and 3
        // as "3".
        std::snprintf(buf, sizeof buf, "%g", double(v));
        return buf;
    }
    STDMETHOD(QueryInterface)(REFIID riid, void** pp) override
    {
        *pp = riid == IID_IUnknown ? this : nullptr;
        return *pp ? S_OK : E_NOINTERFACE;
    }
    // The counts are fixed and Release never deletes, so the object can live on the stack or as a
    // member; its owner decides its lifetime.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(PushTransform)() override { return Add("PushTransform"); }
    STDMETHOD(PopTransform)() override { return Add("PopTransform"); }
    STDMETHOD(GetTransform)(_tagMatrix_i* m) override
    {
        *m = current;
        return Add("GetTransform");
    }
    STDMETHOD(ModifyTransform)(const _tagMatrix_i* m, LONG bLR) override
    {
        // Stored by value, so the caller's matrix may go away after the call.
        modified.push_back(*m);
        return Add("ModifyTransform " + std::to_string(bLR));
    }
    STDMETHOD(PushAttributes)() override { return Add("PushAttributes"); }
    STDMETHOD(PopAttributes)() override { return Add("PopAttributes"); }
    STDMETHOD(SetAttributes)(IAttributeSet*) override { return Add("SetAttributes"); }
    STDMETHOD(ClearPath)() override { return Add("ClearPath"); }
    // Records whether a set was passed, not what it contains.
    STDMETHOD(AddPath)(IAttributeSet* set) override { return Add(set ? "AddPath set" : "AddPath null"); }
    STDMETHOD(CreateSubpath)(float x, float y) override { return Add("M " + F(x) + "," + F(y)); }
    STDMETHOD(PutLineSegment)(float x, float y, LONG flags) override
    {
        return Add("L " + F(x) + "," + F(y) + " " + std::to_string(flags));
    }
    STDMETHOD(PutBezierSegment)(float x, float y, float, float, float, float, LONG flags) override
    {
        // The line holds the first point and the flags; the other four coordinates are dropped, so
        // comparing calls does not check them.
        return Add("C " + F(x) + "," + F(y) + " " + std::to_string(flags));
    }
    STDMETHOD(CloseSubpath)() override { return Add("Z"); }
    STDMETHOD(Draw)() override { return Add("Draw"); }
    STDMETHOD(ToolDraw)() override { return Add("ToolDraw"); }
    STDMETHOD(SetHDC)(HDC) override { return E_NOTIMPL; }
    STDMETHOD(SetupViewportEx)(const RECT*, const _tagAARect_i*) override { return E_NOTIMPL; }
    STDMETHOD(SetupViewportExU)(const _tagAARect_i*, const _tagAARect_i*, float) override { return E_NOTIMPL; }
    STDMETHOD(LoadIdentity)() override { return E_NOTIMPL; }
    STDMETHOD(GetViewportScale)(_tagMatrix_i*) override { return E_NOTIMPL; }
    STDMETHOD(GetDC)(DWORD, HDC*) override { return E_NOTIMPL; }
    STDMETHOD(ReleaseDC)(HDC) override { return E_NOTIMPL; }
    STDMETHOD(SetColorScheme)(const LONG*, LONG) override { return E_NOTIMPL; }
    STDMETHOD(SetUserData)(LONG_PTR) override { return E_NOTIMPL; }
    STDMETHOD(GetUserData)(LONG_PTR*) override { return E_NOTIMPL; }

private:
    // Shared end of the recording methods: it stores the line and supplies their S_OK.
    HRESULT Add(std::string s)
    {
        calls.push_back(std::move(s));
        return S_OK;
    }
};

} // namespace qvdraw_test
