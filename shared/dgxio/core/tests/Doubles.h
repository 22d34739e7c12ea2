// Test doubles shared by the reader-writer's tests: a map-backed attribute set with a parent
// chain and a shape-properties context over a scheme and a translator.
#pragma once

#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/props/PropsBase.h"

#include "support/graphics/public/DrawingTypes.h"

#include <map>

namespace dgxtest {

struct FakeSet : IAttributeSet {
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
    STDMETHODIMP GetAttribute1(LONG id, LONG_PTR* v) override { return GetAttribute(id, 0, v); }
    STDMETHODIMP GetAttribute2(LONG id, LONG_PTR* v) override { return GetAttribute(id, 1, v); }
    STDMETHODIMP GetAttribute(LONG id, LONG look, LONG_PTR* v) override
    {
        if (auto it = values.find(id); it != values.end()) {
            *v = it->second;
            return S_OK;
        }
        return look && parent ? parent->GetAttribute(id, 1, v) : S_FALSE;
    }
    STDMETHODIMP SetAttribute(LONG id, LONG_PTR v) override { values[id] = v; return S_OK; }
    STDMETHODIMP RemoveAttribute(LONG id) override { values.erase(id); return S_OK; }
    STDMETHODIMP Combine(IAttributeSet*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IAttributeSet**) override { return E_NOTIMPL; }
    STDMETHODIMP _dump(LONG) override { return S_OK; }
    STDMETHODIMP Clear() override { values.clear(); return S_OK; }
    STDMETHODIMP _NewEnum(IUnknown**) override { return E_NOTIMPL; }
};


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
