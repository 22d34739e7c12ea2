/*
 * Stores, loads and describes the backgrounds of table cells. Load reads a kind number and picks
 * the class from its range, and each class's Save writes the kind and then its data in the order
 * Load expects. ReadCellBackground and WriteCellBackground wrap this with a present flag, while
 * ReadCellBackgroundOld takes a bare shading without flag or kind. The readers hand the new object
 * to the caller's slot through CWRefCount::Assign.
 */
#include "apps/qvwrite/tables/CellBackground.h"

#include "apps/qvwrite/tables/FrameLine.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/GdiObject.h"

CWTableCellBackground::~CWTableCellBackground() = default;

CWTableCellBackgroundShadeStyle::CWTableCellBackgroundShadeStyle(INT k, COLORREF back, COLORREF fore, INT percent,
                                                                 INT shading)
    : CWTableCellBackground(k), values{back, fore, percent, shading}
{
}

CWTableCellBackgroundShadeStyle::~CWTableCellBackgroundShadeStyle() = default;

CWTableCellBackgroundShadeStyle* CWTableCellBackgroundShadeStyle::FromSolidColour(COLORREF colour)
{
    // The colour goes in as the foreground at 100 percent with shading -1; a colour of -1 selects
    // shading 0 instead.
    return new CWTableCellBackgroundShadeStyle(0, COLORREF(-1), colour, 100, colour == COLORREF(-1) ? 0 : -1);
}

void CWTableCellBackgroundShadeStyle::Save(CArchive& ar)
{
    ar << kind << values.backColour << values.foreColour << values.percent << values.shading;
}

void* CWTableCellBackgroundShadeStyle::GetData(int& cls)
{
    cls = 0;
    // The pointer leads into this object, so it is good only as long as the background lives; cls
    // tells the caller which type to cast it to.
    return &values;
}

COLORREF CWTableCellBackgroundShadeStyle::GetDisplayColor()
{
    const INT p = values.percent;
    if (values.shading == 0 || (values.shading == 1 && p == 0))
        return COLORREF(-1);
    if (values.shading != 1)
        return values.backColour;
    COLORREF out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int fore = int((values.foreColour >> shift) & 0xFF);
        const int back = int((values.backColour >> shift) & 0xFF);
        // Each channel is mixed on its own with integer division: 25 percent of fore 0 over back
        // 255 gives (0 + 75 * 255) / 100 = 191.
        out |= COLORREF(((p * fore + (100 - p) * back) / 100) & 0xFF) << shift;
    }
    return out;
}

CWTableCellBackgroundTexture::CWTableCellBackgroundTexture(INT k, INT id)
    : CWTableCellBackground(k), bitmapId(id), m_bitmap(std::make_unique<CBitmap>())
{
    // On failure GetBitmap returns null, but bitmapId stays, so saving still writes the id that
    // was loaded.
    if (!m_bitmap->LoadBitmap(UINT(id)))
        m_bitmap.reset();
}

CWTableCellBackgroundTexture::~CWTableCellBackgroundTexture() = default;

void CWTableCellBackgroundTexture::Save(CArchive& ar) { ar << kind << bitmapId; }

void* CWTableCellBackgroundTexture::GetData(int& cls)
{
    cls = 1;
    return &bitmapId;
}

CWTableCellBackgroundPicture::CWTableCellBackgroundPicture(CWQVImage* p, INT k) : CWTableCellBackground(k)
{
    CWRefCount::Assign(picture, p);
}

CWTableCellBackgroundPicture::~CWTableCellBackgroundPicture()
{
    // Released rather than deleted, because the picture is reference counted and may have other
    // holders.
    if (picture)
        picture->Release();
}

void CWTableCellBackgroundPicture::Save(CArchive& ar)
{
    ar << kind;
    CWQVImage::Write(ar, picture);
}

void* CWTableCellBackgroundPicture::GetData(int& cls)
{
    cls = 2;
    return picture;
}

CWTableCellBackground* CWTableCellBackground::Load(CArchive& ar)
{
    INT k = 0;
    ar >> k;
    if (k >= 0 && k <= 17) {
        INT back = 0, fore = 0, percent = 0, shading = 0;
        // The colours were saved as 32-bit COLORREF values and are read as INT; the casts below
        // restore the same bits, so -1 for no colour survives.
        ar >> back >> fore >> percent >> shading;
        return new CWTableCellBackgroundShadeStyle(k, COLORREF(back), COLORREF(fore), percent, shading);
    }
    if (k >= 18 && k <= 29) {
        INT id = 0;
        ar >> id;
        return new CWTableCellBackgroundTexture(k, id);
    }
    if (k == 30) {
        // The picture's bytes are read in any case, so that the rest of the table stays in step.
        CWQVImage* picture = CWQVImage::Read(ar);
        if (picture)
            return new CWTableCellBackgroundPicture(picture, k);
    }
    return nullptr;
}

void ReadCellBackground(CArchive& ar, CWTableCellBackground*& slot)
{
    INT present = 0;
    ar >> present;
    // Without a background the slot is left as it was, so the caller has to give it a valid
    // pointer or null beforehand.
    if (present == 0)
        return;
    // Load returns null for an unknown kind, and Assign is then handed that null.
    CWRefCount::Assign(slot, CWTableCellBackground::Load(ar));
}

void ReadCellBackgroundOld(CArchive& ar, CWTableCellBackground*& slot)
{
    INT back = 0, fore = 0, percent = 0, shading = 0;
    ar >> back >> fore >> percent >> shading;
    CWRefCount::Assign(slot, static_cast<CWTableCellBackground*>(
                                 new CWTableCellBackgroundShadeStyle(0, COLORREF(back), COLORREF(fore), percent, shading)));
}

void WriteCellBackground(CArchive& ar, CWTableCellBackground* background)
{
    // The flag is cast to INT because the reader takes an INT; a plain bool would write a
    // different number of bytes and shift everything after it.
    ar << INT(background ? 1 : 0);
    if (background)
        background->Save(ar);
}
