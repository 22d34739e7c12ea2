// The embedded workbook's server item draws and renders the sheet its window shows.
#include "apps/qvcalc/model/objects/SrvrItem.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/Clipboard.h"

namespace {

// Draws a workbook through its server item into enhanced metafiles, directly and as rendered data,
// and checks the outcome with and without a sheet window. Item makes the constructors and
// OnRenderData callable from the tests.
struct Item : CSSrvrItem {
    using CSSrvrItem::CSSrvrItem;
    using CSSrvrItem::OnRenderData;
};

class ServerItem : public viewtest::ViewTest {};

TEST_F(ServerItem, TheSheetIsDrawnAndRenderedAtTheItemsExtent)
{
    sheet().SetCellText(0, 0, u"shown");
    Item item(book);
    HDC emf = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    CSize size;
    EXPECT_TRUE(item.OnDraw(CDC::FromHandle(emf), size));
    HENHMETAFILE drawn = CloseEnhMetaFile(emf);
    // With a null buffer the call returns only the size in bytes.
    EXPECT_GT(GetEnhMetaFileBits(drawn, 0, nullptr), 100u) << "the cells went into the picture";
    DeleteEnhMetaFile(drawn);

    FORMATETC format{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM medium{};
    ASSERT_TRUE(item.OnRenderData(&format, &medium));
    ASSERT_NE(medium.hEnhMetaFile, nullptr);
    ENHMETAHEADER header{};
    ASSERT_TRUE(GetEnhMetaFileHeader(medium.hEnhMetaFile, sizeof header, &header));
    // The frame is measured in hundredths of a millimetre, so 30 allows 0.3 mm of rounding.
    EXPECT_NEAR(header.rclFrame.bottom - header.rclFrame.top, item.m_sizeExtent.cy, 30);
    ReleaseStgMedium(&medium);
    // A part of the picture is not rendered here.
    format.lindex = 0;
    EXPECT_FALSE(item.OnRenderData(&format, &medium));
}

// Without a sheet window nothing draws it.
TEST(ServerItemAlone, AWorkbookWithoutAWindowDrawsNothing)
{
    auto* book = new CSWorkbook;
    {
        // The item is built on the workbook, so the block destroys it before the workbook is
        // closed.
        Item item(book);
        HDC emf = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        CSize size;
        EXPECT_FALSE(item.OnDraw(CDC::FromHandle(emf), size));
        DeleteEnhMetaFile(CloseEnhMetaFile(emf));
    }
    book->OnCloseDocument();
}

} // namespace
