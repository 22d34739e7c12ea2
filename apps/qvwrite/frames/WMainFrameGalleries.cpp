// The main frame's galleries: the item collections made with the command bars, the gallery
// controls the toolkit asks the frame for when it loads a bar or menu holding their ids, and a
// click on a command gallery, which runs the chosen item's command; the mini tool bar.
#include "apps/qvwrite/frames/WMainFrame.h"

#include "apps/qvwrite/frames/Shading.h"
#include "libs/qvcore/ribbon/GalleryItems.h"
#include "libs/qvcore/ribbon/HoverControls.h"
#include "libs/qvcore/ribbon/RibbonBuild.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/images/ImageManager.h"

namespace {

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A preset shading of the process's table, drawn inside the item's frame.
class CShadeGalleryItem : public CXTPControlGalleryItem {
public:
    explicit CShadeGalleryItem(int row) : m_row(row) {}
    void Draw(CDC* pDC, CXTPControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
              BOOL bChecked) override
    {
        CXTPControlGalleryItem::Draw(pDC, pGallery, rcItem, bEnabled, bSelected, bPressed, bChecked);
        CRect inner = rcItem;
        inner.DeflateRect(2, 2);
        DrawShading(inner, ShadingPresets()[m_row], pDC);
    }

private:
    int m_row;
};

constexpr UINT kColourGalleries[] = {38986, 38973, 38975, 38977, 38979};

} // namespace

CXTPControlGalleryItems* CWMainFrame::GetGalleryItems(UINT id) const
{
    for (const auto& [itemsId, items] : m_galleryItems)
        if (itemsId == id)
            return items;
    return nullptr;
}

void CWMainFrame::CreateGalleryItems()
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars || !m_galleryItems.empty())
        return;
    CXTPImageManager* images = bars->GetImageManager();
    auto make = [&](UINT id, CSize itemSize) {
        CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(bars, id);
        if (items) {
            items->SetItemSize(itemSize);
            m_galleryItems.emplace_back(id, items);
        }
        return items;
    };

    if (CXTPControlGalleryItems* items = make(38930, CSize(95, 23))) {
        const std::pair<UINT, UINT> entries[] = {{38940, 15043}, {38931, 15037}, {38932, 15038}, {38933, 15039},
                                                 {38934, 15040}, {38935, 15041}, {38936, 15042}, {38937, 15044},
                                                 {38938, 15045}, {38939, 15046}};
        for (const auto& [id, caption] : entries) {
            if (images)
                images->SetIcon(id, id, CSize(32, 16));
            const CString text = Text(caption);
            items->AddItem(new CGalleryItem(int(id), id, text, u"", u"", id == 38940));
        }
    }
    if (CXTPControlGalleryItems* items = make(38941, CSize(20, 20)))
        for (UINT id : {38502u, 38504u, 38505u, 38501u, 38500u, 38503u}) {
            if (images)
                images->SetIcon(id, id, CSize(16, 16));
            items->AddItem(new CXTPControlGalleryItem, int(id), int(id));
        }
    if (CXTPControlGalleryItems* items = make(38945, CSize(20, 20)))
        for (int row = 0; row < kShadingPresetCount; ++row) {
            const UINT id = kFirstShadingCommand + UINT(row);
            if (images)
                images->SetIcon(38967, id, CSize(16, 16));
            items->AddItem(new CShadeGalleryItem(row), int(id));
        }
    for (UINT id : kColourGalleries)
        if (CXTPControlGalleryItems* items = make(id, CSize(19, 19))) {
            items->AddLabel(Text(15026));
            CGalleryItemColor::AddStandardColors(items);
        }
}

BOOL CWMainFrame::CreateGalleryControl(XTP_COMMANDBARS_CREATECONTROL* record)
{
    if (!record)
        return FALSE;
    const UINT id = UINT(record->nID);
    CXTPControlGalleryItems* items = GetGalleryItems(id);
    if (!items)
        return FALSE;
    CXTPControlGallery* gallery = nullptr;
    bool colours = false;
    CSize size;
    switch (id) {
    case 38930: size = CSize(95, 230); break;
    case 38941: size = CSize(60, 40); break;
    case 38945: size = CSize(80, 100); break;
    case 38979: size = CSize(154, 124); colours = true; break;
    default: size = CSize(154, 119); colours = true; break;
    }
    gallery = colours ? new CQVControlGallery : new CXTPControlGallery;
    gallery->SetControlSize(size);
    gallery->ShowLabels(colours ? TRUE : FALSE);
    gallery->ShowBorders(FALSE);
    gallery->SetItems(items);
    record->pControl = gallery;
    return TRUE;
}

LRESULT CWMainFrame::OnCreateControlMessage(WPARAM wParam, LPARAM lParam)
{
    auto* record = reinterpret_cast<XTP_COMMANDBARS_CREATECONTROL*>(lParam);
    if (CreateToolBarControl(record) || CreateGalleryControl(record))
        return TRUE;
    return CQVMDIFrame::OnCreateControl(wParam, lParam);
}

void CWMainFrame::OnGalleryClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* notify = reinterpret_cast<NMXTPCONTROL*>(pNMHDR);
    if (auto* gallery = notify ? dynamic_cast<CXTPControlGallery*>(notify->pControl) : nullptr)
        if (CXTPControlGalleryItems* items = gallery->GetItems())
            if (CXTPControlGalleryItem* item = items->GetItem(gallery->GetSelectedItem()))
                SendMessage(WM_COMMAND, WPARAM(item->GetID()), 0);
    if (pResult)
        *pResult = 1;
}

void CWMainFrame::CreateMiniBar()
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars || !bars->GetContextMenus() || bars->GetContextMenus()->FindCommandBar(MiniBarId))
        return;
    CXTPMiniToolBar* mini = CXTPMiniToolBar::CreateMiniToolBar(u"MiniBar", bars, MiniBarId);
    if (!mini)
        return;
    CXTPControls* controls = mini->GetControls();
    // The font boxes with their galleries, narrower than the ribbon's.
    if (CXTPControl* font = controls->Add(qvcore::CreateFontNameCombo(bars), 42307)) {
        font->SetWidth(75);
        if (auto* popup = dynamic_cast<CXTPControlComboBoxGalleryPopupBar*>(font->GetCommandBar()))
            if (CXTPControlGallery* gallery = popup->GetGalleryControl()) {
                gallery->SetControlSize(CSize(290, 508));
                gallery->SetResizable(FALSE, TRUE);
                gallery->ShowLabels(TRUE);
            }
    }
    if (CXTPControl* size = controls->Add(qvcore::CreateFontSizeCombo(bars), 42308)) {
        size->SetWidth(35);
        if (auto* popup = dynamic_cast<CXTPControlComboBoxGalleryPopupBar*>(size->GetCommandBar()))
            if (CXTPControlGallery* gallery = popup->GetGalleryControl()) {
                gallery->SetControlSize(CSize(42, 272));
                gallery->SetResizable(FALSE, TRUE);
            }
    }
    for (int id : {38720, 38721, 42041})
        controls->Add(xtpControlButton, id);
    controls->Add(xtpControlSplitButtonPopup, 38702);
    for (int id : {38535, 38545, 38559, 38550, 38548, 38551, 38553, 38542, 38538})
        controls->Add(xtpControlButton, id);
    controls->CreateOriginalControls();
    bars->GetContextMenus()->Add(mini);
    mini->SetWidth(210);
    mini->InternalRelease(); // the context menus hold it
}

UINT CWMainFrame::ShowMiniBar(CPoint screen)
{
    CXTPCommandBars* bars = GetCommandBars();
    CXTPCommandBarsContextMenus* menus = bars ? bars->GetContextMenus() : nullptr;
    auto* mini = menus ? dynamic_cast<CXTPMiniToolBar*>(menus->FindCommandBar(MiniBarId)) : nullptr;
    return mini ? mini->TrackMiniBar(0, screen.x, screen.y) : 0;
}
