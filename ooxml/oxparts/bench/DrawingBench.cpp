// Reading and writing large drawing parts through the handlers: a line chart of 100,000 points
// (four series of 25,000 with their caches) and a sheet drawing of 10,000 shapes (geometry, fills,
// lines and text), beside libxml2's plain tree parse of the same bytes as the floor.
#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>

#include <string>
#include <vector>

namespace {

using namespace xmlbind::impl;

// Builds the chart part once, on the first call, through a lambda that initialises a
// function-local static. Later calls return the same bytes, so reading, writing and the libxml2
// floor measure one input.
const std::vector<std::uint8_t>& chart()
{
    static std::vector<std::uint8_t> bytes = [] {
        // Four series of 25,000 make the 100,000 points. Each point is written twice, once in the
        // category cache and once in the value cache, so the part holds 200,000 c:pt elements.
        const int series = 4, points = 25000;
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:layout/>"
                          "<c:lineChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/>";
        for (int s = 0; s < series; ++s) {
            const std::string n = std::to_string(s);
            // The ranges in the formulas are fixed text: rows 2 to 25001 are 25,000 rows, which
            // matches points. Changing points means changing both ranges too, and the label
            // further down.
            xml += "<c:ser><c:idx val=\"" + n + "\"/><c:order val=\"" + n + "\"/><c:tx><c:v>Series " + n +
                   "</c:v></c:tx><c:spPr><a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"4f81bd\"/></a:solidFill></a:ln>"
                   "</c:spPr><c:marker><c:symbol val=\"none\"/></c:marker><c:cat><c:numRef><c:f>Data!$A$2:$A$25001</c:f>"
                   "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"" + std::to_string(points) + "\"/>";
            for (int p = 0; p < points; ++p)
                xml += "<c:pt idx=\"" + std::to_string(p) + "\"><c:v>" + std::to_string(p) + "</c:v></c:pt>";
            xml += "</c:numCache></c:numRef></c:cat><c:val><c:numRef><c:f>Data!$B$2:$B$25001</c:f><c:numCache>"
                   "<c:formatCode>0.00</c:formatCode><c:ptCount val=\"" + std::to_string(points) + "\"/>";
            // std::to_string writes a double with six decimals, so point 3 of series 1 is 3 * 0.25
            // + 1 and appears as 1.750000. These values are longer than the whole-number
            // categories and make the reader handle fractions.
            for (int p = 0; p < points; ++p)
                xml += "<c:pt idx=\"" + std::to_string(p) + "\"><c:v>" + std::to_string(p * 0.25 + s) + "</c:v></c:pt>";
            xml += "</c:numCache></c:numRef></c:val><c:smooth val=\"0\"/></c:ser>";
        }
        // The line chart names axes 1 and 2, the category axis has id 1 and crosses 2, and the
        // value axis has id 2 and crosses 1. The ids have to stay in step for the chart to refer
        // to axes that exist.
        xml += "<c:marker val=\"1\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>"
               "<c:catAx><c:axId val=\"1\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/>"
               "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling>"
               "<c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/>"
               "</c:valAx></c:plotArea><c:legend><c:legendPos val=\"r\"/></c:legend><c:plotVisOnly val=\"1\"/></c:chart>"
               "</c:chartSpace>";
        return std::vector<std::uint8_t>(xml.begin(), xml.end());
    }();
    return bytes;
}

// Builds the sheet drawing once in the same way as chart(). Shapes differ in position, id, name,
// text and rotation but share one structure, so the cost is spread evenly over the 10,000 anchors.
const std::vector<std::uint8_t>& drawing()
{
    static std::vector<std::uint8_t> bytes = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
                          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
        for (int i = 0; i < 10000; ++i) {
            // Shapes stand three rows apart: shape 5 starts at row 15, and the last one, 9,999, at
            // row 29997.
            const std::string n = std::to_string(i), row = std::to_string(i * 3);
            // Ids run from 2, so shape 5 has id 7, and no two shapes share one. DrawingML gives
            // angles in 60,000ths of a degree, and i % 360 is taken before the multiplication:
            // shape 361 gets 60000, one degree. The largest angle, 359 * 60000, and the largest x,
            // 9,999 * 12700, both fit in an int.
            xml += "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + row +
                   "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff>"
                   "<xdr:row>" + row + "</xdr:row><xdr:rowOff>190500</xdr:rowOff></xdr:to><xdr:sp macro=\"\" textlink=\"\">"
                   "<xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(i + 2) + "\" name=\"Shape " + n + "\"/><xdr:cNvSpPr/>"
                   "</xdr:nvSpPr><xdr:spPr><a:xfrm rot=\"" + std::to_string(i % 360 * 60000) + "\"><a:off x=\"" +
                   std::to_string(i * 12700) + "\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"190500\"/></a:xfrm>"
                   "<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 16667\"/></a:avLst></a:prstGeom>"
                   "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"ff0000\"/></a:gs><a:gs pos=\"100000\">"
                   "<a:schemeClr val=\"accent1\"><a:lumMod val=\"75000\"/></a:schemeClr></a:gs></a:gsLst>"
                   "<a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/>"
                   "</a:solidFill><a:tailEnd type=\"triangle\"/></a:ln></xdr:spPr><xdr:txBody><a:bodyPr anchor=\"ctr\"/>"
                   "<a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" sz=\"1100\" b=\"1\"/><a:t>Shape " + n +
                   "</a:t></a:r></a:p></xdr:txBody></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>";
        }
        xml += "</xdr:wsDr>";
        return std::vector<std::uint8_t>(xml.begin(), xml.end());
    }();
    return bytes;
}

// Maps a benchmark argument to its part: 0 is the chart and any other value the drawing. label()
// makes the same choice, so a new part has to be added to both.
const std::vector<std::uint8_t>& part(int which)
{
    return which == 0 ? chart() : drawing();
}

// The sizes in these texts are written out by hand and have to follow the counts in chart() and
// drawing().
void label(benchmark::State& state)
{
    state.SetLabel(state.range(0) == 0 ? "chart, 100,000 points" : "drawing, 10,000 shapes");
}

double peak_mb()
{
    // ru_maxrss covers the process since its start, in kilobytes on Linux. The figure for the
    // drawing therefore includes whatever peak the chart reached earlier in the same run.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_LibxmlTreeFloor(benchmark::State& state)
{
    const auto& bytes = part(int(state.range(0)));
    for (auto _ : state) {
        // XML_PARSE_HUGE lifts libxml2's built-in size limits, which exist to stop oversized
        // input, and XML_PARSE_NONET forbids network access while parsing.
        xmlDocPtr doc = xmlReadMemory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_HUGE);
        benchmark::DoNotOptimize(doc);
        // Freeing the tree is inside the measured time, as destroying the scope is in BM_Read, so
        // the two figures cover the same kind of work.
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(int64_t(bytes.size() * state.iterations()));
    label(state);
}
// Each run takes half a second and varies little: once in the default run, three times with
// QV_BENCH_FULL (tools/bench.sh --full).
int Repeats()
{
    // The BENCHMARK lines call this while the program's static objects are being set up, before
    // main. The variable must therefore be in the environment at start. Only a value beginning
    // with 1 selects three iterations.
    const char* full = std::getenv("QV_BENCH_FULL");
    return full && *full == '1' ? 3 : 1;
}

// The two Arg calls register one run for the chart and one for the drawing. The iteration count is
// fixed, so the library doesn't search for one of its own.
BENCHMARK(BM_LibxmlTreeFloor)->Arg(0)->Arg(1)->Iterations(Repeats())->Unit(benchmark::kMillisecond);

// Measures making a scope, reading the part and destroying the scope together. The part is fetched
// before the loop, which keeps its construction out of the time.
void BM_Read(benchmark::State& state)
{
    const auto& bytes = part(int(state.range(0)));
    for (auto _ : state) {
        IOSCOPE* io = msox::create_ioscope();
        IOCONTEXT ctx;
        xmlbind::Stream in(bytes);
        // No root object is prepared here: load_element returns the root itself, null when the
        // read fails. That lets one loop serve both parts although their root elements differ.
        // Failures counted in the context also reject the round, so a partial read isn't reported
        // as a result.
        if (!xmlbind::sax::load_element(io, &ctx, in) || ctx.failures) {
            state.SkipWithError("the part did not load");
            io->destroy();
            return;
        }
        io->destroy();
    }
    state.SetBytesProcessed(int64_t(bytes.size() * state.iterations()));
    state.counters["peak_MB"] = peak_mb();
    label(state);
}
BENCHMARK(BM_Read)->Arg(0)->Arg(1)->Iterations(Repeats())->Unit(benchmark::kMillisecond);

// Measures save_element and the output stream. Making the scope, reading the part and destroying
// the scope all happen while the clock is paused.
void BM_Write(benchmark::State& state)
{
    // Each round writes a part read into a scope of its own, as a program saves what it loaded.
    std::size_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        IOSCOPE* io = msox::create_ioscope();
        IOCONTEXT ctx;
        // part() is called inside the pause, so even when a filter selects only this benchmark,
        // building the bytes on first use isn't timed.
        xmlbind::Stream in(part(int(state.range(0))));
        A_CT_base* root = xmlbind::sax::load_element(io, &ctx, in);
        state.ResumeTiming();
        xmlbind::Stream out;
        // A failed load shows up only here, as a null root. The test for it comes first, so
        // save_element isn't called without something to save.
        if (!root || !xmlbind::sax::save_element(io, &ctx, nullptr, root, out)) {
            state.SkipWithError("the part did not load or was not written");
            io->destroy();
            return;
        }
        written += out.content().size();
        state.PauseTiming();
        // The scope goes only after the size of the output has been taken and the clock stopped.
        io->destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(written));
    state.counters["peak_MB"] = peak_mb();
    label(state);
}
BENCHMARK(BM_Write)->Arg(0)->Arg(1)->Iterations(Repeats())->Unit(benchmark::kMillisecond);

} // namespace

// The benchmarks registered themselves through the BENCHMARK lines, so the library's standard main
// is enough.
BENCHMARK_MAIN();
