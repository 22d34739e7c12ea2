#include "RecordingServer.h"

#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartFonts.h"
#include "servers/qvchart/model/ChartTextObject.h"

#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

using namespace qvchart;
using qvchart_test::AttributeOf;
using qvchart_test::RecordingServer;

namespace {

// A fixed measurer: each character is 10 × size twips wide and the line 20 × size high.
struct FixedMeasurer {
    FixedMeasurer()
    {
        SetTextMeasurerForTesting([this](std::u16string_view text, const char16_t*, int size, double) {
            ++calls;
            return SIZE{LONG(10 * size * text.size()), LONG(20 * size)};
        });
    }
    ~FixedMeasurer() { SetTextMeasurerForTesting(nullptr); }
    int calls = 0;
};

TEST(ChartFonts, FitFontSizeCases)
{
    FixedMeasurer m;
    struct Case {
        float width, height;
        const char16_t* text;
        double angle;
        int start, expected;
    };
    const Case cases[] = {
        {100, 20, u"abcdefghij", 0, 30, 20},    // 10 chars: width 100 × size ≤ 2000, height 20 × size ≤ 400
        {100, 20, u"abcdefghij", 0, 12, 12},    // fits at the start size
        {100, 20, nullptr, 0, 30, 20},          // "Aq": height limits at 20
        {1, 1, u"far too wide for any size", 0, 10, 0},
        {20, 100, u"abcdefghij", 90.0, 30, 20}, // swapped: height 20 × size against the width
        {20, 100, u"abcdefghij", 89.0, 30, 4},  // not swapped
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitFontSize(0, 0, c.width, c.height, c.text, c.angle, c.start), c.expected)
            << (c.text ? "text" : "null") << " " << c.width << "x" << c.height << " " << c.angle;
    const int before = m.calls;
    EXPECT_EQ(FitFontSize(0, 0, 0.9f, 50, u"x", 0, 17), 17);
    EXPECT_EQ(m.calls, before);
}

// A text is fitted in the face it is drawn in (Arial without one): a file's chart text in a
// narrower face was shrunk to the size Arial fits.
TEST(ChartFonts, FitFontSizeMeasuresInTheTextsFace)
{
    SetTextMeasurerForTesting([](std::u16string_view text, const char16_t* face, int size, double) {
        const LONG per = face && std::u16string_view(face) == u"Narrow" ? 5 : 10;
        return SIZE{LONG(per * size * text.size()), LONG(20 * size)};
    });
    EXPECT_EQ(FitFontSize(0, 0, 100, 100, u"abcdefghij", 0, 40), 20);
    EXPECT_EQ(FitFontSize(0, 0, 100, 100, u"abcdefghij", 0, 40, u"Arial"), 20);
    EXPECT_EQ(FitFontSize(0, 0, 100, 100, u"abcdefghij", 0, 40, u"Narrow"), 40);
    SetTextMeasurerForTesting(nullptr);
}

TEST(ChartFonts, FontHeightFollowsTheScreenResolution)
{
    HFONT font = CreateChartFont(10, u"Arial", 45.7, nullptr);
    ASSERT_TRUE(font);
    LOGFONTW lf{};
    ASSERT_GT(GetObjectW(font, sizeof lf, &lf), 0);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (dpi == 96) {
        EXPECT_EQ(lf.lfHeight, -260);
    }
    EXPECT_EQ(lf.lfEscapement, 457);
    EXPECT_EQ(lf.lfCharSet, 1);
    DeleteObject(font);
    EXPECT_EQ(PersistentFaceName(u"Arial"), PersistentFaceName(std::u16string(u"Arial")));
}

// Texts are measured on a twips-mapped screen: a 10-point line of Arial is about 11.5 points
// (230 twips) high whatever the screen's resolution; the font was made 4/3 too large there.
TEST(ChartFonts, TextsMeasureInTwipsOfTheirPointSize)
{
    SetTextMeasurerForTesting(nullptr);
    const SIZE ten = MeasureText(u"Aq", u"Arial", 10);
    EXPECT_GT(ten.cy, 200);
    EXPECT_LT(ten.cy, 260);
    const SIZE twenty = MeasureText(u"Aq", u"Arial", 20);
    EXPECT_NEAR(twenty.cy, 2 * ten.cy, 20);
}

class TextObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        server = std::make_unique<RecordingServer>();
        ASSERT_EQ(chart.TakeClassObjects(), S_OK);
    }
    void TearDown() override
    {
        server.reset();
        CoUninitialize();
    }
    FixedMeasurer measurer;
    CChartCore chart;
    std::unique_ptr<RecordingServer> server;
};

TEST_F(TextObject, TitleRebuildsAShapeWithTitleDefaultsAndItsText)
{
    CChartTitle title(&chart);
    title.SetAutoSize(false);
    chart.SetElementBox(title, 10, 20, 110, 40);
    title.SetTitleText(u"Sales");
    title.Rebuild();
    IAttributeSet* set = title.Attributes();
    ASSERT_TRUE(set);
    EXPECT_EQ(AttributeOf(set, kAttrHorizontalAlign), 1);
    EXPECT_EQ(AttributeOf(set, kAttrVerticalAlign), 1);
    EXPECT_EQ(AttributeOf(set, kAttrFilled), 0);
    EXPECT_EQ(AttributeOf(set, kAttrLargestFontSize), 10);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(AttributeOf(set, kAttrText))), u"Sales");
    EXPECT_EQ(server->Lines("put_ShapeType"), std::vector<std::string>{"shape#1.put_ShapeType 1"});
    // A new text replaces the old one in the drawing's set at once.
    title.SetTitleText(u"Costs");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(AttributeOf(set, kAttrText))), u"Costs");
    title.SetTitleText(nullptr);
    EXPECT_EQ(AttributeOf(set, kAttrText), 0);
}

TEST_F(TextObject, ATextThatFitsNowhereIsNotDrawnAndKeepsItsDesignSize)
{
    CChartTextObject text(&chart);
    chart.SetElementBox(text, 0, 0, 5, 5);
    text.SetTitleText(u"much too long");
    text.Rebuild();
    server->ClearLog();
    text.Draw(nullptr);
    EXPECT_TRUE(server->Lines(".Draw").empty());
    EXPECT_EQ(AttributeOf(text.Attributes(), kAttrFontSize), 10);
    chart.SetElementBox(text, 0, 0, 200, 50);
    text.Draw(nullptr);
    EXPECT_EQ(server->Lines(".Draw").size(), 1u);
}

TEST_F(TextObject, AutoSizeFitsTheFontToTheBoxAndAnAngleOf90Swaps)
{
    CChartTextObject text(&chart);
    chart.SetElementBox(text, 0, 0, 30, 200);
    text.SetTitleText(u"abc");
    text.Rebuild();
    EXPECT_EQ(AttributeOf(text.Attributes(), kAttrFontSize), 10);
    text.Attributes()->SetAttribute(kAttrLargestFontSize, 40);
    text.MoveBy(0, 0, 0, 0);
    EXPECT_EQ(AttributeOf(text.Attributes(), kAttrFontSize), 20); // 30 chars × size ≤ 600
    text.Attributes()->SetAttribute(kAttrTextAngle, 5898240);     // 90 degrees
    text.MoveBy(0, 0, 0, 0);
    EXPECT_EQ(AttributeOf(text.Attributes(), kAttrFontSize), 30); // 20 × size ≤ 600
}

// A fit inset keeps points clear at both sides of a fitted text (labels side by side stay apart
// as words); the box itself keeps its size, and a box too narrow for the inset ignores it.
TEST_F(TextObject, AFitInsetNarrowsOnlyTheRoomTheTextIsFittedTo)
{
    struct Case {
        float width, inset;
        LONG size;
    } const cases[] = {
        {30, 0, 20}, // 30 × size ≤ 600
        {30, 2, 17}, // 30 × size ≤ 520
        {6, 2, 4},   // narrower than four insets: 30 × size ≤ 120
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width + 1000 * c.inset);
        CChartTextObject text(&chart);
        chart.SetElementBox(text, 0, 0, c.width, 200);
        text.SetTitleText(u"abc");
        text.SetFitInset(c.inset);
        text.Rebuild();
        text.Attributes()->SetAttribute(kAttrLargestFontSize, 40);
        text.MoveBy(0, 0, 0, 0);
        EXPECT_EQ(AttributeOf(text.Attributes(), kAttrFontSize), c.size);
        EXPECT_EQ(text.right - text.left, c.width);
    }
}

} // namespace
