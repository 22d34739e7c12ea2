// Charts of a DOCX: chart parts read into the chart server's charts and charts written into chart
// parts, through the word processor's bridge and the drawing import.
#include "apps/qvwrite/docx/tests/DocxChartTestSupport.h"

using namespace docxcharttest;

// Imports one document whose chart part holds a stacked bar chart and reads the result back
// through the chart's own interfaces: type and subtype, title, series cells, then gridlines and
// tick marks. Cells(series, 0) gives the series name and Cells(series, 1) its values. The import
// runs under a decimal comma locale where the system has one.
TEST_F(DocxChart, ImportedStackedBarKeepsTypeTitleSeriesAndPlacesTheObjectInTheLine)
{
    // An empty Doc; ImportPart fills it, so doc.get() is read only after that call.
    Doc doc;
    // The values are chosen for the number reader: "2.5" would break under a decimal comma, "1e1"
    // must be read as an exponent and come back as 10, and the empty second point of South must
    // stay an empty cell, so that 7 keeps its third place.
    const std::string plot = "<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"stacked\"/>" +
                             BarSeries(0, "North", {"2.5", "4", "1e1"}) + BarSeries(1, "South", {"3", "", "7"}) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:majorTickMark val=\"out\"/>"
                             "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>"
                             "<c:majorGridlines/><c:majorTickMark val=\"none\"/><c:crossAx val=\"1\"/></c:valAx>";
    // Numbers are read with a point whatever the user's locale.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // setlocale returns null and changes nothing when de_DE.UTF-8 is not installed. The test then
    // runs in the present locale, and the flag tells a failed value check which of the two it was.
    // The former name was copied into a string first because a later setlocale call may overwrite
    // the buffer it returns.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    size_t anchors = 0;
    IQVChart* chart = ImportPart(ChartPart(plot, "Sales"), doc, &anchors);
    // The locale belongs to the whole process, so it is put back before the first ASSERT can leave
    // the test and pass the comma on to the tests that follow.
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_TRUE(chart);
    EXPECT_EQ(anchors, 1u);
    // Position 0 means that the text starts with "Before": the chart has put no characters ahead
    // of it.
    EXPECT_EQ(MainText(doc.get()).find(u"Before"), 0u);
    EXPECT_NE(MainText(doc.get()).find(u"After"), std::u16string::npos);
    // Starting at -1 keeps a getter that fails without writing from passing as a real type.
    qvChartType type = -1;
    qvChartSubType subtype = -1;
    chart->get_ChartType(&type);
    chart->get_ChartSubType(&subtype);
    EXPECT_EQ(type, qvBar);
    EXPECT_EQ(subtype, qvStacked);
    EXPECT_EQ(TitleOf(chart), u"Sales");
    // This must be an ASSERT, because the two SeriesOf calls below ask for series 0 and 1.
    ASSERT_GE(SeriesCount(chart), 2);
    Held<IQVChartSeries> north, south;
    north.p = SeriesOf(chart, 0);
    south.p = SeriesOf(chart, 1);
    EXPECT_EQ(Cells(north.p, 0), std::vector<std::u16string>({u"North"}));
    EXPECT_EQ(Cells(north.p, 1), std::vector<std::u16string>({u"2.5", u"4", u"10"})) << "decimal comma locale: " << comma;
    EXPECT_EQ(Cells(south.p, 1), std::vector<std::u16string>({u"3", u"", u"7"}));
    Held<IQVChartAxis> values, categories;
    chart->get_ValueAxis(values.put());
    chart->get_CategoryAxis(categories.put());
    LONG grid = -1, tick = 0;
    values->get_HasMajorGridlines(&grid);
    EXPECT_EQ(grid, 1);
    // No marks but labels (tickLblPos absent: next to the axis): inside marks, so the labels show.
    values->get_MajorTickMarks(&tick);
    EXPECT_EQ(tick, QVTickMarkInside);
    // The category axis has no majorGridlines element in the part, and absence means none. Reusing
    // the variable, which holds 1 from the value axis, also shows that the getter writes 0 rather
    // than leaving it alone.
    categories->get_HasMajorGridlines(&grid);
    EXPECT_EQ(grid, 0);
    categories->get_MajorTickMarks(&tick);
    EXPECT_EQ(tick, QVTickMarkOutside);
    // Reading a chart must not count as an edit, or a freshly opened document would report unsaved
    // changes.
    EXPECT_TRUE(IsClean(chart));
    // This pointer is a plain one, not a Held, so the reference that ImportPart handed over is
    // given back by hand.
    chart->Release();
}

// The main job: the program prints the document with its chart (the servers registered as an
// installer would). The PDF holds the body's text; the chart is drawn between (its plot area's
// grey fills a good part of the chart's 4 x 3 inches).
TEST_F(DocxChart, PrintedDocumentShowsTheChart)
{
    // The printing tests run the built program as a separate process, so this one covers start-up,
    // import, layout and the PDF output together.
    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    if (!std::filesystem::exists(program) || !std::filesystem::exists("/usr/bin/pdftotext") ||
        !std::filesystem::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "qvwrite, /usr/bin/pdftotext or /usr/bin/pdftoppm is missing";
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                             BarSeries(0, "North", {"2.5", "4", "10"}) + BarSeries(1, "South", {"3", "5", "7"}) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    ChartPackage(dir / "print.docx", ChartPart(plot, "Sales"));
    // XDG_RUNTIME_DIR has to be a directory that its owner alone can enter. owner_all is mode
    // 0700, which sets exactly that whatever the umask gave when the directory was made.
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    // The program runs inside the test's directory, so the bare file name resolves there. Its
    // configuration comes from s_dir, which the fixture's tests share, while data and runtime
    // files stay in this test's own directory. The string ends in a space because the command is
    // appended to it, and the variables apply to that command alone.
    const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + s_dir.string() + "' XDG_CONFIG_HOME='" +
                            s_dir.string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_RUNTIME_DIR='" +
                            (dir / "run").string() + "' ";
    ASSERT_EQ(std::system((env + "'" + program + "' /p print.docx >/dev/null 2>&1").c_str()), 0);
    // The printed file takes the whole document name with .pdf added, so print.docx gives
    // print.docx.pdf.
    const std::filesystem::path pdf = dir / "print.docx.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    ASSERT_EQ(std::system(("/usr/bin/pdftotext '" + pdf.string() + "' '" + (dir / "print.txt").string() + "'").c_str()), 0);
    std::ifstream in(dir / "print.txt");
    std::stringstream text;
    text << in.rdbuf();
    for (const char* word : {"Before", "After"})
        EXPECT_NE(text.str().find(word), std::string::npos) << word << " in:\n" << text.str();
    // The first page in grey at 30 dpi: a binary PGM.
    ASSERT_EQ(std::system(("/usr/bin/pdftoppm -gray -r 30 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" +
                           (dir / "page").string() + "'").c_str()),
              0);
    // With -singlefile pdftoppm adds no page number to the name, so the result is page.pgm.
    std::ifstream pgm(dir / "page.pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    pgm >> magic >> width >> height >> maxval;
    // Exactly one whitespace byte stands between maxval and the raster. Left in the stream, it
    // would be taken as the first pixel and shift all the others by one.
    pgm.get();
    // If the file could not be opened, magic is still empty and the test stops here, before the
    // sizes are used.
    ASSERT_EQ(magic, "P5");
    std::vector<char> pixels(size_t(width) * size_t(height));
    pgm.read(pixels.data(), std::streamsize(pixels.size()));
    // The bars in the theme's accents (a plot area of no fill of its own is not filled).
    size_t bars = 0;
    // The Office accents 4472C4 and ED7D31 come to about 110 and 150 in grey, so 90 to 165 takes
    // both and leaves out white paper and black text. The cast matters where char is signed: 150
    // would otherwise read as -106 and not be counted.
    for (char p : pixels)
        if (const int v = static_cast<unsigned char>(p); v >= 90 && v <= 165)
            ++bars;
    // At 30 dpi the 4 x 3 inch chart covers 120 x 90 = 10800 pixels, so 300 is under 3% of it: far
    // more than the grey edges of a few letters, yet well below what real bars fill.
    EXPECT_GT(bars, 300u) << "no bars drawn";
}

// LibreOffice writes charts of a text document as chart parts: each comes back with its type,
// title and series, and the printed words are LibreOffice's own PDF's less the charts' texts.
TEST_F(DocxChart, LibreOfficeChartsComeBackAndPrint)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before soffice opens it.
    std::ofstream(dir / "charts.fodt") << FlatOdtWithCharts({"bar", "circle", "line"});
    // A profile of its own keeps this run apart from a LibreOffice the user may have open, which
    // would otherwise take over the request or hold the profile's lock. Both conversions in this
    // test use the same one.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    // timeout ends a hanging conversion after 180 seconds with a non-zero status, which fails the
    // assertion below instead of blocking the test run.
    const std::string convert = "cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless " +
                                profile + " --convert-to 'docx:MS Word 2007 XML' --outdir . charts.fodt >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(dir / "charts.docx"));
    {
        Doc doc(new CWDocument);
        DocxImporter importer(doc.get(), (dir / "charts.docx").u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        ASSERT_EQ(importer.ChartsForTesting().size(), 3u);
        // The "bar" class of an OpenDocument chart stands upright unless told otherwise, so it
        // arrives as qvColumn and not as qvBar. The order is that of the charts in the source
        // document.
        const struct {
            qvChartType type;
            const char16_t* title;
        } want[] = {{qvColumn, u"Sales bar"}, {qvPie, u"Sales circle"}, {qvLine, u"Sales line"}};
        for (size_t i = 0; i < 3; ++i) {
            Held<IQVChart> chart;
            // The importer lists the anchors it placed; DocxChartOf goes from such an anchor to
            // the chart object behind it. Held takes over the returned reference, so leaving
            // through the ASSERT below also releases it.
            chart.p = ooxml::DocxChartOf(*doc, importer.ChartsForTesting()[i]);
            ASSERT_TRUE(chart.p);
            qvChartType type = -1;
            chart->get_ChartType(&type);
            EXPECT_EQ(type, want[i].type) << i;
            EXPECT_EQ(TitleOf(chart.p), want[i].title);
            ASSERT_GE(SeriesCount(chart.p), 1);
            Held<IQVChartSeries> first;
            first.p = SeriesOf(chart.p, 0);
            EXPECT_EQ(Cells(first.p, 0), std::vector<std::u16string>({u"North"})) << i;
            EXPECT_EQ(Cells(first.p, 1), std::vector<std::u16string>({u"2.5", u"4", u"10"})) << i;
        }
    }
    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    // A plain return, not a skip: the import half has already been checked, and its result should
    // count as a pass where the printing tools are missing.
    if (!std::filesystem::exists(program) || !std::filesystem::exists("/usr/bin/pdftotext"))
        return;
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + s_dir.string() + "' XDG_CONFIG_HOME='" +
                            s_dir.string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_RUNTIME_DIR='" +
                            (dir / "run").string() + "' ";
    ASSERT_EQ(std::system((env + "'" + program + "' /p charts.docx >/dev/null 2>&1").c_str()), 0);
    std::filesystem::create_directories(dir / "lo");
    // LibreOffice prints the same charts.docx that the program printed. Its output goes to a
    // directory of its own as lo/charts.pdf, apart from the program's charts.docx.pdf.
    ASSERT_EQ(std::system(("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless " + profile +
                           " --convert-to pdf --outdir lo charts.docx >/dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("/usr/bin/pdftotext '" + (dir / "charts.docx.pdf").string() + "' '" +
                           (dir / "ours.txt").string() + "' && /usr/bin/pdftotext '" + (dir / "lo/charts.pdf").string() +
                           "' '" + (dir / "lo.txt").string() + "'")
                              .c_str()),
              0);
    // The charts' texts (titles, legends, axes) are words in both prints: the paragraphs' words
    // come in LibreOffice's order between them, and every word of LibreOffice's charts is ours too.
    const std::set<std::string> chartWords = {"Sales", "bar", "circle", "line", "North", "South", "Q1", "Q2", "Q3"};
    // Tells whether a word is a plain number: digits, then at most one point or comma with digits
    // after it. "12" and "2.5" pass; "3." fails because it ends in no digit, ".5" because it
    // starts with none, and "-3" on its sign. Testing digits > 0 first also keeps back() from
    // being called on an empty word.
    auto axisNumber = [](const std::string& w) {
        size_t digits = 0, i = 0;
        for (; i < w.size() && std::isdigit(static_cast<unsigned char>(w[i])); ++i, ++digits) {}
        if (i < w.size() && (w[i] == '.' || w[i] == ','))
            for (++i; i < w.size() && std::isdigit(static_cast<unsigned char>(w[i])); ++i) {}
        return digits > 0 && i == w.size() && std::isdigit(static_cast<unsigned char>(w.back()));
    };
    std::vector<std::string> ours, theirs;
    std::set<std::string> ourChartWords, theirChartWords;
    // Sorts one print's words into two piles. Chart words go into a set, because the two programs
    // may draw legend, title and axis labels in a different order or number. Numbers are dropped,
    // since each program picks its own axis steps. What remains is the paragraphs' text, kept in
    // order as a list so that a lost, doubled or moved word shows up.
    auto split = [&](const std::vector<std::string>& words, std::vector<std::string>& text, std::set<std::string>& chart) {
        for (const std::string& w : words)
            if (chartWords.count(w))
                chart.insert(w);
            else if (!axisNumber(w))
                text.push_back(w);
    };
    split(Words(ReadText(dir / "ours.txt")), ours, ourChartWords);
    split(Words(ReadText(dir / "lo.txt")), theirs, theirChartWords);
    // Comparing sets requires the same chart words in both prints, but not how often or where each
    // one appears.
    EXPECT_EQ(ourChartWords, theirChartWords);
    EXPECT_EQ(ours, theirs) << ReadText(dir / "ours.txt") << "\n---\n" << ReadText(dir / "lo.txt");
}

// Chart parts openpyxl writes (literal data) in python-docx's document: a stacked bar chart, an
// exploded pie and a line chart come back with their types and subtypes. The line chart asks for
// markers (marker 1) but gives every series the symbol none, so it draws its lines alone.
TEST_F(DocxChart, OpenpyxlChartPartsInPythonDocxDocument)
{
    // Importing both modules in a throwaway interpreter is the probe: it fails if either of them
    // is missing, and the test is then skipped.
    if (std::system("/usr/bin/python3 -c 'import docx, openpyxl' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-docx or python3-openpyxl is not installed";
    const std::string script = std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/make_chart_docx.py";
    // The script gets the test's directory as its argument and leaves chart_peer.docx there, which
    // the importer opens next.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.string() + "'").c_str()), 0);
    Doc doc(new CWDocument);
    DocxImporter importer(doc.get(), (dir / "chart_peer.docx").u16string());
    ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    ASSERT_EQ(importer.ChartsForTesting().size(), 3u);
    // One row for each chart, in document order. For the pie, subtype 1 is the exploded form; for
    // the line chart, 0 is the form without markers.
    const struct {
        qvChartType type;
        qvChartSubType subtype;
        const char16_t* title;
    } want[] = {{qvBar, qvStacked, u"Stacked"}, {qvPie, 1, u"Pie"}, {qvLine, 0, u"Lines"}};
    for (size_t i = 0; i < 3; ++i) {
        Held<IQVChart> chart;
        chart.p = ooxml::DocxChartOf(*doc, importer.ChartsForTesting()[i]);
        ASSERT_TRUE(chart.p);
        qvChartType type = -1;
        qvChartSubType subtype = -1;
        chart->get_ChartType(&type);
        chart->get_ChartSubType(&subtype);
        EXPECT_EQ(type, want[i].type) << i;
        EXPECT_EQ(subtype, want[i].subtype) << i;
        EXPECT_EQ(TitleOf(chart.p), want[i].title);
        // Both series must survive in the pie as well, although a pie shows only its first one.
        // The second series is then checked because a reader that stopped after the first would
        // lose it.
        ASSERT_EQ(SeriesCount(chart.p), 2) << i;
        Held<IQVChartSeries> south;
        south.p = SeriesOf(chart.p, 1);
        EXPECT_EQ(Cells(south.p, 0), std::vector<std::u16string>({u"South"})) << i;
        EXPECT_EQ(Cells(south.p, 1), std::vector<std::u16string>({u"3", u"5", u"7"})) << i;
    }
    const std::u16string text = MainText(doc.get());
    // The text around the charts is looked up too, since a chart that is placed wrongly could
    // swallow the paragraph after it.
    for (const char16_t* words : {u"Charts written by openpyxl follow.", u"After chart 1.", u"After chart 3."})
        EXPECT_NE(text.find(words), std::u16string::npos) << qvwin::ToUtf8(words);
}

// Every type and subtype the bridge writes: the element and settings in the part, and the same
// type and subtype read back; the part validates and the chart reports no unsaved changes.
TEST_F(DocxChart, TypesWriteTheirElementsAndReadBack)
{
    const struct {
        qvChartType type;
        qvChartSubType subtype;
        std::vector<std::string> expected;
        qvChartSubType readBack = -1; // the subtype read back, where it differs
    } cases[] = {
        {qvColumn, 0, {"<c:barChart>", "<c:barDir val=\"col\"/>", "<c:grouping val=\"clustered\"/>", "<c:catAx>", "<c:valAx>"}},
        {qvBar, 1, {"<c:barChart>", "<c:barDir val=\"bar\"/>", "<c:grouping val=\"stacked\"/>"}},
        {qvColumn, 2, {"<c:grouping val=\"percentStacked\"/>"}},
        {qvColumn, 4, {"<c:bar3DChart>", "<c:grouping val=\"stacked\"/>", "<c:shape val=\"box\"/>"}},
        {qvColumn, 7, {"<c:bar3DChart>", "<c:shape val=\"cylinder\"/>"}},
        {qvLine, 4, {"<c:lineChart>", "<c:grouping val=\"stacked\"/>", "<c:marker val=\"1\"/>"}},
        {qvPie, 1, {"<c:pieChart>", "<c:varyColors val=\"1\"/>", "<c:explosion val=\"25\"/>", "<c:firstSliceAng val=\"0\"/>"}},
        {qvArea, 2, {"<c:areaChart>", "<c:grouping val=\"percentStacked\"/>"}},
        {qvScatter, 2, {"<c:scatterChart>", "<c:scatterStyle val=\"lineMarker\"/>", "<c:xVal>", "<c:yVal>"}},
        {qvScatter, 1, {"<c:scatterStyle val=\"line\"/>"}},
        {qvDoughnut, 0, {"<c:doughnutChart>", "<c:holeSize val=\"50\"/>"}},
        {qvBubble, 0, {"<c:bubbleChart>", "<c:bubbleSize>"}},
    };
    // Each round writes a new chart into an empty chart space, checks the XML, and reads that XML
    // into a second chart. Nothing but the text passes between the two, so what the second chart
    // knows must have been written.
    for (const auto& c : cases) {
        // Names the failing case in gtest's output as type/subtype, since the checks below are the
        // same for all rows.
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.subtype));
        Held<IQVChart> chart;
        chart.p = NewChart();
        ASSERT_TRUE(chart.p);
        // The data is random, so the checks below look at elements, counts, type and title, never
        // at cell values.
        ASSERT_EQ(chart->GenerateRandomDataSet(4, 3), S_OK);
        chart->ChangeType(c.type, c.subtype);
        Held<IQVChartTitle> title;
        chart->get_ChartTitle(title.put());
        // put_Text takes the string as an input argument, and by COM's rule the caller still owns
        // it, hence the SysFreeString after the call.
        BSTR text = SysAllocString(u"Random");
        title->put_Text(text);
        SysFreeString(text);
        ChartXml out;
        {
            ooxml::CWOOXMLChart bridge(out.space, out.io);
            ASSERT_TRUE(bridge.export_chart(chart.p));
        }
        // The chart was filled, retyped and titled just before, and is expected to report no
        // unsaved changes once it has been written.
        EXPECT_TRUE(IsClean(chart.p));
        const std::string xml = out.Text();
        for (const std::string& e : c.expected)
            EXPECT_NE(xml.find(e), std::string::npos) << e << " in " << xml;
        // The chart space started without a style, so the bridge supplies style 2. A style that is
        // already there wins, as the next test shows.
        EXPECT_NE(xml.find("<c:style val=\"2\"/>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<a:t>Random</a:t>"), std::string::npos) << xml;
        // The helper returns the validator's complaints as text, so an empty string means that the
        // part is valid, and a failure prints the reasons.
        EXPECT_EQ(ChartSchemaFailures(xml, dir), "");
        // Pies and doughnuts have no axes in the chart schema, so an axis left over from the
        // common writing path would be an error.
        if (c.type == qvPie || c.type == qvDoughnut) {
            EXPECT_EQ(xml.find("<c:catAx>"), std::string::npos) << "no axes";
        }
        // Parsing the written text anew; space is null if that fails, hence the ASSERT before the
        // bridge gets it.
        ChartXml in(xml);
        ASSERT_TRUE(in.space);
        Held<IQVChart> back;
        back.p = NewChart();
        ooxml::CWOOXMLChart reader(in.space, in.io);
        EXPECT_TRUE(reader.LoadChart(back.p));
        qvChartType type = -1;
        qvChartSubType subtype = -1;
        back->get_ChartType(&type);
        back->get_ChartSubType(&subtype);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(subtype, c.readBack >= 0 ? c.readBack : c.subtype);
        // Compared with the source chart rather than a fixed number, because how many series the
        // random data set yields is the chart server's affair.
        EXPECT_EQ(SeriesCount(back.p), SeriesCount(chart.p));
        EXPECT_EQ(TitleOf(back.p), u"Random");
        EXPECT_TRUE(IsClean(back.p));
    }
}

// Puts style 7 into the chart space before the export and expects it to come out alone, without
// the default style 2 that the bridge writes into an empty space. The last check passes a null
// chart, which export_chart must refuse by returning false.
TEST_F(DocxChart, AStyleGivenIsKeptAndOtherTypesWriteNothing)
{
    Held<IQVChart> chart;
    chart.p = NewChart();
    ASSERT_EQ(chart->GenerateRandomDataSet(2, 2), S_OK);
    chart->ChangeType(qvColumn, 0);
    ChartXml out;
    // This has to come before export_chart, which looks at the space to decide whether a style is
    // still needed.
    out.space->new_style()->set_val(xmlbind::opt_u32(7));
    ooxml::CWOOXMLChart bridge(out.space, out.io);
    ASSERT_TRUE(bridge.export_chart(chart.p));
    const std::string xml = out.Text();
    EXPECT_NE(xml.find("<c:style val=\"7\"/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<c:style val=\"2\"/>"), std::string::npos) << xml;
    EXPECT_FALSE(bridge.export_chart(nullptr));
}

// Fills and lines of the chart's parts come in from their spPr and go out again: series, plot
// area and chart area keep their colours (0x00BBGGRR) and line widths through a second pass, and
// the written part validates.
TEST_F(DocxChart, ColoursAndLinesComeInAndGoOut)
{
    // The shape properties go in just ahead of c:cat, since the schema wants a series' spPr after
    // its name and before its categories and values. Each series gets colours of its own, so a
    // mix-up between the two, or between fill and line, cannot pass.
    std::string red = BarSeries(0, "North", {"2.5", "4", "10"}), blue = BarSeries(1, "South", {"3", "5", "7"});
    red.insert(red.find("<c:cat>"), SolidLine("FF0000", "00FF00", 25400));
    blue.insert(blue.find("<c:cat>"), SolidLine("0000FF", "000000", 12700));
    // Where a SolidLine stands decides what it formats: inside a series, inside catAx, or, as the
    // last one here, directly in the plot area after its axes.
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + red + blue +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/>" +
                             SolidLine("FFFFFF", "808080", 19050) + "</c:catAx>" +
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>" +
                             SolidLine("FFFF00", "000000", 12700);
    std::string part = ChartPart(plot, "Sales", "");
    // Placed just before the closing tag, this block is a child of chartSpace itself and so
    // formats the chart area.
    part.insert(part.find("</c:chartSpace>"), SolidLine("C0C0C0", "000080", 12700));

    // What one part of the chart should hold. Colours have their bytes the other way round from
    // the file's RRGGBB: red FF0000 becomes 0x0000FF, and the navy 000080 becomes 0x800000. Widths
    // are in points at 12700 EMU each, so 25400 gives 2.0 and 19050 gives 1.5. A fill of -1 means
    // that the fill is not checked.
    struct Expect {
        const char* what;
        LONG fill, line;
        double width; // points
    };
    // Run on the chart as first read and again on the one read from the written part, with pass
    // naming the round. An ASSERT in here leaves only the lambda, so the test itself goes on after
    // a failure.
    auto check = [](IQVChart* chart, const std::string& pass) {
        SCOPED_TRACE(pass);
        Held<IQVChartSeries> north, south;
        north.p = SeriesOf(chart, 0);
        south.p = SeriesOf(chart, 1);
        Held<IQVPlotArea> plotArea;
        chart->get_PlotArea(plotArea.put());
        Held<IChartArea> chartArea;
        chart->get_ChartArea(chartArea.put());
        Held<IQVChartAxis> axis;
        chart->get_CategoryAxis(axis.put());
        // The table borrows its pointers; the Held objects above own them and live until the
        // lambda ends. IUnknown is the one type that series, areas and axes have in common, and
        // PartAttribute works from it.
        const std::pair<IUnknown*, Expect> parts[] = {
            {north.p, {"north", 0x0000FF, 0x00FF00, 2.0}},
            {south.p, {"south", 0xFF0000, 0x000000, 1.0}},
            {plotArea.p, {"plot area", 0x00FFFF, 0x000000, 1.0}},
            {chartArea.p, {"chart area", 0xC0C0C0, 0x800000, 1.0}},
            {axis.p, {"category axis", -1, 0x808080, 1.5}},
        };
        for (const auto& [unknown, e] : parts) {
            SCOPED_TRACE(e.what);
            ASSERT_TRUE(unknown);
            if (e.fill >= 0) {
                // Attribute 385 is read as the fill colour, 448 as the line colour and 459 as the
                // line width, for series, areas and axis alike.
                EXPECT_TRUE(SameColour(PartAttribute(unknown, 385), e.fill)) << std::hex << PartAttribute(unknown, 385);
            }
            EXPECT_TRUE(SameColour(PartAttribute(unknown, 448), e.line)) << std::hex << PartAttribute(unknown, 448);
            // Line widths are held as the bits of a float in points.
            EXPECT_FLOAT_EQ(std::bit_cast<float>(std::int32_t(PartAttribute(unknown, 459))), float(e.width));
        }
    };

    ChartXml in(part);
    ASSERT_TRUE(in.space);
    Held<IQVChart> chart;
    chart.p = NewChart();
    {
        ooxml::CWOOXMLChart bridge(in.space, in.io);
        ASSERT_TRUE(bridge.LoadChart(chart.p));
    }
    check(chart.p, "read");
    // Setting colours and widths during a load must not mark the chart as changed either.
    EXPECT_TRUE(IsClean(chart.p));

    ChartXml out;
    {
        ooxml::CWOOXMLChart bridge(out.space, out.io);
        ASSERT_TRUE(bridge.export_chart(chart.p));
    }
    const std::string xml = out.Text();
    EXPECT_NE(xml.find("<c:spPr>"), std::string::npos) << xml;
    EXPECT_EQ(ChartSchemaFailures(xml, dir), "");
    // The second chart is filled from the written text alone, so a colour or width that the export
    // drops or changes fails in the second check although the first one passed.
    ChartXml again(xml);
    ASSERT_TRUE(again.space);
    Held<IQVChart> back;
    back.p = NewChart();
    {
        ooxml::CWOOXMLChart bridge(again.space, again.io);
        ASSERT_TRUE(bridge.LoadChart(back.p));
    }
    check(back.p, "written and read again");

    // Without the host's scope no formatting passes, the rest does.
    ChartXml plain(part);
    // The null scope in the block below takes formatting away but must not make LoadChart fail:
    // the type and series still come in.
    Held<IQVChart> bare;
    bare.p = NewChart();
    {
        ooxml::CWOOXMLChart bridge(plain.space, nullptr);
        ASSERT_TRUE(bridge.LoadChart(bare.p));
    }
    Held<IQVChartSeries> first;
    first.p = SeriesOf(bare.p, 0);
    // The file makes North red, so any other colour shows that its spPr was not applied. The mask
    // drops the top byte and leaves the three colour bytes to compare.
    EXPECT_NE(PartAttribute(first.p, 385) & 0xFFFFFF, 0x0000FF);
}

// Scheme colours of a chart part (as charts other programs write give every colour) take the
// document theme's colours, the Office theme's without one: the chart area filled with bg1 is
// white (not black), the series take their accents, tx1 at 15% is a light grey line.
TEST_F(DocxChart, SchemeColoursTakeTheDocumentTheme)
{
    // Both series use the same text colour for their line and differ only in the accent that fills
    // them, so each accent is checked separately.
    std::string north = BarSeries(0, "North", {"2", "4", "6"}), south = BarSeries(1, "South", {"3", "5", "7"});
    north.insert(north.find("<c:cat>"), SchemeFill("accent1", "tx1"));
    south.insert(south.find("<c:cat>"), SchemeFill("accent2", "tx1"));
    std::string part = ChartPart("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + north + south +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>");
    part.insert(part.find("</c:chartSpace>"), SchemeFill("bg1", "tx1"));
    // The expected line matches a colour that keeps 15% of its lightness and gains 85%. Black
    // gives 0.85 x 255 = 217, or D9 in each channel. The dark 102030 has lightness 32/255 = 0.125,
    // which becomes 0.019 + 0.85 = 0.869; with hue and saturation kept, that is CDDEEE, held as
    // 0xEEDECD. A grey result in the second row would mean that the hue was lost.
    struct Case {
        const char* what;
        std::string theme;
        LONG background, accent1, accent2, line; // 0x00BBGGRR
    } cases[] = {
        {"no theme part", "", 0xFFFFFF, 0xC47244, 0x317DED, 0xD9D9D9},
        {"the document's theme", ThemePart({"102030", "F0F0E0", "44546A", "E7E6E6", "0000C0", "00A000"}), 0xE0F0F0,
         0xC00000, 0x00A000, 0xEEDECD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc doc;
        Held<IQVChart> chart;
        // An empty theme string stands for a package without a theme part, and the null says that
        // this test does not need the anchor count.
        chart.p = ImportPart(part, doc, nullptr, c.theme);
        ASSERT_TRUE(chart.p);
        Held<IQVChartSeries> first, second;
        first.p = SeriesOf(chart.p, 0);
        second.p = SeriesOf(chart.p, 1);
        Held<IChartArea> area;
        // bg1 is a theme slot name and not a colour, so it reaches the chart area only by way of
        // the theme: FFFFFF in the first row, F0F0E0, held as 0xE0F0F0, in the second.
        chart.p->get_ChartArea(area.put());
        EXPECT_TRUE(SameColour(PartAttribute(area.p, 385), c.background)) << std::hex << PartAttribute(area.p, 385);
        EXPECT_TRUE(SameColour(PartAttribute(area.p, 448), c.line)) << std::hex << PartAttribute(area.p, 448);
        EXPECT_TRUE(SameColour(PartAttribute(first.p, 385), c.accent1)) << std::hex << PartAttribute(first.p, 385);
        EXPECT_TRUE(SameColour(PartAttribute(second.p, 385), c.accent2)) << std::hex << PartAttribute(second.p, 385);
    }
}

// Printed through the program, bars take their series' colours, not the drawing server's default.
TEST_F(DocxChart, PrintedBarsTakeTheirSeriesColours)
{
    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    if (!std::filesystem::exists(program) || !std::filesystem::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "qvwrite or /usr/bin/pdftoppm is missing";
    // Outline and fill share one colour, so a bar has no dark edge that would take pixels away
    // from the count at this low resolution.
    std::string red = BarSeries(0, "North", {"8", "9", "10"}), green = BarSeries(1, "South", {"7", "8", "9"});
    red.insert(red.find("<c:cat>"), SolidLine("FF0000", "FF0000", 12700));
    green.insert(green.find("<c:cat>"), SolidLine("00C000", "00C000", 12700));
    ChartPackage(dir / "colours.docx", ChartPart("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                                                    red + green + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"));
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + s_dir.string() + "' XDG_CONFIG_HOME='" +
                            s_dir.string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_RUNTIME_DIR='" +
                            (dir / "run").string() + "' ";
    ASSERT_EQ(std::system((env + "'" + program + "' /p colours.docx >/dev/null 2>&1").c_str()), 0);
    const std::filesystem::path pdf = dir / "colours.docx.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // Without -gray the page comes out as a colour PPM, whose magic is P6 and which has three
    // bytes for each pixel.
    ASSERT_EQ(std::system(("/usr/bin/pdftoppm -r 30 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" +
                           (dir / "colours").string() + "'").c_str()),
              0);
    std::ifstream ppm(dir / "colours.ppm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    ppm >> magic >> width >> height >> maxval;
    // As with the grey page, the single byte after maxval is skipped; here a shift by one would
    // also turn red values into green or blue ones.
    ppm.get();
    ASSERT_EQ(magic, "P6");
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
    ppm.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
    size_t reds = 0, greens = 0;
    // Steps through whole pixels; the i + 2 bound keeps all three channel reads inside the buffer.
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
        const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        // Each condition adds 0 or 1. Pure red (255,0,0) counts, while an edge pixel half blended
        // with white, about (255,128,128), does not. The green bound is lower because 00C000 has
        // only 192 in its green channel.
        reds += r > 200 && g < 60 && b < 60;
        greens += g > 150 && r < 60 && b < 60;
    }
    EXPECT_GT(reds, 30u);
    EXPECT_GT(greens, 30u);
}

// Damaged or odd data: points past ptCount are dropped, a huge ptCount is capped, a radar chart
// has no type here, a missing relationship or chart part places nothing and the text stays.
TEST_F(DocxChart, OddPartsLoseOnlyWhatTheyCannotCarry)
{
    {
        // Four points are written under a ptCount of 3. "x" is no number and leaves an empty cell,
        // so 3 stays at the third place, and the fourth point, whose index is 3, falls outside the
        // count. The series also has no name and no categories, and must load all the same.
        const std::string plot = "<c:lineChart><c:grouping val=\"standard\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                                 "<c:val>" + Points("numLit", {"1", "x", "3", "4"}, 3) + "</c:val></c:ser>"
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>";
        ChartXml in(ChartPart(plot));
        ASSERT_TRUE(in.space);
        Held<IQVChart> chart;
        chart.p = NewChart();
        ooxml::CWOOXMLChart bridge(in.space, in.io);
        ASSERT_TRUE(bridge.LoadChart(chart.p));
        Held<IQVChartSeries> s;
        s.p = SeriesOf(chart.p, 0);
        EXPECT_EQ(Cells(s.p, 1), std::vector<std::u16string>({u"1", u"", u"3"})) << "idx 3 is past ptCount 3";
    }
    {
        const std::string plot = "<c:radarChart><c:radarStyle val=\"marker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                                 "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:radarChart>";
        ChartXml in(ChartPart(plot));
        ASSERT_TRUE(in.space);
        Held<IQVChart> chart;
        chart.p = NewChart();
        ooxml::CWOOXMLChart bridge(in.space, in.io);
        // LoadChart reports false for a kind it has no type for, and the import below relies on
        // that answer to place no object.
        EXPECT_FALSE(bridge.LoadChart(chart.p));
        Doc doc;
        // Starts at 9 so that the 0 expected below must have been written by the import.
        size_t anchors = 9;
        EXPECT_EQ(ImportPart(ChartPart(plot), doc, &anchors), nullptr);
        EXPECT_EQ(anchors, 0u);
        EXPECT_EQ(MainText(doc.get()).find(u"Before"), 0u);
    }
    {
        // A bridge without a chart space can be constructed, and loading through it must answer
        // false rather than fail in some harder way.
        ooxml::CWOOXMLChart none(nullptr, nullptr);
        Held<IQVChart> chart;
        chart.p = NewChart();
        EXPECT_FALSE(none.LoadChart(chart.p));
    }
    // An empty chart part and one whose XML breaks off are tried, in a package given the
    // relationship id rIdNone. The import as a whole still reports success: losing a chart must
    // not cost the user the text.
    for (const std::string& damaged : {std::string(), std::string("<c:chartSpace xmlns:c=\"") + kC + "\"><c:chart>"}) {
        Doc doc(new CWDocument);
        DocxImporter importer(doc.get(), ChartPackage(dir / "odd.docx", damaged, "rIdNone").u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        EXPECT_TRUE(importer.ChartsForTesting().empty());
        EXPECT_NE(MainText(doc.get()).find(u"After"), std::u16string::npos);
    }
}

// A document's chart saved as .docx: the chart part validates, the package reads back with the
// same chart, python-docx opens it and LibreOffice shows the chart's title and series names.
TEST_F(DocxChart, ExportedChartReadsBackAndOpensInPeers)
{
    const std::string plot = "<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"stacked\"/>" +
                             BarSeries(0, "North", {"2.5", "4", "10"}) + BarSeries(1, "South", {"3", "5", "7"}) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    Doc doc;
    Held<IQVChart> imported;
    imported.p = ImportPart(ChartPart(plot, "Sales"), doc);
    ASSERT_TRUE(imported.p);
    const std::filesystem::path out = dir / "saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    // The exporter lists what it could not write, so an empty list means that the chart was not
    // quietly dropped.
    EXPECT_TRUE(exporter.LeftOut().empty());
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out.u16string());
    pkgzip::Part* part = pkg->part(pkgzip::URI(u"/word/charts/chart1.xml"));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->content_type().str(), u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    // The content is copied into a string here, while the package that owns the part is still
    // open.
    auto bytes = part->stream()->content();
    const std::string xml(bytes.begin(), bytes.end());
    EXPECT_EQ(ChartSchemaFailures(xml, dir), "");
    // The package is let go before the validator, the importer and the other programs open the
    // same file. The part pointer belongs to it and must not be used after this.
    pkg.reset();
    EXPECT_EQ(DocumentSchemaFailures(out, dir), "");
    {
        // A second document, filled from the saved file alone, so nothing can be carried over from
        // the first one.
        Doc again(new CWDocument);
        DocxImporter importer(again.get(), out.u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        ASSERT_EQ(importer.ChartsForTesting().size(), 1u);
        Held<IQVChart> chart;
        chart.p = ooxml::DocxChartOf(*again, importer.ChartsForTesting().front());
        ASSERT_TRUE(chart.p);
        qvChartType type = -1;
        qvChartSubType subtype = -1;
        chart->get_ChartType(&type);
        chart->get_ChartSubType(&subtype);
        EXPECT_EQ(type, qvBar);
        EXPECT_EQ(subtype, qvStacked);
        EXPECT_EQ(TitleOf(chart.p), u"Sales");
        Held<IQVChartSeries> south;
        south.p = SeriesOf(chart.p, 1);
        EXPECT_EQ(Cells(south.p, 0), std::vector<std::u16string>({u"South"}));
        EXPECT_EQ(Cells(south.p, 1), std::vector<std::u16string>({u"3", u"5", u"7"}));
        EXPECT_EQ(MainText(again.get()).find(u"Before"), 0u);
    }
    // The other programs are optional: where one is missing, only its own block is passed over,
    // and the checks above still count.
    if (std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0) {
        const std::string read = Shell("/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
                                       "print([p.text for p in d.paragraphs]); "
                                       "print(len(d.part.rels), [r.reltype.split('/')[-1] for r in d.part.rels.values()])\" '" +
                                       out.string() + "'");
        // Both words belong to one paragraph and the drawing between them adds no characters, so
        // python-docx joins them as 'BeforeAfter'. A chart saved in a paragraph of its own would
        // split them.
        EXPECT_NE(read.find("'BeforeAfter'"), std::string::npos) << read;
        // The script prints the last path segment of each relationship type. With its quotes,
        // 'chart' matches only an entry that is exactly that word.
        EXPECT_NE(read.find("'chart'"), std::string::npos) << read;
    }
    if (std::filesystem::exists("/usr/bin/soffice") && std::filesystem::exists("/usr/bin/pdftotext")) {
        const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
        std::filesystem::create_directories(dir / "lo");
        Shell("cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless " + profile +
              " --convert-to pdf --outdir lo saved.docx");
        // The dash sends the text to standard output, which Shell returns.
        const std::string text = Shell("/usr/bin/pdftotext '" + (dir / "lo/saved.pdf").string() + "' -");
        for (const char* word : {"Before", "After", "Sales", "North", "South", "Q1", "Q3"})
            EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
    }
}

// A floating chart offset from the page or its margins, or aligned within them, keeps its place;
// one offset from its column (or character) stands from the column holding it, one offset from
// its paragraph (or line) from the paragraph's top.
TEST_F(DocxChart, AnchoredChartsFloatWhereThePageSays)
{
    // Paragraphs of one line exactly 1 cm high.
    auto Lines = [](int n) {
        // A w:line of 567 with the rule exact is 567 twentieths of a point, or 1 cm, without
        // spacing before or after. So n paragraphs push the chart down by n x 100 units, whatever
        // font is in use.
        std::string out;
        for (int i = 0; i < n; ++i)
            out += "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"567\" w:lineRule=\"exact\"/></w:pPr>"
                   "<w:r><w:t>a</w:t></w:r></w:p>";
        return out;
    };
    const std::string plot = "<c:pieChart><c:varyColors val=\"1\"/>" + BarSeries(0, "North", {"1", "2", "3"}) +
                             "</c:pieChart>";
    // Positions are in tenths of a millimetre, at 3600 EMU each: the offset 1800000 is 500, 360000
    // is 100, and the margin of 1440 twips, one inch, is 254. From the page the chart thus stands
    // at (500, 100), and from the margins at (754, 354). Rows that give no more than five values
    // take the defaults below.
    const struct {
        const char* h;
        const char* v;
        bool inLine;
        double x0, y0;
        const char* hPlace = "<wp:posOffset>1800000</wp:posOffset>";
        std::string before = "";   // paragraphs ahead of the chart's
        std::string inside = "";   // runs of the chart's paragraph ahead of it
        bool checkY = true;
        bool twoColumns = false;
    } cases[] = {
        {"page", "page", false, 500, 100},
        {"margin", "margin", false, 500 + 254, 100 + 254},
        {"column", "paragraph", false, 500 + 254, 100 + 254},
        {"character", "line", false, 500 + 254, 100 + 254},
        // Two lines of exactly 1 cm ahead: the paragraph's top is 200 lower.
        {"column", "paragraph", false, 500 + 254, 100 + 254 + 200, "<wp:posOffset>1800000</wp:posOffset>",
         Lines(2)},
        // In the second of two columns, a column (732) and the gap (127) from the margin: the
        // last section's columns are balanced, 13 lines each, so the chart's paragraph is the
        // second column's 13th line, 1200 below its top.
        {"column", "paragraph", false, 254 + 859 + 500, 254 + 1200 + 100, "<wp:posOffset>1800000</wp:posOffset>",
         Lines(25), "", true, true},
        // Centred on the A4 page (2100 wide), the chart 500 wide.
        {"page", "page", false, 800, 100, "<wp:align>center</wp:align>"},
        {"margin", "page", false, 2100 - 254 - 500, 100, "<wp:align>right</wp:align>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        // The cases share one file name, so the package of the case before is removed before a new
        // one is built.
        std::filesystem::remove(dir / "anchor.docx");
        auto pkg = pkgzip::zip_package((dir / "anchor.docx").u16string());
        pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                              u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        pkg->relationships().add(main, kRel + u"officeDocument");
        pkgzip::Part* part = pkg->create_part(u"/word/charts/chart1.xml",
                                              u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
        WritePart(part, ChartPart(plot));
        // The package hands out the relationship id, and the drawing below has to quote it in
        // r:id. It is narrowed to char there, which loses nothing for an ASCII id.
        const std::u16string id = main->relationships().add(part, kRel + u"chart")->id();
        WritePart(main, Wrap("document", "<w:body>" + c.before + "<w:p>" + c.inside + std::string("<w:r><w:t>Text</w:t></w:r><w:r><w:drawing><wp:anchor "
                                                     "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                                                     "simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
                                                     "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"") +
                                             c.h + "\">" + c.hPlace + "</wp:positionH><wp:positionV relativeFrom=\"" + c.v +
                                             "\"><wp:posOffset>360000</wp:posOffset></wp:positionV><wp:extent cx=\"1800000\" cy=\"1800000\"/>"
                                             "<wp:wrapNone/><wp:docPr id=\"1\" name=\"c\"/><a:graphic xmlns:a=\"" + kA +
                                             "\"><a:graphicData uri=\"" + kC + "\"><c:chart xmlns:c=\"" + kC + "\" r:id=\"" +
                                             std::string(id.begin(), id.end()) +
                                             "\"/></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>"
                                             "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                                             "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>" +
                                             (c.twoColumns ? "<w:cols w:num=\"2\" w:space=\"720\"/>" : "") + "</w:sectPr></w:body>"));
        // Commit writes the package and reset lets it go, in that order, before the importer opens
        // the file.
        pkg->commit();
        pkg.reset();
        Doc doc(new CWDocument);
        DocxImporter importer(doc.get(), (dir / "anchor.docx").u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        ASSERT_EQ(importer.ChartsForTesting().size(), 1u);
        GFieldAnchor* anchor = importer.ChartsForTesting().front();
        // Both pointers are tested because the mode and the drawing object are reached through
        // them.
        ASSERT_TRUE(anchor->impl && anchor->impl->holder);
        EXPECT_EQ(anchor->impl->holder->mode == CWPlaceHolder::InLine, c.inLine);
        if (!c.inLine) {
            // The placed object is asked for its anchor interface, and the bounds are taken in the
            // document's own context, so the numbers are positions on the page and not raw offsets
            // from the file.
            qvo::TPtr<qvo::I_anchor> a = qvo::query<qvo::I_anchor>(anchor->impl->object());
            ASSERT_TRUE(a);
            const qvo::DRect r = a->get_bounds(doc->context);
            // The tolerance of 2, or 0.2 mm, leaves room for rounding between twips, EMU and the
            // layout's units, while a wrong reference frame would be off by 100 or more.
            EXPECT_NEAR(r.x0, c.x0, 2);
            if (c.checkY) {
                EXPECT_NEAR(r.y0, c.y0, 2);
            }
            EXPECT_NEAR(r.x1 - r.x0, 500, 1);
        }
        // Saved and read again: the same place, and the document part validates.
        DocxExporter exporter(doc.get(), (dir / "again.docx").u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        EXPECT_EQ(DocumentSchemaFailures(dir / "again.docx", dir), "");
        Doc again(new CWDocument);
        DocxImporter reader(again.get(), (dir / "again.docx").u16string());
        ASSERT_EQ(reader.Import(), DocxImporter::Imported);
        ASSERT_EQ(reader.ChartsForTesting().size(), 1u);
        GFieldAnchor* back = reader.ChartsForTesting().front();
        EXPECT_EQ(back->impl->holder->mode == CWPlaceHolder::InLine, c.inLine);
        if (!c.inLine) {
            // The reread chart is held to the same numbers as the first import, so an exporter may
            // state the position from another reference as long as the chart lands in the same
            // place.
            const qvo::DRect r = qvo::query<qvo::I_anchor>(back->impl->object())->get_bounds(again->context);
            EXPECT_NEAR(r.x0, c.x0, 2);
            if (c.checkY) {
                EXPECT_NEAR(r.y0, c.y0, 2);
            }
        }
    }
}

// Charts share the drawings' numbering: a picture and then a chart save the chart as chart2.
TEST_F(DocxChart, AChartAfterAPictureIsSavedAsChartTwo)
{
    if (std::system("test -x /usr/bin/convert") != 0)
        GTEST_SKIP() << "ImageMagick is missing (/usr/bin/convert)";
    const std::filesystem::path png = dir / "p.png";
    ASSERT_EQ(std::system(("/usr/bin/convert -size 40x20 xc:'#c03020' '" + png.string() + "'").c_str()), 0);
    const std::filesystem::path file = dir / "both.docx";
    {
        // The source package calls its chart chart1.xml, so the chart2.xml expected at the end can
        // only come from the exporter's own numbering, not from a name carried over.
        auto pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* main = pkg->create_part(
            u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        pkg->relationships().add(main, kRel + u"officeDocument");
        pkgzip::Part* picture = pkg->create_part(u"/word/media/image1.png", u"image/png");
        std::ifstream in(png, std::ios::binary);
        // Reading through istreambuf_iterator copies the PNG byte for byte; formatted input would
        // skip bytes that look like whitespace.
        WritePart(picture, std::string(std::istreambuf_iterator<char>(in), {}));
        const std::u16string pid = main->relationships().add(picture, kRel + u"image")->id();
        pkgzip::Part* chart =
            pkg->create_part(u"/word/charts/chart1.xml", u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
        WritePart(chart, ChartPart("<c:barChart><c:barDir val=\"col\"/>" + BarSeries(0, "A", {"1", "2"}) +
                                   "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"));
        const std::u16string cid = main->relationships().add(chart, kRel + u"chart")->id();
        const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
        const std::string inlinePicture =
            "<w:p><w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
            "wordprocessingDrawing\"><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"
            "<a:graphic xmlns:a=\"" + kA + "\"><a:graphicData uri=\"" + p + "\"><pic:pic xmlns:pic=\"" + p +
            "\"><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
            "<a:blip r:embed=\"" + std::string(pid.begin(), pid.end()) + "\"/><a:stretch><a:fillRect/></a:stretch>"
            "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>"
            "</w:r></w:p>";
        // The picture comes first in the body and so takes number 1; the order of these two pieces
        // is what the test rests on.
        WritePart(main, Wrap("document", "<w:body>" + inlinePicture + ChartDrawing(std::string(cid.begin(), cid.end())) +
                                             "</w:body>"));
        pkg->commit();
    }
    Doc doc(new CWDocument);
    {
        // The importer is destroyed before the export starts, so the document alone must hold all
        // that the save needs.
        DocxImporter importer(doc.get(), file.u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        // The picture does not count here: the list holds charts only.
        ASSERT_EQ(importer.ChartsForTesting().size(), 1u);
    }
    const std::filesystem::path out = dir / "both-saved.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    pkgzip::PackagePtr saved = pkgzip::zip_package(out.u16string());
    EXPECT_TRUE(saved->part(pkgzip::URI(u"/word/charts/chart2.xml")));
    // Checking that chart1.xml is absent rules out a chart that is written twice or under its old
    // name.
    EXPECT_FALSE(saved->part(pkgzip::URI(u"/word/charts/chart1.xml")));
    EXPECT_TRUE(saved->part(pkgzip::URI(u"/word/media/image1.png")));
}

// A floating chart saves the wrap, distances, stacking height, flags and non-visual properties its
// file gave it, as pictures do (it wrote a square wrap and fixed values).
TEST_F(DocxChart, AFloatingChartKeepsItsWrapAndPlacementOnSave)
{
    std::filesystem::remove(dir / "wrap.docx");
    auto pkg = pkgzip::zip_package((dir / "wrap.docx").u16string());
    pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                          u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    pkg->relationships().add(main, kRel + u"officeDocument");
    pkgzip::Part* part = pkg->create_part(u"/word/charts/chart1.xml",
                                          u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    WritePart(part, ChartPart("<c:pieChart><c:varyColors val=\"1\"/>" + BarSeries(0, "North", {"1", "2"}) + "</c:pieChart>"));
    const std::u16string id = main->relationships().add(part, kRel + u"chart")->id();
    // The values differ from what a writer would put in by itself: the chart is locked, kept out
    // of cell layout, denied overlap, and wrapped at top and bottom with unequal distances. The
    // distances stand both on the anchor and on the wrap element, and the two are looked for
    // separately.
    WritePart(main, Wrap("document",
                         "<w:body><w:p><w:r><w:t>Text</w:t></w:r><w:r><w:drawing><wp:anchor "
                         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" distT=\"91440\" "
                         "distB=\"45720\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"251660288\" behindDoc=\"0\" "
                         "locked=\"1\" layoutInCell=\"0\" allowOverlap=\"0\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH "
                         "relativeFrom=\"page\"><wp:posOffset>1800000</wp:posOffset></wp:positionH><wp:positionV "
                         "relativeFrom=\"page\"><wp:posOffset>360000</wp:posOffset></wp:positionV><wp:extent cx=\"1800000\" "
                         "cy=\"1800000\"/><wp:effectExtent l=\"0\" t=\"7200\" r=\"0\" b=\"0\"/><wp:wrapTopAndBottom distT=\"91440\" "
                         "distB=\"45720\"/><wp:docPr id=\"1\" name=\"c\" descr=\"Sales\"/><a:graphic xmlns:a=\"" + kA +
                         "\"><a:graphicData uri=\"" + kC + "\"><c:chart xmlns:c=\"" + kC + "\" r:id=\"" +
                         std::string(id.begin(), id.end()) + "\"/></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>"
                         "</w:body>"));
    pkg->commit();
    pkg.reset();
    Doc doc(new CWDocument);
    DocxImporter importer(doc.get(), (dir / "wrap.docx").u16string());
    ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    ASSERT_EQ(importer.ChartsForTesting().size(), 1u);
    DocxExporter exporter(doc.get(), (dir / "again.docx").u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_EQ(DocumentSchemaFailures(dir / "again.docx", dir), "");
    pkgzip::PackagePtr saved = pkgzip::zip_package((dir / "again.docx").u16string());
    auto bytes = saved->part(pkgzip::URI(u"/word/document.xml"))->stream()->content();
    const std::string xml(bytes.begin(), bytes.end());
    // These are plain text searches, so the order of attributes and the single spaces between them
    // count as well: a writer that swaps distB and distL fails here although the XML means the
    // same.
    for (const char* expected :
         {"distT=\"91440\" distB=\"45720\" distL=\"0\" distR=\"0\"", "relativeHeight=\"251660288\"", "locked=\"1\"",
          "layoutInCell=\"0\"", "allowOverlap=\"0\"", "<wp:effectExtent l=\"0\" t=\"7200\" r=\"0\" b=\"0\"/>",
          "<wp:wrapTopAndBottom distT=\"91440\" distB=\"45720\"/>", "descr=\"Sales\""})
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
}

// An in-line chart that the text puts on a later page is drawn there alone: it was also drawn on
// the first page, at the page's corner, where the import had put it before the text was laid
// out (the page drawing never moved it off that page).
TEST_F(DocxChart, AnInLineChartOnALaterPageIsDrawnThereAlone)
{
    // 40 lines of 11 points fill the first page.
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "<w:p><w:r><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:t>Line</w:t></w:r></w:p>";
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                             BarSeries(0, "North", {"2.5", "4", "10"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    Doc doc(new CWDocument);
    // The forty lines go in ahead of the paragraph holding the chart, which pushes that paragraph
    // to the second page.
    DocxImporter importer(doc.get(), ChartPackage(dir / "later.docx", ChartPart(plot, "Sales"), "rIdChart", "", lines).u16string());
    ASSERT_EQ(importer.Import(), DocxImporter::Imported);
    // The page count and the texts of a page depend on layout, so the bodies are laid out before
    // either is asked for.
    doc->LayoutAllBodies();
    ASSERT_EQ(doc->GetPageCount(), 2);
    std::string first;
    // JoinedTexts ends each text with a space, so the expected string has one after the last word
    // too.
    for (int i = 0; i < 40; ++i)
        first += "Line ";
    EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), first);
    // The texts come in drawing order: the paragraph, the categories, the value axis from the top,
    // the legend entry, then the title. With a largest value of 10 the axis runs to 12 in steps of
    // 2. The list names each chart text once, so a second drawing on this page would fail it.
    EXPECT_EQ(JoinedTexts(PageTexts(*doc, 1)), "Before After Q1 Q2 Q3 12 10 8 6 4 2 0 North Sales ");
    // Drawn again, the first page still holds only its lines.
    EXPECT_EQ(JoinedTexts(PageTexts(*doc, 0)), first);
}

// A document holding a chart saves in the program's own format, and the program prints the
// saved file with its chart (the chart's item, which its drawing object saves, had stopped the
// save: "contains an unexpected object").
TEST_F(DocxChart, ADocumentWithAChartSavesInTheOwnFormatAndPrintsWithIt)
{
    const std::string program = std::string(QV_BIN_DIR) + "/qvwrite";
    if (!std::filesystem::exists(program) || !std::filesystem::exists("/usr/bin/pdftotext"))
        GTEST_SKIP() << "qvwrite or /usr/bin/pdftotext is missing";
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/>" + BarSeries(0, "North", {"2.5", "4", "10"}) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    Doc doc;
    Held<IQVChart> imported;
    imported.p = ImportPart(ChartPart(plot, "Sales"), doc);
    ASSERT_TRUE(imported.p);
    // Saved straight from the imported document in this process. The ASSERT matters because the
    // program would otherwise be started on a file that is not there.
    ASSERT_TRUE(doc->OnSaveDocument(CString((dir / "chart.qzw").u16string().c_str())));
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    const std::string env = "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + s_dir.string() + "' XDG_CONFIG_HOME='" +
                            s_dir.string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_RUNTIME_DIR='" +
                            (dir / "run").string() + "' ";
    // The program is a new process that sees only the saved file, so the chart it prints must have
    // been restored from there, with its data, and not from memory.
    ASSERT_EQ(std::system((env + "'" + program + "' /p chart.qzw >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system(("/usr/bin/pdftotext '" + (dir / "chart.qzw.pdf").string() + "' '" +
                           (dir / "chart.txt").string() + "'").c_str()),
              0);
    std::ifstream in(dir / "chart.txt");
    std::stringstream text;
    text << in.rdbuf();
    // Sales and North are the chart's title and legend entry, so finding them shows that the chart
    // itself was drawn, while Before and After cover the text on both sides of it.
    for (const char* word : {"Before", "Sales", "North", "After"})
        EXPECT_NE(text.str().find(word), std::string::npos) << word << " in:\n" << text.str();
}
