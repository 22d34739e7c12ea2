/*
 * Unpacks a selection for an edit window, so that 0x00050002 selects from 2 to 5, and closes a
 * command that changed a document.
 */
#include "apps/qvcalc/model/sheet/SheetHelpers.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfc/Document.h"
#include "platform/user/WinUser.h"

void SelectEditRange(DWORD packed, HWND edit)
{
    if (!edit)
        return;
    ::SendMessageW(edit, EM_SETSEL, WPARAM(LOWORD(packed)), LPARAM(HIWORD(packed)));
    ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void EndWaitAndSetModified(CDocument& document)
{
    document.EndWaitCursor();
    document.SetModifiedFlag(TRUE);
}
