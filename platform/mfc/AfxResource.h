// Where MFC finds its resources: the resource handle (a language library once the program sets
// one) first, then the program itself. A null handle stands for the program.
#pragma once

#include "platform/mfc/Afx.h"

HINSTANCE AFXAPI AfxGetInstanceHandle();
// The program until AfxSetResourceHandle names another module.
HINSTANCE AFXAPI AfxGetResourceHandle();
// The module is not loaded or freed here: the caller keeps it loaded while it is the handle.
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);
// The module that has the resource: the resource handle when it has it, else the program.
HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);
// The same for string nID (its string block).
HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT nID);
