/*
 * Checks the extent that an embedded workbook reports and the bytes its server items store. Items
 * are serialized into memory files, where lengths and a trailing marker show how much each one
 * writes and reads.
 */
#include "apps/qvcalc/model/objects/SrvrItem.h"

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"

namespace {

class SrvrItem : public booktest::BookTest {};

} // namespace

TEST_F(SrvrItem, AnEmbeddedWorkbookShowsFiveColumnsAndTenRowsWithHeadings)
{
    CSAppSettings::Get().worksheetCount = 1;
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    const int w = s->GetDefaultColumnWidth(), h = s->GetDefaultRowHeight();
    const CSize extent = CSSrvrItem::ComputeExtent(*wb, 96, 96);
    // 48 and 16 are the heading sizes, 2540 is HIMETRIC units per inch, and adding 48, half of 96,
    // rounds to nearest. A width of 96 would give 2540.
    EXPECT_EQ(extent.cx, LONG(((5 * w + 48) * 2540 + 48) / 96));
    EXPECT_EQ(extent.cy, LONG(((10 * h + 16) * 2540 + 48) / 96));
    s->SetZoom(200);
    EXPECT_EQ(CSSrvrItem::ComputeExtent(*wb, 96, 96).cx, LONG(((5 * w + 48) * 2 * 2540 + 48) / 96));
    Close(wb);
}

TEST_F(SrvrItem, TheEmbeddedItemCarriesTheWorkbookAndAnotherItemOnlyItsExtent)
{
    CSAppSettings::Get().worksheetCount = 1;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnNewDocument());
    auto stored = [](COleServerItem& item) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            item.Serialize(ar);
            ar.Close();
        }
        return file.GetLength();
    };
    COleServerItem* embedded = wb->GetEmbeddedItem();
    ASSERT_NE(embedded, nullptr);
    // The workbook owns its server items and deletes them.
    auto* part = new CSSrvrItem(wb);
    // A four-byte format and two four-byte extents.
    EXPECT_EQ(stored(*part), 12u) << "format and extent";
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        embedded->Serialize(ar);
        // Sits directly behind the item, so a load that takes a byte too many or too few misreads
        // it.
        ar << DWORD(0xC0FFEE);
        ar.Close();
    }
    // Extent and marker alone make 12 + 4 = 16 bytes.
    ASSERT_GT(file.GetLength(), 16u) << "the workbook follows the extent";
    // Read back, the embedded item takes the extent and the workbook, and no byte more.
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        embedded->Serialize(ar);
        DWORD marker = 0;
        ar >> marker;
        EXPECT_EQ(marker, DWORD(0xC0FFEE));
        ar.Close();
    }
    Close(wb);
}
