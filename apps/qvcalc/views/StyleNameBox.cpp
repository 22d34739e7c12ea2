#include "apps/qvcalc/views/StyleNameBox.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <string>

#ifndef CB_SETEDITSEL
#define CB_SETEDITSEL 0x0142
#endif

namespace {

void Enable(HWND dialog, int id, BOOL on)
{
    if (HWND h = ::GetDlgItem(dialog, id))
        ::EnableWindow(h, on);
}

} // namespace

void CSStyleNameBox::OnSelChange(HWND dialog)
{
    Enable(dialog, IDC_S_STYLE_ADD, FALSE);
    Enable(dialog, IDC_S_STYLE_DELETE, TRUE);
    Enable(dialog, IDC_S_STYLE_LOAD, TRUE);
}

void CSStyleNameBox::OnEditChange(HWND dialog)
{
    HWND box = ::GetDlgItem(dialog, IDC_S_STYLE_NAME);
    if (!box)
        return;
    const int length = ::GetWindowTextLengthW(box);
    std::u16string text(size_t(length) + 1, u'\0');
    text.resize(size_t(std::max(0, ::GetWindowTextW(box, text.data(), length + 1))));
    const LRESULT found = text.empty() ? LRESULT(CB_ERR)
                                       : ::SendMessageW(box, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (found == CB_ERR) {
        Enable(dialog, IDC_S_STYLE_ADD, !text.empty());
        Enable(dialog, IDC_S_STYLE_DELETE, FALSE);
        Enable(dialog, IDC_S_STYLE_LOAD, FALSE);
        return;
    }
    Enable(dialog, IDC_S_STYLE_ADD, FALSE);
    Enable(dialog, IDC_S_STYLE_DELETE, TRUE);
    Enable(dialog, IDC_S_STYLE_LOAD, TRUE);
    ::SendMessageW(box, CB_SETCURSEL, WPARAM(found), 0);
    ::SendMessageW(box, CB_SETEDITSEL, 0, MAKELPARAM(WORD(text.size()), WORD(0xFFFF)));
}

BOOL CSStyleNameBox::OnCommand(HWND dialog, WPARAM wParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_S_STYLE_NAME && code == CBN_SELCHANGE) {
        OnSelChange(dialog);
        return TRUE;
    }
    if (id == IDC_S_STYLE_NAME && code == CBN_EDITCHANGE) {
        OnEditChange(dialog);
        return TRUE;
    }
    // The all-pages box is read when a style is loaded; a click changes nothing here.
    return id == IDC_S_STYLE_ALL_PAGES && code == BN_CLICKED;
}
