#include "platform/mfc/AfxResource.h"

#include "platform/win/Module.h"
#include "platform/win/Resource.h"

#include <atomic>

namespace {
std::atomic<HINSTANCE> g_resourceHandle{nullptr};
}

HINSTANCE AFXAPI AfxGetInstanceHandle() { return GetModuleHandleW(nullptr); }

HINSTANCE AFXAPI AfxGetResourceHandle()
{
    HINSTANCE h = g_resourceHandle.load();
    return h != nullptr ? h : AfxGetInstanceHandle();
}

void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource) { g_resourceHandle.store(hInstResource); }

HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType)
{
    HINSTANCE h = g_resourceHandle.load();
    if (h != nullptr && FindResourceW(h, lpszName, lpszType) != nullptr)
        return h;
    return AfxGetInstanceHandle();
}

HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT nID)
{
    return AfxFindResourceHandle(MAKEINTRESOURCEW((nID >> 4) + 1), RT_STRING);
}
