#include "apps/qvshow/ui/SlideShowWnd.h"

#include "apps/qvshow/ui/CommandHandlers.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/SlideShowObject.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/Display.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/winmm/MmSystem.h"
#include "platform/mfc/AfxResource.h"

#include <filesystem>
#include <unistd.h>
#include "support/graphics/public/GraphicsInterfaces.h"

namespace {

// Slides filled with a colour each, shown on the second of two monitors (640 x 480, so that the
// 720 x 540 slide fills it), under the test clock.
class SlideShow : public qvshowtest::ShowTest {
protected:
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        s_graphics = LoadLibraryW(u"support_graphics");
        if (!s_graphics)
            s_graphics = LoadLibraryW(u"libsupport_graphics.so");
        if (!s_graphics)
            return;
        auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(s_graphics, "DllGetClassObject"));
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVSurface}) {
            IUnknown* factory = nullptr;
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                s_cookies.push_back(cookie);
            factory->Release();
        }
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        if (!s_graphics)
            GTEST_SKIP() << "the graphics component is not built";
        const RECT monitors[2] = {{0, 0, 1920, 1080}, {1920, 0, 2560, 480}};
        DisplaySetMonitorsForTesting(monitors, 2);
        UserTestClockEnableForTesting(TRUE);
        m_frame = std::make_unique<CWnd>();
        m_frame->CreateEx(0, AfxRegisterWndClass(0), u"Main", WS_POPUP, RECT{2000, 10, 2400, 300}, nullptr, 0, nullptr);
    }
    void TearDown() override
    {
        if (m_doc)
            CPSlideShowWnd::EndSlideShowFor(m_doc.get());
        m_doc.reset();
        if (m_frame && m_frame->m_hWnd)
            m_frame->DestroyWindow();
        m_frame.reset();
        UserTestClockEnableForTesting(FALSE);
        DisplaySetMonitorsForTesting(nullptr, 0);
        TestPumpMessages();
        ShowTest::TearDown();
    }

    static DWORD Colour(int n) { return DWORD(RGB(40 * n % 256, 255 - 20 * n, 100 + 10 * n)); }

    // A presentation of `count` slides, each with a wipe of 400 ms and its own colour.
    void MakeDoc(int count)
    {
        m_doc = NewDoc();
        while (m_doc->Slides()->GetCount() < count)
            m_doc->NewSlideCommand();
        for (int n = 1; n <= count; ++n) {
            CPSlide* slide = m_doc->Slides()->GetAt(n - 1).get();
            CPRectF box{0, 0, 720, 540};
            CPSlideObject* fill = slide->NewObject(1, &box);
            ASSERT_TRUE(fill);
            fill->SetAttribute(443, 1);
            fill->SetAttribute(385, LONG_PTR(Colour(n)));
            fill->SetAttribute(508, 0);
            slide->Animation() = CPAnimationSettings{28, 2, 0, 0x1};
        }
    }
    CPAnimationSettings& Record(int n) { return m_doc->Slides()->GetAt(n - 1)->Animation(); }
    CPSlideShowWnd* Show() { return CPSlideShowWnd::ShowOf(m_doc.get()); }
    CPSSManager* Manager() { return Show() ? Show()->Manager() : nullptr; }
    bool Start(bool fromCurrent = false)
    {
        return CPSlideShowWnd::StartSlideShow(m_doc.get(), fromCurrent, m_frame.get());
    }
    // Moves the clock and lets the due ticks and the posted work run.
    static void Run(DWORD ms)
    {
        for (DWORD step = 0; step < ms; step += std::min<DWORD>(ms - step, 100)) {
            UserTestClockAdvanceForTesting(std::min<DWORD>(ms - step, 100));
            TimerSettleForTesting();
            TestPumpMessages();
        }
    }
    // A pixel of the slide area (0x00BBGGRR).
    COLORREF At(int x, int y) { return GetPixel(Show()->GetShowDC(), x, y); }

    Doc m_doc;
    std::unique_ptr<CWnd> m_frame;
    static inline HMODULE s_graphics = nullptr;
};

} // namespace

TEST_F(SlideShow, CoversTheMainWindowsMonitorAndWipesInTheFirstSlide)
{
    MakeDoc(3);
    ASSERT_TRUE(Start());
    RECT r;
    ::GetWindowRect(Show()->m_hWnd, &r);
    EXPECT_EQ(r.left, 1920);
    EXPECT_EQ(r.right, 2560);
    EXPECT_EQ(Show()->ShowRect().right, 640);
    EXPECT_EQ(Show()->ShowRect().bottom, 480);
    EXPECT_EQ(Manager()->Current(), -1);
    EXPECT_TRUE(Manager()->IsRunning());
    Run(1);
    Run(199); // half of 400 ms: the left half shows slide 1
    EXPECT_EQ(At(100, 240), Colour(1));
    EXPECT_EQ(At(500, 240), RGB(0, 0, 0));
    Run(250);
    EXPECT_FALSE(Manager()->IsRunning());
    EXPECT_EQ(Manager()->Current(), 1);
    EXPECT_EQ(At(500, 240), Colour(1));
    EXPECT_TRUE(UserSaveWindowPng(Show()->m_hWnd, (std::filesystem::temp_directory_path() / "qvshow-show.png").c_str()));
}

TEST_F(SlideShow, StepsToTheEndThroughTheClosingScreen)
{
    MakeDoc(2);
    ASSERT_TRUE(Start());
    Run(500);
    EXPECT_EQ(Manager()->Next(false), CPSSManager::kDone);
    Run(500);
    EXPECT_EQ(Manager()->Current(), 2);
    EXPECT_EQ(At(320, 240), Colour(2));
    EXPECT_EQ(Manager()->Prev(false), CPSSManager::kDone);
    Run(500);
    EXPECT_EQ(Manager()->Current(), 1);
    EXPECT_EQ(At(320, 240), Colour(1));
    Manager()->Next(false);
    Run(500);
    // "BlackSlide" is on by default: the closing screen, then the end.
    EXPECT_EQ(Manager()->Next(false), CPSSManager::kDone);
    Run(500);
    EXPECT_EQ(Manager()->Current(), -2);
    EXPECT_EQ(Manager()->Next(false), CPSSManager::kNoFurther);
    HWND hwnd = Show()->m_hWnd;
    ::SendMessageW(hwnd, WM_COMMAND, CPSlideShowWnd::kCmdNext, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(SlideShow, SlidesAnswerTheirExtentInTheShowWhileItLasts)
{
    MakeDoc(3);
    CPSlide* first = m_doc->Slides()->GetAt(0).get();
    CPSlide* third = m_doc->Slides()->GetAt(2).get();
    CPRectF box{36, 27, 108, 81};
    CPSlideObject* object = first->NewObject(1, &box);
    ASSERT_TRUE(object);
    EXPECT_EQ(first->GetShowWidth(), 0) << "no show yet";
    EXPECT_EQ(object->GetShowWidth(), 0);
    ASSERT_TRUE(Start());
    Run(500);
    for (int n = 1; n <= 3; ++n) {
        CPSlide* slide = m_doc->Slides()->GetAt(n - 1).get();
        EXPECT_EQ(slide->SlideShowObject(), static_cast<IPSlideShowObject*>(Show())) << n;
        EXPECT_EQ(slide->GetShowWidth(), 640) << n;
        EXPECT_EQ(slide->GetShowHeight(), 480) << n;
    }
    EXPECT_EQ(m_doc->Masters()->GetAt(0)->GetShowWidth(), 0) << "a master has no page of its own";
    // An object animated in the show answers its box there (the 720-point slide fills 640 pixels).
    object->AttachSlideShow(Show());
    EXPECT_EQ(object->GetShowWidth(), 64);
    EXPECT_EQ(object->GetShowHeight(), 48);
    object->DetachSlideShow();
    EXPECT_EQ(object->GetShowHeight(), 0);

    // A slide that leaves the document during the show is still told when the show ends.
    third->ExternalAddRef();
    third->RemoveWithUndo(1);
    ASSERT_EQ(m_doc->Slides()->GetCount(), 2);
    CPSlideShowWnd::EndSlideShowFor(m_doc.get());
    EXPECT_EQ(first->SlideShowObject(), nullptr);
    EXPECT_EQ(first->GetShowWidth(), 0);
    EXPECT_EQ(third->SlideShowObject(), nullptr);
    EXPECT_EQ(third->GetShowWidth(), 0);
    third->ExternalRelease();
}

TEST_F(SlideShow, OneSlideWithAndWithoutTheClosingScreen)
{
    for (int black : {0, 1}) {
        CPGlobalSettings::Instance().blackSlide = black;
        MakeDoc(1);
        ASSERT_TRUE(Start());
        Run(500);
        EXPECT_EQ(Manager()->Current(), 1);
        EXPECT_EQ(Manager()->Next(false), black ? CPSSManager::kDone : CPSSManager::kNoFurther) << black;
        CPSlideShowWnd::EndSlideShowFor(m_doc.get());
    }
}

TEST_F(SlideShow, HiddenSlidesAreSkippedUnlessAllAreHiddenOrGoneTo)
{
    MakeDoc(3);
    qvshow::anim::SetHidden(Record(2), true);
    ASSERT_TRUE(Start());
    Run(500);
    Manager()->Next(false);
    Run(500);
    EXPECT_EQ(Manager()->Current(), 3);
    Manager()->Prev(false);
    Run(500);
    EXPECT_EQ(Manager()->Current(), 1);
    EXPECT_EQ(Manager()->GoTo(2), CPSSManager::kDone);
    Run(500);
    EXPECT_EQ(Manager()->Current(), 2);
    EXPECT_EQ(At(320, 240), Colour(2));
    CPSlideShowWnd::EndSlideShowFor(m_doc.get());

    for (int n = 1; n <= 3; ++n)
        qvshow::anim::SetHidden(Record(n), true);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Manager()->ShowsHidden());
    Run(500);
    EXPECT_EQ(Manager()->Current(), 1);
}

TEST_F(SlideShow, ClicksRespectTheRecordAndStepsDuringARun)
{
    MakeDoc(3);
    Record(1).flags = 0; // no advance on a click
    ASSERT_TRUE(Start());
    Run(500);
    EXPECT_EQ(Manager()->Next(true), CPSSManager::kNoClick);
    EXPECT_EQ(Manager()->Current(), 1);
    // A second step during a forward run completes it at once.
    EXPECT_EQ(Manager()->Next(false), CPSSManager::kDone);
    Run(100);
    EXPECT_TRUE(Manager()->IsRunning());
    EXPECT_EQ(Manager()->Next(false), CPSSManager::kDone);
    EXPECT_FALSE(Manager()->IsRunning());
    EXPECT_EQ(Manager()->Current(), 2);
    // A step forward during a back run abandons it.
    EXPECT_EQ(Manager()->Prev(false), CPSSManager::kDone);
    Run(100);
    EXPECT_EQ(Manager()->Next(false), CPSSManager::kDone);
    EXPECT_EQ(Manager()->Current(), 2);
    // GoTo is clamped to the slides.
    for (const auto& [number, expected] : {std::pair{0, 1}, std::pair{-4, 1}, std::pair{99, 3}}) {
        Run(500);
        EXPECT_EQ(Manager()->GoTo(number), CPSSManager::kDone);
        EXPECT_EQ(Manager()->GoTo(number), CPSSManager::kNotNow); // while it runs
        Run(500);
        EXPECT_EQ(Manager()->Current(), expected) << number;
    }
}

TEST_F(SlideShow, LoopsOverItsRange)
{
    MakeDoc(5);
    CPSlideShowSettings& s = m_doc->SlideShowSettings();
    s.options |= 0x80;
    s.SetSlideRange(2, 4);
    ASSERT_TRUE(Start());
    Run(500);
    EXPECT_EQ(Manager()->Current(), 2);
    for (int expected : {3, 4, 2}) {
        Manager()->Next(false);
        Run(500);
        EXPECT_EQ(Manager()->Current(), expected);
    }
    Manager()->Prev(false);
    Run(500);
    EXPECT_EQ(Manager()->Current(), 4);
}

TEST_F(SlideShow, APausedAdvanceResumesWithWhatWasLeft)
{
    MakeDoc(3);
    qvshow::anim::SetAdvanceTime(Record(1), 5);
    ASSERT_TRUE(Start());
    Run(500);
    EXPECT_EQ(Manager()->Current(), 1);
    EXPECT_NE(Manager()->AdvanceTimer(), 0u);
    Run(2000);
    EXPECT_EQ(Manager()->Pause(), CPSSManager::kDone);
    EXPECT_EQ(Manager()->RemainingAdvance(), 3000);
    Run(10000);
    EXPECT_EQ(Manager()->Current(), 1);
    EXPECT_EQ(Manager()->Resume(), CPSSManager::kDone);
    Run(2900);
    EXPECT_EQ(Manager()->Current(), 1);
    Run(600);
    EXPECT_EQ(Manager()->Current(), 2);
    // A slide without an advance time stays after a pause and resume.
    Run(500);
    EXPECT_EQ(Manager()->Pause(), CPSSManager::kDone);
    EXPECT_EQ(Manager()->RemainingAdvance(), 0);
    Manager()->Resume();
    Run(20000);
    EXPECT_EQ(Manager()->Current(), 2);
}

TEST_F(SlideShow, TypedNumbersClicksAndTheRightButton)
{
    MakeDoc(12);
    ASSERT_TRUE(Start());
    Run(500);
    HWND hwnd = Show()->m_hWnd;
    for (UINT vk : {UINT('1'), UINT('2'), UINT(VK_RETURN)})
        ::SendMessageW(hwnd, WM_KEYDOWN, vk, 0);
    Run(500);
    EXPECT_EQ(Manager()->Current(), 12);
    // Numbers stop growing past the slide count.
    for (int i = 0; i < 12; ++i)
        ::SendMessageW(hwnd, WM_KEYDOWN, '9', 0);
    EXPECT_EQ(Show()->TypedNumber(), 9);
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0);
    Run(500);
    EXPECT_EQ(Manager()->Current(), 9);
    ::SendMessageW(hwnd, WM_KEYDOWN, '3', 0);
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0);
    Run(500);
    EXPECT_EQ(Manager()->Current(), 3);

    // A click on a blank screen only brings the slide back; the next one advances.
    ::SendMessageW(hwnd, WM_COMMAND, CPSlideShowWnd::kCmdBlack, 0);
    EXPECT_TRUE(Show()->IsBlank());
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(Show()->IsBlank());
    Run(500);
    EXPECT_EQ(Manager()->Current(), 3);
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    Run(500);
    EXPECT_EQ(Manager()->Current(), 4);

    // With "PopupMenu" off the right button goes back and no menu follows.
    CPGlobalSettings::Instance().popupMenu = 0;
    ::SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(10, 10));
    Run(500);
    EXPECT_EQ(Manager()->Current(), 3);

    // In pen mode a click draws and does not advance; escape leaves the pen, then the show.
    ::SendMessageW(hwnd, WM_COMMAND, CPSlideShowWnd::kCmdPen, 0);
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    ::SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 100));
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(200, 100));
    Run(500);
    EXPECT_EQ(Manager()->Current(), 3);
    ::SendMessageW(hwnd, WM_COMMAND, CPSlideShowWnd::kCmdEscape, 0);
    EXPECT_EQ(Show()->PointerMode(), 2);
    ::SendMessageW(hwnd, WM_COMMAND, CPSlideShowWnd::kCmdEscape, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(SlideShow, TheScreenSaverComesBackAsItWasFound)
{
    MakeDoc(1);
    for (BOOL found : {TRUE, FALSE}) {
        SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, found, nullptr, 0);
        ASSERT_TRUE(Start());
        BOOL during = TRUE;
        SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &during, 0);
        EXPECT_FALSE(during);
        CPSlideShowWnd::EndSlideShowFor(m_doc.get());
        BOOL after = !found;
        SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &after, 0);
        EXPECT_EQ(after, found);
    }
}

TEST_F(SlideShow, AnEmptyPresentationHasNoShow)
{
    m_doc = NewDoc();
    while (m_doc->Slides()->GetCount() > 0)
        m_doc->Slides()->Remove(m_doc->Slides()->GetFirst());
    EXPECT_FALSE(Start());
    EXPECT_EQ(Show(), nullptr);
}

TEST_F(SlideShow, ClosingTheDocumentEndsItsShow)
{
    MakeDoc(2);
    ASSERT_TRUE(Start());
    Run(100); // mid-transition
    CPDoc* doc = m_doc.get();
    HWND hwnd = Show()->m_hWnd;
    m_doc.reset();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(CPSlideShowWnd::ShowOf(doc), nullptr);
    Run(1000);
}

TEST_F(SlideShow, ADismissedMenuOnlyResumes)
{
    MakeDoc(3);
    ASSERT_TRUE(Start());
    Run(500);
    HWND hwnd = Show()->m_hWnd;
    ::SendMessageW(hwnd, WM_HELP, 0, 0); // the help dialog comes and goes; the show stays
    ::SendMessageW(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(10, 10));
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    Run(500);
    EXPECT_EQ(Manager()->Current(), 1);
    EXPECT_FALSE(Manager()->Flags() & CPSSManager::kPaused);
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    Run(500);
    EXPECT_EQ(Manager()->Current(), 2);
}

TEST_F(SlideShow, TheDocumentsCommandsStartFromTheFirstOrTheCurrentSlide)
{
    MakeDoc(3);
    for (int current : {1, 2}) {
        m_doc->GetSelection()->SelectSlide(m_doc->Slides()->GetAt(current - 1).get(), CPSelection::kReplace);
        ASSERT_TRUE(m_doc->OnCmdMsg(IMP_commands_document::kCmdShowFromCurrent, CN_COMMAND, nullptr, nullptr));
        ASSERT_TRUE(Show());
        // The transition into the current slide opens the show, also for the first one.
        EXPECT_TRUE(Manager()->IsRunning());
        Run(500);
        EXPECT_EQ(Manager()->Current(), current);
    }
    ASSERT_TRUE(m_doc->OnCmdMsg(IMP_commands_document::kCmdShowFromFirst, CN_COMMAND, nullptr, nullptr));
    Run(500);
    EXPECT_EQ(Manager()->Current(), 1);
    // Without monitors of its own the show covers the primary screen.
    RECT r;
    ::GetWindowRect(Show()->m_hWnd, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 1920);
}

#include "apps/qvshow/pptx/PptxPackage.h"

TEST_F(SlideShow, AShowFileOpenedOnlyToShowStartsItsShowAndAPpsShowEndsTheProgram)
{
    MakeDoc(2);
    msoxie::InstallPackageRoute();
    CPSlideShowWnd::InstallShowStarter();
    struct ShowOnly {
        ~ShowOnly() { CPDoc::SetShowOnly(false); }
    } restore;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qvshow-showonly-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::u16string file = (dir / "deck.ppsx").u16string();
    ASSERT_TRUE(m_doc->OnSaveDocument(file.c_str()));

    // Opened normally a show file shows the editor; opened to show only, its show starts.
    Doc normal(new CPDoc);
    ASSERT_TRUE(normal->OnOpenDocument(file.c_str()));
    EXPECT_EQ(CPSlideShowWnd::ShowOf(normal.get()), nullptr);
    CPDoc::SetShowOnly(true);
    Doc shown(new CPDoc);
    ASSERT_TRUE(shown->OnOpenDocument(file.c_str()));
    CPSlideShowWnd* show = CPSlideShowWnd::ShowOf(shown.get());
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->Manager() && show->Manager()->IsRunning());

    // The end of a ".ppsx" show leaves the program; the end of a ".pps" show ends it.
    MSG msg;
    shown->SetPathName(file.c_str(), FALSE);
    CPSlideShowWnd::EndSlideShowFor(shown.get());
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    shown->SetPathName((dir / "deck.pps").u16string().c_str(), FALSE);
    ASSERT_TRUE(CPSlideShowWnd::StartSlideShow(shown.get(), false, m_frame.get()));
    CPSlideShowWnd::EndSlideShowFor(shown.get());
    EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    CPDoc::SetShowOnly(false);
    ASSERT_TRUE(CPSlideShowWnd::StartSlideShow(shown.get(), false, m_frame.get()));
    CPSlideShowWnd::EndSlideShowFor(shown.get());
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the editor keeps running";
    std::filesystem::remove_all(dir);
}

TEST_F(SlideShow, TheSlideStandsCentredOnBlackAsTheScreenShowsIt)
{
    // A wider screen than the slide: 720 x 540 points fill 1333 x 1000 pixels, 133 from the left.
    const RECT monitors[2] = {{0, 0, 1920, 1080}, {1920, 0, 3520, 1000}};
    DisplaySetMonitorsForTesting(monitors, 2);
    MakeDoc(2);
    ASSERT_TRUE(Start());
    Run(500);
    ASSERT_EQ(Manager()->Current(), 1);
    EXPECT_EQ(Show()->ViewportOrigin().x, 133);
    const auto path = std::filesystem::temp_directory_path() / ("qvshow-centred-" + std::to_string(::getpid()) + ".png");
    // The white screen and back: the margins are black again.
    for (int i = 0; i < 2; ++i) {
        ::SendMessageW(Show()->m_hWnd, WM_COMMAND, CPSlideShowWnd::kCmdWhite, 0);
        TestPumpMessages();
    }
    ASSERT_TRUE(UserSaveWindowPng(Show()->m_hWnd, path.c_str()));
    HBITMAP shown = GdiLoadBitmapPng(path.c_str());
    std::filesystem::remove(path);
    ASSERT_TRUE(shown);
    HDC reader = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(reader, shown);
    for (const auto& [x, colour] : {std::pair{60, RGB(0, 0, 0)}, std::pair{140, Colour(1)}, std::pair{800, Colour(1)},
                                    std::pair{1460, Colour(1)}, std::pair{1540, RGB(0, 0, 0)}})
        EXPECT_EQ(GetPixel(reader, x, 500), colour) << x;
    SelectObject(reader, old);
    DeleteDC(reader);
    DeleteObject(shown);
}

TEST_F(SlideShow, NewSlidesAdvanceOnAClickAndADoubleClickStepsTwice)
{
    m_doc = NewDoc();
    while (m_doc->Slides()->GetCount() < 2)
        m_doc->NewSlideCommand();
    for (int n = 1; n <= 2; ++n) {
        EXPECT_TRUE(qvshow::anim::IsAdvanceOnClick(Record(n))) << n;
        EXPECT_EQ(Record(n).speed, 1) << n;
    }
    ASSERT_TRUE(Start());
    Run(1000);
    ASSERT_EQ(Manager()->Current(), 1);
    ::SendMessageW(Show()->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(Show()->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    Run(1000);
    EXPECT_EQ(Manager()->Current(), 2);
    // A second click soon after comes as a double click: it steps too.
    ::SendMessageW(Show()->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    Run(1000);
    EXPECT_EQ(Manager()->Current(), -2) << "the closing screen";
}
