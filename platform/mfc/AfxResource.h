// Where MFC finds its resources: the resource handle (a language library once the program sets
// one) first, then the program itself, then the modules of the resource chain (extension
// libraries, newest first). A null handle stands for the program.
#pragma once

#include "platform/mfc/Afx.h"

#include <vector>

HINSTANCE AFXAPI AfxGetInstanceHandle();
// The program until AfxSetResourceHandle names another module.
HINSTANCE AFXAPI AfxGetResourceHandle();
// The module is not loaded or freed here: the caller keeps it loaded while it is the handle.
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);
// The module that has the resource: the resource handle when it has it, else the program.
HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);
// The same for string nID (its string block).
HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT nID);

// ---- MFC extension libraries ----
// An extension library's record: its module, set by AfxInitExtensionModule.
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
};
// Records the module (its resources are its own); FALSE for a null module.
BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
// Unlinks every chain entry of the module and forgets it.
void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

// One entry of the resource chain: while it lives, its module's resources are found by
// AfxFindResourceHandle. Entries are made with new and freed by AfxTermExtensionModule.
class CDynLinkLibrary : public CObject {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
    CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource);
    ~CDynLinkLibrary() override;

    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
};
// The resource modules of the chain, newest first.
std::vector<HMODULE> AfxResourceChainForTesting();
