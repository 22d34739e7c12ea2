// Statics drawn as a push-button face: CFOCustomStatic centres its window text on it;
// CFOImageStatic shows a row of images from an image list with the text as a caption, each
// placed by DrawText alignment flags (DT_CENTER, DT_RIGHT; DT_VCENTER, DT_BOTTOM).
#pragma once

#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/StdControls.h"

#include <vector>

class CFOCustomStatic : public CStatic {
    DECLARE_DYNAMIC(CFOCustomStatic)
public:
    CFOCustomStatic();
    ~CFOCustomStatic() override;

    virtual void CalcFitSize(CSize& size);
    // 0 x 0 for an empty text.
    virtual CSize MeasureText(CDC* pDC, const CString& text);
    virtual void SizeToContent();
    virtual void RedrawStatic();
    virtual void GetFaceRect(CDC* pDC, const CRect& rect, CRect& face, BOOL measure);
    virtual void GetInsideRect(CDC* pDC, const CRect& rect, CRect& inside);
    virtual void OnDrawText(CDC* pDC, int x, int y, const CString& text, UINT state);
    virtual void PrepareDC(CDC* pDC);
    virtual void OnDrawFace(CDC* pDC, const CRect& face, UINT state);
    virtual void DrawFocus(CDC* pDC, const CRect& rect);
    virtual void DrawButtonFrame(CDC* pDC, CRect& rect, UINT state);
    virtual void ClearDC(CDC* pDC);

    const CRect& GetLastInsideRect() const { return m_insideRect; }
    int GetMargin() const { return m_margin; }

    afx_msg void OnPaint();

protected:
    CRect m_insideRect;
    CFont* m_pOldFont = nullptr;
    int m_margin = 4;

    DECLARE_MESSAGE_MAP()
};

class CFOImageStatic : public CFOCustomStatic {
    DECLARE_DYNAMIC(CFOImageStatic)
public:
    CFOImageStatic();
    ~CFOImageStatic() override;

    virtual BOOL AttachStatic(int nID, CWnd* pParent);
    virtual void GetImageRect(CDC* pDC, const CRect& rect, CRect& image, CRect& caption);
    virtual void AdjustSize(CDC* pDC, const CRect& rect, CRect& image, CRect& caption);
    virtual void AdjustSizeCentered(CDC* pDC, const CRect& rect, CRect& image, CRect& caption);
    void GetFaceRect(CDC* pDC, const CRect& rect, CRect& face, BOOL measure) override;
    void OnDrawFace(CDC* pDC, const CRect& face, UINT state) override;

    // The first insertion makes the list from the bitmap (cut into images `width` wide, the
    // whole bitmap for a negative width); later ones add the bitmap. The index, -1 on failure.
    int InsertImage(LPCTSTR name, int width, COLORREF mask);
    int InsertImage(UINT id, int width, COLORREF mask);
    int InsertImage(CBitmap* bitmap, COLORREF mask);
    BOOL RemoveImage(int index);
    BOOL HasImages() const;
    int GetImageCount() const;
    void SetImageBorder(int n);
    void SetImageSpacing(int n);
    void SetImageAlign(UINT align);
    void SetCaptionAlign(UINT align);
    UINT GetImageAlign() const { return m_imageAlign; }
    UINT GetCaptionAlign() const { return m_captionAlign; }

    // The width of images side by side with `spacing` between neighbours, and the tallest.
    static CSize MeasureRow(const std::vector<CSize>& images, int spacing);

    afx_msg UINT OnGetDlgCode();

protected:
    std::vector<CSize> ImageSizes() const;

    int m_imageSpacing = 1;
    int m_imageBorder = 1;
    UINT m_imageAlign = 4;
    UINT m_captionAlign = 4;
    CImageList m_imageList;

    DECLARE_MESSAGE_MAP()
};
