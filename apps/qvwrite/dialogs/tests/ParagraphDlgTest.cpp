// The paragraph page: mixed values as empty edits, line spacing entries, moving bounds and the
// preview's geometry.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/ParagraphDlg.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"

#include <cmath>

using namespace wpdtest;

namespace {
class ParagraphPage : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        CWOptions::Get().m_nUnits = 1;
    }
    void TearDown() override
    {
        Close();
        DialogTest::TearDown();
    }
    void Open(GParaStyle& f)
    {
        page = std::make_unique<CWFormatParagraph>(&f);
        page->m_nWidth = 800;
        page->m_nHeight = 2500;
        sheet = std::make_unique<CPropertySheet>(u"Paragraph");
        sheet->AddPage(page.get());
        ASSERT_TRUE(sheet->Create(frame));
    }
    void Ok()
    {
        sheet->PressButton(PSBTN_OK);
        Close();
    }
    void Close()
    {
        if (sheet && sheet->m_hWnd)
            sheet->DestroyWindow();
        sheet.reset();
    }
    std::unique_ptr<CWFormatParagraph> page;
    std::unique_ptr<CPropertySheet> sheet;
};
} // namespace

TEST_F(ParagraphPage, MixedValuesStayUnsetAndEmptiedOnesBecomeZero)
{
    GParaStyle f;
    f.m_nLeftIndent = {0, 0};   // mixed
    f.m_nRightIndent = {50, 1}; // set
    Open(f);
    EXPECT_EQ(page->m_left.GetEditText(), u"");
    EXPECT_EQ(page->m_right.GetEditText(), u"5.0 mm");
    page->m_right.SetTextValue(u"");
    Ok();
    EXPECT_EQ(f.m_nLeftIndent.defined, 0);
    EXPECT_EQ(f.m_nRightIndent.defined, 1);
    EXPECT_EQ(f.m_nRightIndent.value, 0);
}

TEST_F(ParagraphPage, LineSpacingEntries)
{
    GParaStyle f;
    f.m_fLineSpacing = 1.5f;
    f.m_bLineSpacingDefined = 1;
    f.m_nLineHeight = {0, 1};
    Open(f);
    EXPECT_EQ(page->m_spacingCombo.GetCurSel(), 1);
    Close();

    f.m_nLineHeight = {120, 1};
    Open(f);
    EXPECT_EQ(page->m_spacingCombo.GetCurSel(), 4);
    EXPECT_EQ(page->m_exact.GetEditText(), u"12.0 mm");
    // Entry 2 after the exact height: multiple 2.0, exact height 0.
    page->m_spacingCombo.SetCurSel(2);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55296, CBN_SELCHANGE), 0);
    Ok();
    EXPECT_FLOAT_EQ(f.m_fLineSpacing, 2.0f);
    EXPECT_EQ(f.m_nLineHeight.value, 0);
}

namespace {
// A paragraph's line spacing as a .docx gives it: w:line in twentieths of a point.
GParaStyle Spacing(int line, int rule) // rule 0 auto, 1 at least, 2 exact
{
    GParaStyle f;
    f.m_bLineSpacingDefined = 1;
    if (rule == 0) {
        f.m_fLineSpacing = float(line) / 240.0f;
        f.m_nLineHeight = {0, 1};
        f.m_nLineRule = 1;
    } else {
        f.m_fLineSpacing = 1.0f;
        f.m_nLineHeight = {SHORT(std::lround(line * 254.0 / 1440.0)), 1};
        f.m_nLineRule = BYTE(rule);
    }
    return f;
}
int LineTwips(const GParaStyle& f) { return int(std::lround(double(f.m_fLineSpacing) * 240.0)); }
} // namespace

// Each spacing opens as its own entry with its value, and OK without a change gives it back as
// it was (a multiple such as 1.15 opened as an exact height of 0).
TEST_F(ParagraphPage, LineSpacingsShowAsTheirEntryAndSurviveOk)
{
    struct Row {
        int line, rule;
        int entry;
        const char16_t* value; // nullptr: not looked at
    };
    const Row rows[] = {
        {240, 0, 0, nullptr},      {276, 0, 6, u"1.15"},  {360, 0, 1, nullptr},  {480, 0, 2, nullptr},
        {250, 0, 6, u"1.04"},      {720, 0, 6, u"3"},     {240, 1, 5, u"4.2 mm"}, {360, 2, 4, u"6.4 mm"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "line " << r.line << " rule " << r.rule);
        GParaStyle f = Spacing(r.line, r.rule);
        const GParaStyle before = f;
        Open(f);
        EXPECT_EQ(page->m_spacingCombo.GetCurSel(), r.entry);
        if (r.value != nullptr) {
            EXPECT_EQ(page->m_exact.GetEditText(), r.value);
        }
        WCHAR label[32] = {};
        page->m_spacingCombo.GetLBText(r.entry, label);
        const std::u16string_view names[] = {u"Single", u"1.5 lines", u"Double", u"2.5 lines",
                                             u"Exactly", u"At least", u"Multiple"};
        EXPECT_EQ(std::u16string_view(label), names[r.entry]);
        Ok();
        EXPECT_FLOAT_EQ(f.m_fLineSpacing, before.m_fLineSpacing);
        EXPECT_EQ(f.m_nLineHeight.value, before.m_nLineHeight.value);
        EXPECT_EQ(f.m_nLineRule, before.m_nLineRule);
        EXPECT_EQ(f.m_bLineSpacingDefined, 1);
        if (r.rule == 0) {
            EXPECT_EQ(LineTwips(f), r.line);
        }
    }
}

TEST_F(ParagraphPage, ChosenSpacingsReachTheParagraph)
{
    // Multiple, typed 1.15: 276/240. A selection of mixed spacings takes it too.
    GParaStyle f;
    f.m_fLineSpacing = 1.0f;
    f.m_bLineSpacingDefined = 0;
    f.m_nLineHeight = {0, 0};
    Open(f);
    page->m_spacingCombo.SetCurSel(CWFormatParagraph::MultipleEntry);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55296, CBN_SELCHANGE), 0);
    HWND value = ::GetDlgItem(page->m_hWnd, 55305);
    EXPECT_EQ(page->m_exact.GetEditText(), u"3");
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, 55613))) << "a length's spin beside lines";
    ::SetWindowTextW(value, u"1.15");
    Ok();
    EXPECT_EQ(LineTwips(f), 276);
    EXPECT_EQ(f.m_nLineHeight.value, 0);
    EXPECT_EQ(f.m_bLineSpacingDefined, 1);
    EXPECT_EQ(f.m_nLineHeight.defined, 1);

    // Text that is no number keeps the multiple.
    Open(f);
    EXPECT_EQ(page->m_exact.GetEditText(), u"1.15");
    ::SetWindowTextW(::GetDlgItem(page->m_hWnd, 55305), u"x2");
    Ok();
    EXPECT_EQ(LineTwips(f), 276);

    // Exactly 6.4 mm, then at least 12 pt over it: the height and its rule.
    Open(f);
    page->m_spacingCombo.SetCurSel(CWFormatParagraph::ExactEntry);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55296, CBN_SELCHANGE), 0);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, 55613)));
    page->m_exact.SetTextValue(u"6.4 mm");
    Ok();
    EXPECT_EQ(f.m_nLineHeight.value, 64);
    EXPECT_EQ(f.m_nLineRule, 2);
    EXPECT_TRUE(f.IsExactHeight());

    Open(f);
    EXPECT_EQ(page->m_spacingCombo.GetCurSel(), CWFormatParagraph::ExactEntry);
    page->m_spacingCombo.SetCurSel(CWFormatParagraph::AtLeastEntry);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55296, CBN_SELCHANGE), 0);
    page->m_exact.SetTextValue(u"12 pt");
    Ok();
    EXPECT_EQ(f.m_nLineHeight.value, 42);
    EXPECT_EQ(f.m_nLineRule, 1);

    // Back to a multiple: the height goes.
    Open(f);
    EXPECT_EQ(page->m_spacingCombo.GetCurSel(), CWFormatParagraph::AtLeastEntry);
    page->m_spacingCombo.SetCurSel(CWFormatParagraph::MultipleEntry);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55296, CBN_SELCHANGE), 0);
    ::SetWindowTextW(::GetDlgItem(page->m_hWnd, 55305), u"1.5");
    Ok();
    EXPECT_EQ(f.m_nLineHeight.value, 0);
    EXPECT_FLOAT_EQ(f.m_fLineSpacing, 1.5f);
}

TEST_F(ParagraphPage, ARightIndentLimitsTheLeftIndents)
{
    GParaStyle f;
    f.m_nRightIndent = {400, 1};
    f.m_nLeftIndent = {0, 1};
    Open(f);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55314, EN_KILLFOCUS), 0);
    EXPECT_EQ(page->m_nLeftMax, 400);
    page->m_left.SetTextValue(u"60 mm");
    page->m_left.m_bEdited = 1;
    page->UpdateData(TRUE);
    EXPECT_EQ(page->m_left.GetValue(), 400);
}

TEST_F(ParagraphPage, ThePreviewShrinksLinesRatherThanCrossing)
{
    GParaStyle f;
    f.m_nLeftIndent = {1200, 1};
    f.m_nRightIndent = {200, 1};
    f.m_nFirstIndent = {0, 1};
    f.m_nAlign = 1;
    CWFormatParagraph p(&f);
    p.m_nSpacing = 0;
    const auto bars = p.PreviewBars(0.1);
    ASSERT_EQ(bars.size(), 12u);
    // G = 115 pushes the right edge to 115 - G: the indented lines have no width.
    EXPECT_EQ(bars[5].width, 0);
    EXPECT_EQ(bars[4].y, 24);
    EXPECT_EQ(bars[5].y, 30);
    EXPECT_EQ(bars[8].y, 24 + 4 * 6);
}

TEST_F(ParagraphPage, ThePreviewSavedAsPngShowsTheIndentedSample)
{
    GParaStyle f;
    f.m_nLeftIndent = {300, 1}; // 30 mm of a 115 mm line: 30 pixels
    f.m_nRightIndent = {0, 1};
    f.m_nFirstIndent = {0, 1};
    f.m_nAlign = 1; // left
    CWFormatParagraph p(&f);
    p.m_nSpacing = 0;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 160, 170);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    p.PaintPreview(dc, RECT{0, 0, 160, 170});
    const std::string png = (root / "paragraph.png").string();
    ASSERT_TRUE(GdiSaveDCPng(dc, png.c_str()));
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);

    // Read back from the file: the page starts at (15, 10), its text at (25, 20).
    HBITMAP saved = GdiLoadBitmapPng(png.c_str());
    ASSERT_NE(saved, nullptr);
    HDC read = ::CreateCompatibleDC(nullptr);
    HGDIOBJ was = ::SelectObject(read, saved);
    struct Pixel {
        int x, y;
        COLORREF colour;
        const char* what;
    };
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (const Pixel& px : {Pixel{0, 80, RGB(0, 0, 0), "the frame"}, Pixel{159, 80, face, "beside the frame"},
                            Pixel{20, 100, RGB(255, 255, 255), "the page"},
                            Pixel{40, 22, RGB(0xA0, 0xA0, 0xA0), "the paragraph before"},
                            Pixel{60, 52, RGB(0x50, 0x50, 0x50), "the indented sample's second line"},
                            Pixel{50, 52, RGB(255, 255, 255), "inside the indent"},
                            Pixel{30, 46, RGB(0x50, 0x50, 0x50), "the first line, not indented"}})
        EXPECT_EQ(::GetPixel(read, px.x, px.y), px.colour) << px.what;
    ::SelectObject(read, was);
    ::DeleteObject(saved);
    ::DeleteDC(read);
}

namespace {
// The preview control's pixel at a point of its window, as the page shows it.
COLORREF PreviewPixel(HWND preview, const std::filesystem::path& png, int x, int y)
{
    if (!UserSaveWindowPng(preview, png.c_str()))
        return CLR_INVALID;
    HBITMAP saved = GdiLoadBitmapPng(png.c_str());
    if (saved == nullptr)
        return CLR_INVALID;
    HDC read = ::CreateCompatibleDC(nullptr);
    HGDIOBJ was = ::SelectObject(read, saved);
    const COLORREF c = ::GetPixel(read, x, y);
    ::SelectObject(read, was);
    ::DeleteObject(saved);
    ::DeleteDC(read);
    return c;
}
} // namespace

// The page's preview control shows the framed page and its sample (it showed a blank face:
// the preview was drawn on the page's paint and covered by the control's own), and follows a
// click on another alignment.
TEST_F(ParagraphPage, ThePreviewControlShowsTheSampleAndFollowsTheAlignment)
{
    GParaStyle f;
    f.m_nLeftIndent = {0, 1};
    f.m_nRightIndent = {0, 1};
    f.m_nFirstIndent = {0, 1};
    f.m_nAlign = 1; // left
    Open(f);
    HWND preview = ::GetDlgItem(page->m_hWnd, 55319);
    ASSERT_NE(preview, nullptr);
    const std::filesystem::path png = root / "paragraph-control.png";
    EXPECT_EQ(PreviewPixel(preview, png, 0, 60), RGB(0, 0, 0)) << "the frame";
    EXPECT_EQ(PreviewPixel(preview, png, 20, 12), RGB(255, 255, 255)) << "the page";
    // The sample's short last line: at the left edge when left aligned, away from it centred.
    const COLORREF sample = RGB(0x50, 0x50, 0x50);
    int y = -1;
    for (int row = 20; row < 120 && y < 0; ++row)
        if (PreviewPixel(preview, png, 26, row) == sample && PreviewPixel(preview, png, 26, row + 6) != sample)
            y = row;
    ASSERT_GT(y, 0) << "no sample in the control";
    ::SendMessage(::GetDlgItem(page->m_hWnd, 55144), BM_CLICK, 0, 0);
    EXPECT_NE(PreviewPixel(preview, png, 26, y), sample) << "the centred last line does not start at the edge";
}

// The Spacing group holds all its rows, the exact height's too (its frame ran through that
// row), and stays clear of the preview below it.
TEST_F(ParagraphPage, TheSpacingGroupHoldsTheExactHeightAndClearsThePreview)
{
    GParaStyle f;
    Open(f);
    HWND group = nullptr;
    for (HWND child = ::GetWindow(page->m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        WCHAR text[32] = {};
        ::GetWindowTextW(child, text, 32);
        if (std::u16string_view(text) == u"Spacing")
            group = child;
    }
    ASSERT_NE(group, nullptr);
    RECT box{}, exact{}, preview{}, overlap{};
    ::GetWindowRect(group, &box);
    ::GetWindowRect(::GetDlgItem(page->m_hWnd, 55305), &exact);
    ::GetWindowRect(::GetDlgItem(page->m_hWnd, 55319), &preview);
    EXPECT_LT(exact.bottom, box.bottom) << "the exact height's edit crosses the group's frame";
    EXPECT_FALSE(::IntersectRect(&overlap, &box, &preview)) << "the group overlaps the preview";
}
