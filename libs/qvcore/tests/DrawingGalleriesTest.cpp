/*
 * Checks which galleries the drawing tools offer, how large they are and which items they hold. A
 * CQVDrawingGalleries object first builds its item lists for a set of command bars, and controls
 * can be made from it only after that. Which shape categories go in is chosen before the lists are
 * built, so each choice is tried on an object and command bars of its own. The helpers reduce a
 * gallery to its ids or its height for comparison.
 */
#include "libs/qvcore/ribbon/DrawingGalleries.h"
#include "libs/qvcore/ribbon/GalleryItems.h"
#include "libs/qvcore/ribbon/HoverControls.h"
#include "libs/qvcore/tests/FrameworkTestSupport.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlGallery.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keeps the gallery's order, since the tests check positions as well as presence.
std::vector<int> Ids(CXTPControlGalleryItems* items)
{
    std::vector<int> ids;
    for (int i = 0; i < items->GetItemCount(); ++i)
        ids.push_back(items->GetItem(i)->GetID());
    return ids;
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Makes a control just to measure it and frees it again. An id that yields no control, or one that
// is not a gallery, gives -1, which cannot be mistaken for a real height.
int Height(const CQVDrawingGalleries& galleries, UINT id)
{
    std::unique_ptr<CXTPControl> control(galleries.CreateGalleryControl(id));
    auto* gallery = dynamic_cast<CXTPControlGallery*>(control.get());
    return gallery ? gallery->GetControlSize().cy : -1;
}

} // namespace

TEST(DrawingGalleries, ShapeGalleriesGrowWithTheirCategories)
{
    qvcoretest::LanguageScope language;
    CXTPCommandBars bars;
    CQVDrawingGalleries all;
    all.CreateGalleryItems(&bars);
    EXPECT_EQ(Height(all, CQVDrawingGalleries::IdShapes), 576);
    EXPECT_EQ(Height(all, CQVDrawingGalleries::IdInsertShapes), 448);
    const std::vector<int> shapes = Ids(all.GetItems(CQVDrawingGalleries::IdShapes));
    // The recently used shapes head the gallery, then the categories.
    ASSERT_GE(shapes.size(), 15u);
    // This first id stands ahead of the fourteen recently used shapes at positions 1 to 14; the
    // categories begin at position 15.
    EXPECT_EQ(shapes[0], 40392);
    EXPECT_EQ(std::vector<int>(shapes.begin() + 1, shapes.begin() + 15),
              (std::vector<int>{43063, 43064, 43001, 43003, 43002, 43005, 43074, 43075, 43067, 43068, 43013, 43066,
                                43025, 43026}));
    EXPECT_EQ(shapes[15], 19007);
    const std::vector<int> insert = Ids(all.GetItems(CQVDrawingGalleries::IdInsertShapes));
    EXPECT_EQ(insert.front(), 19009);
    // 43063 is the first of the recently used shapes, so its absence shows that this gallery
    // starts directly with the categories.
    EXPECT_FALSE(Contains(insert, 43063));

    CQVDrawingGalleries fewer;
    // Has to come before CreateGalleryItems, which builds from these choices. Turning all three
    // off still leaves basic categories such as Flowchart, so the gallery shrinks from 576 to 384
    // and does not vanish.
    fewer.SetShapesTypeToCreate(false, false, false);
    EXPECT_FALSE(fewer.GetCategory(CQVDrawingGalleries::Category43207));
    EXPECT_TRUE(fewer.GetCategory(CQVDrawingGalleries::Flowchart));
    CXTPCommandBars otherBars;
    fewer.CreateGalleryItems(&otherBars);
    EXPECT_EQ(Height(fewer, CQVDrawingGalleries::IdShapes), 384);

    CQVDrawingGalleries noConnectors;
    // Only the second choice is off. 43074 and 43075 also appear among the recently used shapes,
    // so they have to be dropped there too and not just from their category.
    noConnectors.SetShapesTypeToCreate(true, false, true);
    CXTPCommandBars thirdBars;
    noConnectors.CreateGalleryItems(&thirdBars);
    const std::vector<int> without = Ids(noConnectors.GetItems(CQVDrawingGalleries::IdShapes));
    for (int id : {43074, 43075, 19008, 43071})
        EXPECT_FALSE(Contains(without, id)) << id;
}

TEST(DrawingGalleries, StyleGalleriesHaveTheirSizesAndItems)
{
    qvcoretest::LanguageScope language;
    CXTPCommandBars bars;
    CQVDrawingGalleries galleries;
    EXPECT_EQ(galleries.CreateGalleryControl(CQVDrawingGalleries::IdDashes), nullptr); // before the items
    galleries.CreateGalleryItems(&bars);
    struct Case {
        UINT id;
        CSize size;
        CSize itemSize;
        int items;
    } cases[] = {
        {CQVDrawingGalleries::IdTextArt, {270, 360}, {60, 60}, 44},
        {CQVDrawingGalleries::IdShadows, {120, 250}, {40, 40}, 15},
        {CQVDrawingGalleries::IdDashes, {130, 170}, {130, 21}, 8},
        {CQVDrawingGalleries::IdArrows, {130, 235}, {130, 21}, 11},
        {CQVDrawingGalleries::IdLineWeights, {150, 301}, {150, 23}, 13},
    };
    // The control is freed on each pass, while the item list is asked of the galleries object and
    // does not depend on the control.
    for (const Case& c : cases) {
        std::unique_ptr<CXTPControl> control(galleries.CreateGalleryControl(c.id));
        auto* gallery = dynamic_cast<CQVControlGallery*>(control.get());
        ASSERT_NE(gallery, nullptr) << c.id;
        EXPECT_EQ(gallery->GetControlSize(), c.size) << c.id;
        EXPECT_TRUE(gallery->IsShowScrollBar());
        EXPECT_EQ(galleries.GetItems(c.id)->GetItemSize(), c.itemSize) << c.id;
        EXPECT_EQ(galleries.GetItems(c.id)->GetItemCount(), c.items) << c.id;
    }
    // Shadows: the second item shows the image of the next even id.
    EXPECT_EQ(galleries.GetItems(CQVDrawingGalleries::IdShadows)->GetItem(3)->GetID(), 42225);
    // A line weight shows no caption, its description, and its image at the right.
    auto* weight = dynamic_cast<CGalleryItem*>(galleries.GetItems(CQVDrawingGalleries::IdLineWeights)->GetItem(0));
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->GetCaption(), u"");
    // The text comes from the language's string resources, so it can be compared only where those
    // were loaded.
    if (language.loaded()) {
        CString description;
        description.LoadString(42293);
        EXPECT_EQ(weight->GetDescription(), description.GetString());
    }
    // The lists exist by now, so the null here is due to the unknown id alone, unlike the one at
    // the start.
    EXPECT_EQ(galleries.CreateGalleryControl(12345), nullptr);
}
