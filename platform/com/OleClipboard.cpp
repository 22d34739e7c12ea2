// The OLE clipboard: a data object put on the window layer's clipboard with its formats
// promised, rendered on demand by a hidden window of the thread that put it there.
#include "platform/com/OleIdl.h"

#include "platform/com/ComImpl.h"
#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr DWORD kRenderable = TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_GDI | TYMED_ENHMF;

struct OleBoard {
    std::mutex mu;
    IDataObject* current = nullptr; // referenced while on the clipboard
    HWND window = nullptr;          // the clipboard owner that renders `current`
};

OleBoard& oleBoard()
{
    static auto* b = new OleBoard;
    return *b;
}

IDataObject* takeCurrent()
{
    std::lock_guard g(oleBoard().mu);
    IDataObject* d = oleBoard().current;
    oleBoard().current = nullptr;
    oleBoard().window = nullptr;
    return d;
}

// A referenced copy of the object on the clipboard, null when none. Another program may have
// taken the clipboard since: asking for its owner tells our window first (WM_DESTROYCLIPBOARD).
IDataObject* currentRef()
{
    GetClipboardOwner();
    std::lock_guard g(oleBoard().mu);
    IDataObject* d = oleBoard().current;
    if (d)
        d->AddRef();
    return d;
}

HGLOBAL copyGlobal(HGLOBAL src)
{
    SIZE_T n = GlobalSize(src);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
    if (!h)
        return nullptr;
    void* from = GlobalLock(src);
    void* to = GlobalLock(h);
    if (from && to && n)
        std::memcpy(to, from, n);
    GlobalUnlock(src);
    GlobalUnlock(h);
    return h;
}

HGLOBAL streamToGlobal(IStream* stm)
{
    STATSTG st{};
    if (FAILED(stm->Stat(&st, STATFLAG_NONAME)) || st.cbSize.QuadPart > 0x7FFFFFFF)
        return nullptr;
    ULONG n = ULONG(st.cbSize.QuadPart);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
    if (!h)
        return nullptr;
    LARGE_INTEGER zero{};
    ULONG got = 0;
    bool ok = SUCCEEDED(stm->Seek(zero, STREAM_SEEK_SET, nullptr)) &&
              SUCCEEDED(stm->Read(GlobalLock(h), n, &got)) && got == n;
    GlobalUnlock(h);
    if (!ok) {
        GlobalFree(h);
        return nullptr;
    }
    return h;
}

// A storage written out as a compound file in global memory.
HGLOBAL storageToGlobal(IStorage* src)
{
    ILockBytes* lb = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, FALSE, &lb)))
        return nullptr;
    IStorage* stg = nullptr;
    HRESULT hr = StgCreateDocfileOnILockBytes(lb, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg);
    if (SUCCEEDED(hr)) {
        hr = src->CopyTo(0, nullptr, nullptr, stg);
        if (SUCCEEDED(hr))
            hr = stg->Commit(STGC_DEFAULT);
        stg->Release();
    }
    HGLOBAL h = nullptr;
    GetHGlobalFromILockBytes(lb, &h);
    lb->Release();
    if (FAILED(hr)) {
        if (h)
            GlobalFree(h);
        return nullptr;
    }
    return h;
}

// The format of `data` as a handle the clipboard can own, or null.
HANDLE renderFormat(IDataObject* data, UINT cf)
{
    FORMATETC fe{CLIPFORMAT(cf), nullptr, DVASPECT_CONTENT, -1, kRenderable};
    STGMEDIUM m{};
    if (FAILED(data->GetData(&fe, &m)))
        return nullptr;
    HANDLE h = nullptr;
    switch (m.tymed) {
    case TYMED_HGLOBAL:
        if (m.pUnkForRelease == nullptr) {
            h = m.hGlobal;
            m.tymed = TYMED_NULL; // handed to the clipboard
        } else {
            h = copyGlobal(m.hGlobal);
        }
        break;
    case TYMED_ISTREAM: h = streamToGlobal(m.pstm); break;
    case TYMED_ISTORAGE: h = storageToGlobal(m.pstg); break;
    case TYMED_GDI:
    case TYMED_ENHMF:
        // GDI objects cannot be copied here: only an unshared one is handed over.
        if (m.pUnkForRelease == nullptr) {
            h = m.tymed == TYMED_GDI ? HANDLE(m.hBitmap) : HANDLE(m.hEnhMetaFile);
            m.tymed = TYMED_NULL;
        }
        break;
    default: break;
    }
    ReleaseStgMedium(&m);
    return h;
}

std::vector<UINT> formatsOf(IDataObject* data)
{
    std::vector<UINT> out;
    IEnumFORMATETC* en = nullptr;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, &en)) || !en)
        return out;
    FORMATETC fe;
    ULONG got = 0;
    while (en->Next(1, &fe, &got) == S_OK && got == 1) {
        if (fe.ptd)
            CoTaskMemFree(fe.ptd);
        if ((fe.tymed & kRenderable) == 0 || (fe.dwAspect & DVASPECT_CONTENT) == 0)
            continue;
        bool seen = false;
        for (UINT c : out)
            seen |= c == fe.cfFormat;
        if (!seen)
            out.push_back(fe.cfFormat);
    }
    en->Release();
    return out;
}

LRESULT CALLBACK clipboardWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_RENDERFORMAT:
        if (IDataObject* d = currentRef()) {
            if (HANDLE data = renderFormat(d, UINT(wp)))
                SetClipboardData(UINT(wp), data);
            d->Release();
        }
        return 0;
    case WM_RENDERALLFORMATS:
        if (IDataObject* d = currentRef()) {
            for (UINT cf : formatsOf(d))
                if (HANDLE data = renderFormat(d, cf))
                    SetClipboardData(cf, data);
            d->Release();
        }
        return 0;
    case WM_DESTROYCLIPBOARD: {
        // Someone else emptied the clipboard: the object is no longer on it.
        bool ours;
        {
            std::lock_guard g(oleBoard().mu);
            ours = oleBoard().window == h;
        }
        if (ours)
            if (IDataObject* d = takeCurrent())
                d->Release();
        return 0;
    }
    default: return DefWindowProcW(h, msg, wp, lp);
    }
}

// The calling thread's clipboard window, made on first use.
HWND clipboardWindow()
{
    thread_local HWND wnd = nullptr;
    if (wnd && IsWindow(wnd))
        return wnd;
    static std::once_flag registered;
    std::call_once(registered, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = clipboardWindowProc;
        wc.lpszClassName = u"QvOleClipboard";
        RegisterClassExW(&wc);
    });
    wnd = CreateWindowExW(0, u"QvOleClipboard", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return wnd;
}

// What the clipboard holds, as a data object: the object on it while it is ours, else the
// window layer's global memory.
class ClipboardData final : public qvcom::ComImpl<IDataObject> {
public:
    STDMETHODIMP GetData(FORMATETC* fe, STGMEDIUM* m) override
    {
        if (!fe || !m)
            return E_POINTER;
        *m = STGMEDIUM{};
        if (IDataObject* d = currentRef()) {
            HRESULT hr = d->GetData(fe, m);
            d->Release();
            return hr;
        }
        if ((fe->dwAspect & DVASPECT_CONTENT) == 0)
            return DV_E_DVASPECT;
        if ((fe->tymed & (TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE)) == 0)
            return DV_E_TYMED;
        HGLOBAL h = nullptr;
        if (!OpenClipboard(nullptr))
            return CLIPBRD_E_CANT_OPEN;
        if (HANDLE src = GetClipboardData(fe->cfFormat))
            h = copyGlobal(src);
        CloseClipboard();
        if (!h)
            return DV_E_FORMATETC;
        if (fe->tymed & TYMED_HGLOBAL) {
            m->tymed = TYMED_HGLOBAL;
            m->hGlobal = h;
            return S_OK;
        }
        if (fe->tymed & TYMED_ISTREAM) {
            if (FAILED(CreateStreamOnHGlobal(h, TRUE, &m->pstm))) {
                GlobalFree(h);
                return E_OUTOFMEMORY;
            }
            m->tymed = TYMED_ISTREAM;
            return S_OK;
        }
        ILockBytes* lb = nullptr;
        if (FAILED(CreateILockBytesOnHGlobal(h, TRUE, &lb))) {
            GlobalFree(h);
            return E_OUTOFMEMORY;
        }
        HRESULT hr = StgOpenStorageOnILockBytes(lb, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &m->pstg);
        lb->Release();
        if (FAILED(hr))
            return DV_E_FORMATETC; // not a storage
        m->tymed = TYMED_ISTORAGE;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC* fe, STGMEDIUM* m) override
    {
        if (!fe || !m)
            return E_POINTER;
        if (IDataObject* d = currentRef()) {
            HRESULT hr = d->GetDataHere(fe, m);
            d->Release();
            return hr;
        }
        return DV_E_TYMED;
    }
    STDMETHODIMP QueryGetData(FORMATETC* fe) override
    {
        if (!fe)
            return E_POINTER;
        if (IDataObject* d = currentRef()) {
            HRESULT hr = d->QueryGetData(fe);
            d->Release();
            return hr;
        }
        if ((fe->dwAspect & DVASPECT_CONTENT) == 0)
            return DV_E_DVASPECT;
        if ((fe->tymed & (TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE)) == 0)
            return DV_E_TYMED;
        return IsClipboardFormatAvailable(fe->cfFormat) ? S_OK : DV_E_FORMATETC;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out)
            out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD dir, IEnumFORMATETC** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (dir != DATADIR_GET)
            return E_NOTIMPL;
        if (IDataObject* d = currentRef()) {
            HRESULT hr = d->EnumFormatEtc(dir, pp);
            d->Release();
            return hr;
        }
        std::vector<FORMATETC> formats;
        if (OpenClipboard(nullptr)) {
            for (UINT cf = EnumClipboardFormats(0); cf != 0; cf = EnumClipboardFormats(cf))
                formats.push_back(FORMATETC{CLIPFORMAT(cf), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
            CloseClipboard();
        }
        *pp = new Formats(std::move(formats));
        return S_OK;
    }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    class Formats final : public qvcom::ComImpl<IEnumFORMATETC> {
    public:
        explicit Formats(std::vector<FORMATETC> f, size_t pos = 0) : m_f(std::move(f)), m_pos(pos) {}
        STDMETHODIMP Next(ULONG n, FORMATETC* out, ULONG* got) override
        {
            if (!out)
                return E_POINTER;
            ULONG i = 0;
            for (; i < n && m_pos < m_f.size(); ++i)
                out[i] = m_f[m_pos++];
            if (got)
                *got = i;
            return i == n ? S_OK : S_FALSE;
        }
        STDMETHODIMP Skip(ULONG n) override
        {
            m_pos = std::min(m_f.size(), m_pos + n);
            return m_pos < m_f.size() ? S_OK : S_FALSE;
        }
        STDMETHODIMP Reset() override
        {
            m_pos = 0;
            return S_OK;
        }
        STDMETHODIMP Clone(IEnumFORMATETC** pp) override
        {
            if (!pp)
                return E_POINTER;
            *pp = new Formats(m_f, m_pos);
            return S_OK;
        }

    private:
        std::vector<FORMATETC> m_f;
        size_t m_pos;
    };
};

} // namespace

HRESULT OleSetClipboard(LPDATAOBJECT pDataObj)
{
    HWND wnd = clipboardWindow();
    if (!wnd || !OpenClipboard(wnd))
        return CLIPBRD_E_CANT_OPEN;
    // Emptying tells the previous owner (our window too) to let go of its object.
    if (!EmptyClipboard()) {
        CloseClipboard();
        return CLIPBRD_E_CANT_EMPTY;
    }
    if (IDataObject* old = takeCurrent())
        old->Release();
    HRESULT hr = S_OK;
    if (pDataObj) {
        for (UINT cf : formatsOf(pDataObj))
            SetClipboardData(cf, nullptr);
        pDataObj->AddRef();
        std::lock_guard g(oleBoard().mu);
        oleBoard().current = pDataObj;
        oleBoard().window = wnd;
    }
    if (!CloseClipboard())
        hr = CLIPBRD_E_CANT_CLOSE;
    return hr;
}

HRESULT OleGetClipboard(LPDATAOBJECT* ppDataObj)
{
    if (!ppDataObj)
        return E_INVALIDARG;
    *ppDataObj = new ClipboardData;
    return S_OK;
}

HRESULT OleFlushClipboard()
{
    HWND wnd;
    IDataObject* d;
    {
        std::lock_guard g(oleBoard().mu);
        wnd = oleBoard().window;
        d = oleBoard().current;
        if (d)
            d->AddRef();
    }
    if (!d)
        return S_OK;
    if (!OpenClipboard(wnd)) {
        d->Release();
        return CLIPBRD_E_CANT_OPEN;
    }
    // Render first, then replace the promises: formats that fail to render are gone rather
    // than left promised by an object no one holds.
    std::vector<std::pair<UINT, HANDLE>> rendered;
    for (UINT cf : formatsOf(d))
        if (HANDLE h = renderFormat(d, cf))
            rendered.emplace_back(cf, h);
    if (IDataObject* old = takeCurrent())
        old->Release();
    EmptyClipboard();
    for (auto [cf, h] : rendered)
        SetClipboardData(cf, h);
    d->Release();
    return CloseClipboard() ? S_OK : CLIPBRD_E_CANT_CLOSE;
}

HRESULT OleIsCurrentClipboard(LPDATAOBJECT pDataObj)
{
    GetClipboardOwner(); // as in currentRef
    std::lock_guard g(oleBoard().mu);
    return pDataObj != nullptr && pDataObj == oleBoard().current ? S_OK : S_FALSE;
}
