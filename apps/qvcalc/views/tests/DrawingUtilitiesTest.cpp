// The drawing helpers: the size boxes' unit, scaling a rectangle about its centre per axis, the
// screen metafile DC and the data source's two layout flags.
#include "apps/qvcalc/views/DrawingUtilities.h"

#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/views/ChartSheetGeometry.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"
#include "platform/gdi/Gdi.h"
#include "servers/qvchart/public/QVChart.h"

namespace {

using viewtest::ViewTest;

// A string resource held in memory: create_entity passes the text on to final_construct, so a test
// can put a known unit name under context key 86 without loading any resource.
class UnitName : public qvo::O_entity_root, public qvo::rsrc::I_str {
public:
    qvo::result32 final_construct(std::u16string text)
    {
        m_text = std::move(text);
        return qvo::ok;
    }
    void reload(qvo::rsrc::I_mgr*) override {}
    UINT32 id() override { return 16603; }
    const WCHAR* text() override { return m_text.c_str(); }
    // The length includes the terminating null, so "cm" reports 3.
    LONG length() override { return LONG(m_text.size() + 1); }
    qvo::arg::I_buff* copy() override { return nullptr; }

private:
    std::u16string m_text;
};

class MeasureUnit : public ViewTest {};

TEST_F(MeasureUnit, TheContextsUnitCountsOnlyWithBothKeys)
{
    // The unit falls back to the text #16600 and the factor 1.0 unless key 86 holds a name and key
    // 87 a double. The integer 3 under key 87 counts as no factor, even with a name present.
    const struct {
        bool name;
        int factorKind; // 0 none, 1 a double, 2 an integer
        const char16_t* text;
        double factor;
    } cases[] = {
        {false, 0, u"#16600", 1.0}, {true, 0, u"#16600", 1.0}, {false, 1, u"#16600", 1.0},
        {true, 2, u"#16600", 1.0},  {true, 1, u"cm", 2.54 / 72},
    };
    for (const auto& c : cases) {
        // A new context for each case, so that a key put by one case is not still there in the
        // next.
        qvo::ctx::c_ctx context = qvo::ctx::c_ctx::local();
        if (c.name)
            context.put_entity(86, qvo::create_entity<qvo::rsrc::I_str, UnitName>(std::u16string(u"cm")));
        if (c.factorKind == 1)
            context.put_value(87, 2.54 / 72);
        else if (c.factorKind == 2)
            context.put_value(87, LONG(3));
        const calcviews::MeasureUnit unit = calcviews::GetContextMeasureUnit(context);
        EXPECT_EQ(unit.text, c.text) << c.name << c.factorKind;
        EXPECT_DOUBLE_EQ(unit.factor, c.factor) << c.name << c.factorKind;
    }
}

TEST(DrawingUtilities, RectanglesScaleAboutTheirCentrePerAxis)
{
    using chartsheet::DRect;
    // First case: the centre is (5, 10), so half the width, 5, doubles to 10 and gives -5 to 15,
    // and half the height, 10, halves to 5 and gives 5 to 15. A factor of 0 collapses the last
    // case onto its centre line x = 15.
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
    // Closing ends the recording and uses up the DC, so what is left to free is the metafile
    // handle, not the DC.
    HENHMETAFILE picture = CloseEnhMetaFile(dc);
    ASSERT_NE(picture, nullptr);
    DeleteEnhMetaFile(picture);
}

class DataSourceLayoutTest : public ViewTest {};

TEST_F(DataSourceLayoutTest, FlagsAreTrueOnlyForOne)
{
    // A null source is allowed and reads as not transposed.
    EXPECT_FALSE(calcviews::ReadDataSourceLayoutFlags(nullptr).transpose);
    IQVDataSource* source = calcdraw::CreateSheetDataSource(book);
    ASSERT_NE(source, nullptr);
    const struct {
        LONG transpose, merge;
        // The flags compare with 1 and are no test for nonzero: -1, the usual COM value for true,
        // reads as false.
        bool wantTranspose, wantMerge;
    } cases[] = {{1, 0, true, false}, {0, 1, false, true}, {0, 0, false, false}, {-1, 1, false, true}};
    for (const auto& c : cases) {
        source->put_Transpose(c.transpose);
        source->put_MergeVertical(c.merge);
        const calcviews::DataSourceLayout got = calcviews::ReadDataSourceLayoutFlags(source);
        EXPECT_EQ(got.transpose, c.wantTranspose) << c.transpose;
        EXPECT_EQ(got.mergeVertical, c.wantMerge) << c.merge;
    }
    // The created source carries a reference that belongs to the caller, so it is released after
    // the last read.
    source->Release();
}

} // namespace

namespace {

// The level-6 context sits below its source: it reads the source's keys, its own writes stay
// its own.
TEST(Level6Context, AViewLevelContextBelowTheSource)
{
    qvo::ctx::c_ctx sheet = qvo::ctx::c_ctx::root_at(qvo::ctx::level_sheet);
    sheet.put_value(87, 2.5);
    qvo::ctx::c_ctx view = qvo::ctx::c_ctx::local();
    EXPECT_EQ(calcviews::GetLevel6Context(sheet, view), 1);
    EXPECT_EQ(view.level(), qvo::ctx::level_view);
    EXPECT_EQ(view.get<double>(87), 2.5);
    // The write hides the inherited 2.5 in the view alone; the sheet's key must keep its value.
    view.put_value(87, 1.0);
    EXPECT_EQ(view.get<double>(87), 1.0);
    EXPECT_EQ(sheet.get<double>(87), 2.5);
}

} // namespace
