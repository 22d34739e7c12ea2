// Test doubles shared by the reader-writer's tests: a map-backed attribute set with a parent
// chain and a shape-properties context over a scheme and a translator.
#pragma once

#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/props/PropsBase.h"

#include "support/graphics/public/DrawingTypes.h"

#include "support/graphics/public/GraphicsInterfaces.h"

#include "platform/com/ObjBase.h"
#include "platform/win/Path.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace dgxtest {

// Reference counts are constants and Release deletes nothing, so a test owns the set, usually as a
// plain local. The parent is a bare pointer that must outlive every lookup made through this set.
struct FakeSet final : IAttributeSet {
    std::map<LONG, LONG_PTR> values;
    IAttributeSet* parent = nullptr;
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParentSet(IAttributeSet** p) override { *p = parent; return S_OK; }
    STDMETHODIMP SetParentSet(IAttributeSet* p) override { parent = p; return S_OK; }
    // The two short forms differ only in reach: this one looks in the set's own map, the next also
    // climbs the parent chain.
    STDMETHODIMP GetAttribute1(LONG id, LONG_PTR* v) override { return GetAttribute(id, 0, v); }
    STDMETHODIMP GetAttribute2(LONG id, LONG_PTR* v) override { return GetAttribute(id, 1, v); }
    STDMETHODIMP GetAttribute(LONG id, LONG look, LONG_PTR* v) override
    {
        // A set's own entry hides the parent's, even when the stored value is 0. A missing
        // attribute gives S_FALSE and leaves *v untouched; since S_FALSE passes SUCCEEDED, callers
        // must compare with S_OK. The climb passes 1 on, so a value held by a grandparent is found
        // too.
        if (auto it = values.find(id); it != values.end()) {
            *v = it->second;
            return S_OK;
        }
        return look && parent ? parent->GetAttribute(id, 1, v) : S_FALSE;
    }
    STDMETHODIMP SetAttribute(LONG id, LONG_PTR v) override { values[id] = v; return S_OK; }
    // Removing an entry uncovers the parent's value for lookups that climb. An absent id also
    // succeeds.
    STDMETHODIMP RemoveAttribute(LONG id) override { values.erase(id); return S_OK; }
    STDMETHODIMP Combine(IAttributeSet*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IAttributeSet**) override { return E_NOTIMPL; }
    STDMETHODIMP _dump(LONG) override { return S_OK; }
    STDMETHODIMP Clear() override { values.clear(); return S_OK; }
    STDMETHODIMP _NewEnum(IUnknown**) override { return E_NOTIMPL; }
};


// A recording image pool: every file added gets the next identifier.
struct FakePool : IImageSource_SavePatternBits {
    // When false, QueryInterface refuses the pattern interface, and the pool passes for a plain
    // image source.
    bool patterns = true;
    // AddFileImage hands this out without advancing it, so a test that needs distinct identifiers
    // changes it between calls. With 0, the file is still recorded but the call returns E_FAIL.
    LONG next_id = 7;
    LONG type = QVIMAGE_PNG;
    // A failing code makes both save calls return it with their outputs untouched, after the call
    // has been logged.
    HRESULT save_result = S_OK;
    std::vector<std::string> files;          // paths handed to AddFileImage
    std::vector<std::vector<BYTE>> contents; // their bytes at that moment
    std::vector<std::string> calls;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // The pointer is handed out without counting a reference, since AddRef and Release here
        // only return constants.
        if (riid == IID_IUnknown || riid == IID_IImageSource || (patterns && riid == IID_IImageSource_SavePatternBits)) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP AddFileImage(BSTR name, LONG, LONG* id) override
    {
        std::string path = qvwin::ToLinuxPath(name);
        files.push_back(path);
        // The bytes are read during the call, so a test can still check them once the file is
        // gone. A file that can't be opened adds an empty entry, which keeps contents and files in
        // step by index.
        std::ifstream in(path, std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        *id = next_id;
        return next_id ? S_OK : E_FAIL;
    }
    // Shared by both save calls. The buffer comes from CoTaskMemAlloc and belongs to the caller,
    // who releases it with CoTaskMemFree. Its three bytes are "IMG" whatever type is reported, so
    // nothing should try to decode them as a picture.
    HRESULT hand_out(const char* what, LONG* actual, LONG* size, BYTE** bits)
    {
        calls.push_back(what);
        if (FAILED(save_result))
            return save_result;
        *actual = type;
        *size = 3;
        *bits = static_cast<BYTE*>(CoTaskMemAlloc(3));
        (*bits)[0] = 'I', (*bits)[1] = 'M', (*bits)[2] = 'G';
        return S_OK;
    }
    STDMETHODIMP SaveImageBits(LONG, LONG, LONG* actual, LONG* size, BYTE** bits) override
    {
        return hand_out("image", actual, size, bits);
    }
    STDMETHODIMP SavePatternBits(LONG, LONG, COLORREF fg, COLORREF bg, LONG* actual, LONG* size, BYTE** bits) override
    {
        // Colours are logged as decimal COLORREF values: a foreground of 255 on a background of 0
        // gives "pattern 255 0". The temporary string lives until hand_out returns, and hand_out
        // has copied it by then.
        return hand_out(("pattern " + std::to_string(fg) + " " + std::to_string(bg)).c_str(), actual, size, bits);
    }
    STDMETHODIMP GetImageInfo(LONG, IMGINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP LockImage(LONG, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP PasteImage(UINT, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP FastGetImage(LONG, IMAGEOBJECT*) override { return E_NOTIMPL; }
    STDMETHODIMP CloneImage(LONG, BSTR, LONG, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP AddMetaFileImage(BSTR, IMetaFile*, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetImage(LONG, REFIID, void**) override { return E_NOTIMPL; }
    STDMETHODIMP Enum(LONG, IEnumSourceImages**) override { return E_NOTIMPL; }
    STDMETHODIMP __lock(LONG, LONG) override { return E_NOTIMPL; }
};

// Members initialise in declaration order: the scheme comes from manager, and the translator needs
// both. The initialisers read the member, because the parameter m has already been moved from.
// Reordering the fields would use a reference before it is set.
struct FakeContext : dgxio::AShapePropsContext {
    explicit FakeContext(dgxio::color::ManagerRef m, bool given_only = false)
        : manager(std::move(m)), schemes(manager->CreateScheme()),
          translate(dgxio::create_color_translator(manager, schemes)), given(given_only)
    {
    }
    dgxio::color::SchemeRef scheme() override { return schemes; }
    dgxio::Theme* theme() override { return nullptr; }
    dgxio::TranslatorRef translator() override { return translate; }
    bool writes_given_only() override { return given; }

    dgxio::color::ManagerRef manager;
    dgxio::color::SchemeRef schemes;
    dgxio::TranslatorRef translate;
    bool given;
};

} // namespace dgxtest
