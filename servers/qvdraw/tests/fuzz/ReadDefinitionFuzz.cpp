// The DrawingML definition reader over arbitrary XML: every child of the root element is read
// as a definition, laid out at three frames with a handle drag, and drawn into a null tape.
#include "servers/qvdraw/shape-model/Ideal.h"
#include "servers/qvdraw/tests/TestDom.h"
#include "servers/qvdraw/tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <memory>
#include <string>

using namespace qvo;
using namespace qvo::shapes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPtr<qvo::xml::dom::I_node> doc = qvdraw_test::parse_xml(std::string(reinterpret_cast<const char*>(data), size));
    if (!doc)
        return 0;
    TPtr<qvo::xml::dom::I_node> root = doc->first_child();
    // Comments or other nodes may stand before the root element, so they are skipped; a document
    // without an element ends the run.
    while (root && root->node_type() != qvo::xml::dom::element_node)
        root = root->next_sibling();
    if (!root)
        return 0;
    for (TPtr<qvo::xml::dom::I_node> e = root->first_child(); e; e = e->next_sibling()) {
        IDEAL_parts parts;
        // A child that cannot be read as a definition is passed over, and its siblings are still
        // tried.
        if (!shapes::xml::read_definition(ctx::c_ctx::local(), e, parts).succeeded())
            continue;
        TPtr<I_ideal> ideal = create_ideal(parts);
        qvdraw_fuzz::NullModelTape tape;
        // A square, a wide frame and one of zero width, the last to reach divisions by the width
        // or by the shorter side.
        for (TDRect<double> frame : {TDRect<double>{0, 0, 100, 100}, {0, 0, 200, 100}, {0, 0, 0, 50}}) {
            layout_request rq;
            rq.frame = frame;
            rq.tape = &tape;
            ideal->layout(rq);
            if (rq.handles && rq.handles->count() > 0) {
                // Drags the first handle by 10 in both directions, so the second layout starts
                // from a moved handle.
                rq.handles->set_at(0, {rq.handles->at(0).x + 10, rq.handles->at(0).y + 10});
                rq.handles->add_ref();
                point_array* held = rq.handles;
                ideal->layout(rq);
                held->release();
            }
            // Reads the handle coordinates and writes the same ones back, which exercises both
            // directions of the conversion on one request.
            std::unique_ptr<int_array> coords(ideal->handle_coordinates(rq));
            ideal->set_handle_coordinates(rq, coords.get());
            delete rq.handles;
            delete rq.sites;
        }
    }
    return 0;
}
