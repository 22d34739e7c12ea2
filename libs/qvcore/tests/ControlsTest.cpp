#include "libs/qvcore/controls/FontComboBoxList.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "libs/qvcore/controls/ATComboBox.h"
#include "libs/qvcore/controls/FontSizeComboBtn.h"
#include "libs/qvcore/controls/TipWnd.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/envkit/GlobalEnvironment.h"
#include "support/qvshare/ui/EnumFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class CControlsApp : public CQVApp {
public:
    CControlsApp() { m_pszAppName = u"QvCoreControlsTest"; }
};

// The program's main window: answers the size box's queries and records autotext choices.
class CProgramWnd : public CWnd {
public:
    // The high word of nCode must be WM_NOTIFY; the low word says which question is asked.
    // Anything else, including an unknown question under the right id, goes on to the base class.
    // The id is the one the size box test builds its box with, so the two must change together.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (HIWORD(UINT(nCode)) == WM_NOTIFY && nID == 42308 && pExtra != nullptr) {
            // pNMHDR is used here as a bare pointer to the answer, not as a notify header. What it
            // points to depends on the question: a font list pointer, a text pointer or an int.
            // Each case must cast to its own type, since nothing checks it.
            void* answer = static_cast<AFX_NOTIFY*>(pExtra)->pNMHDR;
            switch (LOWORD(UINT(nCode))) {
            case CQVFontSizeComboBtn::QueryFontList:
                // Returning FALSE marks the query as not handled and leaves the caller's slot as
                // it was.
                if (!hasFonts)
                    return FALSE;
                *static_cast<CXEnumFont**>(answer) = &fonts;
                return TRUE;
            // An empty name is answered with a null pointer and still TRUE: the query was handled,
            // there is just no name to give. The pointer is into fontName, so it holds only until
            // that string changes.
            case CQVFontSizeComboBtn::QueryFontName:
                *static_cast<const WCHAR**>(answer) = fontName.empty() ? nullptr : fontName.c_str();
                return TRUE;
            case CQVFontSizeComboBtn::QueryFontSize:
                *static_cast<int*>(answer) = currentSize;
                return TRUE;
            // The one case where the value comes in rather than goes out: the box has put the new
            // size in the slot, in half points, so a typed 12 is recorded as 24.
            case CQVFontSizeComboBtn::SetFontSize:
                sizesSet.push_back(*static_cast<int*>(answer));
                return TRUE;
            }
        }
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CQVATComboBox::GetFireUserChoiceMessage()) {
            // wParam carries the address of the chosen item. A copy is recorded, so a test can
            // still read it after the box or the list entry is gone.
            chosen.push_back(*reinterpret_cast<const CQVAutoCorrectItem*>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    // Its address is handed to the box, so it has to outlive the use the box makes of it.
    CXEnumFont fonts;
    bool hasFonts = true;
    std::u16string fontName;
    // In half points, so 21 means 10.5; -1 says that the selection has no single size.
    int currentSize = -1;
    std::vector<int> sizesSet;
    std::vector<CQVAutoCorrectItem> chosen;
};

// Gives each test a fresh app and main window. Tests talk to the controls and to wnd, while app
// carries the autotext list and the pointer that leads the controls to wnd.
class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the window can't be made, this fatal assertion keeps the test body from running,
        // though TearDown still runs.
        ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), u"Program", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        app.m_pMainWnd = &wnd;
        // A static call: what it resets belongs to no single box and would otherwise carry over
        // from one test to the next in the same process.
        CQVFontSizeComboBtn::ResetLastShownForTesting();
    }
    void TearDown() override
    {
        // Cleared before the window goes, so the app doesn't point at a destroyed window.
        app.m_pMainWnd = nullptr;
        wnd.DestroyWindow();
        // Drops the entries a test added, so that the next test starts with an empty autotext
        // list.
        app.GetAutoCorrArr()->DeleteAll();
    }

    // Members are built in this order and destroyed in reverse, so the directory is there before
    // the app is constructed and until after it is destroyed.
    TempConfigDir dir;
    CControlsApp app;
    CProgramWnd wnd;
};

// The user's locale for one test (numbers read and shown with its separator).
class LocaleScope {
public:
    explicit LocaleScope(const char* name)
    {
        // The old value is copied at once, because the pointer from getenv may not survive the
        // setenv that follows.
        if (const char* old = std::getenv("LC_ALL"))
            m_old = old, m_had = true;
        ::setenv("LC_ALL", name, 1);
        // Comes after the variable is changed, here and in the destructor, so what is read from
        // the environment afterwards finds the new value.
        envkit::globals::envkit_release();
    }
    // Scopes must end in the reverse of the order they began, as nested locals do, or an inner
    // value would be put back last.
    ~LocaleScope()
    {
        if (m_had)
            ::setenv("LC_ALL", m_old.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
        envkit::globals::envkit_release();
    }

private:
    std::string m_old;
    // Tells a variable that was not set from one set to an empty text; m_old is empty in both
    // cases, but only the first is to be unset again.
    bool m_had = false;
};

// The caller gets a new item and passes it straight to the autotext list; no test deletes one
// itself. An autoText of 0 makes a plain correction, which the autotext box leaves out, and 1
// makes an entry it shows.
CQVAutoCorrectItem* Entry(const char16_t* replace, const char16_t* with, int autoText)
{
    auto* item = new CQVAutoCorrectItem(replace, with);
    item->SetIsAutoText(autoText);
    return item;
}

} // namespace

TEST_F(Controls, TheAutotextBoxListsAutotextEntriesAndSendsTheFirstOfAText)
{
    {
        // Built while the list is still empty, and in its own block so that it is gone before the
        // list is filled.
        CQVATComboBox empty(&app);
        EXPECT_EQ(empty.GetCount(), 0);
        EXPECT_TRUE(empty.TypeAndExecute(u"anything")); // entered, but not an entry: nothing is sent
        EXPECT_TRUE(wnd.chosen.empty());
    }
    CQVAutoCorrArr* list = app.GetAutoCorrArr();
    list->AddAutoCorrItem(Entry(u"teh", u"the", 0), FALSE, TRUE);
    list->AddAutoCorrItem(Entry(u"addr", u"1 Main Street", 1), FALSE, TRUE);
    list->AddAutoCorrItem(Entry(u"sig", u"Regards", 1), FALSE, TRUE);
    // A second entry with the text of an earlier one: both are kept and both get a row.
    list->AddAutoCorrItem(Entry(u"addr", u"2 High Street", 1), FALSE, TRUE);
    CQVATComboBox box(&app);
    EXPECT_EQ(box.GetWidth(), 110);
    EXPECT_EQ(box.GetDropDownWidth(), 140);
    EXPECT_TRUE(box.GetDropDownListStyle());
    // Three of the four entries: "teh" is a plain correction. The rows keep the order of adding
    // (addr, sig, addr); sorted, the two "addr" rows would stand together.
    ASSERT_EQ(box.GetCount(), 3);
    EXPECT_EQ(box.GetLBText(0), CString(u"addr"));
    EXPECT_EQ(box.GetLBText(2), CString(u"addr"));

    // Row 2 was added with "2 High Street", yet "1 Main Street" arrives: the choice is looked up
    // by its text, and the first entry with that text wins, whichever row was picked.
    box.SelectAndExecute(2);
    ASSERT_EQ(wnd.chosen.size(), 1u);
    EXPECT_EQ(wnd.chosen[0].GetStrWith(), CString(u"1 Main Street"));
    box.SelectAndExecute(1);
    ASSERT_EQ(wnd.chosen.size(), 2u);
    EXPECT_EQ(wnd.chosen[1].GetStrWith(), CString(u"Regards"));

    // A refill keeps the selected position.
    list->AddAutoCorrItem(Entry(u"cc", u"copy", 1), FALSE, TRUE);
    box.FillList();
    EXPECT_EQ(box.GetCount(), 4);
    // Row 1 was the last one chosen. Filling the box again brings in "cc" as row 3 without moving
    // the selection.
    EXPECT_EQ(box.GetCurSel(), 1);
    // Copies made by the toolkit keep the application.
    std::unique_ptr<CXTPControl> clone(box.Clone());
    // The cast shows that the clone is of the derived type and not just a plain combo box, which
    // could not send autotext choices.
    auto* copy = dynamic_cast<CQVATComboBox*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // Row 3 is "cc". That its choice lands in wnd.chosen shows that the clone reaches the same
    // main window through the app it was given.
    copy->SelectAndExecute(3);
    ASSERT_EQ(wnd.chosen.size(), 3u);
    EXPECT_EQ(wnd.chosen[2].GetStrReplace(), CString(u"cc"));
}

TEST_F(Controls, SizesAreShownAndReadWithTheLocalSeparator)
{
    // Each case is checked both ways: 21 half points are shown as "10.5" and read back as 21. An
    // even count such as 24 has no decimals, and 1 is the smallest size above zero.
    struct Case {
        const char* locale;
        int halfPoints;
        const char16_t* shown;
    } shows[] = {{"C", 21, u"10.5"}, {"C", 24, u"12"}, {"de_DE.UTF-8", 21, u"10,5"}, {"C", 1, u"0.5"}};
    for (const Case& c : shows) {
        // Lives for one pass of the loop, so LC_ALL is back to its old value before the next case
        // sets its own.
        LocaleScope locale(c.locale);
        EXPECT_EQ(CQVFontSizeComboBtn::FormatHalfPoints(c.halfPoints), CString(c.shown)) << c.locale;
        EXPECT_EQ(CQVFontSizeComboBtn::ParseHalfPoints(c.shown), c.halfPoints) << c.locale;
    }
    LocaleScope german("de_DE.UTF-8");
    EXPECT_EQ(CQVFontSizeComboBtn::ParseHalfPoints(u"10,5"), 21);
    EXPECT_EQ(CQVFontSizeComboBtn::ParseHalfPoints(u"10.5"), 21); // a typed point is still a point
    // Zero is the answer for text that is no size, so "0" itself cannot be told from a failure.
    // "1e300" is a readable number but far beyond an int. The message gives the length of the
    // text, which differs for each of the five.
    for (const char16_t* bad : {u"", u"abc", u"-4", u"0", u"1e300"})
        EXPECT_EQ(CQVFontSizeComboBtn::ParseHalfPoints(bad), 0) << std::u16string(bad).size();
}

TEST_F(Controls, TheSizeBoxFollowsTheProgramAndSetsTypedSizes)
{
    // The texts expected below have a decimal point, so the test can't depend on the user's own
    // locale.
    LocaleScope locale("C");
    // A box with no command id gets no answer from the program, so filling and updating both
    // report 0 and not an error.
    CQVFontSizeComboBtn none;
    EXPECT_EQ(none.GetCmdID(), -1);
    EXPECT_EQ(none.InitComboData(), 0);
    EXPECT_EQ(none.OnUpdateControl(), 0);

    CQVFontSizeComboBtn box(42308);
    EXPECT_EQ(box.GetWidth(), 46);
    ASSERT_EQ(box.InitComboData(), 1);
    // The rows come from the shared table of standard sizes, so the test compares with that table
    // instead of a fixed count.
    EXPECT_EQ(box.GetCount(), int(CXEnumFont::GetTrueTypeFontSizes().GetSize()));
    EXPECT_TRUE(wnd.sizesSet.empty()); // the empty edit sets nothing

    wnd.currentSize = 21;
    EXPECT_EQ(box.OnUpdateControl(), 1);
    EXPECT_EQ(box.GetEditText(), CString(u"10.5"));
    // A mixed selection (-1) leaves the text alone.
    wnd.currentSize = -1;
    box.OnUpdateControl();
    EXPECT_EQ(box.GetEditText(), CString(u"10.5"));

    // Starts the record afresh, so that what follows sees only what typing sends.
    wnd.sizesSet.clear();
    EXPECT_TRUE(box.TypeAndExecute(u"12"));
    // Only the last size sent is checked, so the box may send the same choice more than once.
    ASSERT_FALSE(wnd.sizesSet.empty());
    EXPECT_EQ(wnd.sizesSet.back(), 24);
    const size_t before = wnd.sizesSet.size();
    // Text that can't be read as a size parses to 0, and validating it must send nothing: the
    // count stays the same.
    box.SetEditText(u"big");
    box.ValidateSelection();
    EXPECT_EQ(wnd.sizesSet.size(), before);
}

TEST_F(Controls, TheTipShowsANameInItsOwnFace)
{
    CQVTipWnd tip;
    ASSERT_TRUE(tip.Create(&wnd));
    // The mask is on both sides, so all these style bits must be set while the others, such as
    // visibility, are free.
    EXPECT_EQ(DWORD(::GetWindowLongW(tip.GetSafeHwnd(), GWL_STYLE)) & 0xC0800000u, 0xC0800000u);
    // Reads the style afresh at each call, so the same check serves before and after the tip is
    // shown.
    auto shown = [&] { return (::GetWindowLongW(tip.GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0; };
    EXPECT_FALSE(shown());
    tip.ShowTips(CPoint(100, 40), u"DejaVu Sans");
    EXPECT_TRUE(shown());
    EXPECT_EQ(tip.GetText(), CString(u"DejaVu Sans"));
    RECT rc{};
    ::GetWindowRect(tip.GetSafeHwnd(), &rc);
    // The point passed to ShowTips is the top left corner of the window, in screen coordinates.
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.top, 40);
    // The exact size depends on the font, so the test only asks for a window large enough to hold
    // some text.
    EXPECT_GT(rc.right - rc.left, 8);
    EXPECT_GT(rc.bottom - rc.top, 8);
}

// The font list shows the selected name beside the list, level with its row, and hides the tip
// with itself; a letter selects the first font starting with it.
TEST_F(Controls, TheFontListShowsTheSelectedNameInATip)
{
    auto* combo = new CXTPControlComboBox();
    for (const char16_t* name : {u"Arial", u"Courier New", u"DejaVu Sans", u"DejaVu Serif", u"Liberation Mono"})
        combo->AddString(name);
    auto* list = new CQVXTPControlFontComboBoxList();
    combo->SetCommandBar(list);
    // Drops the reference the list was created with. The combo box has held the list since
    // SetCommandBar, so the release must come after that call, and the list is good only as long
    // as the combo box keeps it.
    list->InternalRelease();
    ASSERT_TRUE(list->ShowList(CRect(10, 10, 150, 30), &wnd));
    // A reference to the list's own tip, so it must not be used once the combo box and its list
    // are deleted.
    CQVTipWnd& tip = list->GetTip();
    // The mouse over the third row: the tip follows the selection the list made.
    list->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 2 * CXTPControlComboBoxList::kItemHeight + 3));
    EXPECT_EQ(combo->GetCurSel(), 2);
    // One pixel further on but still in the third row: a move that changes no selection must leave
    // the tip there with the same name.
    list->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 2 * CXTPControlComboBoxList::kItemHeight + 4));
    ASSERT_NE(tip.GetSafeHwnd(), nullptr);
    EXPECT_EQ(tip.GetText(), CString(u"DejaVu Sans"));
    CRect listRect, tipRect;
    list->GetWindowRect(&listRect);
    tip.GetWindowRect(&tipRect);
    EXPECT_EQ(tipRect.left, listRect.right);
    // Rows count from 0, so the top of the third row is two row heights below the top of the list.
    EXPECT_EQ(tipRect.top, listRect.top + 2 * CXTPControlComboBoxList::kItemHeight);
    auto shown = [&] { return (::GetWindowLongW(tip.GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0; };
    EXPECT_TRUE(shown());

    // A letter: the first font that starts with it; other keys pass.
    list->SendMessage(WM_CHAR, 'l', 0);
    // A small "l" finds "Liberation Mono", so case doesn't matter.
    EXPECT_EQ(combo->GetCurSel(), 4);
    list->SendMessage(WM_CHAR, 'C', 0);
    // The match is at row 1, above the current row 4: the search covers the whole list, not just
    // the rows after the selection.
    EXPECT_EQ(combo->GetCurSel(), 1);
    list->SendMessage(WM_CHAR, '5', 0);
    // No font starts with "5", so the selection stays where it was instead of being cleared.
    EXPECT_EQ(combo->GetCurSel(), 1);

    list->HideList();
    EXPECT_FALSE(shown());
    // The list's window goes first, while the combo box still keeps the list alive; after the
    // delete, list and tip are not to be touched.
    list->DestroyWindow();
    delete combo;
}
