// Every preset shape and text warp laid out and drawn: into a counting tape, and painted with
// cairo at 200 by 100 pixels.
#include "servers/qvdraw/shape-model/Ideal.h"
#include "servers/qvdraw/tests/CairoTape.h"
#include "servers/qvdraw/tests/TestDom.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace qvo;
using namespace qvo::shapes;

namespace {

std::vector<TPtr<I_ideal>> load(const std::string& path, const char16_t* root_name)
{
    std::vector<TPtr<I_ideal>> out;
    TPtr<qvo::xml::dom::I_node> root = qvdraw_test::child_named(qvdraw_test::parse_xml_file(path), root_name);
    for (TPtr<qvo::xml::dom::I_node> e = root ? root->first_child() : TPtr<qvo::xml::dom::I_node>(); e;
         e = e->next_sibling()) {
        IDEAL_parts r;
        if (e->node_type() == qvo::xml::dom::element_node &&
            shapes::xml::read_definition(ctx::c_ctx::local(), e, r).succeeded())
            out.push_back(create_ideal(r));
    }
    return out;
}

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

void run(I_tape& tape)
{
    for (const auto& d : all()) {
        layout_request rq;
        rq.frame = {0, 0, 200, 100};
        rq.tape = &tape;
        d->layout(rq);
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
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(all().size()));
}
BENCHMARK(BM_LayoutCounting);

void BM_LayoutCairo(benchmark::State& state)
{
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

} // namespace

BENCHMARK_MAIN();
