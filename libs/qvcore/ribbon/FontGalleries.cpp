/*
 * Builds the drop-down lists of font names and font sizes and keeps the recently used part of the
 * name list up to date. Each CreateGallery stores the command bars and the id, then FinalConstruct
 * makes the item collection from them. The name gallery records a face when its selection ends,
 * and its two labels, told apart by their item data, mark where the recent fonts begin and stop.
 */
#include "libs/qvcore/ribbon/FontGalleries.h"

#include "libs/qvcore/ribbon/GalleryItems.h"

IMPLEMENT_DYNCREATE(CFontNameGalleryControl, CXTPControlGallery)
IMPLEMENT_DYNCREATE(CFontSizeGalleryControl, CXTPControlGallery)

namespace {

// These must equal the data that CGalleryItemFontFace::AddFontItems gives its two labels, or the
// recent section is not found.
constexpr INT_PTR kRecentLabel = -1;
constexpr INT_PTR kAllLabel = -2;

INT_PTR DataOf(CXTPControlGalleryItem* item)
{
    return INT_PTR(item->GetData());
}

} // namespace

CFontNameGalleryControl::CFontNameGalleryControl() = default;
CFontNameGalleryControl::~CFontNameGalleryControl() = default;

CFontNameGalleryControl* PASCAL CFontNameGalleryControl::CreateGallery(CXTPCommandBars* pCommandBars, UINT nID)
{
    auto* gallery = new CFontNameGalleryControl;
    gallery->m_pCommandBars = pCommandBars;
    gallery->m_nGalleryId = nID;
    gallery->SetID(int(nID));
    // FinalConstruct reads the command bars and the id, so both are set before it runs.
    if (!gallery->FinalConstruct()) {
        delete gallery;
        return nullptr;
    }
    return gallery;
}

bool CFontNameGalleryControl::FinalConstruct()
{
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(m_pCommandBars, m_nGalleryId);
    if (items == nullptr)
        return false;
    items->SetItemSize(CSize(0, 26));
    CGalleryItemFontFace::AddFontItems(items);
    SetControlSize(CSize(290, 508));
    ShowLabels(TRUE);
    SetItems(items);
    return true;
}

void CFontNameGalleryControl::OnSetSelected(int bSelected)
{
    // The face is recorded when the selection goes away, before the base class handles the change.
    // Index 0 is the first heading.
    if (!bSelected) {
        int selected = GetSelectedItem();
        CXTPControlGalleryItem* item = GetItem(selected);
        if (item != nullptr && selected != 0 && !item->GetCaption().IsEmpty()) {
            auto* face = dynamic_cast<CGalleryItemFontFace*>(item);
            _AddToRecentlyUsedFonts(item->GetCaption(), face != nullptr && face->IsSymbol());
        }
    }
    CXTPControlGallery::OnSetSelected(bSelected);
}

void CFontNameGalleryControl::_AddToRecentlyUsedFonts(const CString& faceName, BOOL bSymbol)
{
    CXTPControlGalleryItems* items = GetItems();
    if (items == nullptr)
        return;
    int allLabel = -1;
    for (int i = 0; i < items->GetItemCount(); ++i) {
        CXTPControlGalleryItem* item = items->GetItem(i);
        INT_PTR data = DataOf(item);
        // The scan stops at the second heading, so a face found only in the full list below does
        // not count as recent. One that is already recent keeps its place.
        if (data == kAllLabel) {
            allLabel = i;
            break;
        }
        if (data != kRecentLabel && item->GetCaption() == faceName)
            return;
    }
    if (allLabel < 0)
        return;
    // Labels at 0 and allLabel: the recently used fonts lie between them.
    if (allLabel - 1 >= m_nMaxRecent)
        items->Remove(allLabel - 1);
    // With ten recent fonts at 1 to 10 the second label is at 11; the oldest, at 10, goes before
    // the new one enters at 1.
    items->InsertItem(1, new CGalleryItemFontFace(faceName.GetString(), bSymbol));
}

CFontSizeGalleryControl::CFontSizeGalleryControl() = default;
CFontSizeGalleryControl::~CFontSizeGalleryControl() = default;

CFontSizeGalleryControl* PASCAL CFontSizeGalleryControl::CreateGallery(CXTPCommandBars* pCommandBars, UINT nID)
{
    auto* gallery = new CFontSizeGalleryControl;
    gallery->m_pCommandBars = pCommandBars;
    gallery->m_nGalleryId = nID;
    gallery->SetID(int(nID));
    if (!gallery->FinalConstruct()) {
        delete gallery;
        return nullptr;
    }
    return gallery;
}

bool CFontSizeGalleryControl::FinalConstruct()
{
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(m_pCommandBars, m_nGalleryId);
    if (items == nullptr)
        return false;
    items->SetItemSize(CSize(0, 17));
    for (const char16_t* size : {u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"22", u"24", u"26",
                                 u"28", u"36", u"48", u"72"})
        items->AddItem(size);
    // Sixteen sizes of 17 pixels make 272, so the whole list fits without scrolling.
    SetControlSize(CSize(42, 272));
    SetItems(items);
    return true;
}
