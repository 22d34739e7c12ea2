// Axes of the charts of a DOCX as they print: their labels, limits, crossings and secondary axes,
// as the chart part gives them.
#include "apps/qvwrite/docx/tests/DocxChartTestSupport.h"

using namespace docxcharttest;

// Axis labels show as tickLblPos says, tick marks or none: Office's charts give majorTickMark
// none with labels next to the axis, and the chart, which places labels with major tick marks
// only, drew none. Such an axis takes inside marks (on the plot's side, over its gridlines).
TEST_F(DocxChart, AxisLabelsShowWithoutTickMarksAsTheirPositionSays)
{
    const struct {
        const char* marks;
        const char* labels; // "" for no tickLblPos element
        LONG major;         // the chart's major tick marks
        const char* drawn;
    } cases[] = {
        {"none", "nextTo", QVTickMarkInside, "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
        {"none", "", QVTickMarkInside, "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
        {"none", "low", QVTickMarkInside, "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
        // No marks, no labels: the chart is told so (its first picture still shows the labels
        // of its layout before the part's settings; see the room's report).
        {"none", "none", QVTickMarkNone, nullptr},
        {"out", "nextTo", QVTickMarkOutside, "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.marks) + " " + c.labels);
        const std::string axis = std::string("<c:majorTickMark val=\"") + c.marks + "\"/>" +
                                 (*c.labels ? std::string("<c:tickLblPos val=\"") + c.labels + "\"/>" : "");
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + axis +
                                 "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>"
                                 "<c:majorGridlines/>" + axis + "<c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        ASSERT_TRUE(chart);
        Held<IQVChartAxis> values, categories;
        chart->get_ValueAxis(values.put());
        chart->get_CategoryAxis(categories.put());
        LONG tick = 0;
        values->get_MajorTickMarks(&tick);
        EXPECT_EQ(tick, c.major);
        categories->get_MajorTickMarks(&tick);
        EXPECT_EQ(tick, c.major);
        chart->Release();
        if (c.drawn) {
            EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), c.drawn);
        }
    }
}

// A value axis's own number format (not linked to the source) gives its labels' texts; they were
// the chart's "%g" whatever the part said. A format linked to the source, or General, keeps them.
TEST_F(DocxChart, ValueAxisLabelsTakeTheirAxisOwnNumberFormat)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<c:numFmt formatCode=\"&quot;$&quot;#,##0.00\" sourceLinked=\"0\"/>",
         "Before After Q1 Q2 Q3 $12.00 $10.00 $8.00 $6.00 $4.00 $2.00 $0.00 North Sales "},
        {"<c:numFmt formatCode=\"[$$-409]#,##0;\\([$$-409]#,##0\\)\" sourceLinked=\"0\"/>",
         "Before After Q1 Q2 Q3 $12 $10 $8 $6 $4 $2 $0 North Sales "},
        {"<c:numFmt formatCode=\"0.0\" sourceLinked=\"1\"/>", "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
        {"<c:numFmt formatCode=\"General\" sourceLinked=\"0\"/>", "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
    };
    for (const auto& [format, drawn] : cases) {
        SCOPED_TRACE(format);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" + format +
                                 "<c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), drawn);
    }
}

// Axis labels stepped in tenths end on "0": the single-precision step left 1 - 10 x 0.1 as
// "-1.49012e-08" on the value axis and on a scatter chart's X axis.
TEST_F(DocxChart, AxisLabelsInTenthsEndOnZero)
{
    const std::string plot =
        "<c:scatterChart><c:scatterStyle val=\"marker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:xVal>" +
        Points("numLit", {"0.35", "0.6", "0.95"}) + "</c:xVal><c:yVal>" + Points("numLit", {"0.95", "0.5", "0.3"}) +
        "</c:yVal></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
        "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>"
        "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    chart->Release();
    EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), "Before After 0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1 "
                                               "1 0.9 0.8 0.7 0.6 0.5 0.4 0.3 0.2 0.1 0 Series 1 ");
}

// Text category labels that would have to shrink below half their size to fit their bands
// across are turned upright (reading upward), as the workbooks' programs turn them: fitted
// across, two dozen dates printed as dots. Labels that fit, and an axis that shows none, stay.
TEST_F(DocxChart, CrowdedCategoryLabelsTurnUpright)
{
    auto categories = [](int n, const std::string& stem) {
        std::vector<std::string> names, values;
        for (int i = 0; i < n; ++i) {
            names.push_back(stem + std::to_string(10 + i) + "/2000");
            values.push_back(std::to_string(1 + i % 5));
        }
        return "<c:cat>" + Points("strLit", names) + "</c:cat><c:val>" + Points("numLit", values) + "</c:val>";
    };
    // The quarter turns the page's records make (one a turned label).
    auto turns = [](const std::vector<BYTE>& bytes) {
        int n = 0;
        for (size_t at = 0; at + 8 <= bytes.size();) {
            DWORD type = 0, size = 0;
            std::memcpy(&type, &bytes[at], 4);
            std::memcpy(&size, &bytes[at + 4], 4);
            if (size < 8 || size > bytes.size() - at)
                break;
            if (type == EMR_MODIFYWORLDTRANSFORM && size >= 36) {
                float m[4];
                std::memcpy(m, &bytes[at + 8], sizeof m);
                n += m[0] == 0 && m[1] == -1 && m[2] == 1 && m[3] == 0;
            }
            at += size;
        }
        return n;
    };
    const struct {
        int count;
        std::string stem, labels;
        int turned;
    } cases[] = {
        {24, "1/", "", 24},
        {3, "", "", 0},
        {24, "1/", "<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"none\"/>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + c.labels);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/>"
                                 "<c:order val=\"0\"/>" + categories(c.count, c.stem) +
                                 "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + c.labels +
                                 "<c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        EXPECT_EQ(turns(PageRecords(*doc, 0)), c.turned);
    }
}

// Categories of several levels label the categories with the innermost level and, in rows under
// them, each group of an outer level once under its categories; the outer levels were left out.
TEST_F(DocxChart, MultiLevelCategoriesLabelTheirGroups)
{
    auto level = [](const std::vector<std::pair<int, std::string>>& points) {
        std::string s = "<c:lvl>";
        for (const auto& [idx, text] : points)
            s += "<c:pt idx=\"" + std::to_string(idx) + "\"><c:v>" + text + "</c:v></c:pt>";
        return s + "</c:lvl>";
    };
    const std::string cat = "<c:cat><c:multiLvlStrRef><c:f>Sheet1!$A$2:$B$5</c:f><c:multiLvlStrCache><c:ptCount val=\"4\"/>" +
                            level({{0, "SF"}, {1, "LA"}, {2, "Leeds"}, {3, "York"}}) + level({{0, "US"}, {2, "UK"}}) +
                            "</c:multiLvlStrCache></c:multiLvlStrRef></c:cat>";
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/>"
                             "<c:order val=\"0\"/><c:tx><c:v>North</c:v></c:tx>" + cat + "<c:val>" +
                             Points("numLit", {"1", "2", "3", "4"}) + "</c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    chart->Release();
    EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), "Before After SF LA Leeds York US UK 4.5 4 3.5 3 2.5 2 1.5 1 0.5 0 North ");
}

// Categories of several levels whose labels do not fit their bands at their size are turned
// upright, each at that size, as the workbooks' programs turn them: fitted across, the long ones
// shrank to a fraction of the short ones' size.
TEST_F(DocxChart, MultiLevelLabelsThatDoNotFitAreTurnedAtTheirSize)
{
    auto level = [](const std::vector<std::string>& texts, int every) {
        std::string s = "<c:lvl>";
        for (size_t i = 0; i < texts.size(); ++i)
            s += "<c:pt idx=\"" + std::to_string(i * size_t(every)) + "\"><c:v>" + texts[i] + "</c:v></c:pt>";
        return s + "</c:lvl>";
    };
    const std::vector<std::string> leaves = {"SF", "LA", "NY", "Albany", "London", "Surrey", "Glasgow", "Edinburgh"};
    const std::string cat = "<c:cat><c:multiLvlStrRef><c:f>Sheet1!$A$2:$B$9</c:f><c:multiLvlStrCache><c:ptCount val=\"8\"/>" +
                            level(leaves, 1) + level({"CA", "NY", "GB", "Scotland"}, 2) +
                            "</c:multiLvlStrCache></c:multiLvlStrRef></c:cat>";
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/>"
                             "<c:order val=\"0\"/><c:tx><c:v>North</c:v></c:tx>" + cat + "<c:val>" +
                             Points("numLit", {"1", "2", "3", "4", "5", "6", "7", "8"}) +
                             "</c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    chart->Release();
    std::map<std::string, int> heights;
    for (const DrawnText& t : PageTexts(*doc, 0))
        heights.emplace(t.text, t.fontHeight);
    for (const std::string& leaf : leaves)
        ASSERT_TRUE(heights.count(leaf)) << leaf << ": " << JoinedTexts(PageTexts(*doc, 0));
    EXPECT_GT(heights["SF"], 0);
    for (const std::string& leaf : leaves)
        EXPECT_EQ(heights[leaf], heights["SF"]) << leaf;
}

// A bubble part's axes are scaled to its values as its workbook scales them, with bubbles sized
// against the plot: the chart's own rule widened both axes by 10 units for its bubbles (X -10 to
// 10, Y -15 to 15 for values of a few units), so that none of the values' labels showed.
TEST_F(DocxChart, BubbleAxesScaleToTheValuesAlone)
{
    const std::string series = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>Sizes</c:v></c:tx><c:xVal>" +
                               Points("numLit", {"0.7", "1.8", "2.6"}) + "</c:xVal><c:yVal>" +
                               Points("numLit", {"2.7", "3.2", "0.8"}) + "</c:yVal><c:bubbleSize>" +
                               Points("numLit", {"10", "4", "8"}) + "</c:bubbleSize></c:ser>";
    const std::string plot = "<c:bubbleChart>" + series + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:bubbleChart>"
                             "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    chart->Release();
    EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), "Before After 0 0.5 1 1.5 2 2.5 3 3.5 3 2.5 2 1.5 1 0.5 0 Sizes ");
}

// A scatter chart's X axis keeps the limits and unit its part fixes (the chart set only their
// automatic flags and scaled the axis to the values, 0 to 3); a date axis, laid out as text
// categories, takes none of its day units as the categories' band.
TEST_F(DocxChart, FixedXLimitsHoldAndDateUnitsLeaveTheCategories)
{
    const std::string series = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>Points</c:v></c:tx><c:xVal>" +
                               Points("numLit", {"0.7", "1.8", "2.6"}) + "</c:xVal><c:yVal>" +
                               Points("numLit", {"2", "3", "1"}) + "</c:yVal></c:ser>";
    const std::string scatter =
        "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + series + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
        "<c:valAx><c:axId val=\"1\"/><c:scaling><c:max val=\"8\"/><c:min val=\"2\"/></c:scaling><c:axPos val=\"b\"/>"
        "<c:crossAx val=\"2\"/><c:majorUnit val=\"2\"/></c:valAx>"
        "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    const std::string dated =
        "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + BarSeries(0, "North", {"2.5", "4", "10"}) +
        "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
        "<c:dateAx><c:axId val=\"1\"/><c:scaling><c:max val=\"40000\"/><c:min val=\"39000\"/></c:scaling>"
        "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/><c:baseTimeUnit val=\"days\"/><c:majorUnit val=\"7\"/></c:dateAx>"
        "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    for (const auto& [plot, drawn] : {std::pair{scatter, std::string("Before After 2 4 6 8 3.5 3 2.5 2 1.5 1 0.5 0 Points ")},
                                      std::pair{dated, std::string("Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North ")}}) {
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), drawn);
    }
}

// A line on a secondary axis group (its own value axis at the right, crossing at the maximum)
// leaves the primary axes as their part gives them: the chart has one pair of axes, and the
// secondary value axis's fixed maximum and tick marks replaced the primary's (0 to 100 for
// columns of 2.5 to 10).
TEST_F(DocxChart, ASecondaryAxisGroupLeavesThePrimaryAxes)
{
    const std::string line = "<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/><c:tx><c:v>South</c:v></c:tx><c:cat>" +
                             Points("strLit", {"Q1", "Q2", "Q3"}) + "</c:cat><c:val>" + Points("numLit", {"30", "60", "90"}) +
                             "</c:val></c:ser>";
    const std::string plot =
        "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + BarSeries(0, "North", {"2.5", "4", "10"}) +
        "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
        "<c:lineChart><c:grouping val=\"standard\"/>" + line + "<c:axId val=\"3\"/><c:axId val=\"4\"/></c:lineChart>"
        "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
        "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>"
        "<c:valAx><c:axId val=\"4\"/><c:scaling><c:max val=\"100\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"r\"/>"
        "<c:majorTickMark val=\"cross\"/><c:crossAx val=\"3\"/><c:crosses val=\"max\"/></c:valAx>"
        "<c:catAx><c:axId val=\"3\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/><c:majorTickMark val=\"cross\"/>"
        "<c:crossAx val=\"4\"/></c:catAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    for (const bool value : {true, false}) {
        Held<IQVChartAxis> axis;
        ASSERT_EQ(value ? chart->get_ValueAxis(axis.put()) : chart->get_CategoryAxis(axis.put()), S_OK);
        LONG tick = 0;
        axis->get_MajorTickMarks(&tick);
        EXPECT_EQ(tick, QVTickMarkOutside) << value;
        LONG automatic = -1;
        axis->get_MaxValueIsAuto(&automatic);
        EXPECT_EQ(automatic, 1) << value;
    }
    chart->Release();
}

// A value axis in reverse order (orientation maxMin) runs from 0 at the top down to its maximum,
// its columns hanging from the top; it ran upward as any other.
TEST_F(DocxChart, ReversedValueAxesRunFromTheTop)
{
    for (const auto& [orientation, drawn] :
         {std::pair{std::string("maxMin"), std::string("Before After Q1 Q2 Q3 0 2 4 6 8 10 12 North Sales ")},
          std::pair{std::string("minMax"), std::string("Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales ")}}) {
        SCOPED_TRACE(orientation);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"t\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling><c:orientation val=\"" + orientation +
                                 "\"/></c:scaling><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        ASSERT_TRUE(chart);
        Held<IQVChartAxis> values;
        chart->get_ValueAxis(values.put());
        LONG reversed = -1;
        values->get_Reversed(&reversed);
        EXPECT_EQ(reversed, orientation == "maxMin" ? 1 : 0);
        chart->Release();
        EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), drawn);
    }
}

// Category labels stand next to their axis where the value axis puts it inside the plot: under
// the line at 0 above negative values, above it when the value axis runs from the top (the axis
// then runs along the top). Their boxes ran from the axis to the chart's foot, so they printed
// half way down over the negative bars, and under the line of a reversed axis.
TEST_F(DocxChart, CategoryLabelsStandNextToAnAxisInsideThePlot)
{
    for (const std::string orientation : {"minMax", "maxMin"}) {
        SCOPED_TRACE(orientation);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"-5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling><c:orientation val=\"" + orientation +
                                 "\"/></c:scaling><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        std::map<std::string, int> at;
        for (const DrawnText& t : PageTexts(*doc, 0))
            at.emplace(t.text, t.y);
        for (const char* label : {"Q1", "0", "2"})
            ASSERT_TRUE(at.count(label)) << label << ": " << JoinedTexts(PageTexts(*doc, 0));
        // The value labels' step, and where the category labels stand from the axis's "0".
        const int step = std::abs(at["2"] - at["0"]);
        const int offset = at["Q1"] - at["0"];
        EXPECT_GT(step, 0);
        if (orientation == "minMax")
            EXPECT_GT(offset, 0) << "under the axis";
        else
            EXPECT_LT(offset, 0) << "above the axis";
        EXPECT_LT(std::abs(offset), step) << "within a step of the axis";
    }
}

// A scatter chart's X axis stands where its part says it crosses the value axis: at its maximum
// (at the top, its labels above it), its minimum, or a value of its own; automatic at 0. It
// stood at 0 whatever the part said.
TEST_F(DocxChart, TheXAxisStandsWhereItCrossesTheValueAxis)
{
    const std::string series = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>Points</c:v></c:tx><c:xVal>" +
                               Points("numLit", {"1", "2", "3"}) + "</c:xVal><c:yVal>" +
                               Points("numLit", {"-4", "2", "8"}) + "</c:yVal></c:ser>";
    const struct {
        const char* crossing;
        const char* level; // the value label the X axis's labels stand beside
        bool above;
        bool foot; // at the plot's foot the labels stand in a row under it
    } cases[] = {
        {"", "0", false, false},
        {"<c:crosses val=\"max\"/>", "8", true, false},
        {"<c:crosses val=\"min\"/>", "-4", false, true},
        {"<c:crossesAt val=\"4\"/>", "4", false, false},
    };
    int inside = 0; // the labels' offset from an axis inside the plot
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crossing);
        const std::string plot =
            "<c:scatterChart><c:scatterStyle val=\"marker\"/>" + series + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
            "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/>" + std::string(c.crossing) +
            "<c:majorUnit val=\"1\"/></c:valAx>"
            "<c:valAx><c:axId val=\"2\"/><c:scaling><c:max val=\"8\"/><c:min val=\"-4\"/></c:scaling><c:axPos val=\"l\"/>"
            "<c:crossAx val=\"1\"/><c:majorUnit val=\"2\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        // The page draws the X labels (0 to 4), then the value labels from the maximum ("8").
        std::map<std::string, int> values;
        int x = 0;
        int drawnPart = 0; // 1 the X labels, 2 the value labels
        for (const DrawnText& t : PageTexts(*doc, 0)) {
            if (t.text == "After" || (drawnPart == 1 && t.text == "8") || t.text == "Points")
                drawnPart = t.text == "After" ? 1 : t.text == "8" ? 2 : 3;
            if (drawnPart == 1 && t.text == "1")
                x = t.y;
            else if (drawnPart == 2)
                values.emplace(t.text, t.y);
        }
        ASSERT_TRUE(x && values.count(c.level) && values.count("2") && values.count("4")) << JoinedTexts(PageTexts(*doc, 0));
        const int step = std::abs(values["4"] - values["2"]);
        const int offset = x - values[c.level];
        if (c.above)
            EXPECT_LT(offset, 0) << "above the axis";
        else
            EXPECT_GT(offset, 0) << "under the axis";
        // At the foot the labels stand in a row right under the tick marks, as next to an axis
        // inside the plot (the first case); centred down to the chart's foot they stood lower.
        if (c.foot) {
            EXPECT_NEAR(offset, inside, 2) << "a row under the plot's foot, past its marks";
        }
        EXPECT_LT(std::abs(offset), step) << "within a step of the axis";
        if (!inside)
            inside = offset;
    }
}

// Number categories print as their number format says: a date format shows dates (serial
// numbers printed instead), a point's own format wins over the cache's, the 1904 system counts
// from 1904, and a format without date fields leaves the number.
TEST_F(DocxChart, DateCategoriesPrintAsTheirFormatSays)
{
    const struct {
        const char* code;  // the cache's formatCode
        const char* point; // the first point's own formatCode, or ""
        bool date1904;
        const char* axis;  // the category axis's number format, "" for no axes
        const char* first; // the first category as printed
    } cases[] = {
        {"m/d/yyyy", "", false, "", "1/15/2024"},
        {"mmm\\-yy", "", false, "", "Jan-24"},
        {"[$-409]d\\ mmmm yyyy;@", "", false, "", "15 January 2024"},
        {"yyyy-mm-dd hh:mm", "", false, "", "2024-01-15 00:00"},
        {"General", "dd/mm/yy", false, "", "15/01/24"},
        {"m/d/yyyy", "", true, "", "1/16/2028"},
        {"General", "", false, "", "45306"},
        // A date axis's own format wins; one linked to the source leaves the cache's.
        {"m/d/yyyy", "", false, "<c:numFmt formatCode=\"d\\-mmm\" sourceLinked=\"0\"/>", "15-Jan"},
        {"m/d/yyyy", "", false, "<c:numFmt formatCode=\"d\\-mmm\" sourceLinked=\"1\"/>", "1/15/2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::string pt0 = "<c:pt idx=\"0\"";
        if (*c.point)
            pt0 += std::string(" formatCode=\"") + c.point + "\"";
        const std::string cat = "<c:cat><c:numRef><c:f>Sheet1!$A$2:$A$3</c:f><c:numCache><c:formatCode>" + std::string(c.code) +
                                "</c:formatCode><c:ptCount val=\"2\"/>" + pt0 + "><c:v>45306</c:v></c:pt><c:pt idx=\"1\"><c:v>45337</c:v></c:pt>"
                                "</c:numCache></c:numRef></c:cat>";
        std::string series = BarSeries(0, "North", {"2.5", "4"});
        const std::size_t from = series.find("<c:cat>"), to = series.find("</c:cat>") + 8;
        series.replace(from, to - from, cat);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + series +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" +
                                 (*c.axis ? "<c:dateAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + std::string(c.axis) +
                                                "<c:crossAx val=\"2\"/></c:dateAx><c:valAx><c:axId val=\"2\"/><c:scaling/>"
                                                "<c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>"
                                          : std::string());
        std::string part = ChartPart(plot, "Sales");
        if (c.date1904)
            part.insert(part.find("<c:chart>"), "<c:date1904 val=\"1\"/>");
        Doc doc;
        IQVChart* chart = ImportPart(part, doc);
        ASSERT_TRUE(chart);
        chart->Release();
        const std::string drawn = JoinedTexts(PageTexts(*doc, 0));
        EXPECT_NE(drawn.find(std::string(" ") + c.first + " "), std::string::npos) << drawn;
    }
}

// A chart-type element on axes of its own (a line on a secondary axis at the right) is measured
// on a second value axis scaled to its series alone, labelled right of the plot: drawn on the
// primary axis, the line's points stood far above the plot, and its axis's labels were missing.
TEST_F(DocxChart, ASecondaryAxisGroupMeasuresItsSeriesOnAnAxisAtTheRight)
{
    std::string line = BarSeries(1, "Count", {"100", "300", "200"});
    line.replace(line.find("<c:cat>"), 0, "<c:dLbls><c:showVal val=\"1\"/></c:dLbls>");
    const std::string plot =
        "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + BarSeries(0, "North", {"2", "4", "3"}) +
        "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
        "<c:lineChart><c:grouping val=\"standard\"/>" + line + "<c:axId val=\"3\"/><c:axId val=\"4\"/></c:lineChart>"
        "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
        "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>"
        "<c:valAx><c:axId val=\"4\"/><c:scaling/><c:axPos val=\"r\"/><c:crossAx val=\"3\"/><c:crosses val=\"max\"/>"
        "<c:majorUnit val=\"50\"/></c:valAx>"
        "<c:catAx><c:axId val=\"3\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"4\"/></c:catAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    chart->Release();
    std::map<std::string, std::vector<DrawnText>> at;
    for (const DrawnText& t : PageTexts(*doc, 0))
        at[t.text].push_back(t);
    const std::string drawn = JoinedTexts(PageTexts(*doc, 0));
    // The primary axis runs past 4, the secondary past 300 in steps of 50.
    for (const char* label : {"4", "0", "150", "250", "300"})
        ASSERT_TRUE(at.count(label)) << label << ": " << drawn;
    EXPECT_FALSE(at.count("5.5")) << drawn;
    const DrawnText& zero = at["0"].front();
    const DrawnText& top = at["4"].front();
    // "250" is the secondary axis's label alone; right of the primary's, level with its "0"..."4".
    const DrawnText& secondary = at["250"].front();
    EXPECT_GT(secondary.x, zero.x + 100) << drawn;
    EXPECT_GT(secondary.y, top.y - 5) << drawn;
    EXPECT_LT(secondary.y, zero.y) << drawn;
    // The line's largest point ("300", its value label: the later of the two) stands within
    // the plot, at the secondary axis's top.
    ASSERT_EQ(at["300"].size(), 2u) << drawn;
    const DrawnText& point = at["300"][0].x < at["300"][1].x ? at["300"][0] : at["300"][1];
    EXPECT_GE(point.y, top.y - 20) << drawn;
    EXPECT_LT(point.y, zero.y) << drawn;
}

// A 100% stacked chart with negative values runs its percent axis below 0%, past the largest
// negative share of a category's whole (the values' sizes summed: -50% for -2 beside 2), to the
// next mark (-60% in steps of 20%). It ran 0% to 100% whatever the values.
TEST_F(DocxChart, AHundredPercentStackWithNegativeValuesRunsBelowZero)
{
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"percentStacked\"/><c:overlap val=\"100\"/>" +
                             BarSeries(0, "North", {"2", "-2", "3"}) + BarSeries(1, "South", {"2", "2", "1"}) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot), doc);
    ASSERT_TRUE(chart);
    chart->Release();
    const std::string drawn = JoinedTexts(PageTexts(*doc, 0));
    EXPECT_NE(drawn.find("100%"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("0%"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("-60%"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("-80%"), std::string::npos) << drawn;
}

// The secondary value axis's title is drawn, right of that axis's labels, which move left to give
// it room (as the value axis's title stands left of its own): the chart had one value axis title
// and left the second out. Turned texts are drawn in their own frames, so the labels' places
// tell where the title went.
TEST_F(DocxChart, TheSecondaryAxisTitleStandsRightOfItsLabels)
{
    auto title = [](const char* text) {
        return std::string("<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>") + text +
               "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
    };
    int labelX[2] = {0, 0}; // the secondary axis's "250", untitled and titled
    for (const bool secondaryTitled : {false, true}) {
        SCOPED_TRACE(secondaryTitled);
        const std::string plot =
            "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + BarSeries(0, "North", {"2", "4", "3"}) +
            "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
            "<c:lineChart><c:grouping val=\"standard\"/>" + BarSeries(1, "Count", {"100", "300", "200"}) +
            "<c:axId val=\"3\"/><c:axId val=\"4\"/></c:lineChart>"
            "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
            "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" + title("Sold") +
            "<c:crossAx val=\"1\"/></c:valAx>"
            "<c:valAx><c:axId val=\"4\"/><c:scaling/><c:axPos val=\"r\"/>" + (secondaryTitled ? title("Counted") : "") +
            "<c:crossAx val=\"3\"/><c:crosses val=\"max\"/><c:majorUnit val=\"50\"/></c:valAx>"
            "<c:catAx><c:axId val=\"3\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"4\"/></c:catAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        std::map<std::string, std::vector<DrawnText>> at;
        for (const DrawnText& t : PageTexts(*doc, 0))
            at[t.text].push_back(t);
        const std::string drawn = JoinedTexts(PageTexts(*doc, 0));
        for (const char* text : {"Sold", "250"})
            ASSERT_EQ(at.count(text), 1u) << text << ": " << drawn;
        EXPECT_EQ(at.count("Counted"), secondaryTitled ? 1u : 0u) << drawn;
        labelX[secondaryTitled ? 1 : 0] = at["250"].front().x;
    }
    EXPECT_LT(labelX[1], labelX[0]);
}
