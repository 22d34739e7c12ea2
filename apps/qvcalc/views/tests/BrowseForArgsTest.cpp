// The function argument dialog: rows from the description (past the tenth too), the preview
// with the list separator, collapsing to a row whose box takes the sheet's selection, and a
// function without arguments.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/BrowseForArgs.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvcells/Parse.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

using viewtest::ViewTest;

// Drives the argument dialog through real windows and reads the results back from their texts. The
// fixture puts in a string loader that answers three ids with a name, a signature and a
// description on separate lines, and hands other ids to the shared test loader. A test opens the
// dialog on one id, calls BuildRows to make the rows that the signature needs, then types into the
// rows and presses their buttons by WM_COMMAND. Open has to come first, because it makes the
// window and the fixed controls.
BOOL ArgStrings(HINSTANCE h, UINT id, std::u16string& out)
{
    switch (id) {
    case 50001: out = u"IF\nIF(test, then, else, extra)\nChooses."; return TRUE;
    case 50002: out = u"PI\nPI()\nThe number."; return TRUE;
    case 50003: {
        out = u"MANY\nMANY(";
        // Row 0 adds "aa", row 1 adds ", ab", and so on up to ", al": twelve different names, with
        // a comma before each but the first.
        for (int i = 0; i < 12; ++i)
            out += (i ? u", a" : u"a") + std::u16string(1, char16_t(u'a' + i));
        out += u")\nTwelve.";
        return TRUE;
    }
    default: return viewtest::Strings(h, id, out);
    }
}

class ArgsDialog : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        qvmfc::SetStringLoader(ArgStrings);
    }
    void TearDown() override
    {
        // The static controls go first, while their parent window still exists. The window test
        // covers a test that never opened the dialog or failed while opening it.
        statics.clear();
        if (dialog && dialog->m_hWnd)
            dialog->DestroyWindow();
        dialog.reset();
        ViewTest::TearDown();
    }
    // The dialog's window with its three fixed controls, as its template would make it.
    void Open(UINT stringId)
    {
        dialog = std::make_unique<CSBrowseForArgs>(&frame, stringId);
        ASSERT_TRUE(dialog->CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 420, 200,
                                     frame.m_hWnd, nullptr));
        dialog->SetFrameData(&frame);
        const struct {
            UINT id;
            RECT r;
        } fixed[] = {{IDC_S_ARGS_NAME, {10, 10, 400, 50}}, {IDC_S_ARGS_DESCRIPTION, {10, 60, 400, 80}},
                     {IDC_S_ARGS_PREVIEW, {10, 90, 400, 110}}};
        for (const auto& f : fixed) {
            // Each control is held by pointer, so its address stays the same when the vector
            // grows; the objects must live as long as the dialog's window uses them.
            auto s = std::make_unique<CStatic>();
            ASSERT_TRUE(s->Create(u"", WS_CHILD | WS_VISIBLE, f.r, dialog.get(), f.id));
            statics.push_back(std::move(s));
        }
    }
    std::u16string Text(UINT id)
    {
        HWND h = ::GetDlgItem(dialog->m_hWnd, int(id));
        if (!h)
            return u"(missing)";
        // One character more than the text, for the terminator that GetWindowTextW writes. A text
        // of 5 gets a buffer of 6, and the returned count of 5 then cuts the terminator off.
        std::u16string text(size_t(::GetWindowTextLengthW(h)) + 1, u'\0');
        text.resize(size_t(std::max(0, ::GetWindowTextW(h, text.data(), int(text.size())))));
        return text;
    }
    void Type(int row, const char16_t* text)
    {
        HWND box = ::GetDlgItem(dialog->m_hWnd, int(CSBrowseForArgs::BoxId(row)));
        ::SetWindowTextW(box, text);
        // The change notice is sent by hand, box id in the low word and EN_CHANGE in the high one,
        // so the preview does not depend on the box reporting a text set by program.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSBrowseForArgs::BoxId(row), EN_CHANGE), LPARAM(box));
    }
    std::unique_ptr<CSBrowseForArgs> dialog;
    std::vector<std::unique_ptr<CStatic>> statics;
};

TEST_F(ArgsDialog, RowsPreviewAndCollapse)
{
    Open(50001);
    // Measured before the rows exist, to show further down that building them pushed the preview
    // lower.
    const RECT before = [&] {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(dialog->m_hWnd, IDC_S_ARGS_PREVIEW), &r);
        return r;
    }();
    ASSERT_TRUE(dialog->BuildRows());
    EXPECT_EQ(dialog->GetArgumentCount(), 4);
    EXPECT_EQ(Text(CSBrowseForArgs::LabelId(3)), u"extra");
    EXPECT_EQ(Text(IDC_S_ARGS_PREVIEW), u"= IF ()");
    const std::u16string sep(1, GetListSeparartor());
    Type(0, u"A1>2");
    Type(1, u"1");
    // Four arguments need three separators, and empty ones keep their place: with ";" this is "=
    // IF (A1>2;1;;)". With nothing typed at all the brackets stayed empty.
    EXPECT_EQ(Text(IDC_S_ARGS_PREVIEW), u"= IF (A1>2" + sep + u"1" + sep + sep + u")");
    RECT after{};
    ::GetWindowRect(::GetDlgItem(dialog->m_hWnd, IDC_S_ARGS_PREVIEW), &after);
    EXPECT_GT(after.top, before.top);

    // Collapsing on row 2: only its box and button, no caption; the sheet's selection goes in.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSBrowseForArgs::ButtonId(2), BN_CLICKED), 0);
    EXPECT_TRUE(dialog->IsCollapsed());
    EXPECT_FALSE(dialog->GetStyle() & WS_CAPTION);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, int(CSBrowseForArgs::BoxId(2)))));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, int(CSBrowseForArgs::BoxId(1)))));
    EXPECT_EQ(frame.GetRangePickWindow(), ::GetDlgItem(dialog->m_hWnd, int(CSBrowseForArgs::BoxId(2))));
    grid().SetEditMode(2);
    // Columns and rows count from zero, so 1 to 2 each way is B2..C3.
    grid().SelectRangeWithActive(RECT{1, 1, 2, 2}, POINT{1, 1});
    grid().InsertSelectionReference();
    grid().SetEditMode(0);
    EXPECT_EQ(Text(CSBrowseForArgs::BoxId(2)), u"B2..C3");
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSBrowseForArgs::ButtonId(2), BN_CLICKED), 0);
    EXPECT_FALSE(dialog->IsCollapsed());
    EXPECT_TRUE(dialog->GetStyle() & WS_CAPTION);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, int(CSBrowseForArgs::BoxId(1)))));
    EXPECT_EQ(frame.GetRangePickWindow(), nullptr);
    // The picked range outlives the collapse, and the empty fourth argument leaves a separator
    // before the bracket.
    EXPECT_EQ(dialog->BuildFormula(), u"= IF (A1>2" + sep + u"1" + sep + u"B2..C3" + sep + u")");
}

TEST_F(ArgsDialog, RowsPastTheTenthWorkAlike)
{
    Open(50003);
    ASSERT_TRUE(dialog->BuildRows());
    EXPECT_EQ(dialog->GetArgumentCount(), 12);
    // Row 11 is the twelfth and last, so its value must stand right before the closing bracket.
    Type(11, u"7");
    EXPECT_NE(Text(IDC_S_ARGS_PREVIEW).find(u"7)"), std::u16string::npos);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSBrowseForArgs::ButtonId(11), BN_CLICKED), 0);
    EXPECT_TRUE(dialog->IsCollapsed());
}

TEST_F(ArgsDialog, AFunctionWithoutArgumentsNeedsNoRows)
{
    Open(50002);
    // False here means that there is nothing to ask for; the finished formula can be taken without
    // showing rows.
    EXPECT_FALSE(dialog->BuildRows());
    EXPECT_EQ(dialog->GetFormula(), u"=PI()");
}

} // namespace
