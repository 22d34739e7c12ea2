// Every preset shape and text warp laid out and drawn: into a counting tape, and painted with
// cairo at 200 by 100 pixels; and the LibreOffice comparison deck's cases (every preset at three
// frames with two adjust sets) painted with cairo, beside /usr/bin/soffice converting that deck.
#include "servers/qvdraw/shape-model/Ideal.h"
#include "servers/qvdraw/tests/CairoTape.h"
#include "servers/qvdraw/tests/TestDom.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qvo;
using namespace qvo::shapes;

namespace {

// Reads the definitions under the named root. An adjust of 0 means the defaults are kept; any
// other value is given to every variable of every definition. Without the root element the list is
// empty, and a definition that does not read is left out.
std::vector<TPtr<I_ideal>> load(const std::string& path, const char16_t* root_name, double adjust = 0)
{
    std::vector<TPtr<I_ideal>> out;
    TPtr<qvo::xml::dom::I_node> root = qvdraw_test::child_named(qvdraw_test::parse_xml_file(path), root_name);
    for (TPtr<qvo::xml::dom::I_node> e = root ? root->first_child() : TPtr<qvo::xml::dom::I_node>(); e;
         e = e->next_sibling()) {
        IDEAL_parts r;
        // Text and comments between the definitions are nodes too, so the type is checked before
        // the node is read.
        if (e->node_type() != qvo::xml::dom::element_node ||
            !shapes::xml::read_definition(ctx::c_ctx::local(), e, r).succeeded())
            continue;
        if (adjust != 0 && r.values) {
            std::unique_ptr<variable_iterator> it(r.values->variables());
            for (; !it->is_done(); it->next()) {
                TPtr<I_variable> v;
                it->current(v);
                v->set(adjust);
            }
            // Needed after the direct sets, so that guides computed from the variables do not keep
            // earlier values.
            r.values->invalidate_all();
        }
        out.push_back(create_ideal(r));
    }
    return out;
}

// Shapes first, then warps, read once on the first call and kept until the program ends.
const std::vector<TPtr<I_ideal>>& all()
{
    static const std::vector<TPtr<I_ideal>> defs = [] {
        auto shapes = load(QVDRAW_GEN_DIR "/SHAPES.xml", u"presetShapeDefinitons");
        auto warps = load(QVDRAW_GEN_DIR "/TEXTWARPS.xml", u"presetTextWarpDefinitions");
        shapes.insert(shapes.end(), warps.begin(), warps.end());
        return shapes;
    }();
    return defs;
}

// Does nothing but count the calls, so the time measured with it is mostly that of the layout. The
// total is also what keeps the work from being optimised away.
struct CountingTape final : I_tape {
    size_t n = 0;
    void begin_path(path_draw_state&, INT32, bool, bool) override { ++n; }
    void move_to(path_draw_state&, const TDPoint<double>&) override { ++n; }
    void line_to(path_draw_state&, const TDPoint<double>&) override { ++n; }
    void curve_to(path_draw_state&, const TDPoint<double>&, const TDPoint<double>&, const TDPoint<double>&) override
    {
        ++n;
    }
    void close_figure(path_draw_state&) override { ++n; }
    void end_drawing(path_draw_state&) override { ++n; }
};

// Lays out every definition once, in the same 200 by 100 frame, into the given tape.
void run(I_tape& tape)
{
    for (const auto& d : all()) {
        // A new request each time, because the layout leaves its results in it.
        layout_request rq;
        rq.frame = {0, 0, 200, 100};
        rq.tape = &tape;
        d->layout(rq);
        // The layout hands the handle and site arrays to the caller; without these deletes each
        // pass would leak them.
        delete rq.handles;
        delete rq.sites;
    }
}

void BM_LayoutCounting(benchmark::State& state)
{
    CountingTape tape;
    for (auto _ : state)
        run(tape);
    benchmark::DoNotOptimize(tape.n);
    // An item is one definition laid out, so the rate can be compared with that of BM_LayoutCairo.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(all().size()));
}
BENCHMARK(BM_LayoutCounting);

void BM_LayoutCairo(benchmark::State& state)
{
    // The image has the size of the frame in run. It is not wiped between definitions, so they are
    // painted over one another.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 100);
    cairo_t* cr = cairo_create(s);
    qvdraw_test::CairoTape tape(cr);
    for (auto _ : state)
        run(tape);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(all().size()));
}
BENCHMARK(BM_LayoutCairo);

// The deck's frames on its 216-pixel page: square, 2:1 and 1:3.
constexpr TDRect<double> kDeckFrames[] = {{54, 54, 162, 162}, {36, 72, 180, 144}, {84, 36, 132, 180}};

void BM_DeckCairo(benchmark::State& state)
{
    // The library can call this function several times while it settles on an iteration count; as
    // statics the two sets are read once, before the timed loop.
    static const std::vector<TPtr<I_ideal>> defaults = load(QVDRAW_GEN_DIR "/SHAPES.xml", u"presetShapeDefinitons");
    // The second adjust set: the same definitions with every variable at 60000.
    static const std::vector<TPtr<I_ideal>> sixty = load(QVDRAW_GEN_DIR "/SHAPES.xml", u"presetShapeDefinitons", 60000);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 216, 216);
    cairo_t* cr = cairo_create(s);
    qvdraw_test::CairoTape tape(cr);
    for (auto _ : state) {
        for (const auto* set : {&defaults, &sixty})
            for (const auto& d : *set)
                for (const auto& frame : kDeckFrames) {
                    // Paints the page white before each case, as each slide of the deck starts
                    // empty; this is part of the measured time.
                    cairo_set_source_rgb(cr, 1, 1, 1);
                    cairo_paint(cr);
                    layout_request rq;
                    rq.frame = frame;
                    rq.tape = &tape;
                    d->layout(rq);
                    delete rq.handles;
                    delete rq.sites;
                }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    // Two adjust sets times three frames: 187 definitions make 2 * 187 * 3 = 1,122 cases. Both
    // sets come from the same file, so the size of one stands for both.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(2 * defaults.size() * std::size(kDeckFrames)));
}
BENCHMARK(BM_DeckCairo)->Unit(benchmark::kMillisecond);

// LibreOffice converting the same deck to PDF, once (on the benchmark command's profile, else a
// fresh one); false when it failed.
bool PeerDeck()
{
    if (access("/usr/bin/soffice", X_OK) != 0) {
        std::printf("/usr/bin/soffice: not measured (not installed)\n");
        return true;
    }
    // Named by process id, so that two runs do not write into the same deck.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qvdraw-bench-deck-" + std::to_string(getpid()));
    const std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) +
                            "/tools/presets/make_deck.py --seconds --shapes " QVDRAW_GEN_DIR "/SHAPES.xml --out " +
                            dir.string() + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    const auto at = out.find("soffice-seconds ");
    const std::string seconds = at == std::string::npos ? "" : out.substr(at + 16, out.find('\n', at) - at - 16);
    std::error_code ec;
    // Removed before the result is looked at, so that neither outcome leaves the deck behind. An
    // error while removing is ignored.
    std::filesystem::remove_all(dir, ec);
    if (at == std::string::npos) {
        std::fprintf(stderr, "/usr/bin/soffice --convert-to pdf of the deck: FAILED\n%s", out.c_str());
        return false;
    }
    // The counts are fixed text and not computed, so they have to be changed by hand when the
    // number of presets or cases changes.
    std::printf("/usr/bin/soffice --convert-to pdf of the deck (%s): %s s\n",
                "1,496 slides: the 1,122 cases and 374 custom-geometry twins", seconds.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The exit status depends on the comparison alone: 0 when it ran or the program is not
    // installed, 1 when it failed.
    return PeerDeck() ? 0 : 1;
}
