/*
 * Renders small decks to pixels, image files and device contexts, and checks what comes out:
 * colours at chosen points, where dark pixels lie, file names and metafile bounds. The fixture
 * loads the graphics module once for the suite and registers its classes; tests that need it skip
 * when its handle is null. The drawing tests build a document, put shapes or text on its first
 * slide, render through CPSaveToImageManager and read the pixels back. Slides measure 720 x 540
 * points, so a 720 x 540 rendering has one pixel per point and object boxes serve directly as
 * pixel ranges.
 */
#include "apps/qvshow/doc/SaveToImage.h"

#include "ShowTestEnv.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/gdi/Gdi.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextDraw.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include <filesystem>
#include <fstream>

namespace {

// The graphics component's classes, registered from its module beside the drawing server's.
class Rendering : public qvshowtest::ShowTest {
protected:
    // Runs once before the suite, after the base set-up. A module that will not load leaves
    // s_graphics null and registers nothing, and the drawing tests take that as their signal to
    // skip.
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        s_graphics = LoadLibraryW(u"support_graphics");
        if (!s_graphics)
            s_graphics = LoadLibraryW(u"libsupport_graphics.so");
        if (!s_graphics)
            return;
        auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(s_graphics, "DllGetClassObject"));
        // Each class is registered on its own, so one whose factory cannot be had does not keep
        // the other from being registered.
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVSurface}) {
            IUnknown* factory = nullptr;
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                s_cookies.push_back(cookie);
            // COM holds its own reference to a registered factory, so the one obtained here is
            // given back whether or not registration succeeded.
            factory->Release();
        }
    }
    static inline HMODULE s_graphics = nullptr;
};

} // namespace

TEST_F(Rendering, ASlideDrawsItsObjectsOverItsMaster)
{
    if (!s_graphics)
        GTEST_SKIP() << "the graphics component is not built";
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    CPColorScheme white;
    white.SetColor(0, 0xFFFFFF);
    slide->GetMaster()->SetColorScheme(white, false);
    // At 240 x 180 the slide is drawn at a third of its size, so this box covers pixels 60 to 180
    // across and 45 to 135 down, with its middle at (120, 90).
    CPRectF box{180, 135, 540, 405};
    CPSlideObject* rect = slide->NewObject(1, &box);
    ASSERT_TRUE(rect);
    rect->SetAttribute(443, 1);
    rect->SetAttribute(385, 0x0000FF); // red (0x00BBGGRR)
    rect->SetAttribute(508, 0);

    CPSaveToImageManager manager(240, 180);
    ASSERT_TRUE(manager.IsReady());
    ASSERT_TRUE(manager.RenderSlide(slide));
    // PixelAt answers 0xRRGGBB while the attribute was given as 0x00BBGGRR, so the red set as
    // 0x0000FF reads back as 0xFF0000.
    EXPECT_EQ(manager.PixelAt(120, 90), 0xFF0000u); // the middle of the rectangle
    EXPECT_NE(manager.PixelAt(5, 5), 0xFF0000u);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qvshowdoc-render";
    std::filesystem::create_directories(dir);
    // The path is widened one byte to one UTF-16 unit, which keeps its meaning for ASCII paths.
    const std::string base = (dir / "Slide").string();
    // Two more slides make number 3 exist, so the list {1, 3} has a slide between its members that
    // must be left out.
    doc->NewSlideCommand();
    doc->NewSlideCommand();
    ASSERT_TRUE(manager.SaveSlides(doc.get(), std::u16string(base.begin(), base.end()), u".png", {1, 3}));
    EXPECT_TRUE(std::filesystem::exists(dir / "Slide1.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Slide3.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Slide2.png"));
    std::ifstream png(dir / "Slide1.png", std::ios::binary);
    char sig[4] = {};
    png.read(sig, 4);
    // A PNG file begins with a non-letter byte followed by the letters PNG, so the comparison
    // starts at the second byte.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::filesystem::remove_all(dir);
    // Slide numbers count from 1, and a number the deck does not have makes the whole call fail.
    EXPECT_FALSE(manager.SaveSlides(doc.get(), u"x", u".png", {9}));
}

TEST_F(Rendering, WithoutTheComponentNothingDraws)
{
    // The empty size is what keeps this manager from being ready, so the test needs no graphics
    // module and does not skip. Rendering then answers false even for a null slide.
    CPSaveToImageManager empty(0, 0);
    EXPECT_FALSE(empty.IsReady());
    EXPECT_FALSE(empty.RenderSlide(nullptr));
}

TEST_F(Rendering, TheThumbnailIsAThirdOfTheFirstSlide)
{
    if (!s_graphics)
        GTEST_SKIP() << "the graphics component is not built";
    // A bare CPDoc, unlike one from NewDoc, yields no thumbnail: the call fails and leaves the
    // handle null.
    Doc empty(new CPDoc);
    HENHMETAFILE none = nullptr;
    EXPECT_FALSE(empty->GetQVDocumentThumbnail(none));
    EXPECT_EQ(none, nullptr);
    Doc doc = NewDoc();
    HENHMETAFILE emf = nullptr;
    ASSERT_TRUE(doc->GetQVDocumentThumbnail(emf));
    ASSERT_TRUE(emf);
    ENHMETAHEADER header{};
    ASSERT_TRUE(GetEnhMetaFileHeader(emf, sizeof header, &header));
    // The picture covers 240 x 180 pixels; the frame's pen may reach one pixel further.
    EXPECT_EQ(header.rclBounds.left, 0);
    EXPECT_EQ(header.rclBounds.top, 0);
    // Metafile bounds include their last pixel, so a picture 240 wide (720 / 3) ends at 239, and
    // one 180 high (540 / 3) ends at 179.
    EXPECT_GE(header.rclBounds.right, 239);
    EXPECT_LE(header.rclBounds.right, 240);
    EXPECT_GE(header.rclBounds.bottom, 179);
    EXPECT_LE(header.rclBounds.bottom, 180);
    // The caller owns the metafile it was handed and must delete it.
    DeleteEnhMetaFile(emf);
}

TEST_F(Rendering, TextIsAnchoredTopMiddleOrBottom)
{
    if (!s_graphics)
        GTEST_SKIP() << "the graphics component is not built";
    // The free space is 200 - 50 = 150: middle anchoring moves the text down by half of it, 75,
    // bottom anchoring by all of it, 150, and top anchoring leaves it at the given top.
    EXPECT_EQ(CPTextDraw::AnchoredTop(0, 200, 50, 1), 75);
    EXPECT_EQ(CPTextDraw::AnchoredTop(0, 200, 50, 2), 150);
    EXPECT_EQ(CPTextDraw::AnchoredTop(10, 200, 50, 0), 10);

    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    slide->RefreshLayout();
    // Whatever the layout put on the slide is removed, so that the dark pixels counted later can
    // come only from the text added below.
    for (CPSlideObject* o : slide->ObjectsInZOrder())
        o->RemoveWithUndo();
    CPColorScheme scheme;
    scheme.SetColor(0, 0xFFFFFF);
    slide->GetMaster()->SetColorScheme(scheme, false);
    CPRectF box{100, 100, 620, 440};
    CPSlideObject* text = slide->NewObject(202, &box);
    ASSERT_TRUE(text && text->GetText());
    text->GetText()->StoreText(u"Hello");
    CPSaveToImageManager manager(720, 540);
    ASSERT_TRUE(manager.IsReady());
    double centres[3] = {};
    // The same object is rendered once per anchor (0 top, 1 middle, 2 bottom), and the mean row of
    // its dark pixels stands for the text's height on the slide.
    for (int anchor = 0; anchor < 3; ++anchor) {
        text->SetVerticalAnchor(anchor);
        ASSERT_TRUE(manager.RenderSlide(slide));
        std::vector<DWORD> px = manager.Pixels();
        double sum = 0;
        int n = 0;
        for (int y = 100; y < 440; ++y)
            for (int x = 100; x < 620; ++x) {
                // Pixels are stored row by row, 720 to a row, so (x, y) is at y * 720 + x.
                const DWORD c = px[size_t(y) * 720 + size_t(x)];
                // A pixel counts as dark when its three channels average below 128, which leaves
                // out the white background and the paler edges of smoothed letters.
                if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 128) {
                    sum += y;
                    ++n;
                }
            }
        // Without any dark pixel the mean below would divide by zero, so the test stops here.
        ASSERT_GT(n, 0) << anchor;
        centres[anchor] = sum / n;
    }
    // The box runs from row 100 to 440 with its middle at 270: the text must lie near the top,
    // within 30 rows of the middle, or near the bottom.
    EXPECT_LT(centres[0], 160);
    EXPECT_GT(centres[1], 240);
    EXPECT_LT(centres[1], 300);
    EXPECT_GT(centres[2], 380);
    // Setting this variable to a path keeps a picture for looking at; it shows the bottom-anchored
    // text, the last state the loop left.
    if (const char* keep = std::getenv("QVSHOW_KEEP_PNG")) {
        const std::string path = keep;
        manager.SaveSlideToFile(slide, std::u16string(path.begin(), path.end()));
    }
}

// Text is measured at the resolution it is drawn at: on a 600-dpi printer the laid-out height is
// 6.25 times a 96-dpi screen's, so anchored text sits where it does on the screen (measured at a
// metafile's own resolution, it came out a third of that and middle-anchored titles printed low).
TEST_F(Rendering, TextIsMeasuredAtTheTargetsResolution)
{
    if (!s_graphics)
        GTEST_SKIP() << "the graphics component is not built";
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    CPRectF frame{100, 100, 620, 440};
    CPSlideObject* text = slide->NewObject(202, &frame);
    ASSERT_TRUE(text && text->GetText());
    text->GetText()->StoreText(u"Two lines\rof words");
    text->SetVerticalAnchor(1);
    CPTextDraw draw;
    ASSERT_TRUE(draw.IsReady());
    HDC screen = CreateCompatibleDC(nullptr);
    HDC printer = CreateDCW(u"WINSPOOL", u"PDF", nullptr, nullptr);
    ASSERT_TRUE(screen && printer);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 700, 500);
    HGDIOBJ old = SelectObject(screen, bitmap);
    const double dpi[2] = {double(GetDeviceCaps(screen, LOGPIXELSY)), double(GetDeviceCaps(printer, LOGPIXELSY))};
    // With equal resolutions the ratio checked at the end would be 1 and prove nothing.
    ASSERT_GT(dpi[1], dpi[0]);
    LONG heights[2] = {};
    HDC dcs[2] = {screen, printer};
    for (int i = 0; i < 2; ++i) {
        // k is pixels per point. At 96 dpi it is 1.33, so the 520 x 340 point box becomes 693 x
        // 453 pixels and fits the 700 x 500 bitmap; at 600 dpi it is 8.33 and the box is 4333
        // pixels wide.
        const double k = dpi[i] / 72;
        const RECT box{0, 0, LONG(520 * k), LONG(340 * k)};
        heights[i] = draw.DrawObjectText(text, dcs[i], box, float(k));
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the former one
    // goes back first.
    SelectObject(screen, old);
    DeleteObject(bitmap);
    DeleteDC(screen);
    DeleteDC(printer);
    ASSERT_GT(heights[0], 0);
    // The heights must grow as the resolutions do, within a tenth: for 96 and 600 dpi, 6.25 give
    // or take 0.625. The slack leaves room for font sizes and line heights rounded to whole
    // pixels.
    EXPECT_NEAR(double(heights[1]) / heights[0], dpi[1] / dpi[0], 0.1 * dpi[1] / dpi[0]);
}

TEST_F(Rendering, PicturesArePlacedAndFitted)
{
    if (!s_graphics)
        GTEST_SKIP() << "the graphics component is not built";
    // A 300 x 200 picture file made by the renderer itself.
    Doc source = NewDoc();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "qvshowdoc-picture.png";
    const std::string narrow = file.string();
    const std::u16string path(narrow.begin(), narrow.end());
    {
        CPSaveToImageManager maker(300, 200);
        ASSERT_TRUE(maker.SaveSlideToFile(source->Slides()->GetFirst().get(), path));
    }
    // The pool of the renderer's component answers the documents.
    IUnknown* factory = nullptr;
    auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(s_graphics, "DllGetClassObject"));
    // The suite's set-up registers only the graphics and surface classes, so the image source is
    // registered here for this test alone.
    ASSERT_EQ(get(CLSID_QVImageSource, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_QVImageSource, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    factory->Release();
    {
        // The inner scope ends the document, and the pictures in it, before the image source class
        // is revoked.
        Doc doc = NewDoc();
        CPSlide* slide = doc->Slides()->GetFirst().get();
        // An empty undo stack makes the Undo below take back the insertion and nothing earlier.
        doc->UndoStack().Clear();
        CPSlideObject* pic = slide->InsertPictureFile(path, false);
        ASSERT_TRUE(pic);
        CPRectF box;
        pic->GetBoundingRect(box);
        // A free picture lands at (100, 100) with one point per pixel, so 300 x 200 pixels reach
        // to (400, 300).
        EXPECT_EQ(box, (CPRectF{100, 100, 400, 300}));
        EXPECT_EQ(pic->GetShapeType(), 75);
        doc->Undo();
        // The object is still asked for its id after the undo, so undoing must take it off the
        // slide without destroying it.
        EXPECT_EQ(slide->LookupObject(pic->GetId()), nullptr);
        EXPECT_EQ(slide->InsertPictureFile(u"", false), nullptr);

        // Into an empty object placeholder: fitted (never enlarged) and centred.
        EXPECT_EQ(CPSlide::FitPicture({0, 0, 100, 100}, 200, 100), (CPRectF{0, 25, 100, 75}));
        // A 50 x 20 picture keeps its size and is only centred: (100 - 50) / 2 = 25 from the left,
        // (100 - 20) / 2 = 40 from the top.
        EXPECT_EQ(CPSlide::FitPicture({0, 0, 100, 100}, 50, 20), (CPRectF{25, 40, 75, 60}));
        // The layout is changed and then refreshed so that the slide has an empty placeholder of
        // kind 19 for the picture to go into.
        doc->GetSelection()->SetSlidesLayout(7);
        slide->RefreshLayout();
        auto* normal = static_cast<CPNormalSlide*>(slide);
        CPSlideObject* holder = normal->FindEmptyPlaceholder(19);
        ASSERT_TRUE(holder);
        CPRectF area;
        holder->GetBoundingRect(area);
        CPSlideObject* placed = slide->InsertPictureFile(path, true);
        // The placeholder itself becomes the picture and no second object is made, so pointers to
        // it stay good.
        EXPECT_EQ(placed, holder);
        CPRectF got;
        placed->GetBoundingRect(got);
        EXPECT_EQ(got, CPSlide::FitPicture(area, 300, 200));
        EXPECT_FALSE(placed->IsOriginalImpl());
    }
    CoRevokeClassObject(cookie);
    std::filesystem::remove(file);
}

namespace {
// The leftmost and the count of dark pixels inside a box of a 720 × 540 rendering.
struct Ink {
    // Stays -1 when the box holds no dark pixel, so check count before using it as a position.
    int left = -1;
    int count = 0;
};
// The right and bottom limits are excluded, and the pixels must come from a rendering 720 wide
// with at least y1 rows, since nothing is checked against the vector's size.
Ink InkIn(const std::vector<DWORD>& px, int x0, int y0, int x1, int y1)
{
    Ink ink;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const DWORD c = px[size_t(y) * 720 + size_t(x)];
            if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 128) {
                // The first dark pixel replaces the -1; later rows can only move the edge further
                // left.
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ++ink.count;
            }
        }
    return ink;
}

// Empties the first slide and turns its background white through entry 0 of the master's colour
// scheme. The slide belongs to the document, so the pointer is good only while the document lives.
CPSlide* BlankWhiteSlide(CPDoc* doc)
{
    CPSlide* slide = doc->Slides()->GetFirst().get();
    slide->RefreshLayout();
    for (CPSlideObject* o : slide->ObjectsInZOrder())
        o->RemoveWithUndo();
    CPColorScheme scheme;
    scheme.SetColor(0, 0xFFFFFF);
    slide->GetMaster()->SetColorScheme(scheme, false);
    return slide;
}
} // namespace

// Tables and grouped text boxes (as LibreOffice writes them to both formats) keep their words.
TEST_F(Rendering, TextsInsideGroupsAreDrawn)
{
    if (!s_graphics)
        GTEST_SKIP() << "the graphics component is not built";
    Doc doc = NewDoc();
    CPSlide* slide = BlankWhiteSlide(doc.get());
    std::vector<CPSlideObject*> cells;
    // The cells fill rows 100 to 200 and 300 to 400, leaving a strip between them that no text
    // should touch.
    for (float top : {100.0f, 300.0f}) {
        CPRectF box{100, top, 400, top + 100};
        CPSlideObject* cell = slide->NewObject(202, &box);
        ASSERT_TRUE(cell && cell->GetText());
        cell->GetText()->StoreText(u"Cell words");
        cells.push_back(cell);
    }
    CPRectF outerBox{450, 100, 700, 200};
    CPSlideObject* outer = slide->NewObject(202, &outerBox);
    ASSERT_TRUE(outer && outer->GetText());
    outer->GetText()->StoreText(u"Nested");
    // The two cells form a group that is then grouped again with the third box, so drawing has to
    // go down two levels to reach the cells.
    CPSlideObject* inner = slide->Group(cells);
    ASSERT_TRUE(inner);
    std::vector<CPSlideObject*> both{inner, outer};
    ASSERT_TRUE(slide->Group(both));
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);

    CPSaveToImageManager manager(720, 540);
    ASSERT_TRUE(manager.IsReady());
    ASSERT_TRUE(manager.RenderSlide(slide));
    const std::vector<DWORD> px = manager.Pixels();
    EXPECT_GT(InkIn(px, 100, 100, 400, 200).count, 0);
    EXPECT_GT(InkIn(px, 100, 300, 400, 400).count, 0);
    EXPECT_GT(InkIn(px, 450, 100, 700, 200).count, 0);
    // Ink in the strip would mean that text was drawn away from its own box; ten rows are left
    // free on either side.
    EXPECT_EQ(InkIn(px, 0, 210, 720, 290).count, 0);
}

// Drawn text sits where the in-place editor puts it: inside the object's insets (7.2 points left
// when none is set).
TEST_F(Rendering, TextKeepsItsInsets)
{
    if (!s_graphics)
        GTEST_SKIP() << "the graphics component is not built";
    // The text should begin at 100 plus the inset: about 107 when none is set, 100 for 0 and 140
    // for 40. The ranges allow a few pixels more for the blank space before the first letter.
    const struct {
        float inset; // -1: none set
        int least, most;
    } cases[] = {{-1, 106, 112}, {0, 100, 104}, {40, 140, 146}};
    for (const auto& c : cases) {
        Doc doc = NewDoc();
        CPSlide* slide = BlankWhiteSlide(doc.get());
        CPRectF box{100, 100, 620, 440};
        CPSlideObject* text = slide->NewObject(202, &box);
        ASSERT_TRUE(text && text->GetText());
        text->GetText()->StoreText(u"Hello");
        // The attribute holds the float's bit pattern and not a converted number. When the inset
        // is negative it is not written at all, which is how the default gets tested.
        if (c.inset >= 0)
            text->SetAttribute(0x81, LONG_PTR(std::bit_cast<std::uint32_t>(c.inset)));
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(slide));
        // The search starts ten pixels left of the box, so text that begins too early is caught as
        // well.
        const Ink ink = InkIn(manager.Pixels(), 90, 100, 620, 440);
        ASSERT_GT(ink.count, 0) << c.inset;
        EXPECT_GE(ink.left, c.least) << c.inset;
        EXPECT_LE(ink.left, c.most) << c.inset;
    }
}

// Preset shapes draw their own outlines (the drawing server reads them through the XML reader),
// not their boxes: the corners of a triangle's and a star's box stay blank.
TEST_F(Rendering, PresetShapesDrawTheirOutlines)
{
    if (!s_graphics)
        GTEST_SKIP() << "the graphics component is not built";
    for (LONG kind : {5, 12}) {
        Doc doc = NewDoc();
        CPSlide* slide = BlankWhiteSlide(doc.get());
        CPRectF box{100, 100, 400, 300};
        CPSlideObject* shape = slide->NewObject(int(kind), &box);
        ASSERT_TRUE(shape);
        shape->SetAttribute(443, 1);
        shape->SetAttribute(385, 0x0000FF);
        shape->SetAttribute(508, 0);
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(slide));
        // The first point lies inside both outlines; the other two are five pixels in from the
        // box's top corners, where a filled box would show red. The mask drops the top byte,
        // leaving only the colour.
        EXPECT_EQ(manager.PixelAt(250, 220) & 0xFFFFFFu, 0xFF0000u) << kind;
        EXPECT_EQ(manager.PixelAt(105, 105) & 0xFFFFFFu, 0xFFFFFFu) << kind;
        EXPECT_EQ(manager.PixelAt(395, 105) & 0xFFFFFFu, 0xFFFFFFu) << kind;
    }
}
