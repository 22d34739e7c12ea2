// Streaming a long RTF text in, laying it out and drawing it into a metafile; then LibreOffice's
// headless conversion of the same file to PDF is timed beside it (bench/soffice_pdf.py).
#include "platform/richedit/tests/TestHost.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// About 3,000 paragraphs of mixed formats, each long enough to wrap.
const std::string& LongRtf()
{
    // Built on the first call and kept, so the benchmarks and the peer's file share the same
    // bytes.
    static const std::string rtf = [] {
        // The colour table opens with an empty entry, the default colour, so \cf1 is the red and
        // \cf2 the blue.
        std::string s = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                        "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}\n";
        for (int i = 0; i < 3000; ++i) {
            // The test for 7 comes first: paragraph 35 is centred, 5 gets the hanging indent and 1
            // is justified.
            s += i % 7 == 0 ? "\\pard\\qc\\sb120\\sa120 " : i % 5 == 0 ? "\\pard\\li720\\fi-360 " : "\\pard\\qj ";
            s += "\\f0\\fs20 Paragraph " + std::to_string(i) + " has {\\b bold words}, {\\i\\f1\\fs24 italic ones} "
                 "and {\\cf1 coloured} text that runs on long enough to wrap across the width of the box "
                 "several times, {\\ul underlined}, {\\cf2\\strike struck} and plain again.\\par\n";
        }
        return s + "}";
    }();
    return rtf;
}

void BM_StreamIn(benchmark::State& state)
{
    // Host and services are made outside the loop, so their construction is not timed.
    TestHost host;
    Services s(host);
    for (auto _ : state)
        StreamIn(s, LongRtf());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LongRtf().size()));
}
BENCHMARK(BM_StreamIn)->Unit(benchmark::kMillisecond);

void BM_StreamInLayoutDraw(benchmark::State& state)
{
    TestHost host;
    Services s(host);
    RECTL box{0, 0, 600, 10000};
    for (auto _ : state) {
        StreamIn(s, LongRtf());
        // Without a file name the metafile is kept in memory, so no disk output enters the timing.
        HDC mdc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        s.ts->TxDraw(1, 0, nullptr, nullptr, mdc, nullptr, &box, nullptr, nullptr, nullptr, 0, TXTVIEW_INACTIVE);
        // Closing ends the device context and yields the metafile handle, which has to be deleted
        // or each iteration would leak one.
        DeleteEnhMetaFile(CloseEnhMetaFile(mdc));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LongRtf().size()));
}
BENCHMARK(BM_StreamInLayoutDraw)->Unit(benchmark::kMillisecond);

void BM_StreamOut(benchmark::State& state)
{
    TestHost host;
    Services s(host);
    // Loaded once before the loop, so only writing out is timed.
    StreamIn(s, LongRtf());
    // Sums what was really written, as the output need not be as long as the input.
    size_t bytes = 0;
    for (auto _ : state)
        bytes += StreamOut(s).size();
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_StreamOut)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The peer on the same file, for comparison.
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("qv_richedit_bench_" + std::to_string(getpid()) + ".rtf");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // converter opens the file.
    std::ofstream(file, std::ios::binary) << LongRtf();
    std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/platform/richedit/bench/soffice_pdf.py '" + file.string() + "'";
    // Pushes out buffered results first, so that they precede the child's output when stdout is a
    // pipe.
    std::fflush(stdout);
    int rc = std::system(cmd.c_str());
    std::filesystem::remove(file);
    // A failed conversion fails the whole run, even though the benchmarks have finished.
    return rc == 0 ? 0 : 1;
}
