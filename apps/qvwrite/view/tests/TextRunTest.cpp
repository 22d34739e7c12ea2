// One text run drawn at the DC's current position: the advances given, raised text, and the
// position the next run starts from.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"
#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/application/tests/WhitePage.h"
#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/document/Section.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <memory>

namespace {

class TextRun : public qvwtest::LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        if (IsSkipped())
            return;
        page = std::make_unique<qvwtest::WhitePage>(kWidth, kHeight);
        dc = page->dc;
    }
    void TearDown() override
    {
        page.reset();
        LayoutTest::TearDown();
    }
    void Clear() { page->Clear(); }
    // The topmost row that holds ink (kHeight when none).
    int TopInk() const
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF)
                    return y;
        return kHeight;
    }

    static constexpr int kWidth = 300, kHeight = 120;
    std::unique_ptr<qvwtest::WhitePage> page;
    HDC dc = nullptr;
};

} // namespace

TEST_F(TextRun, ARunTakesItsAdvancesAndRaisedTextStandsHigher)
{
    if (IsSkipped())
        GTEST_SKIP();
    Put(u"abc");
    GFontStyle format(body->ResolveFontStyle(body->charRuns[0].style, body->charRuns[0].named));
    const INT widths[3] = {200, 250, 300}; // tenths
    SetTextAlign(dc, TA_BASELINE);
    MoveToEx(dc, 10, 80, nullptr);
    CWView::DrawTextRun(0, 3, nullptr, dc, CTextBody::MainText, body, format, 0, widths);
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    EXPECT_EQ(at.x, 10 + 20 + 25 + 30) << "the next run starts after the advances";
    EXPECT_EQ(at.y, 80);
    const int plain = TopInk();
    ASSERT_LT(plain, kHeight) << "the run reached the DC";

    // Nothing for an empty run or without a body; the position stays.
    Clear();
    CWView::DrawTextRun(2, 2, nullptr, dc, CTextBody::MainText, body, format, 0, widths);
    CWView::DrawTextRun(0, 3, nullptr, dc, CTextBody::MainText, nullptr, format, 0, widths);
    GetCurrentPositionEx(dc, &at);
    EXPECT_EQ(at.x, 85);
    EXPECT_EQ(TopInk(), kHeight);

    // Raised text stands above the baseline and the run still ends on it.
    format.m_wEffects |= GFontStyle::Superscript;
    format.m_nBaselineOffset = -20;
    MoveToEx(dc, 10, 80, nullptr);
    CWView::DrawTextRun(0, 3, nullptr, dc, CTextBody::MainText, body, format, 0, widths);
    GetCurrentPositionEx(dc, &at);
    EXPECT_EQ(at.y, 80);
    EXPECT_LT(TopInk(), plain);
}

// A run that ends where a line broke at an automatic hyphenation point shows the next character
// and a hyphen after its own; without the point, or before a line that does not start there,
// the run ends with its own characters.
TEST_F(TextRun, ALineBrokenAtAnAutomaticHyphenationPointEndsWithAHyphen)
{
    if (IsSkipped())
        GTEST_SKIP();
    Put(u"abcdef", 260);
    body->hyphenFlags[2] = 2;
    body->ReformatAll();
    ASSERT_GE(body->lines.GetCount(), 3);
    ASSERT_EQ(body->lines[1].start, 3) << Lines();
    GFontStyle format(body->ResolveFontStyle(body->charRuns[0].style, body->charRuns[0].named));
    const INT widths[3] = {200, 250, 300}; // tenths
    SetTextAlign(dc, TA_BASELINE);
    // Ink right of x: "c" drawn at 55 ends by 105, "d" at 85 by 135; past that only the hyphen.
    const auto inkRightOf = [&](int x0) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = x0; x < kWidth; ++x)
                if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF)
                    return true;
        return false;
    };
    struct Case {
        BYTE flag;
        int to;
        bool hyphen;
    } cases[] = {{2, 3, true}, {1, 3, false}, {0, 3, false}};
    for (const Case& c : cases) {
        body->hyphenFlags[2] = c.flag;
        Clear();
        MoveToEx(dc, 10, 80, nullptr);
        CWView::DrawTextRun(0, c.to, nullptr, dc, CTextBody::MainText, body, format, 0, widths);
        POINT at{};
        GetCurrentPositionEx(dc, &at);
        EXPECT_EQ(inkRightOf(140), c.hyphen) << int(c.flag);
        EXPECT_EQ(at.x > 85, c.hyphen) << int(c.flag) << " the next run starts after what was drawn";
    }
    // A run ending inside the line: no hyphen, though the point is set.
    body->hyphenFlags[1] = 2;
    Clear();
    MoveToEx(dc, 10, 80, nullptr);
    CWView::DrawTextRun(0, 2, nullptr, dc, CTextBody::MainText, body, format, 0, widths);
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    EXPECT_EQ(at.x, 55);
    EXPECT_FALSE(inkRightOf(140));
}


namespace {

class ScreenTextRun : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
    }
    void TearDown() override
    {
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
};

} // namespace

// On the screen a header run of a page whose section shows no headers draws nothing and moves
// on; with headers on it shows.
TEST_F(ScreenTextRun, AHeaderRunOfASectionWithoutHeadersOnlyMovesOn)
{
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"abc", nullptr, FALSE);
    GFontStyle format(body->ResolveFontStyle(body->charRuns[0].style, body->charRuns[0].named));
    const INT widths[3] = {200, 250, 300}; // tenths
    qvwtest::WhitePage page(300, 120);
    HDC dc = page.dc;
    SetTextAlign(dc, TA_BASELINE);
    auto inked = [&] {
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 300; ++x)
                if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF)
                    return true;
        return false;
    };
    PageFormat& section = doc->GetSectionPageFormat(0, TRUE);
    for (const bool headers : {false, true}) {
        // Decided, with the header switch as asked.
        section.w[9] = (section.w[9] & ~7) | (headers ? 2 : 0);
        page.Clear();
        MoveToEx(dc, 10, 80, nullptr);
        CWView::DrawTextRun(0, 3, view, dc, CTextBody::Header, body, format, 0, widths);
        POINT at{};
        GetCurrentPositionEx(dc, &at);
        EXPECT_EQ(at.x, 85) << headers;
        EXPECT_EQ(inked(), headers);
    }
}
