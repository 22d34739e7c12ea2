// The advanced filter dialog's range picking: a picking button shrinks the dialog to its box,
// the sheet's selection goes into that box, a second click restores the dialog whole; the
// copy-to option enables its controls.
#include "apps/qvcalc/datadlg/AdvancedFilterDialog.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/StdControls.h"

#include <memory>
#include <vector>

namespace {

using viewtest::ViewTest;

// The tests drive a live dialog without a resource template: SetUp creates the window under the
// test frame, records its full rectangle and adds the controls by id, then the tests send it
// clicks and read back window state. The frame, view and sheet come from ViewTest, so the dialog
// is built after the base SetUp and destroyed before the base TearDown. The expected positions in
// the tests are the coordinates of the layout in SetUp, so the two have to change together.
class RangePick : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        dialog = std::make_unique<CSAdvancedFilterDialog>(&frame, sheet());
        // WS_CAPTION matters here: the picking test checks that the style goes while the dialog is
        // shrunk and returns afterwards.
        ASSERT_TRUE(dialog->CreateEx(0, AfxRegisterWndClass(0), u"Filter", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50,
                                     50, 400, 200, frame.m_hWnd, nullptr));
        dialog->SetFrameData(&frame);
        ::GetWindowRect(dialog->m_hWnd, &full);
        // The same rectangle goes to the dialog and stays in the fixture, where it is the measure
        // for the shrunk and restored sizes.
        dialog->SetFullRect(full);
        struct Control {
            int id, x, y;
            bool button;
        };
        // Each box at x 10 shares its row with its picking button at x 200; the rows are 30 pixels
        // apart. The copy-formats button has the fourth row to itself.
        for (Control c : {Control{CSIDC_ADV_LIST, 10, 10, false}, Control{CSIDC_ADV_PICK_LIST, 200, 10, true},
                          Control{CSIDC_ADV_CRITERIA, 10, 40, false}, Control{CSIDC_ADV_PICK_CRITERIA, 200, 40, true},
                          Control{CSIDC_ADV_DESTINATION, 10, 70, false}, Control{CSIDC_ADV_PICK_DESTINATION, 200, 70, true},
                          Control{CSIDC_ADV_COPY_FORMATS, 10, 100, true}}) {
            // RECT wants right and bottom edges, so the size is added to the origin: the criteria
            // box at (10, 40) becomes {10, 40, 190, 60} and its button {200, 40, 220, 60}.
            const RECT r{c.x, c.y, c.x + (c.button ? 20 : 180), c.y + 20};
            if (c.button) {
                auto b = std::make_unique<CButton>();
                ASSERT_TRUE(b->Create(u"", WS_CHILD | WS_VISIBLE, r, dialog.get(), UINT(c.id)));
                // The vectors own the MFC objects. Destroying a CButton or CEdit also destroys its
                // window, so a local object would take its control away at the end of the loop
                // pass.
                buttons.push_back(std::move(b));
            } else {
                auto e = std::make_unique<CEdit>();
                ASSERT_TRUE(e->Create(WS_CHILD | WS_VISIBLE, r, dialog.get(), UINT(c.id)));
                edits.push_back(std::move(e));
            }
        }
        auto option = std::make_unique<CButton>();
        ASSERT_TRUE(option->Create(u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{10, 130, 30, 150}, dialog.get(),
                                   CSIDC_ADV_COPY));
        buttons.push_back(std::move(option));
    }
    void TearDown() override
    {
        // The controls go while their parent window still exists. The handle is tested next
        // because gtest runs TearDown even after a failed assertion in SetUp, when the window may
        // not have been created.
        buttons.clear();
        edits.clear();
        if (dialog->m_hWnd)
            dialog->DestroyWindow();
        dialog.reset();
        ViewTest::TearDown();
    }
    // Sends the notification a button gives its parent: id in the low word, BN_CLICKED in the high
    // word, the control's handle in lParam. The button itself gets no click, so an automatic check
    // box does not toggle, and the tests set its state with BM_SETCHECK first. SendMessage returns
    // after the handling, so results can be checked at once.
    void Click(int id) { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog->m_hWnd, id))); }
    HWND Item(int id) { return ::GetDlgItem(dialog->m_hWnd, id); }
    std::unique_ptr<CSAdvancedFilterDialog> dialog;
    std::vector<std::unique_ptr<CButton>> buttons;
    std::vector<std::unique_ptr<CEdit>> edits;
    RECT full{};
};

TEST_F(RangePick, PickingShrinksToTheBoxAndTakesTheSelection)
{
    Click(CSIDC_ADV_PICK_CRITERIA);
    EXPECT_TRUE(dialog->IsCollapsed());
    EXPECT_FALSE(dialog->GetStyle() & WS_CAPTION);
    EXPECT_TRUE(::IsWindowVisible(Item(CSIDC_ADV_CRITERIA)));
    EXPECT_TRUE(::IsWindowVisible(Item(CSIDC_ADV_PICK_CRITERIA)));
    EXPECT_FALSE(::IsWindowVisible(Item(CSIDC_ADV_LIST)));
    RECT box{};
    ::GetWindowRect(Item(CSIDC_ADV_CRITERIA), &box);
    // GetWindowRect gives screen coordinates; converted to the dialog's client area, the box has
    // to move from (10, 40) to the origin.
    POINT at{box.left, box.top};
    ::ScreenToClient(dialog->m_hWnd, &at);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
    RECT now{};
    ::GetWindowRect(dialog->m_hWnd, &now);
    EXPECT_LT(now.right - now.left, full.right - full.left);
    // The sheet can take mouse input only while the frame is enabled; after the restoring click
    // the frame is expected to be disabled again.
    EXPECT_TRUE(frame.IsWindowEnabled());
    EXPECT_EQ(frame.GetRangePickWindow(), Item(CSIDC_ADV_CRITERIA));

    // A selection made in the sheet goes into the box.
    const POINT a = CellCenter(1, 1), b = CellCenter(2, 3);
    // Cells count from 0, column first: (1, 1) is B2 and (2, 3) is C4, so dragging between their
    // centres selects B2..C4.
    TestInputMouseAt(hwnd(), WM_LBUTTONDOWN, a.x, a.y);
    TestInputMouseAt(hwnd(), WM_MOUSEMOVE, b.x, b.y);
    TestInputMouseAt(hwnd(), WM_LBUTTONUP, b.x, b.y);
    // Messages still queued are handled before the box's text is read.
    TestPumpMessages();
    CString text;
    CWnd::FromHandle(Item(CSIDC_ADV_CRITERIA))->GetWindowText(text);
    EXPECT_EQ(std::u16string(text.GetString()), u"B2..C4");

    Click(CSIDC_ADV_PICK_CRITERIA);
    EXPECT_FALSE(dialog->IsCollapsed());
    EXPECT_TRUE(dialog->GetStyle() & WS_CAPTION);
    EXPECT_TRUE(::IsWindowVisible(Item(CSIDC_ADV_LIST)));
    ::GetWindowRect(Item(CSIDC_ADV_CRITERIA), &box);
    at = POINT{box.left, box.top};
    ::ScreenToClient(dialog->m_hWnd, &at);
    // Back at the place SetUp gave the criteria box.
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 40);
    ::GetWindowRect(dialog->m_hWnd, &now);
    EXPECT_EQ(now.right - now.left, full.right - full.left);
    EXPECT_EQ(now.bottom - now.top, full.bottom - full.top);
    EXPECT_EQ(frame.GetRangePickWindow(), nullptr);
    EXPECT_FALSE(frame.IsWindowEnabled());
}

// The destination's button sits apart from the other buttons' spacing: picking with it and
// back leaves every control where it was.
TEST_F(RangePick, PickingTheDestinationRestoresItsOwnButton)
{
    ::SendMessageW(Item(CSIDC_ADV_COPY), BM_SETCHECK, BST_CHECKED, 0);
    // The option has to be on before the click, since the handler enables the destination controls
    // by its state.
    Click(CSIDC_ADV_COPY);
    // Client coordinates make the comparison independent of where the dialog itself stands on the
    // screen.
    auto place = [&](int id) {
        RECT r{};
        ::GetWindowRect(Item(id), &r);
        POINT p{r.left, r.top};
        ::ScreenToClient(dialog->m_hWnd, &p);
        return std::pair{p.x, p.y};
    };
    // Places are taken before the first picking click, so the comparison is with the actual layout
    // and not with repeated constants.
    std::vector<std::pair<int, int>> before;
    const int ids[] = {CSIDC_ADV_DESTINATION, CSIDC_ADV_PICK_DESTINATION, CSIDC_ADV_COPY_FORMATS};
    for (int id : ids)
        before.push_back(place(id));
    Click(CSIDC_ADV_PICK_DESTINATION);
    EXPECT_TRUE(dialog->IsCollapsed());
    Click(CSIDC_ADV_PICK_DESTINATION);
    EXPECT_FALSE(dialog->IsCollapsed());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(place(ids[i]), before[i]) << ids[i];
}

TEST_F(RangePick, TheCopyToOptionEnablesItsControls)
{
    ::SendMessageW(Item(CSIDC_ADV_COPY), BM_SETCHECK, BST_UNCHECKED, 0);
    // The controls are created enabled, so this half shows that the click disables them; the
    // second half then shows that they come back.
    Click(CSIDC_ADV_COPY);
    for (int id : {CSIDC_ADV_DESTINATION, CSIDC_ADV_PICK_DESTINATION, CSIDC_ADV_COPY_FORMATS})
        EXPECT_FALSE(::IsWindowEnabled(Item(id))) << id;
    ::SendMessageW(Item(CSIDC_ADV_COPY), BM_SETCHECK, BST_CHECKED, 0);
    Click(CSIDC_ADV_COPY);
    for (int id : {CSIDC_ADV_DESTINATION, CSIDC_ADV_PICK_DESTINATION, CSIDC_ADV_COPY_FORMATS})
        EXPECT_TRUE(::IsWindowEnabled(Item(id))) << id;
}

} // namespace
