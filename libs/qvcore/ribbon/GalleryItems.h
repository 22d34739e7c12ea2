// Gallery items the toolkit cannot draw by itself: font names in their own face, colour
// swatches, icons, and texts with a bold caption over a wrapped description. The toolkit's item
// collection owns them.
#pragma once

#include "support/qvtool/commandbars/ControlGallery.h"

class CXTPImageManagerIcon;

// A font family's name drawn in its face; a symbol face shows its name in the interface font
// and a sample in its own face at the right.
class CGalleryItemFontFace : public CXTPControlGalleryItem {
public:
    CGalleryItemFontFace(LPCTSTR lpszFaceName, BOOL bSymbol);
    // An installed face: whether it is a symbol face is read from it when first asked.
    explicit CGalleryItemFontFace(LPCTSTR lpszFaceName);
    ~CGalleryItemFontFace() override;
    BOOL IsSymbol() const;
    void Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
              BOOL bChecked) override;

    // The two headings (data -1: recently used fonts, -2: all fonts) and every installed family.
    static void PASCAL AddFontItems(CXTPControlGalleryItems* pItems);

private:
    mutable int m_nSymbol; // -1 until read from the face
};

// An icon in a state rectangle. The text splits at its first line feed into caption and
// tooltip (without one it is both).
class CGalleryImageItem : public CXTPControlGalleryItem {
public:
    CGalleryImageItem(int nId, UINT nIconId, LPCTSTR lpszText, BOOL bNoDraw = FALSE);
    CGalleryImageItem(int nId, UINT nIconId, UINT nTextId, BOOL bNoDraw = FALSE);
    ~CGalleryImageItem() override;
    // The 16-pixel image of the item's id, the icon bound on first use; null without one (icon
    // id -1) or when it cannot be bound.
    CXTPImageManagerIcon* GetImage(CXTPControlGallery* pGallery);
    void Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
              BOOL bChecked) override;

private:
    void SetText(const CString& text);
    UINT m_nIconId;
    BOOL m_bIconBound = FALSE;
    BOOL m_bNoDraw;
};

// A bold caption over a word-wrapped description beside the popup gripper, with a check mark.
class CGalleryItemTextDesc : public CXTPControlGalleryItem {
public:
    CGalleryItemTextDesc(int nId, LPCTSTR lpszCaption, LPCTSTR lpszDescription, LPCTSTR lpszTooltip);
    CGalleryItemTextDesc(int nId, UINT nCaptionId, UINT nDescriptionId, UINT nTooltipId);
    ~CGalleryItemTextDesc() override;
    void Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
              BOOL bChecked) override;
};

// An icon at the left with a bold caption and a wrapped description.
class CGalleryImageAndItemTextDesc : public CXTPControlGalleryItem {
public:
    CGalleryImageAndItemTextDesc(int nId, UINT nIconId, LPCTSTR lpszCaption, LPCTSTR lpszDescription,
                                 LPCTSTR lpszTooltip, BOOL bHideImage = FALSE);
    CGalleryImageAndItemTextDesc(int nId, UINT nIconId, UINT nCaptionId, UINT nDescriptionId, UINT nTooltipId,
                                 BOOL bHideImage = FALSE);
    ~CGalleryImageAndItemTextDesc() override;
    CXTPImageManagerIcon* GetImage(CXTPControlGallery* pGallery);
    void Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
              BOOL bChecked) override;

private:
    UINT m_nIconId;
    BOOL m_bIconBound = FALSE;
    BOOL m_bHideImage;
};

// A colour swatch; the colour is the item's id. Swatches with edge flags read as one strip.
class CGalleryItemColor : public CXTPControlGalleryItem {
public:
    // Both edges; the tooltip is string nTooltipId.
    CGalleryItemColor(COLORREF clr, UINT nTooltipId);
    // The text is caption and tooltip; 17 x 17 less 2 for each edge that is clear.
    CGalleryItemColor(COLORREF clr, LPCTSTR lpszText, BOOL bTopEdge, BOOL bBottomEdge);
    ~CGalleryItemColor() override;
    COLORREF GetColor() const { return COLORREF(m_nId); }
    void Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
              BOOL bChecked) override;

    // The forty standard colours, black first and white last, tooltips 9900 to 9939.
    static void PASCAL AddStandardColors(CXTPControlGalleryItems* pItems);

private:
    BOOL m_bTopEdge;
    BOOL m_bBottomEdge;
};

// An icon at the left or the right of a bold caption and a description.
class CGalleryItem : public CXTPControlGalleryItem {
public:
    CGalleryItem();
    CGalleryItem(int nId, UINT nIconId, LPCTSTR lpszCaption, LPCTSTR lpszDescription, LPCTSTR lpszTooltip,
                 BOOL bHideImage = FALSE, BOOL bImageOnRight = FALSE);
    ~CGalleryItem() override;
    CXTPImageManagerIcon* _GetImage(CXTPControlGallery* pGallery);
    // The image and text rectangles in rc for an image (null: no image).
    void _CalcRects(CRect rc, CXTPImageManagerIcon* pImage);
    CRect GetImageRect() const { return m_rcImage; }
    CRect GetTextRect() const { return m_rcText; }
    void Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
              BOOL bChecked) override;

private:
    UINT m_nIconId = 0;
    BOOL m_bIconBound = FALSE;
    BOOL m_bHideImage = FALSE;
    BOOL m_bImageOnRight = FALSE;
    CRect m_rcImage;
    CRect m_rcText;
};
