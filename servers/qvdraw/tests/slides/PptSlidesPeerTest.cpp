// Shapes and freeforms of a .ppt that LibreOffice writes, opened by the presentation program's
// document through the filter, drawn by this server into the graphics component's surface and
// laid beside LibreOffice's own rendering of the same .ppt: each shape is told apart by its fill
// colour and its pixels compared as masks (intersection over union). The table of overlaps is
// printed and kept beside the pictures.
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SaveToImage.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/Slide.h"
#include "platform/com/ObjBase.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"
#include "servers/pptconv/public/Pptconv.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A 10 × 7.5 inch page (720 × 540 points) with one slide: a rectangle, an ellipse, a rectangle
// turned 30°, a freeform polygon, a closed Bézier path, a group of a rectangle and an ellipse, a
// mirrored arrow, an open polyline drawn only by its outline and a rectangle with a linear
// gradient. Every filled shape has its own colour and no outline, so each is found by colour.
constexpr const char* kDeck = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:styles>
<draw:gradient draw:name="g1" draw:style="linear" draw:start-color="#ff0000" draw:end-color="#0000ff" draw:start-intensity="100%" draw:end-intensity="100%" draw:angle="900" draw:border="0%"/>
</office:styles>
<office:automatic-styles>
<style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="25.4cm" fo:page-height="19.05cm" style:print-orientation="landscape"/></style:page-layout>
<style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties draw:fill="solid" draw:fill-color="#ffffff"/></style:style>
<style:style style:name="red" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color="#ff0000" draw:shadow="hidden"/></style:style>
<style:style style:name="green" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color="#00b000" draw:shadow="hidden"/></style:style>
<style:style style:name="blue" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color="#0000ff" draw:shadow="hidden"/></style:style>
<style:style style:name="yellow" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color="#e0c000" draw:shadow="hidden"/></style:style>
<style:style style:name="magenta" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color="#e000e0" draw:shadow="hidden"/></style:style>
<style:style style:name="cyan" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color="#00d0d0" draw:shadow="hidden"/></style:style>
<style:style style:name="orange" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color="#ff8000" draw:shadow="hidden"/></style:style>
<style:style style:name="purple" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color="#7000c0" draw:shadow="hidden"/></style:style>
<style:style style:name="line" style:family="graphic"><style:graphic-properties draw:stroke="solid" svg:stroke-color="#404040" svg:stroke-width="0.3cm" draw:fill="none" draw:shadow="hidden"/></style:style>
<style:style style:name="shade" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="gradient" draw:fill-gradient-name="g1" draw:shadow="hidden"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Plain" style:page-layout-name="PM1" draw:style-name="dp1"/></office:master-styles>
<office:body><office:presentation><draw:page draw:name="p1" draw:master-page-name="Plain">
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="5cm" svg:height="3cm"/>
<draw:ellipse draw:style-name="green" svg:x="7.5cm" svg:y="1cm" svg:width="5cm" svg:height="3cm"/>
<draw:rect draw:style-name="blue" draw:transform="rotate(0.5235987756) translate(15cm 2.5cm)" svg:width="5cm" svg:height="2.5cm"/>
<draw:polygon draw:style-name="yellow" svg:x="1cm" svg:y="6cm" svg:width="5cm" svg:height="5cm" svg:viewBox="0 0 5000 5000" draw:points="0,0 5000,1000 2500,2500 5000,5000 0,4000"/>
<draw:path draw:style-name="magenta" svg:x="7.5cm" svg:y="6cm" svg:width="5cm" svg:height="5cm" svg:viewBox="0 0 5000 5000" svg:d="M 0 2500 C 0 0 2500 0 2500 2500 C 2500 5000 5000 5000 5000 2500 L 5000 5000 L 0 5000 Z"/>
<draw:g>
<draw:rect draw:style-name="cyan" svg:x="14cm" svg:y="6cm" svg:width="4cm" svg:height="2.5cm"/>
<draw:ellipse draw:style-name="orange" svg:x="19cm" svg:y="7.5cm" svg:width="3.5cm" svg:height="3.5cm"/>
</draw:g>
<draw:custom-shape draw:style-name="purple" svg:x="1cm" svg:y="13cm" svg:width="6cm" svg:height="3.5cm"><draw:enhanced-geometry draw:type="right-arrow" draw:mirror-horizontal="true" svg:viewBox="0 0 21600 21600" draw:enhanced-path="M 0 ?f0 L ?f1 ?f0 ?f1 0 21600 10800 ?f1 21600 ?f1 ?f2 0 ?f2 Z N" draw:modifiers="16200 5400"><draw:equation draw:name="f0" draw:formula="$1 "/><draw:equation draw:name="f1" draw:formula="$0 "/><draw:equation draw:name="f2" draw:formula="21600-$1 "/></draw:enhanced-geometry></draw:custom-shape>
<draw:polyline draw:style-name="line" svg:x="8.5cm" svg:y="13cm" svg:width="5cm" svg:height="4cm" svg:viewBox="0 0 5000 4000" draw:points="0,4000 1500,0 3000,4000 5000,0"/>
<draw:rect draw:style-name="shade" svg:x="15cm" svg:y="13cm" svg:width="7cm" svg:height="4cm"/>
</draw:page></office:presentation></office:body></office:document>
)XML";

constexpr int kWidth = 1440, kHeight = 1080; // two pixels a point

// Runs the command through the shell and returns what it printed, with stderr folded in so that a
// failing tool's message reaches the log shown by the assertions. The exit status is not passed
// on: callers judge success by the files the command leaves. A pipe that cannot be opened gives an
// empty string.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    ::pclose(p);
    return out;
}

// An RGB picture, 0x00RRGGBB per pixel, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<DWORD> px;
    // There is no range check here; callers keep x and y inside the picture, as Compare does by
    // clamping its loops to the page.
    DWORD At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

// A binary PPM ("P6", depth 255) as pdftoppm writes it; empty on anything else.
Picture ReadPpm(const fs::path& path)
{
    Picture pic;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int depth = 0;
    in >> magic >> pic.width >> pic.height >> depth;
    // The formatted reads stop right after the depth, and exactly one whitespace byte separates it
    // from the pixels. Skipping all whitespace instead would swallow leading pixel bytes that
    // happen to have the value of a space or a newline.
    in.get();
    // The size limits come before the allocation, so a damaged header cannot ask for more than
    // 10000 × 10000 × 3 bytes, about 300 MB.
    if (!in || magic != "P6" || depth != 255 || pic.width <= 0 || pic.height <= 0 || pic.width > 10000 ||
        pic.height > 10000)
        return {};
    std::vector<unsigned char> raw(size_t(pic.width) * size_t(pic.height) * 3);
    in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
    // A file that ends early sets the fail state, so a truncated picture comes back empty rather
    // than half black.
    if (!in)
        return {};
    pic.px.resize(size_t(pic.width) * size_t(pic.height));
    // Three bytes become one value: FF 80 00 in the file gives 0x00FF8000.
    for (size_t i = 0; i < pic.px.size(); ++i)
        pic.px[i] = DWORD(raw[3 * i]) << 16 | DWORD(raw[3 * i + 1]) << 8 | raw[3 * i + 2];
    return pic;
}

// Each channel is held to the tolerance by itself, not their sum: 0xE01010 is near 0xFF0000 at 48,
// as the channels differ by 31, 16 and 16, while 0xFF4000 is not, because its green is 64 away.
bool Near(DWORD a, DWORD b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

// With a tolerance of 24 each channel must be at least 231, so the palest pixels of an
// anti-aliased edge still count as paper.
bool White(DWORD c) { return Near(c, 0xFFFFFF, 24); }

// A box in page centimetres, turned into pixels.
struct Area {
    double x0, y0, x1, y1;
    // An inch is 2.54 cm, 72 points and 144 pixels, so 2.54 cm gives 144 and 1 cm gives 56 after
    // truncation. The width's scale serves y as well, because 1080 pixels over 540 points is the
    // same two pixels a point.
    int Px(double cm) const { return int(cm / 2.54 * 72 * kWidth / 720); }
};

// Pixel counts of two masks and of their intersection, from which the intersection over union
// follows.
struct Overlap {
    size_t ours = 0, theirs = 0, both = 0;
    double Ratio() const
    {
        // Shared pixels are in both counts, so they are taken off once: ours 100, theirs 90 and
        // both 80 make a union of 110 and a ratio of about 0.73. Two empty masks give 1.0, so a
        // ratio alone does not prove that a shape was drawn.
        const size_t either = ours + theirs - both;
        return either ? double(both) / double(either) : 1.0;
    }
};

// Pixels of `colour` (within the tolerance) inside the area, in each picture and in both.
template <class Test>
Overlap Compare(const Picture& ours, const Picture& theirs, const Area& area, Test is)
{
    Overlap o;
    // The area is half open, and it is cut to the page so that one with a generous margin never
    // indexes outside either picture. Both pictures must already be kWidth by kHeight, which the
    // test asserts before calling this.
    for (int y = std::max(0, area.Px(area.y0)); y < std::min(kHeight, area.Px(area.y1)); ++y)
        for (int x = std::max(0, area.Px(area.x0)); x < std::min(kWidth, area.Px(area.x1)); ++x) {
            const bool a = is(ours.At(x, y)), b = is(theirs.At(x, y));
            o.ours += a;
            o.theirs += b;
            o.both += a && b;
        }
    return o;
}

// Registers the COM classes once for the whole suite and counts how many succeeded, so that the
// test can skip instead of fail where a module was not built. The process-wide settings are reset
// around each test.
class PptSlides : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A private registry, where the document object model's server is registered: the
        // preset shapes' definitions are read through it.
        std::random_device rd;
        // The random suffix keeps runs going on at the same time out of each other's registry
        // directory.
        s_registry = fs::temp_directory_path() / ("qvdraw-slides-" + std::to_string(rd()));
        fs::create_directories(s_registry);
        ::setenv("QV_CONFIG_DIR", s_registry.c_str(), 1);
        CoInitialize(nullptr);
        HMODULE msxml = LoadLibraryW(u"msxml6");
        auto registerXml = msxml ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(msxml, "DllRegisterServer")) : nullptr;
        // True only if the module loads, exports the entry point and reports success; a null
        // pointer stops the chain before the call.
        s_xml = registerXml && registerXml() == S_OK;
        const struct {
            const char16_t* module;
            std::vector<CLSID> classes;
        } servers[] = {
            {u"qvdraw", {CLSID_DrawingDocument, CLSID_AttributeSet, CLSID_AutoShape, CLSID_Curve, CLSID_Connector,
                         CLSID_TextArt, CLSID_Group}},
            {u"pptconv", {CLSID_QVPPTImport, CLSID_QVPPTExport, CLSID_DrawingsImpEx}},
            {u"support_graphics", {CLSID_QVGraphics, CLSID_QVSurface, CLSID_QVImageSource}},
        };
        // Each class object is taken straight from its module's DllGetClassObject and registered
        // for this process, so creating one of these classes by CLSID finds it without a registry
        // entry.
        for (const auto& server : servers) {
            HMODULE module = LoadLibraryW(server.module);
            auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
                                    GetProcAddress(module, "DllGetClassObject"))
                              : nullptr;
            for (const CLSID& clsid : server.classes) {
                IUnknown* factory = nullptr;
                // If the module did not load or lacks the entry point, get is null and all its
                // classes are passed over, which leaves s_registered short.
                if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                    continue;
                DWORD cookie = 0;
                if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                    ++s_registered;
                // A successful registration holds its own reference to the factory, so the one
                // obtained above is given back either way.
                factory->Release();
                s_cookies.push_back(cookie);
            }
        }
    }
    static void TearDownTestSuite()
    {
        // The class objects are revoked while COM is still initialised; CoUninitialize has to come
        // after them.
        for (DWORD cookie : s_cookies)
            CoRevokeClassObject(cookie);
        s_cookies.clear();
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not disturb the end of the suite.
        std::error_code ec;
        fs::remove_all(s_registry, ec);
    }
    void SetUp() override
    {
        CPGlobalSettings::Instance().ResetForTesting();
        // A message box would wait for a user who is not there. The hook turns each one into a
        // test failure carrying its text and answers OK, so the code that raised it carries on.
        qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
            ADD_FAILURE() << "message: " << qvwin::ToUtf8(text ? text : u"");
            return IDOK;
        });
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        CPGlobalSettings::Instance().ResetForTesting();
    }

    // Ends the document through OnCloseDocument instead of delete. As the deleter of a unique_ptr
    // it also runs when a failed ASSERT leaves the test early.
    struct Closer {
        void operator()(CPDoc* d) const { d->OnCloseDocument(); }
    };

    static inline std::vector<DWORD> s_cookies;
    // Compared with 13 before the test runs: seven classes of the drawing server, three of the
    // filter and three of the graphics component. A class added to or taken from the table in
    // SetUpTestSuite changes that number.
    static inline int s_registered = 0;
    static inline bool s_xml = false;
    static inline fs::path s_registry;
};

TEST_F(PptSlides, ShapesAndFreeformsDrawAsLibreOfficeRendersThem)
{
    if (s_registered != 13 || !s_xml)
        GTEST_SKIP() << "the drawing server, the filter, the graphics component or the XML server is not built";
    for (const char* peer : {"/usr/bin/soffice", "/usr/bin/pdftoppm"})
        if (!fs::exists(peer))
            GTEST_SKIP() << peer << " is missing";
    // Kept in the build tree for a look: deck.ppt, ours.png, theirs.ppm.
    const fs::path dir = QVDRAW_SLIDES_PEER_DIR;
    // Emptying the directory first means that a deck or picture found later was made by this run,
    // so the existence check below cannot be met by an old file.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "deck.fodp", std::ios::binary) << kDeck;
    // A profile of its own keeps the user's LibreOffice settings and any running instance out of
    // the conversion, and timeout ends a conversion that hangs after 180 seconds.
    const std::string soffice = "/usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
                                (dir / "profile").string() + " --headless --norestore --convert-to ";
    // The PDF is made from deck.ppt, not from deck.fodp, so both renderers start from the same
    // binary file and whatever was lost in writing it is lost for both. The steps are joined by &&
    // and stop at the first failure. With -singlefile the picture is named theirs.ppm, without a
    // page number, and the two scale options force it to the size of our own rendering.
    const std::string log = Shell("cd '" + dir.string() + "' && " + soffice + "ppt deck.fodp && " + soffice +
                                  "pdf deck.ppt && /usr/bin/pdftoppm -f 1 -l 1 -singlefile -scale-to-x " +
                                  std::to_string(kWidth) + " -scale-to-y " + std::to_string(kHeight) +
                                  " deck.pdf theirs");
    ASSERT_TRUE(fs::exists(dir / "deck.ppt")) << log;
    const Picture theirs = ReadPpm(dir / "theirs.ppm");
    // ReadPpm returns an empty picture for a missing or damaged file, so this also catches a
    // failure of the PDF or PPM step.
    ASSERT_EQ(theirs.width, kWidth) << log;
    ASSERT_EQ(theirs.height, kHeight) << log;

    std::unique_ptr<CPDoc, Closer> doc(new CPDoc);
    ASSERT_TRUE(doc->OnOpenDocument(qvwin::FromUtf8((dir / "deck.ppt").string()).c_str()));
    ASSERT_EQ(doc->Slides()->GetCount(), 1);
    // The page is 25.4 cm by 19.05 cm, which is 10 by 7.5 inches or 720 by 540 points. The
    // centimetre areas below depend on it.
    EXPECT_EQ(doc->Settings().pageSetup.width, 720);
    EXPECT_EQ(doc->Settings().pageSetup.height, 540);
    CPSaveToImageManager render(kWidth, kHeight);
    ASSERT_TRUE(render.IsReady());
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_TRUE(render.SaveSlideToFile(slide, qvwin::FromUtf8((dir / "ours.png").string())));
    Picture ours;
    ours.width = kWidth;
    ours.height = kHeight;
    ours.px = render.Pixels();
    // Compare indexes the pixels unchecked, so their number is settled here by a fatal assertion.
    ASSERT_EQ(ours.px.size(), size_t(kWidth) * kHeight);

    // Each shape by its colour within its area of the page (centimetres, with a margin); the
    // overlap both renderings must reach. Edges are anti-aliased by both, so a pixel-wide band
    // around each outline may fall either way.
    const struct {
        const char* shape;
        DWORD colour;
        Area area;
        double least;
    } shapes[] = {
        {"rectangle", 0xFF0000, {0.5, 0.5, 6.5, 4.5}, 0.97},
        {"ellipse", 0x00B000, {7, 0.5, 13, 4.5}, 0.97},
        {"rectangle turned 30 degrees", 0x0000FF, {13, 0, 25, 6}, 0.97},
        {"freeform polygon", 0xE0C000, {0.5, 5.5, 6.5, 11.5}, 0.97},
        {"closed Bezier path", 0xE000E0, {7, 5.5, 13, 11.5}, 0.97},
        {"group: rectangle", 0x00D0D0, {13.5, 5.5, 18.5, 9}, 0.97},
        {"group: ellipse", 0xFF8000, {18.5, 7, 23, 11.5}, 0.97},
        {"mirrored arrow", 0x7000C0, {0.5, 12.5, 7.5, 17}, 0.97},
    };
    std::ostringstream table;
    for (const auto& s : shapes) {
        // A tolerance of 48 is less than the distance between any two fills: the closest, yellow
        // 0xE0C000 and orange 0xFF8000, differ by 64 in green. The gradient holds reds and blues
        // too, but it lies below the areas searched for those two colours.
        const Overlap o = Compare(ours, theirs, s.area, [&](DWORD c) { return Near(c, s.colour, 48); });
        table << s.shape << ": ours " << o.ours << " theirs " << o.theirs << " both " << o.both << " overlap "
              << o.Ratio() << "\n";
        // Without this count a shape absent from both renderings would pass, since two empty masks
        // have a ratio of 1.0.
        EXPECT_GT(o.theirs, 1000u) << s.shape << " is missing from LibreOffice's rendering";
        EXPECT_GE(o.Ratio(), s.least) << s.shape;
    }
    // The polyline is only its 0.3 cm outline, compared as ink: the joins and ends may differ.
    {
        // The stroke of 0.3 cm is about 17 pixels wide, so a band of one uncertain pixel along
        // each side weighs far more than on a filled shape. That is why 0.9 is enough here.
        const Overlap o = Compare(ours, theirs, {8, 12.5, 14, 17.5}, [](DWORD c) { return !White(c); });
        table << "open polyline: ours " << o.ours << " theirs " << o.theirs << " both " << o.both << " overlap "
              << o.Ratio() << "\n";
        EXPECT_GT(o.theirs, 1000u);
        EXPECT_GE(o.Ratio(), 0.9) << "open polyline";
    }
    // The gradient covers its rectangle and runs from red to blue between its top and bottom
    // edges in both, blue on top: LibreOffice writes it at angle -180 and focus 0 with red as
    // the fill colour, and a negative angle puts the back colour at the start.
    {
        // These are the exact edges of the gradient's rectangle, used to place the samples; the
        // comparison below takes half a centimetre more on each side so that paint beyond the
        // edges lowers the overlap.
        const Area shade{15, 13, 22, 17};
        const Overlap o = Compare(ours, theirs, {14.5, 12.5, 22.5, 17.5}, [](DWORD c) { return !White(c); });
        table << "gradient rectangle: ours " << o.ours << " theirs " << o.theirs << " both " << o.both
              << " overlap " << o.Ratio() << "\n";
        EXPECT_GE(o.Ratio(), 0.97) << "gradient rectangle";
        const int x = shade.Px(18.5);
        // Red must exceed blue by more than 128, and the other way round for blue, so an even
        // blend such as 0x800080 is neither.
        auto red = [](DWORD c) { return int(c >> 16 & 0xFF) > int(c & 0xFF) + 128; };
        auto blue = [](DWORD c) { return int(c & 0xFF) > int(c >> 16 & 0xFF) + 128; };
        for (const Picture* p : {static_cast<const Picture*>(&ours), &theirs}) {
            // The samples lie 0.3 cm inside the edges, 7.5% of the 4 cm height. On a linear run
            // the far colour has reached only about 19 there against 236 for the near one, well
            // past the threshold.
            const DWORD top = p->At(x, shade.Px(13.3)), bottom = p->At(x, shade.Px(16.7));
            // Halfway down, the blend is even, so the left and right ends must both be neither red
            // nor blue. A gradient running sideways would fail here.
            const DWORD left = p->At(shade.Px(15.3), shade.Px(15)), right = p->At(shade.Px(21.7), shade.Px(15));
            EXPECT_TRUE((red(top) && blue(bottom)) || (blue(top) && red(bottom))) << std::hex << top << " " << bottom;
            EXPECT_FALSE(red(left) || blue(left) || red(right) || blue(right)) << std::hex << left << " " << right;
            table << (p == &ours ? "  ours" : "  theirs") << ": " << (red(top) ? "red" : "blue") << " on top\n";
        }
        // The loop accepts either colour on top; these two checks fix the direction, so that both
        // renderings agreeing on the wrong one does not pass.
        EXPECT_TRUE(blue(ours.At(x, shade.Px(13.3))));
        EXPECT_TRUE(blue(theirs.At(x, shade.Px(13.3))));
    }
    // Nothing else is drawn by either.
    {
        // A stray mark anywhere, or a shape out of its place, adds to the union without adding to
        // the intersection and so pulls this ratio down.
        const Overlap o = Compare(ours, theirs, {0, 0, 25.4, 19.05}, [](DWORD c) { return !White(c); });
        table << "whole page, anything but white: ours " << o.ours << " theirs " << o.theirs << " both " << o.both
              << " overlap " << o.Ratio() << "\n";
        EXPECT_GE(o.Ratio(), 0.97);
    }
    // The overlap checks are EXPECTs, which do not end the test, so the table is written and
    // printed even when one of them has failed.
    std::ofstream(dir / "overlap.txt") << table.str();
    std::printf("%s", table.str().c_str());
}

} // namespace
