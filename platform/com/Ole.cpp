// OLE initialisation, drop-target registration, headless drag and drop, storage media, saving
// and loading objects in storages.
#include "platform/com/OleIdl.h"

#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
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

namespace {

// The drop target of the window under a screen point: its own, else its nearest ancestor's.
IDropTarget* targetAt(POINTL pt, HWND* found)
{
    HWND h = WindowFromPoint(POINT{pt.x, pt.y});
    for (; h != nullptr; h = GetAncestor(h, GA_PARENT)) {
        if (IDropTarget* t = qvcom::GetRegisteredDropTarget(h)) {
            *found = h;
            return t;
        }
    }
    *found = nullptr;
    return nullptr;
}

DWORD keysOf(WPARAM mouseKeys)
{
    DWORD k = DWORD(mouseKeys) & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL);
    if (GetKeyState(VK_MENU) < 0)
        k |= MK_ALT;
    return k;
}

DWORD currentKeys()
{
    WPARAM m = 0;
    if (GetKeyState(VK_LBUTTON) < 0)
        m |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0)
        m |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0)
        m |= MK_MBUTTON;
    if (GetKeyState(VK_SHIFT) < 0)
        m |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        m |= MK_CONTROL;
    return keysOf(m);
}

// One drag: the target under the pointer and the effect it last answered.
struct DragSession {
    IDataObject* data;
    IDropSource* source;
    DWORD okEffects;
    HWND window = nullptr;
    IDropTarget* target = nullptr; // referenced
    POINTL pt{};
    DWORD keys = 0;
    DWORD effect = DROPEFFECT_NONE;

    void leave()
    {
        if (target) {
            target->DragLeave();
            target->Release();
            target = nullptr;
        }
        window = nullptr;
        effect = DROPEFFECT_NONE;
    }

    // The pointer or the keys changed: enter, leave or move over the target under the point.
    void move()
    {
        HWND h = nullptr;
        IDropTarget* t = targetAt(pt, &h);
        DWORD e = okEffects;
        if (t != nullptr && h == window) {
            t->Release();
            if (FAILED(target->DragOver(keys, pt, &e)))
                e = DROPEFFECT_NONE;
        } else {
            leave();
            if (t != nullptr) {
                window = h;
                target = t;
                if (FAILED(target->DragEnter(data, keys, pt, &e)))
                    e = DROPEFFECT_NONE;
            } else {
                e = DROPEFFECT_NONE;
            }
        }
        effect = e & (okEffects | DROPEFFECT_SCROLL);
        source->GiveFeedback(effect);
    }
};

} // namespace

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
    if (hwnd) {
        IDropTarget* target = qvcom::GetRegisteredDropTarget(hwnd);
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

    // The drag follows the input already queued (mouse, keys), as the modal loop of a real drag
    // follows the user; other messages are dispatched meanwhile. Headless, no input comes after
    // the queue runs dry, so an empty queue ends the drag as Escape would.
    DragSession d{pDataObj, pDropSource, dwOKEffects};
    DWORD pos = GetMessagePos();
    d.pt = POINTL{SHORT(LOWORD(pos)), SHORT(HIWORD(pos))};
    d.keys = currentKeys();
    d.move();
    BOOL escape = FALSE;
    bool dry = false; // no input left: this is the drag's last turn
    constexpr int kMaxMessages = 100000; // a window that keeps posting to itself cannot hang the drag
    for (int n = 0;; ++n) {
        HRESULT q = pDropSource->QueryContinueDrag(escape, d.keys);
        if (q == S_OK && dry)
            q = DRAGDROP_S_CANCEL; // a source that ignores Escape still ends here
        if (q == DRAGDROP_S_DROP) {
            if (d.target == nullptr || (d.effect & dwOKEffects) == DROPEFFECT_NONE) {
                d.leave();
                return DRAGDROP_S_CANCEL;
            }
            DWORD e = dwOKEffects;
            HRESULT hr = d.target->Drop(pDataObj, d.keys, d.pt, &e);
            d.target->Release();
            d.target = nullptr;
            if (FAILED(hr))
                return hr;
            *pdwEffect = e & dwOKEffects;
            return DRAGDROP_S_DROP;
        }
        if (q != S_OK) {
            d.leave();
            return FAILED(q) ? q : DRAGDROP_S_CANCEL;
        }
        MSG m;
        if (n >= kMaxMessages || !PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            escape = TRUE;
            dry = true;
            continue;
        }
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam));
            escape = TRUE;
        } else if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.message != WM_MOUSEWHEEL &&
                   m.message != WM_MOUSEHWHEEL) {
            POINT p{SHORT(LOWORD(m.lParam)), SHORT(HIWORD(m.lParam))};
            ClientToScreen(m.hwnd, &p);
            d.pt = POINTL{p.x, p.y};
            d.keys = keysOf(m.wParam);
            d.move();
        } else if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN ||
                   m.message == WM_SYSKEYUP) {
            if (m.wParam == VK_ESCAPE && (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN))
                escape = TRUE;
            DWORD k = currentKeys() & ~DWORD(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
            k |= d.keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
            if (k != d.keys) {
                d.keys = k;
                d.move();
            }
        } else {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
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
        case TYMED_MFPICT:
            // The METAFILEPICT block and the metafile it names.
            if (m->hGlobal) {
                if (auto* pict = static_cast<METAFILEPICT*>(GlobalLock(m->hGlobal))) {
                    if (pict->hMF)
                        DeleteMetaFile(pict->hMF);
                    GlobalUnlock(m->hGlobal);
                }
                GlobalFree(m->hGlobal);
            }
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

HRESULT OleRun(IUnknown* pUnknown)
{
    return pUnknown ? S_OK : E_INVALIDARG;
}

BOOL OleIsRunning(IOleObject* pObject)
{
    return pObject ? TRUE : FALSE;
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
