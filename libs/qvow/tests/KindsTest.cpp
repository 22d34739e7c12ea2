// The OLE, text and text-art kinds on frames of the real drawing server, drawn through the
// real graphics component.
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layout/UndoTape.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "libs/qvow/text/TextFactories.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/tests/QvowFixture.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "libs/qvow/zoo/TextArtObject.h"
#include "libs/qvow/zoo/TextItem.h"
#include "libs/qvow/zoo/TextObject.h"
#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace qvo;

// Runs against the real graphics module, registered once for the whole suite. Tests work in a
// document context made anew for each of them, and add a view context below it when they need a
// scale, a drawing target or an undo tape.
class Kinds : public qvow_test::ServersTest {
protected:
    static void SetUpTestSuite()
    {
        ServersTest::SetUpTestSuite();
        // The handle is static because the module's code must stay loaded as long as its factories
        // are registered.
        s_graphics = LoadLibraryW(u"support_graphics");
        ASSERT_TRUE(s_graphics);
        auto get =
            reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(s_graphics, "DllGetClassObject"));
        ASSERT_TRUE(get);
        // The factories are taken straight from the module and registered by hand, so
        // CoCreateInstance finds these classes without any registry entry.
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVImageSource, CLSID_QVMetaFile}) {
            IUnknown* factory = nullptr;
            ASSERT_EQ(get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
                      S_OK);
            // COM holds its own reference to a registered factory, so the local one can go. The
            // cookie is what a later revoke needs.
            factory->Release();
            s_cookies.push_back(cookie);
        }
    }

    void SetUp() override { ASSERT_EQ(sty::setup(m_doc), ok); }

    TPtr<I_the_object> frame(const DRect& r) { return zoo::create_pic_frame(m_doc, r, 0); }

    static std::u16string plain(const TPtr<zoo::text::I_text_item>& item, const ctx::c_ctx& c)
    {
        return zoo::text::buffer_text(item->get_plain_text(c).get());
    }

    ctx::c_ctx m_doc = ctx::c_ctx::root_at(ctx::level_document);
    static inline HMODULE s_graphics = nullptr;
};

TEST_F(Kinds, TextKeepsPlainAndRichTextInStepAndUndoesThroughTheTape)
{
    TPtr<I_decorator> d = zoo::text::create_object(m_doc, u"first");
    ASSERT_TRUE(d);
    TPtr<zoo::text::I_text_item> text = query<zoo::text::I_text_item>(d);
    ASSERT_TRUE(text);
    EXPECT_EQ(plain(text, m_doc), u"first");
    smart_pointer<arg::I_buff> exact = text->get_plain_text(m_doc);
    // The size is in bytes and counts the ending zero: (5 + 1) characters of 2 bytes make 12.
    EXPECT_EQ(exact->size(), 12u); // five characters and one zero
    EXPECT_TRUE(text->get_rich_text(m_doc));

    ctx::c_ctx view = ctx::c_ctx::sub_of(m_doc, ctx::level_view);
    TPtr<undo::I_tape> tape = undo::create_tape(view);
    // Changes are recorded when the context passed to the setter leads to a tape. This one hangs
    // on the view, so calls made with m_doc stay off it.
    view.put_entity(ctx::keys::undo_tape, tape);
    ASSERT_EQ(text->set_plain_text(view, zoo::text::text_buffer(u"abc")), ok);
    // Goes onto the same tape as the text, so the single undo below has to bring back both.
    ASSERT_EQ(text->set_valign(view, 2), ok);
    EXPECT_EQ(plain(text, view), u"abc");
    view.remove(ctx::keys::undo_tape); // recording ends before the step is replayed
    tape->undo(view);
    EXPECT_EQ(plain(text, view), u"first");
    // 1 is the alignment a new text starts with.
    EXPECT_EQ(text->get_valign(view), 1);
    tape->redo(view);
    EXPECT_EQ(plain(text, view), u"abc");
    EXPECT_EQ(text->get_valign(view), 2);

    // Suppressed recording: the change is made, its undo holds nothing.
    ctx::c_ctx quiet = ctx::c_ctx::sub_of(view, ctx::level_view);
    // This context gets a tape of its own, so the undo below cannot reach the step recorded on the
    // outer one.
    TPtr<undo::I_tape> quiet_tape = undo::create_tape(quiet);
    quiet.put_entity(ctx::keys::undo_tape, quiet_tape);
    quiet.put_value(zoo::text::key_undo_suppressed, ULONG{1});
    text->set_plain_text(quiet, zoo::text::text_buffer(u"xyz"));
    quiet.remove(ctx::keys::undo_tape);
    quiet_tape->undo(quiet);
    EXPECT_EQ(plain(text, quiet), u"xyz");

    // Dropping the rich text must empty the plain text too, as the two are views of one content.
    text->set_rich_text(m_doc, {});
    EXPECT_EQ(plain(text, m_doc), u"");
    EXPECT_FALSE(text->get_rich_text(m_doc));

    // A clone keeps the text, not the alignment; kinds answer to their exact names.
    text->set_plain_text(m_doc, zoo::text::text_buffer(u"kept"));
    TPtr<zoo::text::I_text_item> copy = query<zoo::text::I_text_item>(query<I_clone>(d)->clone(m_doc));
    ASSERT_TRUE(copy);
    EXPECT_EQ(plain(copy, m_doc), u"kept");
    // The original still has alignment 2 from the redo above, so 1 shows that the clone went back
    // to the default.
    EXPECT_EQ(copy->get_valign(m_doc), 1);
    TPtr<I_the_object> shell = frame({0, 0, 10, 10});
    ASSERT_EQ(shell->add_decorator(m_doc, d), ok);
    EXPECT_TRUE(shell->find_decorator(m_doc, u"text"));
    EXPECT_FALSE(shell->find_decorator(m_doc, u"Text"));
    // Adding the decorator to the frame has already attached it, and a second attach is refused.
    EXPECT_EQ(d->attach(m_doc, shell), failed);
}

TEST_F(Kinds, TextRectangleIsInsetByFourTimesTheScale)
{
    const struct {
        DRect anchor;
        double scale;
        DRect expected;
    } cases[] = {
        {{0, 0, 100, 50}, 1.0, {4, 4, 96, 46}},
        {{0, 0, 100, 50}, 2.0, {8, 8, 92, 42}},
        {{100, 50, 0, 0}, 2.0, {92, 42, 8, 8}}, // mirrored stays mirrored
    };
    for (const auto& c : cases) {
        TPtr<I_the_object> shell = frame({0, 0, 1, 1});
        // The corners are passed as they stand, so the third case really has its first corner to
        // the right of and below the second. Each edge then moves towards the middle: 100 becomes
        // 92 and 0 becomes 8.
        query<I_anchor>(shell)->set_rect(m_doc, c.anchor.x0, c.anchor.y0, c.anchor.x1, c.anchor.y1);
        ctx::c_ctx v = ctx::c_ctx::sub_of(m_doc, ctx::level_view);
        // The scale is set on the view alone. The inset is 4 times it, so at 2.0 the edge at 100
        // moves to 100 - 8 = 92.
        v.put_value(ctx::keys::view_scale, c.scale);
        EXPECT_EQ(zoo::text::text_rect(v, shell), c.expected);
    }
}

TEST_F(Kinds, TextBoxDrawsItsTextInsideTheInsetRectangle)
{
    constexpr int w = 240, h = 80;
    HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    HDC dc = GdiCreateSurfaceDC(bitmap);
    ASSERT_TRUE(dc);
    RECT all{0, 0, w, h};
    // The ink is found by brightness, so the background has to be white before anything is drawn.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    ctx::c_ctx view = ctx::c_ctx::sub_of(m_doc, ctx::level_view);
    TPtr<gfx::I_old_gfx_x> g = query<gfx::I_old_gfx_x>(gfx::create_old(view));
    ASSERT_TRUE(g);
    g->set_hdc(c_variant::make<void*>(static_cast<void*>(dc)));
    // Maps the area onto itself, so one drawing unit is one pixel and the pixel checks below can
    // use the frame's own coordinates.
    g->begin_viewport({0, 0, w, h}, {0, 0, w, h});
    // Rendering gets only the context, so the graphics object has to be reachable from it under
    // this key.
    view.put_entity(ctx::keys::old_gfx, g);

    TPtr<I_the_object> box = frame({40, 20, 200, 70});
    ASSERT_TRUE(box->add_decorator(view, zoo::text::create_object(view, u"WWWW WWWW")).succeeded());
    query<I_render>(box)->render(view);
    // Takes the device context away from the graphics object before the pixels are read and the
    // context is deleted.
    g->set_hdc(c_variant::make<void*>(nullptr));

    const std::filesystem::path png = std::filesystem::temp_directory_path() / "qvow-text-box.png";
    EXPECT_TRUE(GdiSaveDCPng(dc, png.string().c_str()));
    // Counts pixels whose red byte is below 0x80; the right and bottom limits are not included.
    // Outside the bitmap GetPixel gives CLR_INVALID, whose low byte is 0xFF, so such points count
    // as light.
    auto dark = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if ((GetPixel(dc, x, y) & 0xFF) < 0x80)
                    ++n;
        return n;
    };
    // No scale is set, so the inset is 4 and the rectangle (40, 20, 200, 70) leaves (44, 24, 196,
    // 66) for the text.
    EXPECT_GT(dark(44, 24, 196, 66), 20);
    // The frame's outline lies on its rectangle (40, 20, 200, 70); the text keeps to the inset
    // within it: nothing dark outside the outline, nor between the outline and the inset.
    EXPECT_EQ(dark(0, 0, 38, h), 0);
    EXPECT_EQ(dark(0, 0, w, 18), 0);
    // One column and, below, one row just outside the inset: text that began a pixel too early
    // would show here.
    EXPECT_EQ(dark(43, 23, 44, 67), 0);
    EXPECT_EQ(dark(43, 23, 197, 24), 0);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST_F(Kinds, RendererPlacesTheTextTopMiddleAndBottom)
{
    constexpr int w = 200, h = 200;
    const struct {
        // 0 puts the text at the top, 1 in the middle and 2 at the bottom.
        LONG alignment;
        // The box runs from 20 to 180, so centred text belongs near 100. The bands are 40 pixels
        // wide, so the result does not hang on the exact font height.
        int low, high; // where the middle of the ink may lie
    } cases[] = {{0, 20, 60}, {1, 80, 120}, {2, 140, 180}};
    for (const auto& c : cases) {
        // A new bitmap for each alignment, so ink from the round before cannot widen the measured
        // range.
        HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        HDC dc = GdiCreateSurfaceDC(bitmap);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ctx::c_ctx view = ctx::c_ctx::sub_of(m_doc, ctx::level_view);
        TPtr<gfx::I_old_gfx_x> g = query<gfx::I_old_gfx_x>(gfx::create_old(view));
        ASSERT_TRUE(g);
        g->set_hdc(c_variant::make<void*>(static_cast<void*>(dc)));
        g->begin_viewport({0, 0, w, h}, {0, 0, w, h});
        view.put_entity(ctx::keys::old_gfx, g);
        ASSERT_EQ(qvo::text::setup_renderer(view), ok);

        TPtr<I_the_object> box = zoo::create_text_box(view, {20, 20, 180, 180}, u"Middle");
        ASSERT_TRUE(box);
        query<zoo::text::I_text_item>(box->find_decorator(view, u"text"))->set_valign(view, c.alignment);
        query<I_render>(box)->render(view);
        g->set_hdc(c_variant::make<void*>(nullptr));
        // The alignment is part of the name, so the three pictures do not overwrite each other.
        const std::filesystem::path png =
            std::filesystem::temp_directory_path() / ("qvow-valign-" + std::to_string(c.alignment) + ".png");
        EXPECT_TRUE(GdiSaveDCPng(dc, png.string().c_str()));

        // left starts at the far right and right at -1, so the first dark pixel sets both. Rows
        // are scanned downwards: first keeps the top row with ink, while last moves on to the
        // bottom one.
        int first = -1, last = -1, left = w, right = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((GetPixel(dc, x, y) & 0xFF) < 0x80) {
                    if (first < 0)
                        first = y;
                    last = y;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // Has to stop the test here, since the middle of -1 and -1 would only give a misleading
        // position.
        ASSERT_GE(first, 0) << "no ink for alignment " << c.alignment;
        const int middle = (first + last) / 2;
        EXPECT_GE(middle, c.low) << c.alignment;
        EXPECT_LE(middle, c.high) << c.alignment;
        EXPECT_LT(last - first, 30); // laid out once, not stretched
        // Centred paragraphs: the ink sits around the middle of the box.
        EXPECT_NEAR((left + right) / 2.0, 100.0, 12.0);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
}

// Empty lines before and after the text take their room: the text is placed by its laid-out
// height, not by its ink. Shifts are in lines against the same text without empty lines.
TEST_F(Kinds, RendererKeepsTheRoomOfLeadingAndTrailingEmptyLines)
{
    constexpr int w = 200, h = 200;
    // Draws the text in a box of its own and gives the first row with ink, or -1 if the setup
    // fails or nothing dark is drawn. The fatal test macros return without a value and so cannot
    // be used in a lambda that returns one; the callers check for -1 instead.
    auto ink_top = [&](LONG alignment, const char16_t* text) {
        HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        HDC dc = GdiCreateSurfaceDC(bitmap);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ctx::c_ctx view = ctx::c_ctx::sub_of(m_doc, ctx::level_view);
        TPtr<gfx::I_old_gfx_x> g = query<gfx::I_old_gfx_x>(gfx::create_old(view));
        int first = -1;
        if (g) {
            g->set_hdc(c_variant::make<void*>(static_cast<void*>(dc)));
            g->begin_viewport({0, 0, w, h}, {0, 0, w, h});
            view.put_entity(ctx::keys::old_gfx, g);
            if (qvo::text::setup_renderer(view).succeeded())
                if (TPtr<I_the_object> box = zoo::create_text_box(view, {20, 20, 180, 180}, text)) {
                    query<zoo::text::I_text_item>(box->find_decorator(view, u"text"))->set_valign(view, alignment);
                    query<I_render>(box)->render(view);
                }
            g->set_hdc(c_variant::make<void*>(nullptr));
            // Both loops also stop on the first hit, so first keeps the topmost row.
            for (int y = 0; y < h && first < 0; ++y)
                for (int x = 0; x < w && first < 0; ++x)
                    if ((GetPixel(dc, x, y) & 0xFF) < 0x80)
                        first = y;
        }
        DeleteDC(dc);
        DeleteObject(bitmap);
        return first;
    };
    const int plain_top = ink_top(0, u"Text");
    // Two empty lines push top-aligned text down by two line heights, so half the shift is one
    // line: tops at 30 and 62 would give 16. Measuring it keeps the test free of font sizes.
    const int line = (ink_top(0, u"\r\rText") - plain_top) / 2;
    ASSERT_GE(plain_top, 0);
    ASSERT_GT(line, 5) << "two leading empty lines took no room";
    // The whole block is aligned, empty lines included. With two lines before it, centred text
    // makes a block of 3 lines that starts one line higher than the single line did, and the ink
    // sits two lines down in it: -1 + 2 = 1. With two lines after it at the bottom, the ink is
    // pushed up by 2.
    const struct {
        LONG alignment;
        const char16_t* text;
        double lines; // the ink's shift, in lines
    } cases[] = {{0, u"Text\r\r", 0},  {1, u"\r\rText", 1},   {1, u"Text\r\r", -1},
                 {2, u"\r\rText", 0}, {2, u"Text\r\r", -2}, {1, u"\rText\r", 0}};
    for (const auto& c : cases) {
        // The plain text is drawn at the same alignment, so the difference is due to the empty
        // lines alone.
        const int plain = ink_top(c.alignment, u"Text"), got = ink_top(c.alignment, c.text);
        ASSERT_GE(got, 0) << c.alignment;
        EXPECT_NEAR(got - plain, c.lines * line, 2.0) << "alignment " << c.alignment << ", shift in lines " << c.lines;
    }
}

// Printed into a metafile (a preview, a picture on the clipboard) the text records are played
// one by one with their clipping removed; the picture shows the text where the screen has it.
TEST_F(Kinds, RendererRewritesTextRecordsIntoAMetafile)
{
    constexpr int w = 200, h = 200;
    // The frame is given in hundredths of a millimetre, and an inch has 2540 of them. 200 pixels
    // at 96 to the inch give 200 * 2540 / 96 = 5291, rounded down.
    const RECT frame{0, 0, w * 2540 / 96, h * 2540 / 96};
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    ASSERT_TRUE(recorder);
    ctx::c_ctx view = ctx::c_ctx::sub_of(m_doc, ctx::level_view);
    TPtr<gfx::I_old_gfx_x> g = query<gfx::I_old_gfx_x>(gfx::create_old(view));
    ASSERT_TRUE(g);
    g->set_hdc(c_variant::make<void*>(static_cast<void*>(recorder)));
    g->begin_viewport({0, 0, w, h}, {0, 0, w, h});
    view.put_entity(ctx::keys::old_gfx, g);
    ASSERT_EQ(qvo::text::setup_renderer(view), ok);
    TPtr<I_the_object> box = zoo::create_text_box(view, {20, 20, 180, 180}, u"Bottom");
    ASSERT_TRUE(box);
    query<zoo::text::I_text_item>(box->find_decorator(view, u"text"))->set_valign(view, 2);
    query<I_render>(box)->render(view);
    // Closing the metafile ends its device context, so the graphics object must let go of it
    // first.
    g->set_hdc(c_variant::make<void*>(nullptr));
    HENHMETAFILE picture = CloseEnhMetaFile(recorder);
    ASSERT_TRUE(picture);

    struct Found {
        std::u16string text;
        // Starts with all bits set, so the 0 expected below can only come from a text record.
        DWORD options = 0xFFFFFFFF;
    } found;
    // Captures nothing, because only then does a lambda turn into the plain callback pointer that
    // the enumeration takes; the results go out through the last parameter.
    auto collect = [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM param) -> int {
        auto* f = reinterpret_cast<Found*>(param);
        const BYTE* b = reinterpret_cast<const BYTE*>(r);
        // Puts the value together byte by byte, lowest first, so the field needs no alignment.
        auto u32 = [&](size_t o) { return DWORD(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | DWORD(b[o + 3]) << 24); };
        // The size check makes sure that the fixed part of the record is there before its fields
        // are read.
        if (r->iType == EMR_EXTTEXTOUTW && r->nSize >= 76) {
            const DWORD n = u32(44), at = u32(48);
            // The count comes from the record, so each character is also checked against the
            // record's end. Text from several records is joined in order.
            for (DWORD k = 0; k < n && at + 2 * k + 1 < r->nSize; ++k)
                f->text += char16_t(b[at + 2 * k] | b[at + 2 * k + 1] << 8);
            f->options = u32(52);
        }
        // A zero here would end the enumeration at this record.
        return 1;
    };
    ASSERT_TRUE(EnumEnhMetaFile(nullptr, picture, collect, &found, nullptr));
    EXPECT_EQ(found.text, u"Bottom");
    // No option bits are left, so the text is drawn without a clipping rectangle.
    EXPECT_EQ(found.options, 0u);

    // Played back, the ink lies in the bottom band of the box as on screen.
    HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    HDC dc = GdiCreateSurfaceDC(bitmap);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The recorded frame stands for 200 by 200 pixels and is played into a rectangle of that size,
    // so the box lies where it would on screen.
    ASSERT_TRUE(PlayEnhMetaFile(dc, picture, &all));
    // Inside the box's outline.
    int first = -1, last = -1;
    // 24 and 176 are the box's edges at 20 and 180 moved in by the inset of 4.
    for (int y = 24; y < 176; ++y)
        for (int x = 24; x < 176; ++x)
            if ((GetPixel(dc, x, y) & 0xFF) < 0x80) {
                if (first < 0)
                    first = y;
                last = y;
            }
    ASSERT_GE(first, 0) << "no ink";
    EXPECT_GE((first + last) / 2, 140);
    EXPECT_LE((first + last) / 2, 180);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteEnhMetaFile(picture);
}

TEST_F(Kinds, TextArtWritesItsTextIntoTheShapeOnAttachAndChange)
{
    TPtr<I_shape> stub = create_text_art_stub(m_doc, 0, TComPtr<IAttributeSet>(), 0, u"server text");
    ASSERT_TRUE(stub);
    TPtr<I_the_object> shell = frame({0, 0, 200, 60});
    shell->set_shape(m_doc, stub);
    // Reads the text from the drawing itself and not from the decorator, so it shows what really
    // reached the shape. A missing or null attribute gives an empty string.
    auto shown = [&] {
        TComPtr<IUnknown> unknown = query<I_old_shape>(stub)->native_drawing().get<TComPtr<IUnknown>>();
        IDrawing* drawing = nullptr;
        unknown->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&drawing));
        IAttributeSet* set = nullptr;
        drawing->DoAttributeSet(2, &set);
        LONG_PTR v = 0;
        std::u16string s;
        if (set && set->GetAttribute1(0xC0, &v) == S_OK && v)
            s = reinterpret_cast<const char16_t*>(v);
        // The attribute holds only a pointer to the text, so the text is copied into s before the
        // set is released.
        if (set)
            set->Release();
        drawing->Release();
        return s;
    };
    TPtr<I_decorator> d = zoo::textart::create_object(m_doc, u"WordArt");
    EXPECT_EQ(shown(), u"server text"); // not before attach
    ASSERT_EQ(shell->add_decorator(m_doc, d), ok);
    EXPECT_EQ(shown(), u"WordArt");

    TPtr<zoo::text::I_text_item> text = query<zoo::text::I_text_item>(d);
    ctx::c_ctx view = ctx::c_ctx::sub_of(m_doc, ctx::level_view);
    TPtr<undo::I_tape> tape = undo::create_tape(view);
    view.put_entity(ctx::keys::undo_tape, tape);
    text->set_plain_text(view, zoo::text::text_buffer(u"Changed"));
    EXPECT_EQ(shown(), u"Changed");
    text->set_rich_text(view, zoo::text::text_buffer(u"{\\rtf1 other}"));
    // Text art ignores rich text and alignment: the shape's text stays as it is and the alignment
    // remains 1.
    text->set_valign(view, 2);
    view.remove(ctx::keys::undo_tape);
    // A tape was in the context during all three calls, yet the undo changes nothing, because this
    // kind does not record its text.
    tape->undo(view); // nothing recorded
    EXPECT_EQ(shown(), u"Changed");
    EXPECT_EQ(text->get_valign(view), 1);
    EXPECT_TRUE(shell->find_decorator(m_doc, u"textart"));
    // The clone carries no text of its own, unlike a clone of the text kind.
    EXPECT_EQ(plain(query<zoo::text::I_text_item>(query<I_clone>(d)->clone(m_doc)), m_doc), u"");
}

// A client item that renders a red metafile and logs what it is told.
class FakeItem : public zoo::ole::I_client_item {
public:
    // Kept as a plain pointer, so the item does not keep its frame alive; the sink may be called
    // only while the frame exists.
    void assign_to(TPtr<zoo::ole::I_item_sink> s) override { sink = s.get(); }
    void set_extent_pt(const DPoint& size) override { extent = size; }
    DPoint get_extent_pt() override { return extent; }
    bool is_ip_active(ctx::c_ctx) override { return false; }
    result32 render(STGMEDIUM* medium) override
    {
        // Refuses before the medium is touched, so the caller has nothing to free after a failure.
        if (!renders)
            return failed;
        RECT frame{0, 0, 1000, 1000};
        HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
        RECT r{0, 0, 40, 40};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(rec, &r, red);
        DeleteObject(red);
        medium->tymed = TYMED_ENHMF;
        medium->hEnhMetaFile = CloseEnhMetaFile(rec);
        // With no release object named, whoever receives the medium owns the metafile and has to
        // delete it.
        medium->pUnkForRelease = nullptr;
        // Counts successful renders alone, so a refused call does not show up.
        ++rendered;
        return ok;
    }
    bool can_activate(ctx::c_ctx) override { return activatable; }
    void activate(ctx::c_ctx, void*, const DRect&) override { ++activations; }
    void deactivate(ctx::c_ctx) override { ++deactivations; }
    void draw_aspect(DWORD a) override { aspect = a; }
    DWORD draw_aspect() override { return aspect; }
    void get_clsid(CLSID* c) override { *c = GUID{}; }
    IOleObject* get_com_object() override { return nullptr; }
    IOleObject* com_object() override { return nullptr; }
    bool hack_clear_IPersistStorage_IsDirty() override { return false; }
    result32 init(ctx::c_ctx) override { return ok; }
    bool create_stored_item_link(REFCLSID, IStorage*) override { return false; }
    bool create_stored_item_embed(REFCLSID, IStorage*) override { return false; }
    bool create_stored_item_ctrl(REFCLSID, IStorage*) override { return false; }
    // Does nothing, because the tests own the item through a unique_ptr.
    void destroy() override {}

    zoo::ole::I_item_sink* sink = nullptr;
    DPoint extent{};
    bool renders = true, activatable = false;
    int rendered = 0, activations = 0, deactivations = 0;
    // Differs from the 1 that a clone without an item reports, so reading 4 through the decorator
    // proves that it asked the item.
    DWORD aspect = 4;
};

TEST_F(Kinds, OleFrameShowsTheItemsMetafileAndTellsItsSize)
{
    // Declared before the frame and so destroyed after it: the frame gets a bare pointer, and the
    // item must outlive it.
    auto held = std::make_unique<FakeItem>();
    FakeItem* item = held.get();
    TPtr<I_the_object> ole = zoo::create_ole(m_doc, {10, 10, 82, 46}, item);
    ASSERT_TRUE(ole);
    ASSERT_TRUE(item->sink);
    EXPECT_EQ(item->rendered, 1);
    // The frame's marker is the id of its picture in the image pool.
    const LONG picture = ole->get_marker(m_doc);
    EXPECT_NE(picture, 0);
    TPtr<zoo::ole::I_ole_object> d = query<zoo::ole::I_ole_object>(ole->find_decorator(m_doc, u"ole"));
    ASSERT_TRUE(d);
    EXPECT_FALSE(ole->find_decorator(m_doc, u"OLE"));
    EXPECT_EQ(d->draw_aspect(), 4u);

    // The pool holds the item's picture as a metafile; a change refreshes the same entry.
    T_com_ptr_0<IImageSource> pool;
    // Ids given out by the frame are looked up through this pointer, so it has to lead to the same
    // pool that the frame uses.
    ASSERT_EQ(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_INPROC_SERVER, IID_IImageSource,
                               reinterpret_cast<void**>(pool.put())),
              S_OK);
    IMAGEOBJECT image{};
    ASSERT_EQ(pool->FastGetImage(picture, &image), S_OK);
    EXPECT_EQ(image.type, QVIMAGEOBJECT_METAFILE);
    EXPECT_TRUE(item->sink->item_changed());
    EXPECT_EQ(ole->get_marker(m_doc), picture);
    // A render that fails is reported to the item, but the frame keeps its last good picture.
    item->renders = false;
    EXPECT_FALSE(item->sink->item_changed());
    EXPECT_EQ(ole->get_marker(m_doc), picture);

    query<I_anchor>(ole)->set_rect(m_doc, 0, 0, 72, 36);
    EXPECT_EQ(item->extent, (DPoint{72, 36}));

    // Loading or pasting keeps the picture read with the object.
    item->renders = true;
    ctx::c_ctx loading = ctx::c_ctx::sub_of(m_doc, ctx::level_none);
    // Set in a context of its own, so frames made with m_doc are not affected.
    loading.put_value(0x601, LONG{3});
    auto other = std::make_unique<FakeItem>();
    TPtr<I_the_object> loaded = zoo::create_ole(loading, {0, 0, 5, 5}, other.get());
    // This item is able to render, so 0 means that it was not asked.
    EXPECT_EQ(other->rendered, 0);
    EXPECT_EQ(loaded->get_marker(loading), 0);

    // A clone is inert; an item that goes away leaves an inert decorator.
    TPtr<zoo::ole::I_ole_object> clone = query<zoo::ole::I_ole_object>(query<I_clone>(d)->clone(m_doc));
    ASSERT_TRUE(clone);
    // Null is enough here: without an item the clone fails whatever medium it is given.
    EXPECT_FALSE(clone->render(nullptr).succeeded());
    EXPECT_EQ(clone->draw_aspect(), 1u);
    EXPECT_TRUE(clone->clear_dirty());
    // The item itself still exists; it only tells the decorator to forget it.
    item->sink->item_gone();
    EXPECT_EQ(d->client_item(), nullptr);
    EXPECT_FALSE(d->can_activate(m_doc));
}

// A resized frame tells its item the size in points, whatever units the host's layer counts.
TEST_F(Kinds, OleFrameTellsItsSizeInPoints)
{
    struct Case {
        double unitsPerPoint; // the view's scale; 0 leaves it unset
        DRect rect;
    };
    // Size divided by scale must give 72 by 36 in each case: 254 / (254 / 72) = 72 and 127 / (254
    // / 72) = 36, or 96 / (4 / 3) = 72. The second rectangle starts at 10, so using its right edge
    // in place of its width would be noticed.
    const Case cases[] = {
        {0, {0, 0, 72, 36}},              // no scale: the layer counts points
        {254.0 / 72.0, {10, 10, 264, 137}}, // the word processor's 0.1 mm
        {4.0 / 3.0, {0, 0, 96, 48}},        // the spreadsheet's 96-dpi pixels
    };
    for (const Case& c : cases) {
        auto held = std::make_unique<FakeItem>();
        TPtr<I_the_object> ole = zoo::create_ole(m_doc, {0, 0, 5, 5}, held.get());
        ASSERT_TRUE(ole);
        ctx::c_ctx view = ctx::c_ctx::sub_of(m_doc, ctx::level_view);
        // The key is left out for 0, so that case tests a view without a scale and not a division
        // by zero.
        if (c.unitsPerPoint > 0)
            view.put_value(ctx::keys::view_scale, c.unitsPerPoint);
        query<I_anchor>(ole)->set_rect(view, c.rect.x0, c.rect.y0, c.rect.x1, c.rect.y1);
        // The scales are fractions that a double cannot hold exactly, hence the small tolerance.
        EXPECT_NEAR(held->extent.x, 72, 1e-9) << c.unitsPerPoint;
        EXPECT_NEAR(held->extent.y, 36, 1e-9) << c.unitsPerPoint;
        // Cuts the link while the frame and the item both still exist.
        held->sink->item_gone();
    }
}

TEST_F(Kinds, OleDecoratorOnlyWithAnItem)
{
    EXPECT_FALSE(zoo::ole::create_object(m_doc, nullptr));
    // A null item is no error for the frame: it is created all the same, just without the
    // decorator.
    TPtr<I_the_object> bare = zoo::create_ole(m_doc, {0, 0, 5, 5}, nullptr);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->find_decorator(m_doc, u"ole"));
}

} // namespace
