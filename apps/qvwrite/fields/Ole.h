// GOle: an embedded object in the text line, held by a rectangle item of the document; the base
// of the field cells.
#pragma once

#include "apps/qvwrite/fields/Field.h"

class CQVOleItem;
class CQVOleRectItem;
class GImage;

class GOle : public GField {
public:
    // Takes the item (may be null) and becomes the owner of its companion.
    GOle(int pos, CQVOleRectItem* item, CTextBody* body);
    // The copy gets an item of its own, copied for the body's document (none when the copy
    // fails or the source has none).
    GOle(const GOle& source, CTextBody* body);
    // Deletes the item.
    ~GOle() override;

    // The item's companion with this field as its owner; null without an item.
    virtual CQVOleItem* GetOleItem();
    // Owner again, and the item's size when it has one (an embedded object; cells keep theirs).
    void Update() override;

    // Width, height, the drawn rectangle and the item's number in the document (0: none); an
    // unknown number leaves the object without item. Short reads throw CArchiveException.
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    // The size fitted into the width left on the line and the frame's height (ratio kept);
    // the fitted size becomes the object's.
    SIZE Measure(SIZE& size, HDC dc, int& ascent, int page) override;
    // Draws the item into (x, y - h)-(x + w, y) at the current position (a form field by its
    // own drawing), records that rectangle and moves past it.
    void Draw(HDC dc, BOOL shading, int page, CWView* view) override;
    // Where the object was last drawn, in the view's client pixels; the drawn rectangle itself
    // without a view.
    RECT GetViewRect(CWView* view) const;
    // A new picture of the object rendered at 96 pixels per inch (twice that below 750 pixels
    // wide) with the object's size; null when no bitmap can be made.
    GImage* ToImage();
    // (w, h) scaled down, ratio kept, to the width left on the line at pos less lineMargin and
    // to the body's frame height limit less frameMargin; a height of 0 counts as 1.
    static SIZE FitIntoBody(CTextBody* body, int pos, int w, int h, int lineMargin, int frameMargin);
    // A rectangle drawn for the body at pos, in the view's client pixels.
    static RECT ViewRectOf(CTextBody* body, int pos, const RECT& drawn, CWView* view);
    GField* Clone() override;
    GField* Duplicate() const override;
    // Puts a drawing object of a copy of the item, in line, at the object's position in body;
    // the caller then removes the object's own character. FALSE (nothing changed) without a
    // document, an item with its object, or when the copy cannot be made.
    BOOL ConvertToDrawingObject(CTextBody* body);

    CQVOleRectItem* GetItem() const { return m_pItem; }

    RECT m_rcDraw{0, 0, 0, 0};
    CQVOleRectItem* m_pItem = nullptr; // owned
    INT m_nWidth = 0;
    INT m_nHeight = 0;

    // The item into a box (the rectangle's sides in either order); nothing without item.
    void DrawItem(HDC dc, const RECT& box);

private:
    // Makes this field the owner of the item's companion; a plain companion (an item made
    // without the word processor's, or read from such a file) is replaced by one.
    void BindItem();
    void UnbindItem();
};
