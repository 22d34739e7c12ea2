// The preview of an HTML file: a picture rendered at 1024 x 768 by the web browser control
// and stretched into the window, or a centred text where there is none.
#pragma once

#include "platform/mfcui/Wnd.h"

struct IUnknown;
struct IOleObject;
struct IWebBrowser2;
class CBitmap;
class COleControlContainer;
class COleControlSite;

// The hidden window that hosts the browser control and renders a file into a bitmap.
class CCreateHTMLImage : public CWnd {
    DECLARE_DYNCREATE(CCreateHTMLImage)
public:
    CCreateHTMLImage();
    // Deletes the bitmap, the browser's host window and the browser, then its own window.
    ~CCreateHTMLImage() override;

    // A child of the parent with the browser control in it; FALSE (nothing kept) when either
    // cannot be made.
    BOOL Setup(CWnd* parent);
    // Renders the file; FALSE, with no picture, for a missing file or a browser that cannot
    // show it.
    BOOL Render(LPCTSTR path);
    BOOL HasBrowser() const { return m_pBrowser != nullptr; }
    CBitmap* GetBitmap() const { return m_pBitmap; }
    const CString& GetPath() const { return m_strPath; }
    // The document-complete event of the browser: ends the wait for it.
    virtual void OnDocumentComplete();
    class EventSink;

    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

private:
    void ReleaseControl();

    IWebBrowser2* m_pBrowser = nullptr;
    CWnd m_browserWnd;
    CBitmap* m_pBitmap = nullptr;
    CString m_strPath;
    // The control, its site in this window and the sink of its events.
    IOleObject* m_pObject = nullptr;
    COleControlContainer* m_pContainer = nullptr;
    COleControlSite* m_pSite = nullptr;
    EventSink* m_pSink = nullptr;
    DWORD m_dwCookie = 0;
    bool m_bWaiting = false;
};

class CHtmlPreviewWnd : public CWnd {
public:
    CHtmlPreviewWnd();
    // Deletes the renderer.
    ~CHtmlPreviewWnd() override;

    // No repaint of its own.
    void SetNoPreviewStr(LPCTSTR text) { m_strNoPreview = text; }
    CString GetNoPreviewStr() const { return m_strNoPreview; }
    // Makes the renderer; 0 when the browser control cannot be made (the renderer then stays
    // without one and every load answers 0).
    int InitHtmlImage();
    // 0 without a renderer or browser; else renders the file and repaints.
    int LoadHtmlFileName(LPCTSTR path);
    CCreateHTMLImage* GetRenderer() const { return m_pImage; }

    afx_msg void OnPaint();

private:
    CCreateHTMLImage* m_pImage = nullptr;
    CString m_strNoPreview;

    DECLARE_MESSAGE_MAP()
};
