// Data labels, titles, fills and frames of the charts of a DOCX as they print, as the chart part
// gives them.
#include "apps/qvwrite/docx/tests/DocxChartTestSupport.h"

using namespace docxcharttest;

// Data labels that show values print each point's value by it, in the labels' own number
// format; the chart drew none. Labels a series deletes, or that show no value, print nothing.
TEST_F(DocxChart, DataLabelsShowThePointsValues)
{
    const std::string show = "<c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/>";
    const std::pair<std::string, std::string> cases[] = {
        {"<c:dLbls>" + show + "</c:dLbls>", "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 2.5 4 10 North Sales "},
        {"<c:dLbls><c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/><c:dLblPos val=\"inEnd\"/>" + show + "</c:dLbls>",
         "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 2.5 4.0 10.0 North Sales "},
        {"<c:dLbls><c:showVal val=\"0\"/></c:dLbls>", "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
        {"<c:dLbls><c:delete val=\"1\"/></c:dLbls>", "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales "},
    };
    for (const auto& [labels, drawn] : cases) {
        SCOPED_TRACE(labels);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) + labels +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), drawn);
    }
}

// A point's own label stands where its part puts it, at its own position, moved from there by its
// manual layout's share of the chart's size, and at its own text size; the other points' labels
// at the series'. All three were dropped (every label stood at the series' position and size).
TEST_F(DocxChart, APointsOwnLabelStandsWhereItsPartPutsIt)
{
    const std::string show = "<c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/>";
    std::map<std::string, int> heights; // of the last drawing
    auto drawn = [&](const std::string& own) {
        std::string series = BarSeries(0, "North", {"2.5", "3.5", "9.5"});
        series.insert(series.find("<c:cat>"), "<c:dLbls>" + own + "<c:dLblPos val=\"outEnd\"/>" + show + "</c:dLbls>");
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + series +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        std::map<std::string, std::pair<int, int>> at;
        if (!chart)
            return at;
        chart->Release();
        for (const DrawnText& t : PageTexts(*doc, 0))
            at[t.text] = {t.x, t.y};
        heights.clear();
        for (const DrawnText& t : PageTexts(*doc, 0))
            heights[t.text] = t.fontHeight;
        return at;
    };
    auto moved = [&](const char* x) {
        return "<c:dLbl><c:idx val=\"2\"/><c:layout><c:manualLayout><c:x val=\"" + std::string(x) +
               "\"/><c:y val=\"0\"/></c:manualLayout></c:layout>" + show + "</c:dLbl>";
    };
    const auto plain = drawn("");
    const auto inBase = drawn("<c:dLbl><c:idx val=\"1\"/><c:dLblPos val=\"inBase\"/>" + show + "</c:dLbl>");
    const auto tenth = drawn(moved("0.1")), fifth = drawn(moved("0.2"));
    for (const auto* texts : {&plain, &inBase, &tenth, &fifth})
        for (const char* label : {"2.5", "3.5", "9.5"})
            ASSERT_EQ(texts->count(label), 1u) << label;
    // Above its taller column's end, then inside its foot, below the shorter column's label.
    EXPECT_LT(plain.at("3.5").second, plain.at("2.5").second);
    EXPECT_GT(inBase.at("3.5").second, inBase.at("2.5").second);
    EXPECT_EQ(inBase.at("2.5"), plain.at("2.5"));
    // Moved right by a tenth and a fifth of the chart, not up or down; the others stay.
    const int tenthRight = tenth.at("9.5").first - plain.at("9.5").first;
    EXPECT_GT(tenthRight, 0);
    EXPECT_NEAR(fifth.at("9.5").first - plain.at("9.5").first, 2 * tenthRight, 2);
    EXPECT_EQ(tenth.at("9.5").second, plain.at("9.5").second);
    EXPECT_EQ(tenth.at("3.5"), plain.at("3.5"));
    // Its own text size: twice the others'.
    drawn("");
    const std::map<std::string, int> plainHeights = heights;
    drawn("<c:dLbl><c:idx val=\"0\"/><c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"2000\" b=\"1\"/></a:pPr>"
          "<a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>" + show + "</c:dLbl>");
    ASSERT_GT(plainHeights.at("3.5"), 0);
    EXPECT_EQ(heights.at("3.5"), plainHeights.at("3.5"));
    EXPECT_NEAR(heights.at("2.5"), 2 * plainHeights.at("2.5"), 2);
}

// Data labels print at the chart's text size, which their own set inherits from the series and
// the chart: measured at the default 10 points, an 18-point label was fitted to a box of 10.
TEST_F(DocxChart, DataLabelsTakeTheChartsTextSize)
{
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                             BarSeries(0, "North", {"2.5", "4", "10"}) +
                             "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/></c:dLbls>"
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    std::string part = ChartPart(plot);
    part.insert(part.find("</c:chart>") + 10, "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1400\"/></a:pPr>"
                                              "<a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>");
    Doc doc;
    IQVChart* chart = ImportPart(part, doc);
    ASSERT_TRUE(chart);
    chart->Release();
    int category = 0;
    std::map<std::string, int> labels;
    for (const DrawnText& t : PageTexts(*doc, 0)) {
        if (t.text == "Q1")
            category = t.fontHeight;
        if (t.text == "2.5" || t.text == "10")
            labels[t.text] = t.fontHeight;
    }
    ASSERT_GT(category, 0);
    ASSERT_EQ(labels.size(), 2u);
    for (const auto& [text, height] : labels)
        EXPECT_EQ(height, category) << text;
}

// Data labels show what their flags ask, series name, category name, value and percent in that
// order (the chart showed the value alone, and none on pies or scatter points), and a point's own
// label its own text or nothing when deleted.
TEST_F(DocxChart, DataLabelsShowTheirPartsOnEveryKind)
{
    auto flags = [](int value, int category, int series, int percent) {
        return "<c:showLegendKey val=\"0\"/><c:showVal val=\"" + std::to_string(value) + "\"/><c:showCatName val=\"" +
               std::to_string(category) + "\"/><c:showSerName val=\"" + std::to_string(series) +
               "\"/><c:showPercent val=\"" + std::to_string(percent) + "\"/>";
    };
    const std::string axes = "<c:axId val=\"1\"/><c:axId val=\"2\"/>";
    const std::string catAx = "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>";
    const std::string valAx = "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    const std::string scatter =
        "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:dLbls>"
        "<c:dLbl><c:idx val=\"0\"/><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>foobar</a:t></a:r></a:p></c:rich></c:tx>" +
        flags(1, 0, 0, 0) + "</c:dLbl><c:dLbl><c:idx val=\"2\"/><c:delete val=\"1\"/></c:dLbl>" + flags(1, 0, 0, 0) +
        "</c:dLbls><c:xVal>" + Points("numLit", {"1", "2", "3"}) + "</c:xVal><c:yVal>" + Points("numLit", {"2.7", "3.2", "0.8"}) +
        "</c:yVal></c:ser>" + axes + "</c:scatterChart>" +
        "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>" + valAx;
    const std::pair<std::string, std::string> cases[] = {
        {"<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + BarSeries(0, "North", {"2.5", "4", "10"}) +
             "<c:dLbls>" + flags(1, 1, 1, 0) + "</c:dLbls>" + axes + "</c:barChart>" + catAx + valAx,
         "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North, Q1, 2.5 North, Q2, 4 North, Q3, 10 North Sales "},
        {"<c:pieChart>" + BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:dLbls>" + flags(0, 0, 0, 1) +
             "<c:separator>; </c:separator></c:dLbls></c:pieChart>",
         "Before After 15% 24% 61% Q1 Q2 Q3 Sales "},
        {scatter, "Before After 0 0.5 1 1.5 2 2.5 3 3.5 3.5 3 2.5 2 1.5 1 0.5 0 foobar 3.2 Series 1 Sales "},
    };
    for (const auto& [plot, drawn] : cases) {
        SCOPED_TRACE(plot);
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), drawn);
    }
}

// Pie slices take their data points' own fills, whether or not their colours vary by point, and
// the legend shows them; the slices were in the chart's palette whatever the part said.
TEST_F(DocxChart, PieSlicesTakeTheirPointsFills)
{
    auto point = [](int idx, const std::string& rgb) {
        return "<c:dPt><c:idx val=\"" + std::to_string(idx) + "\"/><c:spPr><a:solidFill><a:srgbClr val=\"" + rgb +
               "\"/></a:solidFill></c:spPr></c:dPt>";
    };
    for (const bool vary : {true, false}) {
        SCOPED_TRACE(vary);
        const std::string series = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + point(0, "FF0000") + point(1, "00FF00") +
                                   "<c:cat>" + Points("strLit", {"Q1", "Q2", "Q3"}) + "</c:cat><c:val>" +
                                   Points("numLit", {"2.5", "4", "10"}) + "</c:val></c:ser>";
        const std::string plot = std::string("<c:pieChart><c:varyColors val=\"") + (vary ? "1" : "0") + "\"/>" + series +
                                 "</c:pieChart>";
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot), doc);
        ASSERT_TRUE(chart);
        chart->Release();
        const std::vector<DWORD> pens = PenRecords(PageRecords(*doc, 0));
        const bool red = std::find(pens.begin(), pens.end(), DWORD(0x0000FF)) != pens.end();
        const bool green = std::find(pens.begin(), pens.end(), DWORD(0x00FF00)) != pens.end();
        EXPECT_TRUE(red);
        EXPECT_TRUE(green);
    }
}

// A title of several paragraphs prints line under line, and the plot area stands below its last
// line: drawn as one line, its breaks printed as boxes ("Sales?by region") and the text ran off the
// chart's sides. One line keeps its place.
TEST_F(DocxChart, ATitleOfSeveralLinesPrintsThemAboveThePlot)
{
    const struct {
        const char* paragraphs;
        const char* drawn; // the title's texts, then the value axis's
    } cases[] = {
        {"<a:p><a:r><a:t>Sales</a:t></a:r></a:p>", "Sales 12 10 8 6 4 2 0 "},
        {"<a:p><a:r><a:t>Sales</a:t></a:r></a:p><a:p><a:r><a:t>by region</a:t></a:r></a:p>"
         "<a:p><a:r><a:t>2024</a:t></a:r></a:p>",
         "Sales by region 2024 12 10 8 6 4 2 0 "},
    };
    int oneLineTop = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paragraphs);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
        std::string part = ChartPart(plot);
        part.replace(part.find("<c:chart>") + 9, 0,
                     std::string("<c:title><c:tx><c:rich><a:bodyPr/>") + c.paragraphs + "</c:rich></c:tx></c:title>");
        Doc doc;
        IQVChart* chart = ImportPart(part, doc);
        ASSERT_TRUE(chart);
        chart->Release();
        const std::vector<DrawnText> texts = PageTexts(*doc, 0);
        // The page draws the category labels, the value axis's labels from its top, the legend
        // ("North"), then the title's lines.
        std::string title, axis;
        std::vector<int> lineTops;
        int highestLabel = 0;
        int drawnPart = 0; // 1 the value axis's labels, 2 the title's lines
        for (const DrawnText& t : texts) {
            if (t.text == "Q3" || t.text == "North") {
                drawnPart = t.text == "Q3" ? 1 : 2;
                continue;
            }
            if (drawnPart == 1) {
                axis += t.text + " ";
                if (t.text == "12")
                    highestLabel = t.y;
            } else if (drawnPart == 2) {
                title += t.text + " ";
                lineTops.push_back(t.y);
            }
        }
        EXPECT_EQ(title + axis, c.drawn);
        ASSERT_FALSE(lineTops.empty());
        for (size_t i = 1; i < lineTops.size(); ++i)
            EXPECT_GT(lineTops[i], lineTops[i - 1]) << "line " << i << " under the one before";
        EXPECT_GT(highestLabel, lineTops.back()) << "the plot's top label under the title's last line";
        if (lineTops.size() == 1)
            oneLineTop = highestLabel;
        else
            EXPECT_GT(highestLabel, oneLineTop) << "the plot area moved down";
    }
}

// A chart without title text whose title is not deleted shows its single series' name as its
// title, and a title element over several series "Chart Title"; it printed without one.
TEST_F(DocxChart, AnAutomaticTitleNamesTheSingleSeries)
{
    const struct {
        const char* inChart; // the chart element's children before the plot area
        bool twoSeries;
        const char16_t* title;
    } cases[] = {
        {"<c:autoTitleDeleted val=\"0\"/>", false, u"North"},
        {"<c:title><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>", false, u"North"},
        {"<c:title><c:overlay val=\"0\"/></c:title>", false, u"North"},
        {"<c:autoTitleDeleted val=\"1\"/>", false, u""},
        {"", false, u""},
        {"<c:autoTitleDeleted val=\"0\"/>", true, u""},
        {"<c:title><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>", true, u"Chart Title"},
        {"<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title>"
         "<c:autoTitleDeleted val=\"0\"/>",
         false, u"Sales"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inChart);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) +
                                 (c.twoSeries ? BarSeries(1, "South", {"3", "5", "7"}) : "") +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
        std::string part = ChartPart(plot);
        part.replace(part.find("<c:chart>") + 9, 0, c.inChart);
        Doc doc;
        IQVChart* chart = ImportPart(part, doc);
        ASSERT_TRUE(chart);
        EXPECT_EQ(TitleOf(chart), c.title);
        chart->Release();
    }
}

// A chart in the line keeps its size when its line places it: moving it there set its extent
// from the layer's 0.1 mm taken as points (4 inches became 1016 points), so the chart laid
// itself out three and a half times larger and printed its text that much smaller.
TEST_F(DocxChart, AChartPlacedInTheLineKeepsItsSize)
{
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                             BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    Doc doc;
    IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
    ASSERT_TRUE(chart);
    // The line stands below the top margin and right of "Before": the chart is moved there.
    EXPECT_NE(JoinedTexts(PageTexts(*doc, 0)).find("Sales"), std::string::npos);
    float width = 0, height = 0;
    chart->GetWidth(TWIPS, &width);
    chart->GetHeight(TWIPS, &height);
    EXPECT_NEAR(width, 288, 1);
    EXPECT_NEAR(height, 216, 1);
    chart->Release();
}

// The axes' attributes inherit the plot area's: Word writes a plot area without an outline
// (`a:ln` of no fill), and its axes printed without their lines. An axis whose part gives a line
// of its own keeps that.
TEST_F(DocxChart, APlotAreaWithoutOutlineKeepsItsAxisLines)
{
    const struct {
        const char* plotArea;  // the plot area's spPr
        const char* valueAxis; // the value axis's spPr
        LONG plot, values, categories;
    } cases[] = {
        {"<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>", "", 0, 1, 1},
        {"<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>", "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>", 0, 0, 1},
        {"", "", 0, 1, 1}, // nothing given: DrawingML's plot area of no line, the axes keep theirs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plotArea) + " / " + c.valueAxis);
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                 BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:majorGridlines/>" +
                                 c.valueAxis + "<c:crossAx val=\"1\"/></c:valAx>" + c.plotArea;
        Doc doc;
        IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc);
        ASSERT_TRUE(chart);
        // The line's on flag as drawn: through the parents.
        auto lineOn = [](IUnknown* part) {
            Held<IQVAttrSupport> support;
            Held<IUnknown> unknown;
            Held<IAttributeSet> set;
            LONG_PTR v = -1;
            if (part && SUCCEEDED(part->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(support.put()))) &&
                SUCCEEDED(support->GetAttributtes(unknown.put())) &&
                SUCCEEDED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(set.put()))))
                set->GetAttribute2(508, &v); // the line's on flag
            return v;
        };
        Held<IQVPlotArea> area;
        Held<IQVChartAxis> values, categories;
        ASSERT_EQ(chart->get_PlotArea(area.put()), S_OK);
        ASSERT_EQ(chart->get_ValueAxis(values.put()), S_OK);
        ASSERT_EQ(chart->get_CategoryAxis(categories.put()), S_OK);
        EXPECT_EQ(lineOn(area.p), c.plot);
        EXPECT_EQ(lineOn(values.p), c.values);
        EXPECT_EQ(lineOn(categories.p), c.categories);
        chart->Release();
    }
}

// The chart prints the frame its part gives and no other: an object in a document is framed by
// its drawing style, and the chart's graphic frame, which has no outline, printed a black
// hairline over the chart area's light grey one.
TEST_F(DocxChart, AChartPrintsOnlyTheFrameItsPartGives)
{
    const std::string none = "<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>";
    const std::string axes = "<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>" + none;
    std::string bars = BarSeries(0, "North", {"2.5", "4", "10"});
    bars.insert(bars.find("</c:tx>") + 7, "<c:spPr><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr>");
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + bars +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + axes +
                             "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" + axes +
                             "<c:crossAx val=\"1\"/></c:valAx>" + none;
    const std::string grey = "<c:spPr><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill><a:ln w=\"9525\"><a:solidFill>"
                             "<a:srgbClr val=\"D9D9D9\"/></a:solidFill></a:ln></c:spPr>";
    const struct {
        const char* area;   // the chart space's spPr
        const char* legend; // the legend's spPr
        const char* pens;   // the colours of the pens the page draws with
    } cases[] = {
        {grey.c_str(), "", "D9D9D9 "},
        {"<c:spPr><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr>", "", ""},
        // A legend frames itself only with a line of its own.
        {grey.c_str(), "<c:spPr><a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>", "D9D9D9 FF0000 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " " + c.legend);
        std::string part = ChartPart(plot);
        part.insert(part.find("</c:chartSpace>"), c.area);
        part.insert(part.find("</c:legend>"), c.legend);
        Doc doc;
        IQVChart* chart = ImportPart(part, doc);
        ASSERT_TRUE(chart);
        chart->Release();
        std::string pens;
        for (DWORD colour : PenRecords(PageRecords(*doc, 0))) {
            char b[16];
            std::snprintf(b, sizeof b, "%02X%02X%02X ", unsigned(colour & 0xFF), unsigned(colour >> 8 & 0xFF),
                          unsigned(colour >> 16 & 0xFF));
            pens += b;
        }
        EXPECT_EQ(pens, c.pens);
    }
}

// A chart area and a plot area filled with a picture of the chart part (stretched, or tiled)
// show it: the chart's formatting had no part to resolve the picture in and no image pool, so
// both printed white.
TEST_F(DocxChart, PictureFillsOfTheChartPartShowTheirPicture)
{
    // A 2 x 2 PNG.
    const std::string png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
                          "\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8"
                          "\xcf\xc0\x00\x44\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e"
                          "\x44\xae\x42\x60\x82",
                          73);
    for (const auto& [how, type] : {std::pair{"<a:stretch><a:fillRect/></a:stretch>", 3L}, std::pair{"<a:tile/>", 2L}}) {
        SCOPED_TRACE(how);
        const std::string fill = std::string("<c:spPr><a:blipFill><a:blip r:embed=\"@PIC@\"/>") + how + "</a:blipFill></c:spPr>";
        const std::string plot = "<c:barChart><c:barDir val=\"col\"/>" + BarSeries(0, "North", {"1", "2", "3"}) +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>" +
                                 fill;
        std::string part = ChartPart(plot);
        part.insert(part.find("</c:chartSpace>"), fill);
        Doc doc;
        IQVChart* chart = ImportPart(part, doc, nullptr, "", png);
        ASSERT_TRUE(chart);
        Held<IChartArea> area;
        chart->get_ChartArea(area.put());
        Held<IQVPlotArea> plotArea;
        chart->get_PlotArea(plotArea.put());
        chart->Release();
        std::string fills;
        for (IUnknown* u : {static_cast<IUnknown*>(area.p), static_cast<IUnknown*>(plotArea.p)})
            fills += "type " + std::to_string(PartAttribute(u, 384)) + " picture " +
                     (PartAttribute(u, 390) > 0 ? "yes" : "no") + "\n";
        const std::string want = "type " + std::to_string(type) + " picture yes\n";
        EXPECT_EQ(fills, want + want);
    }
}
