// Reading and writing a large document part through the handlers (100 and 300 pages, 100 and 1,000
// with QV_BENCH_FULL, or the QV_BENCH_PAGES given: thirty formatted paragraphs and a small table a page), beside libxml2's own
// reader over the same bytes as the floor. After the benchmarks python3-docx loads and saves a
// document of the same part at each size for comparison (bench_docx.py).
#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "ooxml_type_ids.h"
#include "oxcomplex/wml/CT_Body.h"
#include "oxcomplex/wml/CT_Document.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace xmlbind::impl;
namespace wml = msox::ooxml::wml::_2006::main;

// QV_BENCH_PAGES wins over QV_BENCH_FULL when it is set and not empty, and then gives a single
// size. Text that strtoul can't read counts as 0 pages, which still makes a body holding its
// section properties. main calls this twice, for registration and for the comparison, so both
// cover the same sizes.
std::vector<std::size_t> page_counts()
{
    const char* n = std::getenv("QV_BENCH_PAGES");
    if (n && *n)
        return {std::strtoul(n, nullptr, 10)};
    const char* full = std::getenv("QV_BENCH_FULL");
    if (full && *full == '1')
        return {100, 1000};
    return {100, 300};
}

// Builds the part for one size on first use and keeps it for the rest of the process, so the
// benchmarks and the comparison all work on identical bytes. The returned reference stays valid
// when other sizes are added later, because a std::map doesn't move its elements.
const std::vector<std::uint8_t>& document(std::size_t pages)
{
    static std::map<std::size_t, std::vector<std::uint8_t>> made;
    // try_emplace puts an empty vector in place for a new size, and added tells whether it still
    // has to be filled. A size seen before returns at once without building the text again.
    auto [it, added] = made.try_emplace(pages);
    if (!added)
        return it->second;
    it->second = [pages] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
        for (std::size_t page = 0; page < pages; ++page) {
            // Bookmark ids and names count from 0 while the visible text counts from 1: the first
            // page gets id 0, name p0 and the text "Page 1". The bookmark sits inside the heading
            // paragraph, so it adds no child to the body.
            xml += "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:bookmarkStart w:id=\"" + std::to_string(page) +
                   "\" w:name=\"p" + std::to_string(page) + "\"/><w:r><w:t>Page " + std::to_string(page + 1) +
                   "</w:t></w:r><w:bookmarkEnd w:id=\"" + std::to_string(page) + "\"/></w:p>";
            // With the heading before this loop and the table and page-break paragraph after it, a
            // page puts 1 + 30 + 1 + 1 = 33 children into the body, so 100 pages make 3,300 before
            // the closing section properties.
            for (int para = 0; para < 30; ++para) {
                // Three runs with different properties make the handlers build run-property
                // objects as well as text. The runs whose text begins or ends with a space carry
                // xml:space="preserve", which marks that space as content.
                xml += "<w:p><w:pPr><w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/><w:jc w:val=\"both\"/></w:pPr>"
                       "<w:r><w:t xml:space=\"preserve\">Plain text of the paragraph, long enough to wrap once or twice on the page, </w:t></w:r>"
                       "<w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t>bold words</w:t></w:r>"
                       "<w:r><w:rPr><w:i/><w:color w:val=\"C00000\"/></w:rPr><w:t xml:space=\"preserve\"> and an italic end.</w:t></w:r></w:p>";
            }
            xml += "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>"
                   "<w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
            // Four rows of three cells give 12 cells a page, with texts from r0c0 to r3c2.
            for (int row = 0; row < 4; ++row) {
                xml += "<w:tr>";
                for (int col = 0; col < 3; ++col)
                    xml += "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>r" + std::to_string(row) +
                           "c" + std::to_string(col) + "</w:t></w:r></w:p></w:tc>";
                xml += "</w:tr>";
            }
            xml += "</w:tbl><w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
        }
        xml += "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
               "w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
        return std::vector<std::uint8_t>(xml.begin(), xml.end());
    }();
    return it->second;
}

// Linux reports ru_maxrss in kilobytes, hence the division by 1024. It is the high-water mark of
// the process and doesn't fall when memory is freed, so a benchmark that runs after a larger one
// shows at least the larger one's peak.
double peak_mb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_LibxmlReaderFloor(benchmark::State& state)
{
    // Taken before the loop, so building the text on first use isn't part of the measured time.
    const auto& bytes = document(std::size_t(state.range(0)));
    std::size_t nodes = 0;
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForMemory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), nullptr,
                                                     nullptr, XML_PARSE_NONET);
        // xmlTextReaderRead returns 1 for each node, 0 at the end of the text and a negative value
        // on a parse error, so either of the latter two ends the loop.
        while (xmlTextReaderRead(reader) == 1)
            ++nodes;
        xmlFreeTextReader(reader);
    }
    benchmark::DoNotOptimize(nodes);
    state.SetBytesProcessed(int64_t(bytes.size() * state.iterations()));
}


// Times a full life cycle: making the scope, reading the part into objects and destroying the
// scope are all inside the measured region. The root object is created first by its type id and
// then filled by load_element_here.
void BM_ReadDocument(benchmark::State& state)
{
    const auto& bytes = document(std::size_t(state.range(0)));
    std::uint32_t blocks = 0;
    for (auto _ : state) {
        IOSCOPE* io = msox::create_ioscope();
        IOCONTEXT ctx;
        xmlbind::Stream in(bytes);
        auto* doc = static_cast<wml::C_CT_Document*>(io->ct_scope()->create_object(msox::ids::wml::CT_Document));
        // A load can return true and still have counted failures in the context, so both are
        // checked; otherwise an incomplete read would pass as a fast one.
        if (!xmlbind::sax::load_element_here(io, &ctx, in, doc) || ctx.failures) {
            state.SkipWithError("the document did not load");
            // SkipWithError only marks the run and doesn't leave the function, so the scope has to
            // be destroyed and the return made by hand.
            io->destroy();
            return;
        }
        // The count is taken before destroy() because doc was created through this scope.
        blocks = doc->get_body()->count();
        io->destroy();
    }
    state.SetBytesProcessed(int64_t(bytes.size() * state.iterations()));
    state.counters["blocks"] = blocks;
    state.counters["peak_MB"] = peak_mb();
}


void BM_WriteDocument(benchmark::State& state)
{
    // Each round writes a document read into a scope of its own, as a program saves what it loaded.
    std::size_t written = 0;
    for (auto _ : state) {
        // Reading the document is only preparation here, so the clock stands still until the
        // objects are ready.
        state.PauseTiming();
        IOSCOPE* io = msox::create_ioscope();
        IOCONTEXT ctx;
        xmlbind::Stream in(document(std::size_t(state.range(0))));
        A_CT_base* doc = io->ct_scope()->create_object(msox::ids::wml::CT_Document);
        bool loaded = xmlbind::sax::load_element_here(io, &ctx, in, doc);
        state.ResumeTiming();
        xmlbind::Stream out;
        if (!loaded || !xmlbind::sax::save_element(io, &ctx, nullptr, doc, out)) {
            state.SkipWithError("the document did not load or was not written");
            io->destroy();
            return;
        }
        // Throughput is reckoned from the bytes produced, not from the source, since the written
        // text need not have the length of the one read.
        written += out.content().size();
        // Destroying the scope isn't part of writing and is left out of the time. The clock must
        // run again before the round ends, as the next round starts by pausing it.
        state.PauseTiming();
        io->destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(written));
    state.counters["peak_MB"] = peak_mb();
}


} // namespace

// Has a main of its own because the sizes come from the environment at run time and the comparison
// follows the benchmarks. The exit status is 1 if the comparison script failed for at least one
// size.
int main(int argc, char** argv)
{
    // Each benchmark gets one run per size, so the default of two sizes gives six runs of three
    // iterations. Registration has to come before RunSpecifiedBenchmarks, which only sees what is
    // registered by then.
    for (auto* b : {benchmark::RegisterBenchmark("BM_LibxmlReaderFloor", BM_LibxmlReaderFloor),
                    benchmark::RegisterBenchmark("BM_ReadDocument", BM_ReadDocument),
                    benchmark::RegisterBenchmark("BM_WriteDocument", BM_WriteDocument)})
        for (std::size_t pages : page_counts())
            b->Arg(int64_t(pages))->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The peer on the same part at each size.
    int failed = 0;
    for (std::size_t pages : page_counts()) {
        // The process id in the name keeps two runs at the same time from writing over each
        // other's file.
        std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("qv_document_bench_" + std::to_string(getpid()) + ".xml");
        {
            const auto& bytes = document(pages);
            // The stream is a temporary, destroyed at the end of this statement. That flushes and
            // closes the file before the script opens it.
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        std::printf("%zu pages:\n", pages);
        std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/ooxml/oxparts/bench/bench_docx.py '" + file.string() + "'";
        // stdout is buffered when it goes to a file or pipe; without the flush the script's output
        // could appear ahead of its heading.
        std::fflush(stdout);
        // A failure is remembered but doesn't stop the loop, so the remaining sizes are still
        // compared and the temporary file is still removed.
        if (std::system(cmd.c_str()) != 0)
            failed = 1;
        std::filesystem::remove(file);
    }
    return failed;
}
