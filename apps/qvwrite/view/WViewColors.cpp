// The screen colours the view paints with: the page, the workspace around the pages and the
// lines between columns, each with its default, its gallery and the colour dialog; and the page
// background, a colour or a picture, that is printed too. The options hold the colours; the
// view remembers them so that a preview can go back.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "libs/qvcore/ribbon/GalleryItems.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/Dc.h"
#include "platform/win/WinBase.h"
#include "support/qvtool/commandbars/ControlGallery.h"

#include <algorithm>

namespace {

// The colour option of each command (page 0, workspace 1, column lines 8) and its default.
struct ColourCommand {
    UINT defaultId, moreId;
    size_t option;
    COLORREF standard;
};
constexpr ColourCommand kColourCommands[] = {
    {38972, 38984, 0, 0xFFFFFF},
    {38974, 38983, 1, 0xAE9990},
    {38976, 38982, 8, 0xC0C0C0},
};

// The galleries of the same options; the page background's gallery previews the page colour.
struct ColourGallery {
    UINT id;
    size_t option;
};
constexpr ColourGallery kColourGalleries[] = {{38973, 0}, {38975, 1}, {38977, 8}, {38979, 0}};

const ColourCommand* CommandOf(UINT id)
{
    for (const ColourCommand& c : kColourCommands)
        if (c.defaultId == id || c.moreId == id)
            return &c;
    return nullptr;
}

const ColourGallery* GalleryOf(UINT id)
{
    for (const ColourGallery& g : kColourGalleries)
        if (g.id == id)
            return &g;
    return nullptr;
}

// The chosen item of the gallery a code-100 notification comes from; null without one.
CXTPControlGalleryItem* ChosenItem(tagNMHDR* pNotify)
{
    auto* control = pNotify ? reinterpret_cast<NMXTPCONTROL*>(pNotify)->pControl : nullptr;
    auto* gallery = control ? DYNAMIC_DOWNCAST(CXTPControlGallery, control) : nullptr;
    CXTPControlGalleryItem* item = gallery ? gallery->GetItem(gallery->GetSelectedItem()) : nullptr;
    return item && !item->IsLabel() ? item : nullptr;
}

} // namespace

COLORREF CWView::GalleryItemColour(const CXTPControlGalleryItem* item)
{
    // The ribbon's swatches carry their colour as their id; other items in their data.
    if (const auto* swatch = dynamic_cast<const CGalleryItemColor*>(item))
        return swatch->GetColor();
    return item ? COLORREF(item->GetData()) : 0;
}

namespace {

void CheckColourItem(CCmdUI* pCmdUI, COLORREF colour)
{
    pCmdUI->Enable(TRUE);
    auto* gallery = DYNAMIC_DOWNCAST(CXTPControlGallery, CXTPControl::FromUI(pCmdUI));
    if (!gallery)
        return;
    int checked = -1;
    for (int i = 0; i < gallery->GetItemCount() && checked < 0; ++i)
        if (CXTPControlGalleryItem* item = gallery->GetItem(i);
            item && !item->IsLabel() && CWView::GalleryItemColour(item) == colour)
            checked = item->GetID();
    gallery->SetCheckedItem(checked);
}

} // namespace

void CWView::SetViewColour(size_t option, COLORREF colour)
{
    if (option >= m_aViewColors.size())
        return;
    CWOptions::Get().m_colours[option] = colour;
    m_aViewColors[option] = colour;
    Invalidate(FALSE);
}

void CWView::OnViewColourDefault(UINT nID)
{
    if (const ColourCommand* c = CommandOf(nID))
        SetViewColour(c->option, c->standard);
}

void CWView::OnViewColourMore(UINT nID)
{
    const ColourCommand* c = CommandOf(nID);
    if (!c)
        return;
    CColorDialog dlg(m_aViewColors[c->option], 0, this);
    if (dlg.DoModal() == IDOK)
        SetViewColour(c->option, dlg.GetColor());
}

void CWView::OnUpdateViewColourDefault(CCmdUI* pCmdUI)
{
    const ColourCommand* c = CommandOf(pCmdUI->m_nID);
    pCmdUI->Enable(TRUE);
    if (c)
        pCmdUI->SetCheck(CWOptions::Get().m_colours[c->option] == c->standard);
}

void CWView::OnViewColourGallery(UINT nID, tagNMHDR* pNotify, LRESULT* pResult)
{
    const ColourGallery* g = GalleryOf(nID);
    CXTPControlGalleryItem* item = ChosenItem(pNotify);
    if (pResult)
        *pResult = g && item ? 1 : 0;
    if (g && item)
        SetViewColour(g->option, GalleryItemColour(item));
}

void CWView::OnViewColourPreview(UINT nID, tagNMHDR* pNotify, LRESULT* pResult)
{
    const ColourGallery* g = GalleryOf(nID);
    if (pResult)
        *pResult = g ? 1 : 0;
    if (!g || !pNotify)
        return;
    // A picture covers the page: previewing its colour would show nothing.
    if (g->option == 0 && !m_pageBackground.IsEmpty())
        return;
    const INT32 value = *reinterpret_cast<const INT32*>(pNotify);
    CWOptions::Get().m_colours[g->option] = value == -1 ? m_aViewColors[g->option] : COLORREF(value);
    Invalidate(FALSE);
}

void CWView::OnUpdateViewColourGallery(CCmdUI* pCmdUI)
{
    if (const ColourGallery* g = GalleryOf(pCmdUI->m_nID))
        CheckColourItem(pCmdUI, m_aViewColors[g->option]);
}

void CWView::SetPageBackgroundColor(int kind, const COLORREF* colour)
{
    if (!colour) {
        m_pageBackground.SetBackgroundColor(m_crPageColor, kind);
    } else {
        m_pageBackground.SetBackgroundColor(*colour, kind);
        SetViewColour(0, *colour);
        m_crPageColor = *colour;
    }
    // A colour replaces any picture: its image goes too.
    GetBackgroundImage(m_pageBackground);
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(TRUE);
    Invalidate(TRUE);
}

void CWView::OnPageBackgroundLoaded()
{
    if (m_pageBackground.IsColorBackgroundSet()) {
        m_crPageColor = m_pageBackground.m_color;
        SetViewColour(0, m_crPageColor);
    }
    Invalidate(TRUE);
}

void CWView::OnPageBackgroundNone()
{
    const COLORREF white = 0xFFFFFF;
    SetPageBackgroundColor(1, &white);
}

void CWView::OnPageBackgroundGallery(tagNMHDR* pNotify, LRESULT* pResult)
{
    CXTPControlGalleryItem* item = ChosenItem(pNotify);
    if (pResult)
        *pResult = item ? 1 : 0;
    if (!item)
        return;
    const COLORREF colour = GalleryItemColour(item);
    SetPageBackgroundColor(1, &colour);
}

void CWView::OnPageBackgroundMore()
{
    CColorDialog dlg(m_pageBackground.IsColorBackgroundSet() ? m_pageBackground.m_color : 0, 0, this);
    if (dlg.DoModal() != IDOK)
        return;
    const COLORREF colour = dlg.GetColor();
    SetPageBackgroundColor(2, &colour);
}

void CWView::OnPageBackgroundDialog()
{
    if (!ShowBackgroundDlg(m_pageBackground))
        return;
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(TRUE);
    Invalidate(TRUE);
}

void CWView::OnUpdatePageBackgroundNone(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pageBackground.m_color == 0xFFFFFF);
}

void CWView::OnUpdatePageBackgroundGallery(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CWView::DrawPageBackground(HDC dc, const RECT& area, int scaleNum, int scaleDen)
{
    PaintBackground(dc, m_pageBackground, area, m_nDpiX, m_nDpiY, scaleNum, scaleDen);
}

void CWView::PaintBackground(HDC dc, CPageBackground& background, const RECT& area, int dpiX, int dpiY,
                             int scaleNum, int scaleDen)
{
    if (background.IsEmpty() || !background.m_pImage)
        return;
    const long pw = background.Width(), ph = background.Height();
    if (pw <= 0 || ph <= 0 || scaleDen <= 0 || dpiX <= 0 || dpiY <= 0)
        return;
    // The picture's size in document units at the view's resolution, then in this device's pixels.
    int w = std::max(1, MulDiv(MulDiv(int(pw), 254, dpiX), scaleNum, scaleDen));
    int h = std::max(1, MulDiv(MulDiv(int(ph), 254, dpiY), scaleNum, scaleDen));
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    // A tiny picture is tiled at no more than 256 copies a side, so that a page stays quick.
    if (background.m_nPlacement == 1) {
        w = std::max(w, (width + 255) / 256);
        h = std::max(h, (height + 255) / 256);
    }
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    CDC cdc;
    cdc.Attach(dc);
    switch (background.m_nPlacement) {
    case 1:
        for (int y = area.top; y < area.bottom; y += h)
            for (int x = area.left; x < area.right; x += w)
                background.StretchDIBits(&cdc, x, y, w, h, SRCCOPY);
        break;
    case 2: background.StretchDIBits(&cdc, area.left, area.top, width, height, SRCCOPY); break;
    default:
        background.StretchDIBits(&cdc, area.left + (width - w) / 2, area.top + (height - h) / 2, w, h, SRCCOPY);
        break;
    }
    cdc.Detach();
    RestoreDC(dc, saved);
}

void CWView::PrintBackground(HDC dc, CPageBackground& background, int dpiX, int dpiY)
{
    const bool colour = background.IsColorBackgroundSet();
    if (!colour && background.IsEmpty())
        return;
    // The paper in device pixels, whatever mapping the page draws with.
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    const RECT area{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    if (colour) {
        HBRUSH brush = CreateSolidBrush(background.m_color & 0xFFFFFF);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    } else {
        PaintBackground(dc, background, area, dpiX, dpiY, GetDeviceCaps(dc, LOGPIXELSX), 254);
    }
    RestoreDC(dc, saved);
}
