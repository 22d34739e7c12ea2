// The chart's canvas in the drawing-object layer: the scene a rebuild assembles, the parts'
// shapes and property pages, the text decorator, and how the canvas draws into devices.
#include "servers/qvchart/canvas/CanvasHost.h"
#include "servers/qvchart/canvas/ChartDrawing.h"
#include "servers/qvchart/canvas/ChartText.h"
#include "servers/qvchart/control/ChartControl.h"
#include "servers/qvchart/control/ChartHost.h"
#include "servers/qvchart/control/LanguageTable.h"

#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "libs/qvo/layout/LayoutInterfaces.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Module.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qvchart;

namespace {

// Gives each test a live chart in a private configuration directory. Tests fill the chart's data,
// build a chart type and then look at the host's scene or draw it into a device.
class Canvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        // The process id and a random number keep test runs going on at the same time out of each
        // other's directories.
        dir = std::filesystem::temp_directory_path() /
              ("qvchart_canvas_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        CoInitialize(nullptr);
        // QV_CONFIG_DIR is already set here, so whatever the servers read through it while loading
        // and registering comes from this run's directory. A missing library skips the test
        // instead of failing it, as the component may simply not be built.
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart"}) {
            HMODULE m = LoadLibraryW(name);
            if (!m)
                GTEST_SKIP() << "the drawing server or graphics component is not built";
            // Remembered before registration, so that TearDown frees the library even when one of
            // the assertions below ends SetUp.
            modules.push_back(m);
            auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer"));
            ASSERT_TRUE(reg);
            ASSERT_EQ(reg(), S_OK);
        }
        ASSERT_EQ(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IQVChart,
                                   reinterpret_cast<void**>(&chart)),
                  S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when there may be no chart. The
        // chart has to go before the libraries, because its Release runs code that lives in them;
        // the libraries then go in reverse order of loading.
        if (chart)
            chart->Release();
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            FreeLibrary(*it);
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        // With an error code remove_all reports a failure instead of throwing, so a file left in
        // use does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The cast holds because the chart was created in this process from CLSID_QVChart. A proxy or
    // another implementation of IQVChart could not be cast this way.
    CChart& Object() { return *static_cast<CChart*>(chart); }
    IMP_qvow_host& Host() { return Object().ChartHost()->Canvas(); }
    // Writes columns[c][r] to column c, row r. With {{3, 6}, {5, 2}}, the data of most tests here,
    // the first series is 3 and 6 and the second 5 and 2. Events are frozen around the loop, so
    // the cells are written as one batch, and the chart is rebuilt by the Create or Type call that
    // follows in the test.
    void Fill(std::vector<std::vector<double>> columns)
    {
        IQVDataSource* ds = nullptr;
        chart->get_Data(&ds);
        ASSERT_TRUE(ds);
        ds->FreezeEvents(1);
        for (size_t c = 0; c < columns.size(); ++c)
            for (size_t r = 0; r < columns[c].size(); ++r) {
                VARIANT v;
                VariantInit(&v);
                v.vt = VT_R8;
                v.dblVal = columns[c][r];
                ds->SetValue(LONG(c), LONG(r), v);
            }
        ds->FreezeEvents(0);
        ds->Release();
    }
    // One line per object of the scene, bottom first: its shape type, box and text.
    std::string Dump()
    {
        std::ostringstream out;
        qvo::ctx::c_ctx c = Host().document_context();
        qvo::TPtr<qvo::I_root_group> root = Host().root_group();
        std::unique_ptr<qvo::object_iterator> it(root->iterate());
        for (; !it->is_done(); it->next()) {
            qvo::TPtr<qvo::I_the_object> object = qvo::query<qvo::I_the_object>(it->current());
            qvo::TPtr<qvo::I_anchor> anchor = qvo::query<qvo::I_anchor>(object);
            const qvo::DRect r = anchor->get_rect(c);
            out << object->get_shape_type(c) << " (" << std::lround(r.x0) << ' ' << std::lround(r.y0) << ' '
                << std::lround(r.x1) << ' ' << std::lround(r.y1) << ')';
            // Objects without the text decorator get no quotes at all, while an empty text shows
            // as "", which tells the two apart in a dump. The text is narrowed character by
            // character, which keeps only plain ASCII readable.
            if (qvo::TPtr<I_chart_text> text = qvo::query<I_chart_text>(object->find_decorator(c, u"charttext")))
                out << " \"" << std::string(text->text().begin(), text->text().end()) << '"';
            out << '\n';
        }
        return out.str();
    }

    std::filesystem::path dir;
    std::vector<HMODULE> modules;
    IQVChart* chart = nullptr;
};

// Bottom to top: background, plot area, axes, gridlines, axis labels, each series group's
// members, the legend's members and entries, the (empty) chart title.
TEST_F(Canvas, ColumnChartSceneStacksThePartsInOrder)
{
    Fill({{3, 6}, {5, 2}});
    ASSERT_EQ(chart->CreateColumnChart(), S_OK);
    // The plot area is 165 units high for the values 0 to 7, about 23.6 a unit. The column for 3
    // is therefore 71 high (117 to 188) and the one for 6 is 142 (46 to 188). The columns are
    // listed series by series: 3 and 6, then 5 and 2. Each category takes half of the width of
    // 186, and each value label is centred on its gridline.
    EXPECT_EQ(Dump(), "1 (0 0 283 227)\n"
                      "0 (41 23 227 188)\n"
                      "0 (41 188 227 194)\n"
                      "0 (35 23 41 188)\n"
                      "0 (41 23 227 188)\n"
                      "1 (41 194 134 227) \"1\"\n"
                      "1 (134 194 227 227) \"2\"\n"
                      "1 (9 11 35 34) \"7\"\n"
                      "1 (9 34 35 58) \"6\"\n"
                      "1 (9 58 35 82) \"5\"\n"
                      "1 (9 82 35 105) \"4\"\n"
                      "1 (9 105 35 129) \"3\"\n"
                      "1 (9 129 35 153) \"2\"\n"
                      "1 (9 153 35 176) \"1\"\n"
                      "1 (9 176 35 200) \"0\"\n"
                      "1 (65 117 88 188)\n"
                      "1 (157 46 180 188)\n"
                      "1 (88 70 111 188)\n"
                      "1 (180 141 204 188)\n"
                      "0 (230 93 281 133)\n"
                      "0 (235 98 245 108)\n"
                      "0 (235 118 245 128)\n"
                      "1 (250 93 281 113) \"Series 1\"\n"
                      "1 (250 113 281 133) \"Series 2\"\n"
                      "1 (28 5 227 18) \"\"\n");
}

// A pie keeps no axes, gridlines or axis labels and only its first series group; a doughnut
// has no axes either but all its rings.
TEST_F(Canvas, PieAndDoughnutScenesHaveNoAxes)
{
    Fill({{3, 6}, {5, 2}});
    ASSERT_EQ(chart->Type(qvPie, qvDefault), S_OK);
    // Two slices for 3 and 6, a third and two thirds of the circle; the second series is not
    // drawn. The legend entries name the points, "1" and "2", where the column chart names its
    // series.
    EXPECT_EQ(Dump(), "1 (0 0 283 227)\n"
                      "0 (41 23 210 188)\n"
                      "0 (37 23 197 197)\n"
                      "0 (126 23 212 147)\n"
                      "0 (230 93 281 133)\n"
                      "0 (235 98 245 108)\n"
                      "0 (235 118 245 128)\n"
                      "1 (250 93 281 113) \"1\"\n"
                      "1 (250 113 281 133) \"2\"\n"
                      "1 (28 5 227 18) \"\"\n");
    ASSERT_EQ(chart->Type(qvDoughnut, qvDefault), S_OK);
    // Two rings of two points each make four shapes between the plot area and the legend, where
    // the pie has two.
    EXPECT_EQ(Dump(), "1 (0 0 283 227)\n"
                      "0 (51 23 227 188)\n"
                      "0 (61 33 202 186)\n"
                      "0 (139 33 215 142)\n"
                      "0 (53 23 139 124)\n"
                      "0 (58 23 225 194)\n"
                      "0 (230 93 281 133)\n"
                      "0 (235 98 245 108)\n"
                      "0 (235 118 245 128)\n"
                      "1 (250 93 281 113) \"1\"\n"
                      "1 (250 113 281 133) \"2\"\n"
                      "1 (28 5 227 18) \"\"\n");
}

// Two rebuilds in a row: the layout's area shows only the second root group.
TEST_F(Canvas, ARebuildReplacesTheRootGroupTheAreaShows)
{
    Fill({{3, 6}, {5, 2}});
    ASSERT_EQ(chart->CreateColumnChart(), S_OK);
    // Holding the first group keeps it alive through the rebuild. Otherwise the new group could be
    // given the same address and the comparison below would mean nothing.
    qvo::TPtr<qvo::I_root_group> first = Host().root_group();
    ASSERT_EQ(chart->CreateLineChart(), S_OK);
    qvo::TPtr<qvo::I_root_group> second = Host().root_group();
    EXPECT_FALSE(qvo::same_entity(first.get(), second.get()));
    // Asks the layout's own area which group it shows, because the host could hand out the new
    // group while the area still showed the old one.
    qvo::TPtr<qvo::I_layout_area_site> area =
        qvo::query<qvo::I_layout_area_site>(Host().layout()->main_area());
    ASSERT_TRUE(area);
    EXPECT_TRUE(qvo::same_entity(area->root_group().get(), second.get()));
    // No hovered entity may be left after a rebuild, since it would belong to the scene that was
    // replaced.
    EXPECT_FALSE(Host().view_context().container()->get(qvo::ctx::keys::hovered).has<qvo::TPtr<qvo::I_entity>>());
}

TEST_F(Canvas, CastsOnlyToEntityAndDocumentLayout)
{
    qvo::TPtr<qvo::I_document_layout> layout;
    EXPECT_TRUE(Host().cast(layout).succeeded());
    // The layout is the host itself and not a helper object, so the addresses are equal.
    EXPECT_EQ(layout.get(), &Host());
    qvo::TPtr<qvo::I_entity> entity;
    EXPECT_TRUE(Host().cast(entity).succeeded());
    qvo::TPtr<qvo::I_render> render;
    // A refused cast returns -1 and leaves the pointer empty, so a caller may test either.
    EXPECT_EQ(Host().cast(render).value(), -1);
    EXPECT_FALSE(render);
}

// Screens get one off-screen surface one pixel larger than the bounds, copied to the bounds'
// corner; a metafile gets the drawing itself and its own handle as the current device.
TEST_F(Canvas, DrawsScreensThroughOneSurfaceAndMetafilesDirectly)
{
    Fill({{3, 6}, {5, 2}});
    ASSERT_EQ(chart->CreateColumnChart(), S_OK);
    HDC screen = CreateCompatibleDC(nullptr);
    HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    // The bitmap is made for the display and not for the memory device: a fresh memory device
    // holds a one-bit bitmap, and one compatible with it would be monochrome.
    HBITMAP bitmap = CreateCompatibleBitmap(ic, 200, 120);
    DeleteDC(ic);
    HGDIOBJ old = SelectObject(screen, bitmap);
    RECT all{0, 0, 200, 120};
    // Starting from black makes every pixel the chart paints stand out, since its area is white.
    FillRect(screen, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Host().draw(screen, SIZE{283, 227}, RECT{10, 20, 110, 70}, false);
    EXPECT_EQ(Host().surfaces_made_for_testing(), 1);
    // The bounds are 100 by 50, and the extra pixel each way makes 101 by 51.
    EXPECT_EQ(Host().last_surface_size_for_testing().cx, 101);
    EXPECT_EQ(Host().last_surface_size_for_testing().cy, 51);
    EXPECT_EQ(GetPixel(screen, 9, 19), RGB(0, 0, 0)) << "nothing outside the bounds";
    EXPECT_EQ(GetPixel(screen, 12, 22), RGB(255, 255, 255)) << "the white chart area at the corner";
    // The surface covers columns 10 to 110 and rows 20 to 70, so (111, 71) is the first pixel
    // diagonally beyond even its extra row and column.
    EXPECT_EQ(GetPixel(screen, 111, 71), RGB(0, 0, 0));
    // A bitmap cannot be deleted while it is selected into a device, so the old one goes back
    // first.
    SelectObject(screen, old);
    DeleteObject(bitmap);
    DeleteDC(screen);

    // The frame is in hundredths of a millimetre: 26.46 by 13.23 mm is 100 by 50 pixels at 96 dots
    // per inch, the size of the bounds used below.
    RECT frame{0, 0, 2646, 1323};
    HDC meta = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    Host().draw(meta, SIZE{283, 227}, RECT{0, 0, 100, 50}, true);
    // The count is still the 1 left by the screen drawing above, so the metafile added none.
    EXPECT_EQ(Host().surfaces_made_for_testing(), 1) << "no surface for a metafile";
    EXPECT_EQ(Host().view_context().get<void*>(qvo::ctx::keys::device_context), static_cast<void*>(meta));
    DeleteEnhMetaFile(CloseEnhMetaFile(meta));
}

// A framed chart area shows its line on all four sides, drawn onto a bitmap or recorded in the
// picture the sheet shows: the right and bottom ones lie within the bounds too, not on the
// first pixel past them.
TEST_F(Canvas, AFramedChartAreaShowsAllFourSides)
{
    Fill({{3, 6}, {5, 2}});
    ASSERT_EQ(chart->CreateColumnChart(), S_OK);
    IChartArea* area = nullptr;
    ASSERT_EQ(chart->get_ChartArea(&area), S_OK);
    ASSERT_TRUE(area);
    IQVAttrSupport* support = nullptr;
    IUnknown* unknown = nullptr;
    IAttributeSet* set = nullptr;
    ASSERT_EQ(area->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support)), S_OK);
    ASSERT_EQ(support->GetAttributtes(&unknown), S_OK);
    ASSERT_EQ(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set)), S_OK);
    const float width = 0.75f;
    LONG bits = 0;
    // Attribute values are integers, so the width travels as the bit pattern of the float. A plain
    // conversion would cut 0.75 down to 0.
    std::memcpy(&bits, &width, sizeof bits);
    set->SetAttribute(DRAWATTR_LINE_ON, 1);
    set->SetAttribute(DRAWATTR_LINE_COLOR, 0);
    set->SetAttribute(DRAWATTR_LINE_WIDTH, LONG_PTR(bits));
    set->Release();
    unknown->Release();
    support->Release();
    area->Release();

    // Bounds of the chart's own shape, so that its frame meets all four of their edges.
    const SIZE extent{LONG(Object().Width() + 0.5f), LONG(Object().Height() + 0.5f)};
    ASSERT_GT(extent.cx, 0);
    // The width is fixed at 300 and the height follows the chart's proportions. The assertion
    // after it makes sure that the result still fits the bitmap of 400 by 300.
    const RECT to{10, 20, 310, 20 + LONG(std::lround(300.0 * extent.cy / extent.cx))};
    ASSERT_LT(to.bottom, 300);
    HDC screen = CreateCompatibleDC(nullptr);
    HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(ic, 400, 300);
    DeleteDC(ic);
    HGDIOBJ old = SelectObject(screen, bitmap);
    // The darkest grey of the pixels within the bounds next to the given edge, near a corner
    // where the chart draws nothing else.
    auto darkest = [&](int x0, int y0, int dx, int dy) {
        int v = 255;
        for (int i = 0; i < 2; ++i)
            v = std::min(v, int(GetGValue(GetPixel(screen, x0 + i * dx, y0 + i * dy))));
        return v;
    };
    // Both passes draw on the same bitmap, so it is cleared each time; otherwise the frame of the
    // first pass could satisfy the checks of the second.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "bitmap" : "picture");
        const RECT all{0, 0, 400, 300};
        FillRect(screen, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The sheet clips an object to its box.
        const int saved = SaveDC(screen);
        // The clip leaves out column to.right and row to.bottom. A frame line drawn exactly on
        // them would vanish here, and the checks for the right and bottom sides would fail.
        IntersectClipRect(screen, to.left, to.top, to.right, to.bottom);
        if (pass == 0) {
            Host().draw(screen, extent, to, false);
        } else {
            SIZE size = extent;
            // The picture is recorded with its corner at 0, 0 in the size of the target; playing
            // it into that rectangle then moves it into place without scaling.
            RECT bounds{0, 0, to.right - to.left, to.bottom - to.top};
            HENHMETAFILE emf = Object().ChartHost()->RenderEnhMetafile(&size, &bounds);
            ASSERT_TRUE(emf);
            PlayEnhMetaFile(screen, emf, &to);
            DeleteEnhMetaFile(emf);
        }
        RestoreDC(screen, saved);
        // The paper is 255, so a value below 160 needs a line that really darkens the pixel and
        // not just a faint trace. The 5 pixels along the edge keep the probe off the corner, where
        // the adjoining side would count as well.
        EXPECT_LT(darkest(to.left, to.top + 5, 1, 0), 160) << "left";
        EXPECT_LT(darkest(to.left + 5, to.top, 0, 1), 160) << "top";
        EXPECT_LT(darkest(to.right - 1, to.top + 5, -1, 0), 160) << "right";
        EXPECT_LT(darkest(to.left + 5, to.bottom - 1, 0, -1), 160) << "bottom";
    }
    SelectObject(screen, old);
    DeleteObject(bitmap);
    DeleteDC(screen);
}

// After a resize no device is current until the next draw.
TEST_F(Canvas, AResizeLeavesNoCurrentDevice)
{
    Fill({{3, 6}, {5, 2}});
    ASSERT_EQ(chart->CreateColumnChart(), S_OK);
    // SetExtent takes hundredths of a millimetre; this is about 400 by 300 pixels at 96 dots per
    // inch.
    SIZEL size{10583, 7938};
    IOleObject* ole = nullptr;
    ASSERT_EQ(chart->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    ole->Release();
    // The empty state is the handle value -1 and not null, so code that looks for a current device
    // has to compare with that.
    EXPECT_EQ(Host().view_context().get<void*>(qvo::ctx::keys::device_context), reinterpret_cast<void*>(INT_PTR{-1}));
}

// A part drawing from the chart's own drawing classes, with a set of its own.
qvo::T_com_ptr_0<IDrawing> Part(CChart& chart, std::vector<std::pair<LONG, LONG_PTR>> attributes)
{
    qvo::T_com_ptr_0<IDrawing> d;
    d.attach(chart.NewShape());
    qvo::T_com_ptr_0<IAttributeSet> set;
    set.attach(chart.NewAttributeSet());
    if (!d || !set)
        return {};
    // Strings are passed as their address in the value, so they have to outlive this call; the
    // callers here use literals and constants.
    for (auto [id, value] : attributes)
        set->SetAttribute(id, value);
    d->SetAttributes(set.get());
    // A box of 100 by 50 with its corner at (10, 20). The geometry and text tests below calculate
    // their expected positions from it.
    _tagAARect_i box{10, 20, 110, 70};
    d->SetBox(&box);
    return d;
}

// GetPages allocates the array and the caller frees it, so the ids are copied out before
// CoTaskMemFree.
std::vector<GUID> Pages(IUnknown* unknown)
{
    qvo::T_com_ptr_0<ISpecifyPropertyPages> specify;
    EXPECT_EQ(specify.query_from(unknown), S_OK);
    CAUUID pages{};
    EXPECT_EQ(specify->GetPages(&pages), S_OK);
    std::vector<GUID> out(pages.pElems, pages.pElems + pages.cElems);
    CoTaskMemFree(pages.pElems);
    return out;
}

TEST_F(Canvas, PartsOfferSevenPagesAndTheBackgroundsPartsFive)
{
    qvo::T_com_ptr_0<IDrawing> d = Part(Object(), {});
    ASSERT_TRUE(d);
    // Each path entry points to its parent. A part counts as the background's when it is "root
    // group" itself or has it as parent; the name is compared with case, so "Root group" gets the
    // full seven pages like any other part.
    const chart_part_path root{nullptr, u"root group"}, below{&root, u"member"}, plot{nullptr, u"plot area"},
        near{nullptr, u"Root group"};
    const struct {
        const chart_part_path* path;
        size_t pages;
    } cases[] = {{nullptr, 7}, {&plot, 7}, {&near, 7}, {&root, 5}, {&below, 5}};
    for (const auto& c : cases) {
        qvo::TPtr<I_chart_drawing> shape =
            qvo::query<I_chart_drawing>(create_chart_drawing(Host().document_context(), c.path, d.get()));
        ASSERT_TRUE(shape);
        const std::vector<GUID> pages = Pages(shape->property_pages().get<qvo::TComPtr<IUnknown>>().get());
        ASSERT_EQ(pages.size(), c.pages) << (c.path ? std::string(c.path->name, c.path->name + 4) : "none");
        EXPECT_EQ(pages[0], CLSID_QVPage93AC49FE);
        EXPECT_EQ(pages[2], CLSID_QVPage1D6BC7C0) << "the table's order, not the ids' order";
        EXPECT_EQ(pages[4], CLSID_QVPage9F933F30);
        if (c.pages == 7) {
            EXPECT_EQ(pages[5], CLSID_QVPage0464289A);
            EXPECT_EQ(pages[6], qvcom::ParseGuidLiteral("A214C2FA-CBB1-4DF1-875D-F23D5857AF15"));
        }
    }
    // Both the creation function and GetPages check their output pointer and answer E_POINTER for
    // null.
    ISpecifyPropertyPages* none = nullptr;
    EXPECT_EQ(CreateChartPropertyPages(false, nullptr), E_POINTER);
    ASSERT_EQ(CreateChartPropertyPages(true, &none), S_OK);
    EXPECT_EQ(none->GetPages(nullptr), E_POINTER);
    none->Release();
}

// Geometry is asked of the drawing every time: move_to places the top-left corner while the
// centre is the box's; the outer box of a quarter turn swaps width and height.
TEST_F(Canvas, ShapeGeometryComesFromTheDrawing)
{
    qvo::T_com_ptr_0<IDrawing> d = Part(Object(), {});
    ASSERT_TRUE(d);
    qvo::ctx::c_ctx c = Host().document_context();
    qvo::TPtr<I_chart_drawing> shape = qvo::query<I_chart_drawing>(create_chart_drawing(c, nullptr, d.get()));
    ASSERT_TRUE(shape);
    shape->move_to(c, {0, 0});
    _tagAARect_i box{};
    d->GetBox(&box);
    EXPECT_EQ(box.Xmin, 0);
    EXPECT_EQ(box.Ymax, 50);
    const qvo::DPoint centre = shape->get_center(c);
    EXPECT_EQ(centre.x, 50);
    EXPECT_EQ(centre.y, 25);
    qvo::DRect outer = shape->get_outer_box(c);
    EXPECT_EQ(outer.x0, 0);
    EXPECT_EQ(outer.x1, 100);
    // The box is 0 to 100 by 0 to 50 with its centre at (50, 25). A quarter turn about that centre
    // makes the outer box 50 wide and 100 high: 25 to 75 across and -25 to 75 down.
    shape->set_rotation(c, float(M_PI / 2));
    outer = shape->get_outer_box(c);
    EXPECT_NEAR(outer.x0, 25, 1e-4);
    EXPECT_NEAR(outer.x1, 75, 1e-4);
    EXPECT_NEAR(outer.y0, -25, 1e-4);
    EXPECT_NEAR(outer.y1, 75, 1e-4);
    EXPECT_EQ(shape->get_box(c).x1, 100) << "the box itself does not turn";
    // Both sides are compared as IUnknown, the interface by which COM defines whether two pointers
    // mean the same object.
    EXPECT_EQ(qvo::TComPtr<IUnknown>(d.get()).get(),
              qvo::query<qvo::I_old_shape>(shape)->native_object().get<qvo::TComPtr<IUnknown>>().get());
}

const char16_t kText[] = u"Sales";
const char16_t kLongFace[] = u"A face name far longer than thirty-one characters";

qvo::TPtr<I_chart_text> TextOf(qvo::ctx::c_ctx c, qvo::TPtr<qvo::I_the_object> object)
{
    // A missing object gives an empty pointer, as does an object without the decorator, so callers
    // have a single check to make.
    return object ? qvo::query<I_chart_text>(object->find_decorator(c, u"charttext")) : qvo::TPtr<I_chart_text>();
}

TEST_F(Canvas, OnlyAPartWithATextGetsATextDecorator)
{
    qvo::ctx::c_ctx c = Host().document_context();
    qvo::T_com_ptr_0<IDrawing> plain = Part(Object(), {});
    qvo::TPtr<qvo::I_the_object> object = create_chart_object(c, plain.get(), nullptr);
    ASSERT_TRUE(object);
    EXPECT_FALSE(TextOf(c, object));
    const qvo::DRect r = qvo::query<qvo::I_anchor>(object)->get_rect(c);
    EXPECT_EQ(r.x0, 10);
    EXPECT_EQ(r.y1, 70);

    qvo::T_com_ptr_0<IDrawing> titled = Part(Object(), {{128, LONG_PTR(kText)}});
    qvo::TPtr<qvo::I_the_object> titledObject = create_chart_object(c, titled.get(), nullptr);
    qvo::TPtr<I_chart_text> text = TextOf(c, titledObject);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), u"Sales");
    EXPECT_TRUE(text->query_name(c, u"charttext"));
    // The decorator answers to its exact name only: other case, an added space and null are all
    // refused.
    EXPECT_FALSE(text->query_name(c, u"ChartText"));
    EXPECT_FALSE(text->query_name(c, u"chart text"));
    EXPECT_FALSE(text->query_name(c, nullptr));
    // Without a drawing there is nothing to wrap, and no object is made.
    EXPECT_FALSE(create_chart_object(c, nullptr, nullptr));

    // An empty text draws nothing and says so.
    qvo::T_com_ptr_0<IDrawing> empty = Part(Object(), {{128, LONG_PTR(u"")}});
    qvo::TPtr<qvo::I_the_object> emptyObject = create_chart_object(c, empty.get(), nullptr);
    qvo::TPtr<I_chart_text> none = TextOf(c, emptyObject);
    ASSERT_TRUE(none);
    // The value 2 is how rendering reports that it had nothing to draw; a text that is drawn
    // returns 0.
    EXPECT_EQ(qvo::query<qvo::I_render>(none)->render(c).value(), 2);
}

// The character format follows the drawing's attributes; what is not set keeps its default.
TEST_F(Canvas, TextFormatFollowsTheAttributes)
{
    qvo::ctx::c_ctx c = Host().document_context();
    // yHeight counts twentieths of a point, so 200 is 10 points and a size of 12 gives 240.
    // lfHeight is in pixels at 96 dots per inch, negative for a character height: 10 points are
    // 13.3, hence -13, and 12 points are -16. Bold begins above 400, so 401 is the first bold
    // weight. For attribute 133, 0 turns wrapping on, while 2 and no value leave it off.
    const struct {
        std::vector<std::pair<LONG, LONG_PTR>> attributes;
        LONG yHeight, lfHeight, weight;
        bool bold, wrap;
    } cases[] = {
        {{}, 200, -13, 400, false, false},
        {{{1100, 12}}, 240, -16, 400, false, false},
        {{{1104, 400}}, 200, -13, 400, false, false},
        {{{1104, 401}}, 200, -13, 401, true, false},
        {{{133, 2}}, 200, -13, 400, false, false},
        {{{133, 0}}, 200, -13, 400, false, true},
    };
    for (const auto& k : cases) {
        auto attributes = k.attributes;
        attributes.push_back({128, LONG_PTR(kText)});
        qvo::T_com_ptr_0<IDrawing> d = Part(Object(), attributes);
        // The object owns its decorators: it is kept while its text is looked at.
        qvo::TPtr<qvo::I_the_object> object = create_chart_object(c, d.get(), nullptr);
        qvo::TPtr<I_chart_text> text = TextOf(c, object);
        ASSERT_TRUE(text);
        text->update_format(c);
        const CHARFORMAT2W& f = text->char_format();
        EXPECT_EQ(f.cbSize, 116u);
        EXPECT_EQ(f.yHeight, k.yHeight);
        EXPECT_EQ(text->log_font().lfHeight, k.lfHeight);
        EXPECT_EQ(text->log_font().lfWeight, k.weight);
        EXPECT_EQ((f.dwEffects & CFE_BOLD) != 0, k.bold);
        EXPECT_EQ(text->alignment().get_wrap(false), k.wrap);
        EXPECT_EQ(std::u16string(text->log_font().lfFaceName), u"Arial");
        EXPECT_EQ(text->log_font().lfQuality, ANTIALIASED_QUALITY);
    }
    qvo::T_com_ptr_0<IDrawing> d = Part(Object(), {{128, LONG_PTR(kText)}, {1113, LONG_PTR(kLongFace)}, {1115, 2}});
    qvo::TPtr<qvo::I_the_object> object = create_chart_object(c, d.get(), nullptr);
    qvo::TPtr<I_chart_text> text = TextOf(c, object);
    ASSERT_TRUE(text);
    text->update_format(c);
    // The face name field holds 32 characters including the terminator, so a longer name has to be
    // cut to 31.
    EXPECT_EQ(std::u16string(text->char_format().szFaceName), std::u16string(kLongFace).substr(0, 31));
    // The argument of each getter is its fallback: the horizontal value was set to 2 and wins over
    // the 1, while the vertical one was not set and returns it.
    EXPECT_EQ(text->alignment().get_horizontal(1), 2);
    EXPECT_EQ(text->alignment().get_vertical(1), 1) << "unset: the default";
}

// The text sits inside the part's box less 4 units a side, times the view's scale: left and
// top aligned, its first dark pixel moves from about (14, 24) to (18, 28) at scale 2.
TEST_F(Canvas, TextKeepsAnInsetThatFollowsTheViewScale)
{
    static const char16_t kMark[] = u"WWW";
    for (double scale : {1.0, 2.0}) {
        qvo::ctx::c_ctx c = qvo::ctx::c_ctx::method(Host().document_context());
        c.put_value(qvo::ctx::keys::view_scale, scale);
        qvo::T_com_ptr_0<IDrawing> d = Part(Object(), {{128, LONG_PTR(kMark)}, {1115, 0}, {1116, 0}, {1100, 20}});
        qvo::TPtr<qvo::I_the_object> object = create_chart_object(c, d.get(), nullptr);
        qvo::TPtr<I_chart_text> text = TextOf(c, object);
        ASSERT_TRUE(text);
        HDC dc = CreateCompatibleDC(nullptr);
        HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(ic, 160, 100);
        DeleteDC(ic);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 160, 100};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        qvo::TPtr<qvo::gfx::I_old_gfx_x> gfx = qvo::query<qvo::gfx::I_old_gfx_x>(qvo::gfx::create_old(c));
        ASSERT_TRUE(gfx);
        gfx->bind_target(qvo::c_variant::make<void*>(static_cast<void*>(dc)));
        gfx->begin_viewport({0, 0, 160, 100}, {0, 0, 160, 100});
        // The text draws through the graphics object it finds in the context, so the target and
        // viewport are set up and the object is stored there before render is called.
        c.put_entity(qvo::ctx::keys::old_gfx, gfx);
        EXPECT_EQ(qvo::query<qvo::I_render>(text)->render(c).value(), 0);
        // The starting values lie outside the bitmap. If nothing dark is found they stay at 999,
        // and the upper limits below fail.
        int left = 999, top = 999;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x)
                if (GetRValue(GetPixel(dc, x, y)) < 128) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
        // At scale 1 the inset is 4, so the first dark column must be 14 to 16 and the first dark
        // row 24 to 32. At scale 2 it is 8, which gives 18 to 20 and 28 to 36.
        const int inset = int(4 * scale);
        EXPECT_GE(left, 10 + inset) << scale;
        EXPECT_LE(left, 10 + inset + 2) << scale;
        EXPECT_GE(top, 20 + inset) << scale;
        EXPECT_LE(top, 20 + inset + 8) << scale << " (the line's ascent above the capitals)";
        // The graphics object is still held here, so it is detached from the device before the
        // device is deleted.
        gfx->bind_target(qvo::c_variant::make<void*>(nullptr));
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
}

// A chart's words are drawn as they are: an ampersand is no mnemonic prefix ("Strength &
// Conditioning" printed "Strength Conditioning" with the C underlined). Two ampersands are
// drawn twice as wide as one, on one line and wrapped alike.
TEST_F(Canvas, TextDrawsItsAmpersands)
{
    qvo::ctx::c_ctx c = Host().document_context();
    // Returns the width from the first to the last dark column, both included, 0 when nothing was
    // drawn and -1 when the part has no text. Left and top alignment keep the words at the same
    // place, so widths can be compared between calls.
    const auto inkWidth = [&](const char16_t* words, LONG_PTR wrap) {
        qvo::T_com_ptr_0<IDrawing> d =
            Part(Object(), {{128, LONG_PTR(words)}, {1115, 0}, {1116, 0}, {1100, 20}, {133, wrap}});
        qvo::TPtr<qvo::I_the_object> object = create_chart_object(c, d.get(), nullptr);
        qvo::TPtr<I_chart_text> text = TextOf(c, object);
        if (!text)
            return -1;
        HDC dc = CreateCompatibleDC(nullptr);
        HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(ic, 160, 100);
        DeleteDC(ic);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 160, 100};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        qvo::TPtr<qvo::gfx::I_old_gfx_x> gfx = qvo::query<qvo::gfx::I_old_gfx_x>(qvo::gfx::create_old(c));
        gfx->bind_target(qvo::c_variant::make<void*>(static_cast<void*>(dc)));
        gfx->begin_viewport({0, 0, 160, 100}, {0, 0, 160, 100});
        qvo::ctx::c_ctx drawing = qvo::ctx::c_ctx::method(c);
        drawing.put_entity(qvo::ctx::keys::old_gfx, gfx);
        qvo::query<qvo::I_render>(text)->render(drawing);
        int left = 999, right = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x)
                if (GetRValue(GetPixel(dc, x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        gfx->bind_target(qvo::c_variant::make<void*>(nullptr));
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return right < left ? 0 : right - left + 1;
    };
    for (LONG_PTR wrap : {2, 0}) {
        const int one = inkWidth(u"&", wrap), two = inkWidth(u"&&", wrap);
        // Taken as a prefix, a lone ampersand would disappear and leave a width of 0.
        ASSERT_GT(one, 0) << "wrap " << wrap;
        // If "&&" were reduced to one character, both widths would be equal. Asking for more than
        // one and a half times the width, over 18 for an ampersand 12 wide, leaves room for the
        // spacing around the letters, which a strict factor of two would not.
        EXPECT_GT(two, one * 3 / 2) << "wrap " << wrap << ": \"&&\" drawn as one ampersand";
    }
}

TEST(CanvasAlignment, ValuesOfAnotherKindCountAsAbsent)
{
    ALIGNMENT a;
    EXPECT_FALSE(a.has_wrap());
    // An unset value returns the fallback that was passed in. Once false is stored it wins over a
    // fallback of true, so a stored false and no value at all are different states.
    EXPECT_TRUE(a.get_wrap(true));
    a.set_wrap(false);
    EXPECT_TRUE(a.has_wrap());
    EXPECT_FALSE(a.get_wrap(true));
    a.set_horizontal(2);
    ALIGNMENT b;
    b.set_vertical(0);
    b.assign(a);
    // The vertical value set in b must not survive, as a has none; otherwise the result would be a
    // mixture of the two.
    EXPECT_FALSE(b.has_vertical()) << "assign clears first";
    EXPECT_EQ(b.get_horizontal(1), 2);
    b.clear();
    EXPECT_FALSE(b.has_horizontal());
}

// The resolver answers the language library only for what it holds.
TEST(CanvasResolver, FindsStringsOfTheCurrentLanguageLibrary)
{
    qvo::rsrc::I_resolve* resolver = create_rsrc_resolve();
    resolver->add_ref();
    LanguageTable& languages = ServerLanguages();
    // Selecting a language that has no library puts the shared table into a known state, whatever
    // an earlier test left selected.
    languages.SelectLanguage(0x7777);
    EXPECT_EQ(resolver->resolve(reinterpret_cast<const WCHAR*>(UINT_PTR{12003}), 6), nullptr) << "no library";
    languages.SetListModuleForTesting(u"langres_testcore");
    if (!languages.LoadLanguageList() || !languages.SelectLanguage(0x0409)) {
        // GTEST_SKIP returns from the test, so the reference has to be given back first.
        resolver->release();
        GTEST_SKIP() << "the framework's language list is not built";
    }
    // The string id travels in the pointer argument, and type 6 is the string resource type. The
    // answer is the library that holds the string and not the string itself; 12999 is not in it
    // and gives null.
    EXPECT_EQ(resolver->resolve(reinterpret_cast<const WCHAR*>(UINT_PTR{12003}), 6), languages.Current());
    EXPECT_EQ(resolver->resolve(reinterpret_cast<const WCHAR*>(UINT_PTR{12999}), 6), nullptr);
    // The table is shared by the whole process, so the test language is deselected again before
    // the test ends.
    languages.SelectLanguage(0x7777);
    resolver->release();
}

} // namespace
