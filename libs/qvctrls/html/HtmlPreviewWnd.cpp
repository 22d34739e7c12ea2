#include "libs/qvctrls/html/HtmlPreviewWnd.h"

#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/win/File.h"

IMPLEMENT_DYNCREATE(CCreateHTMLImage, CWnd)

namespace {
// The system's WebBrowser control and its automation interface.
constexpr const char16_t* kWebBrowserClsid = u"{8856F961-340A-11D0-A96B-00C04FD705A2}";
constexpr const char16_t* kWebBrowser2Iid = u"{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}";
} // namespace

CCreateHTMLImage::CCreateHTMLImage() = default;

CCreateHTMLImage::~CCreateHTMLImage()
{
    delete m_pBitmap;
    m_browserWnd.DestroyWindow();
    if (m_pBrowser)
        m_pBrowser->Release();
    DestroyWindow();
}

BOOL CCreateHTMLImage::Setup(CWnd* parent)
{
    if (!CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD, CRect(0, 0, 0, 0), parent, 0))
        return FALSE;
    CLSID clsid{};
    IID iid{};
    IUnknown* control = nullptr;
    // The browser control comes from the web-browser stand-in once it is registered; until
    // then the class is unknown and the preview shows its text.
    if (SUCCEEDED(CLSIDFromString(kWebBrowserClsid, &clsid)) && SUCCEEDED(IIDFromString(kWebBrowser2Iid, &iid)) &&
        SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&control))) &&
        control) {
        IUnknown* browser = nullptr;
        if (SUCCEEDED(control->QueryInterface(iid, reinterpret_cast<void**>(&browser))))
            m_pBrowser = browser;
        control->Release();
    }
    if (m_pBrowser)
        return TRUE;
    m_browserWnd.DestroyWindow();
    DestroyWindow();
    return FALSE;
}

BOOL CCreateHTMLImage::Render(LPCTSTR path)
{
    m_strPath = path;
    delete m_pBitmap;
    m_pBitmap = nullptr;
    if (path == nullptr || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    // FIXME: navigating and drawing the document need the web-browser stand-in's interfaces.
    return FALSE;
}

void CCreateHTMLImage::OnDocumentComplete()
{
    if (m_hWnd)
        PostMessage(WM_NULL);
}

BEGIN_MESSAGE_MAP(CHtmlPreviewWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CHtmlPreviewWnd::CHtmlPreviewWnd() : m_strNoPreview(u"No Preview") {}

CHtmlPreviewWnd::~CHtmlPreviewWnd() { delete m_pImage; }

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
        dc.SetStretchBltMode(HALFTONE);
        dc.StretchBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, CCreateHTMLImage::kWidth,
                      CCreateHTMLImage::kHeight, SRCCOPY);
        memory.SelectObject(old);
        return;
    }
    dc.DrawText(m_strNoPreview, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
