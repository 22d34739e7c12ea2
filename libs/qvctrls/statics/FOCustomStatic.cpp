#include "libs/qvctrls/statics/FOCustomStatic.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CFOCustomStatic, CStatic)
IMPLEMENT_DYNAMIC(CFOImageStatic, CFOCustomStatic)

BEGIN_MESSAGE_MAP(CFOCustomStatic, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CFOImageStatic, CFOCustomStatic)
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CFOCustomStatic::CFOCustomStatic() = default;
CFOCustomStatic::~CFOCustomStatic() = default;

CSize CFOCustomStatic::MeasureText(CDC* pDC, const CString& text)
{
    if (text.IsEmpty())
        return CSize(0, 0);
    CRect r(0, 0, 0, 0);
    pDC->DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE);
    return r.Size();
}

void CFOCustomStatic::GetInsideRect(CDC*, const CRect& rect, CRect& inside)
{
    inside = rect;
    inside.DeflateRect(m_margin, m_margin);
}

void CFOCustomStatic::GetFaceRect(CDC* pDC, const CRect& rect, CRect& face, BOOL measure)
{
    if (!measure) {
        GetInsideRect(pDC, rect, face);
        face.DeflateRect(1, 1);
        return;
    }
    CString text;
    GetWindowText(text);
    CSize size = MeasureText(pDC, text);
    face.SetRect(0, 0, size.cx, size.cy);
    if (!face.IsRectEmpty())
        face.InflateRect(1, 1);
}

void CFOCustomStatic::OnDrawText(CDC* pDC, int x, int y, const CString& text, UINT)
{
    if (text.IsEmpty())
        return;
    const int mode = pDC->SetBkMode(TRANSPARENT);
    pDC->TextOut(x, y, text);
    pDC->SetBkMode(mode);
}

void CFOCustomStatic::PrepareDC(CDC* pDC)
{
    auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    m_pOldFont = pDC->SelectObject(CFont::FromHandle(font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
}

void CFOCustomStatic::ClearDC(CDC* pDC)
{
    if (m_pOldFont)
        pDC->SelectObject(m_pOldFont);
    m_pOldFont = nullptr;
}

void CFOCustomStatic::OnDrawFace(CDC* pDC, const CRect& face, UINT state)
{
    CString text;
    GetWindowText(text);
    const CSize size = MeasureText(pDC, text);
    if (size.cx == 0)
        return;
    OnDrawText(pDC, face.left + (face.Width() - size.cx) / 2, face.top + (face.Height() - size.cy) / 2 - 1, text,
               state);
}

void CFOCustomStatic::DrawFocus(CDC* pDC, const CRect& rect) { pDC->DrawFocusRect(&rect); }

void CFOCustomStatic::DrawButtonFrame(CDC* pDC, CRect& rect, UINT state)
{
    pDC->DrawFrameControl(&rect, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | state);
}

void CFOCustomStatic::OnPaint()
{
    CPaintDC dc(this);
    PrepareDC(&dc);
    CRect client;
    GetClientRect(&client);
    CRect face;
    GetFaceRect(&dc, client, face, FALSE);
    CRect inside = client;
    DrawButtonFrame(&dc, inside, 0);
    m_insideRect = inside;
    CRect clip;
    clip.IntersectRect(&inside, &face);
    dc.IntersectClipRect(&clip);
    OnDrawFace(&dc, face, 0);
    ClearDC(&dc);
}

void CFOCustomStatic::CalcFitSize(CSize& size)
{
    CClientDC dc(this);
    PrepareDC(&dc);
    const CRect sample(0, 0, 100, 100);
    CRect face, inside;
    GetFaceRect(&dc, sample, face, TRUE);
    GetInsideRect(&dc, sample, inside);
    size.cx = face.Width() + 1 + (inside.left - sample.left) + (sample.right - inside.right);
    size.cy = face.Height() + 1 + (inside.top - sample.top) + (sample.bottom - inside.bottom);
    ClearDC(&dc);
}

void CFOCustomStatic::SizeToContent()
{
    CSize size;
    CalcFitSize(size);
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    RedrawStatic();
}

void CFOCustomStatic::RedrawStatic()
{
    if (m_hWnd)
        Invalidate(FALSE);
}

// ---- CFOImageStatic ----

CFOImageStatic::CFOImageStatic() = default;
CFOImageStatic::~CFOImageStatic() = default;

BOOL CFOImageStatic::AttachStatic(int nID, CWnd* pParent) { return SubclassDlgItem(UINT(nID), pParent); }

UINT CFOImageStatic::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTTAB; }

BOOL CFOImageStatic::HasImages() const { return GetImageCount() > 0; }

int CFOImageStatic::GetImageCount() const
{
    return m_imageList.GetSafeHandle() ? m_imageList.GetImageCount() : 0;
}

int CFOImageStatic::InsertImage(LPCTSTR name, int width, COLORREF mask)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(name))
        return -1;
    int index = -1;
    if (HasImages()) {
        index = m_imageList.Add(&bitmap, mask);
    } else {
        BITMAP info{};
        bitmap.GetBitmap(&info);
        if (m_imageList.GetSafeHandle())
            m_imageList.DeleteImageList();
        if (m_imageList.Create(width < 0 ? info.bmWidth : width, info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1) &&
            m_imageList.Add(&bitmap, mask) == 0)
            index = 0;
    }
    if (index >= 0)
        RedrawStatic();
    return index;
}

int CFOImageStatic::InsertImage(UINT id, int width, COLORREF mask) { return InsertImage(MAKEINTRESOURCEW(id), width, mask); }

int CFOImageStatic::InsertImage(CBitmap* bitmap, COLORREF mask)
{
    if (!bitmap || !m_imageList.GetSafeHandle())
        return -1;
    const int index = m_imageList.Add(bitmap, mask);
    RedrawStatic();
    return index;
}

BOOL CFOImageStatic::RemoveImage(int index)
{
    if (!m_imageList.GetSafeHandle() || !m_imageList.Remove(index))
        return FALSE;
    RedrawStatic();
    return TRUE;
}

void CFOImageStatic::SetImageBorder(int n)
{
    m_imageBorder = n;
    RedrawStatic();
}

void CFOImageStatic::SetImageSpacing(int n)
{
    m_imageSpacing = n;
    RedrawStatic();
}

void CFOImageStatic::SetImageAlign(UINT align)
{
    m_imageAlign = align;
    RedrawStatic();
}

void CFOImageStatic::SetCaptionAlign(UINT align)
{
    m_captionAlign = align;
    RedrawStatic();
}

std::vector<CSize> CFOImageStatic::ImageSizes() const
{
    std::vector<CSize> sizes;
    int cx = 0, cy = 0;
    const bool known = m_imageList.GetSafeHandle() && ImageList_GetIconSize(m_imageList.GetSafeHandle(), &cx, &cy);
    for (int i = 0; i < GetImageCount(); ++i)
        sizes.push_back(known ? CSize(cx, cy) : CSize(0, 0));
    return sizes;
}

CSize CFOImageStatic::MeasureRow(const std::vector<CSize>& images, int spacing)
{
    CSize row(0, 0);
    for (size_t i = 0; i < images.size(); ++i) {
        row.cx += images[i].cx + (i > 0 ? spacing : 0);
        row.cy = std::max(row.cy, images[i].cy);
    }
    return row;
}

void CFOImageStatic::GetImageRect(CDC* pDC, const CRect& rect, CRect& image, CRect& caption)
{
    CString text;
    GetWindowText(text);
    if ((m_imageAlign & DT_CENTER) && HasImages() && !text.IsEmpty())
        AdjustSizeCentered(pDC, rect, image, caption);
    else
        AdjustSize(pDC, rect, image, caption);
}

void CFOImageStatic::AdjustSize(CDC* pDC, const CRect& rc, CRect& image, CRect& caption)
{
    image = caption = rc;
    if (!HasImages()) {
        image.SetRectEmpty();
    } else {
        const CSize row = MeasureRow(ImageSizes(), m_imageSpacing);
        int x, y;
        if (m_imageAlign & DT_CENTER) {
            x = rc.left + (rc.Width() - row.cx) / 2;
        } else if (m_imageAlign & DT_RIGHT) {
            x = rc.right - row.cx - 1;
            caption.right = x - m_imageBorder;
        } else {
            x = rc.left;
            caption.left = rc.left + m_imageBorder + row.cx;
        }
        if (m_imageAlign & DT_VCENTER)
            y = std::max(int(rc.top), rc.top + (rc.Height() - row.cy) / 2 - 1);
        else if (m_imageAlign & DT_BOTTOM)
            y = rc.bottom - row.cy - 1;
        else
            y = rc.top;
        image.SetRect(x, y, x + row.cx, y + row.cy);
    }
    CString text;
    GetWindowText(text);
    if (text.IsEmpty()) {
        caption.SetRectEmpty();
        return;
    }
    const CSize size = MeasureText(pDC, text);
    int x, y;
    if (m_captionAlign & DT_CENTER)
        x = std::max(int(caption.left), caption.left + (caption.Width() - size.cx) / 2);
    else if (m_captionAlign & DT_RIGHT)
        x = caption.right - size.cx - 1;
    else
        x = caption.left;
    if (m_captionAlign & DT_VCENTER)
        y = std::max(int(caption.top), caption.top + (caption.Height() - size.cy) / 2 - 1);
    else if (m_captionAlign & DT_BOTTOM)
        y = caption.bottom - size.cy - 1;
    else
        y = caption.top;
    caption.SetRect(x, y, x + size.cx, y + size.cy);
}

void CFOImageStatic::AdjustSizeCentered(CDC* pDC, const CRect& rc, CRect& image, CRect& caption)
{
    CString text;
    GetWindowText(text);
    const CSize row = MeasureRow(ImageSizes(), m_imageSpacing);
    const CSize size = MeasureText(pDC, text);
    const int blockWidth = std::max(row.cx, size.cx), blockHeight = row.cy + m_imageBorder + size.cy;
    const int left = rc.left + (rc.Width() - blockWidth) / 2;
    int top;
    if (m_imageAlign & DT_VCENTER)
        top = std::max(int(rc.top), rc.top + (rc.Height() - blockHeight) / 2);
    else if (m_imageAlign & DT_BOTTOM)
        top = rc.bottom - blockHeight - 1;
    else
        top = rc.top;
    const int imageLeft = left + (blockWidth - row.cx) / 2, captionLeft = left + (blockWidth - size.cx) / 2;
    image.SetRect(imageLeft, top, imageLeft + row.cx, top + row.cy);
    caption.SetRect(captionLeft, top + blockHeight - size.cy, captionLeft + size.cx, top + blockHeight);
}

void CFOImageStatic::GetFaceRect(CDC* pDC, const CRect& rect, CRect& face, BOOL measure)
{
    if (!measure) {
        CFOCustomStatic::GetFaceRect(pDC, rect, face, FALSE);
        return;
    }
    CRect image, caption;
    GetImageRect(pDC, rect, image, caption);
    CRect both;
    both.UnionRect(&image, &caption);
    face.SetRect(0, 0, both.Width(), both.Height());
    if (!face.IsRectEmpty())
        face.InflateRect(1, 1);
}

void CFOImageStatic::OnDrawFace(CDC* pDC, const CRect& face, UINT state)
{
    CRect image, caption;
    GetImageRect(pDC, face, image, caption);
    CString text;
    GetWindowText(text);
    OnDrawText(pDC, caption.left, caption.top, text, state);
    int x = image.left;
    const std::vector<CSize> sizes = ImageSizes();
    for (int i = 0; i < GetImageCount(); ++i) {
        const COLORREF old = m_imageList.SetBkColor((state & 0x20) ? RGB(255, 255, 255) : CLR_NONE);
        const BOOL drawn = m_imageList.Draw(pDC, i, CPoint(x, image.top), ILD_NORMAL);
        m_imageList.SetBkColor(old);
        if (!drawn || sizes[size_t(i)].cx == 0)
            break;
        x += sizes[size_t(i)].cx + m_imageSpacing;
    }
}
