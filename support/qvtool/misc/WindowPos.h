// CXTPWindowPos: a window's placement kept in the application's profile (section
// lpszSection, value lpszWndPos), so that a main window reopens where it was.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/user/UserTypes.h"

class CWnd;

class CXTPWindowPos : public tagWINDOWPLACEMENT {
public:
    CXTPWindowPos();
    // Reads the stored placement; FALSE when none is stored or it is damaged (nothing changes).
    BOOL LoadWindowPos(LPCTSTR lpszWndPos = u"WindowPos", LPCTSTR lpszSection = u"Settings");
    // Reads and applies it to the window (the show command is kept for the caller).
    BOOL LoadWindowPos(CWnd* pWnd, LPCTSTR lpszWndPos = u"WindowPos", LPCTSTR lpszSection = u"Settings");
    BOOL SaveWindowPos(CWnd* pWnd, LPCTSTR lpszWndPos = u"WindowPos", LPCTSTR lpszSection = u"Settings");
};
