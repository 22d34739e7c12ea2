// The format pages' test doubles: an attribute set as the drawing server keeps one, and a host
// window that counts the page protocol's messages and resolves scheme colours.
#pragma once

#include "libs/qvdialogs/format/FormatPage.h"

#include "DialogsTestSupport.h"

#include <map>

namespace dlgtest {

// Takes the place of the drawing server's attribute set and of the dialog around a page. The set
// is a map from attribute id to a pointer-sized value, with an optional parent that is asked when
// an id is missing. It tells nobody about writes: a page writes to the set and separately notifies
// the host, which logs the message. Its fields are public so that tests can prepare and inspect
// them directly.
class FakeAttributeSet : public IAttributeSet {
public:
    std::map<LONG, LONG_PTR> values;
    IAttributeSet* parent = nullptr;
    // Starts at one for the test's own reference.
    ULONG refs = 1;
    int clears = 0;

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAttributeSet) {
            *out = static_cast<IAttributeSet*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    // The count is kept, but reaching zero deletes nothing, so a set can live on the stack of a
    // test.
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(GetTypeInfoCount)(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(GetParentSet)(IAttributeSet** p) override
    {
        *p = parent;
        return S_OK;
    }
    STDMETHOD(SetParentSet)(IAttributeSet* p) override
    {
        parent = p;
        return S_OK;
    }
    // An absent id gives -1 and S_FALSE. A stored -1 looks the same in the value, so only the
    // result code tells the two apart.
    STDMETHOD(GetAttribute1)(LONG id, LONG_PTR* v) override
    {
        auto it = values.find(id);
        *v = it == values.end() ? -1 : it->second;
        return it == values.end() ? S_FALSE : S_OK;
    }
    // The set's own value wins, and the parents are asked in turn only when it is missing. If no
    // level has the id, the value stays at the -1 from the failed lookup.
    STDMETHOD(GetAttribute2)(LONG id, LONG_PTR* v) override
    {
        if (GetAttribute1(id, v) == S_OK)
            return S_OK;
        return parent ? parent->GetAttribute2(id, v) : S_FALSE;
    }
    STDMETHOD(GetAttribute)(LONG id, LONG parents, LONG_PTR* v) override
    {
        return parents ? GetAttribute2(id, v) : GetAttribute1(id, v);
    }
    STDMETHOD(SetAttribute)(LONG id, LONG_PTR v) override
    {
        // The value is kept as given. For a string attribute that is only the address, and the
        // memory remains the business of the test.
        values[id] = v;
        return S_OK;
    }
    // Removing an id that is not there also succeeds.
    STDMETHOD(RemoveAttribute)(LONG id) override
    {
        values.erase(id);
        return S_OK;
    }
    STDMETHOD(Combine)(IAttributeSet*, LONG) override { return E_NOTIMPL; }
    STDMETHOD(Clone)(IAttributeSet**) override { return E_NOTIMPL; }
    STDMETHOD(_dump)(LONG) override { return S_OK; }
    STDMETHOD(Clear)() override
    {
        ++clears;
        values.clear();
        return S_OK;
    }
    STDMETHOD(_NewEnum)(IUnknown**) override { return E_NOTIMPL; }
};

// Counts 2030 and answers 2033: scheme colours show as `schemeColour`.
class HostWnd : public LogWnd {
public:
    COLORREF schemeColour = RGB(10, 20, 30);
    std::vector<QVComDlg::QVCOLORRECORD> asked;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == QVComDlg::WM_QV_RESOLVECOLOR) {
            auto* record = reinterpret_cast<QVComDlg::QVCOLORRECORD*>(lParam);
            // Copied before the answer is written. The copy's display pointer still refers to the
            // sender's storage, so it should not be followed later.
            asked.push_back(*record);
            // Only a top byte of 08 asks for a scheme colour: 0x08000004 is answered with
            // schemeColour, while an RGB value has a zero top byte and its display value is left
            // alone.
            if ((record->stored & 0xFF000000) == 0x08000000)
                *record->display = LONG_PTR(schemeColour);
        }
        return LogWnd::WindowProc(msg, wParam, lParam);
    }
    size_t Changes() const { return Only(QVComDlg::WM_QV_ATTRCHANGED).size(); }
};

} // namespace dlgtest
