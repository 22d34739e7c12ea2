// OLE initialisation, drop-target registration, headless drag and drop, storage media, saving
// and loading objects in storages.
#include "platform/com/OleIdl.h"

#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/GlobalMemory.h"

#include <map>
#include <mutex>

namespace {

struct DropState {
    std::mutex lock;
    std::map<HWND, IDropTarget*> targets;
    HWND testWindow = nullptr;
    POINTL testPoint{};
    DWORD testKeys = 0;
};

DropState& Drops()
{
    static auto* s = new DropState;
    return *s;
}

} // namespace

HRESULT OleInitialize(LPVOID) { return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

void OleUninitialize() { CoUninitialize(); }

HRESULT RegisterDragDrop(HWND hwnd, LPDROPTARGET pDropTarget)
{
    if (!hwnd)
        return DRAGDROP_E_INVALIDHWND;
    if (!pDropTarget)
        return E_INVALIDARG;
    DropState& s = Drops();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.targets.count(hwnd))
        return DRAGDROP_E_ALREADYREGISTERED;
    pDropTarget->AddRef();
    s.targets[hwnd] = pDropTarget;
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd)
{
    IDropTarget* target = nullptr;
    {
        DropState& s = Drops();
        std::lock_guard<std::mutex> g(s.lock);
        auto it = s.targets.find(hwnd);
        if (it == s.targets.end())
            return DRAGDROP_E_NOTREGISTERED;
        target = it->second;
        s.targets.erase(it);
    }
    target->Release();
    return S_OK;
}

HRESULT DoDragDrop(LPDATAOBJECT pDataObj, IDropSource* pDropSource, DWORD dwOKEffects, LPDWORD pdwEffect)
{
    if (!pDataObj || !pDropSource || !pdwEffect)
        return E_INVALIDARG;
    *pdwEffect = DROPEFFECT_NONE;
    HWND hwnd;
    POINTL pt;
    DWORD keys;
    {
        DropState& s = Drops();
        std::lock_guard<std::mutex> g(s.lock);
        hwnd = s.testWindow;
        pt = s.testPoint;
        keys = s.testKeys;
    }
    IDropTarget* target = hwnd ? qvcom::GetRegisteredDropTarget(hwnd) : nullptr;
    if (!target)
        return DRAGDROP_S_CANCEL;
    DWORD effect = dwOKEffects;
    HRESULT hr = target->DragEnter(pDataObj, keys, pt, &effect);
    if (SUCCEEDED(hr) && (effect & dwOKEffects)) {
        effect = dwOKEffects;
        hr = target->Drop(pDataObj, keys, pt, &effect);
        target->Release();
        if (FAILED(hr))
            return hr;
        *pdwEffect = effect & dwOKEffects;
        return DRAGDROP_S_DROP;
    }
    target->DragLeave();
    target->Release();
    return DRAGDROP_S_CANCEL;
}

void ReleaseStgMedium(LPSTGMEDIUM m)
{
    if (!m)
        return;
    if (m->pUnkForRelease) {
        m->pUnkForRelease->Release();
    } else {
        switch (m->tymed) {
        case TYMED_HGLOBAL:
            if (m->hGlobal)
                GlobalFree(m->hGlobal);
            break;
        case TYMED_ISTREAM:
            if (m->pstm)
                m->pstm->Release();
            break;
        case TYMED_ISTORAGE:
            if (m->pstg)
                m->pstg->Release();
            break;
        case TYMED_FILE:
            CoTaskMemFree(m->lpszFileName);
            break;
        case TYMED_ENHMF:
            if (m->hEnhMetaFile)
                DeleteEnhMetaFile(m->hEnhMetaFile);
            break;
        case TYMED_GDI:
            if (m->hBitmap)
                DeleteObject(m->hBitmap);
            break;
        default:
            break;
        }
    }
    m->tymed = TYMED_NULL;
    m->pUnkForRelease = nullptr;
}

HRESULT OleSave(IPersistStorage* pPS, IStorage* pStg, BOOL fSameAsLoad)
{
    if (!pPS || !pStg)
        return E_INVALIDARG;
    CLSID clsid{};
    HRESULT hr = pPS->GetClassID(&clsid);
    if (SUCCEEDED(hr))
        hr = WriteClassStg(pStg, clsid);
    if (SUCCEEDED(hr))
        hr = pPS->Save(pStg, fSameAsLoad);
    if (SUCCEEDED(hr))
        hr = pStg->Commit(0);
    return hr;
}

HRESULT OleLoad(IStorage* pStg, REFIID riid, IOleClientSite* pClientSite, LPVOID* ppvObj)
{
    if (!ppvObj)
        return E_POINTER;
    *ppvObj = nullptr;
    if (!pStg)
        return E_INVALIDARG;
    CLSID clsid{};
    HRESULT hr = ReadClassStg(pStg, &clsid);
    if (FAILED(hr))
        return hr;
    IUnknown* unk = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IUnknown,
                          reinterpret_cast<void**>(&unk));
    if (FAILED(hr))
        return hr;
    IPersistStorage* ps = nullptr;
    hr = unk->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps));
    if (SUCCEEDED(hr)) {
        hr = ps->Load(pStg);
        ps->Release();
    }
    if (SUCCEEDED(hr) && pClientSite) {
        IOleObject* obj = nullptr;
        if (SUCCEEDED(unk->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&obj)))) {
            obj->SetClientSite(pClientSite);
            obj->Release();
        }
    }
    if (SUCCEEDED(hr))
        hr = unk->QueryInterface(riid, ppvObj);
    unk->Release();
    return hr;
}

namespace qvcom {

IDropTarget* GetRegisteredDropTarget(HWND hwnd)
{
    DropState& s = Drops();
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.targets.find(hwnd);
    if (it == s.targets.end())
        return nullptr;
    it->second->AddRef();
    return it->second;
}

void SetDragDropTargetForTesting(HWND hwnd, POINTL screenPoint, DWORD keyState)
{
    DropState& s = Drops();
    std::lock_guard<std::mutex> g(s.lock);
    s.testWindow = hwnd;
    s.testPoint = screenPoint;
    s.testKeys = keyState;
}

} // namespace qvcom
