// GPageFX: a text effect of the effects library standing in the text line. It sits on the
// baseline, is scaled down to fit the column, and keeps its place in the field list as a caption
// while its own record travels in the body's part of the "PageFX" stream.
#pragma once

#include "apps/qvwrite/fields/Field.h"
#include "libs/pagefx/effect/FX.h"

#include <string>
#include <vector>

class GImage;
class COleDataSource;

class GPageFX : public GField {
public:
    GPageFX(int pos, CTextBody* body);
    // Size, rectangle and a copy of the effect.
    GPageFX(const GPageFX& source, CTextBody* body);
    ~GPageFX() override;

    // Each side kept within 25..2540 (0.1 mm); the drawn rectangle follows the new size.
    void SetSize(int width, int height);
    // A new picture of the effect's image at 96 pixels per inch, with the field's size and place;
    // null when no picture can be made.
    GImage* ToImage();
    // The effect's image at 96 pixels per inch as a packed DIB (header, then bits); empty when
    // none can be made.
    std::vector<BYTE> MakeDib();
    // Caches that image as CF_DIB on a data source.
    void CopyToClipboard(COleDataSource& source);

    // A copy of the effect's text.
    const char16_t* GetText(int page) override;
    // While the size is 0 by 0: the effect's image size at screen resolution, clamped.
    void Update() override;
    SIZE Measure(SIZE& size, HDC dc, int& ascent, int page) override;
    // The effect into (x, y - h)-(x + w, y) at the current position, which moves past it.
    void Draw(HDC dc, BOOL shading, int page, CWView* view) override;
    // The field list holds a caption in the effect's place: nothing to read there.
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    void StoreOld(CArchive& ar) override;
    GField* Clone() override { return nullptr; }
    GField* Duplicate() const override;

    // The extension record: kind byte 13, position, top, left, width, height, then the effect's
    // own record. LoadRecord starts after the kind byte; short or bad data throws
    // CArchiveException.
    void StoreRecord(CArchive& ar);
    void LoadRecord(CArchive& ar);

    RECT m_rcDraw{0, 0, 0, 0};
    INT m_nWidth = 0;
    INT m_nHeight = 0;
    CFX m_fx;

private:
    std::u16string m_text;
};
