/*
 * Keeps one border side's values in step with its reference-counted line art, and converts the
 * line to and from archives, frame styles and filter records. Loading and frame styles choose the
 * type through SetLineType, which checks it and installs the strip that draws it, so type and
 * strip change together. Copies share the art but hold references of their own, which
 * ReleaseLineArt gives back on assignment, loading and destruction.
 */
#include "apps/qvwrite/tables/TableBorderLine.h"

#include "apps/qvwrite/tables/FrameLine.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>

const FrameLineStyle kFrameLineStyles[10] = {
    {0, 2, 1}, {0, 5, 2}, {0, 7, 3}, {0, 10, 4}, {0, 12, 6}, {0, 15, 8}, {1, 2, 1}, {2, 2, 1}, {3, 2, 1}, {0, 0, 0},
};

// type starts at 0, so the strip has to be the plain one that SetLineType gives types 0 to 4.
TableBorderLine::TableBorderLine(COLORREF c, int w) : colour(c), width(w) { SetStrip(new CWStandartFrameLine); }

TableBorderLine::TableBorderLine(const TableBorderLine& other) { Assign(other); }

TableBorderLine& TableBorderLine::operator=(const TableBorderLine& other)
{
    if (this != &other) {
        // Take the other's references before dropping ours: they may be the same objects.
        TableBorderLine keep(other);
        // Assign overwrites the pointers without releasing them, so ours must go first. The
        // destructor of keep drops its extra references at the end of the block.
        ReleaseLineArt();
        Assign(keep);
    }
    return *this;
}

TableBorderLine::~TableBorderLine() { ReleaseLineArt(); }

void TableBorderLine::Assign(const TableBorderLine& other)
{
    visible = other.visible;
    side = other.side;
    colour = other.colour;
    width = other.width;
    type = other.type;
    pictureWidth = other.pictureWidth;
    pictureHeight = other.pictureHeight;
    strip = other.strip;
    image = other.image;
    picture = other.picture;
    if (strip)
        strip->AddRef();
    if (image)
        image->AddRef();
    if (picture)
        picture->AddRef();
}

void TableBorderLine::ReleaseLineArt()
{
    if (strip)
        strip->Release();
    if (image)
        image->Release();
    if (picture)
        picture->Release();
    // Cleared so that a later call, such as the destructor's, cannot release the same references
    // twice.
    strip = nullptr;
    image = nullptr;
    picture = nullptr;
}

void TableBorderLine::SetStrip(CWBaseFrameLine* s) { CWRefCount::Assign(strip, s); }
void TableBorderLine::SetPicture(CWQVImage* p) { CWRefCount::Assign(picture, p); }

void TableBorderLine::SetLineType(int t)
{
    // An invalid type leaves the whole line unchanged; Load relies on this.
    if (t < 0 || t > MaxType)
        return;
    type = t;
    // A plain line may stay at width 0; the other types replace 0 with a default and keep any
    // other width.
    if (t <= 4) {
        SetStrip(new CWStandartFrameLine);
        return;
    }
    if (t <= 15) {
        SetStrip(new CWThreeLineStrip);
        if (width == 0)
            width = 3;
    } else if (t <= 19) {
        SetStrip(new CWFiveLineStrip);
        if (width == 0)
            width = 4;
    } else if (t <= 31) {
        SetStrip(new CWImageLineStrip);
        auto* art = new CWImage;
        // Types 20 to 31 map to art 0 to 11, so type 25 takes art 5.
        art->SetBitmapForType(t - 20);
        CWRefCount::Assign(image, art);
        if (width == 0)
            width = 3;
    } else {
        SetStrip(new CWQVImageLineStrip);
        if (width == 0)
            width = 3;
    }
}

int TableBorderLine::GetMinimumWidth(int t)
{
    static constexpr int kBandUnits[15] = {3, 5, 5, 8, 8, 6, 6, 7, 7, 6, 6, 5, 11, 10, 8};
    if (t <= 4)
        return 0;
    if (t <= 19)
        return kBandUnits[t - 5];
    return 10;
}

void TableBorderLine::SetFromFrameStyle(COLORREF c, int styleIndex)
{
    static constexpr int kWidths[6] = {0, 2, 3, 4, 6, 8};
    // Styles 1 to 5 differ only in width: style 4 gives type 0, width 6. The remaining branches
    // leave the width as it was, since types 0 to 3 set none.
    if (styleIndex >= 1 && styleIndex <= 5) {
        SetLineType(0);
        width = kWidths[styleIndex];
    } else if (styleIndex == 6) {
        SetLineType(2);
    } else if (styleIndex == 7) {
        SetLineType(1);
    } else if (styleIndex == 8) {
        SetLineType(3);
    } else {
        SetLineType(0);
    }
    colour = c;
}

TableBorderLine TableBorderLine::FromFilterBorder(const FilterBorderRecord& record)
{
    static constexpr int kTypeOfStyle[26] = {0, 0, 0, 5, 0, 0, 1, 2, 3, 4, 16, 6, 7,
                                             19, 8, 9, 17, 10, 11, 18, 0, 0, 2, 3, 13, 12};
    const int t = record.style >= 1 && record.style <= 25 ? kTypeOfStyle[record.style] : 0;
    // The type's minimum wins over a thinner record: style 16 with width 40 gives type 17, and 40
    // / 8 = 5 is raised to 11.
    int w = std::max(record.width / 8, GetMinimumWidth(t));
    if (t <= 4 && w == 1)
        w = 0;
    TableBorderLine line(COLORREF(record.colour), w);
    if (t != 0)
        line.SetLineType(t);
    return line;
}

void TableBorderLine::ToFilterBorder(FilterBorderRecord& record) const
{
    static constexpr int kStyleOfType[20] = {1, 6, 7, 8, 9, 3, 11, 12, 14, 15, 14, 15, 25, 24, 19, 19, 10, 19, 16, 13};
    static constexpr COLORREF kArtColours[12] = {0x595564, 0x2C486C, 0xDED6A5, 0xDEDEDE, 0xC0C0C0, 0x43E0FC,
                                                 0xE7E7E7, 0xB1C8F0, 0x7B94B5, 0xFEBDBD, 0x214294, 0xADD6EF};
    record.style = type >= 0 && type < 20 ? kStyleOfType[type] : 1;
    record.second = 206;
    record.width = 20 * std::min(std::max(width, 1), 6) - 206;
    // Art types write a fixed colour for their art in place of their own: type 22 writes entry 2,
    // 0xDED6A5.
    record.colour = type >= 20 && type <= 31 ? INT(kArtColours[type - 20]) : INT(colour);
}

void TableBorderLine::Load(CArchive& ar)
{
    ReleaseLineArt();
    // Read into a local so that SetLineType can check the value before it reaches type.
    INT t = 0;
    ar >> colour >> width >> t >> side >> pictureWidth >> pictureHeight >> visible;
    // A stored type outside the catalogue keeps a plain line.
    type = 0;
    // SetLineType returns early on a bad type, so the plain strip must already be in place.
    SetStrip(new CWStandartFrameLine);
    SetLineType(t);
    if (type == MaxType)
        SetPicture(CWQVImage::Read(ar));
}

void TableBorderLine::Save(CArchive& ar) const
{
    ar << colour << width << type << side << pictureWidth << pictureHeight << visible;
    if (type == MaxType)
        CWQVImage::Write(ar, picture);
}

void TableBorderLine::LoadOld(CArchive& ar)
{
    INT first = 0, c = 0, third = 0;
    // The first and third values are read only to move the archive past them; width, type and line
    // art stay as they were.
    ar >> first >> c >> third;
    colour = COLORREF(c);
}
