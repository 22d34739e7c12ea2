/*
 * Draws and fills gallery items for fonts, icons, texts and colour swatches. The item constructors
 * set id, caption, tooltip and description; later Draw takes a paint manager for the state
 * rectangle and text colour, then adds the item's own content, with the colour swatches painting
 * themselves without one. Icon items bind their icon to an image manager on first use and look it
 * up by item id afterwards. The helpers at the top are shared by the classes and put back the font
 * and text colour they change, while the Draw methods that set the background mode restore it
 * themselves.
 */
#include "libs/qvcore/ribbon/GalleryItems.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/misc/FontDescHolder.h"

namespace {

constexpr UINT kRecentFontsLabel = 23328;
constexpr UINT kAllFontsLabel = 23329;
constexpr UINT kFirstColorName = 9900;

// Id 0 stands for no text; a string that cannot be loaded also comes back empty, so callers need
// no check of their own.
CString LoadText(UINT id)
{
    CString text;
    if (id != 0 && !text.LoadString(id))
        text.Empty();
    return text;
}

// An item drawn without a gallery falls back to the global paint manager.
CXTPPaintManager* PaintManagerOf(CXTPControlGallery* pGallery)
{
    return pGallery != nullptr ? pGallery->GetPaintManager() : XTPPaintManager();
}

CXTPImageManager* ImageManagerOf(CXTPControlGallery* pGallery, CXTPControlGalleryItems* pItems)
{
    // The gallery's own manager wins, then the collection's, then the global one. Once a
    // collection is given its answer is final, even null, which BoundImage accepts.
    if (pGallery != nullptr && pGallery->GetImageManager() != nullptr)
        return pGallery->GetImageManager();
    if (pItems != nullptr)
        return pItems->GetImageManager();
    return XTPImageManager();
}

// Binds the icon on the first call; afterwards the 16-pixel image of the item's id.
CXTPImageManagerIcon* BoundImage(CXTPImageManager* images, BOOL& bound, UINT iconId, UINT noIcon, int itemId)
{
    if (images == nullptr)
        return nullptr;
    if (!bound) {
        // Set before the attempt, so a missing or failing icon is not bound again at each repaint.
        // Later calls go straight to the lookup by item id.
        bound = TRUE;
        if (iconId == noIcon || !images->SetIcon(iconId, UINT(itemId)))
            return nullptr;
    }
    return images->GetImage(UINT(itemId), 16);
}

void Line(CDC* pDC, int x, int y, int cx, int cy, COLORREF clr)
{
    pDC->FillSolidRect(x, y, cx, cy, clr);
}

// Right and bottom lie just outside a rectangle, hence the - 1: for 0 to 10 the far edges are
// drawn at 9.
void Frame(CDC* pDC, const CRect& rc, COLORREF clr)
{
    Line(pDC, rc.left, rc.top, rc.Width(), 1, clr);
    Line(pDC, rc.left, rc.bottom - 1, rc.Width(), 1, clr);
    Line(pDC, rc.left, rc.top, 1, rc.Height(), clr);
    Line(pDC, rc.right - 1, rc.top, 1, rc.Height(), clr);
}

int TextHeight(CDC* pDC, HFONT hFont)
{
    HGDIOBJ old = pDC->SelectObject(HGDIOBJ(hFont));
    // GDI reports the height of the font here, not of the letters, so any short text serves.
    int height = pDC->GetTextExtent(CString(u"Ay")).cy;
    pDC->SelectObject(old);
    return height;
}

// The old font must be selected again before returning: CGalleryItemFontFace::Draw passes a local
// font, which GDI cannot delete properly while it is still selected.
void DrawTextIn(CDC* pDC, const CString& text, CRect rc, UINT format, HFONT hFont, COLORREF clr)
{
    HGDIOBJ old = pDC->SelectObject(HGDIOBJ(hFont));
    COLORREF oldColor = pDC->SetTextColor(clr);
    pDC->DrawText(text, &rc, format);
    pDC->SetTextColor(oldColor);
    pDC->SelectObject(old);
}

// A bold caption 5 pixels below the top, the description word-wrapped below it.
void DrawCaptionAndDescription(CDC* pDC, CXTPPaintManager* pm, CRect rcText, const CString& caption,
                               const CString& description, COLORREF clr)
{
    int y = rcText.top + 5;
    if (!caption.IsEmpty()) {
        CRect rc(rcText.left, y, rcText.right, rcText.bottom);
        // DT_NOPREFIX keeps an ampersand in the text as a character instead of turning it into an
        // underline.
        DrawTextIn(pDC, caption, rc, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX,
                   pm->GetRegularBoldFont(), clr);
        // The description starts one bold line lower. With the top at 100 and a line of 13, the
        // caption is at 105 and the description at 118; without a caption the description itself
        // starts at 105.
        y += TextHeight(pDC, pm->GetRegularBoldFont());
    }
    if (!description.IsEmpty()) {
        CRect rc(rcText.left, y, rcText.right, rcText.bottom);
        DrawTextIn(pDC, description, rc, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX,
                   pm->GetRegularFont(), clr);
    }
}

// Takes the same bar type and position as StateRect, so the text colour suits the background drawn
// there for the same state flags.
COLORREF ItemTextColor(CXTPPaintManager* pm, BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked)
{
    return pm->GetRectangleTextColor(bSelected, bPressed, bEnabled, bChecked, FALSE, xtpBarTypePopup, xtpBarPopup);
}

void StateRect(CXTPPaintManager* pm, CDC* pDC, const CRect& rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled,
               BOOL bChecked)
{
    pm->DrawRectangle(pDC, rc, bSelected, bPressed, bEnabled, bChecked, FALSE, xtpBarTypePopup, xtpBarPopup);
}

} // namespace

// ---- font faces ----

CGalleryItemFontFace::CGalleryItemFontFace(LPCTSTR lpszFaceName) : CGalleryItemFontFace(lpszFaceName, FALSE)
{
    // Replaces the 0 set by the delegated constructor with "not known yet", which puts off the
    // character set lookup until IsSymbol is called.
    m_nSymbol = -1;
}

// The lookup goes by caption, so the caption has to stay the face name. The comparison yields 0 or
// 1, so the lookup is not repeated for this item.
BOOL CGalleryItemFontFace::IsSymbol() const
{
    if (m_nSymbol < 0)
        m_nSymbol = CFontDescHolder::GetInstance()->GetCharSet(m_strCaption) == SYMBOL_CHARSET;
    return m_nSymbol != 0;
}

// The flag is reduced to 0 or 1 so that a nonzero BOOL such as -1 cannot be mistaken for the
// unread state.
CGalleryItemFontFace::CGalleryItemFontFace(LPCTSTR lpszFaceName, BOOL bSymbol) : m_nSymbol(bSymbol ? 1 : 0)
{
    SetCaption(lpszFaceName);
    SetToolTip(lpszFaceName);
}

CGalleryItemFontFace::~CGalleryItemFontFace() = default;

void CGalleryItemFontFace::Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected,
                                BOOL, BOOL bChecked)
{
    CXTPPaintManager* pm = PaintManagerOf(pGallery);
    StateRect(pm, pDC, rcItem, bSelected, FALSE, bEnabled, bChecked);
    COLORREF clr = ItemTextColor(pm, bSelected, FALSE, bEnabled, bChecked);
    CFont face;
    // The size is in tenths of a point, so 150 gives 15 points; the device context supplies the
    // resolution for the conversion.
    face.CreatePointFont(150, m_strCaption.GetString(), pDC);
    CRect rcText = rcItem;
    rcText.DeflateRect(4, 0);
    // Without this the text would paint its own background over the state rectangle.
    int oldMode = pDC->SetBkMode(TRANSPARENT);
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
    if (!IsSymbol()) {
        DrawTextIn(pDC, m_strCaption, rcText, format, HFONT(face), clr);
    } else {
        // The name is measured in the interface font because it is drawn in that one; its width
        // decides where the sample may begin.
        HGDIOBJ old = pDC->SelectObject(HGDIOBJ(pm->GetRegularFont()));
        int nameWidth = pDC->GetTextExtent(m_strCaption).cx;
        pDC->SelectObject(old);
        DrawTextIn(pDC, m_strCaption, rcText, format, pm->GetRegularFont(), clr);
        // The sample gets only what the name leaves over. In a row from 0 to 290 the text area is
        // 4 to 286, so a name 100 wide leaves 104 to 286, with the sample against the right end. A
        // name that fills the row has no sample.
        if (rcText.left + nameWidth < rcText.right) {
            CRect rcSample(rcText.left + nameWidth, rcText.top, rcText.right, rcText.bottom);
            DrawTextIn(pDC, CString(u"Abcdef"), rcSample, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                       HFONT(face), clr);
        }
    }
    pDC->SetBkMode(oldMode);
}

void PASCAL CGalleryItemFontFace::AddFontItems(CXTPControlGalleryItems* pItems)
{
    if (pItems == nullptr)
        return;
    // The labels are added next to each other, so the recent section starts out empty.
    // CFontNameGalleryControl expects this one at index 0, which requires an empty collection on
    // entry.
    pItems->AddLabel(LoadText(kRecentFontsLabel).GetString())->SetData(DWORD_PTR(-1));
    pItems->AddLabel(LoadText(kAllFontsLabel).GetString())->SetData(DWORD_PTR(-2));
    for (const CFontDesc& desc : CFontDescHolder::GetInstance()->GetFonts())
        pItems->AddItem(new CGalleryItemFontFace(desc.strName.GetString()));
}

// ---- images ----

CGalleryImageItem::CGalleryImageItem(int nId, UINT nIconId, LPCTSTR lpszText, BOOL bNoDraw)
    : m_nIconId(nIconId), m_bNoDraw(bNoDraw)
{
    // The id is also the key under which BoundImage binds and finds the icon, so items sharing an
    // image manager need ids of their own.
    SetID(nId);
    SetText(CString(lpszText));
}

CGalleryImageItem::CGalleryImageItem(int nId, UINT nIconId, UINT nTextId, BOOL bNoDraw)
    : m_nIconId(nIconId), m_bNoDraw(bNoDraw)
{
    SetID(nId);
    SetText(LoadText(nTextId));
}

CGalleryImageItem::~CGalleryImageItem() = default;

void CGalleryImageItem::SetText(const CString& text)
{
    // "Cut\nRemoves the text" gives the caption "Cut" and the tooltip "Removes the text". Further
    // line feeds stay in the tooltip, and a line feed at the end leaves the tooltip empty.
    int lf = text.Find(u'\n');
    if (lf < 0) {
        SetCaption(text.GetString());
        SetToolTip(text.GetString());
    } else {
        SetCaption(text.Left(lf).GetString());
        SetToolTip(text.Mid(lf + 1).GetString());
    }
}

CXTPImageManagerIcon* CGalleryImageItem::GetImage(CXTPControlGallery* pGallery)
{
    return BoundImage(ImageManagerOf(pGallery, m_pItems), m_bIconBound, m_nIconId, UINT(-1), m_nId);
}

void CGalleryImageItem::Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected,
                             BOOL bPressed, BOOL bChecked)
{
    // Such an item leaves its cell untouched, without even a selection rectangle, but keeps its
    // caption and tooltip.
    if (m_bNoDraw)
        return;
    CXTPPaintManager* pm = PaintManagerOf(pGallery);
    CRect rcState = rcItem;
    // The state rectangle reaches 2 pixels past the item on each side, so the layout needs that
    // much room between cells.
    rcState.InflateRect(2, 2);
    StateRect(pm, pDC, rcState, bSelected, bPressed, bEnabled, bChecked);
    if (CXTPImageManagerIcon* image = GetImage(pGallery)) {
        // Centred both ways: a 16-pixel image in a cell 24 wide starts 4 pixels in.
        CPoint pt(rcItem.left + (rcItem.Width() - image->GetWidth()) / 2,
                  rcItem.top + (rcItem.Height() - image->GetHeight()) / 2);
        image->Draw(pDC, pt, CSize(0, 0), bEnabled);
    }
}

// ---- caption and description ----

CGalleryItemTextDesc::CGalleryItemTextDesc(int nId, LPCTSTR lpszCaption, LPCTSTR lpszDescription,
                                           LPCTSTR lpszTooltip)
{
    SetID(nId);
    SetCaption(lpszCaption);
    SetDescription(lpszDescription);
    SetToolTip(lpszTooltip);
}

CGalleryItemTextDesc::CGalleryItemTextDesc(int nId, UINT nCaptionId, UINT nDescriptionId, UINT nTooltipId)
    : CGalleryItemTextDesc(nId, LoadText(nCaptionId).GetString(), LoadText(nDescriptionId).GetString(),
                           LoadText(nTooltipId).GetString())
{
}

CGalleryItemTextDesc::~CGalleryItemTextDesc() = default;

void CGalleryItemTextDesc::Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected,
                                BOOL bPressed, BOOL bChecked)
{
    CXTPPaintManager* pm = PaintManagerOf(pGallery);
    int oldMode = pDC->SetBkMode(TRANSPARENT);
    int gripper = pm->GetPopupBarGripperWidth(pGallery != nullptr ? pGallery->GetParent() : nullptr) - 1;
    // Drawn before the state rectangle, so that the highlight lies over the gripper strip and not
    // under it.
    pm->DrawPopupBarGripper(pDC, rcItem.left, rcItem.top, gripper, rcItem.Height());
    StateRect(pm, pDC, rcItem, bSelected, bPressed, bEnabled, bChecked);
    COLORREF clr = ItemTextColor(pm, bSelected, bPressed, bEnabled, bChecked);
    // A disabled item gets no mark even when checked; its state shows only in the rectangle and
    // text colour above.
    if (bChecked && bEnabled) {
        // The box stays inside the gripper strip: with the item at 0 and a gripper of 24 it runs
        // from 1 to 22.
        CRect rcCheck(rcItem.left + 1, rcItem.top + 1, rcItem.left + gripper - 2, rcItem.bottom - 1);
        StateRect(pm, pDC, rcCheck, FALSE, FALSE, TRUE, TRUE);
        pm->DrawCheckMark(pDC, rcCheck, clr);
    }
    CRect rcText = rcItem;
    // The text begins to the right of the gripper, clear of the check mark.
    rcText.left += gripper + pm->m_nPopupBarTextPadding;
    DrawCaptionAndDescription(pDC, pm, rcText, m_strCaption, m_strDescription, clr);
    pDC->SetBkMode(oldMode);
}

// ---- image, caption and description ----

CGalleryImageAndItemTextDesc::CGalleryImageAndItemTextDesc(int nId, UINT nIconId, LPCTSTR lpszCaption,
                                                           LPCTSTR lpszDescription, LPCTSTR lpszTooltip,
                                                           BOOL bHideImage)
    : m_nIconId(nIconId), m_bHideImage(bHideImage)
{
    SetID(nId);
    SetCaption(lpszCaption);
    SetDescription(lpszDescription);
    SetToolTip(lpszTooltip);
}

CGalleryImageAndItemTextDesc::CGalleryImageAndItemTextDesc(int nId, UINT nIconId, UINT nCaptionId,
                                                           UINT nDescriptionId, UINT nTooltipId, BOOL bHideImage)
    : CGalleryImageAndItemTextDesc(nId, nIconId, LoadText(nCaptionId).GetString(),
                                   LoadText(nDescriptionId).GetString(), LoadText(nTooltipId).GetString(),
                                   bHideImage)
{
}

CGalleryImageAndItemTextDesc::~CGalleryImageAndItemTextDesc() = default;

CXTPImageManagerIcon* CGalleryImageAndItemTextDesc::GetImage(CXTPControlGallery* pGallery)
{
    return BoundImage(ImageManagerOf(pGallery, m_pItems), m_bIconBound, m_nIconId, UINT(-1), m_nId);
}

void CGalleryImageAndItemTextDesc::Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled,
                                        BOOL bSelected, BOOL bPressed, BOOL bChecked)
{
    CXTPPaintManager* pm = PaintManagerOf(pGallery);
    int oldMode = pDC->SetBkMode(TRANSPARENT);
    // The row is drawn as unchecked on purpose of layout: the check is shown around the image
    // further down.
    StateRect(pm, pDC, rcItem, bSelected, bPressed, bEnabled, FALSE);
    CRect rcText = rcItem;
    rcText.left += 5;
    // A hidden image counts as no image, so the text moves to the left edge plus 5 instead of
    // leaving a gap.
    CXTPImageManagerIcon* image = m_bHideImage ? nullptr : GetImage(pGallery);
    if (image != nullptr) {
        const int w = image->GetWidth(), h = image->GetHeight();
        int x = rcItem.left;
        // An image without texts is centred and moved 2 pixels right: 16 pixels wide in a row from
        // 0 to 100, it starts at 44. With a text it stands at the left edge.
        if (m_strCaption.IsEmpty() && m_strDescription.IsEmpty())
            x = rcItem.left + (rcItem.Width() - w) / 2 + 2;
        CRect rcImage(x, rcItem.top + (rcItem.Height() - h) / 2, 0, 0);
        rcImage.right = rcImage.left + w;
        rcImage.bottom = rcImage.top + h;
        // The selection highlight already covers the row, so the check rectangle is left out while
        // the item is selected.
        if (bChecked && !bSelected) {
            CRect rcCheck = rcImage;
            rcCheck.InflateRect(2, 2);
            StateRect(pm, pDC, rcCheck, FALSE, FALSE, bEnabled, TRUE);
        }
        image->Draw(pDC, rcImage.TopLeft(), CSize(0, 0), bEnabled);
        rcText.left = rcImage.right + 5;
    }
    DrawCaptionAndDescription(pDC, pm, rcText, m_strCaption, m_strDescription,
                              ItemTextColor(pm, bSelected, bPressed, bEnabled, bChecked));
    pDC->SetBkMode(oldMode);
}

// ---- colours ----

CGalleryItemColor::CGalleryItemColor(COLORREF clr, UINT nTooltipId) : m_bTopEdge(TRUE), m_bBottomEdge(TRUE)
{
    // A COLORREF keeps its top byte clear, so it fits an int and GetColor gets it back unchanged.
    // Black therefore has id 0, and two swatches of one colour share an id.
    SetID(int(clr));
    SetToolTip(LoadText(nTooltipId).GetString());
}

CGalleryItemColor::CGalleryItemColor(COLORREF clr, LPCTSTR lpszText, BOOL bTopEdge, BOOL bBottomEdge)
    : m_bTopEdge(bTopEdge), m_bBottomEdge(bBottomEdge)
{
    SetID(int(clr));
    SetCaption(lpszText);
    SetToolTip(lpszText);
    // The height is 17 with both edges, 15 with one and 13 with none. Draw takes the same 2 pixels
    // off again for each edge present, so the coloured part is 13 high in every case.
    SetSize(CSize(17, 17 - (bTopEdge ? 0 : 2) - (bBottomEdge ? 0 : 2)));
}

CGalleryItemColor::~CGalleryItemColor() = default;

void CGalleryItemColor::Draw(CDC* pDC, CXTPControlGallery*, CRect rcItem, BOOL, BOOL bSelected, BOOL, BOOL bChecked)
{
    CRect rc = rcItem;
    rc.left += 2;
    rc.right -= 2;
    // A side without an edge is filled right up to the item's border, so swatches stacked there
    // join without a gap.
    if (m_bTopEdge)
        rc.top += 2;
    if (m_bBottomEdge)
        rc.bottom -= 2;
    pDC->FillSolidRect(&rc, GetColor());
    // Selection takes precedence over the check in the outer frame colour. Both frames go round
    // all four sides, even where an edge flag is clear, and the return keeps the grey edges from
    // covering them.
    if (bSelected || bChecked) {
        Frame(pDC, rc, bSelected ? RGB(242, 148, 54) : RGB(239, 72, 16));
        CRect inner = rc;
        inner.DeflateRect(1, 1);
        Frame(pDC, inner, RGB(255, 226, 148));
        return;
    }
    const COLORREF edge = RGB(197, 197, 197);
    Line(pDC, rc.left, rc.top, 1, rc.Height(), edge);
    Line(pDC, rc.right - 1, rc.top, 1, rc.Height(), edge);
    if (m_bTopEdge)
        Line(pDC, rc.left, rc.top, rc.Width(), 1, edge);
    if (m_bBottomEdge)
        Line(pDC, rc.left, rc.bottom - 1, rc.Width(), 1, edge);
}

void PASCAL CGalleryItemColor::AddStandardColors(CXTPControlGalleryItems* pItems)
{
    static const COLORREF kColors[40] = {
        RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),      RGB(0, 51, 102),
        RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),    RGB(128, 0, 0),     RGB(255, 102, 0),
        RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153),
        RGB(128, 128, 128), RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
        RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153), RGB(255, 0, 255),
        RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(0, 204, 255),
        RGB(153, 51, 102),  RGB(192, 192, 192), RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153),
        RGB(204, 255, 204), RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255),
    };
    if (pItems == nullptr)
        return;
    // Position and tooltip go together: the entry at index 16, pure red, takes string 9916. Moving
    // a colour in the table means moving its string as well.
    for (int n = 0; n < 40; ++n)
        pItems->AddItem(new CGalleryItemColor(kColors[n], kFirstColorName + UINT(n)));
}

// ---- image at a side of caption and description ----

CGalleryItem::CGalleryItem() = default;

CGalleryItem::CGalleryItem(int nId, UINT nIconId, LPCTSTR lpszCaption, LPCTSTR lpszDescription, LPCTSTR lpszTooltip,
                           BOOL bHideImage, BOOL bImageOnRight)
    : m_nIconId(nIconId), m_bHideImage(bHideImage), m_bImageOnRight(bImageOnRight)
{
    SetID(nId);
    SetCaption(lpszCaption);
    SetDescription(lpszDescription);
    SetToolTip(lpszTooltip);
}

CGalleryItem::~CGalleryItem() = default;

// Here 0 means no icon, unlike the -1 of the other icon items, so a default-constructed item has
// none.
CXTPImageManagerIcon* CGalleryItem::_GetImage(CXTPControlGallery* pGallery)
{
    return BoundImage(ImageManagerOf(pGallery, m_pItems), m_bIconBound, m_nIconId, 0, m_nId);
}

// The results stay in members until the next call, so GetImageRect and GetTextRect describe the
// rectangle and image last laid out.
void CGalleryItem::_CalcRects(CRect rc, CXTPImageManagerIcon* pImage)
{
    if (pImage == nullptr) {
        m_rcText = rc;
        m_rcImage = CRect(0, 0, 0, 0);
        return;
    }
    const int w = pImage->GetWidth(), h = pImage->GetHeight();
    const bool noTexts = m_strCaption.IsEmpty() && m_strDescription.IsEmpty();
    // Only an image without texts is centred: 32 pixels wide in 0 to 100, it has 34 spare on each
    // side and lands at 34 to 66 whichever side is chosen.
    const int spare = noTexts ? (rc.Width() - w) / 2 : 0;
    const int top = rc.top + (rc.Height() - h) / 2;
    m_rcText = rc;
    if (m_bImageOnRight) {
        int right = rc.right - spare;
        m_rcImage = CRect(right - w, top, right, top + h);
        // Ten pixels separate image and text. In a rectangle from 5 to 195, an image 32 wide at
        // the right takes 163 to 195 and the text ends at 153; at the left it takes 5 to 37 and
        // the text starts at 47.
        m_rcText.right = m_rcImage.left - 10;
    } else {
        int left = rc.left + spare;
        m_rcImage = CRect(left, top, left + w, top + h);
        m_rcText.left = m_rcImage.right + 10;
    }
}

void CGalleryItem::Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected,
                        BOOL bPressed, BOOL bChecked)
{
    CXTPPaintManager* pm = PaintManagerOf(pGallery);
    int oldMode = pDC->SetBkMode(TRANSPARENT);
    StateRect(pm, pDC, rcItem, bSelected, bPressed, bEnabled, FALSE);
    StateRect(pm, pDC, rcItem, bSelected, bPressed, bEnabled, bChecked);
    CXTPImageManagerIcon* image = _GetImage(pGallery);
    CRect rc = rcItem;
    rc.DeflateRect(5, 5);
    // The image is passed even when it is to be hidden, so its space stays reserved and texts line
    // up with those of items that show theirs.
    _CalcRects(rc, image);
    if (image != nullptr && !m_bHideImage)
        image->Draw(pDC, m_rcImage.TopLeft(), CSize(0, 0), bEnabled);
    const COLORREF clr = ItemTextColor(pm, bSelected, bPressed, bEnabled, bChecked);
    // Stays 0 without a caption, which gives the description the full text height.
    int captionHeight = 0;
    if (!m_strCaption.IsEmpty()) {
        DrawTextIn(pDC, m_strCaption, m_rcText, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX,
                   pm->GetRegularBoldFont(), clr);
        captionHeight = TextHeight(pDC, pm->GetRegularBoldFont());
    }
    if (!m_strDescription.IsEmpty()) {
        CRect rest(m_rcText.left, m_rcText.top + captionHeight, m_rcText.right, m_rcText.bottom);
        int lineHeight = TextHeight(pDC, pm->GetRegularFont());
        CRect rcDesc = rest;
        // The first line is centred in the space below the caption and wrapped lines continue
        // downwards from it. With 40 pixels left and a line of 14 it starts 13 lower.
        rcDesc.top = rest.top + (rest.Height() - lineHeight) / 2;
        DrawTextIn(pDC, m_strDescription, rcDesc, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX, pm->GetRegularFont(),
                   clr);
    }
    pDC->SetBkMode(oldMode);
}
