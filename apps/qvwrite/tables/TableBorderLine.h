// TableBorderLine: one side of a table cell's border: shown or not, side, colour, width and
// one of 33 line types, with the shared line art that draws it.
#pragma once

#include "platform/mfc/Forward.h"
#include "platform/win/WinDef.h"

class CWBaseFrameLine;
class CWImage;
class CWQVImage;

// The import and export filters' border: colour (-1 no border), a second value, a width and a
// style code 1..25.
struct FilterBorderRecord {
    INT colour = -1;
    INT second = 0;
    INT width = 0;
    INT style = 0;
};

struct TableBorderLine {
    static constexpr int MaxType = 32;

    explicit TableBorderLine(COLORREF colour = 0, int width = 0);
    // Shares the line art (one more reference each).
    TableBorderLine(const TableBorderLine& other);
    // Releases this line's art, then shares the other's.
    TableBorderLine& operator=(const TableBorderLine& other);
    ~TableBorderLine();

    // Copies every field and shares the art; releases nothing (callers release first).
    void Assign(const TableBorderLine& other);
    void ReleaseLineArt();
    void SetStrip(CWBaseFrameLine* strip);
    void SetPicture(CWQVImage* picture);
    // Fresh line art for the type; a width of 0 becomes the type's default. Above 32: nothing.
    void SetLineType(int type);
    static int GetMinimumWidth(int type);
    // A standard frame-line style (0..9) as a table border of that colour.
    void SetFromFrameStyle(COLORREF colour, int styleIndex);
    // Type, picture, width and colour from the border page; out-of-range values leave the line
    // as it is. The side is kept.
    void SetFromBorderPage(class CWTableBorderOption& page);
    static TableBorderLine FromFilterBorder(const FilterBorderRecord& record);
    void ToFilterBorder(FilterBorderRecord& record) const;

    // Seven 32-bit values, and for type 32 a picture flag (and the picture). A picture cannot
    // be read by this build: CArchiveException::badClass.
    void Load(CArchive& ar);
    void Save(CArchive& ar) const;
    // The 281 form: three values, the colour second.
    void LoadOld(CArchive& ar);

    INT visible = 1;
    INT side = 0;
    COLORREF colour = 0;
    INT width = 0;
    INT type = 0;
    CWBaseFrameLine* strip = nullptr;
    CWImage* image = nullptr;
    CWQVImage* picture = nullptr;
    INT pictureWidth = 0;
    INT pictureHeight = 0;
};

// The standard frame-line styles shared by the line pickers.
struct FrameLineStyle {
    INT penStyle;
    INT penWidth;
    INT sampleThickness;
};
extern const FrameLineStyle kFrameLineStyles[10];
