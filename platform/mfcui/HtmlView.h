// CHtmlView: a view that hosts the web-browser control (created by its class id) as an
// in-place OLE control filling the view, with the browser's events as virtual functions and
// the host's answers to the browser (IDocHostUIHandler) as overridable hooks.
// COleControlSite: the site of one control in a window; a derived site may answer more
// interfaces (GetInterfaceHook), as MFC's interface maps do.
#pragma once

#include "platform/mfcui/View.h"

#include "platform/com/OaIdl.h"
#include "platform/com/OleIdl.h"

struct IWebBrowser2;
struct IDispatch;
struct _DOCHOSTUIINFO;
class CByteArray;

// The window whose controls the sites belong to.
class COleControlContainer {
public:
    explicit COleControlContainer(CWnd* pWnd) : m_pWnd(pWnd) {}
    CWnd* m_pWnd;
};

// One reference at construction, owned by the creator.
class COleControlSite : public IOleClientSite {
public:
    explicit COleControlSite(COleControlContainer* pCtrlCont);
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP SaveObject() override;
    STDMETHODIMP GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    STDMETHODIMP GetContainer(IOleContainer** ppContainer) override;
    STDMETHODIMP ShowObject() override;
    STDMETHODIMP OnShowWindow(BOOL fShow) override;
    STDMETHODIMP RequestNewObjectLayout() override;

    COleControlContainer* m_pCtrlCont;

protected:
    virtual ~COleControlSite();
    // Further interfaces of a derived site (not add-referenced); null when none.
    virtual void* GetInterfaceHook(REFIID riid);

private:
    ULONG m_refs = 1;
};

class CHtmlView : public CView {
    DECLARE_DYNAMIC(CHtmlView)
public:
    CHtmlView();
    ~CHtmlView() override;

    // Creates the view and the browser control in it; FALSE when either cannot be made (the
    // control's class not registered, say).
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;

    void Navigate2(LPCTSTR lpszURL, DWORD dwFlags = 0, LPCTSTR lpszTargetFrameName = nullptr,
                   LPCTSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
    void GoBack();
    void GoForward();
    // The document (add-referenced); null before the first page has loaded.
    LPDISPATCH GetHtmlDocument() const;
    CString GetLocationURL() const;

    // ---- the browser's events ----
    virtual void OnBeforeNavigate2(LPCTSTR lpszURL, DWORD nFlags, LPCTSTR lpszTargetFrameName,
                                   CByteArray& baPostedData, LPCTSTR lpszHeaders, BOOL* pbCancel);
    virtual void OnNavigateComplete2(LPCTSTR strURL);
    virtual void OnDocumentComplete(LPCTSTR lpszURL);
    virtual void OnProgressChange(LONG nProgress, LONG nProgressMax);
    virtual void OnCommandStateChange(LONG nCommand, BOOL bEnable);
    virtual void OnTitleChange(LPCTSTR lpszText);
    virtual void OnSetSecureLockIcon(int nSecureLockIcon);
    // The raw forms; the defaults call the ones above.
    virtual void BeforeNavigate2(LPDISPATCH pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                                 VARIANT* PostData, VARIANT* Headers, VARIANT_BOOL* Cancel);
    virtual void NavigateComplete2(LPDISPATCH pDisp, VARIANT* URL);
    virtual void DocumentComplete(LPDISPATCH pDisp, VARIANT* URL);

    // ---- the host's answers to the browser (the default site calls these) ----
    virtual HRESULT OnShowContextMenu(DWORD dwID, LPPOINT ppt, LPUNKNOWN pcmdtReserved, LPDISPATCH pdispReserved);
    virtual HRESULT OnGetHostInfo(_DOCHOSTUIINFO* pInfo);
    virtual HRESULT OnTranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID);
    virtual HRESULT OnGetOptionKeyPath(LPOLESTR* pchKey, DWORD dwReserved);
    virtual HRESULT OnGetExternal(LPDISPATCH* lppDispatch);

    // Makes the site of the browser control; FALSE (or a null site) gives the default site.
    virtual BOOL CreateControlSite(COleControlContainer* pContainer, COleControlSite** ppSite, UINT nID,
                                   REFCLSID clsid);

    CWnd m_wndBrowser;
    IWebBrowser2* m_pBrowserApp = nullptr;

protected:
    void OnDraw(CDC* pDC) override;
    // A view owns itself: it is deleted after its window.
    void PostNcDestroy() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    class EventSink;
    void ReleaseBrowser();

    COleControlContainer m_container;
    COleControlSite* m_pSite = nullptr;
    IOleObject* m_pObject = nullptr;
    EventSink* m_pSink = nullptr;
    DWORD m_dwCookie = 0;
};
