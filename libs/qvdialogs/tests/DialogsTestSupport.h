// Helpers of the dialogs' tests: the English language library loaded, and a scoped locale.
#pragma once

#include "libs/qvctrls/setup/LangMan.h"
#include "libs/qvdialogs/setup/QvDialogsDll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace dlgtest {

// Sets an environment variable for a scope (the locale stand-in reads LC_ALL on each call).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name, m_old;
    bool m_had = false;
};

// English texts, under an English (U.S.) locale.
class EnglishTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLang(0x0409);
        ASSERT_NE(GetLangMan().resourceLibrary, nullptr) << "QVEnu.dll beside the libraries";
    }
    ScopedEnv m_locale{"LC_ALL", "en_US.UTF-8"};
};

} // namespace dlgtest

#include "platform/mfcui/Wnd.h"
#include "platform/user/TestInput.h"

#include <vector>

namespace dlgtest {

struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A top-level parent that logs the private messages (WM_USER and up) its children send.
class LogWnd : public CWnd {
public:
    BOOL Make(int width = 500, int height = 400)
    {
        return CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr);
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg >= WM_USER && msg < 0x8000)
            received.push_back({msg, wParam, lParam});
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    std::vector<Received> Only(UINT msg) const
    {
        std::vector<Received> out;
        for (const Received& r : received)
            if (r.msg == msg)
                out.push_back(r);
        return out;
    }
    std::vector<Received> received;
};

} // namespace dlgtest

#include "libs/qvdialogs/units/AttributeSupport.h"
#include "platform/com/OleAuto.h"

#include <map>
#include <string>

namespace dlgtest {

// A host that answers from a map of names to VARIANTs, as the property-sheet hooks do.
class FakeHost : public IQVAttrSupport2 {
public:
    std::map<std::u16string, VARIANT> values;
    ULONG refs = 1;
    int calls = 0;
    ~FakeHost()
    {
        for (auto& [k, v] : values)
            VariantClear(&v);
    }
    void SetR8(const char16_t* name, double d)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = d;
        values[name] = v;
    }
    void SetI4(const char16_t* name, LONG i)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = i;
        values[name] = v;
    }
    void SetBool(const char16_t* name, bool b)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BOOL;
        v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        values[name] = v;
    }
    void SetText(const char16_t* name, const char16_t* text)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text);
        values[name] = v;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IQVAttrSupport || iid == IID_IQVAttrSupport2) {
            *out = static_cast<IQVAttrSupport2*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(GetAttributtes)(IUnknown**) override { return E_NOTIMPL; }
    STDMETHOD(GetCategoryName)(REFCLSID, UINT*) override { return E_NOTIMPL; }
    STDMETHOD(Update)() override { return S_OK; }
    STDMETHOD(TranslateColor)(DWORD, LONG, DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(HasAttribute)(BSTR name) override
    {
        ++calls;
        return values.count(name) ? S_OK : S_FALSE;
    }
    STDMETHOD(GetAttributeFlag)(BSTR name) override
    {
        auto it = values.find(name);
        if (it == values.end() || it->second.vt != VT_BOOL)
            return E_INVALIDARG;
        return it->second.boolVal ? S_OK : S_FALSE;
    }
    STDMETHOD(GetAttributeValue)(BSTR name, VARIANT* out) override
    {
        auto it = values.find(name);
        if (it == values.end())
            return E_INVALIDARG;
        return VariantCopy(out, &it->second);
    }
};

} // namespace dlgtest

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"

#include <filesystem>
#include <set>

namespace dlgtest {

// Saves the window as a PNG in the test's temporary folder (kept for a look), loads it back and
// counts the colours it shows; 0 when it could not be saved or read.
inline size_t ColoursInPng(HWND window, const std::string& name)
{
    const std::string path = ::testing::TempDir() + name;
    if (!UserSaveWindowPng(window, path.c_str()))
        return 0;
    HBITMAP picture = GdiLoadBitmapPng(path.c_str());
    if (!picture)
        return 0;
    BITMAP info{};
    ::GetObjectW(picture, sizeof info, &info);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, picture);
    std::set<COLORREF> colours;
    for (int y = 0; y < info.bmHeight; y += 2)
        for (int x = 0; x < info.bmWidth; x += 2)
            colours.insert(::GetPixel(dc, x, y));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(picture);
    return colours.size();
}

} // namespace dlgtest
