// GOle: an embedded object in the text line, held by a rectangle item of the document; the base
// of the field cells.
#pragma once

#include "apps/qvwrite/fields/Field.h"

class CQVOleRectItem;

class GOle : public GField {
public:
    // Takes the item (may be null) and its size.
    GOle(int pos, CQVOleRectItem* item, CTextBody* body);
    // The copy gets an item of its own, copied for the body's document (none when the copy
    // fails or the source has none).
    GOle(const GOle& source, CTextBody* body);
    // Deletes the item.
    ~GOle() override;

    // Width, height, the drawn rectangle and the item's number in the document (0: none); an
    // unknown number leaves the object without item. Short reads throw CArchiveException.
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    // The size fitted into the width left on the line and the frame's height (ratio kept);
    // the fitted size becomes the object's.
    SIZE Measure(SIZE& size, HDC dc, int& ascent, int page) override;
    // Records the rectangle (x, y - h)-(x + w, y) at the current position and moves past it.
    void Draw(HDC dc, BOOL shading, int page, CWView* view) override;
    GField* Clone() override;
    GField* Duplicate() const override;

    CQVOleRectItem* GetItem() const { return m_pItem; }

    RECT m_rcDraw{0, 0, 0, 0};
    CQVOleRectItem* m_pItem = nullptr; // owned
    INT m_nWidth = 0;
    INT m_nHeight = 0;
};
