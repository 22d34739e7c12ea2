// Both custom-geometry builders. Lines of the input: "v name=text" feeds the VML builder,
// "g name=formula" a DrawingML guide, "p k i j ..." a DrawingML path command of kind k over
// item ids, "x w h" a path extent; both then build onto a null curve.
#include "servers/qvdraw/preset-engine/Builders.h"
#include "servers/qvdraw/tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using namespace qvo::shp::imp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    v11::C_cgbuild vml;
    v12::C_cgbuild dml;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 2)
            continue;
        const std::string body = line.substr(2);
        const size_t eq = body.find('=');
        const std::string name = body.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : body.substr(eq + 1);
        switch (line[0]) {
        case 'v':
            vml.set_attribute(name, value);
            break;
        case 'g':
            dml.add_guide(std::u16string(name.begin(), name.end()), std::u16string(value.begin(), value.end()));
            break;
        case 'p': {
            std::istringstream args(body);
            INT32 kind = 0;
            args >> kind;
            std::vector<UINT32> ids;
            UINT32 id;
            while (ids.size() < 64 && args >> id)
                ids.push_back(id);
            dml.add_path_command(kind, ids.data(), UINT32(ids.size()));
            break;
        }
        case 'x': {
            std::istringstream args(body);
            double w = 0, h = 0;
            args >> w >> h;
            dml.add_path_extent(&w, &h);
            break;
        }
        default:
            break;
        }
    }
    qvdraw_fuzz::NullDrawing drawing;
    vml.build(&drawing, {0, 0, 300, 200});
    dml.build(&drawing, {0, 0, 300, 200});
    return 0;
}
