/*
 * Checks small controls and report records one at a time, each test building its own objects and,
 * where a window is needed, a popup parent that is never shown. Messages go straight to the
 * control with SendMessageW, so their effect can be checked as soon as the call returns. The
 * tables pair an input with the value and text expected from it.
 */
#include "apps/qvshow/ui/SmallControls.h"

#include "apps/qvshow/ui/MinuteEdit.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The cases show the reading rules: a number is a percentage with or without its sign, 1000 is cut
// to the list's highest 400% (4.0) and 10 is raised to its lowest 25% (0.25). The fit text gives
// -1, and text that is no number gives 0.
TEST(ZoomBox, ReadsTypedZoomsWithinItsList)
{
    CPZoomComboBox box;
    box.SetFitTextForTesting(u"Fit");
    box.FillList(u"25%\n50%\n75%\n100%\n200%\n400%\nFit");
    EXPECT_EQ(box.GetCount(), 7);
    const struct {
        const char16_t* text;
        float zoom;
    } cases[] = {{u"Fit", -1.0f}, {u"250%", 2.5f}, {u"1000", 4.0f}, {u"10", 0.25f}, {u"abc", 0.0f}, {u"75", 0.75f}};
    for (const auto& c : cases) {
        // With no entry selected, the zoom has to come from the edit text.
        box.SetCurSel(-1);
        box.SetEditText(c.text);
        // The failure message copies three characters, so a case's text needs at least two plus
        // its terminator.
        EXPECT_FLOAT_EQ(box.GetZoomFromText(), c.zoom) << std::string(c.text, c.text + 3).c_str();
    }
    // The text already showing 75 is left as it is; another zoom picks its entry.
    box.ShowZoom(0.75f);
    EXPECT_EQ(box.GetCurSel(), -1);
    box.SetEditText(u"100%");
    box.ShowZoom(0.75f);
    // Entry 2 is 75%. The 60% that follows has no entry, so the selection is dropped and the zoom
    // is written as text.
    EXPECT_EQ(box.GetCurSel(), 2);
    box.ShowZoom(0.6f);
    EXPECT_EQ(box.GetCurSel(), -1);
    EXPECT_EQ(box.GetEditText(), CString(u"60%"));
}

// Two parts are read as minutes and seconds, three as hours, minutes and seconds, and a bare
// number as seconds: 12345 is 3 * 3600 + 25 * 60 + 45, shown as 03:25:45. The hours appear from
// 3600 seconds on, and empty text counts as zero.
TEST(MinuteEditBox, KeepsAndShowsItsDuration)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, RECT{0, 0, 200, 100}, nullptr, 0, nullptr));
    CPMinuteEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, &parent, 55001));
    const struct {
        const char16_t* typed;
        long long seconds;
        const char16_t* shown;
    } cases[] = {{u"5:30", 330, u"05:30"}, {u"1:00:00", 3600, u"01:00:00"}, {u"30:00", 1800, u"30:00"},
                 {u"12345", 12345, u"03:25:45"}, {u"", 0, u"00:00"}};
    for (const auto& c : cases) {
        // The focus message that follows stands for the user leaving the box; both the stored
        // seconds and the rewritten text are checked after it.
        edit.SetWindowText(c.typed);
        ::SendMessageW(edit.m_hWnd, WM_KILLFOCUS, 0, 0);
        EXPECT_EQ(edit.GetSeconds(), c.seconds);
        CString shown;
        edit.GetWindowText(shown);
        EXPECT_EQ(shown, CString(c.shown));
    }
    // The last case left the value at 0, and stepping down must not take it below that.
    edit.StepDown();
    EXPECT_EQ(edit.GetSeconds(), 0);
    // One step up from just under the hour has to bring in the hours part.
    edit.SetSeconds(3599);
    edit.StepUp();
    CString shown;
    edit.GetWindowText(shown);
    EXPECT_EQ(shown, CString(u"01:00:00"));
    // Only digits, ':' and backspace reach the box.
    edit.SetWindowText(u"");
    // The filter acts on typed characters, so they are sent one by one as WM_CHAR and not set as
    // text.
    for (char16_t c : std::u16string(u"1a:2b"))
        ::SendMessageW(edit.m_hWnd, WM_CHAR, c, 0);
    edit.GetWindowText(shown);
    EXPECT_EQ(shown.Find(u'a'), -1);
    EXPECT_EQ(shown.Find(u'b'), -1);
    edit.DestroyWindow();
    parent.DestroyWindow();
}

// The popup starts with command 100. The second 300 adds no entry, so it ends as 200, 300, a
// separator and 100, which makes four items.
TEST(ContextMenuInfo, AddsEachCommandOnceInOrderThenASeparator)
{
    CPContextMenuInfo info;
    HMENU bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 100, u"Cut");
    AppendMenuW(bar, MF_POPUP, UINT_PTR(popup), u"x");
    info.AttachForTesting(bar);
    info.AddItem(300, 0);
    info.AddItem(200, 0);
    info.AddItem(300, 5);
    info.InsertItems(0);
    ASSERT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(GetMenuItemID(popup, 0), 200u);
    EXPECT_EQ(GetMenuItemID(popup, 1), 300u);
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE;
    // The separator is looked up by position (TRUE), since it has no command of its own to be
    // found by.
    GetMenuItemInfoW(popup, 2, TRUE, &mii);
    EXPECT_TRUE(mii.fType & MFT_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(popup, 3), 100u);
    info.RemoveCommand(100);
    EXPECT_EQ(GetMenuItemCount(popup), 3);
}

// The selected swatch is shared by the whole class, not kept per button. A move with MK_LBUTTON
// set carries it to the swatch under the pointer; after the release, a move without the button
// leaves it on swatch 2.
TEST(ColorButton, APressedMouseMovesTheDottedFrameAlong)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, RECT{0, 0, 200, 100}, nullptr, 0, nullptr));
    std::vector<std::unique_ptr<CPColorButton>> swatches;
    for (int i = 0; i < 3; ++i) {
        swatches.push_back(std::make_unique<CPColorButton>());
        // Each swatch is 18 pixels wide and they start 20 apart, at 0, 20 and 40, so they never
        // overlap.
        ASSERT_TRUE(swatches.back()->Create(u"", WS_CHILD | WS_VISIBLE, RECT{i * 20, 0, i * 20 + 18, 18}, &parent,
                                            UINT(100 + i)));
        swatches.back()->SetColor(RGB(80 * i, 0, 0));
    }
    ::SendMessageW(swatches[0]->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(CPColorButton::SelectedSwatch(), swatches[0]->m_hWnd);
    ::SendMessageW(swatches[2]->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, 0);
    EXPECT_EQ(CPColorButton::SelectedSwatch(), swatches[2]->m_hWnd);
    ::SendMessageW(swatches[2]->m_hWnd, WM_LBUTTONUP, 0, 0);
    ::SendMessageW(swatches[1]->m_hWnd, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(CPColorButton::SelectedSwatch(), swatches[2]->m_hWnd);
    EXPECT_EQ(swatches[1]->GetColor(), RGB(80, 0, 0));
    // The windows go while their button objects are still alive; the vector frees the objects when
    // the test ends.
    for (auto& s : swatches)
        s->DestroyWindow();
    parent.DestroyWindow();
}

TEST(AnimationRows, KeepTheirKindsThroughTheReportExchange)
{
    // Loading has to create the records anew from their classes, so the classes are registered
    // before the exchange.
    AnimationUI::RegisterAnimationRecordClasses();
    CXTPReportRecords records;
    auto* row = new AnimationUI::CPAnimationRecord;
    row->StartItem()->SetKind(2);
    row->TypeItem()->SetKind(3);
    records.Add(row);
    auto* sequence = new AnimationUI::CPSequenceRecord;
    sequence->m_sequence = 7;
    records.Add(sequence);
    // The icon index is not the kind itself: kind 2 gives icon 1 in the start item, and kind 3
    // gives icon 5 in the type item.
    EXPECT_EQ(row->StartItem()->GetIconIndex(), 1);
    EXPECT_EQ(row->TypeItem()->GetIconIndex(), 5);
    EXPECT_EQ(row->TypeItem()->GetSortPriority(), 3);
    row->StartItem()->SetKind(9); // another kind keeps the icon
    EXPECT_EQ(row->StartItem()->GetIconIndex(), 1);
    row->StartItem()->SetKind(1);
    EXPECT_EQ(row->StartItem()->GetIconIndex(), -1);

    // One exchange object serves both ways: it stores the first collection, then is switched to
    // loading and fills an empty second one.
    CXTPPropExchange px(FALSE);
    ASSERT_TRUE(records.DoPropExchange(&px));
    px.SetLoading(TRUE);
    CXTPReportRecords back;
    ASSERT_TRUE(back.DoPropExchange(&px));
    ASSERT_EQ(back.GetCount(), 2);
    auto* again = dynamic_cast<AnimationUI::CPAnimationRecord*>(back.GetAt(0));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->GetItemCount(), 4);
    ASSERT_TRUE(again->StartItem());
    // The last kind set before storing was 1, so that is what must come back, not the earlier 2 or
    // 9.
    EXPECT_EQ(again->StartItem()->GetKind(), 1);
    EXPECT_EQ(again->TypeItem()->GetKind(), 3);
    auto* seq = dynamic_cast<AnimationUI::CPSequenceRecord*>(back.GetAt(1));
    ASSERT_TRUE(seq);
    EXPECT_EQ(seq->m_sequence, 7);
    EXPECT_EQ(AnimationUI::CPSequenceRecord::BackgroundColor(), RGB(245, 245, 245));
}
