// The reader-writer over one drawing part of QV_BENCH_SHAPES shapes (default 3,000, 10,000 with
// QV_BENCH_FULL): parsing alone into a node tree (the floor), the import (element tree, each shape read and applied to
// an attribute set) and the export (each set imported by a new shape and written out); beside
// them LibreOffice converting a presentation of as many shapes, less an empty one's, in the same
// run. Peak memory is reported as a counter.
#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/core/Scope.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/PropsBase.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_ShapeProperties.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;

int Shapes()
{
    // 3,000 in the default run (LibreOffice takes seconds a few thousand), 10,000 with QV_BENCH_FULL.
    const char* full = std::getenv("QV_BENCH_FULL");
    // Only the first character of QV_BENCH_FULL is looked at.
    const int fallback = full && *full == '1' ? 10000 : 3000;
    const char* n = std::getenv("QV_BENCH_SHAPES");
    const int v = n ? std::atoi(n) : fallback;
    // A positive QV_BENCH_SHAPES overrides either default. Text that is no number reads as 0 and,
    // like a negative count, falls back.
    return v > 0 ? v : fallback;
}

// A slide whose shape tree holds the shapes: presets, turns, solid fills, dashed outlines.
const std::string& SlideXml()
{
    // Built once, on the first call. The benchmarks fetch it before their timing loops, so making
    // the text is not measured.
    static const std::string xml = [] {
        static const char* presets[] = {"rect", "ellipse", "roundRect", "triangle", "rightArrow"};
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sld "
                        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
                        "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>";
        const int n = Shapes();
        char colour[8];
        for (int i = 0; i < n; ++i) {
            // The product is unsigned and wraps, and the mask keeps 24 bits, so the six digits and
            // the terminator fit the buffer. Shape 1 gets 2654435761 = 0x9E3779B1, hence "3779B1";
            // neighbouring shapes get very different colours.
            std::snprintf(colour, sizeof colour, "%06X", (i * 2654435761u) & 0xFFFFFF);
            // Ids start at 2 because the root group has 1. Each shape turns one degree (60000
            // units) further and wraps after a full turn, so shape 361 is back at 60000. A row
            // holds 100 shapes: shape 250 sits at x = 50 * 91440 and y = 2 * 45720.
            s += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(i + 2) + "\" name=\"s" + std::to_string(i) +
                 "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm rot=\"" + std::to_string((i * 60000) % 21600000) +
                 "\"" + (i % 7 == 0 ? " flipH=\"1\"" : "") + "><a:off x=\"" + std::to_string((i % 100) * 91440) +
                 "\" y=\"" + std::to_string((i / 100) * 45720) + "\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm>"
                 "<a:prstGeom prst=\"" + presets[i % 5] + "\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"" +
                 colour + "\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
                 "<a:prstDash val=\"dash\"/></a:ln></p:spPr></p:sp>";
        }
        return s + "</p:spTree></p:cSld></p:sld>";
    }();
    return xml;
}

// Walks the tree depth first and gathers pointers into it, which are good only until the io scope
// is destroyed. It does not descend into an spPr, and the group's grpSpPr is not collected because
// its local name differs.
void CollectShapeProps(const xmlbind::impl::A_CT_base* e, std::vector<const dml::C_CT_ShapeProperties*>& out)
{
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(e)) {
        if (!c.object)
            continue;
        if (c.local == u"spPr") {
            // The name alone is not enough: an spPr that is not a DrawingML shape-properties
            // element is left out.
            if (auto* sp = c.object->as<dml::C_CT_ShapeProperties>())
                out.push_back(sp);
        } else {
            CollectShapeProps(c.object, out);
        }
    }
}

// The initialisers build on one another, so manager and schemes must stay declared before
// translate.
struct Context final : dgxio::AShapePropsContext {
    explicit Context(const dgxio::color::ManagerRef& m)
        : manager(m), schemes(manager->CreateScheme()), translate(dgxio::create_color_translator(manager, schemes))
    {
    }
    dgxio::color::SchemeRef scheme() override { return schemes; }
    dgxio::Theme* theme() override { return nullptr; }
    dgxio::TranslatorRef translator() override { return translate; }
    bool writes_given_only() override { return false; }
    dgxio::color::ManagerRef manager;
    dgxio::color::SchemeRef schemes;
    dgxio::TranslatorRef translate;
};

// VmHWM is the highest resident size of the whole process so far and never falls. A benchmark that
// runs later therefore reports at least the peak of the earlier ones; run one alone to get its own
// figure. Returns 0 when the file or the line is missing.
long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

void BM_ParseOnly(benchmark::State& state)
{
    const std::string& xml = SlideXml();
    for (auto _ : state) {
        xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
        // Copying the text into the stream is timed here just as in Run, which keeps this floor
        // comparable with the import.
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        xmlbind::impl::IOCONTEXT ctx;
        benchmark::DoNotOptimize(xmlbind::sax::load_node_tree(io, &ctx, in));
        // Destroyed in every iteration, so trees do not pile up and the teardown is part of the
        // measured time.
        io->destroy();
    }
    state.SetBytesProcessed(std::int64_t(xml.size()) * std::int64_t(state.iterations()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// Import: the part into elements, every shape read and applied; with export, each set then goes
// into a new shape that writes its spPr.
void Run(benchmark::State& state, bool write)
{
    const std::string& xml = SlideXml();
    std::size_t written = 0;
    for (auto _ : state) {
        // The inner block ends before io->destroy(), so the scope, its items and the stream are
        // gone while the elements they may point to still exist.
        xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
        {
            xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
            xmlbind::impl::IOCONTEXT ctx;
            xmlbind::impl::A_CT_base* slide = xmlbind::sax::load_element(io, &ctx, in);
            std::vector<const dml::C_CT_ShapeProperties*> props;
            CollectShapeProps(slide, props);
            // No part and no image store are given: the generated shapes hold no pictures.
            dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
            dgxio::color::ManagerRef manager;
            scope->color_manager(manager);
            Context context(manager);
            dgxio::Group* top = scope->factory()->create_top_group(scope.get());
            xmlbind::Stream out;
            for (const dml::C_CT_ShapeProperties* sp : props) {
                // Shapes belong to the scope's collector and stay until the block ends, so the
                // peak covers all of them at once; the export run holds twice as many.
                dgxio::Shape* shape = top->add_shape();
                shape->read_shape_properties(sp);
                // A fresh set for each shape, so attributes of one can't leak into the next.
                dgxio::LocalAttributeSet set;
                shape->apply(context, &set);
                if (!write)
                    continue;
                dgxio::Shape* again = top->add_shape();
                again->import_attributes(context, &set);
                // The transform and the preset are copied straight from the first shape, while the
                // other properties reach the second one through the set.
                if (shape->transform()) {
                    dgxio::Transform2D* t = again->create_transform();
                    t->bounds = shape->transform()->bounds;
                    t->rotation = shape->transform()->rotation;
                }
                again->preset = shape->preset;
                // A null result means there is nothing to save, and the shape adds no output.
                if (dml::C_CT_ShapeProperties* e = again->write_shape_properties()) {
                    // The element is saved as a root, outside any parent, so it gets its
                    // namespace, prefix and name first. Every shape appends to the same stream.
                    e->set_element_name(dgxio::k_dml_uri, u"a", u"spPr");
                    xmlbind::sax::save_element(io, nullptr, nullptr, e, out);
                }
            }
            // Overwritten in each iteration, so the counter shows the size of one full export, not
            // a sum over iterations.
            written = out.content().size();
        }
        io->destroy();
    }
    state.counters["shapes"] = Shapes();
    if (write)
        state.counters["written_bytes"] = double(written);
    state.counters["peak_kB"] = double(PeakKilobytes());
}

void BM_Import(benchmark::State& state) { Run(state, false); }
void BM_ImportExport(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportExport)->Unit(benchmark::kMillisecond);

// LibreOffice turning a flat ODF presentation of as many rectangles into .pptx, less the same for
// an empty one: the outside peer's cost of the same drawing.
void BM_LibreOfficeBeside(benchmark::State& state)
{
    // Without LibreOffice this benchmark reports an error and returns before its loop, while the
    // others still run.
    if (!std::filesystem::exists("/usr/bin/soffice")) {
        state.SkipWithError("LibreOffice is not installed (/usr/bin/soffice)");
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() / "qv_dgxio_bench";
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, int shapes) {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
                        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
                        "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body>"
                        "<office:presentation><draw:page draw:name=\"p1\">";
        // The integer division i / 100 comes first and gives the row: shape 250 lies at x = 50 *
        // 0.25 = 12.5 cm and y = 2 * 0.12 = 0.24 cm.
        for (int i = 0; i < shapes; ++i)
            s += "<draw:rect svg:x=\"" + std::to_string(i % 100 * 0.25) + "cm\" svg:y=\"" + std::to_string(i / 100 * 0.12) +
                 "cm\" svg:width=\"2.5cm\" svg:height=\"1.2cm\"/>";
        s += "</draw:page></office:presentation></office:body></office:document>";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a conversion opens it.
        std::ofstream(dir / name) << s;
    };
    write("empty.fodp", 0);
    write("shapes.fodp", Shapes());
    // Returns the wall-clock seconds of the whole child process, or -1 when the command exits with
    // an error. Changing to the directory first makes the converted file land there too.
    auto convert = [&](const char* name) {
        const std::string cmd = "cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" +
                                qvbench::SofficeProfile((dir / "profile").string()) + " --headless --convert-to pptx '" + name +
                                "' >/dev/null 2>&1";
        const auto start = std::chrono::steady_clock::now();
        const int rc = std::system(cmd.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return rc == 0 ? seconds : -1.0;
    };
    // This conversion is outside the timed loop and its result is ignored, so setting up a profile
    // does not count against the peer.
    if (!qvbench::SofficeProfileMade())
        convert("empty.fodp"); // the first run sets the profile up
    for (auto _ : state) {
        // Subtracting the empty conversion removes start-up and shutdown: 2.0 s empty and 5.5 s
        // full would report 3.5 s for the shapes.
        const double empty = convert("empty.fodp"), full = convert("shapes.fodp");
        if (empty < 0 || full < 0) {
            state.SkipWithError("LibreOffice did not convert");
            break;
        }
        // With few shapes, noise can make the empty run the slower one; the clamp keeps the
        // reported time from going negative.
        state.SetIterationTime(std::max(0.0, full - empty));
    }
    state.counters["shapes"] = Shapes();
}
// Manual time is needed for SetIterationTime to count, and it covers work done in a child process.
// One iteration is enough, as each starts LibreOffice twice.
BENCHMARK(BM_LibreOfficeBeside)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to come first: it takes the --benchmark_ flags, such as the filter, that decide what the
    // next call runs.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
