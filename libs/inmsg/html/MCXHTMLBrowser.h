// The in-page browser: a small resizable modal window that a page opens with the Browse
// command; Back and Forward buttons, a progress bar and a lock icon for secure pages below the
// page. Its page object is a plain CMCXPage, so the page in it can send commands too.
#pragma once

#include "libs/inmsg/html/MCXHTMLDialog.h"

#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/StdControls.h"

namespace MRVMCX {
class IMessageData;
}

// The strip of the in-page browser with its two buttons (Back 1073, Forward 1074); a click on an
// enabled button sends WM_COMMAND with its id to the toolbar's parent.
class CMCXBrowserToolBar : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;
    void EnableButton(UINT command, bool enable);
    bool IsButtonEnabled(UINT command) const;
    // The rectangle of the button at index 0 or 1, in toolbar coordinates.
    CRect GetItemRect(int index) const;

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    bool m_enabled[2] = {false, false};
};

class CMCXHTMLBrowser : public CMCXHTMLDialog {
public:
    CMCXHTMLBrowser(WMCXCoreMap* coreMap, WMCXCoreBase* core, MRVMCX::IMessageData* messageData, const WCHAR* url,
                    HINSTANCE resourceModule, HWND parentWindow);
    ~CMCXHTMLBrowser() override;

    void SetBrowserWidth(int width) { m_browserWidth = width; }
    void SetBrowserHeight(int height) { m_browserHeight = height; }
    // The page's result after the window has closed; -1 without a page.
    int GetPageResult() const;

    BOOL OnInitDialog() override;
    void OnProgressChange(LONG progress, LONG progressMax) override;
    void OnCommandStateChange(LONG command, BOOL enable) override;
    void OnSetSecureLockIcon(int level) override;
    void ResizeWindow(int width, int height) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The tooltip text of a toolbar button; empty for other ids.
    std::u16string ToolTipText(UINT id) const;

    CMCXBrowserToolBar& ToolBar() { return m_toolBar; }
    CProgressCtrl& Progress() { return m_progress; }
    CStatic& LockIcon() { return m_lockIcon; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void LayoutControls();

    CMCXBrowserToolBar m_toolBar;
    CWnd m_sizeGrip;
    CProgressCtrl m_progress;
    CStatic m_lockIcon;
    CStatic m_separator;
    CImageList m_imageList;
    HBITMAP m_bitmap = nullptr;
    int m_browserHeight = 400;
    int m_browserWidth = 600;
};
