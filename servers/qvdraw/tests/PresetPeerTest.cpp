// Every preset, at three frame sizes and two adjust sets, drawn here and by LibreOffice from one
// deck rendered once per build tree; the ink masks are compared by tools/presets/compare_presets.py
// against the listed differences (tests/data/preset-differences.tsv).
#include "servers/qvdraw/shape-model/Ideal.h"
#include "servers/qvdraw/tests/CairoTape.h"
#include "servers/qvdraw/tests/TestDom.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qvo;
using namespace qvo::shapes;

namespace {

// Side of the square page in pixels. Case frames are used as pixel coordinates directly, since no
// scale is set on the cairo context.
constexpr int kPagePx = 216;

// One row of cases.tsv. number names the picture file, the four doubles give the frame on the
// page, and value is what the variables are set to when adjust is "sixty".
struct Case {
    int number = 0;
    std::string preset, size, adjust, transform;
    double left = 0, top = 0, width = 0, height = 0;
    double value = 0;
};

// Reads tab-separated rows and skips those with fewer than nine fields. A missing file gives an
// empty list, which the count check in the test catches. A field that should be a number but is
// not makes std::stoi or std::stod throw.
std::vector<Case> read_cases(const std::filesystem::path& file)
{
    std::vector<Case> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string part; std::getline(s, part, '\t');)
            f.push_back(part);
        if (f.size() < 9)
            continue;
        Case c;
        c.number = std::stoi(f[0]);
        c.preset = f[1];
        c.size = f[2];
        c.adjust = f[3];
        c.transform = f[4];
        c.left = std::stod(f[5]);
        c.top = std::stod(f[6]);
        c.width = std::stod(f[7]);
        c.height = std::stod(f[8]);
        // getline yields no field after a trailing tab, so a row with an empty value can have nine
        // fields; the size is tested before f[9] is touched.
        c.value = f.size() > 9 && !f[9].empty() ? std::stod(f[9]) : 0;
        out.push_back(c);
    }
    return out;
}

// Returns what the command prints and puts its exit code in status, or -1 if it could not be
// started or did not exit normally. Only standard output is captured, which is why the callers
// append 2>&1.
std::string run(const std::string& command, int& status)
{
    std::string text;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return text;
    }
    char buf[4096];
    size_t n;
    // Reads to the end before pclose; closing earlier could kill a child that is still writing and
    // lose its message.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    int rc = pclose(p);
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return text;
}

std::string utf8(const std::u16string& s)
{
    // Each UTF-16 unit is cut to one char, so names must be plain ASCII.
    return std::string(s.begin(), s.end());
}

// The definitions of the module's shape resource, by name.
std::map<std::string, TPtr<qvo::xml::dom::I_node>> definitions()
{
    // If the root is missing the map stays empty, and the first lookup in the test fails. Of two
    // elements with the same name, the later one wins.
    std::map<std::string, TPtr<qvo::xml::dom::I_node>> out;
    TPtr<qvo::xml::dom::I_node> root =
        qvdraw_test::child_named(qvdraw_test::parse_xml_file(std::string(QVDRAW_GEN_DIR) + "/SHAPES.xml"), u"presetShapeDefinitons");
    for (TPtr<qvo::xml::dom::I_node> e = root ? root->first_child() : TPtr<qvo::xml::dom::I_node>(); e;
         e = e->next_sibling())
        if (e->node_type() == qvo::xml::dom::element_node)
            out[utf8(e->name())] = e;
    return out;
}

// Draws one case into a white page of the deck's size.
bool draw_case(const Case& c, const TPtr<qvo::xml::dom::I_node>& element, const std::filesystem::path& png)
{
    IDEAL_parts parts;
    if (!shapes::xml::read_definition(ctx::c_ctx::local(), element, parts).succeeded())
        return false;
    // Other adjust sets keep the values of the definition. Here all variables get the same value,
    // and the values are invalidated once after the loop, before the shape is laid out.
    if (c.adjust == "sixty" && parts.values) {
        std::unique_ptr<variable_iterator> it(parts.values->variables());
        for (; !it->is_done(); it->next()) {
            TPtr<I_variable> v;
            it->current(v);
            v->set(c.value);
        }
        parts.values->invalidate_all();
    }
    TPtr<I_ideal> ideal = create_ideal(parts);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPagePx, kPagePx);
    cairo_t* cr = cairo_create(surface);
    // A new cairo image starts out black in this format, so the page is painted white before
    // drawing.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    qvdraw_test::CairoTape tape(cr);
    layout_request rq;
    rq.frame = {c.left, c.top, c.left + c.width, c.top + c.height};
    rq.tape = &tape;
    ideal->layout(rq);
    // The request's handles and sites are released here, once layout is done with them.
    delete rq.handles;
    delete rq.sites;
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

TEST(PresetPeer, PresetsDrawAsLibreOfficeDrawsThem)
{
    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    const std::filesystem::path dir = QVDRAW_PEER_DIR;
    const std::string tools = std::string(QV_SOURCE_ROOT) + "/tools/presets/";
    int status = 0;
    std::string out = run("/usr/bin/python3 " + tools + "make_deck.py --render --shapes " + std::string(QVDRAW_GEN_DIR) +
                          "/SHAPES.xml --out " + dir.string() + " 2>&1",
                          status);
    // Both scripts use exit code 2 for "cannot run here", which skips the test; any other code but
    // 0 fails it.
    if (status == 2)
        GTEST_SKIP() << out;
    ASSERT_EQ(status, 0) << out;

    const auto defs = definitions();
    const auto cases = read_cases(dir / "cases.tsv");
    // 187 * 8 = 1496 rows; a short list stops the test before anything is drawn.
    ASSERT_EQ(cases.size(), 187u * 8u);
    std::filesystem::create_directories(dir / "ours");
    for (const Case& c : cases) {
        char name[32];
        // Zero-padded to four digits: case 7 becomes page-0007.png.
        std::snprintf(name, sizeof name, "page-%04d.png", c.number);
        auto it = defs.find(c.preset);
        ASSERT_NE(it, defs.end()) << c.preset;
        // A failed drawing ends the test at once, so the comparison runs on a complete set of
        // pictures.
        ASSERT_TRUE(draw_case(c, it->second, dir / "ours" / name)) << c.preset;
    }

    out = run("/usr/bin/python3 " + tools + "compare_presets.py --cases " + (dir / "cases.tsv").string() + " --lo " +
                  (dir / "lo").string() + " --ours " + (dir / "ours").string() + " --known " +
                  std::string(QV_TEST_DATA_DIR) + "/preset-differences.tsv --report " +
                  (dir / "report").string() + " 2>&1",
              status);
    if (status == 2)
        GTEST_SKIP() << out;
    EXPECT_EQ(status, 0) << out << "\nside-by-side pictures: " << (dir / "report").string();
}

} // namespace
