// The strips that draw table border lines, one class a family of line types, and the two
// holders of border art (a bitmap, a picture) that lines share by reference.
#pragma once

#include "apps/qvwrite/tables/RefCount.h"
#include "platform/mfc/Forward.h"

#include "platform/win/WinDef.h"

#include <memory>

class CBitmap;
class GField;
struct TableBorderLine;

// What the strips draw with: the context and the border line (side, colour, width, type, art).
struct LineDrawContext {
    HDC dc;
    const TableBorderLine& line;
};

class CWBaseFrameLine : public CWRefCount {
public:
    ~CWBaseFrameLine() override;
    // The line between two logical points; the banded and art strips fill the band that the
    // line's width reaches into the cell from them (nothing for an unknown side).
    virtual void DrawLine(const LineDrawContext& context, POINT p1, POINT p2);
    // Fills the rectangle with the line's pattern; an empty one, or one across the side, draws
    // nothing.
    virtual void DrawStrip(const LineDrawContext& context, const RECT& rect) = 0;
    virtual void DrawRect(const LineDrawContext& context, const RECT& rect);
    // How far a line reaches into its cell beyond its width (the extent DrawLine adds).
    virtual int GetExtent() const = 0;
    // The whole border's width for the width of its thickest single line, and back (rounded up).
    virtual int GetTotalWidth(int width, const TableBorderLine& line) const = 0;
    virtual int GetSingleLineWidth(int width, const TableBorderLine& line) const = 0;
};

// Types 0-4: plain pen lines.
class CWStandartFrameLine : public CWBaseFrameLine {
public:
    ~CWStandartFrameLine() override;
    void DrawStrip(const LineDrawContext& context, const RECT& rect) override;
    int GetExtent() const override { return 0; }
    void DrawLine(const LineDrawContext& context, POINT p1, POINT p2) override;
    void DrawRect(const LineDrawContext& context, const RECT& rect) override;
    // One device pixel in the line's colour, dotted, dashed, dash-dot or dash-dot-dot by type.
    static HPEN CreatePen(const TableBorderLine& line);
    int GetTotalWidth(int width, const TableBorderLine& line) const override;
    int GetSingleLineWidth(int width, const TableBorderLine& line) const override;
};

// Types 5-15: three bands.
class CWThreeLineStrip : public CWBaseFrameLine {
public:
    ~CWThreeLineStrip() override;
    void DrawStrip(const LineDrawContext& context, const RECT& rect) override;
    int GetExtent() const override { return 2; }
    int GetTotalWidth(int width, const TableBorderLine& line) const override;
    int GetSingleLineWidth(int width, const TableBorderLine& line) const override;
};

// Types 16-19: five bands.
class CWFiveLineStrip : public CWBaseFrameLine {
public:
    ~CWFiveLineStrip() override;
    void DrawStrip(const LineDrawContext& context, const RECT& rect) override;
    int GetExtent() const override { return 3; }
    int GetTotalWidth(int width, const TableBorderLine& line) const override;
    int GetSingleLineWidth(int width, const TableBorderLine& line) const override;
};

// Types 20-31: a tiled border-art bitmap.
class CWImageLineStrip : public CWBaseFrameLine {
public:
    ~CWImageLineStrip() override;
    void DrawStrip(const LineDrawContext& context, const RECT& rect) override;
    int GetExtent() const override { return 5; }
    int GetTotalWidth(int width, const TableBorderLine& line) const override;
    int GetSingleLineWidth(int width, const TableBorderLine& line) const override;
};

// Type 32: a picture chosen by the user.
class CWQVImageLineStrip : public CWBaseFrameLine {
public:
    ~CWQVImageLineStrip() override;
    void DrawStrip(const LineDrawContext& context, const RECT& rect) override;
    int GetExtent() const override { return 5; }
    void DrawRect(const LineDrawContext&, const RECT&) override {}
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
    // Copies the bitmap over the rectangle in tiles from its top-left, the last ones cut to it.
    void Tile(HDC dc, const RECT& rect) const;

private:
    std::unique_ptr<CBitmap> m_bitmap;
};

// A picture object of a line or a cell, owned.
class CWQVImage : public CWRefCount {
public:
    explicit CWQVImage(GField* picture = nullptr);
    ~CWQVImage() override;
    GField* GetPicture() const { return m_pPicture; }

    // 1 and the picture's field record (kind byte first), or 0 without a picture.
    static void Write(CArchive& ar, const CWQVImage* image);
    // The flag and, when set, a picture record: a new holder without references yet (give it to
    // a slot by CWRefCount::Assign) or null for a flag of 0. The bytes are always read, so that what follows stays in step; a
    // record of another kind is damage (CArchiveException).
    static CWQVImage* Read(CArchive& ar);

private:
    GField* m_pPicture;
};
