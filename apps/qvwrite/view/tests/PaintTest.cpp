// The view's painting and its update hints: the pages as laid out now, the workspace around
// them, patterns fixed to the document, the caret after a paint and the zoom box's text.
// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/QVOLayout.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/frames/ZoomCombo.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvo/layout/LayoutInterfaces.h"
#include "libs/qvow/zoo/Creators.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/user/TestInput.h"
#include "support/qvshare/dialogs/CommonDialogs.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace {

class ViewPaint : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CWView::ResetLastZoomForTesting();
        TestInputResetForTesting();
        saved = CWOptions::Get().m_colours;
    savedAutoSpell = CWOptions::Get().m_bAutoSpell;
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        view->GetParentFrame()->MoveWindow(0, 0, 1000, 700);
        view->SetFocus();
        TestPumpMessages();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        CWOptions::Get().m_colours = saved;
        CWOptions::Get().m_bAutoSpell = savedAutoSpell;
        CWZoomCombo::SetPresets(CString());
        if (app)
            Finish(*app);
        CWView::ResetLastZoomForTesting();
        AppFixture::TearDown();
    }
    // The window as painted now, for reading pixels.
    struct Shot {
        explicit Shot(const std::string& png)
        {
            bitmap = GdiLoadBitmapPng(png.c_str());
            dc = CreateCompatibleDC(nullptr);
            old = SelectObject(dc, bitmap);
        }
        ~Shot()
        {
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
        COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
        HBITMAP bitmap;
        HDC dc;
        HGDIOBJ old;
    };
    std::string Paint(const char* name)
    {
        view->Invalidate(FALSE);
        const std::string png = m_config.file(name);
        EXPECT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
        return png;
    }
    POINT CaretPoint(CTextBody* in, int pos)
    {
        int x = 0, y = 0;
        SIZE size{};
        view->GetCaretRect(in, pos, x, y, &size);
        view->DocToDevice(x, y);
        return POINT{x, y};
    }

    // A rectangle of page units of page 0 in client pixels.
    RECT PageToClient(const RECT& r)
    {
        const CPoint scroll = view->GetDeviceScrollPosition();
        const int left = view->GetPageLeft(), top = view->GetPageOffset(0);
        return RECT{view->ToDevice(left + r.left, TRUE) - scroll.x, view->ToDevice(top + r.top, FALSE) - scroll.y,
                    view->ToDevice(left + r.right, TRUE) - scroll.x, view->ToDevice(top + r.bottom, FALSE) - scroll.y};
    }
    // Pixels of grey or black ink (letters, greyed or not) inside a client rectangle.
    static int Ink(const Shot& shot, const RECT& r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = shot.At(x, y);
                const int red = GetRValue(c), green = GetGValue(c), blue = GetBValue(c);
                if (red < 200 && std::abs(red - green) < 25 && std::abs(green - blue) < 25)
                    ++n;
            }
        return n;
    }
    // Pixels in which two shots differ, inside r, or with outside set everywhere else in the
    // client area.
    int Differing(const Shot& a, const Shot& b, const RECT& r, bool outside = false)
    {
        CRect client;
        view->GetClientRect(&client);
        int n = 0;
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = client.left; x < client.right; ++x) {
                const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                if (in != outside && a.At(x, y) != b.At(x, y))
                    ++n;
            }
        return n;
    }
    // A text frame of the page itself (anchored in no body) moved so that its corner lies at
    // (left, top) of page 0.
    CFrame* PageLevelFrame(INT left, INT top, INT width, INT height)
    {
        auto* b = new CTextBody(doc, CTextBody::FrameBody);
        doc->bodies.push_back(b);
        auto* frame = new CFrame(doc, nullptr, b, 0, 0, width, height, 0, 0, 1, 1, 2, 1, 0, 0, 0);
        b->firstFrame = frame;
        doc->frames.push_back(frame);
        frame->UpdateRect(TRUE);
        RECT r{};
        frame->GetPageRect(0, r, FALSE);
        frame->x += left - r.left;
        frame->y += top - r.top;
        frame->UpdateRect(TRUE);
        frame->SyncContentWidth();
        return frame;
    }
    // A frame anchored in the main text's first paragraph, in front of the text (no wrapping),
    // its corner at (left, top) of page 0.
    CFrame* FrameInFrontOfText(INT left, INT top, INT width, INT height)
    {
        CFrame* frame = doc->InsertTextFrame(body, 0, 0, 0, width, height);
        doc->LockLayout(1);
        frame->wrapAround = 0;
        frame->UpdateRect(TRUE);
        RECT r{};
        frame->GetPageRect(0, r, FALSE);
        frame->x += left - r.left;
        frame->y += top - r.top;
        frame->UpdateRect(TRUE);
        body->MarkAllForLayout();
        body->ReformatAll();
        return frame;
    }

    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    std::array<COLORREF, 10> saved{};
    decltype(CWOptions::Get().m_bAutoSpell) savedAutoSpell{};
};

TEST_F(ViewPaint, APageTheTextGainedShowsBeforeTheViewIsToldAndTheWorkspaceFillsTheRest)
{
    constexpr COLORREF page = RGB(250, 250, 200), workspace = RGB(20, 120, 40);
    CWOptions::Get().m_colours[0] = page;
    CWOptions::Get().m_colours[1] = workspace;
    // Small enough that the second page's top shows below the first, whatever the bars take.
    view->SetZoom(4, 40);
    TestPumpMessages();
    ASSERT_EQ(view->GetPageCount(), 1);
    // A second page laid out behind the view's back.
    body->InsertText(0, u"a\x0c" u"b", nullptr, FALSE);
    body->ReformatAll();
    ASSERT_EQ(doc->GetPageCount(), 2);
    Shot shot(Paint("two-pages.png"));
    EXPECT_EQ(view->GetPageCount(), 2);
    const CPoint scroll = view->GetDeviceScrollPosition();
    const int left = view->ToDevice(view->GetPageLeft(), TRUE) - scroll.x;
    const int firstTop = view->ToDevice(view->GetPageOffset(0), FALSE) - scroll.y;
    const int secondTop = view->ToDevice(view->GetPageOffset(1), FALSE) - scroll.y;
    CRect client;
    view->GetClientRect(&client);
    ASSERT_LT(secondTop + 60, client.bottom);
    // Below the top margin and right of the text: the paper of each page.
    EXPECT_EQ(shot.At(left + 200, firstTop + 100), page);
    EXPECT_EQ(shot.At(left + 200, secondTop + 60), page);
    // Left of the pages: the workspace.
    EXPECT_EQ(shot.At(left - 5, firstTop + 100), workspace);
    EXPECT_EQ(shot.At(left - 5, secondTop + 60), workspace);
}

TEST_F(ViewPaint, APageHasAnOutlineAndADropShadowOnItsRightAndLowerSides)
{
    constexpr COLORREF workspace = RGB(20, 120, 40);
    CWOptions::Get().m_colours[1] = workspace;
    Shot shot(Paint("page-frame.png"));
    const CPoint scroll = view->GetDeviceScrollPosition();
    const PageFormat& f = CWView::PageFormatOfPage(*doc, 0);
    const int left = view->ToDevice(view->GetPageLeft(), TRUE) - scroll.x;
    const int right = view->ToDevice(view->GetPageLeft() + PageFormat(f).Width(), TRUE) - scroll.x;
    const int top = view->ToDevice(view->GetPageOffset(0), FALSE) - scroll.y;
    const int shadow = view->ToDevice(CWView::ShadowWidth, TRUE);
    ASSERT_GE(shadow, 2);
    const int y = top + 200;
    EXPECT_EQ(shot.At(left - 1, y), RGB(0, 0, 0)) << "the outline";
    EXPECT_EQ(shot.At(left - 3, y), workspace);
    EXPECT_EQ(shot.At(right + shadow - 1, y), RGB(0, 0, 0)) << "the shadow";
    EXPECT_EQ(shot.At(right + shadow + 2, y), workspace);
    // The shadow starts 0.8 mm below the page's top: the corner above it is workspace.
    EXPECT_EQ(shot.At(right + shadow - 1, top + 1), workspace);
}

TEST_F(ViewPaint, ALineRunsInTheMiddleOfEachColumnGapOnlyWhereTheBlockAsksForIt)
{
    constexpr COLORREF line = RGB(200, 0, 200);
    CWOptions::Get().m_colours[8] = line;
    body->InsertText(0, u"before\rone\rtwo\rthree\rfour\rafter", nullptr, FALSE);
    const INT pairs[12] = {500, 100, 500, 100, 500, 0};
    for (const bool separator : {true, false}) {
        SCOPED_TRACE(separator);
        // The middle four paragraphs in three columns; the rest keeps one.
        body->FormatColumns(3, 7, 25, pairs, FALSE, separator ? TRUE : FALSE);
        body->ReformatAll();
        view->SetZoom(4, 100);
        TestPumpMessages();
        const int k = body->FindColumnBlockAt(7);
        const ColumnBlock& b = body->columnBlocks[k];
        ASSERT_EQ(b.Columns(), 3);
        Shot shot(Paint(separator ? "column-lines.png" : "no-column-lines.png"));
        const CPoint scroll = view->GetDeviceScrollPosition();
        const PageFormat& f = CWView::PageFormatOfPage(*doc, 0);
        const int origin = view->GetPageLeft() + PageFormat(f).LeftMargin();
        const int pageTop = view->GetPageOffset(0) + PageFormat(f).TopMargin();
        const int blockTop = pageTop + body->GetLineOriginInFrame(b.firstLine[0], 0).y;
        const int blockBottom = pageTop + body->GetLineOriginInFrame(b.firstLine[0] + 3, 0).y +
                                body->lines[b.firstLine[0] + 3].height;
        const int aboveTop = pageTop + body->GetLineOriginInFrame(0, 0).y;
        // The gaps' middles, and the rows of the block, the line above it and below it.
        const int gaps[] = {origin + b.columns[0][0] + b.columns[0][1] / 2,
                            origin + b.columns[0][0] + b.columns[0][1] + b.columns[1][0] + b.columns[1][1] / 2};
        auto inked = [&](int gap, int y) {
            const int dx = view->ToDevice(gap, TRUE) - scroll.x, dy = view->ToDevice(y, FALSE) - scroll.y;
            for (int x = dx - 1; x <= dx + 1; ++x)
                if (shot.At(x, dy) == line)
                    return true;
            return false;
        };
        for (const int gap : gaps) {
            EXPECT_EQ(inked(gap, (blockTop + blockBottom) / 2), separator) << gap;
            EXPECT_EQ(inked(gap, blockTop + 5), separator) << gap;
            EXPECT_FALSE(inked(gap, aboveTop + 5)) << "the one-column paragraph above";
            EXPECT_FALSE(inked(gap, blockBottom + 30)) << "the one-column paragraph below";
        }
        // Nowhere else in the block's rows: in the middle of a column.
        EXPECT_FALSE(inked(origin + b.columns[0][0] / 2, (blockTop + blockBottom) / 2));
    }
}

TEST_F(ViewPaint, AHatchStaysFixedToTheDocumentWhileItScrolls)
{
    HeadlessScriptSetForTesting({{u"Insert Table", IDOK, {{55294, u"2"}, {55291, u"2"}}}});
    view->SendMessage(WM_COMMAND, 38639, 0);
    HeadlessScriptSetForTesting({});
    CTable* table = nullptr;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i]->m_nKind == GField::Table)
            table = static_cast<GFieldTable*>(body->fields[i])->m_pTable;
    ASSERT_NE(table, nullptr);
    table->m_selection.clear();
    for (int r = 0; r < table->GetRowCount(); ++r)
        for (const auto& item : table->GetRow(r)->m_items)
            table->m_selection.push_back(item);
    // Black horizontal hatch lines over white.
    table->SetShadeBackground(RGB(255, 255, 255), RGB(0, 0, 0), 0, 2 + HS_HORIZONTAL);
    CTextBody* cell = table->GetRow(0)->m_items[0]->GetCell()->GetContent()->GetBody();
    view->SetFocus();

    // The hatch rows of the first cell, as rows of the document (device rows plus the scroll).
    auto hatchRows = [&](const char* name) {
        std::set<int> phases;
        const std::string png = Paint(name);
        Shot shot(png);
        const POINT at = CaretPoint(cell, 0);
        const int scroll = view->GetDeviceScrollPosition().y;
        int dark = 0;
        for (int y = at.y + 2; y < at.y + 16; ++y)
            if (GetRValue(shot.At(at.x + 20, y)) < 100) {
                phases.insert(((y + scroll) % 8 + 8) % 8);
                ++dark;
            }
        EXPECT_GE(dark, 1) << name;
        return phases;
    };
    const std::set<int> before = hatchRows("hatch-top.png");
    view->ScrollToDevicePosition(CPoint(0, 3));
    TestPumpMessages();
    ASSERT_NE(view->GetDeviceScrollPosition().y % 8, 0);
    EXPECT_EQ(hatchRows("hatch-scrolled.png"), before);
}

TEST_F(ViewPaint, APaintPutsTheCaretWhereTheTextHasIt)
{
    body->InsertText(0, u"abcdef", nullptr, FALSE);
    body->ReformatAll();
    body->SetSelection(6, 6);
    view->UpdateCaret(FALSE);
    const POINT end = CaretPoint(body, 6);
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    ASSERT_EQ(caret.x, end.x);
    // Moved without telling the view: the next paint places the caret.
    body->SetSelection(0, 0);
    Paint("caret.png");
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(caret.x, CaretPoint(body, 0).x);
    EXPECT_NE(caret.x, end.x);
}

TEST_F(ViewPaint, TheSpellingZigzagRunsJustBelowTheBaseline)
{
    CWOptions::Get().m_bAutoSpell = 1;
    body->InsertText(0, u"mmmm nnnn", nullptr, FALSE);
    body->ReformatAll();
    for (int i = 0; i < 4; ++i)
        body->hyphenFlags[i] |= 0x04;
    Shot shot(Paint("zigzag.png"));
    const POINT from = CaretPoint(body, 0), to = CaretPoint(body, 4);
    // The letters have no descenders: their lowest dark row stands on the baseline.
    int baseline = -1, lowestRed = -1, highestRed = 10000;
    for (int y = from.y; y < from.y + 60; ++y)
        for (int x = from.x + 1; x < to.x - 1; ++x) {
            const COLORREF c = shot.At(x, y);
            if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100)
                baseline = std::max(baseline, y);
            if (GetRValue(c) > 200 && GetGValue(c) < 100 && GetBValue(c) < 100) {
                lowestRed = std::max(lowestRed, y);
                highestRed = std::min(highestRed, y);
            }
        }
    ASSERT_GE(baseline, 0);
    ASSERT_GE(lowestRed, 0);
    // 0.3 to 0.8 mm below the baseline: within about 4 pixels at 100 % and 96 dpi.
    EXPECT_GE(highestRed, baseline);
    EXPECT_LE(lowestRed, baseline + 4);
}

TEST_F(ViewPaint, TheZoomBoxTextSetsAModeOrAPercentageOnce)
{
    CWZoomCombo::SetPresets(u"50%,75%,100%,200%,Page width,Text width,Whole page");
    struct Case {
        const char16_t* text;
        int mode, percent;
    } const cases[] = {
        {u"250 %", 4, 250}, {u"20", 4, 50}, {u"900", 4, 400}, {u"%75", 4, 75}, {u"zoom", 4, 50},
    };
    for (const Case& c : cases) {
        view->SetZoomByName(c.text);
        EXPECT_EQ(view->GetZoomMode(), c.mode) << std::u16string(c.text).size();
        EXPECT_EQ(view->GetZoomPercent(), c.percent);
    }
    struct Named {
        const char16_t* text;
        int mode;
    } const named[] = {{u"Whole page", 1}, {u"Page width", 0}, {u"Text width", 3}};
    for (const Named& n : named) {
        view->SetZoomByName(n.text);
        EXPECT_EQ(view->GetZoomMode(), n.mode);
        EXPECT_EQ(CString(view->GetZoomName()), CString(n.text));
    }
    // The same text twice in a row is applied once, even after another change of zoom.
    view->SetZoomByName(u"150%");
    EXPECT_EQ(view->GetZoomPercent(), 150);
    EXPECT_EQ(CString(view->GetZoomName()), CString(u"150%"));
    view->SetZoom(4, 100);
    view->SetZoomByName(u"150%");
    EXPECT_EQ(view->GetZoomPercent(), 100);
    // Update hint 1 carries the box's text to every view; it needs the text.
    CWZoomTextHint hint(u"80%");
    doc->UpdateAllViews(nullptr, 1, &hint);
    EXPECT_EQ(view->GetZoomPercent(), 80);
    doc->UpdateAllViews(nullptr, 1, nullptr);
    EXPECT_EQ(view->GetZoomPercent(), 80);
}

TEST_F(ViewPaint, AFilledFrameOverTheFooterHidesIt)
{
    CWOptions::Get().m_colours[0] = RGB(255, 255, 255);
    ASSERT_TRUE(PageFormat(CWView::PageFormatOfPage(*doc, 0)).FooterOn());
    CTextBody* footer = doc->GetPageFooterBody(0);
    ASSERT_NE(footer, nullptr);
    footer->InsertText(0, u"MMMMMMMMMMMMMMMM", nullptr, FALSE);
    doc->LayoutAllBodies();
    view->SetZoom(4, 100);
    TestPumpMessages();
    // The footer's first letters.
    RECT foot{};
    footer->firstFrame->GetPageRect(0, foot, TRUE);
    const int lineTop = foot.top + footer->GetLineOriginInFrame(0, 0).y;
    const RECT letters{foot.left, lineTop, foot.left + 300, lineTop + footer->lines[0].height};
    view->ScrollToDevicePosition(CPoint(0, view->ToDevice(view->GetPageOffset(0) + lineTop - 800, FALSE)));
    TestPumpMessages();
    {
        Shot shot(Paint("footer.png"));
        ASSERT_GT(Ink(shot, PageToClient(letters)), 20) << "the footer shows";
    }
    // A frame of the page filled green, lying over them.
    CFrame* frame = PageLevelFrame(letters.left - 50, letters.top - 60, 500, 400);
    ASSERT_TRUE(frame->IsOnPage(0));
    CTextBody* framed = frame->contentBody;
    framed->InsertText(0, u"a\rb\rc\rd\re\rf", nullptr, FALSE);
    const INT green[4] = {INT(RGB(0, 200, 0)), 0xFFFFFF, 100, 1};
    framed->SetParaShading(0, framed->GetTextLength() - 3, green, FALSE);
    framed->ReformatAll();
    RECT inner{};
    frame->GetPageRect(0, inner, TRUE);
    ASSERT_LT(inner.top + framed->GetLineOriginInFrame(1, 0).y, letters.top);
    ASSERT_GT(inner.top + framed->GetLineOriginInFrame(4, 0).y, letters.bottom);
    Shot shot(Paint("footer-under-frame.png"));
    EXPECT_EQ(Ink(shot, PageToClient(RECT{letters.left + 100, letters.top, letters.right, letters.bottom})), 0);
}

// The text not being edited is drawn in the inactive grey itself; nothing lightens it further.
TEST_F(ViewPaint, TheFooterWhileTheMainTextIsEditedIsInTheInactiveGrey)
{
    CWOptions::Get().m_colours[0] = RGB(255, 255, 255);
    CTextBody* footer = doc->GetPageFooterBody(0);
    ASSERT_NE(footer, nullptr);
    footer->InsertText(0, u"MMMMMMMMMMMMMMMM", nullptr, FALSE);
    doc->LayoutAllBodies();
    view->SetZoom(4, 100);
    RECT foot{};
    footer->firstFrame->GetPageRect(0, foot, TRUE);
    const int lineTop = foot.top + footer->GetLineOriginInFrame(0, 0).y;
    const RECT letters{foot.left, lineTop, foot.left + 300, lineTop + footer->lines[0].height};
    view->ScrollToDevicePosition(CPoint(0, view->ToDevice(view->GetPageOffset(0) + lineTop - 800, FALSE)));
    TestPumpMessages();
    Shot shot(Paint("footer-grey.png"));
    const RECT r = PageToClient(letters);
    int darkest = 255;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            darkest = std::min(darkest, int(GetRValue(shot.At(x, y))));
    EXPECT_EQ(darkest, 128);
}

TEST_F(ViewPaint, AFrameInFrontOfTheTextHidesTheLettersUnderIt)
{
    CWOptions::Get().m_colours[0] = RGB(255, 255, 255);
    body->InsertText(0, std::u16string(40, u'M').c_str(), nullptr, FALSE);
    body->ReformatAll();
    view->SetZoom(4, 100);
    const PageFormat& f = CWView::PageFormatOfPage(*doc, 0);
    const int lineTop = PageFormat(f).TopMargin() + body->GetLineOriginInFrame(0, 0).y;
    const int left = PageFormat(f).LeftMargin();
    // An empty frame over the middle of the first line, reaching above and below it.
    CFrame* frame = FrameInFrontOfText(left + 400, lineTop - 50, 400, body->lines[0].height + 100);
    ASSERT_GE(body->lines[1].start - body->lines[0].start, 40) << "the text runs on under the frame";
    TestPumpMessages();
    Shot shot(Paint("frame-over-text.png"));
    const RECT line{left, lineTop, left + 1200, lineTop + body->lines[0].height};
    RECT r{};
    frame->GetPageRect(0, r, FALSE);
    EXPECT_GT(Ink(shot, PageToClient(RECT{line.left, line.top, r.left - 20, line.bottom})), 20) << "left of the frame";
    EXPECT_GT(Ink(shot, PageToClient(RECT{r.right + 20, line.top, line.right, line.bottom})), 20) << "right of it";
    EXPECT_EQ(Ink(shot, PageToClient(RECT{r.left + 5, line.top, r.right - 5, line.bottom})), 0) << "under it";
}

TEST_F(ViewPaint, ARepaintOfPartOfAPageDrawsWhatAWholePaintDrawsThere)
{
    CWOptions::Get().m_colours[0] = RGB(255, 255, 255);
    std::u16string text;
    for (int i = 0; i < 30; ++i)
        text += u"Mmmm mmmm nnnn Mmmm\r";
    body->InsertText(0, text.c_str(), nullptr, FALSE);
    body->ReformatAll();
    view->SetZoom(4, 100);
    TestPumpMessages();
    const PageFormat& f = CWView::PageFormatOfPage(*doc, 0);
    const int left = PageFormat(f).LeftMargin(), top = PageFormat(f).TopMargin();
    auto lineMiddle = [&](int line) { return top + body->GetLineOriginInFrame(line, 0).y + body->lines[line].height / 2; };
    // A frame of the page at the right of the text, with text of its own.
    CFrame* frame = PageLevelFrame(left + 1000, lineMiddle(2), 500, 600);
    frame->contentBody->InsertText(0, u"Mmmm\rMmmm\rMmmm\rMmmm", nullptr, FALSE);
    frame->contentBody->ReformatAll();
    Shot before(Paint("part-before.png"));
    // New letters in the text and in the frame, behind the window's back.
    body->InsertText(0, u"Wwww wwww\r", nullptr, FALSE);
    body->ReformatAll();
    frame->contentBody->InsertText(0, u"Wwww\r", nullptr, FALSE);
    frame->contentBody->ReformatAll();
    // A box cutting through lines of the text and through the frame.
    const RECT box = PageToClient(RECT{left + 300, lineMiddle(3), left + 1200, lineMiddle(9)});
    view->InvalidateRect(&box, FALSE);
    const std::string png = m_config.file("part.png");
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
    Shot part(png);
    Shot after(Paint("part-after.png"));
    ASSERT_GT(Differing(before, after, box), 100) << "the box shows the change";
    EXPECT_EQ(Differing(part, after, box), 0) << "inside the box: as a whole paint";
    EXPECT_EQ(Differing(part, before, box, true), 0) << "outside it: untouched";
}

TEST_F(ViewPaint, AScrollRepaintsTheStripThatCameInAsAWholePaintWould)
{
    CWOptions::Get().m_colours[0] = RGB(255, 255, 255);
    std::u16string text;
    for (int i = 0; i < 80; ++i)
        text += u"Mmmm mmmm nnnn Mmmm\r";
    body->InsertText(0, text.c_str(), nullptr, FALSE);
    body->ReformatAll();
    view->SetZoom(4, 100);
    const int start = view->ToDevice(view->GetPageOffset(0) + 600, FALSE);
    view->ScrollToDevicePosition(CPoint(0, start));
    TestPumpMessages();
    const int from = view->GetDeviceScrollPosition().y;
    Paint("scroll-before.png");
    // As the scroll bar scrolls back: the window's pixels move down, only the strip that comes
    // in at the top is redrawn.
    view->ScrollToDevicePosition(CPoint(0, from - 37));
    const int by = from - view->GetDeviceScrollPosition().y;
    ASSERT_GT(by, 30);
    ::ValidateRect(view->m_hWnd, nullptr);
    ::ScrollWindow(view->m_hWnd, 0, by, nullptr, nullptr);
    CRect client, update;
    view->GetClientRect(&client);
    ASSERT_TRUE(::GetUpdateRect(view->m_hWnd, &update, FALSE));
    ASSERT_EQ(update.bottom, client.top + by) << "only the strip";
    const std::string png = m_config.file("scrolled.png");
    ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
    Shot scrolled(png);
    Shot whole(Paint("scrolled-whole.png"));
    // Letters in the strip, not only the page's outline and shadow.
    const RECT strip = PageToClient(RECT{PageFormat(CWView::PageFormatOfPage(*doc, 0)).LeftMargin(), 0, 1000, 0});
    EXPECT_GT(Ink(whole, RECT{strip.left, client.top, strip.right, client.top + by}), 100) << "text in the strip";
    EXPECT_EQ(Differing(scrolled, whole, client), 0);
}

// 36 one-letter paragraphs in three columns with lines between them, below "before" and above
// "after": the block starts at 7 and ends at 78.
class ViewColumnLines : public ViewPaint {
protected:
    static constexpr COLORREF line = RGB(200, 0, 200);
    void SetUp() override
    {
        ViewPaint::SetUp();
        CWOptions::Get().m_colours[8] = line;
        CWOptions::Get().m_colours[0] = RGB(255, 255, 255);
        std::u16string text = u"before\r";
        for (int i = 0; i < 36; ++i)
            text += u"x\r";
        body->InsertText(0, (text + u"after").c_str(), nullptr, FALSE);
    }
    // end: 78, or one more after an object was put in the block.
    void Columns(int end = 78)
    {
        m_end = end;
        const INT pairs[12] = {500, 100, 500, 100, 500, 0};
        body->FormatColumns(3, 7, end, pairs, FALSE, TRUE);
        body->ReformatAll();
        view->SetZoom(4, 100);
        TestPumpMessages();
    }
    struct Block {
        int top, bottom, gap; // page units; the middle of the first gap
    };
    Block TheBlock()
    {
        const PageFormat& f = CWView::PageFormatOfPage(*doc, 0);
        const int textTop = PageFormat(f).TopMargin();
        const ColumnBlock& b = body->columnBlocks[body->FindColumnBlockAt(7)];
        EXPECT_EQ(b.Columns(), 3);
        int bottom = 0;
        for (int a = b.firstLine[0]; a <= body->FindLineAt(m_end); ++a)
            bottom = std::max<int>(bottom, body->GetLineOriginInFrame(a, 0).y + body->lines[a].height);
        return Block{textTop + body->GetLineOriginInFrame(b.firstLine[0], 0).y, textTop + bottom,
                     PageFormat(f).LeftMargin() + b.columns[0][0] + b.columns[0][1] / 2};
    }
    // Whether the line's colour shows within a pixel of (x, y) of the page.
    bool Inked(const Shot& shot, int x, int y)
    {
        const RECT r = PageToClient(RECT{x, y, x, y});
        for (int dx = r.left - 1; dx <= r.left + 1; ++dx)
            if (shot.At(dx, r.top) == line)
                return true;
        return false;
    }
    int m_end = 78;
};

TEST_F(ViewColumnLines, AFrameInFrontOfTheGapHidesItsLine)
{
    Columns();
    const Block b = TheBlock();
    ASSERT_GT(b.bottom - b.top, 300);
    const int third = (b.bottom - b.top) / 3;
    CFrame* frame = FrameInFrontOfText(b.gap - 100, b.top + third, 200, third);
    TestPumpMessages();
    RECT r{};
    frame->GetPageRect(0, r, FALSE);
    ASSERT_LT(r.left, b.gap);
    ASSERT_GT(r.right, b.gap);
    Shot shot(Paint("column-line-under-frame.png"));
    EXPECT_TRUE(Inked(shot, b.gap, b.top + third / 2)) << "above the frame";
    EXPECT_FALSE(Inked(shot, b.gap, (r.top + r.bottom) / 2)) << "under the frame";
    EXPECT_TRUE(Inked(shot, b.gap, b.bottom - third / 2)) << "below the frame";
}

TEST_F(ViewColumnLines, TheLinesStopShortOfTheTallestObjectOnAColumnsFirstLine)
{
    struct Case {
        int column;      // the column whose first line takes a picture; -1 for none
        bool inSecondLine; // the picture on the column's second line instead
        int shortening;
    } const cases[] = {{-1, false, 0}, {0, false, 25 + 150}, {0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.inSecondLine);
        TearDown();
        app.reset(); // one program at a time: the next start would share its globals
        SetUp();
        if (c.column >= 0) {
            auto* picture = new GImage(c.inSecondLine ? 9 : 7, body);
            picture->SetSize(200, 150);
            body->InsertField(picture, FALSE);
        }
        Columns(c.column >= 0 ? 79 : 78);
        const Block b = TheBlock();
        ASSERT_GT(b.bottom - b.top, 500);
        Shot shot(Paint("column-line-shortened.png"));
        EXPECT_TRUE(Inked(shot, b.gap, b.top + 10));
        const int end = b.bottom - c.shortening;
        EXPECT_TRUE(Inked(shot, b.gap, end - 15)) << "just above the line's end";
        if (c.shortening > 0) {
            EXPECT_FALSE(Inked(shot, b.gap, end + 15)) << "just below it";
        }
    }
}

// A shape over the main text and one in the header paint after every repaint and scroll; while
// the header is edited its shape lies in a live area of the layout; the layout holds as many
// areas after the last paint as after the first.
TEST_F(ViewPaint, DrawingObjectsOfTheTextAndTheHeaderStayLiveAcrossPaintsAndScrolls)
{
    using namespace qvo;
    std::u16string text;
    for (int i = 0; i < 120; ++i)
        text += u"Lines enough to fill several pages of the document.\r";
    body->InsertText(0, text, nullptr, FALSE);
    doc->GetSection(0).format.Switches() |= 2;
    CTextBody* header = doc->GetPageHeaderBody(0);
    ASSERT_TRUE(header && header->firstFrame && header->firstFrame->stub);
    header->InsertText(0, u"Header", nullptr, FALSE);
    const RECT inText{100, 600, 600, 1000}, inHeader{1200, 60, 1700, 200};
    auto shape = [&](const RECT& r) {
        return query<I_entity>(zoo::create_autoshape(
            doc->context, DRect{double(r.left), double(r.top), double(r.right), double(r.bottom)}, 1, {}));
    };
    ASSERT_TRUE(wdraw::InsertDrawingObject(*body, 0, shape(inText), CWPlaceHolder::Floating));
    ASSERT_TRUE(wdraw::InsertDrawingObject(*header, 2, shape(inHeader), CWPlaceHolder::Floating));
    doc->LayoutAllBodies();
    view->AfterEdit(0);
    TestPumpMessages();
    ASSERT_GE(view->GetPageCount(), 3);
    CWQVOLayout* layout = view->GetDrawingStub() ? view->GetDrawingStub()->layout() : nullptr;
    ASSERT_NE(layout, nullptr);
    // The shape style's light blue inside a rectangle of page 0.
    auto blue = [&](const Shot& shot, const RECT& r) {
        RECT c = PageToClient(r);
        InflateRect(&c, -3, -3);
        int n = 0;
        for (int y = std::max<int>(c.top, 0); y < c.bottom; ++y)
            for (int x = std::max<int>(c.left, 0); x < c.right; ++x)
                n += shot.At(x, y) == RGB(153, 204, 255);
        return n;
    };
    auto scrollAway = [&] {
        view->ScrollToDevicePosition(CPoint(0, 2000));
        TestPumpMessages();
        Paint("objects-scrolled.png");
        view->ScrollToDevicePosition(CPoint(0, 0));
        TestPumpMessages();
    };
    size_t areas = 0;
    for (int round = 0; round < 3; ++round) {
        Shot shot(Paint("objects.png"));
        EXPECT_GT(blue(shot, inText), 1000) << round;
        EXPECT_GT(blue(shot, inHeader), 200) << round;
        scrollAway();
        // A page's areas, its header's and its footer's, each made once.
        EXPECT_LE(layout->AreaCount(), 3u * size_t(view->GetPageCount())) << round;
        if (round == 0)
            areas = layout->AreaCount();
        EXPECT_EQ(layout->AreaCount(), areas) << round;
    }

    view->SendMessage(WM_COMMAND, 38617, 0); // the header is edited
    ASSERT_TRUE(layout->HeaderFooterMode());
    TPtr<IMP_page_group> group = header->firstFrame->stub->get_page_group();
    const RECT at = PageToClient(inHeader);
    const DPoint centre{(at.left + at.right) / 2.0, (at.top + at.bottom) / 2.0};
    for (int round = 0; round < 3; ++round) {
        Shot shot(Paint("objects-header.png"));
        EXPECT_GT(blue(shot, inHeader), 200) << round;
        TPtr<I_layout_area> area = layout->area_at(view->GetStubContext(), centre);
        ASSERT_TRUE(area) << round;
        EXPECT_EQ(query<IMP_page_group>(area->root_group()).get(), group.get());
        scrollAway();
        if (round == 0)
            areas = layout->AreaCount();
        EXPECT_EQ(layout->AreaCount(), areas) << round;
    }
}

// A paint of a window that is not the active one makes it the view that the frame follows.
TEST_F(ViewPaint, APaintMakesTheViewTheLastActivatedOneAndTheFramesCurrentView)
{
    CWView* first = view;
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    ASSERT_NE(main, nullptr);
    main->SendMessage(WM_COMMAND, ID_WINDOW_NEW, 0);
    TestPumpMessages();
    CWView* second = GetActiveWView();
    ASSERT_TRUE(second && second != first);
    ASSERT_EQ(CWView::GetLastActivatedView(), second);
    CWCustomFrameData::LastZoomText() = u"100%";
    Paint("first-again.png");
    EXPECT_EQ(CWView::GetLastActivatedView(), first);
    EXPECT_EQ(CWCustomFrameData::LastZoomText(), CString(u"GGG"));
}

// Two windows of one document at 100 % and 200 %: each paints its underline as long as its own
// text, whichever window has the focus.
TEST_F(ViewPaint, EachWindowDrawsTheTextAtItsOwnZoom)
{
    // Letters without strokes across: the underline is the only long dark row.
    body->InsertText(0, u"iiiiiiii", nullptr, FALSE);
    body->SetFontSize(0, 8, 120);
    body->SetFontEffects(0, 8, GFontStyle::Underline);
    body->ReformatAll();
    view->SetZoom(4, 200);
    CWView* first = view;
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    ASSERT_NE(main, nullptr);
    main->SendMessage(WM_COMMAND, ID_WINDOW_NEW, 0);
    TestPumpMessages();
    CWView* second = GetActiveWView();
    ASSERT_TRUE(second && second != first && second->GetWDocument() == doc);
    second->GetParentFrame()->MoveWindow(0, 0, 1000, 700);
    second->SetZoom(4, 100);
    second->SetFocus();
    TestPumpMessages();
    ASSERT_EQ(doc->GetActiveView(), second);

    // The longest run of dark pixels in one row below the letters' baseline.
    auto underline = [&](CWView* v, const char* name) {
        view = v;
        Shot shot(Paint(name));
        const POINT from = CaretPoint(body, 0), to = CaretPoint(body, 8);
        int longest = 0;
        for (int y = std::max<int>(from.y, 0); y < from.y + 250 && y < 650; ++y) {
            int run = 0;
            for (int x = std::max<int>(from.x - 20, 0); x < to.x + 20; ++x) {
                const COLORREF c = shot.At(x, y);
                run = GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return std::pair<int, int>{longest, int(to.x - from.x)};
    };
    for (CWView* v : {first, second}) {
        const auto [line, width] = underline(v, v == first ? "zoom-200.png" : "zoom-100.png");
        EXPECT_NEAR(line, width, 4) << (v == first ? 200 : 100);
    }
    view = first;
}

} // namespace

// The page's text is drawn run by run by the view: a tab shows the view's black arrow in its gap
// and no mark is drawn over the text in a colour of its own; an underline lies a twelfth of the
// text's size below the baseline and is an eighteenth of it thick; raised text stands above the
// baseline.
TEST_F(ViewPaint, ThePagesRunsShowTheViewsMarksUnderlinesAndRaisedText)
{
    const auto dark = [](COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; };
    const auto tinted = [](COLORREF c) { return GetBValue(c) > GetRValue(c) + 40; };
    // Rows [top, bottom) of the columns [x0, x1) that hold dark ink.
    const auto darkRows = [&](const Shot& shot, int x0, int x1, int top, int bottom) {
        std::set<int> rows;
        for (int y = top; y < bottom; ++y)
            for (int x = x0; x < x1; ++x)
                if (dark(shot.At(x, y)))
                    rows.insert(y);
        return rows;
    };

    // The tab arrow: a shaft of at least five pixels in one row of the gap; nothing blue.
    body->InsertText(0, u"mm\tmm", nullptr, FALSE);
    body->ReformatAll();
    CWView::s_bShowMarks = TRUE;
    {
        Shot shot(Paint("tab-mark.png"));
        const POINT gapFrom = CaretPoint(body, 2), gapTo = CaretPoint(body, 3);
        ASSERT_GT(gapTo.x - gapFrom.x, 12);
        int longest = 0, tint = 0;
        for (int y = gapFrom.y; y < gapFrom.y + 25; ++y) {
            int run = 0;
            for (int x = gapFrom.x + 1; x < gapTo.x - 1; ++x) {
                run = dark(shot.At(x, y)) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            for (int x = gapFrom.x - 20; x < gapTo.x + 20; ++x)
                tint += tinted(shot.At(x, y));
        }
        EXPECT_GE(longest, 5);
        EXPECT_EQ(tint, 0);
    }
    CWView::s_bShowMarks = FALSE;

    // 18 mm letters: the line starts 1.5 mm (6 pixels) below the baseline and is 1 mm thick.
    body->DeleteRange(0, body->GetTextLength() - 3, FALSE);
    body->InsertText(0, u"mmmm", nullptr, FALSE);
    body->SetFontSize(0, 4, 180);
    body->ReformatAll();
    const POINT from = CaretPoint(body, 0), to = CaretPoint(body, 4);
    const std::set<int> plain = darkRows(Shot(Paint("plain.png")), from.x + 2, to.x - 2, from.y, from.y + 150);
    ASSERT_FALSE(plain.empty());
    const int baseline = *plain.rbegin();
    body->SetFontEffects(0, 4, GFontStyle::Underline);
    body->ReformatAll();
    std::set<int> line = darkRows(Shot(Paint("underlined.png")), from.x + 2, to.x - 2, baseline + 1, baseline + 30);
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR(*line.begin(), baseline + 6, 1);
    EXPECT_NEAR(int(line.size()), 4, 1);

    // The second half raised: its lowest ink is well above the first half's baseline.
    body->SetFontEffects(0, 4, 0);
    body->SetFontEffects(2, 4, GFontStyle::Superscript);
    body->ReformatAll();
    Shot raised(Paint("raised.png"));
    const POINT half = CaretPoint(body, 2), end = CaretPoint(body, 4);
    const std::set<int> low = darkRows(raised, from.x + 2, half.x - 2, from.y, from.y + 150);
    const std::set<int> high = darkRows(raised, half.x + 2, end.x - 2, from.y, from.y + 150);
    ASSERT_FALSE(low.empty());
    ASSERT_FALSE(high.empty());
    EXPECT_LT(*high.rbegin(), *low.rbegin() - 5);
}

namespace {

class ShownFrame : public qvwtest::AppFixture {};

} // namespace

// Every pixel of the shown frame is painted by some window: the maximized document window's
// caption band above the ruler, the view's scroll bar, the edges of the MDI client and of the
// splitter showed black on the display, drawn by nobody.
TEST_F(ShownFrame, NothingOfItIsLeftUnpainted)
{
    UserMarkUnpaintedForTesting(TRUE);
    BOOL started = FALSE;
    std::unique_ptr<CWApp> app = Start({}, &started);
    ASSERT_TRUE(started);
    ASSERT_NE(app->m_pMainWnd, nullptr);
    app->m_pMainWnd->MoveWindow(0, 0, 1200, 800);
    TestPumpMessages();
    RECT bounds{};
    const int unpainted = UserCountUnpaintedPixelsForTesting(app->m_pMainWnd->m_hWnd, &bounds);
    UserMarkUnpaintedForTesting(FALSE);
    EXPECT_EQ(unpainted, 0) << bounds.left << "," << bounds.top << " " << bounds.right << "," << bounds.bottom;
    Finish(*app);
}

