// CQVView: the view base of the programs. Windowless controls placed in the document (rectangle
// items that are controls) get the mouse and keyboard messages meant for them, a control may
// hold the capture or the focus; picture commands go to a selected picture object through its
// picture interface; print preview lets the main frame save and load its toolbars.
#pragma once

#include "platform/mfc/Dispatch.h"
#include "platform/mfcui/View.h"

class CQVDoc;
class CQVOleRectItem;
struct IUnknown;

// {CC8D8EF6-B9F0-407B-830F-877ECB39D14C}: the picture interface of the picture object.
extern const GUID IID_IQVImageX;

class CQVView : public CView {
    DECLARE_DYNCREATE(CQVView)
public:
    CQVView();
    ~CQVView() override;

    CQVDoc* GetDocument() const;
    virtual CQVOleRectItem* GetSelectedOleRectItem() { return nullptr; }
    virtual void DoInsertDraw() {}
    virtual void DoInsertPaint() {}
    virtual void DoInsertPictureFile() {}
    virtual void DoSavePictureFile();
    virtual void DoContrastMore();
    virtual void DoContrastLess();
    virtual void DoAutoLevels();
    virtual void DoBrightMore();
    virtual void DoBrightLess();
    virtual BOOL CanInsertDraw() { return FALSE; }
    virtual BOOL CanInsertPaint() { return FALSE; }
    virtual BOOL CanInsertPictureFile() { return FALSE; }
    virtual BOOL CanSavePictureFile() { return IsSelOleRectItemQVImageX(); }
    virtual BOOL CanContrastMore() { return IsSelOleRectItemQVImageX(); }
    virtual BOOL CanContrastLess() { return IsSelOleRectItemQVImageX(); }
    virtual BOOL CanAutoLevels() { return IsSelOleRectItemQVImageX(); }
    virtual BOOL CanBrightMore() { return IsSelOleRectItemQVImageX(); }
    virtual BOOL CanBrightLess() { return IsSelOleRectItemQVImageX(); }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView) override;
    void OnDraw(CDC*) override {}
    afx_msg void OnFilePrintPreview();

    // Windowless controls.
    void OnFocus(CQVOleRectItem* pItem, BOOL bGotFocus);
    void OnWindowlessSetCapture(CQVOleRectItem* pItem);
    void OnWindowlessReleaseCapture(CQVOleRectItem* pItem);
    void OnWindowlessSetFocus(CQVOleRectItem* pItem);
    void OnWindowlessReleaseFocus();
    LRESULT OnWindowlessDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) { return 0; }
    CQVOleRectItem* GetItemWithCapture() const { return m_pItemWithCapture; }
    CQVOleRectItem* GetItemWithFocus() const { return m_pItemWithFocus; }
    CQVOleRectItem* HitTestItems(CPoint point, BOOL* pbHit);
    BOOL HandleWindowlessMouseMessage(CPoint point);
    BOOL HandleWindowlessKeyboardMessage();
    BOOL IsPreviewMode();
    BOOL QuerySelOleRectItemQVImageX(IUnknown** ppImage);
    BOOL IsSelOleRectItemQVImageX();
    CPoint GetLastMousePosition() const { return m_ptLastMouse; }

protected:
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnInsertDraw() { DoInsertDraw(); }
    afx_msg void OnInsertPaint() { DoInsertPaint(); }
    afx_msg void OnInsertPictureFile() { DoInsertPictureFile(); }
    afx_msg void OnSavePictureFile() { DoSavePictureFile(); }
    afx_msg void OnContrastMore() { DoContrastMore(); }
    afx_msg void OnContrastLess() { DoContrastLess(); }
    afx_msg void OnAutoLevels() { DoAutoLevels(); }
    afx_msg void OnBrightMore() { DoBrightMore(); }
    afx_msg void OnBrightLess() { DoBrightLess(); }
    afx_msg void OnUpdatePictureCommand(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()

private:
    // Calls the picture interface's entry at the position with one int argument (or none).
    void CallPictureEntry(int position, int argument, bool withArgument);

    CQVOleRectItem* m_pItemWithCapture = nullptr;
    CQVOleRectItem* m_pItemWithFocus = nullptr;
    CPoint m_ptLastMouse{0, 0};
    DWORD m_dwReserved = 0;
    const MSG* m_pCurrentMsg = nullptr;
};
