// WordprocessingML property records filled from the document: run properties, tab stops, the
// text of inline objects and the placement of drawings.
#include "apps/qvwrite/drawing/DocxPropRecords.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/TabStops.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/Creators.h"

#include <gtest/gtest.h>

#include <vector>

using namespace wdocx;

namespace {

// Checks the records that the filling functions produce against expected values written out as
// tables of cases. The plain tests build formats, tab tables and wrap records by hand, so they
// need no document. The fixture tests create a document with one line of text, then change its
// character runs directly or insert fields and drawings before reading records back. The fixture's
// setup can skip a test before the document exists, so the teardown has to cope with a null one.
// Sizes go in as tenths of a millimetre and come out as half-points, tab positions as twips.
GFontStyle Format(INT size, WORD effects, WORD mask, COLORREF colour = GFontStyle::AutoColour)
{
    GFontStyle f;
    f.Reset();
    f.SetFaceName(u"Arial");
    f.m_nSize = size;
    f.m_wEffects = effects;
    f.m_wEffectMask = mask;
    f.m_crColor = colour;
    return f;
}

// Builds a tab table in which entries beyond the given stops are still flagged as defined. The
// flags matter because one unflagged entry is enough for FillParaTabs to write nothing.
TabStops Stops(std::vector<TabStop> stops)
{
    TabStops t;
    t.Clear();
    for (TabStop& s : t.m_stops)
        s.defined = 1;
    // This replaces whole entries, flag included, so the stops passed in must carry their own 1 as
    // the third value.
    for (size_t k = 0; k < stops.size(); ++k)
        t.m_stops[k] = stops[k];
    return t;
}

} // namespace

TEST(DocxPropRecords, RunPropertiesFromACharacterFormat)
{
    using G = GFontStyle;
    // One format and the record expected from it; u and color stay empty where the record must
    // have no such value.
    struct Case {
        const char* name;
        GFontStyle format;
        INT sz;
        bool b, i, strike;
        OptionalInt u;
        INT vertAlign;
        std::optional<std::u16string> color;
    };
    // The size is worked out as tenths of a millimetre × 144 / 254, rounded: 42 gives 23.8 and so
    // 24 half-points, 100 gives 56.7 and so 57. An effect needs its bit both in the effects and in
    // the mask; either alone leaves it off. The colour is written red first, so RGB(0xFF, 0x10,
    // 0x00), held as 0x0010FF, becomes FF1000.
    const Case cases[] = {
        {"12 pt", Format(42, 0, 0), 24, false, false, false, {}, VertBaseline, {}},
        {"unset size", Format(-1, 0, 0), 0, false, false, false, {}, VertBaseline, {}},
        {"bold masked off", Format(42, 0, G::Bold), 24, false, false, false, {}, VertBaseline, {}},
        {"bold value unmasked", Format(42, G::Bold, 0), 24, false, false, false, {}, VertBaseline, {}},
        {"effects", Format(100, G::Bold | G::Italic | G::StrikeOut | G::Underline, 0xFF), 57, true, true, true,
         UnderlineSingle, VertBaseline, {}},
        {"sub wins over super", Format(42, G::Subscript | G::Superscript, 0xFF), 24, false, false, false, {},
         VertSubscript, {}},
        {"super", Format(42, G::Superscript, G::Superscript), 24, false, false, false, {}, VertSuperscript, {}},
        {"red", Format(42, 0, 0, RGB(0xFF, 0x10, 0x00)), 24, false, false, false, {}, VertBaseline, u"FF1000"},
    };
    for (const Case& c : cases) {
        RunPropsRecord r;
        ASSERT_TRUE(FillRunPropsFromFontStyle(&c.format, nullptr, 0, r)) << c.name;
        EXPECT_EQ(r.sz, c.sz) << c.name;
        EXPECT_EQ(r.b, c.b) << c.name;
        EXPECT_EQ(r.i, c.i) << c.name;
        EXPECT_EQ(r.strike, c.strike) << c.name;
        EXPECT_EQ(r.u, c.u) << c.name;
        EXPECT_EQ(r.vertAlign, c.vertAlign) << c.name;
        EXPECT_EQ(r.color, c.color) << c.name;
        EXPECT_EQ(r.highlight, HighlightNone) << c.name;
        ASSERT_TRUE(r.rFonts) << c.name;
        EXPECT_EQ(r.rFonts->ascii, std::u16string(u"Arial")) << c.name;
        // The format has a single face name; it goes to ascii, and eastAsia stays empty.
        EXPECT_FALSE(r.rFonts->eastAsia) << c.name;
    }
    // No format: nothing is touched.
    RunPropsRecord untouched;
    // The 7 is a marker: a fill that reset the record before looking at the format would lose it.
    untouched.sz = 7;
    EXPECT_FALSE(FillRunPropsFromFontStyle(nullptr, nullptr, 0, untouched));
    EXPECT_EQ(untouched.sz, 7);
    EXPECT_FALSE(untouched.rFonts);
}

TEST(DocxPropRecords, TabStopsSkipDefaultStopsAndUnflaggedTables)
{
    struct Case {
        const char* name;
        TabStops table;
        std::vector<wdocx::TabRecord> written; // empty: nothing written
    };
    // Two stops that would be written on their own; clearing the flag of entry 15, far behind
    // them, makes the whole table count as unusable.
    TabStops unflagged = Stops({{0, 100, 1}, {2, 500, 1}});
    unflagged.m_stops[15].defined = 0;
    // Positions become twips by × 1440 / 254: 127 gives 720, and 100 gives 566.9, rounded to 567.
    // Equal spacing of 127 is not enough to count as defaults: 100, 227, 354 are written because
    // they are off the multiples of 127. A lone stop at 127 is written too, though the same stop
    // followed by 254 and 381 is not. Kind 7 comes out as a left tab.
    const Case cases[] = {
        {"defaults every 127", Stops({{0, 127, 1}, {0, 254, 1}, {0, 381, 1}}), {}},
        {"one stop at 127", Stops({{0, 127, 1}}), {{TabLeft, 720, 0}}},
        {"off the default grid", Stops({{0, 100, 1}, {0, 227, 1}, {0, 354, 1}}),
         {{TabLeft, 567, 0}, {TabLeft, 1287, 0}, {TabLeft, 2007, 0}}},
        // The last stop is not compared: a right stop after defaults still counts as defaults.
        {"last stop not examined", Stops({{0, 127, 1}, {0, 254, 1}, {2, 900, 1}}), {}},
        {"kinds", Stops({{1, 254, 1}, {2, 508, 1}, {3, 762, 1}, {7, 1016, 1}}),
         {{TabCenter, 1440, 0}, {TabRight, 2880, 0}, {TabDecimal, 4320, 0}, {TabLeft, 5760, 0}}},
        {"a stop without its flag", unflagged, {}},
        {"no stops", Stops({}), {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TabsRecord> tabs;
        const bool wrote = FillParaTabs(&tabs, c.table);
        EXPECT_EQ(wrote, !c.written.empty()) << c.name;
        if (c.written.empty()) {
            // The pointer itself must stay null, so that a paragraph without stops of its own does
            // not get an empty tabs record.
            EXPECT_FALSE(tabs) << c.name << ": no record is made";
            continue;
        }
        ASSERT_TRUE(tabs) << c.name;
        ASSERT_EQ(tabs->tabs.size(), c.written.size()) << c.name;
        for (size_t k = 0; k < c.written.size(); ++k) {
            EXPECT_EQ(tabs->tabs[k].val, c.written[k].val) << c.name << " " << k;
            EXPECT_EQ(tabs->tabs[k].pos, c.written[k].pos) << c.name << " " << k;
            EXPECT_EQ(tabs->tabs[k].leader, 0) << c.name << " " << k;
        }
    }
    // An existing record gets the stops appended.
    auto tabs = std::make_unique<TabsRecord>();
    tabs->tabs.push_back({TabRight, 9, 0});
    TabsRecord* before = tabs.get();
    ASSERT_TRUE(FillParaTabs(&tabs, Stops({{0, 127, 1}})));
    EXPECT_EQ(tabs.get(), before);
    EXPECT_EQ(tabs->tabs.size(), 2u);
}

TEST(DocxPropRecords, WrapRecordsAndTheirDeepCopies)
{
    // Pairs of placement mode and expected wrap kind; 3 and 4 have kinds of their own, while 1 and
    // 5 both give no wrapping.
    const std::pair<INT, INT> kinds[] = {{3, WrapSquare}, {4, WrapTopAndBottom}, {1, WrapNone}, {5, WrapNone}};
    for (auto [mode, kind] : kinds) {
        WrapRecord w;
        MakeWrapRecord(w, mode);
        EXPECT_EQ(w.kind, kind) << mode;
        EXPECT_EQ(w.attributes[0], 0) << mode;
        EXPECT_FALSE(w.attributes[1]) << mode;
    }

    // The source fills a cell of each sort: a plain attribute, an owned effect extent, and an
    // owned polygon whose second line point has an x but no y. The copy has to keep that missing y
    // missing rather than turn it into 0.
    WrapRecord source;
    source.kind = 2;
    SetOptionalInt(source.attributes[2], 40);
    source.effectExtent = std::make_unique<EffectExtentRecord>();
    source.effectExtent->l = 5;
    source.polygon = std::make_unique<WrapPolygonRecord>();
    source.polygon->edited = 1;
    SetOptionalPair(source.polygon->start, OptionalPair{1, 2});
    source.polygon->lineTo = {{3, 4}, {5, {}}};

    WrapRecord copy;
    // The target starts with a polygon of its own, so the copy must also replace what is already
    // there.
    copy.polygon = std::make_unique<WrapPolygonRecord>();
    CopyOptionalProps(source, copy);
    // The copy owns its own cells: releasing the source leaves it whole.
    ReleaseOptionalProps(source);
    EXPECT_FALSE(source.attributes[2]);
    EXPECT_FALSE(source.effectExtent);
    EXPECT_FALSE(source.polygon);
    EXPECT_EQ(copy.kind, 2);
    EXPECT_EQ(copy.attributes[2], 40);
    ASSERT_TRUE(copy.effectExtent);
    EXPECT_EQ(copy.effectExtent->l, 5);
    ASSERT_TRUE(copy.polygon);
    EXPECT_EQ(copy.polygon->edited, 1);
    EXPECT_EQ(copy.polygon->start.y, 2);
    ASSERT_EQ(copy.polygon->lineTo.size(), 2u);
    EXPECT_EQ(copy.polygon->lineTo[1].x, 5);
    EXPECT_FALSE(copy.polygon->lineTo[1].y);
    // A record without a polygon copies as none.
    CopyOptionalProps(source, copy);
    EXPECT_FALSE(copy.polygon);
}

class DocxPropRecordsDoc : public qvwtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // A skip in the base setup only returns from that function, so it has to be asked for
        // here; otherwise a document would be created without the drawing servers.
        if (IsSkipped())
            return;
        doc = new CWDocument;
        body = doc->GetMainBody();
        ASSERT_EQ(qvo::sty::setup(doc->context), qvo::ok);
        body->InsertText(0, u"Plain text and a note.", nullptr, FALSE);
        doc->LayoutAllBodies();
    }
    void TearDown() override
    {
        // doc is still null when the setup was skipped.
        if (doc)
            doc->OnCloseDocument();
        DrawingTest::TearDown();
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

TEST_F(DocxPropRecordsDoc, RunsAtAPositionTakeTheirStyleNameOrFormatAndNotesAreRaised)
{
    // The text's run takes a format of the table, then a named style.
    const int run = body->FindCharRunAt(2);
    ASSERT_FALSE(doc->fontStyles.empty());
    // With named at 0, style is an index into fontStyles; with named at 1, as set below, it is an
    // index into namedStyles.
    body->charRuns[run].named = 0;
    body->charRuns[run].style = 0;
    RunPropsRecord plain;
    ASSERT_TRUE(FillRunPropsAtPos(nullptr, *body, 2, plain));
    EXPECT_FALSE(plain.rStyle);
    const INT size = doc->fontStyles[0].value.m_nSize;
    // The same conversion as for a format passed directly: a negative, unset size gives 0, and 42
    // gives 24.
    EXPECT_EQ(plain.sz, size < 0 ? 0 : INT(double(size) * 2 * 72 / 254 + 0.5));
    EXPECT_EQ(plain.vertAlign, VertBaseline);

    // A run of a named style gives the style's name alone, through the writer's names.
    ASSERT_GT(doc->namedStyles.size(), 1u);
    const std::u16string name(doc->namedStyles[1].Name());
    ASSERT_FALSE(name.empty());
    body->charRuns[run].named = 1;
    body->charRuns[run].style = 1;
    const StyleNameMap names{{name, u"Written"}};
    // Without a map the style's own name is written; with one, the name it maps to. Both passes
    // expect no size and no fonts, because the style name stands in for the direct formatting.
    for (const auto& [map, expected] : {std::pair{static_cast<const StyleNameMap*>(nullptr), name},
                                        std::pair{&names, std::u16string(u"Written")}}) {
        RunPropsRecord styled;
        ASSERT_TRUE(FillRunPropsAtPos(map, *body, 2, styled));
        EXPECT_EQ(styled.rStyle, expected);
        EXPECT_FALSE(styled.sz);
        EXPECT_FALSE(styled.rFonts);
    }
    // The run goes back to format 0, which gave the baseline above, so the superscript expected
    // below comes from the note.
    body->charRuns[run].named = 0;
    body->charRuns[run].style = 0;

    // A footnote reference is raised.
    const int at = 16;
    body->InsertField(new GFootNote(body, at), TRUE);
    ASSERT_NE(body->GetFieldAt(at), nullptr);
    RunPropsRecord note;
    ASSERT_TRUE(FillRunPropsAtPos(nullptr, *body, at, note));
    EXPECT_EQ(note.vertAlign, VertSuperscript);
}

TEST_F(DocxPropRecordsDoc, InlineObjectTextsByKind)
{
    GCaption caption(0, nullptr, body);
    caption.m_strText = u"Figure";
    // The caption gives its text on one call and its number on the next. Which comes first is left
    // open: the test asks only that the first two calls differ, the third repeats the first, and
    // the pair is "Figure" and "7" in either order.
    caption.m_nNumber = 7;
    // The caption's text and its number by turns.
    TextRecord first, second, third;
    GetInlineFieldText(caption, first);
    GetInlineFieldText(caption, second);
    GetInlineFieldText(caption, third);
    EXPECT_NE(first.text, second.text);
    EXPECT_EQ(first.text, third.text);
    const std::vector<std::u16string> both{first.text, second.text};
    EXPECT_TRUE((both == std::vector<std::u16string>{u"Figure", u"7"} ||
                 both == std::vector<std::u16string>{u"7", u"Figure"}));

    GFieldIndexEntry entry(0, body, u" padded entry");
    TextRecord entryText;
    GetInlineFieldText(entry, entryText);
    EXPECT_EQ(entryText.text, u" padded entry");
    EXPECT_EQ(entryText.preserveSpaces, 1);

    GFieldIndexEntry trimmed(0, body, u"inner blanks only");
    TextRecord trimmedText;
    // Set to 0 beforehand so that the check shows blanks inside the text do not turn the flag on,
    // whereas the leading blank above does.
    trimmedText.preserveSpaces = 0;
    GetInlineFieldText(trimmed, trimmedText);
    EXPECT_EQ(trimmedText.preserveSpaces, 0);
}

TEST_F(DocxPropRecordsDoc, DrawingsAreInLineOrAnchoredWithTheirExtentAndPlace)
{
    struct Case {
        INT mode;
        bool inLine;
        INT wrap;
    };
    // The wrap value of the in-line case is not compared, since that case leaves the loop early.
    const Case cases[] = {{CWPlaceHolder::InLine, true, 0},
                          {CWPlaceHolder::FloatingWrapped, false, WrapSquare},
                          {CWPlaceHolder::FloatingFree, false, WrapTopAndBottom},
                          {CWPlaceHolder::Floating, false, WrapNone}};
    for (const Case& c : cases) {
        // The rectangle is 400 - 100 = 300 wide and 350 - 200 = 150 high, the extent expected of
        // the in-line form.
        qvo::TPtr<qvo::I_the_object> shape =
            qvo::zoo::create_autoshape(doc->context, qvo::DRect{100, 200, 400, 350}, 1, {});
        ASSERT_TRUE(shape);
        // The drawings go into the same body at position 3, one per pass, so earlier ones are
        // still present in later passes.
        GFieldAnchor* anchor = wdraw::InsertDrawingObject(*body, 3, qvo::query<qvo::I_entity>(shape), c.mode);
        ASSERT_TRUE(anchor);
        CWPlaceHolder* holder = anchor->impl->holder;
        ASSERT_NE(holder, nullptr);
        const RECT b = holder->GetBounds();
        DrawingRecord r;
        ASSERT_TRUE(FillDrawingPlacement(*holder, r, holder->GetContext())) << c.mode;
        // Exactly one of the two forms is filled: in-line drawings have an extent but no position,
        // the floating ones have both.
        if (c.inLine) {
            ASSERT_TRUE(r.inlineForm);
            EXPECT_FALSE(r.anchorForm);
            EXPECT_EQ(r.inlineForm->cx, 300);
            EXPECT_EQ(r.inlineForm->cy, 150);
            EXPECT_TRUE(r.inlineForm->graphic);
            EXPECT_EQ(r.inlineForm->distT, 0);
            continue;
        }
        ASSERT_TRUE(r.anchorForm) << c.mode;
        EXPECT_FALSE(r.inlineForm);
        const AnchorRecord& a = *r.anchorForm;
        EXPECT_EQ(a.cx, b.right - b.left) << c.mode;
        EXPECT_EQ(a.cy, b.bottom - b.top) << c.mode;
        EXPECT_EQ(a.positionH.offset, b.left) << c.mode;
        EXPECT_EQ(a.positionV.offset, b.top) << c.mode;
        EXPECT_EQ(a.wrap.kind, c.wrap) << c.mode;
        // The expected height is read from the shape, not written as a number, because the order
        // depends on what the document already holds.
        EXPECT_EQ(a.relativeHeight, qvo::query<qvo::I_base_object>(shape)->get_z_order(holder->GetContext()));
        EXPECT_EQ(a.layoutInCell, 1);
        EXPECT_EQ(a.allowOverlap, 1);
        EXPECT_EQ(a.behindDoc, 0);
        EXPECT_TRUE(a.graphic);
    }
}
