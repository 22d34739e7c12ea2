// The strips that draw table border lines, one class a family of line types, and the two
// holders of border art (a bitmap, a picture) that lines share by reference.
#pragma once

#include "apps/qvwrite/tables/RefCount.h"

#include <memory>

class CBitmap;
class GField;
struct TableBorderLine;

class CWBaseFrameLine : public CWRefCount {
public:
    ~CWBaseFrameLine() override;
    // The whole border's width for the width of its thickest single line, and back (rounded up).
    virtual int GetTotalWidth(int width, const TableBorderLine& line) const = 0;
    virtual int GetSingleLineWidth(int width, const TableBorderLine& line) const = 0;
};

// Types 0-4: plain pen lines.
class CWStandartFrameLine : public CWBaseFrameLine {
public:
    ~CWStandartFrameLine() override;
    int GetTotalWidth(int width, const TableBorderLine& line) const override;
    int GetSingleLineWidth(int width, const TableBorderLine& line) const override;
};

// Types 5-15: three bands.
class CWThreeLineStrip : public CWBaseFrameLine {
public:
    ~CWThreeLineStrip() override;
    int GetTotalWidth(int width, const TableBorderLine& line) const override;
    int GetSingleLineWidth(int width, const TableBorderLine& line) const override;
};

// Types 16-19: five bands.
class CWFiveLineStrip : public CWBaseFrameLine {
public:
    ~CWFiveLineStrip() override;
    int GetTotalWidth(int width, const TableBorderLine& line) const override;
    int GetSingleLineWidth(int width, const TableBorderLine& line) const override;
};

// Types 20-31: a tiled border-art bitmap.
class CWImageLineStrip : public CWBaseFrameLine {
public:
    ~CWImageLineStrip() override;
    int GetTotalWidth(int width, const TableBorderLine& line) const override;
    int GetSingleLineWidth(int width, const TableBorderLine& line) const override;
};

// Type 32: a picture chosen by the user.
class CWQVImageLineStrip : public CWBaseFrameLine {
public:
    ~CWQVImageLineStrip() override;
    int GetTotalWidth(int width, const TableBorderLine& line) const override;
    int GetSingleLineWidth(int width, const TableBorderLine& line) const override;
};

// One border-art bitmap.
class CWImage : public CWRefCount {
public:
    CWImage();
    ~CWImage() override;
    // Loads the bitmap of art index 0..12 (line type - 20); a larger index is ignored. A
    // missing resource leaves the bitmap empty.
    void SetBitmapForType(int index);
    CBitmap* GetBitmap() const { return m_bitmap.get(); }
    // The bitmap resource of an art index; 0 outside 0..12.
    static UINT BitmapIdForType(int index);

private:
    std::unique_ptr<CBitmap> m_bitmap;
};

// A picture object of a line or a cell, owned.
class CWQVImage : public CWRefCount {
public:
    explicit CWQVImage(GField* picture = nullptr);
    ~CWQVImage() override;
    GField* GetPicture() const { return m_pPicture; }

private:
    GField* m_pPicture;
};
