/*
 * Decides which module's resources serve a request: first the handle set by AfxSetResourceHandle,
 * then the program, then the chain of extension modules. Chain entries add themselves when
 * constructed and remove themselves when destroyed, both under the chain's mutex. The override
 * handle is atomic and needs no lock.
 */
#include "platform/mfc/AfxResource.h"

#include "platform/win/Module.h"
#include "platform/win/Resource.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {
// Null means no override: AfxGetResourceHandle then answers with the program's own handle.
std::atomic<HINSTANCE> g_resourceHandle{nullptr};

// The resource chain, newest first. Entries are owned by their extension module's state.
std::mutex g_chainMutex;
std::vector<CDynLinkLibrary*> g_chain;

HINSTANCE findInChain(LPCTSTR lpszName, LPCTSTR lpszType)
{
    std::lock_guard lock(g_chainMutex);
    // An entry without a resource handle is skipped, because to FindResourceW a null module means
    // the program itself.
    for (CDynLinkLibrary* entry : g_chain)
        if (entry->m_hResource != nullptr && FindResourceW(entry->m_hResource, lpszName, lpszType) != nullptr)
            return entry->m_hResource;
    return nullptr;
}
} // namespace

HINSTANCE AFXAPI AfxGetInstanceHandle() { return GetModuleHandleW(nullptr); }

HINSTANCE AFXAPI AfxGetResourceHandle()
{
    HINSTANCE h = g_resourceHandle.load();
    return h != nullptr ? h : AfxGetInstanceHandle();
}

void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource) { g_resourceHandle.store(hInstResource); }

HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType)
{
    // Read directly rather than through AfxGetResourceHandle, which would put the program in place
    // of null and have it searched twice.
    HINSTANCE h = g_resourceHandle.load();
    if (h != nullptr && FindResourceW(h, lpszName, lpszType) != nullptr)
        return h;
    HINSTANCE program = AfxGetInstanceHandle();
    if (FindResourceW(program, lpszName, lpszType) != nullptr)
        return program;
    if (HINSTANCE chained = findInChain(lpszName, lpszType))
        return chained;
    // Also the answer when no module has the resource, so the result does not prove that it
    // exists.
    return program;
}

BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule)
{
    if (hModule == nullptr)
        return FALSE;
    state.hModule = hModule;
    state.hResource = hModule;
    state.bInitialized = TRUE;
    return TRUE;
}

void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL)
{
    if (!state.bInitialized)
        return;
    // The entries are gathered under the lock but deleted after it is released: the destructor
    // takes the same mutex, which is not recursive, and erases from the chain being walked.
    std::vector<CDynLinkLibrary*> mine;
    {
        std::lock_guard lock(g_chainMutex);
        for (CDynLinkLibrary* entry : g_chain)
            if (entry->m_hModule == state.hModule)
                mine.push_back(entry);
    }
    for (CDynLinkLibrary* entry : mine)
        delete entry; // unlinks itself
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(bSystem)
{
    std::lock_guard lock(g_chainMutex);
    // Put in front, so the module added last is searched first and its resources hide those of the
    // same name in older ones.
    g_chain.insert(g_chain.begin(), this);
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource)
    : m_hModule(hModule), m_hResource(hResource), m_bSystem(FALSE)
{
    std::lock_guard lock(g_chainMutex);
    g_chain.insert(g_chain.begin(), this);
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    std::lock_guard lock(g_chainMutex);
    g_chain.erase(std::remove(g_chain.begin(), g_chain.end(), this), g_chain.end());
}

std::vector<HMODULE> AfxResourceChainForTesting()
{
    std::lock_guard lock(g_chainMutex);
    std::vector<HMODULE> out;
    for (CDynLinkLibrary* entry : g_chain)
        out.push_back(entry->m_hResource);
    return out;
}

HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT nID)
{
    // String tables are stored in blocks of 16, numbered from 1. String 1000 gives 62 + 1, block
    // 63, which holds 992 to 1007. Only the block is looked for, so the string itself may still be
    // empty.
    return AfxFindResourceHandle(MAKEINTRESOURCEW((nID >> 4) + 1), RT_STRING);
}
