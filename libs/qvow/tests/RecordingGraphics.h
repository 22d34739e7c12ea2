// A graphics object that writes its calls into a log. Its own attribute set is a real one of the drawing
// server.
#pragma once

#include "libs/qvow/tests/ComFactory.h"

#include "platform/com/ObjBase.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qvow_test {

// The methods of the interface only note their name and the arguments worth checking, and report
// success. Nothing is drawn, so a test judges the caller by the order and text of the entries.
class RecordingGraphics final : public IGraphics {
public:
    // Shared by instances and kept after they are gone. A test must clear it before the calls that
    // it wants to compare.
    static inline std::vector<std::string> log;
    static inline _tagMatrix_i last_matrix{};
    // The newest instance, held without a reference. It is null once that object has been deleted,
    // so tests check it before use.
    static inline RecordingGraphics* last = nullptr;
    IAttributeSet* own = nullptr;

    RecordingGraphics()
    {
        // If the drawing server is not registered, own stays null and the object offers no
        // attribute set.
        CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(&own));
        last = this;
    }
    ~RecordingGraphics()
    {
        if (own)
            own->Release();
        // A newer instance may have taken the place meanwhile, and its pointer must survive the
        // end of an older one.
        if (last == this)
            last = nullptr;
    }

    STDMETHOD(QueryInterface)(REFIID iid, void** pp) override
    {
        if (iid == IID_IUnknown || iid == IID_IGraphics) {
            *pp = static_cast<IGraphics*>(this);
            AddRef();
            return S_OK;
        }
        // The attribute set is a separate object, so the reference taken here counts on it and not
        // on this one. It does not keep the graphics object alive.
        if (iid == IID_IAttributeSet && own)
            return own->QueryInterface(iid, pp);
        *pp = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        // The count is copied first because the member no longer exists after the delete.
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    STDMETHOD(PushTransform)() override { return note("PushTransform"); }
    STDMETHOD(PopTransform)() override { return note("PopTransform"); }
    STDMETHOD(GetTransform)(_tagMatrix_i*) override { return note("GetTransform"); }
    STDMETHOD(ModifyTransform)(const _tagMatrix_i* m, LONG lr) override
    {
        // Copied and not kept as a pointer, since the caller's matrix may be gone by the time a
        // test reads it.
        last_matrix = *m;
        return note("ModifyTransform " + std::to_string(lr));
    }
    STDMETHOD(PushAttributes)() override { return note("PushAttributes"); }
    STDMETHOD(PopAttributes)() override { return note("PopAttributes"); }
    // Only null or not null is logged: an address would differ from run to run and could not be
    // compared.
    STDMETHOD(SetAttributes)(IAttributeSet* set) override { return note(set ? "SetAttributes set" : "SetAttributes null"); }
    STDMETHOD(ClearPath)() override { return note("ClearPath"); }
    STDMETHOD(AddPath)(IAttributeSet*) override { return note("AddPath"); }
    STDMETHOD(CreateSubpath)(float x, float y) override { return note("CreateSubpath " + xy(x, y)); }
    STDMETHOD(PutLineSegment)(float x, float y, LONG flags) override
    {
        return note("PutLineSegment " + xy(x, y) + " " + std::to_string(flags));
    }
    STDMETHOD(PutBezierSegment)(float, float, float, float, float, float, LONG) override { return note("PutBezierSegment"); }
    STDMETHOD(CloseSubpath)() override { return note("CloseSubpath"); }
    STDMETHOD(Draw)() override { return note("Draw"); }
    STDMETHOD(ToolDraw)() override { return note("ToolDraw"); }
    // Printed as a signed number, so the special handle -1 reads as -1 in the log.
    STDMETHOD(SetHDC)(HDC hdc) override { return note("SetHDC " + std::to_string(reinterpret_cast<LONG_PTR>(hdc))); }
    STDMETHOD(SetupViewportEx)(const RECT*, const _tagAARect_i*) override { return note("SetupViewportEx"); }
    STDMETHOD(SetupViewportExU)(const _tagAARect_i* d, const _tagAARect_i* l, float units) override
    {
        // Destination, source and units in that order, for example 0,0-200,100 0,0-400,200 1.5.
        // Both rectangles must be given, as they are dereferenced without a check.
        return note("SetupViewportExU " + box(*d) + " " + box(*l) + " " + num(units));
    }
    STDMETHOD(LoadIdentity)() override { return note("LoadIdentity"); }
    STDMETHOD(GetViewportScale)(_tagMatrix_i*) override { return note("GetViewportScale"); }
    // Hands out a fixed value that is not a device context. It can be compared and passed back to
    // ReleaseDC, but not drawn on.
    STDMETHOD(GetDC)(DWORD flags, HDC* dc) override
    {
        *dc = reinterpret_cast<HDC>(LONG_PTR{0x1234});
        return note("GetDC " + std::to_string(flags));
    }
    STDMETHOD(ReleaseDC)(HDC hdc) override { return note("ReleaseDC " + std::to_string(reinterpret_cast<LONG_PTR>(hdc))); }
    STDMETHOD(SetColorScheme)(const LONG*, LONG) override { return note("SetColorScheme"); }
    STDMETHOD(SetUserData)(LONG_PTR) override { return note("SetUserData"); }
    STDMETHOD(GetUserData)(LONG_PTR*) override { return note("GetUserData"); }

    static std::string num(double v)
    {
        char buf[32];
        // The g format drops trailing zeros, so 2.0 is written as 2 and 1.5 as 1.5, which keeps
        // the expected strings in the tests short. It keeps six significant digits.
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }

private:
    static std::string xy(float x, float y) { return num(x) + "," + num(y); }
    static std::string box(const _tagAARect_i& r) { return xy(r.Xmin, r.Ymin) + "-" + xy(r.Xmax, r.Ymax); }
    static HRESULT note(std::string s)
    {
        log.push_back(std::move(s));
        return S_OK;
    }
    // Starts at zero: the first successful QueryInterface or AddRef brings it to one, and the
    // Release that returns it to zero deletes the object.
    ULONG m_refs = 0;
};

} // namespace qvow_test
