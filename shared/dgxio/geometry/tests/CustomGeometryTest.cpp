// Custom geometry read from custGeom and written back, built into the drawing server's curves and
// taken back from their path data; VML paths the same way; and the preset definitions of the
// drawing server's module. The server is registered in a private registry for these tests.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/geometry/CustomGeometry.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/shapetypes/tests/Printed.h"
#include "shared/dgxio/tables/Converters.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/tables/Tables.h"

#include "libs/qvo/core/ComPtr0.h"
#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/dml/CT_CustomGeometry2D.h"
#include "oxcomplex/dml/CT_PresetGeometry2D.h"
#include "oxcomplex/dml/CT_ShapeProperties.h"
#include "oxcomplex/vml/CT_Shape.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Module.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace {

namespace dml = msox::ooxml::dml::_2006::main;

// Starts with a blank so that it can be joined straight onto an element name.
constexpr const char* k_a = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// Each UTF-16 unit is cut to one char, which is right for ASCII only; the names, numbers and paths
// compared here are ASCII.
std::string narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

// The server module is loaded and registered once for the whole suite, while the IO scope and the
// dgxio scope are made anew for each test, since GoogleTest constructs a fixture object per test.
// Helpers that return a value check with EXPECT, because ASSERT needs a function returning void; a
// failure in them is recorded and the test runs on.
class CustomGeometryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Process id and a random number keep runs at the same time out of each other's registry.
        // The directory has to be in the environment before the servers are registered, or their
        // entries would go elsewhere.
        std::random_device rd;
        s_dir = std::filesystem::temp_directory_path() /
                ("dgxio_reg_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(s_dir);
        ::setenv("QV_CONFIG_DIR", s_dir.c_str(), 1);
        CoInitialize(nullptr);
        // A failure to load or register this module is not recorded; only the drawing server below
        // decides whether the tests run.
        if ((s_msxml = LoadLibraryW(u"msxml6")))
            if (auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(s_msxml, "DllRegisterServer")))
                reg();
        // s_registered becomes true only when the module loads, exports the entry point and
        // reports S_OK; in every other case SetUp skips the tests.
        if ((s_module = LoadLibraryW(u"qvdraw")))
            if (auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(s_module, "DllRegisterServer")))
                s_registered = reg() == S_OK;
    }
    static void TearDownTestSuite()
    {
        if (s_module) {
            // The entry point lies inside the module, so it has to be called before the library is
            // freed.
            if (auto unreg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(s_module, "DllUnregisterServer")))
                unreg();
            FreeLibrary(s_module);
        }
        if (s_msxml)
            FreeLibrary(s_msxml);
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        // With an error code remove_all does not throw, so a directory that cannot be removed does
        // not disturb the end of the run.
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }
    void SetUp() override
    {
        // The skip returns from SetUp at once and the test body is not run; TearDown still runs
        // and releases both scopes.
        if (!s_registered)
            GTEST_SKIP() << "the drawing server module qvdraw is not built beside the tests";
        scope->color_manager(manager);
    }
    void TearDown() override
    {
        // The scope was made over io, so its reference is dropped before io is destroyed.
        scope = dgxio::ScopeRef();
        io->destroy();
    }

    template <class I>
    qvo::T_com_ptr_0<I> create(REFCLSID clsid)
    {
        // A class that cannot be created is recorded as a failure here, and the caller gets the
        // pointer as the call left it.
        qvo::T_com_ptr_0<I> out;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, qvcom::uuid_of<I>(), reinterpret_cast<void**>(out.put())),
                  S_OK);
        return out;
    }
    template <class T>
    T* parse(const std::string& xml)
    {
        // The caller picks the element class; the text is loaded into that object, so T has to
        // match the root element. The text must declare its own namespace prefixes.
        T* root = T::create(io->ct_scope());
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        EXPECT_TRUE(xmlbind::sax::load_element_here(io, nullptr, in, root)) << xmlbind::sax::last_error();
        return root;
    }
    std::string print(xmlbind::impl::A_CT_base* e)
    {
        // A text that holds none of the expected parts, so a null element shows up as a failed
        // comparison and not as a crash.
        if (!e)
            return "(null)";
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, e, out));
        std::string s(out.content().begin(), out.content().end());
        // Cuts off the XML declaration: the text starts again at the first "<" after "?>". Without
        // a declaration it is returned whole.
        auto decl = s.find("?>");
        return decl == std::string::npos ? s : s.substr(s.find('<', decl));
    }
    dgxio::CustomGeometry* geometry() { return scope->factory()->create_custom_geometry(scope.get()); }
    dml::C_CT_CustomGeometry2D* cust(const std::string& content)
    {
        // The content may use the a: prefix, which is declared on the root put around it.
        return parse<dml::C_CT_CustomGeometry2D>(std::string("<a:custGeom") + k_a + ">" + content + "</a:custGeom>");
    }
    // A curve with the subpaths given as point lists; each closed when asked.
    qvo::T_com_ptr_0<IDrawing> curve(std::initializer_list<std::pair<std::vector<_tagPoint_i>, bool>> subpaths)
    {
        auto drawing = create<IDrawing>(CLSID_Curve);
        qvo::T_com_ptr_0<ICurve> c;
        c.query_from(drawing.get());
        for (const auto& [points, closed] : subpaths) {
            qvo::T_com_ptr_0<ISubpath> sub;
            // The first point opens the subpath and the others are appended as lines, so each list
            // needs at least one point.
            EXPECT_EQ(c->CreateSubpath(points[0].x, points[0].y, sub.put()), S_OK);
            for (std::size_t i = 1; i < points.size(); ++i)
                sub->AppendLineSegment1(points[i].x, points[i].y, 1);
            if (closed)
                sub->Close(1);
        }
        return drawing;
    }
    static LONG subpaths(IDrawing* drawing)
    {
        qvo::T_com_ptr_0<ICurve> c;
        c.query_from(drawing);
        // No count is negative, so a failed call leaves a value that cannot pass for a real
        // result.
        LONG n = -1;
        c->get_SubpathCount(&n);
        return n;
    }
    // The points of a drawing's path data as "kind:x,y" separated by spaces.
    static std::string path_data(IDrawing* drawing)
    {
        qvo::T_com_ptr_0<IDrawingPathData> d;
        d.query_from(drawing);
        BYTE* block = nullptr;
        // A drawing without the path data interface and one that refuses the data read the same to
        // the caller.
        if (!d || FAILED(d->GetPathData(&block)))
            return "(none)";
        // The block starts with the point count in 4 bytes; the points follow from byte 40, each
        // 24 bytes long: x and y as doubles, then the kind in 4 bytes. Point 1 thus has its x at
        // 64, its y at 72 and its kind at 80. The fields are copied out because the block is a
        // plain byte pointer.
        std::int32_t n = 0;
        std::memcpy(&n, block, 4);
        std::string out;
        for (std::int32_t i = 0; i < n; ++i) {
            double x, y;
            std::uint32_t k;
            std::memcpy(&x, block + 40 + 24 * i, 8);
            std::memcpy(&y, block + 48 + 24 * i, 8);
            std::memcpy(&k, block + 56 + 24 * i, 4);
            // The cast cuts the fraction off toward zero, so 10.9 prints as 10 and -10.9 as -10.
            out += (i ? " " : "") + std::to_string(k) + ":" + std::to_string(static_cast<int>(x)) + "," +
                   std::to_string(static_cast<int>(y));
        }
        // The block was allocated for the caller and is freed with the COM task allocator.
        CoTaskMemFree(block);
        return out;
    }

    // io has to stay declared before scope: members are initialised in the order of declaration,
    // and scope is made from io.
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
    dgxio::color::ManagerRef manager;

    // Static, as the suite's set-up fills them once and every test's own fixture object then sees
    // the same modules and flag.
    static inline std::filesystem::path s_dir;
    static inline HMODULE s_module = nullptr;
    static inline HMODULE s_msxml = nullptr;
    static inline bool s_registered = false;
};

TEST_F(CustomGeometryTest, ReadsEveryListAndWritesOnlyPathsAndSites)
{
    // One element of every kind goes in, and the checks on the printed text show which of them
    // come out again.
    dgxio::CustomGeometry* g = geometry();
    g->read(cust("<a:avLst><a:gd name=\"adj\" fmla=\"val 5000\"/></a:avLst>"
                 "<a:gdLst><a:gd name=\"x1\" fmla=\"*/ w adj 100000\"/></a:gdLst>"
                 "<a:ahLst><a:ahXY gdRefX=\"adj\"><a:pos x=\"x1\" y=\"t\"/></a:ahXY></a:ahLst>"
                 "<a:cxnLst><a:cxn ang=\"0\"><a:pos x=\"r\" y=\"vc\"/></a:cxn></a:cxnLst>"
                 "<a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/>"
                 "<a:pathLst><a:path w=\"100\" h=\"200\" fill=\"none\" stroke=\"0\">"
                 "<a:moveTo><a:pt x=\"x1\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"100\" y=\"200\"/></a:lnTo>"
                 "<a:arcTo wR=\"10\" hR=\"20\" stAng=\"cd4\" swAng=\"5400000\"/>"
                 "<a:quadBezTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\" y=\"4\"/></a:quadBezTo>"
                 "<a:cubicBezTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\" y=\"4\"/><a:pt x=\"5\" y=\"6\"/></a:cubicBezTo>"
                 "<a:close/></a:path><a:path><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo></a:path></a:pathLst>"));
    ASSERT_EQ(g->adjust_guides.size(), 1u);
    EXPECT_EQ(narrow(g->adjust_guides[0].formula), "val 5000");
    ASSERT_EQ(g->guides.size(), 1u);
    EXPECT_EQ(narrow(g->guides[0].name), "x1");
    EXPECT_EQ(g->sites.size(), 1u); // counted; the values are not read
    EXPECT_TRUE(g->sites[0].x.empty());
    EXPECT_EQ(g->adjust_handles, 1u);
    ASSERT_EQ(g->paths.size(), 2u);
    const dgxio::CGPath& p = g->paths[0];
    EXPECT_EQ(p.width, 100.0);
    EXPECT_EQ(p.height, 200.0);
    // The attribute says "none", which is member 1 of the enumeration.
    EXPECT_EQ(p.fill, 1u);
    // Stated as "0", so the optional holds false; the next check is about an optional that holds
    // nothing, because the attribute is absent.
    EXPECT_EQ(p.stroke, false);
    EXPECT_FALSE(p.extrusion_ok);
    ASSERT_EQ(p.commands.size(), 6u);
    using K = dgxio::DrawKind;
    const K kinds[] = {K::moveTo, K::lnTo, K::arcTo, K::quadBezTo, K::cubicBezTo, K::close};
    // Two values a point, so the Bézier commands have 4 and 6. The arc has four attributes, wR,
    // hR, stAng and swAng in this order, and close has none.
    const std::size_t counts[] = {2, 2, 4, 4, 6, 0};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(p.commands[i].kind, kinds[i]) << i;
        EXPECT_EQ(p.commands[i].values.size(), counts[i]) << i;
    }
    // Index 2 of the arc is its start angle, kept as the guide name and not worked out to a
    // number.
    EXPECT_EQ(narrow(p.commands[2].values[2]), "cd4");
    // The second path states no size, and the optional stays empty so that none is written back.
    EXPECT_FALSE(g->paths[1].width);

    const std::string out = print(g->write());
    // The adjust guide read above is not carried over: the list is written, but empty.
    EXPECT_NE(out.find("<a:avLst/>"), std::string::npos) << out;
    EXPECT_EQ(out.find("gdLst"), std::string::npos) << out;
    EXPECT_NE(out.find("<a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/>"), std::string::npos) << out;
    // The site is written although its values were not read, so all three come out as empty text.
    EXPECT_NE(out.find("<a:cxn ang=\"\"><a:pos x=\"\" y=\"\"/></a:cxn>"), std::string::npos) << out;
    // A path keeps the size its points are given in; one without states none.
    EXPECT_NE(out.find("<a:path w=\"100\" h=\"200\" fill=\"none\" stroke=\"0\"><a:moveTo><a:pt x=\"x1\" y=\"0\"/></a:moveTo>"
                       "<a:lnTo><a:pt x=\"100\" y=\"200\"/></a:lnTo>"
                       "<a:arcTo wR=\"10\" hR=\"20\" stAng=\"cd4\" swAng=\"5400000\"/>"
                       "<a:quadBezTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\" y=\"4\"/></a:quadBezTo>"
                       "<a:cubicBezTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\" y=\"4\"/><a:pt x=\"5\" y=\"6\"/></a:cubicBezTo>"
                       "<a:close/></a:path>"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("<a:path><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo></a:path>"), std::string::npos) << out;
}

TEST_F(CustomGeometryTest, BuildsIntoACurveAndTakesItBack)
{
    dgxio::CustomGeometry* g = geometry();
    // A triangle in path units, drawn into a 72 x 36 point frame.
    g->read(cust("<a:avLst/><a:gdLst><a:gd name=\"half\" fmla=\"*/ w 1 2\"/></a:gdLst><a:pathLst>"
                 "<a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"100\"/></a:moveTo>"
                 "<a:lnTo><a:pt x=\"50\" y=\"0\"/></a:lnTo><a:lnTo><a:pt x=\"100\" y=\"100\"/></a:lnTo>"
                 "<a:close/></a:path></a:pathLst>"));
    auto drawing = create<IDrawing>(CLSID_Curve);
    // Path units scale to the frame on each axis by itself: (0,100) lands at (0,36) and (50,0) at
    // (36,0) points.
    ASSERT_TRUE(g->build_curve(drawing.get(), {0, 0, 72, 36}));
    EXPECT_EQ(subpaths(drawing.get()), 5); // four corner moves, then the triangle
    // The index is empty after reading and is set by the build, so its presence shows that the
    // guide reached the builder.
    ASSERT_TRUE(g->guides[0].index);
    EXPECT_GE(*g->guides[0].index, 0);

    dgxio::CustomGeometry* back = geometry();
    ASSERT_TRUE(back->import_drawing(drawing.get())) << path_data(drawing.get());
    // The builder fixes the box with a lone move to each corner of the frame first.
    ASSERT_EQ(back->paths.size(), 5u) << path_data(drawing.get());
    // The four corner moves come first, which leaves the triangle as the last path.
    const auto& cmds = back->paths[4].commands;
    ASSERT_GE(cmds.size(), 3u);
    EXPECT_EQ(cmds.front().kind, dgxio::DrawKind::moveTo);
    EXPECT_EQ(cmds.back().kind, dgxio::DrawKind::close);
    // One site a command but the closing one (and one for each corner move).
    EXPECT_EQ(back->sites.size(), 4 + cmds.size() - 2) << path_data(drawing.get());
    EXPECT_EQ(narrow(back->sites[0].angle), "0");
    ASSERT_TRUE(back->frame);
    const std::string out = print(back->write());
    // At 12700 EMU a point, the triangle's start (0,36) is 0 and 457200, and its top (36,0) is
    // 457200 and 0.
    EXPECT_NE(out.find("<a:moveTo><a:pt x=\"0\" y=\"457200\"/></a:moveTo>"), std::string::npos)
        << out << "\n" << path_data(drawing.get());
    EXPECT_NE(out.find("<a:pt x=\"457200\" y=\"0\"/>"), std::string::npos) << out;
    // Nothing set a fill mode on this geometry; the import states "norm" by itself.
    EXPECT_NE(out.find("fill=\"norm\""), std::string::npos) << out;
    // Each path states the frame as its space, 72 x 36 points in EMU.
    EXPECT_EQ(back->paths[4].width, 914400.0);
    EXPECT_EQ(back->paths[4].height, 457200.0);
    EXPECT_NE(out.find("<a:path w=\"914400\" h=\"457200\" fill=\"norm\""), std::string::npos) << out;
}

TEST_F(CustomGeometryTest, PointsTruncateTowardZeroInEmu)
{
    // 1.5 points right of the box's edge, and a hair left of it.
    auto drawing = curve({{{{0, 0}, {1.5f, 2}, {-0.00001f, 3}}, false}});
    dgxio::CustomGeometry* g = geometry();
    ASSERT_TRUE(g->import_drawing(drawing.get()));
    // Points are measured from the box, so the exact values below hold only for a box that starts
    // at 0.
    _tagAARect_i box{};
    drawing->GetBox(&box);
    ASSERT_EQ(g->paths.size(), 1u);
    const auto& cmds = g->paths[0].commands;
    ASSERT_EQ(cmds.size(), 3u) << path_data(drawing.get());
    // The hair to the left may move the box's edge away from 0, and the expected numbers would
    // then be shifted by that much.
    if (box.Xmin == 0) {
        // 1.5 * 12700 is 19050. The other point is about -0.127 EMU, which truncation makes 0,
        // where rounding down would give -1.
        EXPECT_EQ(narrow(cmds[1].values[0]), "19050");
        EXPECT_EQ(narrow(cmds[2].values[0]), "0");
    }
    EXPECT_EQ(g->sites.size(), 3u); // an open path: every command is a site
}

TEST_F(CustomGeometryTest, RefusedFormulaDrawsTheFrameRectangle)
{
    dgxio::CustomGeometry* g = geometry();
    // The guide has an empty formula, which the builder refuses; the second point uses that guide,
    // but the path is otherwise complete.
    g->read(cust("<a:gdLst><a:gd name=\"bad\" fmla=\"\"/></a:gdLst><a:pathLst><a:path>"
                 "<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"bad\" y=\"5\"/></a:lnTo>"
                 "</a:path></a:pathLst>"));
    auto drawing = create<IDrawing>(CLSID_Curve);
    EXPECT_TRUE(g->build_curve(drawing.get(), {10, 20, 110, 70}));
    // The frame's corners, starting at the top left and going down the left side first. 17 is a
    // line (1) with the closing flag 16, leading back to the start.
    EXPECT_EQ(path_data(drawing.get()), "0:10,20 1:10,70 1:110,70 1:110,20 17:10,20");

    // Without a curve there is nothing to draw into.
    auto shape = create<IDrawing>(CLSID_AutoShape);
    // An auto shape is a drawing but no curve, so even the fallback rectangle has nowhere to go
    // and the result is false.
    EXPECT_FALSE(g->build_curve(shape.get(), {0, 0, 1, 1}));
    EXPECT_FALSE(dgxio::draw_frame_rectangle(nullptr, {}));
}

TEST_F(CustomGeometryTest, VmlPathTextFromCurves)
{
    // One curve with the three texts expected from its import: the path, the site locations and
    // the site angles.
    struct Case {
        const char* name;
        qvo::T_com_ptr_0<IDrawing> drawing;
        const char* path;
        const char* locs;
        const char* angles;
    };
    // In the closed case the line back to the start and the "x" give no site: m, l, l, x leaves
    // two sites a subpath, four in all, each with angle 0. An "e" stands between subpaths but not
    // after the last. In the open case y is measured from the highest point and loses its
    // fraction, so -10.9 becomes 0, 0 becomes 10 and 5 becomes 15.
    Case cases[] = {
        {"two closed triangles", curve({{{{0, 0}, {10, 0}, {10, 10}}, true}, {{{20, 20}, {30, 20}, {30, 30}}, true}}),
         "m0,0l10,0l0,0xem20,20l30,20l20,20x", "0,0;10,0;20,20;30,20", "0,0,0,0"},
        {"open polyline", curve({{{{0, 0}, {10.9f, 5}, {20, -10.9f}}, false}}), "m0,10l10,15l20,0", "0,10;10,15;20,0",
         "0,0,0"},
    };
    for (Case& c : cases) {
        auto* g = new dgxio::VmlCustomGeometry(scope.get());
        ASSERT_TRUE(g->import_drawing(c.drawing.get())) << c.name;
        // The raw points go into the failure messages, so a mismatch can be traced to the server's
        // data or to the text made from it.
        std::string data = path_data(c.drawing.get());
        EXPECT_EQ(narrow(g->path), c.path) << c.name << ": " << data;
        EXPECT_EQ(narrow(g->connect_locs), c.locs) << c.name << ": " << data;
        EXPECT_EQ(narrow(g->connect_angles), c.angles) << c.name;
    }
}

TEST_F(CustomGeometryTest, VmlPathBuildsAndWrites)
{
    auto* shape_el = parse<msox::vml::C_CT_Shape>(
        "<v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" path=\"m0,0l21600,0,21600,21600xe\"/>");
    auto* g = new dgxio::VmlCustomGeometry(scope.get());
    g->read(shape_el);
    // The path attribute is held as a single item, which is what build_curve hands on to the
    // builder.
    ASSERT_EQ(g->items.size(), 1u);
    auto drawing = create<IDrawing>(CLSID_Curve);
    EXPECT_TRUE(g->build_curve(drawing.get(), {0, 0, 100, 50}));
    EXPECT_GE(subpaths(drawing.get()), 1);
    // The import sets path and the connection texts from the built curve, and the write checks
    // below compare against those and not against the text parsed at the start.
    EXPECT_TRUE(g->import_drawing(drawing.get()));
    // Only the start is compared: the frame begins at 0,0, while the later points depend on how
    // the builder scales the path.
    EXPECT_EQ(narrow(g->path).substr(0, 4), "m0,0") << narrow(g->path);

    // write only adds to an element it is given, so the test makes the shape and names it; the
    // name is needed for printing.
    auto* out = msox::vml::C_CT_Shape::create(io->ct_scope());
    out->set_element_name(dgxio::k_vml_uri, u"vml", u"shape");
    g->write(out);
    const std::string text = print(out);
    EXPECT_NE(text.find("path=\"" + narrow(g->path) + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("arrowok=\"t\""), std::string::npos) << text;
    EXPECT_NE(text.find("o:connecttype=\"custom\""), std::string::npos) << text;
    EXPECT_NE(text.find("o:connectlocs=\"" + narrow(g->connect_locs) + "\""), std::string::npos) << text;
}

TEST_F(CustomGeometryTest, PresetDefinitionsFromTheServerModule)
{
    // 0 stands for no preset, so there is no definition to find and null comes back.
    EXPECT_EQ(dgxio::preset_geometry(scope.get(), 0), nullptr);
    // The number is looked up by the preset's name, which keeps the test free of table numbers.
    dgxio::CustomGeometry* rect = dgxio::preset_geometry(scope.get(), dgxio::HELPER::preset_number(u"rect"));
    ASSERT_NE(rect, nullptr);
    ASSERT_EQ(rect->paths.size(), 1u);
    EXPECT_EQ(rect->paths[0].commands.size(), 5u); // move, three lines, close
    EXPECT_EQ(rect->sites.size(), 4u);

    // A preset without a shape type takes its definition with the shape's adjust values.
    auto* prst = parse<dml::C_CT_PresetGeometry2D>(std::string("<a:prstGeom") + k_a +
                                                   " prst=\"teardrop\"><a:avLst><a:gd name=\"adj\" fmla=\"val 70000\"/>"
                                                   "</a:avLst></a:prstGeom>");
    dgxio::PresetGeometry* g = scope->factory()->create_preset_geometry(scope.get());
    g->read(prst);
    // A preset with a shape type would be given no definition, so this has to hold before the
    // checks on definition mean anything.
    ASSERT_FALSE(g->has_shape_type());
    ASSERT_TRUE(g->has_definition());
    // The definition's one adjust guide has the same name as the guide in the element, so
    // take_guides replaces its formula with "val 70000".
    ASSERT_EQ(g->definition->adjust_guides.size(), 1u);
    EXPECT_EQ(narrow(g->definition->adjust_guides[0].formula), "val 70000");
    auto drawing = create<IDrawing>(CLSID_Curve);
    EXPECT_TRUE(g->build_curve(drawing.get(), {0, 0, 100, 100}));
    // Kind 2 marks a curve's points. The blank in front limits the match to a whole kind, so that
    // one such as 18 with its close flag, or a coordinate, is not taken for it.
    EXPECT_NE(path_data(drawing.get()).find(" 2:"), std::string::npos) << path_data(drawing.get()); // curved
}

TEST_F(CustomGeometryTest, ShapesCarryTheirCustomGeometry)
{
    dgxio::Group* top = scope->factory()->create_top_group(scope.get());
    dgxio::Shape* s = top->add_shape();
    s->read_shape_properties(parse<dml::C_CT_ShapeProperties>(
        std::string("<a:spPr") + k_a +
        "><a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo></a:path></a:pathLst></a:custGeom>"
        "</a:spPr>"));
    // A custGeom fills custom and leaves preset null; the two are alternatives in the shape's
    // properties.
    ASSERT_NE(s->custom, nullptr);
    EXPECT_EQ(s->preset, nullptr);
    auto* sp = s->write_shape_properties();
    sp->set_element_name(dgxio::k_dml_uri, u"a", u"spPr");
    const std::string out = print(sp);
    // The path goes out without w and h because it came in without them, and the site list is
    // written although it is empty.
    EXPECT_NE(out.find("<a:custGeom><a:avLst/><a:cxnLst/><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/><a:pathLst><a:path>"
                       "<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo></a:path></a:pathLst></a:custGeom>"),
              std::string::npos)
        << out;

    dgxio::Shape* v = top->add_shape();
    v->read_vml(parse<msox::vml::C_CT_Shape>("<v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                                             "path=\"m0,0l10,10e\" style=\"width:10pt\"/>"));
    ASSERT_NE(v->vml_geometry, nullptr);
    // The three texts are set by hand, so the written attributes can be compared exactly without
    // building a curve first.
    v->vml_geometry->path = u"m0,0l10,10";
    v->vml_geometry->connect_locs = u"0,0;10,10";
    v->vml_geometry->connect_angles = u"0,0";
    const std::string vml = print(v->write_vml());
    EXPECT_NE(vml.find("path=\"m0,0l10,10\""), std::string::npos) << vml;
    EXPECT_NE(vml.find("o:connectlocs=\"0,0;10,10\""), std::string::npos) << vml;
}

// ---- shapetypes against their presets ----

// The outline of a drawing's path data stroked 2 px wide into an 8-bit mask of the page.
struct Outline {
    // Pixels on each side, at one pixel a point. The frame used below runs from 36 to 180, which
    // leaves a margin of 36 pixels all round for outlines that reach past it.
    static constexpr int kPage = 216;
    // Row by row, pixel (x, y) at y * kPage + x, and either 0 or 255.
    std::vector<std::uint8_t> ink = std::vector<std::uint8_t>(kPage * kPage, 0);

    bool draw(IDrawing* drawing)
    {
        qvo::T_com_ptr_0<IDrawingPathData> d;
        d.query_from(drawing);
        BYTE* block = nullptr;
        // Nothing has been allocated for drawing yet, so leaving here needs no clean-up.
        if (!d || FAILED(d->GetPathData(&block)) || !block)
            return false;
        std::int32_t n = 0;
        std::memcpy(&n, block, 4);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kPage, kPage);
        cairo_t* cr = cairo_create(surface);
        // Reads the same layout as path_data: records of 24 bytes from byte 40.
        auto point = [&](std::int32_t i, double& x, double& y, std::uint32_t& k) {
            std::memcpy(&x, block + 40 + 24 * i, 8);
            std::memcpy(&y, block + 48 + 24 * i, 8);
            std::memcpy(&k, block + 56 + 24 * i, 4);
        };
        // The body moves i on by itself, by one for a move or line and by three for a curve. An
        // unknown kind, or a curve with fewer than three points left, ends the walk, and what was
        // drawn so far is still stroked.
        for (std::int32_t i = 0; i < n;) {
            double x, y;
            std::uint32_t k;
            point(i, x, y, k);
            // The low four bits are the kind and 0x10 is the closing flag, so 17 is a line that
            // also closes its subpath.
            if ((k & 0xF) == 0) {
                cairo_move_to(cr, x, y);
                ++i;
            } else if ((k & 0xF) == 1) {
                cairo_line_to(cr, x, y);
                ++i;
            } else if ((k & 0xF) == 2 && i + 2 < n) {
                double x2, y2, x3, y3;
                std::uint32_t k3;
                point(i + 1, x2, y2, k3);
                // The last point's flags go into k on purpose: the check for the closing flag
                // after the branches then looks at the curve's end and not at its first control
                // point.
                point(i + 2, x3, y3, k);
                cairo_curve_to(cr, x, y, x2, y2, x3, y3);
                i += 3;
            } else {
                break;
            }
            if (k & 0x10)
                cairo_close_path(cr);
        }
        // Two pixels wide, so a line that falls between pixel rows still covers some pixels fully.
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // Cairo may hold drawing back; the flush has to come before the pixels are read directly.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Cairo chooses the row length and may pad it, so rows are stepped by stride and not by
        // kPage.
        const int stride = cairo_image_surface_get_stride(surface);
        // The stroke has soft edges; a pixel counts as ink from about half coverage (128 of 255),
        // which makes the masks plain yes or no.
        for (int y = 0; y < kPage; ++y)
            for (int x = 0; x < kPage; ++x)
                ink[y * kPage + x] = data[y * stride + x] >= 128 ? 255 : 0;
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        CoTaskMemFree(block);
        return true;
    }
    std::size_t count() const { return static_cast<std::size_t>(std::count(ink.begin(), ink.end(), 255)); }
    // Ink of this outline farther than 2 px from the other's.
    std::size_t apart_from(const Outline& other) const
    {
        // The count goes one way only: ink here with none near it in the other mask. The caller
        // adds both directions, since a part that only one outline has shows up from that side
        // alone.
        std::size_t n = 0;
        for (int y = 0; y < kPage; ++y)
            for (int x = 0; x < kPage; ++x) {
                if (!ink[y * kPage + x])
                    continue;
                bool near = false;
                // The search covers a square of 5 by 5 pixels, so a diagonal neighbour at (2, 2)
                // still counts as near. It stops at the first hit.
                for (int dy = -2; dy <= 2 && !near; ++dy)
                    for (int dx = -2; dx <= 2 && !near; ++dx) {
                        const int u = x + dx, v = y + dy;
                        // The bounds are tested before the index is used; places outside the page
                        // count as empty.
                        near = u >= 0 && v >= 0 && u < kPage && v < kPage && other.ink[v * kPage + u];
                    }
                n += near ? 0 : 1;
            }
        return n;
    }
};

// The drawing server's VML geometry builder, made by name through the auto shape's library door.
qvo::T_com_ptr_0<IDrawingsIOVMLCGBuilder> vml_builder()
{
    // Stays empty when any step below fails, which the caller asserts on.
    qvo::T_com_ptr_0<IDrawingsIOVMLCGBuilder> out;
    qvo::T_com_ptr_0<IDrawingsLibraryE> door;
    if (FAILED(CoCreateInstance(CLSID_AutoShape, nullptr, CLSCTX_ALL, qvcom::uuid_of<IDrawingsLibraryE>(),
                                reinterpret_cast<void**>(door.put()))))
        return out;
    qvo::T_com_ptr_0<IUnknown> library_object;
    qvo::T_com_ptr_0<IDrawingsLibraryX> library;
    // The door hands out the library as a plain IUnknown, and the interface with create has to be
    // asked for separately.
    if (FAILED(door->comeon(library_object.put())) || FAILED(library.query_from(library_object.get())))
        return out;
    // From here on there is no early return, so the string is freed whether or not create
    // succeeds.
    BSTR what = SysAllocString(u"dgxio::CGBuilder11");
    qvo::T_com_ptr_0<IUnknown> made;
    if (SUCCEEDED(library->create(what, 0, nullptr, made.put())) && made)
        out.query_from(made.get());
    SysFreeString(what);
    return out;
}

std::vector<std::int32_t> split_adj(const std::string& adj)
{
    std::vector<std::int32_t> out;
    // The test is p <= size so that a trailing comma yields one more value: "5," gives 5 and 0,
    // and "5,,7" gives 5, 0, 7. An empty text gives no values at all.
    for (std::size_t p = 0; !adj.empty() && p <= adj.size();) {
        std::size_t q = adj.find(',', p);
        if (q == std::string::npos)
            q = adj.size();
        // An empty field is 0 and is kept apart because stoi throws on an empty text.
        out.push_back(p == q ? 0 : std::stoi(adj.substr(p, q - p)));
        p = q + 1;
    }
    return out;
}

// #n replaced by the default adjust value n (0 past the list): the builder holds no adjust values;
// width and height by the shapetype's 21600 (the builder's are the frame's).
std::u16string with_adjusts(const std::string& in, const std::vector<std::int32_t>& adj)
{
    // The word boundaries leave longer names that contain these words alone.
    const std::string text = std::regex_replace(in, std::regex(R"(\b(width|height)\b)"), "21600");
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            // All digits that follow are taken together, so #12 is value 12 and not value 1
            // followed by a 2. With the single value 5400, "#0 #1" becomes "5400 0".
            std::size_t j = i + 1;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            const std::size_t n = std::stoul(text.substr(i + 1, j - i - 1));
            out += std::to_string(n < adj.size() ? adj[n] : 0);
            // Set to the last digit, as the loop's own step then moves on to the character after
            // it.
            i = j - 1;
        } else {
            out += text[i];
        }
    }
    return std::u16string(out.begin(), out.end());
}

void save_pair(const std::filesystem::path& png, const Outline& a, const Outline& b)
{
    const int w = Outline::kPage;
    // Two pages side by side with a strip of 4 pixels between them: columns 0 to 215 show a, 216
    // to 219 the grey strip and 220 to 435 b.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2 * w + 4, w);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < 2 * w + 4; ++x) {
            std::uint32_t c = 0x808080;
            if (x < w)
                c = a.ink[y * w + x] ? 0 : 0xFFFFFF;
            else if (x >= w + 4)
                c = b.ink[y * w + x - w - 4] ? 0 : 0xFFFFFF;
            // The format takes 32 bits a pixel in the machine's own byte order, so the whole
            // number is copied and not its single colour bytes.
            std::memcpy(data + y * stride + 4 * x, &c, 4);
        }
    // Cairo has to be told that the pixels were changed directly before it uses the surface again.
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, png.c_str());
    cairo_surface_destroy(s);
}

// Shapetypes whose outline differs from their preset's with the converted guides, each with its reason.
const std::map<std::int32_t, const char*>& outline_differences()
{
    // Keyed by shape type. The test holds this list to both sides: a type that differs but is not
    // listed fails, and so does a listed one that no longer differs. An entry has to go once its
    // shape matches.
    static const std::map<std::int32_t, const char*> known = {
        {33, "a VML connector's shapetype path is the straight line from corner to corner; its bends and curves come from the connector's route, which the preset draws"},
        {34, "a VML connector's shapetype path is the straight line from corner to corner; its bends and curves come from the connector's route, which the preset draws"},
        {35, "a VML connector's shapetype path is the straight line from corner to corner; its bends and curves come from the connector's route, which the preset draws"},
        {36, "a VML connector's shapetype path is the straight line from corner to corner; its bends and curves come from the connector's route, which the preset draws"},
        {37, "a VML connector's shapetype path is the straight line from corner to corner; its bends and curves come from the connector's route, which the preset draws"},
        {38, "a VML connector's shapetype path is the straight line from corner to corner; its bends and curves come from the connector's route, which the preset draws"},
        {39, "a VML connector's shapetype path is the straight line from corner to corner; its bends and curves come from the connector's route, which the preset draws"},
        {40, "a VML connector's shapetype path is the straight line from corner to corner; its bends and curves come from the connector's route, which the preset draws"},
        {44, "the VML accent callouts put the leader right of the box, the preset's to its left"},
        {45, "the VML accent callouts put the leader right of the box, the preset's to its left"},
        {46, "the VML accent callouts put the leader right of the box, the preset's to its left"},
        {50, "the VML accent callouts put the leader right of the box, the preset's to its left"},
        {51, "the VML accent callouts put the leader right of the box, the preset's to its left"},
        {52, "the VML accent callouts put the leader right of the box, the preset's to its left"},
        {75, "the picture frame has no outline of its own"},
        {85, "the preset's unstroked fill path closes the bracket's open side; the outline here draws every path, the VML bracket has only its open stroke"},
        {86, "the preset's unstroked fill path closes the bracket's open side; the outline here draws every path, the VML bracket has only its open stroke"},
        {87, "the preset's unstroked fill path closes the bracket's open side; the outline here draws every path, the VML bracket has only its open stroke"},
        {88, "the preset's unstroked fill path closes the bracket's open side; the outline here draws every path, the VML bracket has only its open stroke"},
        {102, "curved arrows: the VML shapes bend the other way round from the presets, and the preset's arcs take parametric angles"},
        {103, "curved arrows: the VML shapes bend the other way round from the presets, and the preset's arcs take parametric angles"},
        {104, "curved arrows: the VML shapes bend the other way round from the presets, and the preset's arcs take parametric angles"},
        {105, "curved arrows: the VML shapes bend the other way round from the presets, and the preset's arcs take parametric angles"},
        {106, "the cloud callout's arcs take parametric angles in the preset, directions in VML"},
        {113, "the VML inner lines lie at 4236 of 21600, the preset's at an eighth"},
        {114, "the bottom wave's control points differ between the VML path and the preset"},
        {115, "as 114, for each of the three sheets"},
        {131, "open: the VML circle and tail lie 2 to 3 px from the preset's (cause not found yet)"},
        {184, "the moon's inner arc: parametric angles in the preset, directions in VML"},
        {189, "the VML action buttons draw a bevelled frame and their symbols, the presets (read back as custom geometry) only their outline"},
        {190, "the VML action buttons draw a bevelled frame and their symbols, the presets (read back as custom geometry) only their outline"},
        {191, "the VML action buttons draw a bevelled frame and their symbols, the presets (read back as custom geometry) only their outline"},
        {192, "the VML action buttons draw a bevelled frame and their symbols, the presets (read back as custom geometry) only their outline"},
        {193, "the VML action buttons draw a bevelled frame and their symbols, the presets (read back as custom geometry) only their outline"},
        {194, "the VML action buttons draw a bevelled frame and their symbols, the presets (read back as custom geometry) only their outline"},
        {195, "the VML action buttons draw a bevelled frame and their symbols, the presets (read back as custom geometry) only their outline"},
        {196, "the VML action buttons draw a bevelled frame and their symbols, the presets (read back as custom geometry) only their outline"},
        {197, "the VML action buttons draw a bevelled frame and their symbols, the presets (read back as custom geometry) only their outline"},
        {198, "the VML action buttons draw a bevelled frame and their symbols, the presets (read back as custom geometry) only their outline"},
        {199, "the VML action buttons draw a bevelled frame and their symbols, the presets (read back as custom geometry) only their outline"},
        {200, "the VML action buttons draw a bevelled frame and their symbols, the presets (read back as custom geometry) only their outline"},
    };
    return known;
}

// Each shapetype evaluated at its default adj by the drawing server's VML geometry builder outlines
// the shape its preset draws (built from the server's copy of the public preset file) with the
// guides its export row gives. Pictures: shapetype-outlines/<n>.png (VML left, preset right) in
// the process's temporary folder, so a run leaves nothing where it was started.
TEST_F(CustomGeometryTest, ShapetypesOutlineTheirPresets)
{
    // The largest part of the two outlines' ink that may lie apart. The comparison is strict, so
    // 100 pixels apart out of 2000 is 0.05 and still passes.
    constexpr double kShare = 0.05;
    // A square of 144 points, so 150 units of the shapetype's 21600 make one point.
    const dgxio::GeometryFrame frame{36, 36, 180, 180};
    const auto pictures = std::filesystem::temp_directory_path() / "shapetype-outlines";
    std::filesystem::create_directories(pictures);
    dgxtest::Session session;
    // Holds every type over the limit, listed or not; the checks after the loop tell the two
    // apart.
    std::map<std::int32_t, double> differing;
    std::size_t compared = 0;
    std::string log;
    for (std::int32_t spt : dgxtest::handled()) {
        // Connectors stand in a table of their own, which is asked first, in the same order as
        // PresetGeometry::import_attributes does after its converter rows.
        auto preset = dgxio::cnv::connector_type_to_preset.find(spt);
        if (!preset)
            preset = dgxio::cnv::type_to_preset.find(spt);
        if (!preset)
            continue; // no preset to compare with
        dgxtest::Definition d = dgxtest::parse(session.make(spt));
        // The shapetype's default values, used twice: put into the VML text as numbers and
        // converted to guides for the preset.
        const std::vector<std::int32_t> adj = split_adj(d.attrs["adj"]);

        auto vml = create<IDrawing>(CLSID_Curve);
        auto builder = vml_builder();
        ASSERT_TRUE(builder);
        std::string eqns;
        // The formulas are joined in their order with a blank after each, and go to the builder as
        // one text.
        for (const std::string& e : d.eqns)
            eqns += e + " ";
        // Formulas and path are both given before Build; a shapetype without formulas sets only
        // the path.
        if (!eqns.empty())
            builder->SetText(u"eqn", with_adjusts(eqns, adj).c_str());
        // The builder fits the path's extent to the frame: two lone moves span the 21600 square.
        builder->SetText(u"path", (u"m0,0m21600,21600" + with_adjusts(d.attrs["path"], adj)).c_str());
        // A failed build ends the whole test, since comparing an empty curve would say nothing
        // about the shape.
        ASSERT_EQ(builder->Build(frame.left, frame.top, frame.right, frame.bottom, vml.get()), S_OK) << spt;

        // A plain value without a scope is enough here, as only its adjust values and guides are
        // used.
        dgxio::PresetGeometry converted;
        for (std::size_t i = 0; i < adj.size(); ++i)
            converted.adjust.push_back({static_cast<std::int32_t>(i), adj[i]});
        // Direction 0 turns the adjust values into guides. Without a row the guides stay empty and
        // the definition keeps its own values.
        if (auto row = dgxio::cnv::p2x::shapes().find(spt))
            row->convert_all(converted, 0);
        // A new definition for each type, so guides taken for one shape do not carry over to the
        // next.
        dgxio::CustomGeometry* definition = dgxio::preset_geometry(scope.get(), *preset);
        // Skipped before the count goes up, so such types do not help to reach the minimum checked
        // at the end.
        if (!definition)
            continue; // the module has no definition of this preset
        definition->take_guides(converted);
        auto drawn = create<IDrawing>(CLSID_Curve);
        ASSERT_TRUE(definition->build_curve(drawn.get(), frame)) << spt;

        Outline a, b;
        ASSERT_TRUE(a.draw(vml.get())) << spt;
        ASSERT_TRUE(b.draw(drawn.get())) << spt;
        ++compared;
        // Both directions added and divided by the ink of both outlines. The lower bound of 1
        // makes two empty outlines give 0 where the division would otherwise be by zero.
        const double share =
            static_cast<double>(a.apart_from(b) + b.apart_from(a)) / static_cast<double>(std::max<std::size_t>(a.count() + b.count(), 1));
        // Saved for every type compared and not just for those over the limit, so a listed
        // difference can be looked at too.
        save_pair(pictures / (std::to_string(spt) + ".png"), a, b);
        if (share > kShare) {
            differing[spt] = share;
            const auto name = dgxio::HELPER::preset_name(*preset);
            // The log names all differing types, including the listed ones, with their shares; it
            // is shown only when an unlisted one turns up.
            log += std::to_string(spt) + " " + std::string(name.begin(), name.end()) + " " + std::to_string(share) + "\n";
        }
    }
    // Guards against passing for nothing: if the lookups or definitions failed, the loop would
    // skip nearly every type and find no difference.
    EXPECT_GE(compared, 100u);
    // Kept as a map so that the shares are at hand in a debugger; the test itself needs only to
    // know whether it is empty.
    std::map<std::int32_t, double> unlisted;
    for (const auto& [spt, share] : differing)
        if (!outline_differences().count(spt))
            unlisted[spt] = share;
    EXPECT_TRUE(unlisted.empty()) << log << "pictures: " << pictures.string();
    // A listed type that was skipped in the loop also fails here, as it never entered differing.
    for (const auto& [spt, reason] : outline_differences())
        EXPECT_TRUE(differing.count(spt)) << spt << " no longer differs: " << reason;
}

} // namespace
