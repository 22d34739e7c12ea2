#include "libs/qvcore/ribbon/DrawingGalleries.h"

#include "libs/qvcore/ribbon/GalleryItems.h"
#include "libs/qvcore/ribbon/HoverControls.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/images/ImageManager.h"

#include <tuple>
#include <utility>

namespace {

struct Range {
    UINT first, last;
};

// The item ids of each shape category and the string heading it.
struct CategoryItems {
    UINT label;
    Range items;
    int rows;
};
constexpr CategoryItems kCategories[CQVDrawingGalleries::CategoryCount] = {
    {19007, {43063, 43068}, 2}, // lines
    {19008, {43071, 43079}, 2}, // connectors
    {19009, {43001, 43032}, 6}, // basic shapes
    {19012, {43033, 43060}, 6}, // block arrows
    {43207, {43130, 43135}, 2},
    {19010, {43082, 43109}, 6}, // flowchart
    {19011, {43112, 43127}, 3}, // stars and banners
    {43208, {43140, 43160}, 3}, // callouts
    {43209, {43170, 43181}, 2}, // action buttons
};

void BindIcons(CXTPControlGalleryItems* items, Range range, CSize size, UINT step = 1)
{
    CXTPImageManager* images = items->GetImageManager();
    for (UINT id = range.first; id <= range.last; id += step)
        images->SetIcon(id, id, size);
}

CXTPControlGallery* Gallery(CXTPControlGallery* gallery, UINT id, CXTPControlGalleryItems* items, CSize size,
                            bool resizeWidth)
{
    gallery->SetID(int(id));
    gallery->SetItems(items);
    gallery->SetControlSize(size);
    gallery->ShowScrollBar(TRUE);
    gallery->SetResizable(resizeWidth ? TRUE : FALSE, TRUE);
    return gallery;
}

} // namespace

CQVDrawingGalleries::CQVDrawingGalleries()
{
    for (bool& category : m_categories)
        category = true;
}

void CQVDrawingGalleries::SetShapesTypeToCreate(bool lines, bool connectors, bool basicShapes)
{
    for (bool& category : m_categories)
        category = true;
    m_categories[Lines] = lines;
    m_categories[Connectors] = connectors;
    m_categories[BasicShapes] = basicShapes;
    m_categories[Category43207] = false;
}

void CQVDrawingGalleries::SetCategories(const BYTE flags[CategoryCount])
{
    for (int i = 0; i < CategoryCount; ++i)
        m_categories[i] = flags[i] != 0;
}

void CQVDrawingGalleries::CreateGalleryItems(CXTPCommandBars* pCommandBars)
{
    using Items = CXTPControlGalleryItems;
    // Dashes and arrows: one image each, as wide as the item.
    for (auto [field, id, range] : {std::tuple{&m_pDashes, UINT(IdDashes), Range{42268, 42275}},
                                    std::tuple{&m_pArrows, UINT(IdArrows), Range{42278, 42288}}}) {
        Items* items = *field = Items::CreateItems(pCommandBars, id);
        if (items == nullptr)
            continue;
        BindIcons(items, range, CSize(124, 16));
        items->SetItemSize(CSize(130, 21));
        for (UINT item = range.first; item <= range.last; ++item)
            items->AddItem(int(item), int(item));
    }

    if ((m_pShadows = Items::CreateItems(pCommandBars, IdShadows)) != nullptr) {
        BindIcons(m_pShadows, {42224, 42248}, CSize(32, 32), 2);
        m_pShadows->SetItemSize(CSize(40, 40));
        m_pShadows->AddLabel(19143);
        m_pShadows->AddItem(42223, 42224);
        m_pShadows->AddLabel(19144);
        for (int id = 42225; id <= 42247; id += 2)
            m_pShadows->AddItem(id, id + 1);
    }

    if ((m_pLineWeights = Items::CreateItems(pCommandBars, IdLineWeights)) != nullptr) {
        BindIcons(m_pLineWeights, {42293, 42305}, CSize(92, 10));
        m_pLineWeights->SetItemSize(CSize(150, 23));
        for (UINT id = 42293; id <= 42305; ++id) {
            CString description;
            description.LoadString(id);
            m_pLineWeights->AddItem(new CGalleryItem(int(id), id, u"", description, u"", FALSE, TRUE), int(id));
        }
    }

    if ((m_pTextArt = Items::CreateItems(pCommandBars, IdTextArt)) != nullptr) {
        BindIcons(m_pTextArt, {42324, 42364}, CSize(48, 48));
        m_pTextArt->SetItemSize(CSize(60, 60));
        m_pTextArt->AddLabel(19146);
        m_pTextArt->AddItem(42324, 42324);
        m_pTextArt->AddLabel(19147);
        for (int id = 42325; id <= 42328; ++id)
            m_pTextArt->AddItem(id, id);
        m_pTextArt->AddLabel(19148);
        for (int id = 42329; id <= 42364; ++id)
            m_pTextArt->AddItem(id, id);
    }

    if ((m_pShapes = Items::CreateItems(pCommandBars, IdShapes)) != nullptr)
        FillShapes(m_pShapes, true);
    if ((m_pInsertShapes = Items::CreateItems(pCommandBars, IdInsertShapes)) != nullptr)
        FillShapes(m_pInsertShapes, false);
}

void CQVDrawingGalleries::FillShapes(CXTPControlGalleryItems* items, bool withRecent) const
{
    const int first = withRecent ? Lines : BasicShapes;
    for (int c = first; c < CategoryCount; ++c)
        BindIcons(items, kCategories[c].items, CSize(16, 16));
    if (withRecent) {
        items->AddLabel(40392);
        // The recently used shapes a new frame starts with, each group by its category.
        struct Recent {
            Category category;
            int ids[4];
            int count;
        };
        static constexpr Recent recent[] = {
            {Lines, {43063, 43064}, 2},      {BasicShapes, {43001, 43003, 43002, 43005}, 4},
            {Connectors, {43074, 43075}, 2}, {Lines, {43067, 43068}, 2},
            {BasicShapes, {43013}, 1},       {Lines, {43066}, 1},
            {BasicShapes, {43025, 43026}, 2},
        };
        for (const Recent& group : recent)
            if (m_categories[group.category])
                for (int i = 0; i < group.count; ++i)
                    items->AddItem(group.ids[i], group.ids[i]);
    }
    for (int c = first; c < CategoryCount; ++c) {
        if (!m_categories[c])
            continue;
        items->AddLabel(int(kCategories[c].label));
        for (UINT id = kCategories[c].items.first; id <= kCategories[c].items.last; ++id)
            items->AddItem(int(id), int(id));
    }
}

CXTPControlGalleryItems* CQVDrawingGalleries::GetItems(UINT id) const
{
    switch (id) {
    case IdShapes:
        return m_pShapes;
    case IdInsertShapes:
        return m_pInsertShapes;
    case IdTextArt:
        return m_pTextArt;
    case IdShadows:
        return m_pShadows;
    case IdDashes:
        return m_pDashes;
    case IdArrows:
        return m_pArrows;
    case IdLineWeights:
        return m_pLineWeights;
    default:
        return nullptr;
    }
}

int CQVDrawingGalleries::ShapeRows(UINT id) const
{
    if (id != IdShapes && id != IdInsertShapes)
        return 0;
    int rows = id == IdShapes ? 4 : 0; // the recently used shapes
    for (int c = id == IdShapes ? Lines : BasicShapes; c < CategoryCount; ++c)
        if (m_categories[c])
            rows += kCategories[c].rows;
    return rows;
}

CXTPControl* CQVDrawingGalleries::CreateGalleryControl(UINT id) const
{
    CXTPControlGalleryItems* items = GetItems(id);
    if (items == nullptr)
        return nullptr;
    switch (id) {
    case IdShapes:
    case IdInsertShapes: {
        auto* gallery = new CXTPControlGallery;
        gallery->SetID(int(id));
        gallery->SetItems(items);
        gallery->SetControlSize(CSize(260, 16 * ShapeRows(id)));
        gallery->SetResizable(TRUE, TRUE);
        return gallery;
    }
    case IdTextArt:
        return Gallery(new CQVControlGallery, id, items, CSize(270, 360), true);
    case IdShadows:
        return Gallery(new CQVControlGallery, id, items, CSize(120, 250), false);
    case IdDashes:
        return Gallery(new CQVControlGallery, id, items, CSize(130, 170), false);
    case IdArrows:
        return Gallery(new CQVControlGallery, id, items, CSize(130, 235), false);
    case IdLineWeights:
        return Gallery(new CQVControlGallery, id, items, CSize(150, 301), false);
    default:
        return nullptr;
    }
}
