// CScrollViewPageCounter: the small window beside the vertical scroll bar that names the page
// while its thumb is dragged. It deletes itself when its window goes.
#pragma once

#include "platform/mfcui/Wnd.h"

class CScrollViewPageCounter : public CWnd {
public:
    // Created hidden, a child of the view.
    explicit CScrollViewPageCounter(CWnd* view);
    ~CScrollViewPageCounter() override;

    // Shows "Page n" (string 14960) at the height where the current drag began.
    void ShowPage(int page);
    // The next ShowPage starts a new drag at the cursor's height.
    static void EndDrag();

    const CString& GetText() const { return m_text; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    CWnd* m_pView;
    CString m_text;
    int m_nDragY = 0;
};
