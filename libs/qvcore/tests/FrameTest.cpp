// The main frame's style choice, bar key, tools file, language and format menus and DDE
// cache; the last-active records of the child frames.
#include "libs/qvcore/app/Languages.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/frame/QVChildWnd.h"
#include "libs/qvcore/frame/QVFontComboBtn.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvmcommon/editor/SyntaxEditFrame.h"
#include "platform/mfc/AfxResource.h"
#include "platform/user/Display.h"
#include "platform/user/Mdi.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/look/PaintManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using qvcore::ParseExternalTools;
using qvcore::ReadUserOrMachineDword;
using qvcore::WriteSettingDword;

TEST(ExternalTools, TwelveGoodLinesGiveTen)
{
    std::u16string text;
    for (int i = 0; i < 12; ++i)
        text += u"Tool" + std::u16string(1, char16_t(u'A' + i)) + u", prog" + std::u16string(1, char16_t(u'a' + i)) + u"\r\n";
    const auto tools = ParseExternalTools(text);
    ASSERT_EQ(tools.size(), 10u);
    EXPECT_EQ(tools[0].name, CString(u"ToolA"));
    EXPECT_EQ(tools[0].command, CString(u"proga"));
    EXPECT_EQ(tools[9].name, CString(u"ToolJ"));
}

TEST(ExternalTools, TheFirstSeparatorGivesTheKind)
{
    const auto tools = ParseExternalTools(u"  Site ; https://example.org/a,b\nEditor , /usr/bin/ed;x\n");
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0].kind, 2);
    EXPECT_EQ(tools[0].name, CString(u"Site"));
    EXPECT_EQ(tools[0].command, CString(u"https://example.org/a,b"));
    EXPECT_EQ(tools[1].kind, 1);
    EXPECT_EQ(tools[1].command, CString(u"/usr/bin/ed;x"));
}

TEST(ExternalTools, ALineWithoutSeparatorEndsTheList)
{
    bool bad = false;
    const auto tools = ParseExternalTools(u"One,a\nno separator here\nTwo,b\n", &bad);
    EXPECT_TRUE(bad);
    ASSERT_EQ(tools.size(), 1u);
}

TEST(Languages, TheShippedTableHasTwentyThreeRowsWithEnglishFourth)
{
    std::ifstream in(std::string(QV_SOURCE_ROOT) + "/support/langres/qvcore/LanguageTable.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto rows = qvcore::ParseLanguageTable(qvcore::DecodeLanguageTableText(bytes.data(), bytes.size()));
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_EQ(rows[3].id, qvcore::kEnglishLanguageId);
    EXPECT_EQ(CString(rows[3].abbr), CString(u"EN"));
    EXPECT_EQ(rows[3].lcid, 0x0409u);
    EXPECT_EQ(CString(rows[14].file), CString(u"QVPort.dll"));
    EXPECT_EQ(rows[22].id, 45081u + 22);
}

class CTestQVApp : public CQVApp {
public:
    CTestQVApp() { m_pszAppName = u"QvCoreFrameTest"; }
    BOOL FillDocFmtArrSave(CQVDocFmtArr& arr, int) override
    {
        arr.RemoveAll();
        arr.Add(CQVDocFmtItm(u".qvw", u"Document (*.qvw)"));
        arr.Add(CQVDocFmtItm(u".tar.txt", u"Plain text"));
        return TRUE;
    }
};

class MainFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = ::LoadLibraryW(u"QVEnu.dll");
        ASSERT_NE(m_language, nullptr);
        m_oldResource = AfxGetResourceHandle();
        AfxSetResourceHandle(m_language);
        app.SetActiveLanguageID(qvcore::kEnglishLanguageId);
    }
    void TearDown() override
    {
        CXTPPaintManager::SetTheme(0); // a frame chose its look: the other tests draw with the first
        AfxSetResourceHandle(m_oldResource);
        ::FreeLibrary(m_language);
    }
    static DWORD StoredStyle()
    {
        DWORD value = 0;
        EXPECT_TRUE(ReadUserOrMachineDword(qvcore::kCommonKey, u"tbStyle", value));
        return value;
    }

    TempConfigDir dir;
    CTestQVApp app;
    HMODULE m_language = nullptr;
    HINSTANCE m_oldResource = nullptr;
};

TEST_F(MainFrame, WithoutAStoredStyleTheLanguageLibraryChoosesTheRibbonAndItIsWritten)
{
    CQVMDIFrame frame(128);
    EXPECT_TRUE(frame.IsRibbonStyle());
    EXPECT_EQ(StoredStyle(), qvcore::kRibbonStyleValue);
    EXPECT_EQ(frame.GetAppActiveLangCommandBarsRegKey(), CString(u"EN_Ribb"));
}

TEST_F(MainFrame, AnyOtherStoredValueMeansClassicBars)
{
    WriteSettingDword(HKEY_CURRENT_USER, qvcore::kCommonKey, u"tbStyle", 12345);
    CQVMDIFrame frame(128);
    EXPECT_FALSE(frame.IsRibbonStyle());
    EXPECT_EQ(frame.GetAppActiveLangCommandBarsRegKey(), CString(u"EN_Bars"));
    EXPECT_TRUE(frame.SetUIStyle(false));
    EXPECT_NE(StoredStyle(), qvcore::kRibbonStyleValue);
}

TEST_F(MainFrame, TheApplicationMayForceTheRibbon)
{
    WriteSettingDword(HKEY_CURRENT_USER, qvcore::kCommonKey, u"tbStyle", 1);
    app.m_bForceRibbon = TRUE;
    CQVMDIFrame frame(128);
    EXPECT_TRUE(frame.IsRibbonStyle());
}

TEST_F(MainFrame, SaveAsAndEmailAsMenusListTheFormatsInOrderThenThePdfItem)
{
    CQVMDIFrame frame(128);
    CString pdf;
    ASSERT_TRUE(pdf.LoadString(23582));
    const bool withPdf = app.ExistsPDFDLL() != 0;
    struct Menu {
        BOOL (CQVMDIFrame::*create)(CMenu&);
        UINT first, pdfId;
    };
    for (const Menu& m : {Menu{&CQVMDIFrame::CreateSaveAsMenu, 45113, 45080},
                          Menu{&CQVMDIFrame::CreateEmailAsMenu, 45135, 45182}}) {
        CMenu menu;
        ASSERT_TRUE((frame.*m.create)(menu));
        HMENU target = menu.GetSubMenuHandle(0) ? menu.GetSubMenuHandle(0) : menu.GetSafeHmenu();
        ASSERT_NE(target, nullptr);
        std::vector<std::pair<UINT, CString>> items;
        for (int i = 0; i < 3; ++i) {
            WCHAR text[256] = {};
            ::GetMenuStringW(target, UINT(i), text, 255, MF_BYPOSITION);
            items.emplace_back(::GetMenuItemID(target, i), CString(text));
        }
        // The extension without dots in capitals, the filter name up to its last "(".
        EXPECT_EQ(items[0], std::make_pair(m.first, CString(u"&1 QVW Document ")));
        EXPECT_EQ(items[1], std::make_pair(m.first + 1, CString(u"&2 TARTXT Plain text")));
        if (withPdf)
            EXPECT_EQ(items[2], std::make_pair(m.pdfId, u"&3 " + pdf));
        else
            EXPECT_NE(items[2].first, m.pdfId);
    }
}

TEST_F(MainFrame, DdeCommandsUnderAModalDialogWaitForTheFlush)
{
    CQVMDIFrame* frame = new CQVMDIFrame(23164); // a menu of the language library
    ASSERT_TRUE(frame->Create(nullptr, u"Main"));
    app.m_pMainWnd = frame;
    frame->SetDdeCaching(TRUE);
    frame->EnableWindow(FALSE);
    EXPECT_FALSE(frame->HandleDdeExecute(u"[open(\"/nonexistent/a.qvw\")]"));
    EXPECT_FALSE(frame->HandleDdeExecute(u"[print(\"b.qvw\")]"));
    EXPECT_EQ(frame->GetDdeCmdCache().GetSize(), 2);
    EXPECT_EQ(frame->FlushDdeCmdCache(), -1);
    EXPECT_EQ(frame->GetDdeCmdCache().GetSize(), 2);
    frame->EnableWindow(TRUE);
    // Neither file exists, so no open succeeds; the cache empties and caching stops.
    EXPECT_EQ(frame->FlushDdeCmdCache(), 0);
    EXPECT_EQ(frame->GetDdeCmdCache().GetSize(), 0);
    EXPECT_FALSE(frame->IsDdeCaching());
    app.m_pMainWnd = nullptr; // the test ends, not the program: no quit message for later tests
    frame->DestroyWindow();
}

TEST_F(MainFrame, FullScreenAndPreviewHideTheBarsAndShowThemAgain)
{
    CQVMDIFrame* frame = new CQVMDIFrame(23164); // a menu of the language library
    ASSERT_TRUE(frame->Create(nullptr, u"Main"));
    frame->OnViewFullScreen();
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_TRUE(CQVMDIFrame::AreCommandBarsHidden());
    frame->OnViewFullScreen();
    EXPECT_FALSE(CQVMDIFrame::AreCommandBarsHidden());
    frame->SetActiveOLEMode(TRUE);
    frame->OnSetPreviewMode(TRUE, nullptr);
    EXPECT_TRUE(CQVMDIFrame::AreCommandBarsHidden());
    frame->SetActiveOLEMode(FALSE);
    EXPECT_FALSE(CQVMDIFrame::AreCommandBarsHidden());
    frame->DestroyWindow();
}

// Full screen covers the monitor without the caption and the sizing border; leaving gives the
// frame its styles and its place back, maximised again when it was.
TEST_F(MainFrame, FullScreenCoversTheMonitorAndLeavingGivesThePlaceBack)
{
    for (const int show : {SW_SHOWNORMAL, SW_SHOWMAXIMIZED}) {
        CQVMDIFrame* frame = new CQVMDIFrame(23164); // a menu of the language library
        ASSERT_TRUE(frame->Create(nullptr, u"Main"));
        frame->SetWindowPos(nullptr, 40, 30, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
        frame->ShowWindow(show);
        RECT before{}, monitor{};
        frame->GetWindowRect(&before);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(frame->m_hWnd, MONITOR_DEFAULTTONEAREST), &info));
        monitor = info.rcMonitor;
        const DWORD style = frame->GetStyle();
        frame->OnViewFullScreen();
        RECT full{};
        frame->GetWindowRect(&full);
        EXPECT_TRUE(EqualRect(&full, &monitor)) << show;
        EXPECT_EQ(frame->GetStyle() & (WS_CAPTION | WS_THICKFRAME), 0u) << show;
        RECT client{};
        frame->GetClientRect(&client);
        EXPECT_EQ(client.bottom - client.top, monitor.bottom - monitor.top) << "the client covers the monitor";
        frame->OnViewFullScreen();
        RECT after{};
        frame->GetWindowRect(&after);
        EXPECT_TRUE(EqualRect(&after, &before)) << show;
        EXPECT_EQ(frame->GetStyle(), style) << show;
        frame->DestroyWindow();
    }
}

// Switch Windows drops the open windows, the active one checked, and a choice activates it.
TEST_F(MainFrame, SwitchWindowsListsTheOpenWindowsAndAChoiceActivatesIt)
{
    CQVMDIFrame* frame = new CQVMDIFrame(23164); // a menu of the language library
    ASSERT_TRUE(frame->Create(nullptr, u"Main"));
    ASSERT_NE(frame->m_hWndMDIClient, nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefMDIChildProcW;
    wc.lpszClassName = u"SwitchWindowsChild";
    ::RegisterClassW(&wc);
    std::vector<HWND> children;
    for (const char16_t* title : {u"Report", u"Budget", u"Hidden"}) {
        MDICREATESTRUCTW mcs{wc.lpszClassName, title, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, title[0] == u'H' ? 0u : DWORD(WS_VISIBLE), 0};
        children.push_back(reinterpret_cast<HWND>(
            ::SendMessageW(frame->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
        ASSERT_NE(children.back(), nullptr);
    }
    CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(frame->GetCommandBars());
    CXTPControls host;
    CXTPControl* owner = host.Add(xtpControlPopup, 42092);
    owner->SetCommandBar(bar);
    bar->InternalRelease();
    struct Row {
        std::u16string caption;
        int id;
        BOOL checked;
    };
    auto rows = [&] {
        frame->SendMessage(WM_XTP_INITCOMMANDSPOPUP, 0, reinterpret_cast<LPARAM>(bar));
        std::vector<Row> out;
        for (int i = 0; i < bar->GetControls()->GetCount(); ++i) {
            CXTPControl* c = bar->GetControls()->GetAt(i);
            out.push_back({c->GetCaption().GetString(), c->GetID(), c->GetChecked()});
        }
        return out;
    };
    auto same = [](const std::vector<Row>& a, const std::vector<Row>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Row& x, const Row& y) {
                   return x.caption == y.caption && x.id == y.id && x.checked == y.checked;
               });
    };
    // Opened twice: the list is made afresh, not appended to.
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_TRUE(same(rows(), {{u"&1 Report", AFX_IDM_FIRST_MDICHILD, FALSE},
                                  {u"&2 Budget", AFX_IDM_FIRST_MDICHILD + 1, TRUE}}))
            << pass;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_IDM_FIRST_MDICHILD, 0), 0);
    EXPECT_EQ(reinterpret_cast<HWND>(::SendMessageW(frame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0)), children[0]);
    EXPECT_TRUE(same(rows(), {{u"&1 Report", AFX_IDM_FIRST_MDICHILD, TRUE},
                              {u"&2 Budget", AFX_IDM_FIRST_MDICHILD + 1, FALSE}}));
    frame->DestroyWindow();
}

// The macro editor coming up hides the program's bars behind its own; the program closed while
// the editor is active keeps the bars as they were before, not hidden.
TEST_F(MainFrame, ClosingWhileTheMacroEditorIsActiveKeepsTheBarsShown)
{
    struct Editor : CMFSyntaxEditFrame {
        void Activate(BOOL on) { OnMDIActivate(on, on ? this : nullptr, on ? nullptr : this); }
    };
    WriteSettingDword(HKEY_CURRENT_USER, qvcore::kCommonKey, u"tbStyle", 12345);
    auto shownBars = [](CQVMDIFrame* frame) {
        std::vector<UINT> shown;
        CXTPCommandBars* bars = frame->GetCommandBars();
        for (int i = 0; bars && i < bars->GetCount(); ++i)
            if (CXTPToolBar* bar = bars->GetAt(i); bar && bar->IsVisible() && bar != static_cast<CXTPToolBar*>(bars->GetMenuBar()))
                shown.push_back(bar->GetBarID());
        return shown;
    };
    // The standard bar, as a program's builder makes it before the stored layout is applied.
    auto standardBar = [](CQVMDIFrame* frame) {
        CXTPToolBar* bar = frame->GetCommandBars()->Add(u"Standard", xtpBarTop);
        bar->SetBarID(23158);
        bar->SetVisible(TRUE);
        frame->LoadToolbars();
    };
    CQVMDIFrame* frame = new CQVMDIFrame(23164); // a menu of the language library
    ASSERT_TRUE(frame->Create(nullptr, u"Main"));
    standardBar(frame);
    app.m_pMainWnd = frame;
    const std::vector<UINT> before = shownBars(frame);
    ASSERT_EQ(before, std::vector<UINT>{23158});
    Editor editor;
    editor.Activate(TRUE);
    ASSERT_TRUE(CMFSyntaxEditFrame::IsMacroEditorActive());
    EXPECT_NE(shownBars(frame), before);
    app.m_pMainWnd = nullptr; // the test ends, not the program: no quit message for later tests
    frame->DestroyWindow();
    editor.Activate(FALSE);

    CQVMDIFrame* again = new CQVMDIFrame(23164);
    ASSERT_TRUE(again->Create(nullptr, u"Main"));
    standardBar(again);
    EXPECT_EQ(shownBars(again), before);
    again->DestroyWindow();
}

TEST(ChildFrames, LastActiveRecordsFollowActivationAndTheFrameGoing)
{
    CQVChildWnd* a = new CQVChildWnd;
    CQVChildWnd* b = new CQVChildWnd;
    CQVChildWnd::TrackActivation(a, a);
    EXPECT_EQ(CQVChildWnd::GetLastActiveFrame(), a);
    // The deactivated frame hears of the activation first, then the activated one.
    CQVChildWnd::TrackActivation(a, b);
    CQVChildWnd::TrackActivation(b, b);
    EXPECT_EQ(CQVChildWnd::GetLastActiveFrame(), b);
    // The last child goes: no activated window, the record stays.
    CQVChildWnd::TrackActivation(b, nullptr);
    EXPECT_EQ(CQVChildWnd::GetLastActiveFrame(), b);
    EXPECT_EQ(CQVChildWnd::GetLastActiveDoc(), nullptr);
    delete b;
    EXPECT_EQ(CQVChildWnd::GetLastActiveFrame(), nullptr);
    delete a;
}

} // namespace

// The tools file as another program writes it: UTF-8 text turned into UTF-16 with its
// byte-order mark by iconv, in the user's application-data folder.
TEST_F(MainFrame, ToolsFileWrittenByIconvIsReadInto10Tools)
{
    if (::access("/usr/bin/iconv", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/iconv is not installed";
    const std::string data = dir.file("data");
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string saved = oldData ? oldData : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::filesystem::create_directories(data + "/orvanta");
    {
        std::ofstream utf8(dir.file("tools.txt"), std::ios::binary);
        utf8 << "Éditeur , /usr/bin/ed\r\n  Site ; https://example.org/\r\n";
        for (int i = 0; i < 10; ++i)
            utf8 << "Tool" << i << ", prog" << i << "\r\n";
    }
    const std::string command = "/usr/bin/iconv -f UTF-8 -t UTF-16 '" + dir.file("tools.txt") + "' > '" + data +
                                "/orvanta/EXTTOOLS5.CFG'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    {
        CQVMDIFrame frame(128);
        EXPECT_EQ(frame.GetExternalToolCount(), 10u);
        EXPECT_EQ(frame.GetExternalToolName(0), CString(u"Éditeur"));
        CString tool;
        int kind = 0;
        EXPECT_TRUE(frame.GetExternalToolCommand(1, tool, kind));
        EXPECT_EQ(tool, CString(u"https://example.org/"));
        EXPECT_EQ(kind, 2);
        EXPECT_FALSE(frame.GetExternalToolCommand(10, tool, kind));
        EXPECT_TRUE(tool.IsEmpty());
    }
    if (oldData)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST_F(MainFrame, FontComboKeepsTheGalleryNamesWithoutItsHeadings)
{
    CXTPCommandBars bars;
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(&bars, 700);
    CString recent, all;
    ASSERT_TRUE(recent.LoadString(23328));
    ASSERT_TRUE(all.LoadString(23329));
    items->AddLabel(recent);
    items->AddItem(u"Liberation Serif", 1);
    items->AddLabel(all);
    items->AddItem(u"DejaVu Sans", 2);
    items->AddItem(all, 3); // a heading's text is left out wherever it stands

    CQVFontComboBtn combo;
    combo.SetFontItems(items);
    ASSERT_EQ(combo.GetFontNames().GetSize(), 2);
    EXPECT_EQ(combo.FindInItems(u"DejaVu Sans"), 1);
    EXPECT_EQ(combo.FindInItems(u"dejavu sans"), -1); // exact comparison
    EXPECT_EQ(combo.FindInItems(u"Arial"), -1);
    combo.SetFontItems(items); // appended again
    EXPECT_EQ(combo.GetFontNames().GetSize(), 4);
    EXPECT_EQ(combo.FindInItems(u"Liberation Serif"), 0);

    // Only headings: nothing.
    CXTPControlGalleryItems* headings = CXTPControlGalleryItems::CreateItems(&bars, 701);
    headings->AddLabel(recent);
    headings->AddLabel(all);
    CQVFontComboBtn empty;
    empty.SetFontItems(headings);
    EXPECT_EQ(empty.GetFontNames().GetSize(), 0);

    combo.AddString(u"DejaVu Sans");
    std::unique_ptr<CXTPControl> copy(combo.Clone());
    ASSERT_NE(dynamic_cast<CQVFontComboBtn*>(copy.get()), nullptr);
    EXPECT_EQ(static_cast<CQVFontComboBtn*>(copy.get())->GetCount(), 1);
}
