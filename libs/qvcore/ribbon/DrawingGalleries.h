// The drawing galleries both user-interface styles offer (shapes with the recently used ones,
// shapes to insert by category, text art, shadows, dashes, arrows and line weights): their
// item collections, made once for the frame's command bars, and the gallery controls made
// whenever the toolkit asks for one of their ids.
#pragma once

#include "platform/win/WinDef.h"

class CXTPCommandBars;
class CXTPControl;
class CXTPControlGalleryItems;

class CQVDrawingGalleries {
public:
    enum : UINT {
        IdShapes = 42142, IdInsertShapes = 42171, IdTextArt = 42192, IdShadows = 42261, IdDashes = 42264,
        IdArrows = 42266, IdLineWeights = 42291,
    };
    // The shape categories, in the order of their flags.
    enum Category {
        Lines, Connectors, BasicShapes, BlockArrows, Category43207, Flowchart, StarsAndBanners, Callouts,
        ActionButtons, CategoryCount
    };

    CQVDrawingGalleries();

    // Lines, connectors and basic shapes as given; every other category but the 43207 one on.
    void SetShapesTypeToCreate(bool lines, bool connectors, bool basicShapes);
    bool GetCategory(Category category) const { return m_categories[category]; }
    void SetCategories(const BYTE flags[CategoryCount]);

    // Makes and fills the seven collections (the command bars keep them).
    void CreateGalleryItems(CXTPCommandBars* pCommandBars);
    CXTPControlGalleryItems* GetItems(UINT id) const;
    // The gallery control of a gallery id (the caller owns it); null for other ids or before
    // the collections exist.
    CXTPControl* CreateGalleryControl(UINT id) const;
    // The rows of the shape galleries for the present categories.
    int ShapeRows(UINT id) const;

private:
    void FillShapes(CXTPControlGalleryItems* items, bool withRecent) const;

    bool m_categories[CategoryCount];
    CXTPControlGalleryItems* m_pShapes = nullptr;
    CXTPControlGalleryItems* m_pInsertShapes = nullptr;
    CXTPControlGalleryItems* m_pShadows = nullptr;
    CXTPControlGalleryItems* m_pDashes = nullptr;
    CXTPControlGalleryItems* m_pLineWeights = nullptr;
    CXTPControlGalleryItems* m_pArrows = nullptr;
    CXTPControlGalleryItems* m_pTextArt = nullptr;
};
