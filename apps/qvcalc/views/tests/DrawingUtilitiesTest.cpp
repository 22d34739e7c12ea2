// The drawing helpers: scaling a rectangle about its centre per axis, the screen metafile DC and
// the data source's two layout flags.
#include "apps/qvcalc/views/DrawingUtilities.h"

#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/views/ChartSheetGeometry.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/gdi/Gdi.h"
#include "servers/qvchart/public/QVChart.h"

namespace {

using viewtest::ViewTest;

TEST(DrawingUtilities, RectanglesScaleAboutTheirCentrePerAxis)
{
    using chartsheet::DRect;
    const struct {
        DRect in;
        double x, y;
        DRect out;
    } cases[] = {
        {{0, 0, 10, 20}, 2, 0.5, {-5, 5, 15, 15}},
        {{0, 0, 10, 20}, 1, 1, {0, 0, 10, 20}},
        {{10, 10, 20, 30}, 0, 2, {15, 0, 15, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chartsheet::ScaleRectAboutCentre(c.in, c.x, c.y), c.out) << c.x << " " << c.y;
}

TEST(DrawingUtilities, TheScreenMetafileRecords)
{
    HDC dc = calcviews::CreateScreenMetafileDC(1000, 2000);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_ENHMETADC));
    HENHMETAFILE picture = CloseEnhMetaFile(dc);
    ASSERT_NE(picture, nullptr);
    DeleteEnhMetaFile(picture);
}

class DataSourceLayoutTest : public ViewTest {};

TEST_F(DataSourceLayoutTest, FlagsAreTrueOnlyForOne)
{
    EXPECT_FALSE(calcviews::ReadDataSourceLayoutFlags(nullptr).transpose);
    IQVDataSource* source = calcdraw::CreateSheetDataSource(book);
    ASSERT_NE(source, nullptr);
    const struct {
        LONG transpose, merge;
        bool wantTranspose, wantMerge;
    } cases[] = {{1, 0, true, false}, {0, 1, false, true}, {0, 0, false, false}, {-1, 1, false, true}};
    for (const auto& c : cases) {
        source->put_Transpose(c.transpose);
        source->put_MergeVertical(c.merge);
        const calcviews::DataSourceLayout got = calcviews::ReadDataSourceLayoutFlags(source);
        EXPECT_EQ(got.transpose, c.wantTranspose) << c.transpose;
        EXPECT_EQ(got.mergeVertical, c.wantMerge) << c.merge;
    }
    source->Release();
}

} // namespace
