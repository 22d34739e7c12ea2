// Every shape type an auto shape draws from a preset, drawn through the graphics component at three
// boxes and two adjust sets, mirrored and turned, beside LibreOffice's rendering of its preset
// with the adjust values converted by the reader-writer tables' export rows (one deck per build
// tree; the ink masks are compared by tools/presets/compare_presets.py against
// tests/data/autoshape-differences.tsv).
#include "servers/qvdraw/tests/ServerFixture.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace qvdraw_test;

namespace {

// One row of kTypePresets, pairing a shape type number with the name of the preset that
// LibreOffice draws for it.
struct TypePreset {
    LONG type;
    const char16_t* preset;
};

// One row of kExportRows, giving one guide of a type's preset, so a type with several guides has
// several rows. The adjust value at index goes through Calc with the four numbers. With index -1
// they are not used and constant is taken as it stands.
struct ExportStep {
    LONG type;
    const char16_t* guide;
    LONG index; // -1: a constant guide
    double scale, offset, minimum, maximum;
    LONG constant;
};

struct ImportStep {
    const char16_t* preset;
    LONG index;
    const char16_t* guide;
    double scale, offset, minimum, maximum;
};

#include "TypeMaps.inc"

constexpr int kPage = 216;
constexpr LONG kSixty = 12960; // 60 % of the 21600 square

struct Frame {
    const char* size;
    int x, y, w, h;
};
// Each frame is centred on the 216 page, for example 54 + 108 + 54 for the square and 84 + 48 + 84
// across the tall one. The room around it takes the parts that are drawn outside the box or turned
// out of it.
constexpr Frame kFrames[] = {{"square", 54, 54, 108, 108}, {"wide", 36, 72, 144, 72}, {"tall", 84, 36, 48, 144}};

// Narrows each unit to one byte, which is right for ASCII names only. A null pointer gives an
// empty string.
std::string utf8(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back(char(*s));
    return out;
}

// Applies a row's linear conversion, rounds halves upwards and clamps. With scale 2.5 and offset
// 0, 12960 becomes 32400. The minimum is applied last, so it wins if the two bounds should cross.
LONG Calc(double x, double scale, double offset, double minimum, double maximum)
{
    double v = std::floor(x * scale + offset + 0.5);
    v = std::min(v, maximum);
    v = std::max(v, minimum);
    return LONG(v);
}

// The shape types an auto shape draws from a preset: lines and connectors are not auto shapes, and
// 75 (the picture frame) draws type 1.
std::vector<std::pair<LONG, std::string>> served()
{
    std::vector<std::pair<LONG, std::string>> out;
    for (const TypePreset& t : kTypePresets)
        if (t.type != 20 && t.type != 75 && !(t.type >= 32 && t.type <= 40))
            out.emplace_back(t.type, utf8(t.preset));
    return out;
}

// The kinds the server draws with hand-coded geometry in their own box: LibreOffice's page of the
// same frame is their reference, not its square page stretched.
bool HandCoded(LONG type)
{
    // The answer is used twice: it limits the cases of a kind without export rows, and it picks
    // "own" or "square" in the list's last column.
    static const std::set<LONG> kinds = {2, 3, 10, 11, 16, 19, 56, 84, 95, 99, 185, 186, 205, 206, 207, 208};
    return kinds.count(type) != 0;
}

// Returns what the command writes to its standard output, so callers add 2>&1 to get error
// messages too. The status is the exit code, or -1 if the command could not be started or did not
// exit normally.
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
    // Read to the end before pclose, so that a command with much output is not cut off while still
    // writing.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    const int rc = pclose(p);
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return text;
}

class AutoShapePeer : public ServerTest {
protected:
    // These tests need LibreOffice, pdftoppm and the graphics component. Where one is absent they
    // are skipped and do not fail.
    void SetUp() override
    {
        if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/pdftoppm", X_OK) != 0)
            GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
        m_graphics = LoadLibraryW(u"support_graphics");
        if (!m_graphics)
            GTEST_SKIP() << "the graphics component is not built beside the tests";
        // Rendering creates its surface and graphics objects by class id, so the component must be
        // registered before a test body runs.
        auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m_graphics, "DllRegisterServer"));
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when nothing was loaded.
        if (m_graphics)
            FreeLibrary(m_graphics);
    }

    // Draws the shape on a white page and saves it.
    static bool Render(IDrawing* shape, const std::string& png)
    {
        ISurface* surface = nullptr;
        if (FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_ALL, IID_ISurface,
                                    reinterpret_cast<void**>(&surface))))
            return false;
        surface->CreateSurface32(kPage, kPage);
        HDC dc = nullptr;
        surface->GetDC(&dc);
        IGraphics* g = nullptr;
        // Graphics are created only if the surface gave a device context. Otherwise ok stays false
        // and nothing is saved.
        bool ok = dc && SUCCEEDED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, IID_IGraphics,
                                                   reinterpret_cast<void**>(&g)));
        if (ok) {
            // The device and the logical rectangle are equal, so one drawing unit is one pixel.
            RECT all{0, 0, kPage, kPage};
            _tagAARect_i logical{0, 0, kPage, kPage};
            g->SetHDC(dc);
            g->SetupViewportEx(&all, &logical);
            g->LoadIdentity();
            shape->Draw(g);
            // The graphics object lets go of the context before it is released. The context itself
            // stays valid for saving, until the surface takes it back below.
            g->SetHDC(nullptr);
            g->Release();
            ok = GdiSaveDCPng(dc, png.c_str());
        }
        surface->ReleaseDC(dc);
        surface->Release();
        return ok;
    }

    HMODULE m_graphics = nullptr;
};

// Draws each case into a numbered picture under "ours" and writes a matching row to shapes.tsv.
// From that list make_deck.py has LibreOffice render the same shapes, and compare_presets.py then
// compares the two sets of pictures. A difference therefore shows up only at the end, in the
// tool's text, and not at the shape that caused it.
TEST_F(AutoShapePeer, ShapeTypesDrawAsLibreOfficeDrawsTheirPresets)
{
    const std::filesystem::path dir = std::string(QVDRAW_PEER_DIR) + "-autoshapes";
    std::filesystem::create_directories(dir / "ours");
    std::ofstream list(dir / "shapes.tsv");
    // Counts on across the types. It names the picture and starts the row, which is what ties the
    // two together.
    int number = 0;
    for (const auto& [type, preset] : served()) {
        struct Case {
            const Frame* frame;
            bool sixty;
            const char* transform;
        };
        // A hand-coded kind without rows has adjust values of its own kind, which no preset guide
        // matches: it is compared at its defaults only.
        bool rows = false;
        for (const ExportStep& s : kExportRows)
            rows = rows || s.type == type;
        // A type normally gets nine cases: three frames with two adjust sets each, and three
        // transforms on the square frame. A hand-coded kind without rows loses the raised set and
        // has six.
        std::vector<Case> cases;
        for (const Frame& f : kFrames)
            for (bool sixty : {false, true})
                if (!sixty || rows || !HandCoded(type))
                    cases.push_back({&f, sixty, "none"});
        for (const char* t : {"flipH", "flipV", "rot30"})
            cases.push_back({&kFrames[0], false, t});
        for (const Case& c : cases) {
            ++number;
            Ref<IDrawing> shape;
            ASSERT_EQ(Create(CLSID_AutoShape, &shape), S_OK);
            ASSERT_EQ(shape->put_ShapeType(type), S_OK);
            // A mirrored shape has a box whose ends are exchanged.
            const bool flip_x = std::strcmp(c.transform, "flipH") == 0, flip_y = std::strcmp(c.transform, "flipV") == 0;
            // For flipH the square frame's 54 to 162 becomes 162 to 54. The list below still gets
            // the plain frame, with the transform in its own column.
            float x0 = float(c.frame->x), y0 = float(c.frame->y), x1 = float(c.frame->x + c.frame->w),
                  y1 = float(c.frame->y + c.frame->h);
            if (flip_x)
                std::swap(x0, x1);
            if (flip_y)
                std::swap(y0, y1);
            _tagAARect_i box{x0, y0, x1, y1};
            shape->SetBox(&box);
            Ref<IAttributeSet> own;
            shape->GetAttributes(&own);
            // Fill and line are both black, so the ink mask covers the whole shape, outline
            // included.
            own->SetAttribute(DRAWATTR_FILL_COLOR, 0);
            own->SetAttribute(DRAWATTR_FILLED, 1);
            own->SetAttribute(DRAWATTR_LINE_COLOR, 0);
            own->SetAttribute(DRAWATTR_LINE_ON, 1);
            // The line width is stored as the bit pattern of a float: 2.0f travels as 0x40000000.
            // Going through an unsigned 32-bit value keeps the widening to LONG_PTR free of sign
            // extension.
            float width = 2.0f;
            std::uint32_t bits = 0;
            std::memcpy(&bits, &width, 4);
            own->SetAttribute(DRAWATTR_LINE_WIDTH, LONG_PTR(bits));
            // The type's adjust values: read out, raised to 60 % of the square when asked, and the
            // preset guides LibreOffice gets computed from them by the export rows.
            Ref<IAttributeSet> out;
            // Option 2 writes the shape's present values into a new set. The adjust ids follow
            // each other without a gap, so the first absent one ends the list, and at most ten are
            // read.
            ASSERT_EQ(shape->DoAttributeSet(2, &out), S_OK);
            std::vector<LONG> adjusts;
            for (LONG n = 0; n < 10; ++n) {
                LONG_PTR v = 0;
                if (out->GetAttribute1(DRAWATTR_ADJUST_FIRST + n, &v) != S_OK)
                    break;
                adjusts.push_back(LONG(v));
            }
            if (c.sixty) {
                for (size_t n = 0; n < adjusts.size(); ++n) {
                    // With rows the value is in the server's units of 21600 and the rows convert
                    // it. Without rows the 60000 is given unchanged to both sides.
                    adjusts[n] = rows ? kSixty : 60000;
                    own->SetAttribute(DRAWATTR_ADJUST_FIRST + LONG(n), adjusts[n]);
                }
            }
            // Option 1 makes the shape take up its own set. The default cases need it too, for the
            // fill and line values set above.
            shape->DoAttributeSet(1, nullptr);
            std::string guides;
            if (rows) {
                // Builds a text of name=value pairs joined by semicolons. A row that refers to an
                // adjust value the shape does not have is left out.
                for (const ExportStep& s : kExportRows) {
                    if (s.type != type)
                        continue;
                    LONG v = s.constant;
                    if (s.index >= 0) {
                        if (size_t(s.index) >= adjusts.size())
                            continue;
                        v = Calc(adjusts[size_t(s.index)], s.scale, s.offset, s.minimum, s.maximum);
                    }
                    guides += (guides.empty() ? "" : ";") + utf8(s.guide) + "=" + std::to_string(v);
                }
            } else if (c.sixty) {
                // The star stands in place of a guide name, as no row says which guides there are.
                // In the default case the text stays empty.
                guides = "*=60000";
            }
            // The server's angles turn counter-clockwise on the page, DrawingML's clockwise.
            if (std::strcmp(c.transform, "rot30") == 0)
                shape->SetRotationA(-30);
            char name[32];
            std::snprintf(name, sizeof name, "page-%04d.png", number);
            ASSERT_TRUE(Render(shape, (dir / "ours" / name).string())) << type;
            // The order of the columns is an agreement with make_deck.py, so a change here needs
            // one there.
            list << number << '\t' << type << ':' << preset << '\t' << c.frame->size << '\t'
                 << (c.sixty ? "sixty" : "default") << '\t' << c.transform << '\t' << c.frame->x << '\t'
                 << c.frame->y << '\t' << c.frame->w << '\t' << c.frame->h << '\t' << guides << '\t'
                 << (HandCoded(type) ? "own" : "square") << '\n';
        }
    }
    // Closed here so that the rows are on disk before the script reads them.
    list.close();

    const std::string tools = std::string(QV_SOURCE_ROOT) + "/tools/presets/";
    int status = 0;
    std::string text = run("/usr/bin/python3 " + tools + "make_deck.py --render --autoshapes " +
                               (dir / "shapes.tsv").string() + " --shapes " + std::string(QVDRAW_GEN_DIR) + "/SHAPES.xml --out " +
                               dir.string() + " 2>&1",
                           status);
    // Exit code 2 from either script is taken as a reason to skip. Any other code but 0 is a
    // failure.
    if (status == 2)
        GTEST_SKIP() << text;
    ASSERT_EQ(status, 0) << text;
    text = run("/usr/bin/python3 " + tools + "compare_presets.py --cases " + (dir / "cases.tsv").string() + " --lo " +
                   (dir / "lo").string() + " --ours " + (dir / "ours").string() + " --known " +
                   std::string(QV_TEST_DATA_DIR) + "/autoshape-differences.tsv --report " + (dir / "report").string() +
                   " 2>&1",
               status);
    if (status == 2)
        GTEST_SKIP() << text;
    EXPECT_EQ(status, 0) << text << "\nside-by-side pictures: " << (dir / "report").string();
}

// The 40 text warps and their kinds, in the server's order of kinds.
struct Warp {
    const char* name;
    LONG kind;
};
// The kinds run without a gap from 136 to 175, so entry i has kind 136 + i.
constexpr Warp kWarps[] = {
    {"textPlain", 136},          {"textStop", 137},           {"textTriangle", 138},       {"textTriangleInverted", 139},
    {"textChevron", 140},        {"textChevronInverted", 141}, {"textRingInside", 142},    {"textRingOutside", 143},
    {"textArchUp", 144},         {"textArchDown", 145},       {"textCircle", 146},         {"textButton", 147},
    {"textArchUpPour", 148},     {"textArchDownPour", 149},   {"textCirclePour", 150},     {"textButtonPour", 151},
    {"textCurveUp", 152},        {"textCurveDown", 153},      {"textCascadeUp", 154},      {"textCascadeDown", 155},
    {"textWave1", 156},          {"textWave2", 157},          {"textDoubleWave1", 158},    {"textWave4", 159},
    {"textInflate", 160},        {"textDeflate", 161},        {"textInflateBottom", 162},  {"textDeflateBottom", 163},
    {"textInflateTop", 164},     {"textDeflateTop", 165},     {"textDeflateInflate", 166}, {"textDeflateInflateDeflate", 167},
    {"textFadeRight", 168},      {"textFadeLeft", 169},       {"textFadeUp", 170},         {"textFadeDown", 171},
    {"textSlantUp", 172},        {"textSlantDown", 173},      {"textCanUp", 174},          {"textCanDown", 175},
};

// A new text art ("SAMPLE TEXT" in Arial) of the warp's kind in the box, black.
bool MakeTextArt(LONG kind, const _tagAARect_i& box, Ref<IDrawing>& art)
{
    // The new object goes straight into the caller's Ref, which also holds it when setting the
    // kind fails.
    if (FAILED(CoCreateInstance(CLSID_TextArt, nullptr, CLSCTX_ALL, qvcom::uuid_of<IDrawing>(),
                                reinterpret_cast<void**>(&art.p))) ||
        FAILED(art->put_ShapeType(kind)))
        return false;
    _tagAARect_i b = box;
    art->SetBox(&b);
    Ref<IAttributeSet> own;
    art->GetAttributes(&own);
    own->SetAttribute(DRAWATTR_FILL_COLOR, 0);
    own->SetAttribute(DRAWATTR_FILLED, 1);
    // No outline, so the ink is that of the filled letters alone.
    own->SetAttribute(DRAWATTR_LINE_ON, 0);
    return true;
}

// The 40 warps on "SAMPLE TEXT", one sheet (text-warps.png in the build tree); and six of them
// beside LibreOffice's rendering of the same prstTxWarp, compared loosely (ink within 4 px, a
// quarter of the ink may lie apart), the differences listed with their reasons.
TEST_F(AutoShapePeer, TextWarpsOnASheetAndBesideLibreOffice)
{
    const std::filesystem::path dir = std::string(QVDRAW_PEER_DIR) + "-warps";
    std::filesystem::create_directories(dir / "ours");
    {
        constexpr int kCellW = 216, kCellH = 108, kColumns = 5;
        ISurface* surface = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_ALL, IID_ISurface, reinterpret_cast<void**>(&surface)),
                  S_OK);
        // Rounds up: (40 + 4) / 5 gives 8 rows, so the sheet is 1080 by 864.
        const int rows = int(std::size(kWarps) + kColumns - 1) / kColumns;
        surface->CreateSurface32(kColumns * kCellW, rows * kCellH);
        HDC dc = nullptr;
        surface->GetDC(&dc);
        IGraphics* g = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, IID_IGraphics, reinterpret_cast<void**>(&g)),
                  S_OK);
        RECT all{0, 0, kColumns * kCellW, rows * kCellH};
        _tagAARect_i logical{0, 0, float(kColumns * kCellW), float(rows * kCellH)};
        g->SetHDC(dc);
        g->SetupViewportEx(&all, &logical);
        for (size_t i = 0; i < std::size(kWarps); ++i) {
            // Fills the sheet row by row with a margin of 12 in each cell. Entry 7 is in column 2
            // of row 1, so it starts at x = 2 * 216 + 12 = 444 and y = 108 + 12 = 120.
            const float x = float(int(i) % kColumns * kCellW + 12), y = float(int(i) / kColumns * kCellH + 12);
            Ref<IDrawing> art;
            ASSERT_TRUE(MakeTextArt(kWarps[i].kind, {x, y, x + kCellW - 24, y + kCellH - 24}, art)) << kWarps[i].name;
            // Each warp starts from a fresh transform, so nothing the previous one left behind can
            // move it.
            g->LoadIdentity();
            EXPECT_EQ(art->Draw(g), S_OK) << kWarps[i].name;
        }
        g->SetHDC(nullptr);
        g->Release();
        // The sheet is there to be looked at: the test checks that it was saved, not what is on
        // it.
        EXPECT_TRUE(GdiSaveDCPng(dc, (dir / "text-warps.png").c_str()));
        surface->ReleaseDC(dc);
        surface->Release();
    }

    struct Compared {
        const char* name;
        LONG kind;
        int x, y, w, h;
    };
    // The boxes are centred on the 216 page: 18 + 180 + 18 across and 72 + 72 + 72 down. The
    // circle gets a square box.
    const Compared six[] = {{"textPlain", 136, 18, 72, 180, 72},   {"textArchUp", 144, 18, 72, 180, 72},
                            {"textWave1", 156, 18, 72, 180, 72},   {"textInflate", 160, 18, 72, 180, 72},
                            {"textSlantUp", 172, 18, 72, 180, 72}, {"textCircle", 146, 18, 18, 180, 180}};
    std::ofstream list(dir / "warps.tsv");
    int number = 0;
    for (const Compared& c : six) {
        ++number;
        Ref<IDrawing> art;
        ASSERT_TRUE(MakeTextArt(c.kind, {float(c.x), float(c.y), float(c.x + c.w), float(c.y + c.h)}, art));
        char name[32];
        std::snprintf(name, sizeof name, "page-%04d.png", number);
        ASSERT_TRUE(Render(art, (dir / "ours" / name).string())) << c.name;
        list << number << '\t' << c.name << '\t' << c.x << '\t' << c.y << '\t' << c.w << '\t' << c.h << '\n';
    }
    list.close();
    const std::string tools = std::string(QV_SOURCE_ROOT) + "/tools/presets/";
    int status = 0;
    std::string text = run("/usr/bin/python3 " + tools + "make_deck.py --render --warps " + (dir / "warps.tsv").string() +
                               " --shapes " + std::string(QVDRAW_GEN_DIR) + "/SHAPES.xml --out " + dir.string() + " 2>&1",
                           status);
    if (status == 2)
        GTEST_SKIP() << text;
    ASSERT_EQ(status, 0) << text;
    // The same exchange as for the auto shapes, with the looser comparison and a list of known
    // differences of its own.
    text = run("/usr/bin/python3 " + tools + "compare_presets.py --loose --cases " + (dir / "cases.tsv").string() +
                   " --lo " + (dir / "lo").string() + " --ours " + (dir / "ours").string() + " --known " +
                   std::string(QV_TEST_DATA_DIR) + "/warp-differences.tsv --report " + (dir / "report").string() + " 2>&1",
               status);
    if (status == 2)
        GTEST_SKIP() << text;
    EXPECT_EQ(status, 0) << text << "\nside-by-side pictures: " << (dir / "report").string();
}

} // namespace
