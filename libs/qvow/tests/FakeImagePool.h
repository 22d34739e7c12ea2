// An image pool that knows pictures by size only and logs its session notices and pastes.
#pragma once

#include "support/graphics/public/GraphicsInterfaces.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qvow_test {

// The pictures, the log and next_id are static, so a test can set and read them without holding
// the pool. They outlast every instance; a test that needs a fresh start must reset them itself.
class FakeImagePool final : public IImageSource {
public:
    // id -> width, height
    static inline std::map<LONG, std::pair<LONG, LONG>> images;
    static inline std::vector<std::string> log;
    // What a paste or a file load adds (0: the call fails).
    static inline LONG next_id = 0;

    STDMETHOD(QueryInterface)(REFIID iid, void** pp) override
    {
        // Only these two interfaces are known. Success adds a reference that the caller must
        // release; failure nulls the pointer.
        if (iid == IID_IUnknown || iid == IID_IImageSource) {
            *pp = static_cast<IImageSource*>(this);
            AddRef();
            return S_OK;
        }
        *pp = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        // The new count is kept in a local because m_refs is gone once the object has deleted
        // itself.
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    STDMETHOD(AddFileImage)(BSTR, LONG categories, LONG* id) override
    {
        // Logged before the outcome is known, so a call that fails with next_id 0 still leaves its
        // line, and the caller's id becomes 0.
        log.push_back("AddFileImage " + std::to_string(categories));
        *id = next_id;
        return next_id ? S_OK : E_FAIL;
    }
    STDMETHOD(GetImageInfo)(LONG id, IMGINFO* info) override
    {
        auto it = images.find(id);
        // The order matters: info is tested for null before its cb is read. The caller must fill
        // in cb first; a refused call writes nothing.
        if (it == images.end() || !info || info->cb < 12)
            return E_INVALIDARG;
        info->nWidth = it->second.first;
        info->nHeight = it->second.second;
        return S_OK;
    }
    STDMETHOD(LockImage)(LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(SaveImageBits)(LONG, LONG, LONG*, LONG*, BYTE**) override { return E_NOTIMPL; }
    STDMETHOD(PasteImage)(UINT format, LONG* id) override
    {
        log.push_back("PasteImage " + std::to_string(format));
        *id = next_id;
        return next_id ? S_OK : E_FAIL;
    }
    STDMETHOD(FastGetImage)(LONG, IMAGEOBJECT*) override { return E_NOTIMPL; }
    STDMETHOD(CloneImage)(LONG, BSTR, LONG, LONG*) override { return E_NOTIMPL; }
    STDMETHOD(AddMetaFileImage)(BSTR, IMetaFile*, LONG*) override { return E_NOTIMPL; }
    STDMETHOD(GetImage)(LONG, REFIID, void**) override { return E_NOTIMPL; }
    STDMETHOD(Enum)(LONG, IEnumSourceImages**) override { return E_NOTIMPL; }
    STDMETHOD(__lock)(LONG flags, LONG param) override
    {
        log.push_back("__lock " + std::to_string(flags) + "," + std::to_string(param));
        return S_OK;
    }

private:
    // Starts at 0, so the first AddRef or QueryInterface makes the first owner.
    ULONG m_refs = 0;
};

} // namespace qvow_test
