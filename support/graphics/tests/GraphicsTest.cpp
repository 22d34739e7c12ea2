#include "TestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

using namespace gfx_test;

namespace {

constexpr int W = 200, H = 150;

_tagMatrix_i Matrix(double a, double b, double c, double d, double e, double f, float m2 = 0, float m5 = 0)
{
    _tagMatrix_i m{};
    m.M[0][0] = float(a);
    m.M[0][1] = float(b);
    m.M[0][2] = m2;
    m.M[1][0] = float(c);
    m.M[1][1] = float(d);
    m.M[1][2] = m5;
    m.M[2][0] = float(e);
    m.M[2][1] = float(f);
    m.M[2][2] = 1;
    return m;
}

_tagMatrix_i Identity() { return Matrix(1, 0, 0, 1, 0, 0); }

// Turned by `degrees` about (cx, cy).
_tagMatrix_i Turn(double degrees, double cx, double cy, float m2 = 1, float m5 = 1)
{
    double r = degrees * 3.14159265358979 / 180, c = std::cos(r), s = std::sin(r);
    return Matrix(c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy, m2, m5);
}

LONG_PTR Fixed(double v) { return LONG_PTR(int32_t(std::lround(v * 65536))); }

// The call sequence of a shape's Draw: attributes and transform pushed, the part's path sent
// after its AddPath, then drawn, and everything popped again.
HRESULT DrawShape(IGraphics* g, IAttributeSet* set, const _tagMatrix_i& transform,
                  const std::function<void(IGraphics*)>& subpaths)
{
    g->PushAttributes();
    g->SetAttributes(set);
    g->PushTransform();
    _tagMatrix_i base{};
    g->GetTransform(&base);
    g->ModifyTransform(&transform, 1);
    g->ClearPath();
    g->AddPath(nullptr);
    subpaths(g);
    HRESULT hr = g->Draw();
    g->ClearPath();
    g->PopTransform();
    g->PopAttributes();
    return hr;
}

void Rect(IGraphics* g, float l, float t, float r, float b, LONG flags = 1)
{
    g->CreateSubpath(l, t);
    g->PutLineSegment(r, t, flags);
    g->PutLineSegment(r, b, flags);
    g->PutLineSegment(l, b, flags);
    g->PutLineSegment(l, t, flags);
    g->CloseSubpath();
}

void Ellipse(IGraphics* g, float cx, float cy, float rx, float ry)
{
    const float k = 0.5522847f;
    g->CreateSubpath(cx + rx, cy);
    g->PutBezierSegment(cx, cy + ry, cx + rx, cy + k * ry, cx + k * rx, cy + ry, 1);
    g->PutBezierSegment(cx - rx, cy, cx - k * rx, cy + ry, cx - rx, cy + k * ry, 1);
    g->PutBezierSegment(cx, cy - ry, cx - rx, cy - k * ry, cx - k * rx, cy - ry, 1);
    g->PutBezierSegment(cx + rx, cy, cx + k * rx, cy - ry, cx + rx, cy - k * ry, 1);
    g->CloseSubpath();
}

class Graphics : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        g = Create<IGraphics>(CLSID_QVGraphics);
        ASSERT_TRUE(g);
    }
    // A viewport of the whole canvas; mirrored turns the logical box round in x.
    void Viewport(bool mirrored = false)
    {
        RECT device{0, 0, W, H};
        _tagAARect_i logical = mirrored ? _tagAARect_i{float(W), 0, 0, float(H)} : _tagAARect_i{0, 0, float(W), float(H)};
        ASSERT_EQ(g->SetupViewportEx(&device, &logical), S_OK);
        g->LoadIdentity();
    }
    // The three shapes of the reference pictures.
    void Scene()
    {
        auto gradient = TestAttributes::Make({{384, 7},
                                              {385, 0x0000FF},
                                              {387, 0xFF0000},
                                              {395, Fixed(-90)},
                                              {396, 100},
                                              {448, 0x000000},
                                              {459, Float(1.0f)}});
        DrawShape(g, gradient, Turn(20, 60, 40, -1, 1), [](IGraphics* p) { Rect(p, 15, 15, 105, 65); });
        auto line = TestAttributes::Make(
            {{448, 0x006000}, {459, Float(3.0f)}, {464, 2}, {465, 1}, {467, 2}, {468, 2}});
        DrawShape(g, line, Identity(), [](IGraphics* p) {
            p->CreateSubpath(20, 130);
            p->PutLineSegment(180, 90, 1);
        });
        auto ellipse = TestAttributes::Make({{385, 0x00E0FF},
                                             {448, 0x004080},
                                             {459, Float(2.0f)},
                                             {574, 1},
                                             {513, 0x808080},
                                             {517, Float(6.0f)},
                                             {518, Float(6.0f)}});
        DrawShape(g, ellipse, Turn(-30, 150, 45), [](IGraphics* p) { Ellipse(p, 150, 45, 35, 22); });
    }
    CComPtr<IGraphics> g;
};

TEST_F(Graphics, SceneUnderATurnedMirroredViewportMatchesItsPicture)
{
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(c.dc);
    Viewport(true);
    Scene();
    g->SetHDC(nullptr);
    ExpectMatchesReference(c, "scene");
    // The mirror puts the gradient box on the right half, the ellipse on the left.
    EXPECT_NE(c.at(140, 40), RGB(255, 255, 255));
    EXPECT_EQ(c.at(20, 10), RGB(255, 255, 255));
}

TEST_F(Graphics, RecordedMetafilePlaysBackToTheSamePixels)
{
    Canvas direct(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(direct.dc);
    Viewport(true);
    Scene();

    g->SetHDC(QVGRAPHICS_RECORD_HDC);
    Viewport(true);
    Scene();
    HDC handed = nullptr;
    ASSERT_EQ(g->GetDC(QVGDC_METAFILE, &handed), S_OK);
    auto emf = reinterpret_cast<HENHMETAFILE>(handed);
    ENHMETAHEADER h{};
    ASSERT_TRUE(GetEnhMetaFileHeader(emf, sizeof h, &h));
    EXPECT_GT(h.nRecords, 20u); // drawing calls, not one picture
    Canvas played(Create<ISurface>(CLSID_QVSurface), W, H);
    RECT all{0, 0, W, H};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, &all));
    DeleteEnhMetaFile(emf);
    // Anti-aliased edges differ from the metafile's; the shapes and colours agree.
    EXPECT_LT(DifferentShare(direct.pixels(), played.pixels(), 60), 0.03);
    // The recording ended with the hand-over.
    EXPECT_EQ(g->GetDC(QVGDC_METAFILE, &handed), E_FAIL);
}

TEST_F(Graphics, PrintsOntoThePdfPrinterAsVectors)
{
    if (::access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils not installed";
    auto dir = MakeTempDir("print");
    std::string out = (dir / "slide.pdf").string();
    HDC dc = CreateDCW(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::u16string output = U16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"slide", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    g->SetHDC(dc);
    RECT device{600, 600, 600 + 2000, 600 + 1500}; // the scene ten times larger at 600 dpi
    _tagAARect_i logical{float(W), 0, 0, float(H)};
    g->SetupViewportEx(&device, &logical);
    g->LoadIdentity();
    Scene();
    g->SetHDC(nullptr);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::string cmd = "/usr/bin/pdftoppm -r 60 -png -singlefile " + out + " " + (dir / "page").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto page = qvgfx::Picture::decode(ReadFile(dir / "page.png"), u"");
    ASSERT_TRUE(page);
    auto r = page->raster();
    // At 60 dpi the scene is back at its own size, 60 pixels into the page: the gradient box
    // around (140, 40) of the scene, the ellipse's yellow around (60, 45).
    auto at = [&](int x, int y) { return r->px[size_t(y) * size_t(r->width) + size_t(x)] & 0xFFFFFF; };
    EXPECT_NE(at(60 + 140, 60 + 40), 0xFFFFFFu);
    EXPECT_EQ(at(60 + 55, 60 + 45) & 0xF0F0F0, 0xF0E000u); // the yellow 0xFFE000
    EXPECT_EQ(at(5, 5), 0xFFFFFFu);
    std::filesystem::remove_all(dir);
}

TEST_F(Graphics, SchemeColourReferencesTakeTheSchemeEntry)
{
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(c.dc);
    Viewport();
    const LONG scheme[8] = {0xFFFFFF, 0x000000, 0x00FF00, 0x0000FF, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x808080};
    g->SetColorScheme(scheme, 3);
    auto set = TestAttributes::Make({{385, 0x08000002}, {508, 0}});
    DrawShape(g, set, Identity(), [](IGraphics* p) { Rect(p, 10, 10, 60, 60); });
    EXPECT_EQ(c.at(35, 35), RGB(0, 255, 0));
    // Without a scheme a reference resolves to black.
    g->SetColorScheme(nullptr, 0);
    DrawShape(g, set, Identity(), [](IGraphics* p) { Rect(p, 70, 10, 120, 60); });
    EXPECT_EQ(c.at(95, 35), RGB(0, 0, 0));
}

TEST_F(Graphics, TransformsComposeAndStack)
{
    _tagMatrix_i m{};
    auto translate = Matrix(1, 0, 0, 1, 10, 20);
    auto scale = Matrix(2, 0, 0, 3, 0, 0, -1, -1);
    g->ModifyTransform(&translate, 1);
    g->PushTransform();
    g->ModifyTransform(&scale, 1); // scale first, then translate
    g->GetTransform(&m);
    EXPECT_FLOAT_EQ(m.M[0][0], 2);
    EXPECT_FLOAT_EQ(m.M[1][1], 3);
    EXPECT_FLOAT_EQ(m.M[2][0], 10);
    EXPECT_FLOAT_EQ(m.M[2][1], 20);
    // The mirror entries never reach the answer: it stays affine.
    EXPECT_FLOAT_EQ(m.M[0][2], 0);
    EXPECT_FLOAT_EQ(m.M[1][2], 0);
    EXPECT_FLOAT_EQ(m.M[2][2], 1);
    g->PopTransform();
    g->ModifyTransform(&scale, 0); // translate first, then scale
    g->GetTransform(&m);
    EXPECT_FLOAT_EQ(m.M[2][0], 20);
    EXPECT_FLOAT_EQ(m.M[2][1], 60);
    EXPECT_EQ(g->PopTransform(), S_FALSE);
    EXPECT_EQ(g->LoadIdentity(), S_OK);
    g->GetTransform(&m);
    EXPECT_FLOAT_EQ(m.M[0][0], 1);
    EXPECT_FLOAT_EQ(m.M[2][0], 0);
    EXPECT_EQ(g->ModifyTransform(nullptr, 1), E_POINTER);
}

TEST_F(Graphics, PathsTakeTheSetOfTheirAddPathBeforeOrAfterTheirSubpaths)
{
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(c.dc);
    Viewport();
    auto red = TestAttributes::Make({{385, 0x0000FF}, {508, 0}});
    auto blue = TestAttributes::Make({{385, 0xFF0000}, {508, 0}});
    auto green = TestAttributes::Make({{385, 0x00FF00}, {508, 0}});
    g->ClearPath();
    g->AddPath(red); // before, as shapes send it
    Rect(g, 10, 10, 50, 50);
    g->AddPath(blue);
    Rect(g, 60, 10, 100, 50);
    EXPECT_EQ(g->Draw(), S_OK);
    g->ClearPath();
    Rect(g, 110, 10, 150, 50); // the set follows the subpaths, as text art sends it
    g->AddPath(green);
    EXPECT_EQ(g->Draw(), S_OK);
    EXPECT_EQ(c.at(30, 30), RGB(255, 0, 0));
    EXPECT_EQ(c.at(80, 30), RGB(0, 0, 255));
    EXPECT_EQ(c.at(130, 30), RGB(0, 255, 0));
}

TEST_F(Graphics, OnlyFlaggedEdgesAreOutlined)
{
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(c.dc);
    Viewport();
    auto set = TestAttributes::Make({{443, 0}, {448, 0x000000}, {459, Float(2.0f)}});
    DrawShape(g, set, Identity(), [](IGraphics* p) {
        p->CreateSubpath(20, 20);
        p->PutLineSegment(100, 20, 1); // top: outlined
        p->PutLineSegment(100, 100, 0); // right: bounds only
        p->PutLineSegment(20, 100, 1);
        p->PutLineSegment(20, 20, 1);
        p->CloseSubpath();
    });
    EXPECT_EQ(c.at(60, 20), RGB(0, 0, 0));
    EXPECT_EQ(c.at(100, 60), RGB(255, 255, 255));
    EXPECT_EQ(c.at(20, 60), RGB(0, 0, 0));
    EXPECT_EQ(c.at(60, 60), RGB(255, 255, 255)); // not filled
}

TEST_F(Graphics, DegenerateGeometryCollapsesTheDrawing)
{
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(c.dc);
    RECT device{0, 0, W, H};
    _tagAARect_i flat{0, 0, 0, float(H)}; // zero width
    ASSERT_EQ(g->SetupViewportEx(&device, &flat), S_OK);
    auto set = TestAttributes::Make({{385, 0x0000FF}});
    EXPECT_EQ(DrawShape(g, set, Identity(), [](IGraphics* p) { Rect(p, 10, 10, 90, 90); }), S_OK);
    Viewport();
    auto zero = Matrix(0, 0, 0, 0, 0, 0);
    DrawShape(g, set, zero, [](IGraphics* p) { Rect(p, 10, 10, 90, 90); });
    float nan = std::nanf("");
    DrawShape(g, set, Identity(), [&](IGraphics* p) {
        p->CreateSubpath(nan, 10);
        p->PutBezierSegment(50, nan, 1, 2, nan, 4, 1);
        p->CloseSubpath();
    });
    auto inf = Matrix(INFINITY, 0, 0, 1, 0, 0);
    EXPECT_EQ(g->ModifyTransform(&inf, 1), E_INVALIDARG);
    _tagAARect_i bad{0, 0, nan, 10};
    EXPECT_EQ(g->SetupViewportEx(&device, &bad), E_INVALIDARG);
    std::vector<uint32_t> px = c.pixels();
    size_t painted = std::count_if(px.begin(), px.end(), [](uint32_t p) { return p != 0xFFFFFF; });
    EXPECT_LT(painted, 3u * H); // at most a hairline where the drawing collapsed
    // Segments without a subpath are refused.
    g->ClearPath();
    EXPECT_EQ(g->PutLineSegment(1, 1, 1), E_UNEXPECTED);
    EXPECT_EQ(g->CloseSubpath(), E_UNEXPECTED);
}

TEST_F(Graphics, MeasuringDrawsNothingAndTheBackgroundFillsTheViewport)
{
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(c.dc);
    Viewport();
    CComQIPtr<IAttributeSet> own(g);
    ASSERT_TRUE(own);
    own->SetAttribute(QVGRAPHICS_ATTR_MEASURING, 1);
    auto set = TestAttributes::Make({{385, 0x0000FF}});
    DrawShape(g, set, Identity(), [](IGraphics* p) { Rect(p, 10, 10, 90, 90); });
    EXPECT_EQ(c.at(50, 50), RGB(255, 255, 255));
    own->RemoveAttribute(QVGRAPHICS_ATTR_MEASURING);
    // A background set and no path: the fill covers the whole viewport.
    auto ground = TestAttributes::Make({{831, 1}, {385, 0x00FFFF}});
    g->ClearPath();
    g->SetAttributes(ground);
    g->Draw();
    EXPECT_EQ(c.at(1, 1), RGB(255, 255, 0));
    EXPECT_EQ(c.at(W - 2, H - 2), RGB(255, 255, 0));
}

TEST_F(Graphics, OwnAttributesAreDefaultsAfterThePathSet)
{
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(c.dc);
    Viewport();
    CComQIPtr<IAttributeSet> own(g);
    ASSERT_TRUE(own);
    CComQIPtr<IGraphics> back(own);
    EXPECT_TRUE(back.IsEqualObject(g));
    own->SetAttribute(385, 0x00FF00);
    own->SetAttribute(508, 0);
    LONG_PTR v = 0;
    EXPECT_EQ(own->GetAttribute(385, 0, &v), S_OK);
    EXPECT_EQ(v, 0x00FF00);
    EXPECT_EQ(own->GetAttribute1(99, &v), S_FALSE);
    EXPECT_EQ(v, -1);
    auto parent = TestAttributes::Make({{99, 7}});
    own->SetParentSet(parent);
    EXPECT_EQ(own->GetAttribute2(99, &v), S_OK);
    EXPECT_EQ(v, 7);
    auto empty = TestAttributes::Make();
    DrawShape(g, empty, Identity(), [](IGraphics* p) { Rect(p, 10, 10, 50, 50); });
    EXPECT_EQ(c.at(30, 30), RGB(0, 255, 0)); // the own fill colour
    auto red = TestAttributes::Make({{385, 0x0000FF}});
    DrawShape(g, red, Identity(), [](IGraphics* p) { Rect(p, 60, 10, 100, 50); });
    EXPECT_EQ(c.at(80, 30), RGB(255, 0, 0)); // the path's set comes first
    IUnknown* e = nullptr;
    ASSERT_EQ(own->_NewEnum(&e), S_OK);
    CComQIPtr<IEnumAttributes> ids(e);
    e->Release();
    LONG first[3] = {};
    ULONG got = 0;
    EXPECT_EQ(ids->Next(3, first, &got), S_FALSE);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(first[0], 385);
    EXPECT_EQ(first[1], 508);
}

TEST_F(Graphics, MinusOneIsNoValueAndTakesTheDefault)
{
    // The fill colour: -1 and an absent value both leave the default white; a colour shows.
    const struct {
        std::vector<std::pair<LONG, LONG_PTR>> values;
        COLORREF centre;
    } cases[] = {
        {{}, RGB(255, 255, 255)},
        {{{385, -1}}, RGB(255, 255, 255)},
        {{{385, 0x0000FF}}, RGB(255, 0, 0)},
    };
    for (const auto& k : cases) {
        Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
        g->SetHDC(c.dc);
        Viewport();
        CComPtr<IAttributeSet> set = TestAttributes::Make();
        for (const auto& [id, v] : k.values)
            set->SetAttribute(id, v);
        set->SetAttribute(459, Float(4.0f)); // a line width given; its colour -1
        set->SetAttribute(448, -1);
        DrawShape(g, set, Identity(), [](IGraphics* p) { Rect(p, 20, 20, 120, 120); });
        SCOPED_TRACE(k.values.size());
        EXPECT_EQ(c.at(70, 70), k.centre);
        EXPECT_EQ(c.at(20, 70), RGB(0, 0, 0)); // the default black outline
    }
}

TEST_F(Graphics, DcsForDrawingAndReferenceAndUserData)
{
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    HDC dc = nullptr;
    EXPECT_EQ(g->GetDC(QVGDC_DRAW, &dc), E_FAIL); // nothing to draw on
    ASSERT_EQ(g->GetDC(QVGDC_REFERENCE, &dc), S_OK); // a screen reference instead
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(g->ReleaseDC(dc), S_OK);

    g->SetHDC(c.dc);
    RECT device{0, 0, W, H};
    _tagAARect_i logical{0, 0, 100, 75}; // points to pixels times two
    g->SetupViewportEx(&device, &logical);
    _tagMatrix_i v{};
    g->GetViewportScale(&v);
    EXPECT_FLOAT_EQ(v.M[0][0], 2);
    auto shift = Matrix(1, 0, 0, 1, 10, 5);
    g->ModifyTransform(&shift, 1);
    ASSERT_EQ(g->GetDC(QVGDC_DRAW, &dc), S_OK);
    EXPECT_EQ(dc, c.dc);
    POINT p{0, 0};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(g->ReleaseDC(dc), S_OK);
    ASSERT_EQ(g->GetDC(QVGDC_REFERENCE, &dc), S_OK);
    p = POINT{3, 4};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 3); // viewport device units
    EXPECT_EQ(g->ReleaseDC(dc), S_OK);
    EXPECT_EQ(g->ReleaseDC(dc), E_INVALIDARG);

    g->SetUserData(LONG_PTR(&c));
    LONG_PTR data = 0;
    g->GetUserData(&data);
    EXPECT_EQ(data, LONG_PTR(&c));
    g->SetHDC(nullptr);
    EXPECT_EQ(g->Draw(), S_FALSE);
}

TEST_F(Graphics, PictureFillsComeFromThePool)
{
    auto dir = MakeTempDir("fill");
    WriteFile(dir / "green.png", SolidPng(8, 8, 0x00C000));
    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    LONG id = 0;
    ASSERT_EQ(pool->AddFileImage(CComBSTR(U16((dir / "green.png").string()).c_str()), 0, &id), S_OK);
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(c.dc);
    Viewport();
    auto fill = TestAttributes::Make({{384, 3}, {390, id}, {508, 0}});
    DrawShape(g, fill, Identity(), [](IGraphics* p) { Ellipse(p, 50, 50, 40, 30); });
    EXPECT_EQ(c.at(50, 50), RGB(0, 0xC0, 0));
    EXPECT_EQ(c.at(5, 5), RGB(255, 255, 255)); // the picture stays inside the outline
    auto frame = TestAttributes::Make({{260, id}, {443, 0}, {508, 0}});
    DrawShape(g, frame, Identity(), [](IGraphics* p) { Rect(p, 110, 20, 190, 80); });
    EXPECT_EQ(c.at(150, 50), RGB(0, 0xC0, 0));
    std::filesystem::remove_all(dir);
}

// A GIF whose graphic control marks a colour transparent shows the page through that colour's
// pixels; they printed in the colour table's entry (black, mostly).
TEST_F(Graphics, AGifsTransparentColourShowsThePage)
{
    // 20 x 20 in four colours (0 black, 1 green): the left half 1, the right half 0, which the
    // control block marks clear. Each pixel its own 3-bit code after a clear code.
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 20, 0, 20, 0, 0x81, 0, 0,
                                0, 0, 0, 0, 0xC0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                                0x21, 0xF9, 4, 1, 0, 0, 0, 0,
                                0x2C, 0, 0, 0, 0, 20, 0, 20, 0, 0, 2};
    std::vector<uint8_t> lzw;
    uint32_t acc = 0, bits = 0;
    auto put = [&](uint32_t code) {
        acc |= code << bits;
        for (bits += 3; bits >= 8; bits -= 8, acc >>= 8)
            lzw.push_back(uint8_t(acc));
    };
    for (int i = 0; i < 400; ++i) {
        put(4);
        put(i % 20 < 10 ? 1 : 0);
    }
    put(5);
    if (bits)
        lzw.push_back(uint8_t(acc));
    for (size_t at = 0; at < lzw.size(); at += 255) {
        const size_t n = std::min<size_t>(255, lzw.size() - at);
        gif.push_back(uint8_t(n));
        gif.insert(gif.end(), lzw.begin() + std::ptrdiff_t(at), lzw.begin() + std::ptrdiff_t(at + n));
    }
    gif.insert(gif.end(), {0, 0x3B});
    auto dir = MakeTempDir("gif");
    WriteFile(dir / "half.gif", gif);
    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    LONG id = 0;
    ASSERT_EQ(pool->AddFileImage(CComBSTR(U16((dir / "half.gif").string()).c_str()), 0, &id), S_OK);
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(c.dc);
    Viewport();
    auto frame = TestAttributes::Make({{260, id}, {443, 0}, {508, 0}});
    DrawShape(g, frame, Identity(), [](IGraphics* p) { Rect(p, 20, 20, 100, 100); });
    g->SetHDC(nullptr);
    EXPECT_EQ(c.at(40, 60), RGB(0, 0xC0, 0));
    EXPECT_EQ(c.at(80, 60), RGB(255, 255, 255));
    std::filesystem::remove_all(dir);
}

// A tiled picture's tile is the picture at its own resolution: a 16-pixel picture of 192 dpi
// tiles at half the size of one that gives none (96), whether a PNG's pHYs chunk or a JPEG's
// JFIF density gives it; the pool kept no resolution and every tile was sized at 96.
TEST_F(Graphics, TiledPicturesTileAtTheirOwnResolution)
{
    auto dir = MakeTempDir("tile");
    auto halves = qvgfx::Raster::make(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            halves->px[size_t(y * 16 + x)] = 0xFF000000u | (x < 8 ? 0xFF0000u : 0x0000FFu);
    const auto picture = qvgfx::Picture::fromRaster(halves);
    int type = 0;
    const std::vector<uint8_t> png = picture->encode(QVIMAGE_PNG, &type);
    const std::vector<uint8_t> jpeg = picture->encode(QVIMAGE_JPEG, &type);
    ASSERT_GT(png.size(), 33u);
    ASSERT_GT(jpeg.size(), 18u);
    auto crc = [](const uint8_t* p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
        return ~c;
    };
    auto be32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(v >> shift));
    };
    // A pHYs chunk after the header: 7559 pixels a metre (192 dpi) both ways, unit the metre.
    std::vector<uint8_t> phys{'p', 'H', 'Y', 's'};
    be32(phys, 7559);
    be32(phys, 7559);
    phys.push_back(1);
    std::vector<uint8_t> chunk;
    be32(chunk, 9);
    chunk.insert(chunk.end(), phys.begin(), phys.end());
    be32(chunk, crc(phys.data(), phys.size()));
    std::vector<uint8_t> png192(png.begin(), png.begin() + 33);
    png192.insert(png192.end(), chunk.begin(), chunk.end());
    png192.insert(png192.end(), png.begin() + 33, png.end());
    // The JFIF header's density: 192 an inch.
    ASSERT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 10), "JFIF");
    std::vector<uint8_t> jpeg192 = jpeg;
    jpeg192[13] = 1;
    jpeg192[14] = jpeg192[16] = 0;
    jpeg192[15] = jpeg192[17] = 192;
    std::vector<uint8_t> jpeg96 = jpeg;
    jpeg96[13] = 0; // an aspect ratio only: no resolution

    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    // The number of red stretches of a tiled rectangle's middle row.
    auto stretches = [&](const char* name, const std::vector<uint8_t>& bytes) {
        WriteFile(dir / name, bytes);
        LONG id = 0;
        if (pool->AddFileImage(CComBSTR(U16((dir / name).string()).c_str()), 0, &id) != S_OK)
            return -1;
        Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
        g->SetHDC(c.dc);
        Viewport();
        auto fill = TestAttributes::Make({{384, 2}, {390, id}, {508, 0}});
        DrawShape(g, fill, Identity(), [](IGraphics* p) { Rect(p, 0, 0, float(W), float(H)); });
        g->SetHDC(nullptr);
        int count = 0;
        bool red = false;
        for (int x = 0; x < W; ++x) {
            const COLORREF at = c.at(x, H / 2);
            const bool now = GetRValue(at) > 128 && GetBValue(at) < 128;
            count += now && !red;
            red = now;
        }
        return count;
    };
    const int png96 = stretches("plain.png", png);
    ASSERT_GT(png96, 2);
    EXPECT_NEAR(stretches("fine.png", png192), 2 * png96, 1);
    EXPECT_EQ(stretches("plain.jpg", jpeg96), png96);
    EXPECT_NEAR(stretches("fine.jpg", jpeg192), 2 * png96, 1);
    std::filesystem::remove_all(dir);
}

// Tiles take their scale, the offset of the first one, its alignment in the box and their
// mirroring: a 16-pixel picture of four quarters (12 points a tile at 100 %) over a 200 x 150
// rectangle, checked pixel by pixel against where each tile should stand. A
// tile was the picture's own size from the box's top left corner whatever the fill asked.
TEST_F(Graphics, TiledPicturesTakeTheirScaleOffsetAlignmentAndMirroring)
{
    auto dir = MakeTempDir("tiling");
    auto quarters = qvgfx::Raster::make(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            quarters->px[size_t(y * 16 + x)] = 0xFF000000u | ((x < 8) == (y < 8) ? 0xFF0000u : 0x0000FFu);
    int size = 0;
    WriteFile(dir / "quarters.png", qvgfx::Picture::fromRaster(quarters)->encode(QVIMAGE_PNG, &size));
    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    LONG id = 0;
    ASSERT_EQ(pool->AddFileImage(CComBSTR(U16((dir / "quarters.png").string()).c_str()), 0, &id), S_OK);
    const struct {
        const char* name;
        std::vector<std::pair<LONG, LONG_PTR>> tiling;
        double x, y, w, h; // the first tile's place and size (points)
        bool across, down;  // mirrored
    } cases[] = {
        {"as the picture", {}, 0, 0, 12, 12, false, false},
        {"half across, twice down", {{20010, 50000}, {20011, 200000}}, 0, 0, 6, 24, false, false},
        {"offset", {{20012, 76200}, {20013, -38100}}, 6, -3, 12, 12, false, false},
        {"top right", {{20015, 3}}, 188, 0, 12, 12, false, false},
        {"centred", {{20015, 5}}, 94, 69, 12, 12, false, false},
        {"top, at three quarters", {{20010, 75000}, {20011, 75000}, {20015, 2}}, 95.5, 0, 9, 9, false, false},
        {"bottom right, offset", {{20015, 9}, {20012, -25400}}, 186, 138, 12, 12, false, false},
        {"mirrored across", {{20014, 2}}, 0, 0, 12, 12, true, false},
        {"mirrored both ways", {{20014, 4}, {20015, 5}}, 94, 69, 12, 12, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(Create<ISurface>(CLSID_QVSurface), W, H);
        g->SetHDC(canvas.dc);
        Viewport();
        auto fill = TestAttributes::Make({{384, 2}, {390, id}, {508, 0}});
        for (const auto& [attribute, value] : c.tiling)
            fill->SetAttribute(attribute, value);
        DrawShape(g, fill, Identity(), [](IGraphics* p) { Rect(p, 0, 0, float(W), float(H)); });
        g->SetHDC(nullptr);
        // Where u falls in its tile (0 to 1), through the mirroring; null within a pixel of a
        // quarter's edge.
        auto place = [](double u, double at, double size, bool mirrored) -> std::optional<double> {
            const double period = mirrored ? 2 * size : size;
            double in = std::fmod(u - at, period);
            if (in < 0)
                in += period;
            if (in >= size)
                in = period - in;
            const double edge = std::min({std::fabs(in), std::fabs(in - size / 2), std::fabs(in - size)});
            if (edge < 1.0)
                return std::nullopt;
            return in / size;
        };
        int checked = 0, wrong = 0;
        auto check = [&](int x, int y) {
            const std::optional<double> u = place(x + 0.5, c.x, c.w, c.across);
            const std::optional<double> v = place(y + 0.5, c.y, c.h, c.down);
            if (!u || !v)
                return;
            const bool red = (*u < 0.5) == (*v < 0.5);
            const COLORREF at = canvas.at(x, y);
            const bool isRed = GetRValue(at) > 160 && GetBValue(at) < 96;
            const bool isBlue = GetBValue(at) > 160 && GetRValue(at) < 96;
            ++checked;
            if (red ? !isRed : !isBlue)
                ++wrong;
        };
        for (int y = 2; y < H - 2; ++y)
            for (int x = 2; x < W - 2; ++x)
                check(x, y);
        EXPECT_GT(checked, 2000);
        EXPECT_EQ(wrong, 0) << "of " << checked;
    }
    std::filesystem::remove_all(dir);
}

// A picture frame with crops (cropFromTop to cropFromRight, 16.16 shares of the picture) shows
// the part they leave, stretched over the frame; the picture used to show whole.
TEST_F(Graphics, CroppedPicturesShowThePartTheCropLeaves)
{
    auto dir = MakeTempDir("crop");
    auto bands = qvgfx::Raster::make(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            bands->px[size_t(y * 64 + x)] = 0xFF000000u | (y < 32 ? (x < 32 ? 0xFF0000u : 0x0000FFu) : 0x00C000u);
    int size = 0;
    WriteFile(dir / "bands.png", qvgfx::Picture::fromRaster(bands)->encode(QVIMAGE_PNG, &size));
    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    LONG id = 0;
    ASSERT_EQ(pool->AddFileImage(CComBSTR(U16((dir / "bands.png").string()).c_str()), 0, &id), S_OK);
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(c.dc);
    Viewport();
    // The bottom half alone: green over the whole frame.
    auto bottom = TestAttributes::Make({{260, id}, {443, 0}, {508, 0}, {256, 0x8000}});
    DrawShape(g, bottom, Identity(), [](IGraphics* p) { Rect(p, 10, 20, 90, 80); });
    EXPECT_EQ(c.at(20, 30), RGB(0, 0xC0, 0));
    EXPECT_EQ(c.at(80, 70), RGB(0, 0xC0, 0));
    // The top left quarter alone: red over the whole frame.
    auto corner = TestAttributes::Make({{260, id}, {443, 0}, {508, 0}, {257, 0x8000}, {259, 0x8000}});
    DrawShape(g, corner, Identity(), [](IGraphics* p) { Rect(p, 110, 20, 190, 80); });
    EXPECT_EQ(c.at(120, 30), RGB(0xFF, 0, 0));
    EXPECT_EQ(c.at(180, 70), RGB(0xFF, 0, 0));
    EXPECT_EQ(c.at(150, 85), RGB(255, 255, 255)); // nothing outside the frame
    std::filesystem::remove_all(dir);
}

// A picture printed large keeps its own pixels: resampled to the printer's first, an 8-pixel
// picture filling a page became thousands of pixels a side on every page (a deck of such slides
// wrote a PDF of most of a gigabyte, and took minutes).
TEST_F(Graphics, PrintedPicturesKeepTheirOwnPixels)
{
    if (::access("/usr/bin/pdfimages", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils not installed";
    auto dir = MakeTempDir("printpic");
    WriteFile(dir / "green.png", SolidPng(8, 6, 0x00C000));
    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    LONG id = 0;
    ASSERT_EQ(pool->AddFileImage(CComBSTR(U16((dir / "green.png").string()).c_str()), 0, &id), S_OK);
    std::string out = (dir / "pictures.pdf").string();
    HDC dc = CreateDCW(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::u16string output = U16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"pictures", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        g->SetHDC(dc);
        RECT device{0, 0, 4000, 3000};
        _tagAARect_i logical{0, 0, float(W), float(H)};
        g->SetupViewportEx(&device, &logical);
        g->LoadIdentity();
        auto fill = TestAttributes::Make({{384, 3}, {390, id}, {508, 0}});
        DrawShape(g, fill, Identity(), [](IGraphics* p) { Rect(p, 0, 0, float(W), float(H)); });
        g->SetHDC(nullptr);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::string list;
    if (FILE* p = ::popen(("/usr/bin/pdfimages -list " + out).c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            list += buf;
        ::pclose(p);
    }
    // One row a page drawing the image, of 8 x 6 pixels.
    std::vector<std::string> rows;
    for (size_t at = 0, end; (end = list.find('\n', at)) != std::string::npos; at = end + 1)
        if (list.compare(at, 4, "   1") == 0 || list.compare(at, 4, "   2") == 0)
            rows.push_back(list.substr(at, end - at));
    ASSERT_EQ(rows.size(), 2u) << list;
    for (const std::string& row : rows)
        EXPECT_NE(row.find(" image       8     6 "), std::string::npos) << list;
    std::filesystem::remove_all(dir);
}

// A picture printed on many pages (and twice on a page) is stored in the PDF once, and a JPEG
// as its own bytes: each page had carried a deflated copy of its pixels (a 200-slide deck with a
// logo wrote 144 MB, most of the time spent compressing).
TEST_F(Graphics, APicturePrintedOnManyPagesIsStoredOnce)
{
    if (::access("/usr/bin/pdfimages", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils not installed";
    auto dir = MakeTempDir("printonce");
    auto stripes = qvgfx::Raster::make(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            stripes->px[size_t(y * 40 + x)] = 0xFF000000u | (x < 20 ? 0x2060C0u : 0xE0A020u);
    const struct {
        const char* file;
        int type;
        const char* encoding; // pdfimages' name of the stored form
    } cases[] = {{"stripes.png", QVIMAGE_PNG, "image"}, {"stripes.jpg", QVIMAGE_JPEG, "jpeg"}};
    for (const auto& c : cases) {
        int actual = 0;
        WriteFile(dir / c.file, qvgfx::Picture::fromRaster(stripes)->encode(c.type, &actual));
        ASSERT_EQ(actual, c.type) << c.file;
        auto pool = Create<IImageSource>(CLSID_QVImageSource);
        LONG id = 0;
        ASSERT_EQ(pool->AddFileImage(CComBSTR(U16((dir / c.file).string()).c_str()), 0, &id), S_OK);
        std::string out = (dir / (std::string(c.file) + ".pdf")).string();
        HDC dc = CreateDCW(nullptr, u"Orvanta PDF", nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        std::u16string output = U16(out);
        DOCINFOW di{sizeof(DOCINFOW), u"pictures", output.c_str(), nullptr, 0};
        ASSERT_GT(StartDoc(dc, &di), 0);
        for (int page = 0; page < 3; ++page) {
            ASSERT_GT(StartPage(dc), 0);
            g->SetHDC(dc);
            RECT device{0, 0, 4000, 3000};
            _tagAARect_i logical{0, 0, float(W), float(H)};
            g->SetupViewportEx(&device, &logical);
            g->LoadIdentity();
            auto picture = TestAttributes::Make({{260, id}, {443, 0}, {508, 0}});
            DrawShape(g, picture, Identity(), [](IGraphics* p) { Rect(p, 10, 10, 50, 40); });
            DrawShape(g, picture, Identity(), [](IGraphics* p) { Rect(p, 100, 10, 180, 70); });
            g->SetHDC(nullptr);
            ASSERT_GT(EndPage(dc), 0);
        }
        ASSERT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        std::string list;
        if (FILE* p = ::popen(("/usr/bin/pdfimages -list " + out).c_str(), "r")) {
            char buf[512];
            while (std::fgets(buf, sizeof buf, p))
                list += buf;
            ::pclose(p);
        }
        // Rows: page num type width height color comp bpc enc interp object ...
        std::set<std::string> objects;
        int rows = 0;
        for (size_t at = 0, end; (end = list.find('\n', at)) != std::string::npos; at = end + 1) {
            std::istringstream row(list.substr(at, end - at));
            std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
            if (!(row >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object) ||
                page.find_first_not_of("0123456789") != std::string::npos)
                continue;
            ++rows;
            EXPECT_EQ(width + "x" + height, "40x30") << c.file << "\n" << list;
            EXPECT_EQ(enc, c.encoding) << c.file << "\n" << list;
            objects.insert(object);
        }
        EXPECT_EQ(rows, 6) << c.file << "\n" << list;
        EXPECT_EQ(objects.size(), 1u) << c.file << "\n" << list;
    }
    std::filesystem::remove_all(dir);
}

// A metafile picture (a chart's, an imported WMF) prints as its records: its words stay words in
// the PDF, and its lines stay lines, clipped by the frame. Drawn as a raster first, a chart's
// labels were pixels nobody could read out or search.
TEST_F(Graphics, PrintedMetafilePicturesKeepTheirWords)
{
    if (::access("/usr/bin/pdftotext", X_OK) != 0 || ::access("/usr/bin/pdfimages", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils not installed";
    RECT frame{0, 0, 5292, 2646}; // 200 x 100 pixels
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    HBRUSH green = CreateSolidBrush(RGB(0, 0xC0, 0));
    SelectObject(rec, green);
    Rectangle(rec, 0, 0, 200, 100);
    LOGFONTW lf{};
    lf.lfHeight = -20;
    std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(rec, font);
    SetBkMode(rec, TRANSPARENT);
    const std::u16string words = u"Quarterly sales";
    TextOutW(rec, 10, 40, words.c_str(), int(words.size()));
    // Far outside the frame the picture is clipped to.
    TextOutW(rec, 10, 2000, u"Outside", 7);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    DeleteObject(green);
    DeleteObject(font);
    auto mf = Create<IMetaFile>(CLSID_QVMetaFile);
    ASSERT_EQ(mf->AttachHandle(emf), S_OK);
    DeleteEnhMetaFile(emf);
    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    LONG id = 0;
    ASSERT_EQ(pool->AddMetaFileImage(nullptr, mf, &id), S_OK);
    auto dir = MakeTempDir("printmeta");
    std::string out = (dir / "chart.pdf").string();
    HDC dc = CreateDCW(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::u16string output = U16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"chart", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    g->SetHDC(dc);
    RECT device{600, 600, 600 + 2000, 600 + 1500};
    _tagAARect_i logical{0, 0, float(W), float(H)};
    g->SetupViewportEx(&device, &logical);
    g->LoadIdentity();
    auto picture = TestAttributes::Make({{260, id}, {443, 0}, {508, 0}});
    DrawShape(g, picture, Identity(), [](IGraphics* p) { Rect(p, 0, 0, 200, 100); });
    g->SetHDC(nullptr);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    auto run = [](const std::string& command) {
        std::string text;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buf[512];
            while (std::fgets(buf, sizeof buf, p))
                text += buf;
            ::pclose(p);
        }
        return text;
    };
    const std::string text = run("/usr/bin/pdftotext " + out + " -");
    EXPECT_NE(text.find("Quarterly sales"), std::string::npos) << text;
    EXPECT_EQ(text.find("Outside"), std::string::npos) << text;
    const std::string images = run("/usr/bin/pdfimages -list " + out);
    EXPECT_EQ(images.find(" image "), std::string::npos) << images;
    std::filesystem::remove_all(dir);
}

// A slide's background or a shape's fill stretched from a metafile prints from its records too:
// drawn into pixels first, each page took a raster of the page's size in printer pixels (seconds
// a page), and its words were lost.
TEST_F(Graphics, AStretchedMetafileFillPrintsFromItsRecords)
{
    if (::access("/usr/bin/pdftotext", X_OK) != 0 || ::access("/usr/bin/pdfimages", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils not installed";
    RECT frame{0, 0, 5292, 2646}; // 200 x 100 pixels
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    RECT all{0, 0, 200, 100};
    HBRUSH sand = CreateSolidBrush(RGB(0xF0, 0xE0, 0xB0));
    FillRect(rec, &all, sand);
    DeleteObject(sand);
    LOGFONTW lf{};
    lf.lfHeight = -20;
    const std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(rec, font);
    SetBkMode(rec, TRANSPARENT);
    TextOutW(rec, 10, 40, u"Ground words", 12);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    DeleteObject(font);
    auto mf = Create<IMetaFile>(CLSID_QVMetaFile);
    ASSERT_EQ(mf->AttachHandle(emf), S_OK);
    DeleteEnhMetaFile(emf);
    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    LONG id = 0;
    ASSERT_EQ(pool->AddMetaFileImage(nullptr, mf, &id), S_OK);
    auto run = [](const std::string& command) {
        std::string text;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buf[512];
            while (std::fgets(buf, sizeof buf, p))
                text += buf;
            ::pclose(p);
        }
        return text;
    };
    auto dir = MakeTempDir("printground");
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background ? "background" : "shape");
        const std::string out = (dir / (background ? "ground.pdf" : "shape.pdf")).string();
        HDC dc = CreateDCW(nullptr, u"Orvanta PDF", nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        const std::u16string output = U16(out);
        DOCINFOW di{sizeof(DOCINFOW), u"ground", output.c_str(), nullptr, 0};
        ASSERT_GT(StartDoc(dc, &di), 0);
        const int before = qvgfx::Picture::MetafileRendersForTesting();
        for (int page = 0; page < 3; ++page) {
            ASSERT_GT(StartPage(dc), 0);
            g->SetHDC(dc);
            RECT device{0, 0, 4000, 3000};
            _tagAARect_i logical{0, 0, float(W), float(H)};
            g->SetupViewportEx(&device, &logical);
            g->LoadIdentity();
            if (background) {
                g->ClearPath();
                g->SetAttributes(TestAttributes::Make({{831, 1}, {384, 3}, {390, id}}));
                g->Draw();
            } else {
                auto fill = TestAttributes::Make({{384, 3}, {390, id}, {508, 0}});
                DrawShape(g, fill, Identity(), [](IGraphics* p) { Rect(p, 10, 10, 190, 90); });
            }
            g->SetHDC(nullptr);
            ASSERT_GT(EndPage(dc), 0);
        }
        ASSERT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        EXPECT_EQ(qvgfx::Picture::MetafileRendersForTesting() - before, 0);
        const std::string text = run("/usr/bin/pdftotext " + out + " -");
        size_t found = 0;
        for (size_t at = text.find("Ground words"); at != std::string::npos; at = text.find("Ground words", at + 1))
            ++found;
        EXPECT_EQ(found, 3u) << text;
        const std::string images = run("/usr/bin/pdfimages -list " + out);
        EXPECT_EQ(images.find(" image "), std::string::npos) << images;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(Graphics, AMetafilePictureIsDrawnIntoPixelsOnceForManyPages)
{
    // A sheet's metafile picture printed on every page of a long print: the same picture at the
    // same size each time.
    auto dir = MakeTempDir("metafile");
    const std::u16string file = U16((dir / "box.emf").string());
    RECT frame{0, 0, 2646, 2646}; // 100 x 100 pixels at 96 dpi
    HDC rec = CreateEnhMetaFileW(nullptr, file.c_str(), &frame, nullptr);
    ASSERT_TRUE(rec);
    RECT box{0, 0, 100, 100};
    HBRUSH green = CreateSolidBrush(RGB(0, 0xC0, 0));
    FillRect(rec, &box, green);
    DeleteObject(green);
    DeleteEnhMetaFile(CloseEnhMetaFile(rec));
    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    LONG id = 0;
    ASSERT_EQ(pool->AddFileImage(CComBSTR(file.c_str()), 0, &id), S_OK);
    const int before = qvgfx::Picture::MetafileRendersForTesting();
    for (int page = 0; page < 20; ++page) {
        Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
        g->SetHDC(c.dc);
        Viewport();
        auto picture = TestAttributes::Make({{260, id}, {443, 0}, {508, 0}});
        DrawShape(g, picture, Identity(), [](IGraphics* p) { Rect(p, 20, 20, 100, 100); });
        g->SetHDC(nullptr);
        ASSERT_EQ(c.at(60, 60), RGB(0, 0xC0, 0)) << page;
    }
    EXPECT_LE(qvgfx::Picture::MetafileRendersForTesting() - before, 2);
    std::filesystem::remove_all(dir);
}

TEST_F(Graphics, DashedLinesLeaveGaps)
{
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(c.dc);
    Viewport();
    auto dashed = TestAttributes::Make({{448, 0x000000}, {459, Float(2.0f)}, {462, 6}});
    DrawShape(g, dashed, Identity(), [](IGraphics* p) {
        p->CreateSubpath(10, 50);
        p->PutLineSegment(190, 50, 1);
    });
    int ink = 0;
    for (int x = 10; x < 190; ++x)
        ink += c.at(x, 50) == RGB(0, 0, 0);
    EXPECT_GT(ink, 60);
    EXPECT_LT(ink, 140);
}

TEST_F(Graphics, ToolDrawInvertsAnOutline)
{
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    g->SetHDC(c.dc);
    Viewport();
    g->ClearPath();
    Rect(g, 20, 20, 80, 80, 0);
    EXPECT_EQ(g->ToolDraw(), S_OK);
    // White inverted, on the pixel row either side of the edge.
    EXPECT_TRUE(c.at(50, 20) == RGB(0, 0, 0) || c.at(50, 19) == RGB(0, 0, 0));
    EXPECT_EQ(c.at(50, 50), RGB(255, 255, 255));
}

} // namespace

// A shadow's scale (521, 524) and skews (the cosines of their angles: 523 horizontal, 522
// vertical) map the outline about the top left corner of its box in the page's axes, then the
// offset moves it; a mirrored viewport takes that corner where the page's left lies. Without
// them the shadow is the outline at the offset.
TEST_F(Graphics, ShadowsScaleAndSkewAboutTheBoxsTopLeftCorner)
{
    const float c45 = float(std::cos(3.14159265358979 / 4));
    const struct {
        const char* name;
        std::vector<std::pair<LONG, LONG_PTR>> scale;
        bool mirrored;
        int l, t, r, b; // the shadow's box on the canvas
    } cases[] = {
        {"none", {}, false, 20, 70, 60, 110},
        {"half", {{521, Float(0.5f)}, {524, Float(0.5f)}}, false, 20, 70, 40, 90},
        {"wider", {{521, Float(1.5f)}}, false, 20, 70, 80, 110},
        {"mirrored", {{521, Float(0.5f)}, {524, Float(0.5f)}}, true, 160, 70, 180, 90},
        {"horizontal skew", {{523, Float(c45)}}, false, 20, 70, 100, 110},
        {"vertical skew", {{522, Float(c45)}}, false, 20, 70, 60, 150},
        {"cosine out of range", {{523, Float(-0.5f)}, {522, Float(1.5f)}}, false, 20, 70, 60, 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(Create<ISurface>(CLSID_QVSurface), W, H);
        g->SetHDC(canvas.dc);
        Viewport(c.mirrored);
        auto set = TestAttributes::Make({{385, 0x0000FF}, {508, 0}, {574, 1}, {513, 0xFF0000}, {517, Float(0)},
                                         {518, Float(50)}});
        for (auto [id, v] : c.scale)
            set->SetAttribute(id, v);
        DrawShape(g, set, Identity(), [](IGraphics* p) { Rect(p, 20, 20, 60, 60); });
        g->SetHDC(nullptr);
        int l = W, t = H, r = 0, b = 0;
        const std::vector<uint32_t> px = canvas.pixels();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (px[size_t(y) * W + size_t(x)] == 0x0000FF) {
                    l = std::min(l, x);
                    t = std::min(t, y);
                    r = std::max(r, x + 1);
                    b = std::max(b, y + 1);
                }
        EXPECT_NEAR(l, c.l, 1);
        EXPECT_NEAR(t, c.t, 1);
        EXPECT_NEAR(r, c.r, 1);
        EXPECT_NEAR(b, c.b, 1);
    }
}

// An unfilled picture frame's shadow is the picture's own shape: its opaque pixels in the shadow
// colour, at the offset and through the scale, beneath the picture; clear pixels cast none.
TEST_F(Graphics, APicturesShadowFollowsItsOpaquePixels)
{
    auto dir = MakeTempDir("shadow");
    // 20 x 20: the left half opaque green, the right half clear.
    auto half = qvgfx::Raster::make(20, 20);
    ASSERT_TRUE(half);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            half->px[size_t(y) * 20 + size_t(x)] = x < 10 ? 0xFF00C000u : 0;
    half->opaque = false;
    int size = 0;
    WriteFile(dir / "half.png", qvgfx::Picture::fromRaster(half)->encode(QVIMAGE_PNG, &size));
    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    LONG id = 0;
    ASSERT_EQ(pool->AddFileImage(CComBSTR(U16((dir / "half.png").string()).c_str()), 0, &id), S_OK);
    const struct {
        const char* name;
        std::vector<std::pair<LONG, LONG_PTR>> more;
        int shadowRight; // the right end of the shadow's band at mid-height
    } cases[] = {
        {"plain", {}, 60},
        {"half as wide", {{521, Float(0.5f)}}, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(Create<ISurface>(CLSID_QVSurface), W, H);
        g->SetHDC(canvas.dc);
        Viewport();
        // The frame 20..100 across and 20..100 down; the shadow 30 pt down.
        auto frame = TestAttributes::Make({{260, id}, {443, 0}, {508, 0}, {574, 1}, {513, 0xFF0000},
                                           {517, Float(0)}, {518, Float(30)}});
        for (auto [attribute, v] : c.more)
            frame->SetAttribute(attribute, v);
        DrawShape(g, frame, Identity(), [](IGraphics* p) { Rect(p, 20, 20, 100, 100); });
        g->SetHDC(nullptr);
        EXPECT_EQ(canvas.at(40, 60), RGB(0, 0xC0, 0));   // the picture
        EXPECT_EQ(canvas.at(80, 60), RGB(255, 255, 255)); // its clear half shows the page
        EXPECT_EQ(canvas.at(30, 120), RGB(0, 0, 255));    // the shadow below its opaque half
        EXPECT_EQ(canvas.at(c.shadowRight - 3, 120), RGB(0, 0, 255));
        EXPECT_EQ(canvas.at(c.shadowRight + 3, 120), RGB(255, 255, 255));
    }
    std::filesystem::remove_all(dir);
}

// A shape's shadow is as clear as its fill: a picture fill casts only its picture's opaque
// pixels (a picture with a clear background cast a full box, grey through the picture), and a
// half-clear solid fill a half-clear shadow.
TEST_F(Graphics, AFillsShadowIsAsClearAsTheFill)
{
    auto dir = MakeTempDir("fillshadow");
    auto half = qvgfx::Raster::make(20, 20);
    ASSERT_TRUE(half);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            half->px[size_t(y) * 20 + size_t(x)] = x < 10 ? 0xFF00C000u : 0;
    half->opaque = false;
    int size = 0;
    WriteFile(dir / "half.png", qvgfx::Picture::fromRaster(half)->encode(QVIMAGE_PNG, &size));
    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    LONG id = 0;
    ASSERT_EQ(pool->AddFileImage(CComBSTR(U16((dir / "half.png").string()).c_str()), 0, &id), S_OK);
    const struct {
        const char* name;
        std::vector<std::pair<LONG, LONG_PTR>> fill;
        COLORREF underLeft, underRight; // the shadow 30 pt below the box's left and right halves
    } cases[] = {
        {"a picture fill", {{384, 3}, {390, id}}, RGB(0, 0, 255), RGB(255, 255, 255)},
        {"a half-clear red fill", {{385, 0x0000FF}, {386, 0x8000}}, RGB(128, 128, 255), RGB(128, 128, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(Create<ISurface>(CLSID_QVSurface), W, H);
        g->SetHDC(canvas.dc);
        Viewport();
        auto shape = TestAttributes::Make({{508, 0}, {574, 1}, {513, 0xFF0000}, {517, Float(0)}, {518, Float(30)}});
        for (auto [attribute, v] : c.fill)
            shape->SetAttribute(attribute, v);
        DrawShape(g, shape, Identity(), [](IGraphics* p) { Rect(p, 20, 20, 100, 100); });
        g->SetHDC(nullptr);
        auto near = [](COLORREF a, COLORREF b) {
            return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= 3 && std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= 3 &&
                   std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= 3;
        };
        EXPECT_PRED2(near, canvas.at(30, 120), c.underLeft);
        EXPECT_PRED2(near, canvas.at(90, 120), c.underRight);
    }
    std::filesystem::remove_all(dir);
}

// A shaded fill of a shape that does not fill its box (a chart's area, a triangle) recorded in a
// metafile: played back, the box round the shape stays as it was, on a bitmap and on a printed
// page. The corners of the box printed black.
TEST_F(Graphics, AShadedShapeInAMetafileLeavesItsBoxClear)
{
    RECT frame{0, 0, 5292, 3969}; // W x H pixels
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    ASSERT_TRUE(rec);
    g->SetHDC(rec);
    Viewport();
    auto shaded = TestAttributes::Make({{384, 7}, {385, 0x0000FF}, {387, 0xFF0000}, {395, Fixed(0)}, {443, 1}, {508, 0}});
    DrawShape(g, shaded, Identity(), [](IGraphics* p) {
        p->CreateSubpath(20, 130);
        p->PutLineSegment(180, 130, 1);
        p->PutLineSegment(180, 20, 1);
        p->PutLineSegment(20, 130, 1);
        p->CloseSubpath();
    });
    g->SetHDC(nullptr);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    ASSERT_TRUE(emf);
    Canvas c(Create<ISurface>(CLSID_QVSurface), W, H);
    RECT all{0, 0, W, H};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(c.dc, &all, white);
    DeleteObject(white);
    ASSERT_TRUE(PlayEnhMetaFile(c.dc, emf, &all));
    EXPECT_EQ(c.at(40, 40), RGB(255, 255, 255)); // in the box, outside the triangle
    const COLORREF in = c.at(170, 120);
    EXPECT_GT(GetRValue(in) + GetBValue(in), 200) << std::hex << in; // the shade itself
    if (::access("/usr/bin/pdftoppm", X_OK) != 0) {
        DeleteEnhMetaFile(emf);
        GTEST_SKIP() << "poppler-utils not installed";
    }
    // Printed, as a slide prints its chart's picture.
    auto mf = Create<IMetaFile>(CLSID_QVMetaFile);
    ASSERT_EQ(mf->AttachHandle(emf), S_OK);
    DeleteEnhMetaFile(emf);
    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    LONG id = 0;
    ASSERT_EQ(pool->AddMetaFileImage(nullptr, mf, &id), S_OK);
    auto dir = MakeTempDir("printshade");
    const std::string out = (dir / "shade.pdf").string();
    HDC dc = CreateDCW(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const std::u16string output = U16(out);
    DOCINFOW di{sizeof(DOCINFOW), u"shade", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    g->SetHDC(dc);
    RECT device{0, 0, 2000, 1500};
    _tagAARect_i logical{0, 0, float(W), float(H)};
    g->SetupViewportEx(&device, &logical);
    g->LoadIdentity();
    auto picture = TestAttributes::Make({{260, id}, {443, 0}, {508, 0}});
    DrawShape(g, picture, Identity(), [](IGraphics* p) { Rect(p, 0, 0, float(W), float(H)); });
    g->SetHDC(nullptr);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string ppm = (dir / "page").string();
    ASSERT_EQ(std::system(("/usr/bin/pdftoppm -r 72 -singlefile " + out + " " + ppm).c_str()), 0);
    std::ifstream pageFile(ppm + ".ppm", std::ios::binary);
    std::string magic;
    int pw = 0, ph = 0, depth = 0;
    pageFile >> magic >> pw >> ph >> depth;
    pageFile.get();
    ASSERT_EQ(magic, "P6");
    std::vector<unsigned char> rgb(size_t(pw) * size_t(ph) * 3);
    pageFile.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    ASSERT_TRUE(pageFile);
    // The picture spans 2000 x 1500 units of the page at 600 dpi: 1.2 points a pixel above.
    auto pixel = [&](int x, int y) {
        const int px = x * 6 / 5, py = y * 6 / 5;
        const unsigned char* p = &rgb[(size_t(py) * size_t(pw) + size_t(px)) * 3];
        return RGB(p[0], p[1], p[2]);
    };
    EXPECT_EQ(pixel(40, 40), RGB(255, 255, 255)) << std::hex << pixel(40, 40);
    const COLORREF printed = pixel(170, 120);
    EXPECT_GT(GetRValue(printed) + GetBValue(printed), 200) << std::hex << printed;
    std::filesystem::remove_all(dir);
}
