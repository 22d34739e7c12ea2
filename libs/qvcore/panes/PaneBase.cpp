/*
 * Reads a pane's name live from its window caption, cut to 254 characters by the buffer size
 * passed.
 */
#include "libs/qvcore/panes/PaneBase.h"

#include "platform/mfcui/WndMsgMap.h"

BEGIN_MESSAGE_MAP(COrvantaPaneBase, CWnd)
END_MESSAGE_MAP()

CString COrvantaPaneBase::getName()
{
    if (m_hWnd == nullptr)
        return CString();
    WCHAR text[cnstMaxNameSize + 1] = {};
    ::GetWindowTextW(m_hWnd, text, cnstMaxNameSize);
    return CString(text);
}
