/*
 * Reads old charts from an archive as runs of blocks, each headed by a WORD tag and a WORD length.
 * CQVChartItem reads its base item, then its blocks up to the data source, whose own Serialize
 * continues from the same position.
 */
#include "apps/qvcalc/drawing/LegacyChart.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <vector>

IMPLEMENT_SERIAL(CCHDataSource, CObject, 0)
IMPLEMENT_SERIAL(CSChartDataSource, CCHDataSource, 0)
IMPLEMENT_SERIAL(CQVChartItem, CQVOleItem, 0)

namespace {

constexpr WORD kTagDataSource = 4610;
constexpr WORD kTagTitle = 4625;
constexpr WORD kTagRangeEnd = 4623;

// Skips in pieces of at most 256 bytes, so 600 goes as 256, 256 and 88; a short read throws
// instead of looping on a truncated archive.
void Skip(CArchive& ar, UINT n)
{
    BYTE buffer[256];
    while (n > 0) {
        const UINT piece = n < sizeof buffer ? n : UINT(sizeof buffer);
        if (ar.Read(buffer, piece) != piece)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        n -= piece;
    }
}

} // namespace

CQVChart::~CQVChart() = default;

void CCHDataSource::Serialize(CArchive&) {}

void CSChartDataSource::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    Skip(ar, 4);
    ar >> m_range;
    for (;;) {
        WORD tag = 0, length = 0;
        ar >> tag >> length;
        // The end tag's length has been read too, which leaves the archive just past the block
        // header.
        if (tag == kTagRangeEnd)
            break;
        Skip(ar, length);
    }
}

CQVChartItem::CQVChartItem() = default;

CQVChartItem::~CQVChartItem() = default;

void CQVChartItem::Serialize(CArchive& ar)
{
    CQVOleItem::Serialize(ar);
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    ReadChartBlocks(ar);
}

void CQVChartItem::ReadChartBlocks(CArchive& ar)
{
    for (;;) {
        WORD tag = 0, length = 0;
        ar >> tag >> length;
        if (tag == kTagDataSource) {
            Skip(ar, 4);
            // The data source ends the item's blocks; reading on would take the following object's
            // bytes for a tag.
            m_source.reset(ar.ReadObject(RUNTIME_CLASS(CCHDataSource)));
            return;
        }
        if (tag == kTagTitle) {
            BYTE hasTitle = 0;
            ar >> hasTitle;
            Skip(ar, 8);
            if (hasTitle)
                ar >> m_title;
            else
                Skip(ar, 8);
            continue;
        }
        Skip(ar, length);
    }
}
