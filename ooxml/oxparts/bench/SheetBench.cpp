// Reading and writing a large worksheet part through the handlers (QV_BENCH_CELLS cells, default
// 100,000, a million with QV_BENCH_FULL, ten to a row), beside libxml2's own reader over the same
// bytes as the floor. After the benchmarks python3-openpyxl loads and writes a workbook of the same
// sheet for comparison (bench_openpyxl.py).
#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "ooxml_type_ids.h"
#include "oxcomplex/sml/CT_Row.h"
#include "oxcomplex/sml/CT_SheetData.h"
#include "oxcomplex/sml/CT_Worksheet.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace xmlbind::impl;
namespace sml = msox::ooxml::sml::_2006::main;

// QV_BENCH_CELLS decides whenever it is set, even if empty: an empty or unreadable value counts as
// 0 and gives a sheet without rows. Otherwise a QV_BENCH_FULL beginning with 1 chooses the
// million, and the default is 100,000.
std::size_t cell_count()
{
    const char* n = std::getenv("QV_BENCH_CELLS");
    const char* full = std::getenv("QV_BENCH_FULL");
    return n ? std::strtoul(n, nullptr, 10) : full && *full == '1' ? 1000000 : 100000;
}

// Turns a zero-based column index into its letters. The letters have no zero digit, so each step
// works on i - 1: index 0 gives A and 25 gives Z. Index 26 becomes 27, yields A and leaves (27 -
// 1) / 26 = 1, which yields another A, so the result is AA.
std::string column(std::size_t i)
{
    std::string s;
    for (++i; i; i = (i - 1) / 26)
        s.insert(s.begin(), char('A' + (i - 1) % 26));
    return s;
}

// Numbers, shared-string indexes and formulas, as a real sheet mixes them.
const std::vector<std::uint8_t>& sheet()
{
    static std::vector<std::uint8_t> bytes = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        // Rounds up, so a remainder gets a row of its own: 25 cells make (25 + 9) / 10 = 3 rows.
        std::size_t cells = cell_count(), rows = (cells + 9) / 10;
        for (std::size_t r = 1; r <= rows; ++r) {
            xml += "<row r=\"" + std::to_string(r) + "\" spans=\"1:10\">";
            // The second condition ends the last row early. With 25 cells, row 3 stops after five,
            // at E3, though its spans attribute still says 1:10.
            for (std::size_t c = 0; c < 10 && (r - 1) * 10 + c < cells; ++c) {
                std::string ref = column(c) + std::to_string(r);
                if (c % 3 == 0)
                    xml += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string((r * 7 + c) % 5000) + "</v></c>";
                else if (c % 3 == 1)
                    xml += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(r * 1.25 + double(c)) + "</v></c>";
                else
                    xml += "<c r=\"" + ref + "\"><f>" + column(c - 1) + std::to_string(r) + "*2</f><v>" +
                           std::to_string(r * 2.5 + 2.0 * double(c - 1)) + "</v></c>";
            }
            xml += "</row>";
        }
        xml += "</sheetData></worksheet>";
        return std::vector<std::uint8_t>(xml.begin(), xml.end());
    }();
    return bytes;
}

double peak_mb()
{
    // The kernel's figure is in kilobytes on Linux and only ever rises during a process, so the
    // value reported after writing also covers the reading done before it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_LibxmlReaderFloor(benchmark::State& state)
{
    // The first call builds the sheet, outside the loop and so outside the time.
    const auto& bytes = sheet();
    std::size_t nodes = 0;
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForMemory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), nullptr,
                                                     nullptr, XML_PARSE_NONET);
        while (xmlTextReaderRead(reader) == 1)
            ++nodes;
        xmlFreeTextReader(reader);
    }
    // Keeps the compiler from treating the count, and the work of making it, as unused.
    benchmark::DoNotOptimize(nodes);
    state.SetBytesProcessed(int64_t(bytes.size() * state.iterations()));
}
BENCHMARK(BM_LibxmlReaderFloor)->Iterations(3)->Unit(benchmark::kMillisecond);

// Reads the sheet into a new scope in every round and destroys it again, all inside the measured
// time, so no round profits from objects an earlier one left behind.
void BM_ReadSheet(benchmark::State& state)
{
    const auto& bytes = sheet();
    std::uint32_t rows = 0;
    for (auto _ : state) {
        IOSCOPE* io = msox::create_ioscope();
        IOCONTEXT ctx;
        xmlbind::Stream in(bytes);
        auto* ws = static_cast<sml::C_CT_Worksheet*>(io->ct_scope()->create_object(msox::ids::sml::CT_Worksheet));
        // Either a refused load or a failure counted in the context ends the benchmark with an
        // error instead of a time.
        if (!xmlbind::sax::load_element_here(io, &ctx, in, ws) || ctx.failures) {
            state.SkipWithError("the sheet did not load");
            io->destroy();
            return;
        }
        // The row count is copied out while the scope still exists. It is reported as a counter,
        // so a run shows how much was read.
        rows = ws->get_sheetData()->row_count();
        io->destroy();
    }
    state.SetBytesProcessed(int64_t(bytes.size() * state.iterations()));
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_ReadSheet)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WriteSheet(benchmark::State& state)
{
    // Each round writes a sheet read into a scope of its own, as a program saves what it loaded.
    std::size_t written = 0;
    // Only the part between the first ResumeTiming and the next PauseTiming is meant to be
    // measured: creating the output stream and saving the sheet into it.
    for (auto _ : state) {
        state.PauseTiming();
        IOSCOPE* io = msox::create_ioscope();
        IOCONTEXT ctx;
        xmlbind::Stream in(sheet());
        A_CT_base* ws = io->ct_scope()->create_object(msox::ids::sml::CT_Worksheet);
        bool loaded = xmlbind::sax::load_element_here(io, &ctx, in, ws);
        state.ResumeTiming();
        xmlbind::Stream out;
        // The load result is tested here, after the clock has resumed, so one error path covers
        // both a failed load and a failed save and destroys the scope for either.
        if (!loaded || !xmlbind::sax::save_element(io, &ctx, nullptr, ws, out)) {
            state.SkipWithError("the sheet did not load or was not written");
            io->destroy();
            return;
        }
        written += out.content().size();
        state.PauseTiming();
        io->destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(written));
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_WriteSheet)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

// The benchmarks have registered themselves by the time this starts. It runs them, writes the
// sheet to a temporary file and hands that file to the comparison script.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The peer on the same sheet.
    std::filesystem::path file = std::filesystem::temp_directory_path() / "qv_sheet_bench.xml";
    {
        const auto& bytes = sheet();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the script reads it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/ooxml/oxparts/bench/bench_openpyxl.py '" + file.string() + "'";
    // Puts the output so far ahead of what the script prints when stdout is buffered.
    std::fflush(stdout);
    int rc = std::system(cmd.c_str());
    std::filesystem::remove(file);
    // std::system returns a wait status, not the script's own exit code. A script that exits with
    // 1 gives 256 on Linux, whose low eight bits are 0, so returning rc directly would look like
    // success.
    return rc == 0 ? 0 : 1;
}
