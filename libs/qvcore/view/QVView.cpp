#include "libs/qvcore/view/QVView.h"

#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

// {CC8D8EF6-B9F0-407B-830F-877ECB39D14C}
const GUID IID_IQVImageX = {0xCC8D8EF6, 0xB9F0, 0x407B, {0x83, 0x0F, 0x87, 0x7E, 0xCB, 0x39, 0xD1, 0x4C}};

IMPLEMENT_DYNCREATE(CQVView, CView)

BEGIN_MESSAGE_MAP(CQVView, CView)
    ON_WM_SETFOCUS()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_CAPTURECHANGED()
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CQVView::OnFilePrintPreview)
    ON_COMMAND(45162, &CQVView::OnInsertDraw)
    ON_COMMAND(45163, &CQVView::OnInsertPaint)
    ON_COMMAND(45164, &CQVView::OnInsertPictureFile)
    ON_COMMAND(45165, &CQVView::OnSavePictureFile)
    ON_COMMAND(55248, &CQVView::OnContrastMore)
    ON_COMMAND(55249, &CQVView::OnContrastLess)
    ON_COMMAND(55250, &CQVView::OnAutoLevels)
    ON_COMMAND(55251, &CQVView::OnBrightMore)
    ON_COMMAND(55252, &CQVView::OnBrightLess)
    ON_UPDATE_COMMAND_UI_RANGE(45162, 45165, &CQVView::OnUpdatePictureCommand)
    ON_UPDATE_COMMAND_UI_RANGE(55248, 55252, &CQVView::OnUpdatePictureCommand)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CQVView, CView)
END_DISPATCH_MAP()

CQVView::CQVView() { EnableAutomation(); }

CQVView::~CQVView() = default;

CQVDoc* CQVView::GetDocument() const { return dynamic_cast<CQVDoc*>(m_pDocument); }

// ---- windowless controls ----

CQVOleRectItem* CQVView::HitTestItems(CPoint point, BOOL* pbHit)
{
    if (pbHit)
        *pbHit = FALSE;
    CQVDoc* doc = GetDocument();
    if (!doc)
        return nullptr;
    for (POSITION pos = doc->GetStartPosition(); pos;) {
        auto* item = dynamic_cast<CQVOleRectItem*>(doc->GetNextItem(pos));
        if (item && item->IsControl() && item->HitTest(point) == 3) {
            if (pbHit)
                *pbHit = TRUE;
            return item;
        }
    }
    return nullptr;
}

BOOL CQVView::HandleWindowlessMouseMessage(CPoint point)
{
    if (!m_pCurrentMsg)
        return FALSE;
    LRESULT result = 0;
    if (m_pItemWithCapture) {
        m_pItemWithCapture->OnWindowMessage(m_pCurrentMsg, &result);
        return TRUE;
    }
    BOOL hit = FALSE;
    CQVOleRectItem* item = HitTestItems(point, &hit);
    if (!item || !item->IsWindowless())
        return FALSE;
    if (!item->OnWindowMessage(m_pCurrentMsg, &result))
        Default();
    return TRUE;
}

BOOL CQVView::HandleWindowlessKeyboardMessage()
{
    if (!m_pCurrentMsg || !m_pItemWithFocus || !m_pItemWithFocus->IsWindowless())
        return FALSE;
    LRESULT result = 0;
    if (!m_pItemWithFocus->OnWindowMessage(m_pCurrentMsg, &result))
        Default();
    return TRUE;
}

BOOL CQVView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    MSG msg{};
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    const MSG* previous = m_pCurrentMsg;
    m_pCurrentMsg = &msg;
    BOOL handled = FALSE;
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
        const CPoint point(short(LOWORD(lParam)), short(HIWORD(lParam)));
        if (message == WM_MOUSEMOVE)
            m_ptLastMouse = point;
        handled = HandleWindowlessMouseMessage(point);
        break;
    }
    case WM_SETCURSOR:
        if (m_pItemWithCapture || HitTestItems(m_ptLastMouse, nullptr))
            handled = HandleWindowlessMouseMessage(m_ptLastMouse);
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        handled = HandleWindowlessKeyboardMessage();
        break;
    case WM_CANCELMODE:
        Default();
        handled = HandleWindowlessKeyboardMessage() || TRUE;
        break;
    default:
        break;
    }
    m_pCurrentMsg = previous;
    if (handled) {
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CView::OnWndMsg(message, wParam, lParam, pResult);
}

void CQVView::OnWindowlessSetCapture(CQVOleRectItem* pItem)
{
    m_pItemWithCapture = pItem;
    SetCapture();
}

void CQVView::OnWindowlessReleaseCapture(CQVOleRectItem* pItem)
{
    if (pItem != m_pItemWithCapture)
        return;
    m_pItemWithCapture = nullptr;
    ::ReleaseCapture();
}

void CQVView::OnCaptureChanged(CWnd* pWnd)
{
    m_pItemWithCapture = nullptr;
    CView::OnCaptureChanged(pWnd);
}

void CQVView::OnWindowlessSetFocus(CQVOleRectItem* pItem)
{
    SetFocus();
    m_pItemWithFocus = pItem;
}

void CQVView::OnWindowlessReleaseFocus() { m_pItemWithFocus = nullptr; }

void CQVView::OnFocus(CQVOleRectItem* pItem, BOOL bGotFocus)
{
    if (bGotFocus)
        m_pItemWithFocus = pItem;
    else if (m_pItemWithFocus == pItem)
        m_pItemWithFocus = nullptr;
}

void CQVView::OnSetFocus(CWnd* pOldWnd)
{
    if (CQVDoc* doc = GetDocument())
        if (CDocItem* item = doc->GetInPlaceActiveItem(this))
            if (CWnd* window = item->GetInPlaceWindow()) {
                window->SetFocus();
                return;
            }
    CView::OnSetFocus(pOldWnd);
}

void CQVView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (CQVDoc* doc = GetDocument())
        if (CDocItem* item = doc->GetInPlaceActiveItem(this))
            item->SetItemRects();
}

void CQVView::OnDestroy()
{
    if (CQVDoc* doc = GetDocument())
        if (CDocItem* item = doc->GetInPlaceActiveItem(this))
            item->DeactivateInPlace();
    CView::OnDestroy();
}

// ---- update and printing ----

void CQVView::OnUpdate(CView*, LPARAM lHint, CObject*)
{
    if (lHint == 2034)
        Invalidate(TRUE);
}

void CQVView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    if (pInfo && !pInfo->m_bPreview)
        if (CQVDoc* doc = GetDocument())
            doc->OnDocumentPrint();
    CView::OnBeginPrinting(pDC, pInfo);
}

BOOL CQVView::IsPreviewMode()
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    return frame && frame->IsPreviewMode();
}

void CQVView::OnFilePrintPreview()
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    if (frame && frame->IsPreviewMode())
        return;
    if (frame)
        frame->SaveToolbars();
    CView::OnFilePrintPreview();
}

void CQVView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView)
{
    if (auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd()))
        frame->LoadToolbars();
    CView::OnEndPrintPreview(pDC, pInfo, point, pView);
}

// ---- picture commands ----

BOOL CQVView::QuerySelOleRectItemQVImageX(IUnknown** ppImage)
{
    if (ppImage)
        *ppImage = nullptr;
    CQVOleRectItem* item = GetSelectedOleRectItem();
    IUnknown* object = item ? item->GetObjectUnknown() : nullptr;
    if (!object)
        return FALSE;
    IUnknown* image = nullptr;
    if (FAILED(object->QueryInterface(IID_IQVImageX, reinterpret_cast<void**>(&image))) || !image)
        return FALSE;
    if (ppImage)
        *ppImage = image;
    else
        image->Release();
    return TRUE;
}

BOOL CQVView::IsSelOleRectItemQVImageX() { return QuerySelOleRectItemQVImageX(nullptr); }

void CQVView::CallPictureEntry(int position, int argument, bool withArgument)
{
    IUnknown* image = nullptr;
    if (!QuerySelOleRectItemQVImageX(&image))
        return;
    void** table = *reinterpret_cast<void***>(image);
    if (withArgument)
        reinterpret_cast<HRESULT (*)(IUnknown*, int)>(table[position])(image, argument);
    else
        reinterpret_cast<HRESULT (*)(IUnknown*)>(table[position])(image);
    image->Release();
    if (CQVOleRectItem* item = GetSelectedOleRectItem())
        item->Invalidate();
}

void CQVView::DoSavePictureFile() { CallPictureEntry(80, 0, false); }
void CQVView::DoContrastMore() { CallPictureEntry(70, 5, true); }
void CQVView::DoContrastLess() { CallPictureEntry(70, -5, true); }
void CQVView::DoAutoLevels() { CallPictureEntry(72, 0, false); }
void CQVView::DoBrightMore() { CallPictureEntry(68, 5, true); }
void CQVView::DoBrightLess() { CallPictureEntry(68, -5, true); }

void CQVView::OnUpdatePictureCommand(CCmdUI* pCmdUI)
{
    BOOL enable = FALSE;
    switch (pCmdUI->m_nID) {
    case 45162: enable = CanInsertDraw(); break;
    case 45163: enable = CanInsertPaint(); break;
    case 45164: enable = CanInsertPictureFile(); break;
    case 45165: enable = CanSavePictureFile(); break;
    case 55248: enable = CanContrastMore(); break;
    case 55249: enable = CanContrastLess(); break;
    case 55250: enable = CanAutoLevels(); break;
    case 55251: enable = CanBrightMore(); break;
    case 55252: enable = CanBrightLess(); break;
    default: break;
    }
    pCmdUI->Enable(enable);
}
