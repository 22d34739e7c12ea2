// The HTML control of every messaging window: MFC's HTML view used as a child control of its
// dialog. It passes the browser's events to the dialog, keeps accelerators working in the page,
// shows a wait cursor and disables the browser while a network page loads, and answers the
// browser's host questions (context menu, option key, external object) for the control site.
#pragma once

#include "platform/mfcui/HtmlView.h"

#include <memory>

class CMCXHTMLDialog;
class WMCXWaitCursor;

class CHtmlCtrl : public CHtmlView {
public:
    CHtmlCtrl();
    ~CHtmlCtrl() override;

    // A visible child of the owner with the rectangle and id; FALSE when it cannot be made.
    BOOL Create(CMCXHTMLDialog* owner, const RECT& rect, UINT id);
    using CHtmlView::Create;
    // What page scripts reach as window.external (not owned; null: none).
    void SetExternalDispatch(IDispatch* dispatch) { m_externalDispatch = dispatch; }
    IDispatch* GetExternalDispatch() const { return m_externalDispatch; }
    CMCXHTMLDialog* GetOwnerDialog() const { return m_owner; }
    bool IsNetworkLoad() const { return m_networkLoad; }
    bool HasWaitCursor() const { return m_waitCursor != nullptr; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    void BeforeNavigate2(LPDISPATCH pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                         VARIANT* Headers, VARIANT_BOOL* Cancel) override;
    void NavigateComplete2(LPDISPATCH pDisp, VARIANT* URL) override;
    void DocumentComplete(LPDISPATCH pDisp, VARIANT* URL) override;
    void OnProgressChange(LONG nProgress, LONG nProgressMax) override;
    void OnCommandStateChange(LONG nCommand, BOOL bEnable) override;
    void OnTitleChange(LPCTSTR lpszText) override;
    void OnSetSecureLockIcon(int nSecureLockIcon) override;

    BOOL CreateControlSite(COleControlContainer* pContainer, COleControlSite** ppSite, UINT nID,
                           REFCLSID clsid) override;
    // The context-menu rule: text fields keep their edit menu; elsewhere the dialog decides.
    HRESULT OnShowContextMenu(DWORD dwID, LPPOINT ppt, LPUNKNOWN pcmdtReserved, LPDISPATCH pdispReserved) override;
    HRESULT OnGetOptionKeyPath(LPOLESTR* pchKey, DWORD dwReserved) override;
    HRESULT OnGetExternal(LPDISPATCH* lppDispatch) override;

    // How long a network page may take before the control gives up waiting for it.
    static constexpr UINT kLoadTimeoutMs = 30000;
    static constexpr UINT_PTR kLoadTimer = 0x4D43;

protected:
    void PostNcDestroy() override;
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()

private:
    void NewWaitCursor();
    void EndLoad();

    IDispatch* m_externalDispatch = nullptr;
    CMCXHTMLDialog* m_owner = nullptr;
    std::unique_ptr<WMCXWaitCursor> m_waitCursor;
    bool m_networkLoad = false;
    HWND m_focusWindow = nullptr;
};

// The site of the browser control in a CHtmlCtrl: it answers IDocHostUIHandler for the browser.
class CCustomControlSite : public COleControlSite {
public:
    explicit CCustomControlSite(COleControlContainer* pCtrlCont);

protected:
    ~CCustomControlSite() override;
    void* GetInterfaceHook(REFIID riid) override;

private:
    class XDocHostUIHandler;
    std::unique_ptr<XDocHostUIHandler> m_xDocHostUIHandler;
    friend class XDocHostUIHandler;
};
