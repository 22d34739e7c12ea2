/*
 * Shows an HTML file as a picture by letting the web browser control draw it once into a bitmap.
 * InitHtmlImage builds a hidden child window with the control and an event sink in it, and has to
 * succeed before LoadHtmlFileName can render anything. Render then navigates and pumps messages
 * until the sink reports the document complete, which clears m_bWaiting, and draws the page body
 * into m_pBitmap. OnPaint only reads that bitmap, so painting never touches the browser.
 */
#include "libs/qvctrls/html/HtmlPreviewWnd.h"

#include "platform/com/OcIdl.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/HtmlView.h"
#include "platform/mshtml/public/ExDisp.h"
#include "platform/mshtml/public/MsHtml.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"

IMPLEMENT_DYNCREATE(CCreateHTMLImage, CWnd)

namespace {
constexpr UINT kBrowserId = 100;
constexpr LONG kNavigateFlags = 14; // no history entry, no cache read, no cache write
} // namespace

// Receives the browser's events; only document-complete matters here.
class CCreateHTMLImage::EventSink final : public IDispatch {
public:
    explicit EventSink(CCreateHTMLImage* owner) : m_owner(owner) {}
    // The connection point may hold its reference longer than the owner lives; after this call,
    // late events find no owner and are dropped.
    void Detach() { m_owner = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // The event interface is a pure dispatch interface, so the one IDispatch pointer serves
        // all three ids.
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_DWebBrowserEvents2)
            return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        if (p)
            *p = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (id == DISPID_DOCUMENTCOMPLETE && m_owner)
            m_owner->OnDocumentComplete();
        return S_OK;
    }

private:
    ~EventSink() = default;
    // Starts at 1 for the creator, whose reference ReleaseControl gives back; the object deletes
    // itself at 0.
    ULONG m_refs = 1;
    // Not counted, as the owner holds the sink and a counted link back would form a cycle.
    CCreateHTMLImage* m_owner;
};

CCreateHTMLImage::CCreateHTMLImage() = default;

// The control goes before DestroyWindow, so it is closed while the window that hosts it still
// exists.
CCreateHTMLImage::~CCreateHTMLImage()
{
    delete m_pBitmap;
    ReleaseControl();
    DestroyWindow();
}

// Undoes Setup from any stage: each part is tested, released and set to null, so a half-built
// control and a second call both work.
void CCreateHTMLImage::ReleaseControl()
{
    if (m_pSink) {
        // Cut off first, so that nothing fired during the teardown below reaches the owner.
        m_pSink->Detach();
        IConnectionPointContainer* points = nullptr;
        IConnectionPoint* point = nullptr;
        // A zero cookie means Advise never succeeded, and there is no connection to end.
        if (m_pObject && m_dwCookie &&
            SUCCEEDED(m_pObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) {
            if (SUCCEEDED(points->FindConnectionPoint(IID_DWebBrowserEvents2, &point))) {
                point->Unadvise(m_dwCookie);
                point->Release();
            }
            points->Release();
        }
        m_dwCookie = 0;
        m_pSink->Release();
        m_pSink = nullptr;
    }
    if (m_pBrowser) {
        m_pBrowser->Release();
        m_pBrowser = nullptr;
    }
    // The host window is the control's: closing the control destroys it.
    if (m_browserWnd.m_hWnd)
        m_browserWnd.Detach();
    if (m_pObject) {
        m_pObject->Close(OLECLOSE_NOSAVE);
        // Makes the control let go of the site before this class drops its own reference to it.
        m_pObject->SetClientSite(nullptr);
        m_pObject->Release();
        m_pObject = nullptr;
    }
    if (m_pSite) {
        m_pSite->Release();
        m_pSite = nullptr;
    }
    // Last, because the site was constructed on this container.
    delete m_pContainer;
    m_pContainer = nullptr;
}

// Each stage runs only while ok holds, so a failure at any point falls through to the single
// cleanup at the end.
BOOL CCreateHTMLImage::Setup(CWnd* parent)
{
    // Without WS_VISIBLE and with an empty rectangle the window stays hidden; Render gives it its
    // size.
    if (!CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD, CRect(0, 0, 0, 0), parent, 0))
        return FALSE;
    // The browser control comes from the web-browser stand-in once it is registered; until
    // then the class is unknown and the preview shows its text.
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                         reinterpret_cast<void**>(&m_pObject))) &&
              m_pObject;
    HWND hBrowser = nullptr;
    if (ok) {
        m_pContainer = new COleControlContainer(this);
        m_pSite = new COleControlSite(m_pContainer);
        RECT empty{0, 0, 0, 0};
        IOleWindow* window = nullptr;
        // The order matters: the control needs its site before it can be activated in place, and
        // activation is what creates the window that GetWindow then returns.
        ok = SUCCEEDED(m_pObject->SetClientSite(m_pSite)) &&
             SUCCEEDED(m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_pSite, 0, m_hWnd, &empty)) &&
             SUCCEEDED(m_pObject->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window))) &&
             SUCCEEDED(window->GetWindow(&hBrowser)) && hBrowser && m_browserWnd.Attach(hBrowser);
        // Tested apart from ok, since the interface may have been obtained even though a later
        // step of the chain failed.
        if (window)
            window->Release();
    }
    if (ok) {
        ::SetWindowLongPtrW(hBrowser, GWLP_ID, LONG_PTR(kBrowserId));
        // HasBrowser answers from this pointer, so it stays null unless hosting has worked.
        ok = SUCCEEDED(m_pObject->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pBrowser))) &&
             m_pBrowser;
    }
    if (ok) {
        IConnectionPointContainer* points = nullptr;
        IConnectionPoint* point = nullptr;
        // This reference belongs to m_pSink; the connection takes its own in Advise.
        m_pSink = new EventSink(this);
        ok = SUCCEEDED(m_pObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))) &&
             SUCCEEDED(points->FindConnectionPoint(IID_DWebBrowserEvents2, &point)) &&
             SUCCEEDED(point->Advise(m_pSink, &m_dwCookie));
        if (point)
            point->Release();
        if (points)
            points->Release();
    }
    if (ok)
        return TRUE;
    ReleaseControl();
    DestroyWindow();
    return FALSE;
}

// Runs in three stages: navigate, wait for the document, draw its body. It dispatches messages
// while it waits, so other handlers of this thread can run before it returns.
BOOL CCreateHTMLImage::Render(LPCTSTR path)
{
    m_strPath = path;
    // Dropped before any check, so a failed load leaves no picture of the previous file behind.
    delete m_pBitmap;
    m_pBitmap = nullptr;
    if (path == nullptr || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES || !m_pBrowser)
        return FALSE;
    // The page is laid out at the size of the bitmap, whatever the size of the preview window.
    MoveWindow(0, 0, kWidth, kHeight, FALSE);
    m_browserWnd.MoveWindow(0, 0, kWidth, kHeight, FALSE);

    VARIANT url, flags, none;
    VariantInit(&url);
    VariantInit(&flags);
    VariantInit(&none);
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(path);
    flags.vt = VT_I4;
    flags.lVal = kNavigateFlags;
    // Set before the call, because the event may already arrive inside Navigate2 and would
    // otherwise be overwritten.
    m_bWaiting = true;
    HRESULT hr = m_pBrowser->Navigate2(&url, &flags, &none, &none, &none);
    // Frees the path string, ahead of the result check so that both outcomes do it.
    VariantClear(&url);
    if (FAILED(hr)) {
        m_bWaiting = false;
        return FALSE;
    }
    // The modal wait for document-complete. Headless, a queue that runs dry means the
    // document will not complete.
    while (m_bWaiting) {
        MSG msg;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            break;
        // The quit message is posted again for the outer message loop; m_bWaiting is still set, so
        // the render counts as failed.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (m_bWaiting) {
        m_bWaiting = false;
        return FALSE;
    }

    IDispatch* document = nullptr;
    IHTMLDocument2* doc = nullptr;
    IHTMLElement* body = nullptr;
    IHTMLElementRender* render = nullptr;
    BOOL ok = FALSE;
    if (SUCCEEDED(m_pBrowser->get_Document(&document)) && document &&
        SUCCEEDED(document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc))) &&
        SUCCEEDED(doc->get_body(&body)) && body) {
        // The result is not tested here: on failure render stays null, the drawing is skipped and
        // ok remains FALSE.
        body->QueryInterface(IID_IHTMLElementRender, reinterpret_cast<void**>(&render));
        IHTMLBodyElement* bodyElement = nullptr;
        if (SUCCEEDED(body->QueryInterface(IID_IHTMLBodyElement, reinterpret_cast<void**>(&bodyElement)))) {
            // With "auto" the body shows scroll bars only if its content does not fit.
            BSTR scroll = SysAllocString(u"auto");
            // These are raw interface pointers that no destructor releases, so each is given back
            // by hand before the throw.
            if (!scroll) {
                bodyElement->Release();
                body->Release();
                doc->Release();
                document->Release();
                if (render)
                    render->Release();
                AfxThrowMemoryException();
            }
            bodyElement->put_scroll(scroll);
            SysFreeString(scroll);
            bodyElement->Release();
        }
        if (render) {
            // A null window gives the DC of the whole screen. The bitmap is made compatible with
            // it and not with the new memory DC, which would yield a monochrome one.
            CClientDC screen(nullptr);
            m_pBitmap = new CBitmap;
            if (m_pBitmap->CreateCompatibleBitmap(&screen, kWidth, kHeight)) {
                CDC memory;
                memory.CreateCompatibleDC(&screen);
                CBitmap* old = memory.SelectObject(m_pBitmap);
                ok = SUCCEEDED(render->DrawToDC(memory.GetSafeHdc()));
                // The bitmap has to leave this DC before it can be deleted below or selected into
                // another DC by OnPaint.
                memory.SelectObject(old);
            }
            // Keeps the rule that a non-null m_pBitmap is a finished picture.
            if (!ok) {
                delete m_pBitmap;
                m_pBitmap = nullptr;
            }
            render->Release();
        }
    }
    // The chain above can stop after any of its steps, so each pointer is tested on its own.
    if (body)
        body->Release();
    if (doc)
        doc->Release();
    if (document)
        document->Release();
    return ok;
}

// Called by the sink, normally from a message dispatched in Render's loop, which then ends at its
// next test.
void CCreateHTMLImage::OnDocumentComplete() { m_bWaiting = false; }

BEGIN_MESSAGE_MAP(CHtmlPreviewWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CHtmlPreviewWnd::CHtmlPreviewWnd() : m_strNoPreview(u"No Preview") {}

CHtmlPreviewWnd::~CHtmlPreviewWnd() { delete m_pImage; }

// A renderer left from a failed attempt is kept and set up again by the next call.
int CHtmlPreviewWnd::InitHtmlImage()
{
    if (!m_pImage)
        m_pImage = new CCreateHTMLImage;
    return m_pImage->Setup(this) ? 1 : 0;
}

int CHtmlPreviewWnd::LoadHtmlFileName(LPCTSTR path)
{
    if (!m_pImage || !m_pImage->HasBrowser())
        return 0;
    const BOOL ok = m_pImage->Render(path);
    // Repaints after a failure too, so that the old picture gives way to the text.
    Invalidate(TRUE);
    return ok ? 1 : 0;
}

void CHtmlPreviewWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_pImage && m_pImage->GetBitmap()) {
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        CBitmap* old = memory.SelectObject(m_pImage->GetBitmap());
        // HALFTONE blends source pixels when shrinking, which keeps small text more readable than
        // dropping rows and columns.
        dc.SetStretchBltMode(HALFTONE);
        // The picture fills the client area without keeping its proportions: in a client of 512 x
        // 768 the width is halved and the height unchanged.
        dc.StretchBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, CCreateHTMLImage::kWidth,
                      CCreateHTMLImage::kHeight, SRCCOPY);
        memory.SelectObject(old);
        return;
    }
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    dc.DrawText(m_strNoPreview, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
