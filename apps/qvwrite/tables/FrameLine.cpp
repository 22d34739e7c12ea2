/*
 * Converts table border widths and manages the two holders of border art. Each strip turns the
 * width of its thickest single line into the whole border's width and back, in proportions chosen
 * by line.type, so a class's two switches must change together. The picture holder's Write and
 * Read likewise share one record layout.
 */
#include "apps/qvwrite/tables/FrameLine.h"

#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/tables/TableBorderLine.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/GdiObject.h"

#include <memory>

CWBaseFrameLine::~CWBaseFrameLine() = default;
CWStandartFrameLine::~CWStandartFrameLine() = default;
CWThreeLineStrip::~CWThreeLineStrip() = default;
CWFiveLineStrip::~CWFiveLineStrip() = default;
CWImageLineStrip::~CWImageLineStrip() = default;
CWQVImageLineStrip::~CWQVImageLineStrip() = default;

int CWStandartFrameLine::GetTotalWidth(int width, const TableBorderLine&) const { return width; }
int CWStandartFrameLine::GetSingleLineWidth(int width, const TableBorderLine&) const { return width; }

int CWThreeLineStrip::GetTotalWidth(int w, const TableBorderLine& line) const
{
    switch (line.type) {
    case 6: case 7: return (5 * w + 2) / 3;
    case 8: case 9: case 10: case 11: return 2 * w;
    default: return 3 * w;
    }
}

int CWThreeLineStrip::GetSingleLineWidth(int w, const TableBorderLine& line) const
{
    switch (line.type) {
    // Both directions round up, so a round trip can gain a unit: 3 becomes 5 and returns as 3, but
    // 4 becomes 7 and returns as 5.
    case 6: case 7: return (3 * w + 4) / 5;
    case 8: case 9: return (w + 1) / 2;
    // For widths from 0 up this equals (w + 1) / 2: 5 gives 19 / 6 = 3.
    case 10: case 11: return (3 * w + 4) / 6;
    default: return (w + 2) / 3;
    }
}

int CWFiveLineStrip::GetTotalWidth(int w, const TableBorderLine& line) const
{
    switch (line.type) {
    // A thickest line of 3 gives 35 / 3 = 11, which GetSingleLineWidth turns back into 43 / 11 =
    // 3.
    case 17: return (11 * w + 2) / 3;
    case 18: return (10 * w + 2) / 3;
    case 19: return 2 * w;
    default: return 5 * w;
    }
}

int CWFiveLineStrip::GetSingleLineWidth(int w, const TableBorderLine& line) const
{
    switch (line.type) {
    case 17: return (3 * w + 10) / 11;
    case 18: return (3 * w + 9) / 10;
    case 19: return (w + 1) / 2;
    default: return w / 5;
    }
}

int CWImageLineStrip::GetTotalWidth(int width, const TableBorderLine&) const { return width; }
int CWImageLineStrip::GetSingleLineWidth(int width, const TableBorderLine&) const { return width; }
int CWQVImageLineStrip::GetTotalWidth(int width, const TableBorderLine&) const { return width; }
int CWQVImageLineStrip::GetSingleLineWidth(int width, const TableBorderLine&) const { return width; }

// Defined here because the header only forward-declares CBitmap, and unique_ptr needs the complete
// type to delete it.
CWImage::CWImage() = default;
CWImage::~CWImage() = default;

UINT CWImage::BitmapIdForType(int index)
{
    // The ids don't follow index order (index 3 is 14209), so they can't be computed from a base.
    static constexpr UINT ids[13] = {14200, 14201, 14202, 14209, 14211, 14210, 14208,
                                     14207, 14206, 14205, 14204, 14203, 14212};
    return index >= 0 && index <= 12 ? ids[index] : 0;
}

void CWImage::SetBitmapForType(int index)
{
    const UINT id = BitmapIdForType(index);
    // An unknown index keeps the bitmap already held; a failed load below leaves none.
    if (!id)
        return;
    m_bitmap = std::make_unique<CBitmap>();
    if (!m_bitmap->LoadBitmap(id))
        m_bitmap.reset();
}

CWQVImage::CWQVImage(GField* picture) : m_pPicture(picture) {}

CWQVImage::~CWQVImage()
{
    if (m_pPicture)
        m_pPicture->Release();
}

void CWQVImage::Write(CArchive& ar, const CWQVImage* image)
{
    // A null holder and one without a picture both store flag 0, so either reads back as null.
    GField* picture = image ? image->GetPicture() : nullptr;
    ar << INT(picture ? 1 : 0);
    if (picture)
        picture->Store(ar);
}

CWQVImage* CWQVImage::Read(CArchive& ar)
{
    INT flag = 0;
    ar >> flag;
    if (!flag)
        return nullptr;
    // The kind byte is consumed here, so Load starts just after it.
    BYTE kind = 0;
    ar >> kind;
    if (kind != GField::Image)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // Until release() the unique_ptr owns the picture and frees it if Load throws.
    auto picture = std::make_unique<GImage>(0, nullptr);
    picture->Load(ar);
    return new CWQVImage(picture.release());
}
