#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

class PageDrawing : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Draws page 0 at 96 dpi into a white bitmap; counts pixels of a colour in a box (pixels).
    struct Page {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ old = nullptr;
        ~Page()
        {
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
        int Count(COLORREF colour, int left, int top, int right, int bottom) const
        {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    n += GetPixel(dc, x, y) == colour;
            return n;
        }
        // The longest run of inked pixels in row y, with where it starts.
        std::pair<int, int> LongestRun(int y) const
        {
            std::pair<int, int> best{0, 0};
            int run = 0;
            for (int x = 0; x <= 794; ++x) {
                if (x < 794 && GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                    ++run;
                    continue;
                }
                if (run > best.first)
                    best = {run, x - run};
                run = 0;
            }
            return best;
        }
    };
    void Draw(Page& p)
    {
        p.dc = CreateCompatibleDC(nullptr);
        p.bitmap = CreateCompatibleBitmap(GetDC(nullptr), 794, 1123);
        p.old = SelectObject(p.dc, p.bitmap);
        RECT all{0, 0, 794, 1123};
        FillRect(p.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        doc->LayoutAllBodies();
        doc->DrawPage(p.dc, 0);
        SetMapMode(p.dc, MM_TEXT);
        SetWindowOrgEx(p.dc, 0, 0, nullptr);
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(PageDrawing, ShadingBordersTintAndText)
{
    body->InsertText(0, u"Shaded and bordered paragraph\rTinted paragraph\rPlain justified text that runs over "
                        u"more than one line so that its first line is spread to the full width of the column.",
                     nullptr, FALSE);
    const INT red[4] = {RGB(255, 0, 0), RGB(0, 0, 0), 100, 0};
    body->SetParaShading(0, 5, red, FALSE);
    body->SetUniformBorder(0, 15, RGB(0, 0, 255), 0, 2, 5);
    const INT tint[4] = {RGB(0, 128, 0), RGB(0, 0, 0), 50, 0};
    const int second = int(body->GetText().find(u"Tinted"));
    body->SetParaShading(second, second + 3, tint, FALSE);
    const int third = int(body->GetText().find(u"Plain"));
    body->SetParaAlignment(third, third + 3, 4);
    // An underlined word whose colour changes in the middle.
    body->SetFontEffects(third, third + 5, GFontStyle::Underline);
    GFontStyle blue;
    blue.SetColor(RGB(0, 0, 200));
    body->ApplyFontStyle(third + 2, third + 5, blue);
    Page page;
    Draw(page);
    // The text area starts at the margins (25.4 mm, 96 px per inch).
    EXPECT_GT(page.Count(RGB(255, 0, 0), 96, 96, 700, 140), 1000);
    EXPECT_GT(page.Count(RGB(0, 0, 255), 80, 80, 720, 160), 100);
    EXPECT_GT(page.Count(RGB(127, 191, 127), 96, 100, 700, 200), 500);
    EXPECT_GT(page.Count(RGB(0, 0, 0), 96, 96, 700, 300), 100);
    if (const char* out = std::getenv("QVW_PAGE_PNG"))
        GdiSaveDCPng(page.dc, out);
}

TEST_F(PageDrawing, BorderSidesTakeTheirLineStyle)
{
    // Blue pixels of a one-line paragraph's border for each style: solid thin and thick,
    // dashed, and no line.
    auto bluePixels = [&](int style) {
        body->Reset();
        body->InsertText(0, u"Bordered", nullptr, FALSE);
        body->SetUniformBorder(0, 15, RGB(0, 0, 255), 0, style, 3);
        Page page;
        Draw(page);
        return page.Count(RGB(0, 0, 255), 60, 60, 740, 180);
    };
    const int solid = bluePixels(0), thick = bluePixels(3), dashed = bluePixels(6), none = bluePixels(9);
    EXPECT_EQ(none, 0);
    EXPECT_GT(dashed, 0);
    EXPECT_LT(dashed, solid);
    EXPECT_LT(solid, thick);
}

TEST_F(PageDrawing, TabLeadersFollowTheTabsUnderline)
{
    // Inked pixels in the gap of the tab after "a" for each leader kind.
    auto gapPixels = [&](bool underline, signed char kind) {
        body->Reset();
        body->InsertText(0, u"a\tb", nullptr, FALSE);
        // One stop, far from "a": the gap is wide.
        GParaStyle format = body->GetParaFormatAt(0);
        format.m_tabs.Clear();
        format.m_tabs.FindOrAdd(TabStop{0, 700, 1});
        body->SetParaFormat(0, 0, format);
        if (underline) {
            GFontStyle leader;
            leader.SetEffect(GFontStyle::Underline, 1);
            leader.m_nUnderlineKind = kind;
            body->ApplyFontStyle(1, 2, leader);
        }
        Page page;
        Draw(page);
        const int all = (300 - 110) * (130 - 96);
        return all - page.Count(RGB(255, 255, 255), 110, 96, 300, 130);
    };
    const int none = gapPixels(false, 0), line = gapPixels(true, 0), dots = gapPixels(true, 2),
              heavy = gapPixels(true, 4);
    EXPECT_EQ(none, 0);
    EXPECT_GT(dots, 0);
    EXPECT_LT(dots, line);
    EXPECT_LT(line, heavy);
}

// The stop a tab reaches fills the gap with its leader, whatever the tab's own underline.
TEST_F(PageDrawing, TabStopLeadersFillTheGap)
{
    auto gapPixels = [&](BYTE leader) {
        body->Reset();
        body->InsertText(0, u"a\tb", nullptr, FALSE);
        GParaStyle format = body->GetParaFormatAt(0);
        format.m_tabs.Clear();
        format.m_tabs.FindOrAdd(TabStop{0, 500, 1, leader});
        body->SetParaFormat(0, 0, format);
        Page page;
        Draw(page);
        const int all = (260 - 110) * (130 - 96);
        return all - page.Count(RGB(255, 255, 255), 110, 96, 260, 130);
    };
    const int none = gapPixels(0), dots = gapPixels(1), hyphens = gapPixels(2), line = gapPixels(3),
              heavy = gapPixels(4), middle = gapPixels(5);
    EXPECT_EQ(none, 0);
    EXPECT_GT(dots, 0);
    EXPECT_GT(middle, 0);
    EXPECT_GT(hyphens, dots);
    EXPECT_GT(line, 0);
    EXPECT_LT(line, heavy);
}

// A dot leader ends within a mark of the text after it wherever the stop stands: its marks
// were drawn at the string's own advances, not at the grid's, and fell short of the text by
// two or three marks (a table of contents' dots stood apart from their page numbers).
TEST_F(PageDrawing, TabLeadersEndWithinAMarkOfTheText)
{
    int widest = 0;
    for (SHORT stop = 500; stop < 540; stop += 3) {
        body->Reset();
        body->InsertText(0, u"a\tb", nullptr, FALSE);
        GParaStyle format = body->GetParaFormatAt(0);
        format.m_tabs.Clear();
        format.m_tabs.FindOrAdd(TabStop{0, stop, 1, 1});
        body->SetParaFormat(0, 0, format);
        Page page;
        Draw(page);
        // Inked columns of the line; the last run of them is "b", the one before the last mark.
        std::vector<bool> inked(794, false);
        for (int x = 110; x < 794; ++x)
            inked[size_t(x)] = page.Count(RGB(255, 255, 255), x, 96, x + 1, 130) < 130 - 96;
        int b = 793;
        while (b > 110 && !inked[size_t(b)])
            --b;
        while (b > 110 && inked[size_t(b - 1)])
            --b;
        int mark = b - 1;
        while (mark > 110 && !inked[size_t(mark)])
            --mark;
        ASSERT_GT(mark, 110) << stop;
        widest = std::max(widest, b - mark);
    }
    // At most the grid's one mark (4 pixels at 96 dpi) and the side bearings of the mark and
    // the letter (3 pixels); they stood 9 to 11 pixels apart.
    EXPECT_LE(widest, 7);
}

TEST_F(PageDrawing, TheSecondColumnIsDrawnInItsOwnPlace)
{
    std::u16string words;
    for (int i = 0; i < 300; ++i)
        words += u"word ";
    body->InsertText(0, words, nullptr, FALSE);
    const INT pairs[12] = {750, 92, 750, 0};
    body->FormatColumns(2, 0, body->GetTextLength() - 3, pairs, TRUE, FALSE);
    Page page;
    Draw(page);
    // Text area 96..698 px; the second column starts (750 + 92) / 254 inch right of it.
    EXPECT_GT(page.Count(RGB(0, 0, 0), 420, 96, 698, 300), 200);
    EXPECT_EQ(page.Count(RGB(0, 0, 0), 384, 96, 412, 300), 0);
}

TEST_F(PageDrawing, SelectionTintsTheSelectedPartOfEachLine)
{
    body->InsertText(0, u"Selected words\rNext line", nullptr, FALSE);
    // Tinted pixels (blue over white) in a box after the selection [start, end) is drawn.
    auto tinted = [&](int start, int end, int left, int top, int right, int bottom) {
        Page page;
        Draw(page);
        PageFormat& f = doc->GetSection(0).Effective();
        SetMapMode(page.dc, MM_LOMETRIC);
        SetWindowOrgEx(page.dc, -f.LeftMargin(), f.TopMargin(), nullptr);
        body->DrawSelection(page.dc, 0, body->lines.GetCount() - 1, start, end, 0, 0);
        SetMapMode(page.dc, MM_TEXT);
        SetWindowOrgEx(page.dc, 0, 0, nullptr);
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const COLORREF c = GetPixel(page.dc, x, y);
                n += GetBValue(c) > GetRValue(c) + 40;
            }
        return n;
    };
    doc->activeBody = body;
    // "Selected" only: the first line's start is tinted, its end and the next line are not.
    EXPECT_GT(tinted(0, 8, 96, 96, 110, 112), 150);
    EXPECT_EQ(tinted(0, 8, 160, 96, 300, 112), 0);
    EXPECT_EQ(tinted(0, 8, 96, 116, 300, 130), 0);
    // A selection that ends where the next line starts leaves that line alone.
    EXPECT_EQ(tinted(0, 15, 96, 116, 300, 130), 0);
    // Only the active body shows its selection.
    doc->activeBody = nullptr;
    EXPECT_EQ(tinted(0, 8, 96, 96, 300, 130), 0);
}

TEST_F(PageDrawing, EachLineDrawsFromItsOwnPlaceAndTheFramesOriginComesBack)
{
    body->InsertText(0, u"First\rSecond line", nullptr, FALSE);
    doc->activeBody = body;
    Page page;
    Draw(page);
    PageFormat& f = doc->GetSection(0).Effective();
    SetMapMode(page.dc, MM_LOMETRIC);
    SetWindowOrgEx(page.dc, -f.LeftMargin(), f.TopMargin(), nullptr);
    // The second line alone, its text and then its selection.
    body->DrawLines(2, 1, page.dc, nullptr, 0, 0);
    POINT after{};
    GetWindowOrgEx(page.dc, &after);
    EXPECT_EQ(after.x, -f.LeftMargin());
    EXPECT_EQ(after.y, f.TopMargin());
    body->DrawSelection(page.dc, 0, body->lines.GetCount() - 1, 6, 12, 0, 0);
    GetWindowOrgEx(page.dc, &after);
    EXPECT_EQ(after.x, -f.LeftMargin());
    EXPECT_EQ(after.y, f.TopMargin());
    SetMapMode(page.dc, MM_TEXT);
    SetWindowOrgEx(page.dc, 0, 0, nullptr);
    // The second line's band (below the first) holds its text under the tint; the first's none.
    const int top = 96 + body->lines[1].top * 96 / 254;
    const int bottom = 96 + body->lines[2].top * 96 / 254;
    int tint = 0, firstLine = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 96; x < 300; ++x) {
            const COLORREF c = GetPixel(page.dc, x, y);
            tint += GetBValue(c) > GetRValue(c) + 40;
        }
    for (int y = 96; y < top - 1; ++y)
        for (int x = 96; x < 300; ++x) {
            const COLORREF c = GetPixel(page.dc, x, y);
            firstLine += GetBValue(c) > GetRValue(c) + 40;
        }
    EXPECT_GT(tint, 150);
    EXPECT_EQ(firstLine, 0);
}

TEST_F(PageDrawing, ARuleStandsAboveThePagesNotesOnly)
{
    // Rows of the page holding a run of ink as long as the rule over the notes (two inches).
    auto ruleRows = [&](bool withNote) {
        body->Reset();
        body->InsertText(0, u"Body text with a reference", nullptr, FALSE);
        if (withNote) {
            auto* note = new GFootNote(body, 4, 0);
            body->InsertField(note, FALSE);
            note->GetNoteBody()->InsertText(1, u"Note text", nullptr, FALSE);
        }
        Page page;
        Draw(page);
        const double rule = GFootNote::SeparatorLength(doc->GetSection(0).Effective().PrintableWidth()) * 96.0 / 254;
        EXPECT_NEAR(rule, 192, 1); // two inches at 96 dpi
        const double margin = doc->GetSection(0).Effective().LeftMargin() * 96.0 / 254;
        std::vector<int> rows;
        for (int y = 0; y < 1123; ++y)
            if (const auto [length, start] = page.LongestRun(y); length > rule / 2) {
                EXPECT_NEAR(length, rule, 2) << y;
                EXPECT_NEAR(start, margin, 2) << y;
                rows.push_back(y);
            }
        // The note's text follows just below the rule.
        if (!rows.empty()) {
            EXPECT_GT(page.Count(RGB(0, 0, 0), 0, rows.back() + 1, 794, rows.back() + 40), 20);
        }
        return rows;
    };
    EXPECT_TRUE(ruleRows(false).empty());
    const std::vector<int> rows = ruleRows(true);
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.size(), 2u) << "half a point thick";
    EXPECT_GT(rows.front(), 1123 / 2) << "at the foot of the page";
}

TEST_F(PageDrawing, ATextFramesBordersAndShadingStandAroundItsTextOnThePage)
{
    body->InsertText(0, u"Main text", nullptr, FALSE);
    CFrame* frame = doc->InsertTextFrame(body, 0, 500, 800, 1500, 1500);
    doc->LockLayout(1);
    CTextBody* inner = frame->contentBody;
    inner->InsertText(0, u"Framed text\rsecond", nullptr, FALSE);
    const INT red[4] = {RGB(255, 0, 0), RGB(0, 0, 0), 100, 0};
    inner->SetParaShading(0, 18, red, FALSE);
    inner->SetUniformBorder(0, 15, RGB(0, 0, 255), 0, 2, 18);
    Page page;
    Draw(page);
    RECT r{};
    frame->GetPageRect(0, r, FALSE);
    auto px = [](INT tenths) { return int(tenths * 96 / 254); };
    const int left = px(r.left) - 8, right = px(r.right) + 8, top = px(r.top) - 8, bottom = px(r.top) + 80;
    // One box round both paragraphs, the shading inside it, nothing of either elsewhere.
    const int blue = page.Count(RGB(0, 0, 255), left, top, right, bottom);
    EXPECT_GT(blue, 2 * (right - left));
    EXPECT_EQ(page.Count(RGB(0, 0, 255), 0, 0, 794, 1123), blue);
    const int shaded = page.Count(RGB(255, 0, 0), left, top, right, bottom);
    EXPECT_GT(shaded, 5 * (right - left));
    EXPECT_EQ(page.Count(RGB(255, 0, 0), 0, 0, 794, 1123), shaded);
}
