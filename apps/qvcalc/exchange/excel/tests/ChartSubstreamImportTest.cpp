// Excel chart substreams read into chart descriptions: kinds and subtypes from the record
// flags, fonts, positions, titles, series references and fill pictures, from substreams built
// here.
#include "apps/qvcalc/exchange/excel/tests/ChartImportTesting.h"

namespace {

using charttest::Bytes;
using charttest::Substream;
using charttest::Pos;
using charttest::Text;
using charttest::SeriesText;
using charttest::Art;
using charttest::GelFrameWith;
using charttest::MetafileBlip;
using charttest::Input;
using charttest::Read;
using charttest::LineFormat;
using charttest::AreaFormat;
using charttest::FormattedChart;
using charttest::PaletteInput;

TEST(ChartImport, KindsAndSubtypesComeFromTheRecordFlags)
{
    const struct {
        WORD id;
        std::vector<BYTE> data;
        bool hiddenMarkers;
        int type, subType;
    } cases[] = {
        {0x1017, Bytes().u16(0).u16(0).u16(0x3).b, false, 1, 1}, // transposed, stacked: stacked bar
        {0x1017, Bytes().u16(0).u16(0).u16(0x6).b, false, 0, 2}, // column stacked to 100 %
        {0x1018, Bytes().u16(0).b, false, 2, 3},                 // line with markers
        {0x1018, Bytes().u16(0).b, true, 2, 0},                  // a series hides its markers
        {0x1018, Bytes().u16(1).b, false, 2, 4},                 // stacked line with markers
        {0x1019, Bytes().u16(0).u16(50).u16(0).b, false, 6, 0},  // doughnut
        {0x1019, Bytes().u16(0).u16(0).u16(0).b, false, 3, 0},   // pie
        {0x101A, Bytes().u16(3).b, false, 4, 2},                 // area stacked to 100 %
        {0x101B, Bytes().u16(0).u16(0).u16(1).b, false, 7, 0},   // bubbles
        {0x101B, Bytes().u16(0).u16(0).u16(0).b, true, 5, 1},    // scatter, lines only
    };
    for (const auto& c : cases) {
        Substream s;
        s.add(0x1002, Bytes().zeros(16).b).add(0x1003, Bytes().zeros(12).b);
        if (c.hiddenMarkers)
            s.add(0x1009, Bytes().u32(0).u32(0).u16(0).u16(1).zeros(8).b);
        s.add(c.id, c.data).eof();
        const CSImportedChart chart = Read(s, Input());
        EXPECT_TRUE(chart.typeSet);
        EXPECT_EQ(chart.type, c.type) << std::hex << c.id;
        EXPECT_EQ(chart.subType, c.subType) << std::hex << c.id;
    }
    // An explicit marker (a flags word of 0, marker type 8) hides nothing.
    Substream explicitMarker;
    explicitMarker.add(0x1003, Bytes().zeros(12).b).add(0x1009, Bytes().u32(0).u32(0).u16(8).u16(0).zeros(8).b);
    explicitMarker.add(0x1018, Bytes().u16(0).b).eof();
    EXPECT_EQ(Read(explicitMarker, Input()).subType, 3);
    // A 3-D column chart takes the bar shape (a cylinder adds 3 x 2).
    Substream s;
    s.add(0x1017, Bytes().u16(0).u16(0).u16(0).b).add(0x105F, Bytes().u16(0x0001).b).add(0x103A, Bytes().zeros(14).b).eof();
    EXPECT_EQ(Read(s, Input()).subType, 6);
}

// A series' MARKERFORMAT gives its marker: the record's type is the chart's style, its size in
// twips becomes points; an automatic marker leaves the chart's own (the markers all took the
// chart's styles by series, a square first, at the plot's size).
TEST(ChartImport, MarkerFormatsGiveTheSeriesTheirMarker)
{
    const struct {
        int type, flags;
        DWORD twips;
        int style;
        double size;
    } cases[] = {
        {2, 0, 140, 2, 7},   // a diamond of 7 points
        {8, 0, 100, 8, 5},   // a circle of 5
        {1, 1, 140, -1, 0},  // automatic
        {0, 0, 100, 0, 5},   // none
        {12, 0, 100, -1, 0}, // a type the chart has no style of
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Substream s;
        s.add(0x1002, Bytes().zeros(16).b).add(0x1003, Bytes().zeros(12).b);
        s.add(0x1009, Bytes().u32(0x666699).u32(0x666699).u16(c.type).u16(c.flags).u16(0x36).u16(0x36).u32(c.twips).b);
        const CSImportedChart chart = Read(s.eof(), Input());
        ASSERT_EQ(chart.series.size(), 1u);
        EXPECT_EQ(chart.series[0].markerStyle, c.style);
        EXPECT_DOUBLE_EQ(chart.series[0].markerSize, c.size);
    }
}

TEST(ChartImport, TitlesLegendsFontsAndPositions)
{
    Substream s;
    s.add(0x100D, SeriesText("Sales"));
    s.add(0x1025, Text(0x40)).add(0x1026, Bytes().u16(3).b); // a deleted text: its font goes nowhere
    s.add(0x1025, Text(0)).add(0x1026, Bytes().u16(1).b).add(0x1027, Bytes().u16(1).u16(0).u16(0).b);
    s.add(0x1015, Bytes().zeros(20).b).add(0x104F, Pos(5, 2, 2000, 1000)).add(0x1026, Bytes().u16(5).b);
    s.add(0x1026, Bytes().u16(4).b); // font number 4 does not exist
    s.add(0x1035, {}).add(0x104F, Pos(2, 1, 400, 800, 300, 200));
    s.eof();
    bool ended = false;
    const CSImportedChart chart = Read(s, Input(), &ended);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(chart.hasTitle);
    EXPECT_EQ(booktest::U8(chart.title), "Sales");
    EXPECT_TRUE(chart.titleFont.set);
    EXPECT_EQ(chart.titleFont.size, 10);
    EXPECT_TRUE(chart.titleFont.bold) << "weight 700";
    EXPECT_TRUE(chart.titleFont.underline) << "a single underline";
    EXPECT_TRUE(chart.hasLegend);
    ASSERT_TRUE(chart.legendPos.set);
    EXPECT_EQ(chart.legendPos.x1, 2000u) << "half the chart's width";
    EXPECT_EQ(chart.legendFont.size, 15) << "font number 5 is the fourth entry";
    EXPECT_TRUE(chart.legendFont.bold);
    EXPECT_FALSE(chart.legendFont.underline);
    ASSERT_TRUE(chart.plotPos.set);
    EXPECT_EQ(chart.plotPos.bottomRightMode, 1);
    EXPECT_FALSE(chart.plotFont.set);
}

// A text the program made keeps its own font and colour: an automatic title's FONTX after the
// legend's block is the title's (it became the legend's, which printed its entries at the
// title's size), the legend's generated entry text gives the legend its font and colour, and an
// axis's TICK its labels' colour; an automatic colour sets none.
TEST(ChartImport, GeneratedTextsKeepTheirOwnFontsAndColours)
{
    auto text = [](DWORD rgb, int flags) { return Bytes().zeros(4).u32(rgb).zeros(16).u16(flags).zeros(6).b; };
    auto tick = [](DWORD rgb, int flags) { return Bytes().zeros(4).u32(rgb).zeros(16).u16(flags).zeros(4).b; };
    const auto begin = std::vector<BYTE>{}, end = std::vector<BYTE>{};
    Substream s;
    s.add(0x1002, Bytes().zeros(16).b).add(0x1033, begin);
    s.add(0x1003, Bytes().zeros(12).b).add(0x1033, begin).add(0x100D, SeriesText("Y")).add(0x1034, end);
    s.add(0x1041, Bytes().u16(0).zeros(16).b).add(0x1033, begin);
    s.add(0x101D, Bytes().u16(0).zeros(16).b).add(0x1033, begin).add(0x101E, tick(0x445566, 0x21)).add(0x1034, end);
    s.add(0x101D, Bytes().u16(1).zeros(16).b).add(0x1033, begin).add(0x101E, tick(0x333333, 0x20)).add(0x1034, end);
    s.add(0x1014, Bytes().zeros(20).b).add(0x1033, begin).add(0x101B, Bytes().zeros(6).b);
    s.add(0x1015, Bytes().zeros(20).b).add(0x1033, begin);
    s.add(0x1025, text(0x333333, 0x30)).add(0x1033, begin).add(0x1026, Bytes().u16(3).b).add(0x1034, end);
    s.add(0x1034, end).add(0x1034, end).add(0x1034, end);
    s.add(0x1025, text(0x112233, 0x10)).add(0x1033, begin).add(0x1026, Bytes().u16(5).b);
    s.add(0x1027, Bytes().u16(1).u16(0).u16(0).b).add(0x1034, end).add(0x1034, end);
    const CSImportedChart chart = Read(s.eof(), Input());
    EXPECT_TRUE(chart.hasTitle);
    EXPECT_EQ(chart.titleFont.size, 15);
    EXPECT_TRUE(chart.titleFont.bold);
    EXPECT_TRUE(chart.titleFont.colourSet);
    EXPECT_EQ(chart.titleFont.colour, 0x112233u);
    EXPECT_TRUE(chart.hasLegend);
    EXPECT_EQ(chart.legendFont.size, 8) << "the title's font became the legend's";
    EXPECT_TRUE(chart.legendFont.colourSet);
    EXPECT_EQ(chart.legendFont.colour, 0x333333u);
    EXPECT_TRUE(chart.valueAxisFont.colourSet);
    EXPECT_EQ(chart.valueAxisFont.colour, 0x333333u);
    EXPECT_FALSE(chart.categoryAxisFont.colourSet) << "an automatic colour";
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_FALSE(chart.series[0].font.set) << "the title's font fell on the last series";
}

// The texts linked to the axes are their titles, each in its own words; a text's font and place
// are the chart title's only when it is the chart title's text (an axis title's set them, and
// one the program made or deleted, or one of the secondary axes, is no title). An axis text
// without words of its own does not take the last text's.
TEST(ChartImport, AxisTitlesAreTheirLinkedTexts)
{
    auto link = [](int which) { return Bytes().u16(which).u16(0).u16(0).b; };
    Substream s;
    s.add(0x1002, Bytes().zeros(16).b);
    s.add(0x1025, Text(0)).add(0x104F, Pos(2, 2, 100, 50)).add(0x1026, Bytes().u16(1).b);
    s.add(0x100D, SeriesText("Sales by month")).add(0x1027, link(1));
    s.add(0x1025, Text(0)).add(0x104F, Pos(2, 2, 900, 3000)).add(0x1026, Bytes().u16(5).b);
    s.add(0x100D, SeriesText("Month")).add(0x1027, link(3));
    s.add(0x1025, Text(0)).add(0x100D, SeriesText("Units")).add(0x1027, link(2));
    s.add(0x1025, Text(0x40)).add(0x100D, SeriesText("Deleted")).add(0x1027, link(3));
    s.add(0x1025, Text(0)).add(0x1027, link(3)); // no words of its own
    s.add(0x1041, Bytes().u16(1).zeros(16).b);   // the secondary axes' group
    s.add(0x1025, Text(0)).add(0x100D, SeriesText("Second")).add(0x1027, link(2));
    s.eof();
    const CSImportedChart chart = Read(s, Input());
    EXPECT_EQ(booktest::U8(chart.title), "Sales by month");
    EXPECT_EQ(booktest::U8(chart.categoryAxisTitle), "Month");
    EXPECT_EQ(booktest::U8(chart.valueAxisTitle), "Units");
    EXPECT_EQ(chart.titleFont.size, 10) << "the title's own FONTX, not the axis title's";
    ASSERT_TRUE(chart.titlePos.set);
    EXPECT_EQ(chart.titlePos.x1, 100u);
    EXPECT_EQ(chart.titlePos.y1, 50u);
}

TEST(ChartImport, SeriesReferencesAndNames)
{
    ExcelFormulaTables tables;
    tables.sheetNames = {u"Data"};
    tables.xtiBook = {0};
    // Values: ptgArea3d over B2:B5 of the first sheet reference; the name a text.
    const std::vector<BYTE> area = Bytes().u8(0x3B).u16(0).u16(1).u16(4).u16(1).u16(1).b;
    Substream s;
    s.add(0x1003, Bytes().zeros(12).b);
    s.add(0x1051, Bytes().u8(0).u8(1).u16(0).u16(0).u16(0).b).add(0x100D, SeriesText("First"));
    s.add(0x1051, Bytes().u8(1).u8(2).u16(0).u16(0).u16(int(area.size())).raw(area).b);
    s.add(0x1051, Bytes().u8(1).u8(2).u16(0).u16(0).u16(200).b); // tokens beyond the record
    s.eof();
    const CSImportedChart chart = Read(s, Input(&tables));
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_EQ(booktest::U8(chart.series[0].nameText), "First");
    const std::string values = booktest::U8(chart.series[0].values);
    EXPECT_NE(values.find("Data"), std::string::npos) << values;
    EXPECT_NE(values.find("B$2"), std::string::npos) << values;
    EXPECT_NE(values.find("B$5"), std::string::npos) << values;
}

TEST(ChartImport, FillPicturesAreWrittenWithTheirHeaders)
{
    const std::vector<BYTE> emfData{1, 2, 3, 4, 5, 6};
    const std::vector<BYTE> wmfData{9, 8, 7};
    Substream s;
    s.add(0x1066, GelFrameWith(MetafileBlip(0x3D4, 0xF01A, true, emfData)));
    s.add(0x1066, GelFrameWith(MetafileBlip(0x216, 0xF01B, false, wmfData)));
    // A DIB whose data runs on into a CONTINUE record.
    std::vector<BYTE> pixels(40);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = BYTE(i);
    Bytes dib;
    dib.zeros(16).u8(0xFF).raw(pixels);
    const std::vector<BYTE> blip = Art(0, 0x7A8, 0xF01F, dib.b.size()).raw(dib.b).b;
    const std::vector<BYTE> frame = GelFrameWith(blip);
    const size_t split = frame.size() - 15;
    s.add(0x1066, std::vector<BYTE>(frame.begin(), frame.begin() + std::ptrdiff_t(split)));
    s.add(biff::kContinue, std::vector<BYTE>(frame.begin() + std::ptrdiff_t(split), frame.end()));
    // An OPT whose complex data claims more than its record holds: nothing, no crash.
    s.add(0x1066, Art(3, 1, 0xF00B, 6).u16(0xC000 | 390).u32(5000).b);
    s.eof();
    const CSImportedChart chart = Read(s, Input());
    ASSERT_EQ(chart.pictures.size(), 3u);
    EXPECT_EQ(booktest::U8(chart.pictures[0].ending), "emfz");
    const std::vector<BYTE>& emf = chart.pictures[0].bytes;
    ASSERT_EQ(emf.size(), 12 + 34 + emfData.size());
    EXPECT_EQ(emf[0] | emf[1] << 8, 1000) << "the uncompressed size first";
    EXPECT_EQ(emf[4] | emf[5] << 8, 1000) << "width in hundredths of a millimetre (EMU / 360)";
    EXPECT_TRUE(std::equal(emfData.begin(), emfData.end(), emf.end() - std::ptrdiff_t(emfData.size())));
    EXPECT_EQ(booktest::U8(chart.pictures[1].ending), "wmf");
    EXPECT_EQ(chart.pictures[1].bytes.size(), 34 + wmfData.size()) << "no size header";
    EXPECT_EQ(booktest::U8(chart.pictures[2].ending), "bmp");
    const std::vector<BYTE>& bmp = chart.pictures[2].bytes;
    ASSERT_EQ(bmp.size(), 14 + pixels.size());
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(bmp[2], 14 + pixels.size());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), bmp.begin() + 14)) << "whole across the continuation";
}

TEST(ChartImport, LineAreaAndFillFormatsGoToTheirElements)
{
    const CSImportedChart chart = Read(FormattedChart(), PaletteInput());
    EXPECT_TRUE(chart.chartAreaLook.lineSet);
    EXPECT_EQ(chart.chartAreaLook.lineColor, 0x112233u);
    EXPECT_EQ(chart.chartAreaLook.lineWeight, 1);
    ASSERT_TRUE(chart.chartAreaLook.areaSet);
    EXPECT_EQ(chart.chartAreaLook.areaFore, 0xAABBCCu);
    EXPECT_EQ(chart.chartAreaLook.areaBack, 0x010203u);
    EXPECT_EQ(chart.chartAreaLook.areaPattern, 1);
    EXPECT_TRUE(chart.chartAreaLook.fills.empty()) << "the chart area is no element";
    ASSERT_EQ(chart.series.size(), 1u);
    const CSImportedSeries& series = chart.series[0];
    EXPECT_TRUE(series.font.set);
    EXPECT_TRUE(series.font.bold) << "the series' own font";
    EXPECT_FALSE(series.look.areaSet) << "an automatic area sets nothing";
    EXPECT_TRUE(series.look.lineSet);
    EXPECT_EQ(series.look.lineStyle, 5);
    EXPECT_TRUE(series.look.fills.empty());
    EXPECT_EQ(chart.legendLook.lineColor, 0x445566u);
    EXPECT_EQ(chart.legendLook.lineWeight, 2);
    EXPECT_FALSE(chart.plotLook.lineSet);

    struct Expected {
        LONG id, value;
        int picture;
    };
    const std::vector<Expected> expected{{385, LONG(RGB(7, 8, 9)), -1}, {448, 0xFF, -1}, {390, 4, -1},
                                         {390, 8 + 17 + 8, 0},          {390, 7, -1},    {191, 9, -1}};
    const std::vector<CSImportedFill>& fills = chart.plotLook.fills;
    ASSERT_EQ(fills.size(), expected.size());
    for (size_t i = 0; i < fills.size(); ++i) {
        EXPECT_EQ(fills[i].id, expected[i].id) << i;
        EXPECT_EQ(fills[i].value, expected[i].value) << i;
        EXPECT_EQ(fills[i].picture, expected[i].picture) << i;
    }
    ASSERT_EQ(chart.pictures.size(), 1u);
    EXPECT_EQ(booktest::U8(chart.pictures[0].ending), "bmp");
}

// A series' DATAFORMAT records: the whole series' (point 0xFFFF) labels and frame fill are the
// series', a point's fill and labels that point's alone (the last slice's colour filled the whole
// series); its TEXT linked as the series' labels places them; the values' AI gives their number
// format; an error bar's series (SERPARENT) is no series; a deleted title is none (the series'
// name showed as the title).
TEST(ChartImport, DataFormatsGiveTheSeriesAndEachPointTheirOwnFormats)
{
    auto dataFormat = [](Substream& s, int point) {
        s.add(0x1006, Bytes().u16(point).u16(0).u16(0).u16(0).b).add(0x1033, {});
    };
    const std::vector<BYTE> area = Bytes().u8(0x3B).u16(0).u16(1).u16(4).u16(1).u16(1).b;
    Substream s;
    s.add(0x1002, Bytes().zeros(16).b).add(0x1003, Bytes().zeros(12).b).add(0x1033, {});
    s.add(0x1051, Bytes().u8(0).u8(1).u16(0).u16(0).u16(0).b).add(0x100D, SeriesText("Share"));
    s.add(0x1051, Bytes().u8(1).u8(2).u16(0).u16(10).u16(int(area.size())).raw(area).b); // 0.00%
    dataFormat(s, 0xFFFF);
    s.add(0x1066, Art(3, 1, 0xF00B, 6).u16(385).u32(0x00D59B5B).b);
    s.add(0x100C, Bytes().u16(0x04).b).add(0x1034, {}); // the category and its percent
    dataFormat(s, 1);
    s.add(0x100A, AreaFormat(0x00112233, 0, 1, 0)).add(0x1007, LineFormat(0, 5, 0));
    s.add(0x100C, Bytes().u16(0x01).b).add(0x1034, {});
    dataFormat(s, 2);
    s.add(0x100A, AreaFormat(0x00445566, 0, 1, 0));
    s.add(0x1066, Art(3, 1, 0xF00B, 6).u16(385).u32(0x00778899).b).add(0x1034, {}); // the frame's colour wins
    s.add(0x1034, {});
    s.add(0x1003, Bytes().zeros(12).b).add(0x1033, {}).add(0x104A, Bytes().u16(1).b).add(0x1034, {}); // an error bar
    s.add(0x1025, Bytes().zeros(24).u16(0x14).u16(0).u16(3).u16(0).b).add(0x1033, {}); // centred labels
    s.add(0x1026, Bytes().u16(3).b).add(0x1027, Bytes().u16(4).u16(0).u16(0xFFFF).b).add(0x1034, {});
    s.add(0x1025, Text(0x70)).add(0x1033, {}).add(0x1027, Bytes().u16(1).u16(0).u16(0).b).add(0x1034, {});
    const CSImportedChart chart = Read(s.eof(), Input());
    ASSERT_EQ(chart.series.size(), 1u) << "the error bar's series is dropped";
    const CSImportedSeries& one = chart.series[0];
    EXPECT_EQ(one.labelParts, 2 | 8);
    EXPECT_EQ(one.labelPosition, 1) << "centred";
    EXPECT_EQ(booktest::U8(one.valueFormat), "0.00%");
    EXPECT_TRUE(one.font.set) << "the labels' font";
    EXPECT_EQ(one.font.size, 8) << "font number 3";
    EXPECT_EQ(one.pointLabels, (std::map<int, int>{{1, 1}}));
    EXPECT_EQ(one.pointColours, (std::map<int, COLORREF>{{1, 0x112233u}, {2, 0x778899u}}));
    EXPECT_FALSE(one.look.areaSet) << "a point's area is not the series'";
    EXPECT_FALSE(one.look.lineSet) << "nor its line";
    ASSERT_EQ(one.look.fills.size(), 1u);
    EXPECT_EQ(one.look.fills[0].id, 385);
    EXPECT_EQ(one.look.fills[0].value, 0x00D59B5B);
    EXPECT_FALSE(chart.hasTitle) << "the deleted title";
}

// Older files say what a data label shows in its TEXT's flags: linked to the whole series
// (point 0xFFFF) they give the series' parts where no ATTACHEDLABEL did, linked to one point that
// point's, and a deleted point's text hides its label.
TEST(ChartImport, LabelTextsSayWhatTheirPointsShow)
{
    const struct {
        int point;
        int flags; // the TEXT's: 0x04 value, 0x1000 percent, 0x4000 category, 0x40 deleted
        int seriesParts;
        std::map<int, int> points;
    } cases[] = {
        {0xFFFF, 0x0095, 1, {}},
        {0xFFFF, 0x5010, 2 | 8, {}},
        {3, 0x0095, 0, {{3, 1}}},
        {2, 0x00D5, 0, {{2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Substream s;
        s.add(0x1002, Bytes().zeros(16).b).add(0x1003, Bytes().zeros(12).b).add(0x1033, {}).add(0x1034, {});
        s.add(0x1025, Bytes().zeros(24).u16(c.flags).u16(0).b).add(0x1033, {}); // the older, shorter TEXT
        s.add(0x1027, Bytes().u16(4).u16(0).u16(c.point).b).add(0x1034, {});
        const CSImportedChart chart = Read(s.eof(), Input());
        ASSERT_EQ(chart.series.size(), 1u);
        EXPECT_EQ(chart.series[0].labelParts, c.seriesParts);
        EXPECT_EQ(chart.series[0].pointLabels, c.points);
    }
}

// A point's own label text says where that label stands (its dlp): a named place becomes the
// point's own, the kind's usual place, best fit and a moved label keep the series' place, and a
// deleted label has none; the series' labels keep their own place.
TEST(ChartImport, APointsLabelTextGivesThatLabelItsPlace)
{
    const struct {
        int dlp;
        int flags; // the TEXT's: 0x04 value, 0x40 deleted
        std::map<int, int> places;
    } cases[] = {
        {2, 0x0095, {{1, 2}}}, // inside end
        {3, 0x0095, {{1, 1}}}, // centre
        {6, 0x0095, {{1, 6}}}, // below
        {8, 0x0095, {{1, 8}}}, // right
        {0, 0x0095, {}},
        {9, 0x0095, {}},
        {10, 0x0095, {}},
        {6, 0x00D5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dlp);
        SCOPED_TRACE(c.flags);
        Substream s;
        s.add(0x1002, Bytes().zeros(16).b).add(0x1003, Bytes().zeros(12).b).add(0x1033, {}).add(0x1034, {});
        s.add(0x1025, Bytes().zeros(24).u16(0x0095).u16(0).u16(5).u16(0).b).add(0x1033, {}); // above
        s.add(0x1027, Bytes().u16(4).u16(0).u16(0xFFFF).b).add(0x1034, {});
        s.add(0x1025, Bytes().zeros(24).u16(c.flags).u16(0).u16(c.dlp).u16(0).b).add(0x1033, {});
        s.add(0x1027, Bytes().u16(4).u16(0).u16(1).b).add(0x1034, {});
        const CSImportedChart chart = Read(s.eof(), Input());
        ASSERT_EQ(chart.series.size(), 1u);
        EXPECT_EQ(chart.series[0].labelPosition, 5) << "the series' labels stay above";
        EXPECT_EQ(chart.series[0].pointPlaces, c.places);
    }
}

// A frame's records are entered by their type: an OPT inside a shape container of version 0
// applies, one inside a record that holds none is stepped over whatever its version says.
TEST(ChartImport, FrameRecordsAreEnteredByTheirType)
{
    const std::vector<BYTE> inner = Art(3, 1, 0xF00B, 6).u16(191).u32(9).b;
    const std::vector<BYTE> other = Art(3, 1, 0xF00B, 6).u16(192).u32(8).b;
    Substream s;
    s.add(0x1035, {});
    s.add(0x1066, Art(0, 0, 0xF004, inner.size()).raw(inner).b);
    s.add(0x1066, Art(0xF, 0, 0xF00D, other.size()).raw(other).b);
    s.eof();
    const CSImportedChart chart = Read(s, Input());
    ASSERT_EQ(chart.plotLook.fills.size(), 1u);
    EXPECT_EQ(chart.plotLook.fills[0].id, 191);
    EXPECT_EQ(chart.plotLook.fills[0].value, 9);
}

TEST(ChartImport, OlderVersionsReadThroughAndACutSubstreamEnds)
{
    Substream s;
    s.add(0x1017, Bytes().u16(0).u16(0).u16(1).b).add(biff::kBof, Bytes().zeros(8).b).add(biff::kEof, {}).eof();
    s.add(0x0204, Bytes().zeros(8).b); // the sheet's next record
    biff::RecordWalker w(s.image, 0);
    CSChartImportInput in = Input();
    in.biff8 = false;
    EXPECT_TRUE(chartimport::ImportChart(w, in));
    EXPECT_EQ(w.PeekId(), 0x0204) << "behind the chart's own EOF";
    Substream cut;
    cut.add(0x1017, Bytes().u16(0).b);
    bool ended = true;
    Read(cut, Input(), &ended);
    EXPECT_FALSE(ended);
}

} // namespace
