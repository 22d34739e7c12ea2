// Print Preview on a display, as a user meets it: File › Print › Print Preview on a two-page
// document shows the first page as a white sheet with its text and its coloured word where the
// editing view has it, Next Page the second page, Close the editing view again; the screen's
// spelling marks stay off the previewed page.
#include "apps/qvwrite/application/tests/DisplayDesk.h"

#include <climits>
#include <unistd.h>

using namespace qvdesk;

namespace {

struct Box {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    void add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

bool Crimson(const Shot& s, int x, int y)
{
    const size_t at = (size_t(y) * size_t(s.width) + size_t(x)) * 3;
    const int r = (unsigned char)s.rgb[at], g = (unsigned char)s.rgb[at + 1], b = (unsigned char)s.rgb[at + 2];
    return r > 170 && g < 90 && b < 90;
}

bool White(const Shot& s, int x, int y)
{
    const size_t at = (size_t(y) * size_t(s.width) + size_t(x)) * 3;
    return (unsigned char)s.rgb[at] > 245 && (unsigned char)s.rgb[at + 1] > 245 && (unsigned char)s.rgb[at + 2] > 245;
}

// The pixels of the shot inside `in` that `test` picks, as their bounding box.
template <class Test>
Box BoxOf(const Shot& s, const Box& in, Test test)
{
    Box box;
    for (int y = std::max(in.top, 0); !s.empty() && y <= std::min(in.bottom, s.height - 1); ++y)
        for (int x = std::max(in.left, 0); x <= std::min(in.right, s.width - 1); ++x)
            if (test(s, x, y))
                box.add(x, y);
    return box;
}

// The preview's sheet: the widest run of white across the middle row, grown up and down while
// its middle column stays white.
Box SheetOf(const Shot& s)
{
    Box sheet;
    if (s.empty())
        return sheet;
    const int y = s.height / 2;
    int best = 0;
    for (int x = 0; x < s.width;) {
        int end = x;
        while (end < s.width && White(s, end, y))
            ++end;
        if (end - x > best) {
            best = end - x;
            sheet.left = x;
            sheet.right = end - 1;
        }
        x = end + 1;
    }
    if (best == 0)
        return sheet;
    const int mid = (sheet.left + sheet.right) / 2;
    int top = y, bottom = y;
    // Text may cross the middle column: a short run of ink does not end the sheet.
    auto paper = [&](int row) {
        for (int x = mid - 3; x <= mid + 3; ++x)
            if (White(s, x, row))
                return true;
        return false;
    };
    while (top > 0 && (paper(top - 1) || (top > 12 && paper(top - 12))))
        --top;
    while (bottom + 1 < s.height && (paper(bottom + 1) || (bottom + 12 < s.height && paper(bottom + 12))))
        ++bottom;
    sheet.top = top;
    sheet.bottom = bottom;
    return sheet;
}

Box Whole(const Shot& s) { return Box{0, 0, s.width - 1, s.height - 1}; }

class PrintPreview : public Desk {
protected:
    // The frame's size as the display has it.
    bool Measure(const Running& w)
    {
        std::string out;
        if (!xdotool(display(), {"getwindowgeometry", "--shell", w.id()}, &out))
            return false;
        auto field = [&](const std::string& name) {
            const size_t at = out.find(name + "=");
            return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + name.size() + 1);
        };
        m_width = field("WIDTH");
        m_height = field("HEIGHT");
        return m_width > 600 && m_height > 600;
    }
    Shot Frame(const Running& w) { return Take(w, 0, 0, m_width, m_height); }
    Shot SettledFrame(const Running& w) { return Settled(w, 0, 0, m_width, m_height); }
    Shot FrameShowing(const Running& w, const std::function<bool(const Shot&)>& shows)
    {
        return WaitFor(w, 0, 0, m_width, m_height, shows);
    }

    int m_width = 0, m_height = 0;
};

TEST_F(PrintPreview, ShowsTheTwoPagesTextAndColouredWordAndCloseGivesTheEditingViewBack)
{
    const fs::path doc = MakeDocx("two pages.docx",
                                  "from docx.shared import RGBColor\n"
                                  "p = d.add_paragraph('First page text with a ')\n"
                                  "r = p.add_run('crimson')\n"
                                  "r.font.color.rgb = RGBColor(0xE0, 0, 0)\n"
                                  "r.font.size = Pt(28)\n"
                                  "r.bold = True\n"
                                  "p.add_run(' word in it.')\n"
                                  "d.add_paragraph('More words on the first page.').runs[0].add_break(WD_BREAK.PAGE)\n"
                                  "d.add_paragraph('Second page text, a longer line so the ink is wider on this page.')\n");
    Running& w = Start(m_write, {doc.string()}, "^Orvanta Write - \\[two pages\\.docx\\]$");
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Measure(w));
    // The editing view: the coloured word on the page.
    const Shot editing = FrameShowing(w, [](const Shot& s) { return !BoxOf(s, Whole(s), Crimson).empty(); });
    const Box wordEditing = BoxOf(editing, Whole(editing), Crimson);
    ASSERT_FALSE(wordEditing.empty()) << "the coloured word does not show in the editing view";
    const Shot before = SettledFrame(w);

    // File › Print (one row, its submenu) › Print Preview.
    ASSERT_TRUE(Click(w, 23, 35));
    ASSERT_TRUE(Click(w, 34, 218));
    ASSERT_TRUE(Click(w, 196, 254));
    // A white sheet most of the frame high, with dark text and the coloured word on it.
    const Shot first = FrameShowing(w, [&](const Shot& s) {
        const Box sheet = SheetOf(s);
        return !sheet.empty() && sheet.bottom - sheet.top > s.height / 2 && !BoxOf(s, sheet, Crimson).empty();
    });
    Snapshot("preview-first-page");
    const Box sheet = SheetOf(first);
    ASSERT_FALSE(sheet.empty()) << "no sheet in the preview";
    ASSERT_GT(sheet.bottom - sheet.top, first.height / 2) << "the sheet is not shown whole";
    EXPECT_NEAR(double(sheet.bottom - sheet.top) / double(sheet.right - sheet.left), 11.0 / 8.5, 0.05)
        << "the sheet is not the letter paper's shape";
    const Box inner{sheet.left + 3, sheet.top + 3, sheet.right - 3, sheet.bottom - 3};
    const Box ink = BoxOf(first, inner, [](const Shot& s, int x, int y) { return s.dark(x, y); });
    ASSERT_FALSE(ink.empty()) << "the sheet shows no text (a blank page)";
    const Box word = BoxOf(first, inner, Crimson);
    ASSERT_FALSE(word.empty()) << "the coloured word is not on the sheet";
    // The word stands in the first line, after its dark start, inside the margins, in the page's
    // top fifth; the text's second line lies below it.
    const int sheetWidth = sheet.right - sheet.left, sheetHeight = sheet.bottom - sheet.top;
    EXPECT_GT(ink.left, sheet.left + sheetWidth / 10) << "the text is not inside the left margin";
    EXPECT_GT(word.left, ink.left + sheetWidth / 10) << "the coloured word is not after the line's start";
    EXPECT_LT(word.right, sheet.right - sheetWidth / 10);
    EXPECT_GT(word.top, sheet.top + sheetHeight / 20);
    EXPECT_LT(word.bottom, sheet.top + sheetHeight / 5);
    EXPECT_GT(ink.bottom, word.bottom) << "the second line is not below the coloured word";
    // Scaled to the sheet as it stands in the editing view: the word's width against the
    // line's start, page width for page width.
    const double editingWordWidth = wordEditing.right - wordEditing.left;
    EXPECT_GT(word.right - word.left, 0.2 * editingWordWidth);
    EXPECT_LT(word.right - word.left, editingWordWidth);

    // Next Page: the second page's single line, without the coloured word.
    ASSERT_TRUE(Click(w, 126, 15));
    const Shot second = FrameShowing(w, [&](const Shot& s) {
        return s.rgb != first.rgb && BoxOf(s, inner, Crimson).empty() &&
               !BoxOf(s, inner, [](const Shot& t, int x, int y) { return t.dark(x, y); }).empty();
    });
    Snapshot("preview-second-page");
    EXPECT_TRUE(BoxOf(second, inner, Crimson).empty()) << "Next Page did not step to the second page";
    const Box ink2 = BoxOf(second, inner, [](const Shot& s, int x, int y) { return s.dark(x, y); });
    ASSERT_FALSE(ink2.empty()) << "the second page shows no text";
    EXPECT_LT(ink2.bottom - ink2.top, (ink.bottom - ink.top) / 2) << "the second page holds one line";
    EXPECT_NEAR(ink2.left, ink.left, 3) << "the second page's text is not at the same margin";

    // Close: the editing view as it was, the word where it stood.
    ASSERT_TRUE(Click(w, 547, 15));
    const Shot back = FrameShowing(w, [&](const Shot& s) {
        const Box b = BoxOf(s, Whole(s), Crimson);
        return !b.empty() && std::abs(b.left - wordEditing.left) <= 3 && std::abs(b.top - wordEditing.top) <= 3;
    });
    Snapshot("preview-closed");
    const Box wordBack = BoxOf(back, Whole(back), Crimson);
    ASSERT_FALSE(wordBack.empty()) << "Close did not give the editing view back";
    EXPECT_NEAR(wordBack.left, wordEditing.left, 3);
    EXPECT_NEAR(wordBack.top, wordEditing.top, 3);
    EXPECT_NEAR(wordBack.right, wordEditing.right, 3);
    EXPECT_FALSE(before.empty());
    Close(w);
}

// The spelling marks are the screen's: the editing view underlines a misspelt word typed in it in
// red, the preview of the page shows the word in black alone, as it prints.
TEST_F(PrintPreview, ShowsNoSpellingMarks)
{
    if (access("/usr/share/hunspell/en_US.dic", R_OK) != 0)
        GTEST_SKIP() << "hunspell-en-us is not installed";
    Running& w = Start(m_write, {}, "^Orvanta Write - \\[");
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Measure(w));
    ASSERT_TRUE(TypeText(w, "A wrnog word and anothr one on the page."));
    const Shot editing = FrameShowing(w, [](const Shot& s) { return !BoxOf(s, Whole(s), Crimson).empty(); });
    ASSERT_FALSE(BoxOf(editing, Whole(editing), Crimson).empty()) << "the editing view marks no misspelt word";

    ASSERT_TRUE(Click(w, 23, 35));
    ASSERT_TRUE(Click(w, 34, 218));
    ASSERT_TRUE(Click(w, 196, 254));
    const Shot preview = FrameShowing(w, [&](const Shot& s) {
        const Box sheet = SheetOf(s);
        return !sheet.empty() && sheet.bottom - sheet.top > s.height / 2 &&
               !BoxOf(s, Box{sheet.left + 3, sheet.top + 3, sheet.right - 3, sheet.bottom - 3},
                      [](const Shot& t, int x, int y) { return t.dark(x, y); })
                    .empty();
    });
    Snapshot("preview-misspelt");
    const Box sheet = SheetOf(preview);
    ASSERT_FALSE(sheet.empty()) << "no sheet in the preview";
    const Box inner{sheet.left + 3, sheet.top + 3, sheet.right - 3, sheet.bottom - 3};
    ASSERT_FALSE(BoxOf(preview, inner, [](const Shot& s, int x, int y) { return s.dark(x, y); }).empty())
        << "the sheet shows no text";
    EXPECT_TRUE(BoxOf(preview, inner, Crimson).empty()) << "the preview shows the screen's spelling marks";
    ASSERT_TRUE(Click(w, 547, 15));
    // The typed document is not saved: its question is answered No.
    ASSERT_TRUE(asWindowManager(display(), [&](xcb_connection_t* c) { sendDeleteWindow(c, w.frame); }));
    const uint32_t question = waitForWindow(display(), "^Orvanta Write$");
    ASSERT_NE(question, 0u);
    ASSERT_TRUE(xdotool(display(), {"windowfocus", "--sync", std::to_string(question), "key", "n"}));
    EXPECT_EQ(w.child->wait(), 0);
}

// The preview's keys: Page Down steps to the next page, Esc closes the preview (the documents'
// accelerators bind Esc to a command of the editing view, which must not take it from the
// preview) and gives the editing view back as it was, its status bar's message too.
TEST_F(PrintPreview, PageDownStepsAndEscapeClosesThePreview)
{
    const fs::path doc = MakeDocx("keys.docx",
                                  "from docx.shared import RGBColor\n"
                                  "p = d.add_paragraph('First page with a ')\n"
                                  "r = p.add_run('crimson')\n"
                                  "r.font.color.rgb = RGBColor(0xE0, 0, 0)\n"
                                  "r.font.size = Pt(28)\n"
                                  "p.add_run(' word.')\n"
                                  "d.add_paragraph('The rest.').runs[0].add_break(WD_BREAK.PAGE)\n"
                                  "d.add_paragraph('Second page text without colour.')\n");
    Running& w = Start(m_write, {doc.string()}, "^Orvanta Write - \\[keys\\.docx\\]$");
    ASSERT_NE(w.frame, 0u);
    ASSERT_TRUE(Measure(w));
    const Shot editing = FrameShowing(w, [](const Shot& s) { return !BoxOf(s, Whole(s), Crimson).empty(); });
    const Box wordEditing = BoxOf(editing, Whole(editing), Crimson);
    ASSERT_FALSE(wordEditing.empty()) << "the coloured word does not show in the editing view";
    // The status bar's message pane, which shows the preview's page while it is up.
    const auto message = [&] { return Settled(w, 0, m_height - 20, 300, 18); };
    const Shot idle = message();
    ASSERT_GT(idle.DarkPixels(), 0) << "the status bar shows no message";

    ASSERT_TRUE(Click(w, 23, 35));
    ASSERT_TRUE(Click(w, 34, 218));
    ASSERT_TRUE(Click(w, 196, 254));
    const Shot first = FrameShowing(w, [&](const Shot& s) {
        const Box sheet = SheetOf(s);
        return !sheet.empty() && sheet.bottom - sheet.top > s.height / 2 && !BoxOf(s, sheet, Crimson).empty();
    });
    EXPECT_NE(message().rgb, idle.rgb) << "the status bar does not name the previewed page";
    const Box sheet = SheetOf(first);
    ASSERT_FALSE(sheet.empty()) << "no sheet in the preview";
    const Box inner{sheet.left + 3, sheet.top + 3, sheet.right - 3, sheet.bottom - 3};
    ASSERT_FALSE(BoxOf(first, inner, Crimson).empty()) << "the first page is not shown";

    ASSERT_TRUE(Keys(w, {"Next"}));
    const Shot second = FrameShowing(w, [&](const Shot& s) {
        return SheetOf(s).bottom - SheetOf(s).top > s.height / 2 && BoxOf(s, inner, Crimson).empty() &&
               !BoxOf(s, inner, [](const Shot& t, int x, int y) { return t.dark(x, y); }).empty();
    });
    EXPECT_TRUE(BoxOf(second, inner, Crimson).empty()) << "Page Down did not step to the second page";

    ASSERT_TRUE(Keys(w, {"Escape"}));
    const Shot back = FrameShowing(w, [&](const Shot& s) {
        const Box b = BoxOf(s, Whole(s), Crimson);
        return !b.empty() && std::abs(b.left - wordEditing.left) <= 3 && std::abs(b.top - wordEditing.top) <= 3;
    });
    Snapshot("preview-escaped");
    const Box wordBack = BoxOf(back, Whole(back), Crimson);
    ASSERT_FALSE(wordBack.empty()) << "Esc did not close the preview";
    EXPECT_NEAR(wordBack.left, wordEditing.left, 3);
    EXPECT_NEAR(wordBack.top, wordEditing.top, 3);
    EXPECT_EQ(WaitFor(w, 0, m_height - 20, 300, 18, [&](const Shot& s) { return s.rgb == idle.rgb; }).rgb, idle.rgb)
        << "the status bar still names the previewed page";
    Close(w);
}

} // namespace
