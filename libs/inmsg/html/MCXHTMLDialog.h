// The common base of the messaging windows: a dialog from a template of the resource library
// with one HTML control showing a page. It passes the browser's events to its page object, keeps
// the page's documents, reads the layout data the page embeds ("mcx_data"), stays hidden until
// its first document has loaded, and lets the page close it or call the page's script.
#pragma once

#include "libs/inmsg/html/HtmlCtrl.h"

#include "platform/mfc/CString.h"
#include "platform/mfcui/Dialog.h"

#include <atomic>
#include <map>
#include <string>

struct IHTMLDocument2;
struct IHTMLDocument3;
struct IHTMLElement;
struct IHTMLFrameBase;
class IMCXPage;
class IMessageCallback;
class CMessagingSystem;
class WMCXCoreMap;
class WMCXCoreBase;

class IMCXHTMLDialog {
public:
    virtual HWND GetWindowHandle() = 0;
    // Ends the dialog with the code.
    virtual void CloseWindow(int code) = 0;
    // Calls the page's script function; argument and result may be null. S_OK, or the failure.
    virtual HRESULT CallScript(const WCHAR* name, const VARIANT* argument, VARIANT* result) = 0;

protected:
    ~IMCXHTMLDialog() = default;
};

class CMCXHTMLDialog : public CDialog, public IMCXHTMLDialog {
public:
    // Without a resource module or template no template is held: DoModal then answers -1.
    CMCXHTMLDialog(WMCXCoreMap* coreMap, WMCXCoreBase* core, UINT templateId, HINSTANCE resourceModule,
                   HWND parentWindow);
    ~CMCXHTMLDialog() override;

    // IMCXHTMLDialog
    HWND GetWindowHandle() override { return m_hWnd; }
    void CloseWindow(int code) override;
    HRESULT CallScript(const WCHAR* name, const VARIANT* argument, VARIANT* result) override;

    // The code given to CloseWindow/EndDialog; -1 when the dialog cannot be made.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void EndDialog(int result);
    // From another thread: the modal loop ends with the code soon (also before it has started).
    void RequestEnd(int code);

    // ---- browser events (from the HTML control) ----
    virtual int OnBeforeNavigate2(IDispatch* browser, VARIANT* url, VARIANT* flags, VARIANT* targetFrame,
                                  VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel);
    virtual void OnProgressChange(LONG progress, LONG progressMax);
    virtual void OnCommandStateChange(LONG command, BOOL enable);
    virtual void OnTitleChange(const WCHAR* title);
    virtual void OnSetSecureLockIcon(int level);
    virtual void OnNavigateComplete2(IDispatch* browser, VARIANT* url);
    virtual void OnDocumentComplete(IDispatch* browser, VARIANT* url);

    // ---- elements (add-referenced out values) ----
    virtual bool GetElementByTagName(const WCHAR* tagName, IHTMLElement** element);
    virtual bool GetElementByIdIn(IDispatch* browserOrDocument, const WCHAR* id, IHTMLElement** element);
    virtual bool GetElementById(const WCHAR* id, IHTMLElement** element);
    virtual void SetCallback(IMessageCallback* callback);
    virtual bool GetDocument(IHTMLDocument3** document);
    virtual bool SetElementHTML(const WCHAR* id, const WCHAR* html);
    virtual bool GetIFrameElement(IHTMLFrameBase** frame);
    virtual void NavigateToPage();
    // True when the window was resized from the page data.
    virtual bool AdjustWizardSize();
    // Outer size; centres the window on its owner.
    virtual void ResizeWindow(int width, int height);

    // ---- browser host policy ----
    HRESULT GetOptionKeyPath(LPOLESTR* key);
    bool IsContextMenuEnabled();

    // The core log lines go to: core when set, else the map's main store; null when neither.
    WMCXCoreBase* ActiveCore() const;
    void Log(const std::u16string& text);

    const std::map<std::u16string, std::u16string>& PageData() const { return m_pageData; }
    int PageWidth() const { return m_pageWidth; }
    int PageHeight() const { return m_pageHeight; }
    bool IsDocumentComplete() const { return m_documentComplete != 0; }
    IMCXPage* Page() const { return m_page; }
    CHtmlCtrl& HtmlControl() { return m_htmlControl; }
    // Fills the page data from an "mcx_data" text (public for its tests).
    void ParsePageData(const std::u16string& text);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The dialog waits for a timer of its own (the headless loop then does not answer it).
    void SetWaitsForTimer(bool waits) { m_waitsForTimer = waits; }

    CHtmlCtrl m_htmlControl;
    RECT m_controlRect{0, 0, 0, 0};
    IMCXPage* m_page = nullptr;
    IHTMLDocument3* m_document3 = nullptr;
    IHTMLDocument2* m_document2 = nullptr;
    std::map<std::u16string, std::u16string> m_pageData;
    WMCXCoreMap* m_coreMap;
    WMCXCoreBase* m_core;
    int m_documentComplete = 0;
    int m_pageWidth = 620;
    int m_pageHeight = 500;
    bool m_hasTemplate = false;
    UINT m_templateId;
    HINSTANCE m_resourceModule;
    HWND m_parentWindow;

private:
    std::atomic<bool> m_endRequested{false};
    std::atomic<int> m_requestedCode{IDCANCEL};
    std::atomic<DWORD> m_modalThread{0};
    bool m_modalEnded = false;
    int m_modalResult = -1;
    bool m_waitsForTimer = false;
};

class WDIMsgUXDlg : public CMCXHTMLDialog {
public:
    WDIMsgUXDlg(WMCXCoreMap* coreMap, UINT templateId, HWND parentWindow, CMessagingSystem* messagingSystem,
                HINSTANCE resourceModule);

    virtual void SetPageURL(const WCHAR* url);
    // The caption is the product title, whatever the page's title.
    void OnTitleChange(const WCHAR* title) override;

protected:
    CMessagingSystem* m_messagingSystem;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
