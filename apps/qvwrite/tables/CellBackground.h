// Backgrounds of table cells, shared between cells by reference: a shading, a tiled texture
// or a picture.
#pragma once

#include "apps/qvwrite/tables/RefCount.h"

#include "platform/mfc/Forward.h"

#include <memory>

class CBitmap;
class CWQVImage;

class CWTableCellBackground : public CWRefCount {
public:
    ~CWTableCellBackground() override;
    virtual void Save(CArchive& ar) = 0;
    virtual void SetBackColor(COLORREF colour) = 0;
    virtual void SetForeColor(COLORREF colour) = 0;
    virtual COLORREF GetBackColor() = 0;
    virtual COLORREF GetForeColor() = 0;
    // The class's data: 0 shading (its four values), 1 texture (its bitmap id), 2 picture.
    virtual void* GetData(int& cls) = 0;
    // The one colour that stands for the background; -1 for none.
    virtual COLORREF GetDisplayColor() = 0;

    // A background record; null for an unknown kind (nothing more read) and for a picture
    // background without picture. Short records throw CArchiveException.
    static CWTableCellBackground* Load(CArchive& ar);

    // 0 to 17 shadings, 18 to 29 textures, 30 a picture.
    INT kind = 0;

protected:
    explicit CWTableCellBackground(INT k) : kind(k) {}
};

class CWTableCellBackgroundShadeStyle : public CWTableCellBackground {
public:
    CWTableCellBackgroundShadeStyle(INT kind, COLORREF back, COLORREF fore, INT percent, INT shading);
    ~CWTableCellBackgroundShadeStyle() override;
    // A flat colour of the import filters (-1: no shading).
    static CWTableCellBackgroundShadeStyle* FromSolidColour(COLORREF colour);
    void Save(CArchive& ar) override;
    void SetBackColor(COLORREF colour) override { values.backColour = colour; }
    void SetForeColor(COLORREF colour) override { values.foreColour = colour; }
    COLORREF GetBackColor() override { return values.backColour; }
    COLORREF GetForeColor() override { return values.foreColour; }
    // Points at values.
    void* GetData(int& cls) override;
    COLORREF GetDisplayColor() override;

    // shading: 0 none, 1 tint, -1 solid foreground, 2..7 hatch patterns.
    struct Values {
        COLORREF backColour;
        COLORREF foreColour;
        INT percent;
        INT shading;
    } values;
};

class CWTableCellBackgroundTexture : public CWTableCellBackground {
public:
    // A missing bitmap resource leaves the bitmap empty.
    CWTableCellBackgroundTexture(INT kind, INT bitmapId);
    ~CWTableCellBackgroundTexture() override;
    void Save(CArchive& ar) override;
    void SetBackColor(COLORREF) override {}
    void SetForeColor(COLORREF) override {}
    COLORREF GetBackColor() override { return 0xFFFFFF; }
    COLORREF GetForeColor() override { return 0; }
    void* GetData(int& cls) override;
    COLORREF GetDisplayColor() override { return 0xFFFFFF; }
    CBitmap* GetBitmap() const { return m_bitmap.get(); }

    INT bitmapId;

private:
    std::unique_ptr<CBitmap> m_bitmap;
};

class CWTableCellBackgroundPicture : public CWTableCellBackground {
public:
    explicit CWTableCellBackgroundPicture(CWQVImage* picture, INT kind = 30);
    ~CWTableCellBackgroundPicture() override;
    void Save(CArchive& ar) override;
    void SetBackColor(COLORREF) override {}
    void SetForeColor(COLORREF) override {}
    COLORREF GetBackColor() override { return 0xFFFFFF; }
    COLORREF GetForeColor() override { return 0; }
    void* GetData(int& cls) override;
    COLORREF GetDisplayColor() override { return 0xFFFFFF; }

    CWQVImage* picture = nullptr;
};

// A present flag and, when set, a background record, into slot (references moved).
void ReadCellBackground(CArchive& ar, CWTableCellBackground*& slot);
// The 281 form: four values of a shading of kind 0.
void ReadCellBackgroundOld(CArchive& ar, CWTableCellBackground*& slot);
// The present flag and the record (the writing side of ReadCellBackground).
void WriteCellBackground(CArchive& ar, CWTableCellBackground* background);
