/*
 * Stores a window placement as ten comma-separated numbers in the application's profile and reads
 * it back. The object is itself the WINDOWPLACEMENT, so loading fills it and saving refreshes it
 * from the window.
 */
#include "support/qvtool/misc/WindowPos.h"

#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/Wnd.h"

#include <cstdlib>
#include <string>
#include <vector>

CXTPWindowPos::CXTPWindowPos() : tagWINDOWPLACEMENT{}
{
    // GetWindowPlacement and SetWindowPlacement need the structure's size in length.
    length = sizeof(WINDOWPLACEMENT);
    showCmd = SW_SHOWNORMAL;
}

BOOL CXTPWindowPos::LoadWindowPos(LPCTSTR lpszWndPos, LPCTSTR lpszSection)
{
    qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (profile == nullptr)
        return FALSE;
    CString text = profile->GetProfileString(lpszSection, lpszWndPos, u"");
    std::string narrow;
    for (int i = 0; i < text.GetLength(); ++i) {
        char16_t c = text[i];
        // Letting through only digits, minus signs and commas makes the narrowing to char below
        // lossless.
        if (!((c >= u'0' && c <= u'9') || c == u'-' || c == u','))
            return FALSE;
        narrow += char(c);
    }
    std::vector<long> values;
    const char* p = narrow.c_str();
    while (*p != 0) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        // No number at this place, as in two commas running, or a value beyond a million either
        // way rejects the whole text; strtol's result on overflow also falls outside that range.
        if (end == p || v < -1000000 || v > 1000000)
            return FALSE;
        values.push_back(v);
        p = *end == ',' ? end + 1 : end;
        if (*end != ',' && *end != 0)
            return FALSE;
    }
    // A missing entry reads as empty text and fails here with no values. The members are assigned
    // only after this test, so a rejected text leaves the placement as it was.
    if (values.size() != 10 || values[1] < 0 || values[1] > SW_FORCEMINIMIZE)
        return FALSE;
    flags = UINT(values[0]);
    showCmd = UINT(values[1]);
    ptMinPosition = POINT{LONG(values[2]), LONG(values[3])};
    ptMaxPosition = POINT{LONG(values[4]), LONG(values[5])};
    rcNormalPosition = RECT{LONG(values[6]), LONG(values[7]), LONG(values[8]), LONG(values[9])};
    return TRUE;
}

BOOL CXTPWindowPos::LoadWindowPos(CWnd* pWnd, LPCTSTR lpszWndPos, LPCTSTR lpszSection)
{
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr || !LoadWindowPos(lpszWndPos, lpszSection))
        return FALSE;
    WINDOWPLACEMENT wp = *this;
    // A window not yet visible gets its position but stays hidden; the stored command remains in
    // showCmd, for the caller to pass on when it shows the window.
    wp.showCmd = (pWnd->GetStyle() & WS_VISIBLE) ? showCmd : SW_HIDE;
    return ::SetWindowPlacement(pWnd->m_hWnd, &wp);
}

BOOL CXTPWindowPos::SaveWindowPos(CWnd* pWnd, LPCTSTR lpszWndPos, LPCTSTR lpszSection)
{
    qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (profile == nullptr || pWnd == nullptr || pWnd->m_hWnd == nullptr)
        return FALSE;
    length = sizeof(WINDOWPLACEMENT);
    if (!::GetWindowPlacement(pWnd->m_hWnd, this))
        return FALSE;
    CString text;
    // The order of the fields must match the indexes LoadWindowPos reads: flags, show command,
    // minimized point, maximized point, normal rectangle.
    text.Format(u"%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", flags, showCmd, ptMinPosition.x, ptMinPosition.y, ptMaxPosition.x,
                ptMaxPosition.y, rcNormalPosition.left, rcNormalPosition.top, rcNormalPosition.right,
                rcNormalPosition.bottom);
    return profile->WriteProfileString(lpszSection, lpszWndPos, text.GetString());
}
