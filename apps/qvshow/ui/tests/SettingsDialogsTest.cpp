// The zoom, picture-size, grid, page-setup, show set-up and transition dialogs and the
// colour-scheme sheet as windows from their templates: their controls answer clicks, typing and spins as their rules say, and their
// commands open them, filled from the view, the document or the settings, for the script to
// answer through their controls.
#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/ShowSettings.h"
#include "apps/qvshow/ui/ColorSchemeSheet.h"
#include "apps/qvshow/ui/GridDlg.h"
#include "apps/qvshow/ui/PageSetupDlg.h"
#include "apps/qvshow/ui/SlideCommands.h"
#include "apps/qvshow/ui/SlideSetupDlg.h"
#include "apps/qvshow/ui/SlideTransDlg.h"
#include "apps/qvshow/ui/SlideView.h"
#include "apps/qvshow/ui/SlideZoomDlg.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <string>
#include <vector>

namespace {

// Reads a control through the dialog, so a test sees what a user would see. The buffer starts
// zeroed and holds 127 characters and the terminator: a blank control gives an empty string, and
// longer text is cut.
std::u16string Text(HWND dialog, int id)
{
    char16_t buffer[128] = {};
    ::GetWindowTextW(::GetDlgItem(dialog, id), buffer, 128);
    return buffer;
}

// The checked ones among the ids.
std::vector<int> Checked(HWND dialog, std::initializer_list<int> ids)
{
    // The result keeps the caller's order of ids, so an expected list must use that order.
    // Comparing the whole vector also proves that no other button of the group stayed checked.
    std::vector<int> on;
    for (int id : ids)
        if (::SendMessageW(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED)
            on.push_back(id);
    return on;
}

// Goes to the button itself, so the button changes its own check state and then notifies the
// dialog. Press skips the button and hands the dialog just the command.
void Click(HWND dialog, int id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// Replaces the whole text at once instead of sending keys. An edit control reports this to its
// parent as EN_CHANGE, which is how a dialog's typing rules come to run.
void Type(HWND dialog, int id, const char16_t* text) { ::SetWindowTextW(::GetDlgItem(dialog, id), text); }
// One key-down on the up-down control is one step; no key-up follows.
void Spin(HWND dialog, int id, bool up) { ::SendMessageW(::GetDlgItem(dialog, id), WM_KEYDOWN, up ? VK_UP : VK_DOWN, 1); }
// For commands such as IDOK where only the dialog's handler matters. The dialogs that get it were
// made with Create, so no modal loop ends and the test can go on reading their controls after a
// refusal.
void Press(HWND dialog, int id) { ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Joins the taken lines with a newline after each, so one find can search the whole log.
std::u16string Log()
{
    std::u16string all;
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        all += line + u"\n";
    return all;
}

// Gives each test a document shown in a real view inside a frame window, because the view's
// commands and the document's commands both need that pair. Tests either build a dialog directly
// and work its controls, or set a script first and then send the command that opens the dialog.
class SettingsDialogs : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        // The script and the log outlive a single test, so both are emptied before anything here
        // can open a dialog or write a line.
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        m_doc = NewDoc();
        // An MFC document with this flag set deletes itself when its last view goes. The fixture
        // holds the document in m_doc and destroys the frame first, so the flag must be off
        // meanwhile or the document would be freed twice.
        m_doc->m_bAutoDelete = FALSE;
        ASSERT_TRUE(m_frame.CreateEx(0, AfxRegisterWndClass(0), u"Test frame", WS_POPUP | WS_VISIBLE,
                                     RECT{0, 0, 800, 600}, nullptr, 0, nullptr));
        // The view finds its document through this context while it is being created, so the
        // document must be filled in before Create.
        CCreateContext context;
        context.m_pCurrentDoc = m_doc.get();
        m_view = new CPSlideView;
        qvmfc::SetViewAutoDelete(m_view);
        ASSERT_TRUE(m_view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_frame,
                                   AFX_IDW_PANE_FIRST, &context));
        // Leaves the undo stack empty, so an Undo in a test can only take back what the test
        // itself did.
        m_doc->UndoStack().Clear();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        // The frame goes before the document: destroying it takes the child view down too, and the
        // view must detach while its document still exists.
        if (m_frame.m_hWnd)
            m_frame.DestroyWindow();
        // Puts the flag back once no window is left to trigger it, just before the document is
        // released.
        if (m_doc)
            m_doc->m_bAutoDelete = TRUE;
        m_doc.reset();
        // The settings are one instance for the whole process, and tests write the picture size,
        // the grid display and the measuring unit into it.
        CPGlobalSettings::Instance().ResetForTesting();
        // Handles messages still queued from the closed windows before the base fixture tears down
        // its part.
        TestPumpMessages();
        ShowTest::TearDown();
    }
    // Uses the same routing as a menu choice and returns TRUE when a handler took the id. The
    // handler runs its dialog to the end inside this call, so the scripted answers must be set
    // beforehand.
    BOOL DocumentCommand(UINT id) { return m_doc->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

    Doc m_doc;
    CWnd m_frame;
    // Not owned: the view is created as a child of m_frame and is set to delete itself with its
    // window.
    CPSlideView* m_view = nullptr;
};

TEST_F(SettingsDialogs, TheZoomDialogsRadiosEditAndSpinFollowEachOther)
{
    // The current zoom is 100 percent, the zoom that would fit is 80, and fitting is off.
    CPSlideZoomDlg zoom(100, 80, false);
    ASSERT_TRUE(zoom.Create(CPSlideZoomDlg::IDD, nullptr));
    const HWND d = zoom.m_hWnd;
    const std::initializer_list<int> radios = {55023, 55024, 55025, 55026, 55027, 55028, 55029};
    EXPECT_EQ(Text(d, 55030), u"100");
    EXPECT_EQ(Checked(d, radios), std::vector<int>{55026});
    // UDM_GETRANGE32 writes the limits through the two pointers, so low and high must be read
    // after the call.
    int low = 0, high = 0;
    ::SendMessageW(::GetDlgItem(d, 55031), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(std::vector<int>({low, high, int(::SendMessageW(::GetDlgItem(d, 55031), UDM_GETPOS32, 0, 0))}),
              std::vector<int>({10, 400, 100}));

    Click(d, 55024);
    EXPECT_EQ(Text(d, 55030), u"400");
    EXPECT_EQ(Checked(d, radios), std::vector<int>{55024});
    Click(d, 55023);
    EXPECT_EQ(Text(d, 55030), u"80") << "the fit zoom";
    EXPECT_TRUE(zoom.m_fit);
    EXPECT_EQ(Checked(d, radios), std::vector<int>{55023});
    // 66 is one of the listed sizes, so typing it selects that radio as a click would, and it also
    // ends the fit choice made just before.
    Type(d, 55030, u"66");
    EXPECT_EQ(Checked(d, radios), std::vector<int>{55027});
    EXPECT_FALSE(zoom.m_fit);
    // 75 belongs to no radio, so the group ends up with none checked instead of keeping the last
    // one.
    Type(d, 55030, u"75");
    EXPECT_TRUE(Checked(d, radios).empty());
    // The step starts from the spin's own position, still 100 from the opening, and not from the
    // typed 75. That is why the edit shows 101 and not 76.
    Spin(d, 55031, true);
    EXPECT_EQ(Text(d, 55030), u"101");
    EXPECT_FALSE(zoom.m_fit);
    zoom.DestroyWindow();
}

TEST_F(SettingsDialogs, TheZoomCommandRefusesAZoomOutsideTenToFourHundredAndTakesTheNextAnswer)
{
    // A known start that differs from both answers, so the later value can only come from the
    // dialog.
    m_view->SetZoom(1.0f, false);
    // Each entry names a dialog, the command that closes it, and the values to put in its controls
    // first. Here 5 is below the minimum of 10, so OK is refused, the same dialog stays open and
    // the second entry answers it.
    HeadlessScriptSetForTesting({{u"#17183", IDOK, {{55030, u"5"}}}, {u"#17183", IDOK, {{55030, u"250"}}}});
    EXPECT_TRUE(m_view->OnCmdMsg(40206, CN_COMMAND, nullptr, nullptr));
    // The dialog works in percent and the view in a factor: 250 becomes 2.5.
    EXPECT_NEAR(m_view->GetZoom(), 2.5f, 1e-4);
    EXPECT_FALSE(m_view->IsFit());
    const std::u16string log = Log();
    EXPECT_NE(log.find(u"Dialog \"Zoom\" -> OK (scripted)"), std::u16string::npos) << qvwin::ToUtf8(log);

    // Had the cancelled answer been taken, the zoom would now be 0.5.
    HeadlessScriptSetForTesting({{u"#17183", IDCANCEL, {{55030, u"50"}}}});
    EXPECT_TRUE(m_view->OnCmdMsg(40206, CN_COMMAND, nullptr, nullptr));
    EXPECT_NEAR(m_view->GetZoom(), 2.5f, 1e-4) << "cancelled";
}

TEST_F(SettingsDialogs, ThePictureSizeDialogShowsTheRememberedSizeAndRefusesSizesPastTenThousand)
{
    // The remembered size equals one of the presets, so the dialog must open with that preset's
    // radio checked. The 720 x 540 passed to the constructor is the slide's own size and shows up
    // only when its radio is clicked.
    CPGlobalSettings::Instance().pictureWidth = 1024;
    CPGlobalSettings::Instance().pictureHeight = 768;
    CPImagePropertiesDlg size(720, 540);
    ASSERT_TRUE(size.Create(CPImagePropertiesDlg::IDD, nullptr));
    const HWND d = size.m_hWnd;
    const std::initializer_list<int> radios = {55085, 55079, 55080, 55081, 55082};
    EXPECT_EQ(Checked(d, radios), std::vector<int>{55081});
    EXPECT_EQ(Text(d, 55083) + u"x" + Text(d, 55084), u"1024x768");
    Click(d, 55085);
    EXPECT_EQ(Text(d, 55083) + u"x" + Text(d, 55084), u"720x540") << "the slide's own size";
    // Besides checking the preset, this leaves 480 in the height edit, which the accepted size
    // further down relies on.
    Click(d, 55079);
    EXPECT_EQ(Text(d, 55083) + u"x" + Text(d, 55084), u"640x480");
    ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(55084, EN_SETFOCUS), 0);
    EXPECT_EQ(Checked(d, radios), std::vector<int>{55082}) << "the focus in a size edit";

    // The width is past the limit of 10000, so OK must leave the stored 1024 alone.
    Type(d, 55083, u"20000");
    Press(d, IDOK);
    EXPECT_EQ(CPGlobalSettings::Instance().pictureWidth, 1024) << "refused: nothing remembered";
    // With the width corrected, the same OK succeeds and stores 1200 together with the 480 left
    // from the 640 x 480 preset.
    Type(d, 55083, u"1200");
    Press(d, IDOK);
    EXPECT_EQ(CPGlobalSettings::Instance().pictureWidth, 1200);
    EXPECT_EQ(CPGlobalSettings::Instance().pictureHeight, 480);
    size.DestroyWindow();
}

TEST_F(SettingsDialogs, TheGridCommandFillsTheDialogAndRefusesASpacingBelowThree)
{
    CPGridDlg shown;
    // The spacing is shown with two decimals and without a unit, so 12.5 reads 12.50; the unit
    // stands in a label of its own. The list entries, in contrast, carry the unit in their text.
    shown.m_spacing = 12.5;
    ASSERT_TRUE(shown.Create(CPGridDlg::IDD, nullptr));
    const HWND d = shown.m_hWnd;
    EXPECT_EQ(Text(d, 55154), u"12.50");
    EXPECT_EQ(Text(d, 55157), u"pt");
    const HWND combo = ::GetDlgItem(d, 55154);
    // Collects the list into one string with a semicolon after each entry, so a single comparison
    // checks the texts, their order and their number.
    std::u16string items;
    for (int i = 0; i < int(::SendMessageW(combo, CB_GETCOUNT, 0, 0)); ++i) {
        char16_t item[32] = {};
        ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item));
        items += std::u16string(item) + u";";
    }
    EXPECT_EQ(items, u"5 pt;10 pt;15 pt;20 pt;30 pt;");
    // The least spacing is 3. OK replaces 2.5 with that minimum in the edit and does not close.
    Type(d, 55154, u"2.5");
    Press(d, IDOK);
    EXPECT_EQ(Text(d, 55154), u"3.00") << "refused, the dialog stays";
    shown.DestroyWindow();

    // The dialog's values live in two places: showing the grid and snapping to slide sides are
    // program-wide settings, while snapping to the grid and the step belong to the document. The
    // starting values are the opposite of what the answers ask for, so each check below proves a
    // change.
    CPGlobalSettings& settings = CPGlobalSettings::Instance();
    settings.displayGrid = 0;
    settings.snapToSlideSide = 1;
    m_doc->Settings().snapToGrid = 0;
    m_doc->Settings().gridStep = 6;
    // The first answer's spacing is refused; its check boxes stay as set for the second.
    HeadlessScriptSetForTesting({{u"#17189", IDOK, {{55154, u"2.5"}, {55151, u"1"}, {55152, u"1"}}},
                                 {u"#17189", IDOK, {{55154, u"15 pt"}, {55158, u"0"}}}});
    EXPECT_TRUE(DocumentCommand(40263));
    EXPECT_EQ(m_doc->Settings().snapToGrid, 1);
    EXPECT_FLOAT_EQ(m_doc->Settings().gridStep, 15.0f) << "from the list";
    EXPECT_EQ(settings.displayGrid, 1);
    EXPECT_EQ(settings.snapToSlideSide, 0);

    // Both values differ from the stored ones, so anything written in spite of the cancel would
    // show.
    HeadlessScriptSetForTesting({{u"#17189", IDCANCEL, {{55154, u"20"}, {55151, u"0"}}}});
    EXPECT_TRUE(DocumentCommand(40263));
    EXPECT_EQ(m_doc->Settings().snapToGrid, 1) << "cancelled";
    EXPECT_FLOAT_EQ(m_doc->Settings().gridStep, 15.0f);
}

TEST_F(SettingsDialogs, ThePageSetupDialogShowsTheSizeInTheUnitAndFollowsTheList)
{
    CPPageSetupSettings setup;
    setup.SetSizeKind(1);
    // The second argument picks the unit: true shows centimetres, false inches.
    CPPagaSetupDlg page(setup, true);
    ASSERT_TRUE(page.Create(CPPagaSetupDlg::IDD, nullptr));
    const HWND d = page.m_hWnd;
    const HWND list = ::GetDlgItem(d, 55007);
    EXPECT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), 11);
    // Kind 1 is entry 3, so the list's position is not the size kind. Code that reads the
    // selection must translate between the two.
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Text(d, 55008) + u" x " + Text(d, 55009) + u" " + Text(d, 55012), u"35.6 x 26.7 cm");
    EXPECT_EQ(Checked(d, {55003, 55004}), std::vector<int>{55004}) << "landscape";

    // Turning the page swaps width and height; the size kind itself is not chosen anew.
    Click(d, 55003);
    EXPECT_EQ(Text(d, 55008) + u" x " + Text(d, 55009), u"26.7 x 35.6") << "portrait";
    EXPECT_EQ(Checked(d, {55003, 55004}), std::vector<int>{55003});
    // Entry 9, kind 7, in portrait: 72 x 576 points.
    ::SendMessageW(list, CB_SETCURSEL, 9, 0);
    ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(55007, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    // The size is held in points, 72 to the inch, whatever unit the edits show. This page is 1
    // inch wide and 8 high.
    EXPECT_EQ(page.m_width, 72);
    EXPECT_EQ(page.m_height, 576);
    // A width typed wider than the height turns to landscape, with the custom size.
    Type(d, 55008, u"30");
    // 30 cm is wider than the 576 point height, which is about 20.3 cm. The orientation therefore
    // changes to 0, landscape, and the kind to 8, the custom size at list entry 10.
    EXPECT_EQ(page.m_kind, 8);
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), 10);
    EXPECT_EQ(page.m_orientation, 0);
    EXPECT_EQ(Checked(d, {55003, 55004}), std::vector<int>{55004});
    // The height's spin steps a tenth and stops at 72 points.
    Spin(d, 55011, false);
    // The height was 576 points, 20.32 cm, shown as 20.3; one step down gives 20.2.
    EXPECT_EQ(Text(d, 55009), u"20.2");
    // 2.6 cm is about 73.7 points and 2.5 cm about 70.9, so the first step down already meets the
    // limit of 72 and the second shows that it holds.
    Type(d, 55009, u"2.6");
    Spin(d, 55011, false);
    Spin(d, 55011, false);
    EXPECT_EQ(page.m_height, 72);
    // The dialog computes the new size from its own value and takes just the direction from the
    // spin, so the control's position never moves from 0.
    EXPECT_EQ(::SendMessageW(::GetDlgItem(d, 55011), UDM_GETPOS32, 0, 0), 0) << "the spin's own position stays";
    page.DestroyWindow();
}

TEST_F(SettingsDialogs, ThePageSetupDialogsPictureShowsTheOrientation)
{
    // The pictures are the language library's.
    const std::string path = std::string(QV_BIN_DIR) + "/QVEnu.dll";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not built";
    // Loaded as data: its resources can be read, but none of its code is run.
    HMODULE language = LoadLibraryExW(qvwin::FromUtf8(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(language, nullptr);
    // The resource handle is global to the program, so the old one is kept to be put back at the
    // end.
    HINSTANCE resources = AfxGetResourceHandle();
    // Must come before Create, since the dialog's pictures are looked up through this handle.
    AfxSetResourceHandle(language);
    CPPageSetupSettings setup;
    setup.SetSizeKind(1);
    CPPagaSetupDlg page(setup, true);
    ASSERT_TRUE(page.Create(CPPagaSetupDlg::IDD, nullptr));
    const HWND picture = ::GetDlgItem(page.m_hWnd, 55006);
    // The page the picture holds: lying (wider than high) or standing.
    auto shape = [&] {
        // Asks the control for the bitmap it holds now, so the check covers what is displayed and
        // not just the dialog's fields. GetObjectW returns the number of bytes written; anything
        // but a full BITMAP counts as no picture.
        BITMAP bm{};
        auto shown = reinterpret_cast<HBITMAP>(::SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
        if (!shown || ::GetObjectW(shown, sizeof bm, &bm) != int(sizeof bm))
            return std::string("none");
        // The page's pixels: the darkest in the picture's middle row and column.
        HDC dc = ::CreateCompatibleDC(nullptr);
        // GetPixel needs the bitmap selected in a device context. The old object goes back before
        // the context is deleted, because the bitmap still belongs to the dialog.
        HGDIOBJ old = ::SelectObject(dc, shown);
        int across = 0, down = 0;
        // Counts the white pixels along the middle row, then down the middle column. The page is
        // the white area, so the larger count tells its longer side.
        for (int i = 0; i < bm.bmWidth; ++i)
            across += ::GetPixel(dc, i, bm.bmHeight / 2) == RGB(255, 255, 255);
        for (int i = 0; i < bm.bmHeight; ++i)
            down += ::GetPixel(dc, bm.bmWidth / 2, i) == RGB(255, 255, 255);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        // Equal counts would read as portrait.
        return std::string(across > down ? "landscape" : "portrait");
    };
    EXPECT_EQ(shape(), "landscape");
    Click(page.m_hWnd, 55003);
    EXPECT_EQ(shape(), "portrait");
    // A click on the picture turns the page back.
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(55006, STN_CLICKED), reinterpret_cast<LPARAM>(picture));
    EXPECT_EQ(shape(), "landscape");
    page.DestroyWindow();
    // The order matters: the dialog that uses the pictures is gone first, then the global handle
    // leaves the library, and only then is the library freed.
    AfxSetResourceHandle(resources);
    FreeLibrary(language);
}

TEST_F(SettingsDialogs, ThePageSetupCommandAppliesTheChosenSizeAsOneStep)
{
    // Makes the dialog work in inches, so the sizes typed below are inches as well.
    CPGlobalSettings::Instance().usMeasure = 1;
    // The list is answered with an entry's text. Letter Paper gives 720 x 540 points, 10 by 7.5
    // inches, and kind 11.
    HeadlessScriptSetForTesting({{u"#17190", IDOK, {{55007, u"Letter Paper"}}}});
    EXPECT_TRUE(DocumentCommand(57605));
    EXPECT_EQ(m_doc->Settings().pageSetup.width, 720);
    EXPECT_EQ(m_doc->Settings().pageSetup.height, 540);
    EXPECT_EQ(m_doc->Settings().pageSetup.sizeKind, 11);
    // Typing a size instead of choosing an entry makes the kind 8, custom. The values become
    // points: 12 x 72 = 864 and 9 x 72 = 648.
    HeadlessScriptSetForTesting({{u"#17190", IDOK, {{55008, u"12"}, {55009, u"9"}}}});
    EXPECT_TRUE(DocumentCommand(57605));
    EXPECT_EQ(m_doc->Settings().pageSetup.width, 864) << "12 inches";
    EXPECT_EQ(m_doc->Settings().pageSetup.height, 648);
    EXPECT_EQ(m_doc->Settings().pageSetup.sizeKind, 8);
    // A single Undo brings the width back from 864 to 720, so the command must record the whole
    // answer as one step.
    EXPECT_TRUE(m_doc->Undo());
    EXPECT_EQ(m_doc->Settings().pageSetup.width, 720);
    HeadlessScriptSetForTesting({{u"#17190", IDCANCEL, {{55007, u"3"}}}});
    EXPECT_TRUE(DocumentCommand(57605));
    EXPECT_EQ(m_doc->Settings().pageSetup.width, 720) << "cancelled";
}

TEST_F(SettingsDialogs, TheShowSetupDialogSwitchesBetweenAllSlidesAndARange)
{
    CPSlideShowSettings settings;
    settings.SetSlideRange(2, 4);
    // 12 is the number of slides, the upper limit for the range. Load has to follow the
    // constructor and precede Create, so that the controls open with the range 2 to 4.
    CPSlideSetupDlg setup(12);
    setup.Load(settings);
    ASSERT_TRUE(setup.Create(CPSlideSetupDlg::IDD, nullptr));
    const HWND d = setup.m_hWnd;
    EXPECT_EQ(Checked(d, {55056, 55057, 55065, 55066}), std::vector<int>({55057, 55066}));
    EXPECT_EQ(Text(d, 55058) + u"-" + Text(d, 55060), u"2-4");
    Click(d, 55056);
    EXPECT_EQ(Text(d, 55058) + u"-" + Text(d, 55060), u"-") << "all slides: the edits are empty";
    EXPECT_TRUE(setup.m_allSlides);
    // A spin turns to the range first, then moves.
    Spin(d, 55059, true);
    // The range 2 to 4 was kept while the edits were blank. The spin selects the range radio,
    // brings those numbers back and raises the first from 2 to 3.
    EXPECT_FALSE(setup.m_allSlides);
    EXPECT_EQ(Checked(d, {55056, 55057}), std::vector<int>{55057});
    EXPECT_EQ(Text(d, 55058) + u"-" + Text(d, 55060), u"3-4");
    // Backwards: the last slide goes to the count and the dialog stays.
    Type(d, 55058, u"5");
    // From 5 to 3 runs backwards, so OK is refused and the last slide is set to the count, 12.
    Type(d, 55060, u"3");
    Press(d, IDOK);
    EXPECT_EQ(Text(d, 55060), u"12");
    Type(d, 55060, u"7");
    Click(d, 55065);
    Press(d, IDOK);
    // The answers reach the settings here; until Store is called, settings still holds the range 2
    // to 4.
    setup.Store(settings);
    EXPECT_EQ(settings.firstSlide, 5);
    EXPECT_EQ(settings.lastSlide, 7);
    EXPECT_NE(settings.options & 0x80, 0) << "loop";
    setup.DestroyWindow();

    // Without slides the range cannot be chosen.
    CPSlideSetupDlg none(0);
    // With a count of 0, the range radio, both edits and their spins are disabled, while the radio
    // for all slides remains usable.
    ASSERT_TRUE(none.Create(CPSlideSetupDlg::IDD, nullptr));
    for (int id : {55057, 55058, 55059, 55060, 55061, 55062})
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(none.m_hWnd, id))) << id;
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(none.m_hWnd, 55056)));
    none.DestroyWindow();
}

TEST_F(SettingsDialogs, TheShowSetupCommandStoresTheRangeAndOptions)
{
    // The range 2 to 3 needs at least three slides. The check below is not exact because a new
    // document may already hold some.
    for (int i = 0; i < 3; ++i)
        m_doc->InsertNewSlide(12, false, false);
    ASSERT_GE(m_doc->Slides()->GetCount(), 3);
    HeadlessScriptSetForTesting({{u"#17186", IDOK, {{55057, u"1"}, {55058, u"2"}, {55060, u"3"}, {55065, u"1"}}}});
    EXPECT_TRUE(DocumentCommand(40212));
    const CPSlideShowSettings& show = m_doc->SlideShowSettings();
    EXPECT_FALSE(show.IsAllSlides());
    EXPECT_EQ(show.firstSlide, 2);
    EXPECT_EQ(show.lastSlide, 3);
    EXPECT_NE(show.options & 0x80, 0);
    HeadlessScriptSetForTesting({{u"#17186", IDOK, {{55056, u"1"}}}});
    EXPECT_TRUE(DocumentCommand(40212));
    EXPECT_TRUE(m_doc->SlideShowSettings().IsAllSlides());
    // The document is now set to all slides, so a range that slipped through the cancel would be
    // noticed.
    HeadlessScriptSetForTesting({{u"#17186", IDCANCEL, {{55057, u"1"}, {55058, u"1"}, {55060, u"1"}}}});
    EXPECT_TRUE(DocumentCommand(40212));
    EXPECT_TRUE(m_doc->SlideShowSettings().IsAllSlides()) << "cancelled";
}

TEST_F(SettingsDialogs, TheTransitionDialogPreviewsTheEffectAndStepsTheTime)
{
    CPSlideTransDlg transition;
    // Type 0 is no transition, speed 1 the middle radio, and an advance time of -1 means that
    // slides do not advance by themselves.
    transition.m_type = 0;
    transition.m_speed = 1;
    transition.SetAdvanceTime(-1);
    ASSERT_TRUE(transition.Create(CPSlideTransDlg::IDD, nullptr));
    const HWND d = transition.m_hWnd;
    const HWND list = ::GetDlgItem(d, 55017);
    // There is one entry for each type from 0 to 30, and the list index is the type itself.
    // Reordering the list would change which effect a choice applies.
    EXPECT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 31);
    EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Checked(d, {55014, 55015, 55016}), std::vector<int>{55015});
    for (int id : {55014, 55015, 55016})
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d, id))) << "no effect, no speed";
    // The preview window takes over the id of the control it replaces, so a lookup by that id
    // finds the preview.
    EXPECT_EQ(transition.Preview().GetDlgCtrlID(), 55034) << "the preview in place of the control";
    EXPECT_EQ(Text(d, 55051), u"") << "no automatic advance";

    // The random effect enables the speeds and plays in the preview.
    ::SendMessageW(list, LB_SETCURSEL, 30, 0);
    ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(55017, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(transition.m_type, 30);
    for (int id : {55014, 55015, 55016})
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, id)));
    EXPECT_NE(transition.Preview().Effect(), nullptr);

    // The spin takes the typed time, steps a second and checks automatic advance.
    Type(d, 55051, u"1:59");
    Spin(d, 55052, true);
    // The typed 1:59 is read as 119 seconds, and one more is 120, which carries into the minutes
    // and is written with two digits each.
    EXPECT_EQ(Text(d, 55051), u"02:00");
    EXPECT_EQ(Checked(d, {55050}), std::vector<int>{55050});
    EXPECT_EQ(transition.GetAdvanceTime(), 120);
    // Two steps down from 120 seconds leave 118, shown as 01:58.
    Spin(d, 55052, false);
    Spin(d, 55052, false);
    EXPECT_EQ(Text(d, 55051), u"01:58");
    // Clears the check that the spin had set, and the time falls back to -1, not to 0, which would
    // be a real time.
    Click(d, 55050);
    EXPECT_EQ(Text(d, 55051), u"") << "unchecked: blank";
    EXPECT_EQ(transition.GetAdvanceTime(), -1);

    Click(d, 55014);
    Click(d, 55021);
    EXPECT_TRUE(transition.m_applyAll);
    EXPECT_EQ(transition.m_speed, 0);
    transition.DestroyWindow();
}

TEST_F(SettingsDialogs, TheTransitionListNamesEachEffectAsTheGalleryCommandThatAppliesIt)
{
    CPSlideTransDlg transition;
    ASSERT_TRUE(transition.Create(CPSlideTransDlg::IDD, nullptr));
    const HWND list = ::GetDlgItem(transition.m_hWnd, 55017);
    auto entry = [list](int i) {
        char16_t text[64] = {};
        ::SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        return std::u16string(text);
    };
    std::set<std::u16string> names;
    int named = 0;
    for (UINT id = 40402; id <= 40460; ++id) {
        // The result is 0 both for ids that apply no transition and for 40402, whose type really
        // is 0. That id therefore needs its own exception in the test below.
        const int type = IMP_commands_selection_transition::TypeOfCommand(id);
        if (type == 0 && id != 40402)
            continue;
        CString name;
        EXPECT_TRUE(name.LoadString(id)) << id;
        // The list index equals the type, so this ties the text in the list to the string of the
        // command that applies the same type.
        EXPECT_EQ(entry(type), std::u16string(name.GetString())) << id << " applies type " << type;
        names.insert(name.GetString());
        ++named;
    }
    // 31 commands with 31 different names, each matching the list entry of its type, mean that the
    // list is covered with no entry repeated.
    EXPECT_EQ(named, 31);
    EXPECT_EQ(names.size(), 31u) << "every entry a name of its own";
    EXPECT_EQ(names.count(u""), 0u);
    // The loop compares two things read from the program, so it would not notice if both changed
    // alike. These fixed names pin some of the types to known effects.
    const struct {
        int type;
        const char16_t* name;
    } cases[] = {{0, u"No Transition"}, {6, u"Slide In from Left"}, {7, u"Slide In from Right"},
                 {13, u"Dissolve"}, {28, u"Wipe Right"}, {30, u"Random Transition"}};
    for (const auto& c : cases)
        EXPECT_EQ(entry(c.type), c.name) << c.type;
    transition.DestroyWindow();
}

TEST_F(SettingsDialogs, TheOptionsSheetAndPageSetupTextsComeFromTheLanguageLibrary)
{
    const struct {
        UINT id;
        const char16_t* text;
    } cases[] = {{17312, u"Options"}, {17313, u"&Reset"}, {17314, u"Close"}, {17319, u"in"}, {17320, u"cm"}};
    for (const auto& c : cases) {
        CString text;
        EXPECT_TRUE(text.LoadString(c.id)) << c.id;
        EXPECT_EQ(std::u16string(text.GetString()), c.text) << c.id;
    }
    CPPageSetupSettings setup;
    CPPagaSetupDlg page(setup, false);
    ASSERT_TRUE(page.Create(CPPagaSetupDlg::IDD, nullptr));
    // Two labels carry the unit, one for the width and one for the height, and both must follow
    // the false passed to the constructor.
    EXPECT_EQ(Text(page.m_hWnd, 55012) + u" " + Text(page.m_hWnd, 55013), u"in in") << "US units";
    page.DestroyWindow();
}

TEST_F(SettingsDialogs, TheTransitionCommandOpensTheDialogOnTheCurrentSlide)
{
    // The command works on the selection's current slide, so a new document must already have one.
    CPSlide* current = m_doc->GetSelection()->GetCurrentSlide();
    ASSERT_NE(current, nullptr);
    HeadlessScriptSetForTesting({{u"#17182", IDCANCEL, {{55017, u"4"}}}});
    EXPECT_TRUE(DocumentCommand(40213));
    EXPECT_EQ(current->Animation().effect, 0) << "cancelled";
    // Closes with the button 55019 instead of IDOK, and this is the answer that gets applied. List
    // entry 4 becomes effect 4, and 0:07 becomes 7 seconds.
    HeadlessScriptSetForTesting({{u"#17182", 55019, {{55017, u"4"}, {55018, u"1"}, {55050, u"1"}, {55051, u"0:07"}}}});
    EXPECT_TRUE(DocumentCommand(40213));
    EXPECT_EQ(current->Animation().effect, 4);
    EXPECT_EQ(current->Animation().advanceTime, 7);
    EXPECT_NE(Log().find(u"Dialog \"Slide Transition\" -> 55019 (scripted)"), std::u16string::npos);
}

// The picture component's classes, registered from its module.
class SlidePicture : public SettingsDialogs {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base one, so the base set-up has to be called by hand,
        // before any class is registered.
        SettingsDialogs::SetUpTestSuite();
        HMODULE m = LoadLibraryW(u"support_graphics");
        // The second try uses the library's Linux file name, in case the plain module name is not
        // found.
        if (!m)
            m = LoadLibraryW(u"libsupport_graphics.so");
        // The factories are reached through the module's exported entry point, so the test needs
        // no link to the component. Without the module get stays null and the loop below registers
        // nothing.
        auto get = m ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject"))
                     : nullptr;
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVSurface, CLSID_QVImage}) {
            IUnknown* factory = nullptr;
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            // The cookie is the only means of revoking a registration later, so it is kept in the
            // inherited list.
            if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                s_cookies.push_back(cookie);
            // Gives up the reference taken here; a registered factory is held by COM with a
            // reference of its own.
            factory->Release();
            s_graphics = true;
        }
    }
    // Remains false when no factory could be obtained, and the picture test then skips instead of
    // failing.
    static inline bool s_graphics = false;
};

// Width and height from a PNG's header; 0 x 0 when the file is none.
std::pair<int, int> PngSize(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just far enough: 8 of signature, 4 of chunk length, 4 of chunk name, then the
    // width at 16 and the height at 20.
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
        return {0, 0};
    // PNG stores numbers with the highest byte first. The bytes 0, 0, 1, 64 give 256 + 64 = 320.
    // The array is unsigned so that bytes from 128 up do not turn negative.
    auto big = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    return {big(16), big(20)};
}

TEST_F(SlidePicture, ThePictureCommandAsksForAFileThenForTheSizeAndSavesTheCurrentSlide)
{
    if (!s_graphics)
        GTEST_SKIP() << "the graphics component is not built";
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used unless it is unset or empty. The folder and the file have capitals and the
    // folder a space, so the saved path must keep both to be found again.
    const std::filesystem::path folder = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "Slide Pictures";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "Title.png";
    // Removes a file left by an earlier run, so the one measured below was written by this
    // command.
    std::filesystem::remove(file);
    const std::u16string where = qvwin::FromLinuxPath(folder.string());
    // The two dialogs are answered in the order they open: the file dialog is matched by its
    // title, the size dialog by its template number.
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{cmb2, where}, {edt1, u"Title.png"}}},
                                 {u"#17196", IDOK, {{55083, u"320"}, {55084, u"240"}}}});
    EXPECT_TRUE(DocumentCommand(40254));
    EXPECT_EQ(PngSize(file), std::make_pair(320, 240)) << "the path keeps its capitals";
    EXPECT_EQ(CPGlobalSettings::Instance().pictureWidth, 320) << "remembered for the next time";

    // Cancelled at the size: no file.
    std::filesystem::remove(file);
    // The file name is confirmed and only the size is cancelled, so nothing may be created at the
    // moment the name is chosen.
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{cmb2, where}, {edt1, u"Title.png"}}}, {u"#17196", IDCANCEL, {}}});
    EXPECT_TRUE(DocumentCommand(40254));
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::remove_all(folder);
}

TEST_F(SettingsDialogs, TheColorSchemeSheetPicksDeletesAndMakesSchemes)
{
    // Colour c of scheme i is i x 16 + c, so scheme 1 holds 16 to 23 and scheme 4 holds 64 to 71.
    // No colour occurs twice, which lets one value tell which scheme it came from.
    CPColorSchemes list;
    for (DWORD i = 0; i < 5; ++i) {
        auto scheme = std::make_unique<CPColorScheme>();
        for (int c = 0; c < 8; ++c)
            scheme->SetColor(c, i * 16 + DWORD(c));
        list.Add(std::move(scheme));
    }
    // The sheet works on this very list, so its deletions and additions show up in list. The
    // second argument is the scheme in use; it matches entry 4, so the sheet opens on the standard
    // page with that entry selected.
    CPColorSchemeSheet sheet(list, *list.GetAt(4));
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(sheet.GetActiveIndex(), CPColorSchemeSheet::kStandardPage) << "a standard scheme";
    CPSchemeGrid& grid = sheet.m_standardPage.Grid();
    ASSERT_TRUE(grid.m_hWnd);
    EXPECT_EQ(grid.GetDlgCtrlID(), 10023);
    // Five schemes in three columns need two rows, and the selected index counts from 0.
    const auto& o = grid.GetOptions();
    EXPECT_EQ(std::vector<int>({o.columns, o.rows, o.cellWidth, o.cellHeight, o.itemCount, o.selected}),
              std::vector<int>({3, 2, 70, 52, 5, 4}));
    EXPECT_FALSE(::GetWindowLongW(::GetDlgItem(sheet.m_standardPage.m_hWnd, 55039), GWL_STYLE) & WS_VISIBLE);
    // The right arrow on the last scheme stays there; a click picks another.
    ::SendMessageW(grid.m_hWnd, WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(sheet.m_selected, 4);
    // Column 1 of row 0 is index 1 in the grid. The click goes to the middle of the cell, clear of
    // its borders.
    const CRect cell = grid.CellRect(1, 0);
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(sheet.m_selected, 1);
    // Deleting takes the scheme out of the list and the grid.
    Click(sheet.m_standardPage.m_hWnd, 55040);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(grid.GetOptions().itemCount, 4);

    // The custom page starts from the chosen scheme; a swatch's colour makes it addable, once.
    ASSERT_TRUE(sheet.SetActivePage(CPColorSchemeSheet::kCustomPage));
    CPColorSchemeCustomPage& custom = sheet.m_customPage;
    const HWND page = custom.m_hWnd;
    // Entry 1 was just deleted, so index 1 now means the former scheme 2, and its colour 3 is 2 x
    // 16 + 3 = 35. The swatch must show the scheme that moved up.
    EXPECT_EQ(custom.Swatch(3).GetColor(), list.GetAt(1)->GetColor(3));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 55038)));
    ::SendMessageW(custom.Swatch(3).m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageW(custom.Swatch(3).m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    ::SendMessageW(page, CPColorButton::kColorChanged, 0x00ABCDEF, 0);
    // The message carries a colour but no swatch number; the press on swatch 3 just before is what
    // decides where the colour goes.
    EXPECT_EQ(custom.Swatch(3).GetColor(), 0x00ABCDEFu);
    EXPECT_EQ(sheet.m_working.GetColor(3), 0x00ABCDEFu);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 55038)));
    Click(page, 55038);
    // The first click adds the scheme and disables the button, so the second does nothing and the
    // count goes from 4 to 5, not 6.
    Click(page, 55038);
    EXPECT_EQ(list.GetCount(), 5) << "one scheme added";
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 55038)));

    // A double click on a thumbnail applies it to the selection.
    ASSERT_TRUE(sheet.SetActivePage(CPColorSchemeSheet::kStandardPage));
    const CRect first = grid.CellRect(0, 0);
    const LPARAM on = MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2);
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, on);
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONUP, 0, on);
    ::SendMessageW(grid.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, on);
    // Lets anything the double click posted run before the result is read.
    TestPumpMessages();
    EXPECT_TRUE(sheet.m_result.Equals(*list.GetAt(0)));
    // The double click may already have closed the sheet, so the window is destroyed only if it
    // still exists.
    if (sheet.m_hWnd)
        sheet.DestroyWindow();
}

} // namespace
