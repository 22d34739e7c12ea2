// GFieldMSG: a graphic of the older ZuzudoVidu format in the text line, as the conversion filters
// deliver it. It stores itself as a picture of its size, so that it reads back as one.
#pragma once

#include "apps/qvwrite/fields/Field.h"

#include <memory>

class CZuzudoViduGraphic;
class CWView;
class GImage;

class GFieldMSG : public GField {
public:
    // Reads the graphic from source (none: an empty graphic); a damaged graphic keeps the records
    // read before the damage. The size is the graphic's extent, 25..2540 per side.
    GFieldMSG(int pos, CTextBody* body, CArchive* source);
    // The rectangle and a copy of the graphic.
    GFieldMSG(const GFieldMSG& source, CTextBody* body);
    ~GFieldMSG() override;

    // right = left + width, bottom = top + height, each side clamped to 25..2540.
    void SetSize(int width, int height);
    RECT GetViewRect(CWView* view) const;
    // The graphic rendered into a 24-bit picture of its size on the option's page colour.
    GImage* ToImage();
    const CZuzudoViduGraphic* GetGraphic() const { return m_pGraphic.get(); }

    // The size fitted into the line and the frame, as for pictures.
    SIZE Measure(SIZE& size, HDC dc, int& ascent, int page) override;
    // The graphic into (x, y - h)-(x + w, y) at the current position, which moves past it.
    void Draw(HDC dc, BOOL shading, int page, CWView* view) override;
    // Loads nothing: graphics come from the filters only.
    void Load(CArchive& ar) override;
    // A picture record (kind 9) in its place.
    void Store(CArchive& ar) override;
    GField* Clone() override { return nullptr; }
    GField* Duplicate() const override;

    // Where the graphic was last drawn; its width and height are the graphic's size.
    RECT m_rcDraw{0, 0, 0, 0};

private:
    std::unique_ptr<CZuzudoViduGraphic> m_pGraphic;
};
