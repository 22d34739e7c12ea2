// The text-to-columns wizard: its pages driven as a modeless wizard, and the whole run through
// the scripted modal sheet, with what it hands back and what it remembers for the next run.
#include "libs/qvdialogs/columns/TextToColumnWizard.h"

#include "DialogsTestSupport.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/ScrollBar.h"

#include <string>
#include <vector>

namespace {

// The host's lines; a line given as "<null>" comes back as a null pointer.
class Lines : public CSITextProvider {
public:
    // The lines do not change after construction, so the pointers GetLine returns stay valid as
    // long as this object lives.
    explicit Lines(std::vector<std::u16string> lines) : m_lines(std::move(lines)) {}
    LPCWSTR GetFirstLine() override
    {
        m_cursor = 0;
        return GetLine(0);
    }
    LPCWSTR GetNextLine() override { return GetLine(++m_cursor); }
    INT GetLineCount() override { return INT(m_lines.size()); }
    LPCWSTR GetLine(INT index) override
    {
        // Past either end the answer is null too, so a null pointer alone does not tell a null
        // line from the end. The index is tested for a negative value before the cast, which would
        // turn it into a huge number.
        if (index < 0 || size_t(index) >= m_lines.size() || m_lines[size_t(index)] == u"<null>")
            return nullptr;
        return m_lines[size_t(index)].c_str();
    }

private:
    std::vector<std::u16string> m_lines;
    INT m_cursor = 0;
};

// A width pads short lines with x and never cuts: width 8 makes "line7xxx" of "line7". Width 0
// adds nothing.
std::vector<std::u16string> Numbered(int count, size_t width = 0)
{
    std::vector<std::u16string> out;
    for (int i = 0; i < count; ++i) {
        std::u16string line = u"line";
        for (char c : std::to_string(i))
            line += char16_t(c);
        if (line.size() < width)
            line.append(width - line.size(), u'x');
        out.push_back(line);
    }
    return out;
}

using Rows = std::vector<std::vector<std::u16string>>;

// Every line through the result as the host reads it; a skipped line gives an empty row.
Rows ReadBack(CSTextToColumnResult& r)
{
    Rows rows;
    // Starting from 0 lets the same result be read more than once.
    r.cursor = 0;
    LPCWSTR line = r.provider->GetFirstLine();
    while (r.cursor < r.lineCount) {
        LPWSTR* fields = nullptr;
        // A null line gives -1 and a skipped one 0; both leave the row empty but still take their
        // place in the result.
        const INT n = r.splitter->Split(line, fields);
        std::vector<std::u16string> row;
        for (INT k = 0; k < n; ++k)
            row.push_back(fields[k] ? fields[k] : u"<null>");
        rows.push_back(row);
        // The cursor moves first, so the provider is not asked for a line beyond the last.
        if (++r.cursor < r.lineCount)
            line = r.provider->GetNextLine();
    }
    return rows;
}

bool Checked(CWnd& page, int id)
{
    return ::SendMessageW(::GetDlgItem(page.m_hWnd, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Click(CWnd& page, int id)
{
    // Only the notification is sent; the check state stays as it is.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
}

void SetCheck(CDialog& page, int id, bool on)
{
    ::SendMessageW(::GetDlgItem(page.m_hWnd, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    // BM_SETCHECK notifies nobody, so the click has to follow. The order matters, because the page
    // reads the boxes when it handles the click.
    Click(page, id);
}

int ColumnCount(CListCtrl& list)
{
    int n = 0;
    LVCOLUMN column = {};
    column.mask = LVCF_WIDTH;
    // The list is asked for one column after another until GetColumn fails, and the first failing
    // index is the count. Asking for the width alone needs no text buffer.
    while (list.GetColumn(n, &column))
        ++n;
    return n;
}

std::u16string ColumnHeader(CListCtrl& list, int index)
{
    WCHAR text[64] = {};
    LVCOLUMN column = {};
    column.mask = LVCF_TEXT;
    // The caller provides the buffer, and the list must be told its size along with it.
    column.pszText = text;
    column.cchTextMax = 64;
    list.GetColumn(index, &column);
    return text;
}

std::u16string ItemText(CWnd& page, int id)
{
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), text, 256);
    return text;
}

// Gives -1 when nothing is selected.
int ComboSelection(CWnd& page, int id) { return int(::SendMessageW(::GetDlgItem(page.m_hWnd, id), CB_GETCURSEL, 0, 0)); }

// Scripted steps name the modal sheet by this title.
constexpr const char16_t* kTitle = u"Text to columns";

// The remembered choices are static members and outlive a wizard, so SetUp puts them back before
// each test. Tests then either open pages in the modeless m_sheet or let CSTextToColumn run its
// own modal sheet from a script.
class WizardTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        // Every test starts as the first wizard of the process.
        CST2CMethodDlg::m_GlobalFixed = 1;
        CST2CDelimitedDlg::m_GlobalDelims = CString(u"");
        CST2CDelimitedDlg::m_GlobalAsOne = false;
        CST2CDelimitedDlg::m_GlobalTQ = u'"';
        ASSERT_TRUE(m_host.Make(800, 600));
    }
    void TearDown() override
    {
        // Tests that use another sheet leave this one without a window. Where there is one, it
        // goes before the host that is its parent.
        if (m_sheet.m_hWnd)
            m_sheet.DestroyWindow();
        m_host.DestroyWindow();
        TestPumpMessages();
        // Clears steps a failed test may have left, which the next modal sheet could otherwise
        // pick up.
        HeadlessScriptSetForTesting({});
    }
    // A modeless wizard over the given pages, starting on `start`.
    void Open(std::vector<CPropertyPage*> pages, int start = 0)
    {
        for (CPropertyPage* p : pages)
            m_sheet.AddPage(p);
        // Wizard mode and the first page are set before Create, so the window comes up with both.
        m_sheet.SetWizardMode();
        m_sheet.SetActivePage(start);
        ASSERT_TRUE(m_sheet.Create(&m_host));
        TestPumpMessages();
    }
    bool SheetButton(int id)
    {
        CWnd* button = m_sheet.GetDlgItem(id);
        // A missing button and a disabled one both give false.
        return button && button->IsWindowEnabled();
    }
    dlgtest::LogWnd m_host;
    CPropertySheet m_sheet{u"wizard"};
};

TEST_F(WizardTest, FirstWizardStartsOnFixedWithTheDefaultDelimitedChoices)
{
    Lines lines(Numbered(3));
    CST2CMethodDlg method;
    CST2CFixedDlg fixed;
    CST2CDelimitedDlg delimited;
    // These two pages share a base class with the list preview; the fixed page has a ruler in its
    // place and is set up separately.
    for (auto* page : std::vector<CST2CListPage*>{&method, &delimited})
        page->SetLines(&lines);
    fixed.SetLines(&lines);
    Open({&method, &fixed, &delimited});
    EXPECT_TRUE(Checked(method, 55194));
    EXPECT_FALSE(Checked(method, 55195));
    EXPECT_FALSE(Checked(method, 55198));
    EXPECT_TRUE(SheetButton(ID_WIZNEXT));
    EXPECT_FALSE(SheetButton(ID_WIZBACK)) << "the method page enables Next only";
    // The raw lines, one item each.
    EXPECT_EQ(method.Preview().GetItemCount(), 3);
    EXPECT_EQ(std::u16string(method.Preview().GetItemText(2, 0).GetString()), u"line2");

    // Delimited chosen: Next goes to the delimited page, with nothing checked and '"' as qualifier.
    method.CheckRadioButton(55194, 55195, 55195);
    ASSERT_TRUE(m_sheet.PressButton(PSBTN_NEXT));
    TestPumpMessages();
    // The fixed page comes second in the sheet and is skipped, so the target depends on the
    // choice, not on the page order.
    EXPECT_EQ(m_sheet.GetActivePage(), &delimited);
    EXPECT_EQ(CST2CMethodDlg::m_GlobalFixed, 0);
    // The two values run in opposite senses: m_GlobalFixed is 0 and m_method is 1 for delimited.
    EXPECT_EQ(method.m_method, 1);
    EXPECT_TRUE(SheetButton(ID_WIZBACK));
    EXPECT_TRUE(SheetButton(ID_WIZFINISH));
    // The six delimiter boxes have consecutive ids.
    for (int id = 55203; id <= 55208; ++id)
        EXPECT_FALSE(Checked(delimited, id)) << id;
    EXPECT_FALSE(Checked(delimited, 55210));
    EXPECT_EQ(ComboSelection(delimited, 55212), 0);

    // Back returns to the method page; Fixed then leads to the fixed page.
    ASSERT_TRUE(m_sheet.PressButton(PSBTN_BACK));
    TestPumpMessages();
    EXPECT_EQ(m_sheet.GetActivePage(), &method);
    method.CheckRadioButton(55194, 55195, 55194);
    ASSERT_TRUE(m_sheet.PressButton(PSBTN_NEXT));
    TestPumpMessages();
    EXPECT_EQ(m_sheet.GetActivePage(), &fixed);
    // Going back and choosing again overwrites what the first Next had remembered.
    EXPECT_EQ(CST2CMethodDlg::m_GlobalFixed, 1);
}

TEST_F(WizardTest, DelimitedPageBuildsItsSetFromTheBoxesAndTheOthersEdit)
{
    Lines lines({u"a,b;c", u"d e.f"});
    CST2CDelimitedDlg page;
    page.SetLines(&lines);
    Open({&page});
    SetCheck(page, 55206, true); // comma
    EXPECT_EQ(std::u16string(page.Delimiters()), u",");
    // Row 0 is cut at its comma only, since the semicolon is not in the set yet.
    EXPECT_EQ(std::u16string(page.Preview().GetItemText(0, 1).GetString()), u"b;c");
    SetCheck(page, 55205, true); // semicolon
    SetCheck(page, 55204, true); // space
    // Checked boxes are appended in the order of the clicks, not in the order of the boxes on the
    // page.
    EXPECT_EQ(std::u16string(page.Delimiters()), u",; ");
    EXPECT_EQ(std::u16string(page.Preview().GetItemText(1, 1).GetString()), u"e.f");
    SetCheck(page, 55205, false);
    EXPECT_EQ(std::u16string(page.Delimiters()), u", ") << "the first occurrence is removed, the rest moves up";

    // Typing into the others edit checks "Others" and rebuilds: others first, then the boxes in
    // the order Tab, Dot, Comma, Semicolon, Space.
    SetCheck(page, 55207, true); // dot
    page.SetDlgItemText(55209, u"x,");
    // The notification is sent by hand, as typing would cause it, so that the rebuild certainly
    // runs.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55209, EN_CHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, 55209)));
    EXPECT_TRUE(Checked(page, 55208));
    // The comma now stands twice, once from the edit and once from its own box. Duplicates are
    // kept, so taking out the others, x and a comma, still leaves the comma of the box.
    EXPECT_EQ(std::u16string(page.Delimiters()), u"x,., ");
    SetCheck(page, 55208, false);
    EXPECT_EQ(std::u16string(page.Delimiters()), u"., ");

    // The qualifier list: '"', '\'' and "<none>"; the splitter follows the pick.
    HWND combo = ::GetDlgItem(page.m_hWnd, 55212);
    ASSERT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    AfxSetControlValueForTesting(combo, u"<none>");
    // The entry without a qualifier is stored as 0, the value that turns quoting off in the
    // splitter.
    EXPECT_EQ(page.GetConvertor()->m_qualifier, 0);
    AfxSetControlValueForTesting(combo, u"'");
    EXPECT_EQ(page.GetConvertor()->m_qualifier, u'\'');
    SetCheck(page, 55210, true);
    EXPECT_TRUE(page.GetConvertor()->m_treatAsOne);
    EXPECT_FALSE(page.GetConvertor()->IsFixed());
}

TEST_F(WizardTest, PreviewAddsColumnsOnlyAsFarAsARowNeeds)
{
    Lines lines({u"a,b", u"c,d,e,f", u"g", u"<null>"});
    // Set before the page is constructed, so that the page starts from it; the comma box shows
    // that it did.
    CST2CDelimitedDlg::m_GlobalDelims = CString(u",");
    CST2CDelimitedDlg page;
    page.SetLines(&lines);
    Open({&page});
    EXPECT_TRUE(Checked(page, 55206));
    CListCtrl& list = page.Preview();
    // The rows have 2, 4, 1 and 0 fields, and the widest one decides the number of columns.
    EXPECT_EQ(ColumnCount(list), 4);
    EXPECT_EQ(ColumnHeader(list, 0), u"0");
    EXPECT_EQ(ColumnHeader(list, 3), u"Next");
    EXPECT_EQ(std::u16string(list.GetItemText(1, 3).GetString()), u"f");
    EXPECT_EQ(std::u16string(list.GetItemText(2, 0).GetString()), u"g");
    EXPECT_EQ(std::u16string(list.GetItemText(3, 0).GetString()), u"") << "a null line has no fields";
}

TEST_F(WizardTest, FewLinesHideTheScrollBarAndManyScrollByPages)
{
    {
        Lines few(Numbered(2));
        CST2CMethodDlg method;
        method.SetLines(&few);
        CPropertySheet sheet(u"few");
        sheet.AddPage(&method);
        sheet.SetWizardMode();
        ASSERT_TRUE(sheet.Create(&m_host));
        HWND bar = ::GetDlgItem(method.m_hWnd, 55201);
        RECT barRect, listRect;
        ::GetWindowRect(bar, &barRect);
        ::GetWindowRect(method.Preview().m_hWnd, &listRect);
        EXPECT_FALSE(::IsWindowVisible(bar));
        // Both rectangles are in screen coordinates, so their right edges can be compared
        // directly.
        EXPECT_EQ(listRect.right, barRect.right) << "the list covers the scroll bar's place";
        EXPECT_EQ(method.PageSize(), 2);
        sheet.DestroyWindow();
    }
    // One pass has short lines and the other lines of 400 characters, which overflow the list
    // sideways.
    for (size_t width : {size_t(0), size_t(400)}) {
        Lines many(Numbered(50, width));
        CST2CMethodDlg method;
        method.SetLines(&many);
        CPropertySheet sheet(u"many");
        sheet.AddPage(&method);
        sheet.SetWizardMode();
        ASSERT_TRUE(sheet.Create(&m_host));
        const int page = method.PageSize();
        // Keeps the page step at 2 or more even after the deduction below, so stepping one line up
        // does not yet reach the top.
        ASSERT_GT(page, 2);
        HWND bar = ::GetDlgItem(method.m_hWnd, 55201);
        EXPECT_TRUE(::IsWindowVisible(bar));
        EXPECT_EQ(method.HasHorizontalOverflow(), width > 0);
        // With horizontal overflow a page step is one line shorter: a page of 10 moves by 9.
        const int step = page - (width > 0 ? 1 : 0);
        method.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(method.ScrollPosition(), step) << width;
        EXPECT_EQ(std::u16string(method.Preview().GetItemText(0, 0).GetString()),
                  many.GetLine(step)) << "the preview starts at the new first line";
        method.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(method.ScrollPosition(), step - 1);
        method.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), reinterpret_cast<LPARAM>(bar));
        method.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(method.ScrollPosition(), 0) << "kept within the range";
        // The wheel: three lines a notch, down for a negative delta.
        method.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
        EXPECT_EQ(method.ScrollPosition(), 3);
        // The sheet is closed before its page and lines go out of scope, and the next pass starts
        // with new ones.
        sheet.DestroyWindow();
    }
}

TEST_F(WizardTest, RulerClicksAddAndDoubleClicksRemoveBreaks)
{
    Lines lines({u"klmnopqrstuv", u"klmno", u"kl"});
    CST2CFixedDlg page;
    page.SetLines(&lines);
    Open({&page});
    CSFixedWidthColsFileCtrl& ruler = page.Ruler();
    ASSERT_TRUE(::IsWindow(ruler.m_hWnd));
    EXPECT_EQ(::GetDlgItem(page.m_hWnd, 55217), ruler.m_hWnd);
    const int cw = ruler.CharWidth();
    // With narrower characters the quarter-character offsets below would round to 0 pixels and
    // test nothing.
    ASSERT_GE(cw, 4);
    auto click = [&](UINT msg, int x) { ruler.SendMessage(msg, 0, MAKELPARAM(x, 5)); };
    // 4.75 characters round up to 5, 3.25 round down to 3, and one pixel past 10 is 10 again,
    // which is not added twice.
    click(WM_LBUTTONDOWN, 4 * cw + 3 * cw / 4);
    click(WM_LBUTTONDOWN, 10 * cw);
    click(WM_LBUTTONDOWN, 3 * cw + cw / 4);
    click(WM_LBUTTONDOWN, 10 * cw + 1);
    EXPECT_EQ(ruler.Breaks(), (std::vector<DWORD>{3, 5, 10})) << "nearest boundary, ascending, no duplicates";
    click(WM_LBUTTONDBLCLK, 5 * cw);
    EXPECT_EQ(ruler.Breaks(), (std::vector<DWORD>{3, 10}));

    CSTextToColumnSplitter* s = page.GetConvertor();
    ASSERT_TRUE(s->IsFixed());
    LPWSTR* fields = nullptr;
    // The page's splitter has followed the ruler: breaks at 3 and 10 cut the twelve characters
    // into three fields.
    ASSERT_EQ(s->Split(u"klmnopqrstuv", fields), 3);
    EXPECT_EQ(std::u16string(fields[1]), u"nopqrst");

}

TEST_F(WizardTest, RulerRefusesMoreThanTheSplitterTakes)
{
    std::u16string digits;
    // 400 digits offer more columns than there can be breaks, and the repeating pattern shows
    // which part is displayed.
    while (digits.size() < 400)
        digits += u"0123456789";
    Lines lines({digits, u"short"});
    CST2CFixedDlg page;
    page.SetLines(&lines);
    Open({&page});
    CSFixedWidthColsFileCtrl& ruler = page.Ruler();
    const int cw = ruler.CharWidth();
    const int visible = ruler.VisibleColumns();
    // The long line has to overflow the ruler, or scrolling sideways would change nothing.
    ASSERT_GT(visible, 2);
    ASSERT_LT(visible, 400);
    // The lines shown, scrolled two characters to the right: a screenful of the long line, and
    // the short one from its third character.
    ruler.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    ruler.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    // A line cut off at the right edge ends in a bare line feed, while one shown to its end gets a
    // carriage return as well.
    EXPECT_EQ(std::u16string(ruler.DisplayText().GetString()),
              digits.substr(2, size_t(visible)) + u"\n" + u"ort\r\n");
    // Step through the line a screen at a time, a break at every column.
    int added = 0;
    for (int start = 0; added < 300 && start < 400; start += visible) {
        // `added` counts clicks, not accepted breaks. The loop goes on to 300 clicks, so it is the
        // ruler's limit that decides the final number.
        for (int c = 1; c <= visible && added < 300; ++c, ++added)
            ruler.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(c * cw, 1));
        ruler.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    }
    EXPECT_EQ(ruler.Breaks().size(), size_t(CSFixedWidthColsFileCtrl::kMaxBreaks));
    EXPECT_EQ(page.GetConvertor()->Count(), 256);
}

TEST_F(WizardTest, CancelReturnsFalseAndKeepsTheResult)
{
    Lines lines({u"a,b"});
    CSTextToColumn wizard(&lines);
    // A step holds the sheet's title, the button to press and the control values to set before
    // that. Here delimited is chosen and then cancelled, so the choice must not reach the
    // remembered value.
    HeadlessScriptSetForTesting({{kTitle, IDCANCEL, {{55195, u"1"}, {55194, u"0"}}}});
    EXPECT_FALSE(wizard.Do());
    EXPECT_EQ(wizard.GetResult(), nullptr);
    EXPECT_EQ(CST2CMethodDlg::m_GlobalFixed, 1) << "nothing is remembered";

    // A finished run, then a cancelled one: the first result stays.
    HeadlessScriptSetForTesting({{kTitle, ID_WIZNEXT, {}}, {kTitle, ID_WIZFINISH, {}}});
    ASSERT_TRUE(wizard.Do());
    CSTextToColumnResult* first = wizard.GetResult();
    ASSERT_NE(first, nullptr);
    HeadlessScriptSetForTesting({{kTitle, IDCANCEL, {}}});
    EXPECT_FALSE(wizard.Do());
    // The very same object is expected, so a pointer the host got from the finished run is still
    // the current result after a cancelled one.
    EXPECT_EQ(wizard.GetResult(), first);
}

TEST_F(WizardTest, FinishOnTheFixedPageWithoutBreaksGivesWholeLines)
{
    Lines lines({u"one two", u"", u"three"});
    CSTextToColumn wizard(&lines);
    HeadlessScriptSetForTesting({{kTitle, ID_WIZNEXT, {}}, {kTitle, ID_WIZFINISH, {}}});
    ASSERT_TRUE(wizard.Do());
    CSTextToColumnResult* r = wizard.GetResult();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->lineCount, 3);
    // The result refers to the host's lines and does not copy them, so they have to exist for as
    // long as it is read.
    EXPECT_EQ(r->provider, &lines);
    // Which page the wizard finished on decides whose splitter is handed back; it is the page's
    // own object, not a copy.
    EXPECT_EQ(r->splitter, wizard.FixedPage().GetConvertor());
    EXPECT_TRUE(r->splitter->IsFixed());
    // The empty line has no fields but keeps its row, so row numbers still match line numbers.
    EXPECT_EQ(ReadBack(*r), (Rows{{u"one two"}, {}, {u"three"}}));
}

TEST_F(WizardTest, DelimitedRunHandsBackItsSplitterAndIsRememberedByTheNextWizard)
{
    Lines lines({u"a\tbxc", u"   ", u"'d\tx'\te"});
    {
        // The scope ends the wizard before the remembered values are checked, which shows that
        // they do not depend on it.
        CSTextToColumn wizard(&lines);
        HeadlessScriptSetForTesting({
            {kTitle, ID_WIZNEXT, {{55194, u"0"}, {55195, u"1"}, {55198, u"1"}}},
            {kTitle, 55203, {{55203, u"1"}}},          // Tab
            {kTitle, 55208, {{55209, u"x"}, {55208, u"1"}}}, // Others: x
            {kTitle, 55210, {{55210, u"1"}}},          // treat-as-one
            {kTitle, ID_WIZFINISH, {{55212, u"<none>"}}},
        });
        ASSERT_TRUE(wizard.Do());
        CSTextToColumnResult* r = wizard.GetResult();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->splitter, wizard.DelimitedPage().GetConvertor());
        EXPECT_TRUE(r->splitter->m_ignoreBlank);
        EXPECT_EQ(r->splitter->m_qualifier, 0);
        // The others come first, although Tab was checked before them.
        EXPECT_EQ(std::u16string(r->splitter->Delimiters()), u"x\t");
        // In the third line the tab and the x after 'd count as one delimiter. With no qualifier
        // the quotes are ordinary characters and stay in the fields.
        EXPECT_EQ(ReadBack(*r), (Rows{{u"a", u"b", u"c"}, {}, {u"'d", u"'", u"e"}}));
    }
    EXPECT_EQ(CST2CMethodDlg::m_GlobalFixed, 0);
    EXPECT_EQ(std::u16string(CST2CDelimitedDlg::m_GlobalDelims.GetString()), u"x\t");
    EXPECT_TRUE(CST2CDelimitedDlg::m_GlobalAsOne);
    EXPECT_EQ(CST2CDelimitedDlg::m_GlobalTQ, 0);

    // The next wizard starts where this one ended.
    CST2CMethodDlg method;
    CST2CFixedDlg fixed;
    CST2CDelimitedDlg delimited;
    method.SetLines(&lines);
    fixed.SetLines(&lines);
    delimited.SetLines(&lines);
    // The constructor has already taken over the remembered method; no window exists yet.
    EXPECT_EQ(method.m_method, 1);
    Open({&method, &fixed, &delimited}, 2);
    EXPECT_TRUE(Checked(delimited, 55203));
    // x belongs to none of the named boxes, so it comes back through the others edit.
    EXPECT_TRUE(Checked(delimited, 55208));
    EXPECT_EQ(ItemText(delimited, 55209), u"x");
    EXPECT_EQ(ComboSelection(delimited, 55212), 2) << "<none>";
    EXPECT_TRUE(Checked(delimited, 55210));
}

TEST_F(WizardTest, HostDelimitersAreCutTo31)
{
    Lines lines({u"a"});
    CSTextToColumn wizard(&lines);
    const std::u16string forty(40, u'#');
    HeadlessScriptSetForTesting({{kTitle, IDCANCEL, {}}});
    // A count of -1 takes the length from the string, here 40, before the cut. Cancelling does not
    // undo the host's delimiters.
    EXPECT_FALSE(wizard.Do(forty.c_str(), -1));
    EXPECT_EQ(wizard.DelimitedPage().DelimiterCount(), 31);
    EXPECT_EQ(std::u16string(wizard.DelimitedPage().Delimiters()), forty.substr(0, 31));
    wizard.DelimitedPage().SetDelimiters(u";,", 1);
    // The count goes before the string's own length, so only the first of the two characters is
    // used.
    EXPECT_EQ(std::u16string(wizard.DelimitedPage().Delimiters()), u";");
}

} // namespace

namespace {

TEST_F(WizardTest, AProgramsOwnMemoryKeepsItsChoicesApart)
{
    int fixed = 0;
    CString delims(u";");
    bool asOne = true;
    WCHAR qualifier = u'\'';
    // The structure holds pointers to the four locals: the wizard starts from them and writes back
    // to them on Finish, so they have to outlive it.
    const CST2CMemory own{&fixed, &delims, &asOne, &qualifier};
    Lines lines({u"a;'b;c'"});
    CSTextToColumn wizard(&lines, CST2CResources(), own);
    EXPECT_EQ(wizard.MethodPage().m_method, 1) << "its own memory says delimited";
    EXPECT_EQ(std::u16string(wizard.DelimitedPage().Delimiters()), u";");
    HeadlessScriptSetForTesting({{kTitle, ID_WIZNEXT, {}}, {kTitle, 55206, {{55206, u"1"}}}, {kTitle, ID_WIZFINISH, {}}});
    ASSERT_TRUE(wizard.Do());
    // The qualifier comes from the program's memory as well, which is why the semicolon between
    // the quotes does not cut.
    EXPECT_EQ(ReadBack(*wizard.GetResult()), (Rows{{u"a", u"b;c"}}));
    // The comma checked in the script is added behind the remembered semicolon.
    EXPECT_EQ(std::u16string(delims.GetString()), u";,");
    EXPECT_EQ(fixed, 0);
    EXPECT_TRUE(CST2CDelimitedDlg::m_GlobalDelims.IsEmpty()) << "the library's memory is untouched";
    EXPECT_EQ(CST2CMethodDlg::m_GlobalFixed, 1);
}

TEST_F(WizardTest, PagesAreMadeFromTheirRuntimeClasses)
{
    for (CRuntimeClass* rc : {RUNTIME_CLASS(CST2CMethodDlg), RUNTIME_CLASS(CST2CDelimitedDlg), RUNTIME_CLASS(CST2CFixedDlg)}) {
        // The page is created from its class information alone, so a page class that lost its
        // dynamic creation would fail here.
        CObject* page = rc->CreateObject();
        ASSERT_NE(page, nullptr) << rc->m_lpszClassName;
        EXPECT_TRUE(page->IsKindOf(RUNTIME_CLASS(CPropertyPage)));
        // Deleting through the base pointer relies on CObject's virtual destructor.
        delete page;
    }
}

} // namespace

namespace {

TEST_F(WizardTest, RulerWheelScrollsThreeLinesANotchAndPaints)
{
    Lines lines(Numbered(60));
    CST2CFixedDlg page;
    page.SetLines(&lines);
    Open({&page});
    CSFixedWidthColsFileCtrl& ruler = page.Ruler();
    ASSERT_GT(ruler.VisibleRows(), 0);
    // With all 60 lines in view there would be nothing to scroll.
    ASSERT_LT(ruler.VisibleRows(), 60);
    // Sets a break at column 2, so the painting below has one to draw.
    ruler.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2 * ruler.CharWidth(), 1));
    ruler.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    TestPumpMessages();
    EXPECT_EQ(::GetScrollPos(ruler.m_hWnd, SB_VERT), 3);
    // The first seven characters are exactly "line3" and its line end, which shows that the text
    // starts at the new top line.
    EXPECT_EQ(std::u16string(ruler.DisplayText().GetString()).substr(0, 7), u"line3\r\n");
    ruler.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(120)), 0);
    TestPumpMessages();
    EXPECT_EQ(::GetScrollPos(ruler.m_hWnd, SB_VERT), 0);
    const std::string png = ::testing::TempDir() + "ruler.png";
    // Only the success of saving is checked, not what the picture shows.
    EXPECT_TRUE(UserSaveWindowPng(page.m_hWnd, png.c_str()));
}

} // namespace

namespace {

TEST_F(WizardTest, OneWizardRunsTwice)
{
    Lines lines({u"a,b"});
    CSTextToColumn wizard(&lines);
    // Both runs use the same page objects, whose windows are made and destroyed again in each run.
    for (int run = 0; run < 2; ++run) {
        HeadlessScriptSetForTesting({{kTitle, ID_WIZNEXT, {{55194, u"1"}, {55195, u"0"}}}, {kTitle, ID_WIZFINISH, {}}});
        ASSERT_TRUE(wizard.Do()) << run;
        EXPECT_TRUE(wizard.GetResult()->splitter->IsFixed());
        EXPECT_FALSE(::IsWindow(wizard.FixedPage().Ruler().m_hWnd));
        // A handle left over from the first run would stand in the way of attaching the second
        // run's window.
        EXPECT_EQ(wizard.FixedPage().Ruler().m_hWnd, nullptr) << "the ruler lets go of its window with the page";
    }
    // The same wizard now changes to the delimited page, so the earlier fixed runs must leave
    // nothing behind that alters its result.
    for (int run = 0; run < 2; ++run) {
        HeadlessScriptSetForTesting({{kTitle, ID_WIZNEXT, {{55194, u"0"}, {55195, u"1"}}},
                                     {kTitle, 55206, {{55206, u"1"}}},
                                     {kTitle, ID_WIZFINISH, {}}});
        ASSERT_TRUE(wizard.Do()) << run;
        EXPECT_EQ(ReadBack(*wizard.GetResult()), (Rows{{u"a", u"b"}})) << run;
        // The preview list has to give up its window after a run just as the ruler does.
        EXPECT_EQ(wizard.DelimitedPage().Preview().m_hWnd, nullptr);
    }
}

} // namespace
