// The controls of the places-bar file dialog: BXSelBtn (a large place button with an image and
// a caption), BXCoolBtn (an owner-drawn push button with an image), BXFileEdit (the file-name
// box, emptied on the first key after a place was chosen) and CMemDC (off-screen painting
// copied onto the target in one step, so hovering does not flicker).
#pragma once

#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/StdControls.h"
#include "platform/mfcui/Wnd.h"

class CMemDC : public CDC {
public:
    // Paints into a bitmap of the rectangle (the target's clip box without one) that the
    // destructor copies onto the target; a printing target is painted directly.
    explicit CMemDC(CDC* pDC, const CRect* pRect = nullptr);
    ~CMemDC() override;
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

private:
    CDC* m_pDC;
    CRect m_rect;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    BOOL m_bMemDC;
};

class BXSelBtn : public CWnd {
public:
    BXSelBtn();
    ~BXSelBtn() override;
    BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* pContainer, UINT id, CImageList* images,
                int image);

    void SetSelected(BOOL selected);
    BOOL IsSelected() const { return m_bSelected; }
    BOOL IsHot() const { return m_bHot; }
    BOOL IsPressed() const { return m_bPressed; }

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    HWND m_hCmdWnd = nullptr; // the container's parent, which takes the command
    CImageList* m_pImages = nullptr;
    int m_nImage = 0;
    CString m_strCaption;
    UINT m_nID = 0;
    BOOL m_bEnabled = TRUE;
    BOOL m_bPressed = FALSE;
    BOOL m_bSelected = FALSE;
    BOOL m_bHot = FALSE;
};

class BXCoolBtn : public CButton {
public:
    BXCoolBtn();
    ~BXCoolBtn() override;
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* pParent, UINT id) override;
    // The bitmap resource as the button's one image; pixels of crMask are transparent.
    BOOL SetImage(UINT bitmapId, COLORREF crMask);
    BOOL HasImage() const { return m_bHasImage; }

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()

private:
    HWND m_hOwner = nullptr;
    UINT m_nID = 0;
    CImageList m_images;
    CSize m_imageSize;
    BOOL m_bHasImage = FALSE;
    BOOL m_bPressed = FALSE;
    BOOL m_bDefault = FALSE;
};

class BXFileEdit : public CEdit {
public:
    BXFileEdit();
    ~BXFileEdit() override;
    // The next key released in the box empties it first (after a place put its path there).
    static void ClearOnNextKey();

protected:
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()
};
