// The spreadsheet's start-up and exit, in-process: the steps in order, register-only mode, no
// window for automation, opening a workbook once, the main window's placement, with the registry store and the user's folders in a temporary folder.
#include "apps/qvcalc/application/FileDialogs.h"
#include "apps/qvcalc/application/SApp.h"
#include "apps/qvcalc/automation/AutoApp.h"
#include "apps/qvcalc/automation/AutoModule.h"
#include "apps/qvcalc/exchange/ranges/SheetRange.h"
#include "apps/qvcalc/frame/GridResources.h"
#include "apps/qvcalc/frame/SheetHelpers.h"
#include "apps/qvcalc/frame/AppContext.h"
#include "apps/qvcalc/frame/ConversionModule.h"
#include "apps/qvcalc/frame/CustomFillLists.h"
#include "apps/qvcalc/frame/ScreenResolution.h"
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/frame/SessionState.h"
#include "apps/qvcalc/model/clipboard/ClipboardFormats.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/model/workbook/SMultiDocTemplate.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"
#include "libs/qvcore/app/CommandLine.h"
#include "libs/qvcore/app/ServerRegistration.h"
#include "libs/qvcore/macros/GlobalMacros.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/Functions.h"
#include "support/qvpivot/PivotResources.h"
#include "support/qvshare/ui/EnumFont.h"
#include "support/qvspell/Speller.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/formats/Format.h"

#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/AppMain.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Steps = std::vector<std::string>;

// Runs the spreadsheet's application object inside the test process. A test calls Start, which
// hands over the arguments, creates a CSApp and runs InitInstance, while the step hook appends the
// name of each stage to steps; Finish then closes the documents, destroys the main window and runs
// ExitInstance. SetUp moves the user's folders into a temporary folder before a program starts,
// and TearDown puts the environment back. The set behind Running records which programs still need
// ending, so that Finish and the deleter of App do not both end the same one.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders move before the test body calls Start, so the program already finds the
        // temporary ones when it starts.
        Point("XDG_DATA_HOME", m_config.file("data"));
        // The XDG base directory specification wants the runtime folder open to its owner alone.
        // Point creates it with whatever mode the umask gives, so the mode is narrowed to 0700
        // afterwards.
        Point("XDG_RUNTIME_DIR", m_config.file("run"));
        ::chmod(m_config.file("run").c_str(), 0700);
        // The hook is a static member of CSApp and captures this fixture, so it must be cleared
        // before the fixture is destroyed.
        CSApp::s_stepLog = [this](const char* step) { steps.emplace_back(step); };
    }
    // Runs after the test body has returned, when the App objects local to the body are already
    // gone. A program left running by a failed assertion has therefore been ended by its deleter
    // before the windows are counted.
    void TearDown() override
    {
        EXPECT_EQ(ShownWindows(), 0) << "a window of the test's program outlived it";
        // The lambda holds a pointer to this fixture; a later program that still called it would
        // write into a destroyed vector.
        CSApp::s_stepLog = nullptr;
        // The arguments are kept outside the fixture, so they are emptied here or they would still
        // be set in the next test.
        qvmfc::SetCommandLineArgs({});
        for (const auto& [name, old] : m_saved)
            old.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), old.c_str(), 1);
    }
    // Saves the variable's value, creates the folder and points the variable at it. Call it once
    // for a name: TearDown restores in the order of saving, so a second call's saved value, the
    // temporary folder, would be the one that stays.
    void Point(const char* name, const std::string& folder)
    {
        // The pointer refers to the environment itself and may become invalid with setenv, so the
        // text is copied into m_saved before the variable changes.
        const char* old = std::getenv(name);
        // An unset variable is saved as an empty string, which TearDown takes as the sign to
        // remove it again.
        m_saved.emplace_back(name, old ? old : "");
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    // A program the test left running (a failed assertion, no Finish) is ended before its
    // application object goes: its frame and the macro editor's template, which the macro
    // manager borrows, must not outlive it, or the next test's program meets them.
    struct EndIfRunning {
        // Called by unique_ptr when an App is reset or goes out of scope.
        void operator()(CSApp* app) const
        {
            // erase returns 1 when the program is still in the set, that is when Finish has not
            // run, and the program is ended here. After Finish it returns 0 and the object is just
            // deleted.
            if (app && Running().erase(app))
                End(*app);
            delete app;
        }
    };
    using App = std::unique_ptr<CSApp, EndIfRunning>;

    // Returns the application object even when InitInstance answers FALSE, so that a test can look
    // at a start that ended early; the answer itself goes to started when the caller passes it.
    // The steps of an earlier program are dropped first, so steps describes this start and the
    // exit that follows it.
    App Start(std::vector<std::u16string> args, BOOL* started = nullptr)
    {
        steps.clear();
        // Set before InitInstance, which decides from the arguments how the program starts.
        qvmfc::SetCommandLineArgs(std::move(args));
        App app(new CSApp);
        // Entered before InitInstance runs, so that a start that fails or is cut short is still
        // ended by the deleter.
        Running().insert(app.get());
        const BOOL ok = app->InitInstance();
        if (started)
            *started = ok;
        return app;
    }
    // Ends the program but leaves the object alive, so a test can still examine it after the exit.
    // Taking it out of the set first keeps the deleter from ending it a second time.
    void Finish(CSApp& app)
    {
        Running().erase(&app);
        End(app);
    }
    // The order matters: documents close while their frame still exists, the frame goes next, and
    // ExitInstance releases what the documents and windows were using. It is static because the
    // deleter calls it without a fixture.
    static void End(CSApp& app)
    {
        app.CloseAllDocuments(TRUE);
        // The frame may be missing, or its window already destroyed, when a start stopped early or
        // a test closed it.
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        // An MFC frame window deletes itself when its window is destroyed, so the pointer is
        // cleared before ExitInstance or later code can follow it.
        app.m_pMainWnd = nullptr;
        app.ExitInstance();
        // The message queue belongs to the thread and outlives the program. What is left is
        // removed without being dispatched, including a WM_QUIT, which would otherwise end the
        // next program's message loop.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // A function-local static, because the deleter has no fixture to keep the set in. The pointers
    // are not owned; they are used as keys and to find a program that still has to be ended.
    static std::set<CSApp*>& Running()
    {
        static std::set<CSApp*> running;
        return running;
    }
    // The top-level windows still shown.
    static int ShownWindows()
    {
        // A lambda passed as a Windows callback cannot capture, so the address of the counter
        // travels through the LPARAM.
        int shown = 0;
        ::EnumWindows([](HWND h, LPARAM count) {
            *reinterpret_cast<int*>(count) += ::IsWindowVisible(h) ? 1 : 0;
            // TRUE keeps the enumeration going; FALSE would stop it at the first window.
            return TRUE;
        }, reinterpret_cast<LPARAM>(&shown));
        return shown;
    }

    TempConfigDir m_config;
    // The names and earlier values of the variables Point changed, in the order of the calls; an
    // empty value means the varima was not set.
    std::vector<std::pair<std::string, std::string>> m_saved;
    // Filled through CSApp::s_stepLog while a program starts and exits; Start empties it.
    Steps steps;
};

namespace {

// A window procedure gets no pointer to the test, so the messages are collected in a global. The
// test empties it just before the start it observes.
std::vector<UINT> g_wheelMessages;

LRESULT CALLBACK WheelDriverProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // RegisterWindowMessage hands out numbers from 0xC000 to 0xFFFF, so this keeps the registered
    // messages and ignores those every window gets while it is created and destroyed.
    if (message >= 0xC000)
        g_wheelMessages.push_back(message);
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

} // namespace

// A wheel driver's window, when one runs, is sent the registered wheel message.
TEST_F(AppTest, AWheelDriversWindowLearnsTheWheelMessage)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = WheelDriverProc;
    wc.lpszClassName = u"MouseZ";
    ASSERT_NE(RegisterClassW(&wc), 0);
    // The window must exist before Start, because the program sends its message during
    // InitInstance and the test looks at the result as soon as Start returns.
    HWND driver = CreateWindowExW(0, u"MouseZ", u"Magellan MSWHEEL", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(driver, nullptr);
    g_wheelMessages.clear();
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    // Compares the whole list, so a second message, or a different registered one, fails as well
    // as none.
    EXPECT_EQ(g_wheelMessages, (std::vector<UINT>{app->GetWheelMessage()}));
    Finish(*app);
    // The window goes before its class: UnregisterClass fails while a window of the class still
    // exists.
    DestroyWindow(driver);
    UnregisterClassW(u"MouseZ", nullptr);
}

// One ordinary start followed from the first step to the deletion of the object. The checks come
// in three groups: while the program runs, after Finish when the object still exists, and after
// reset. Moving a check from one group to another changes what it proves.
TEST_F(AppTest, StartsInOrderWithANewWorkbookMaximisedAndEnds)
{
    // What an earlier run left in the border commands' format goes at the start.
    CSFormatCommands::CurrentBorderFormat().Record().borders = 0x05050505;
    BOOL started = FALSE;
    auto app = Start({}, &started);
    // The value written before the start differs from this one in all four bytes, so a format that
    // was only partly reset would show.
    EXPECT_EQ(CSFormatCommands::CurrentBorderFormat().Record().borders, 0x02020202u);
    // Masking and then comparing with the full mask asks for all the border bits to be set, while
    // the other flags may have any value.
    EXPECT_EQ(CSFormatCommands::CurrentBorderFormat().Record().flags & CSCF_BORDERS, DWORD(CSCF_BORDERS));
    ASSERT_TRUE(started);
    // Sockets before OLE; the splash after the command line is read.
    EXPECT_EQ(steps, (Steps{"ordinary start", "drawing servers", "drawing session", "framework started",
                            "conversion module", "clipboard formats", "sockets", "ole", "field control", "splash",
                            "template",
                            "default printer", "settings", "main frame", "placement", "shell command", "started"}));
    EXPECT_NE(::GetWindowLongPtrW(app->m_pMainWnd->m_hWnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0)
        << "the main window takes dropped files";
    // On a configuration no installer has run on, the program registers every in-process server
    // whose class it makes (the browser control of messages and the page effects among them).
    for (const QVServerClass& c : QVCommonServerClasses()) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, (u"CLSID\\" + std::u16string(c.clsid) + u"\\InprocServer32").c_str(), 0,
                                KEY_READ, &key),
                  ERROR_SUCCESS)
            << qvwin::ToUtf8(c.clsid);
        // EXPECT lets the loop go on after a missing class, so the key is closed only when it was
        // opened, and each missing class is reported in one run.
        if (key)
            RegCloseKey(key);
    }
    // The process-wide parts of the start: the four paste formats, the pivot library's
    // resource module (the language library the framework chose), the screen's resolution for
    // fonts made without a DC, and the dialogs library's own templates in the resource chain.
    EXPECT_EQ(CSSpreadView::PasteFormats().GetFormats().size(), 4u);
    EXPECT_EQ(getPivotResourceHandle(), AfxGetResourceHandle());
    // The earliest and latest dates, converted once at the start.
    EXPECT_EQ(GetDateLimits().earliest, -657434.0);
    // Day numbers of OLE Automation dates count from 30 December 1899. This one is 31 December
    // 9999, the last date such a value can hold, and the earliest is 1 January 100.
    EXPECT_EQ(GetDateLimits().latest, 2958465.0);
    EXPECT_FALSE(GetDateLimits().earliestFailed || GetDateLimits().latestFailed);
    HDC screen = ::GetDC(::GetDesktopWindow());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetScreenResolutionY(), ::GetDeviceCaps(screen, LOGPIXELSY));
    EXPECT_EQ(GetScreenResolutionX(), ::GetDeviceCaps(screen, LOGPIXELSX));
    ::ReleaseDC(::GetDesktopWindow(), screen);
    // Scripts find the object model under "Application" in any letter case; the spelling
    // language the framework asks for is the settings'.
    {
        CQVGlobalMacros macros;
        IUnknown* named = nullptr;
        // The name is given in capitals although the object model is called "Application", which
        // is what tests the lookup in any letter case.
        ASSERT_EQ(macros.GetGlobalAutoObjectIUnknown(nullptr, CString(u"APPLICATION"), 0, &named), S_OK);
        IUnknown* model = nullptr;
        ASSERT_NE(calcauto::CSModule::Get().GetApplication(), nullptr);
        // COM guarantees that an object answers a query for IUnknown with the same pointer each
        // time. Comparing these two pointers therefore tells whether the two interfaces belong to
        // one object; comparing other interface pointers would not.
        calcauto::CSModule::Get().GetApplication()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&model));
        EXPECT_EQ(named, model);
        // Both pointers carry a reference of their own. Without the releases the object model
        // would be held beyond the program's exit.
        if (named)
            named->Release();
        if (model)
            model->Release();
    }
    EXPECT_EQ(app->GetCurSpelling(), CSAppSettings::Get().spellLanguage);
    EXPECT_NE(app->GetCurSpelling(), 0);
    // The context record names the application and the spreadsheet's program number; its
    // screen information context measures as the screen does.
    EXPECT_EQ(GetAppContext().app, app.get());
    EXPECT_EQ(GetAppContext().program, 5);
    HDC ic = GetScreenInformationContext();
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(ic, GetScreenInformationContext()) << "one for the process";
    EXPECT_EQ(::GetDeviceCaps(ic, LOGPIXELSY), GetScreenResolutionY());
    EXPECT_NE(AfxFindResourceHandle(MAKEINTRESOURCE(16209), RT_DIALOG), nullptr) << "the colours page's template";
    // No converter is registered in the empty configuration: the module stays bound, the
    // converters count as missing, and no message was shown.
    EXPECT_TRUE(IsConversionModuleBound());
    EXPECT_TRUE(AreConvertersMissing());
    // The default printer is known by name with its options record; new sheets still start in
    // A4 portrait; the enumerated fonts are in the application's font list.
    const std::u16string printer = CSAppSettings::Get().defaultPrinterName;
    EXPECT_EQ(printer, std::u16string(QV_PRINTER_DEVICE));
    const std::vector<std::u16string> printers = CSPrinterOptions::Get().Names();
    EXPECT_NE(std::find(printers.begin(), printers.end(), printer), printers.end());
    // 9 and 1 are the values DMPAPER_A4 and DMORIENT_PORTRAIT of the Windows printer settings.
    EXPECT_EQ(CSAppSettings::Get().newSheetPaperSize, 9);
    EXPECT_EQ(CSAppSettings::Get().newSheetOrientation, 1);
    // The older workbook and chart classes are created as today's.
    CLSID treated{};
    // The status is checked as well as the class: without a redirection the function answers
    // S_FALSE and returns the class it was asked about.
    EXPECT_EQ(CoGetTreatAsClass(CLSID{0xEDB57AA0, 0xF724, 0x11CE, {0x8B, 0xFF, 0x00, 0x60, 0x8C, 0xF6, 0x75, 0x96}},
                                &treated),
              S_OK);
    EXPECT_EQ(treated, (CLSID{0xDD388B21, 0x9CF4, 0x11D3, {0xA4, 0x9E, 0x00, 0x20, 0xAF, 0x44, 0x31, 0x6C}}));
    EXPECT_EQ(CoGetTreatAsClass(CLSID{0xA4DC7027, 0x1772, 0x4CE0, {0x93, 0xD9, 0x3F, 0xED, 0x27, 0x30, 0xB4, 0x9B}},
                                &treated),
              S_OK);
    EXPECT_EQ(treated, (CLSID{0x5BB9831C, 0xF0A8, 0x4AFE, {0x91, 0x10, 0xAC, 0x80, 0x2D, 0x69, 0x94, 0x9B}}));
    ASSERT_NE(app->GetFontEnumerator(), nullptr);
    ASSERT_GT(app->GetFontEnumerator()->GetCount(), 0);
    // A round trip: the first enumerated face is looked up by name to get its index, and the index
    // must lead back to the same name.
    const CString face = app->GetFontEnumerator()->GetAt(0)->GetFaceName();
    const short index = FindFontIndexByName(face.GetString());
    ASSERT_GE(index, 0);
    EXPECT_EQ(GetFontNameByIndex(index), std::u16string(face.GetString()));
    // A configuration no installer has run on gets the field control's class from the module
    // beside the program, so that field cells can be made.
    HKEY fieldClass = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{099965A3-4FFA-11CF-BCCD-444553540000}\\InprocServer32", 0,
                            KEY_READ, &fieldClass),
              ERROR_SUCCESS);
    if (fieldClass)
        RegCloseKey(fieldClass);
    // So do the drawing and chart servers, so that a workbook's shapes and charts open and print.
    for (const char16_t* key : {u"CLSID\\{F823B88D-822C-4650-A166-D8585249F72A}\\InprocServer32",
                                u"CLSID\\{5BB9831C-F0A8-4AFE-9110-AC802D69949B}\\InprocServer32"}) {
        HKEY serverClass = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &serverClass), ERROR_SUCCESS);
        if (serverClass)
            RegCloseKey(serverClass);
    }
    ASSERT_NE(app->m_pMainWnd, nullptr);
    EXPECT_TRUE(::IsZoomed(app->m_pMainWnd->m_hWnd)) << "no stored placement: maximised";
    // Zero is what RegisterWindowMessage returns on failure.
    EXPECT_NE(app->GetWheelMessage(), 0u);
    POSITION pos = app->GetSTemplate()->GetFirstDocPosition();
    EXPECT_NE(app->GetSTemplate()->GetNextDoc(pos), nullptr) << "a new workbook";
    // The idle pass leaves the format tables as it found them.
    CSCellFormatTable* const tables = CSCellFormatTable::Current();
    // Called directly, since the test runs no message loop that would reach the idle pass by
    // itself.
    app->OnIdle(0);
    EXPECT_EQ(CSCellFormatTable::Current(), tables);
    const CString folder = app->GetTemplatePath();
    // The ending is 11 characters long: the nine letters of the folder name and a backslash on
    // each side.
    EXPECT_EQ(folder.Right(11), CString(u"\\Templates\\"));
    // A cell context made during the run outlives the application, which releases the
    // environment's cached locale contexts.
    cells::CTX cellContext(nullptr, nullptr);
    // Read while the program runs, to be compared with the same call once the application object
    // has been deleted.
    const std::u16string month = cellContext.GetLCTX().MonthName(1);
    // The grid's brushes and the four decorators, one a kind in kind order.
    ASSERT_NE(GetGridBrushes(), nullptr);
    for (HBRUSH brush : GetGridBrushes()->patterns)
        EXPECT_NE(brush, nullptr);
    EXPECT_NE(GetGridBrushes()->lockedHiddenHatch, nullptr);
    for (int kind = 0; kind < 4; ++kind) {
        ASSERT_NE(GetCellDecorator(kind), nullptr);
        EXPECT_EQ(GetCellDecorator(kind)->GetKind(), kind);
    }
    CSDecoratorPlacement filter;
    GetCellDecorator(2)->GetPlacement(filter);
    // The multiplication comes first, so the division rounds down just once: a scroll bar 17
    // pixels wide gives 85 / 3 = 28.
    EXPECT_EQ(filter.width, 5 * ::GetSystemMetrics(SM_CXHSCROLL) / 3);
    EXPECT_EQ(GetVScrollWidth(), ::GetSystemMetrics(SM_CXVSCROLL));
    // The application object stays alive here, because some things are released at the exit and
    // others only with the object, and the checks below tell the two apart.
    Finish(*app);
    EXPECT_EQ(GetGridBrushes(), nullptr) << "the brushes go at the exit";
    EXPECT_NE(GetCellDecorator(0), nullptr) << "the decorators stay until the application goes";
    EXPECT_EQ(steps.back(), "exited");
    EXPECT_FALSE(IsConversionModuleBound()) << "shut down at the exit";
    EXPECT_EQ(app->GetFontEnumerator(), nullptr);
    EXPECT_EQ(GetCustomFillListCount(), 0) << "the fill lists go at the exit";
    EXPECT_EQ(GetAppContext().app, nullptr) << "cleared at the exit";
    // Finish has already taken the program out of the set, so this deletes the object without
    // ending it again.
    app.reset();
    EXPECT_EQ(GetCellDecorator(0), nullptr);
    // Shows that the cell context keeps what it needs of its locale, and does not lean on the
    // cache that the application released.
    EXPECT_EQ(cellContext.GetLCTX().MonthName(1), month);
}

// Goes through an argument list with the switch alone, one with something after it, and one with
// the switch in other letter case. The last must not count as a request to register.
TEST_F(AppTest, RegisterOnlyIsTheFirstArgumentInItsOwnCase)
{
    const struct {
        std::vector<std::u16string> args;
        bool registerOnly;
    } cases[] = {{{u"/registeronly"}, true}, {{u"/registeronly", u"x"}, true}, {{u"/RegisterOnly"}, false}};
    for (const auto& c : cases) {
        BOOL started = FALSE;
        auto app = Start(c.args, &started);
        EXPECT_EQ(bool(app->IsRegisterOnly()), c.registerOnly);
        // For the spelling that does not count, nothing is asked about how the start went on.
        if (c.registerOnly) {
            EXPECT_FALSE(started) << "registers and ends";
            EXPECT_EQ(steps.back(), "registered");
            // InitInstance answers FALSE, yet the main frame has been made; it is just never
            // shown. Finish below therefore has a window to destroy in this case too.
            ASSERT_NE(app->m_pMainWnd, nullptr);
            EXPECT_FALSE(::IsWindowVisible(app->m_pMainWnd->m_hWnd)) << "no window shown";
        }
        Finish(*app);
    }
}

// A register-only start puts the native extension under the workbook's ProgID afresh: what an
// earlier registration left below ".qzs" goes.
TEST_F(AppTest, RegisterOnlyRegistersTheNativeFileTypeAfresh)
{
    // RegCreateKeyEx makes the keys between as well, so one call leaves a tree three levels deep.
    // Removing it takes a recursive deletion.
    HKEY stale = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".qzs\\ShellNew\\Old", 0, nullptr, 0, KEY_WRITE, nullptr, &stale,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(stale);
    // Returns a key's default value. The two marker texts separate a key that does not exist from
    // one that exists without a default value, so a failed comparison says which of them it was.
    auto read = [](const char16_t* key) {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return std::u16string(u"<none>");
        // A registry string may be stored without its terminator. The zeroed buffer ends a value
        // of up to 1023 characters; one that does not fit the buffer is an error and reads as "<no
        // value>".
        char16_t value[1024] = {};
        // The size is counted in bytes, here 2048, and not in characters.
        DWORD size = sizeof value, type = 0;
        const LSTATUS got = RegQueryValueExW(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(opened);
        return got == ERROR_SUCCESS ? std::u16string(value) : std::u16string(u"<no value>");
    };
    auto app = Start({u"/registeronly"});
    EXPECT_NE(std::find(steps.begin(), steps.end(), "file types registered"), steps.end());
    // The template's document type, which the OLE server registration below names too.
    EXPECT_EQ(read(u".qzs"), u"OrvantaSpread.Document");
    EXPECT_EQ(read(u".qzs\\ShellNew\\Old"), u"<none>") << "the old tree went";
    const std::u16string open = read(u"OrvantaSpread.Document\\shell\\open\\command");
    // The program's path is quoted, so that a folder name with a space does not split the command.
    EXPECT_EQ(open.substr(0, 1), u"\"");
    // The last four characters are the file's placeholder with its quotes. Both marker texts of
    // read are longer than four characters, so a missing key fails this comparison and does not
    // throw in substr.
    EXPECT_EQ(open.substr(open.size() - 4), u"\"%1\"") << qvwin::ToUtf8(open);
    const std::u16string print = read(u"OrvantaSpread.Document\\shell\\print\\command");
    // The searched text begins with the quote that closes the program's path, so the switch must
    // follow the path directly and the quoted file must follow the switch.
    EXPECT_NE(print.find(u"\" /p \"%1\""), std::u16string::npos) << qvwin::ToUtf8(print);
    // The template server registers the workbook's OLE class as an insertable server.
    const char16_t* workbookClass = u"CLSID\\{DD388B21-9CF4-11D3-A49E-0020AF44316C}";
    EXPECT_EQ(read((std::u16string(workbookClass) + u"\\ProgID").c_str()), u"OrvantaSpread.Document");
    EXPECT_EQ(read(u"OrvantaSpread.Document\\CLSID"), u"{DD388B21-9CF4-11D3-A49E-0020AF44316C}");
    // OLE takes the presence of this key as the mark of an insertable class.
    EXPECT_EQ(read((std::u16string(workbookClass) + u"\\Insertable").c_str()), u"");
    // The server's path depends on where the test program lies, so only the existence of the key
    // is checked.
    EXPECT_NE(read((std::u16string(workbookClass) + u"\\LocalServer32").c_str()), u"<none>");
    Finish(*app);
}

// Files dropped on the main window open as File Open opens them: each once, an open one is
// activated, a missing one opens nothing; the drop block is freed.
TEST_F(AppTest, FilesDroppedOnTheMainWindowOpen)
{
    auto app = Start({u"/Automation"});
    ASSERT_NE(app->m_pMainWnd, nullptr);
    const std::u16string one = qvwin::FromUtf8(m_config.file("one.qzs"));
    const std::u16string two = qvwin::FromUtf8(m_config.file("two.qzs"));
    for (const std::u16string& path : {one, two}) {
        auto* book = new CSWorkbook;
        ASSERT_TRUE(book->OnNewDocument());
        ASSERT_TRUE(book->OnSaveDocument(path.c_str()));
        // An MFC document deletes itself when it is closed, so the test must not delete it.
        // Closing it here also makes sure that the drop opens the file and does not meet a
        // workbook that is already open.
        book->OnCloseDocument();
    }
    // Builds the memory block that WM_DROPFILES carries: a DROPFILES header of 20 bytes, then the
    // paths in UTF-16. Each path ends in a null and one more null ends the list, so the paths "a"
    // and "b" become a, 0, b, 0, 0.
    auto drop = [](const std::vector<std::u16string>& paths) {
        std::u16string list;
        for (const auto& p : paths)
            list += p + u'\0';
        list += u'\0';
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 20 + list.size() * 2);
        auto* b = static_cast<BYTE*>(GlobalLock(block));
        std::fill(b, b + 20, BYTE(0));
        // The first field of the header is the distance from the start of the block to the paths,
        // which follow the header directly.
        b[0] = 20;
        // The field at byte 16 says that the paths are wide characters; at 0 they would be read as
        // single bytes.
        b[16] = 1;
        for (size_t i = 0; i < list.size(); ++i) {
            // Written byte by byte with the low half first: the letter A, 0x0041, becomes 41 00.
            b[20 + 2 * i] = BYTE(list[i]);
            b[21 + 2 * i] = BYTE(list[i] >> 8);
        }
        GlobalUnlock(block);
        // The block now belongs to whoever handles the drop. The test does not free it, since a
        // second free would damage the heap.
        return block;
    };
    // Walks the template's documents; GetNextDoc moves pos on and leaves it null after the last
    // one, which ends the loop.
    auto openCount = [&] {
        int n = 0;
        for (POSITION pos = app->GetSTemplate()->GetFirstDocPosition(); pos; ++n)
            app->GetSTemplate()->GetNextDoc(pos);
        return n;
    };
    // The checks compare with this count, so it does not matter whether the start itself opened a
    // workbook.
    const int before = openCount();
    const std::u16string missing = qvwin::FromUtf8(m_config.file("missing.qzs"));
    ::SendMessageW(app->m_pMainWnd->m_hWnd, WM_DROPFILES, WPARAM(drop({one, missing, two})), 0);
    TestPumpMessages();
    // Three paths were dropped and one names no file, so two workbooks are added. The missing one
    // stands in the middle, which shows that the files after it are still opened.
    EXPECT_EQ(openCount(), before + 2);
    ::SendMessageW(app->m_pMainWnd->m_hWnd, WM_DROPFILES, WPARAM(drop({two})), 0);
    TestPumpMessages();
    EXPECT_EQ(openCount(), before + 2) << "an open workbook is activated, not opened again";
    Finish(*app);
}

TEST_F(AppTest, AutomationAndEmbeddingShowNoWindow)
{
    // The two switches differ in their first character as well. COM adds -Embedding itself when it
    // starts a local server for a client.
    for (const char16_t* arg : {u"/Automation", u"-Embedding"}) {
        BOOL started = FALSE;
        auto app = Start({arg}, &started);
        EXPECT_TRUE(started);
        // The frame is created although it stays hidden, so code that asks for the main window
        // works under automation too.
        ASSERT_NE(app->m_pMainWnd, nullptr);
        EXPECT_FALSE(::IsWindowVisible(app->m_pMainWnd->m_hWnd)) << qvwin::ToUtf8(arg);
        Finish(*app);
    }
}

TEST_F(AppTest, AnOpenWorkbookIsActivatedNotOpenedTwice)
{
    auto app = Start({u"/Automation"});
    const std::u16string path = qvwin::FromUtf8(m_config.file("book.qzs"));
    {
        // Makes the file through a workbook of its own and closes it before the program opens the
        // path, so the first OpenDocumentFile really reads the file.
        auto* book = new CSWorkbook;
        ASSERT_TRUE(book->OnNewDocument());
        ASSERT_TRUE(book->OnSaveDocument(path.c_str()));
        book->OnCloseDocument();
    }
    CDocument* first = app->OpenDocumentFile(path.c_str());
    ASSERT_NE(first, nullptr);
    POSITION views = first->GetFirstViewPosition();
    EXPECT_NE(first->GetNextView(views), nullptr) << "an opened workbook has its window";
    // The same pointer comes back, which proves more than an equal path would: no second document
    // was made.
    EXPECT_EQ(app->OpenDocumentFile(path.c_str()), first);
    int open = 0;
    // Counts the template's documents as well, since a second workbook could have been made and
    // the first still returned.
    for (POSITION pos = app->GetSTemplate()->GetFirstDocPosition(); pos;) {
        app->GetSTemplate()->GetNextDoc(pos);
        ++open;
    }
    EXPECT_EQ(open, 1);
    EXPECT_EQ(app->OpenDocumentFile(qvwin::FromUtf8(m_config.file("missing.qzs")).c_str()), nullptr);
    Finish(*app);
}

// Two programs run one after the other on the same store. The first leaves a minimised placement
// in the profile and the second must take its rectangle without its minimised state.
TEST_F(AppTest, AMinimisedPlacementReopensNormal)
{
    auto first = Start({});
    WINDOWPLACEMENT placement{};
    // The structure carries its own size, which marks the record as complete.
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWMINIMIZED;
    placement.rcNormalPosition = {10, 20, 610, 420};
    ASSERT_NE(qvmfc::CurrentAppProfile(), nullptr);
    // Written through the running application's profile, so it has to happen before Finish.
    SaveWindowPlacement(*qvmfc::CurrentAppProfile(), placement);
    Finish(*first);
    first.reset(); // one application object at a time, as in a process of the program

    auto second = Start({});
    ASSERT_NE(second->m_pMainWnd, nullptr);
    HWND frame = second->m_pMainWnd->m_hWnd;
    EXPECT_FALSE(::IsIconic(frame));
    // Without a stored placement the frame opens maximised, so this also shows that the stored one
    // was found.
    EXPECT_FALSE(::IsZoomed(frame));
    WINDOWPLACEMENT now{};
    // GetWindowPlacement fails unless the length is set before the call.
    now.length = sizeof now;
    ASSERT_TRUE(::GetWindowPlacement(frame, &now));
    // The right edge of the stored rectangle {10, 20, 610, 420}, which is 600 wide and 400 high.
    EXPECT_EQ(now.rcNormalPosition.right, 610);
    Finish(*second);
}


// The program's first workbook window: its workbook and sheet view.
struct Window {
    CSWorkbook* book = nullptr;
    CSView* view = nullptr;
};
// Returns null members when the template has no document, or when the document or its view is of
// another class, so a test asserts the member it needs. Tests also use it after closing, where a
// null book shows that none is left.
Window FirstWindow(CSApp& app)
{
    Window w;
    POSITION pos = app.GetSTemplate()->GetFirstDocPosition();
    w.book = pos ? dynamic_cast<CSWorkbook*>(app.GetSTemplate()->GetNextDoc(pos)) : nullptr;
    if (w.book) {
        POSITION views = w.book->GetFirstViewPosition();
        w.view = dynamic_cast<CSView*>(w.book->GetNextView(views));
    }
    return w;
}

// Types text into the focused cell and ends the entry with a key, Enter unless the caller names
// another. The queue is emptied after the text, so the entry has taken all its characters before
// the key that ends it arrives.
void TypeLine(std::u16string_view text, UINT endKey = VK_RETURN)
{
    TestInputText(text);
    TestPumpMessages();
    TestInputKeyPress(endKey);
    TestPumpMessages();
}

// Answers an update as a menu item would, recording the state.
class RecordingUI : public CCmdUI {
public:
    // DoUpdate routes the question by this number, so it has to be set before the call.
    explicit RecordingUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override
    {
        enabled = on;
        // DoUpdate looks at this flag afterwards. If it stayed FALSE, DoUpdate would call Enable
        // again according to whether the command has a handler, and overwrite the answer recorded
        // here.
        m_bEnableChanged = TRUE;
    }
    BOOL enabled = FALSE;
};

// Asks through the same routing that menus and toolbars use. The TRUE makes a command that nothing
// handles count as disabled.
BOOL IsEnabled(CFrameWnd& frame, UINT id)
{
    RecordingUI ui(id);
    ui.DoUpdate(&frame, TRUE);
    return ui.enabled;
}

TEST_F(AppTest, TheProgramTakesTypedCellsThatASaveKeeps)
{
    // The simulated keyboard is shared by the tests, so a key or character left by an earlier one
    // is cleared first.
    TestInputResetForTesting();
    auto app = Start({});
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    Window w = FirstWindow(*app);
    ASSERT_NE(w.view, nullptr);
    ::SetFocus(w.view->m_hWnd);
    TestPumpMessages();
    EXPECT_EQ(frame->GetActiveGrid(), w.view->GetSpreadView()) << "the main frame finds the active sheet view";

    TestInputText(u"12");
    TestPumpMessages();
    // Checked before a key ends the entry: two typed characters are enough to put the frame into
    // enter mode, and the idle message follows that mode.
    EXPECT_EQ(frame->GetEditMode(), CSEDIT_ENTER);
    CString idle;
    frame->GetMessageString(AFX_IDS_IDLEMESSAGE, idle);
    EXPECT_EQ(idle, CString(u"Enter"));
    TestInputKeyPress(VK_RETURN);
    TestPumpMessages();
    EXPECT_EQ(frame->GetEditMode(), CSEDIT_NONE);
    // Enter moves down and Tab moves right. The formula therefore lands in A2 and the word in A3,
    // and the next number goes to B3, beside the word.
    TypeLine(u"=A1*2");
    TypeLine(u"Total", VK_TAB);
    TypeLine(u"3.5");

    CSDoc* sheet = w.book->GetActiveSheet();
    ASSERT_NE(sheet, nullptr);
    // Column and row count from 0, column first, so this is A2: 12 * 2 = 24.
    EXPECT_EQ(sheet->GetCellDisplayText(0, 1), u"24");
    const std::u16string path = qvwin::FromUtf8(m_config.file("typed.qzs"));
    ASSERT_TRUE(w.book->OnSaveDocument(path.c_str()));
    app->CloseAllDocuments(FALSE);
    // With no workbook open, opening the path below has to read the file; otherwise it might
    // merely activate the one still in memory.
    EXPECT_EQ(FirstWindow(*app).book, nullptr);

    CDocument* reopened = app->OpenDocumentFile(path.c_str());
    ASSERT_NE(reopened, nullptr);
    CSDoc* again = dynamic_cast<CSWorkbook*>(reopened)->GetActiveSheet();
    ASSERT_NE(again, nullptr);
    const struct {
        int col, row;
        // Both texts are compared, since the formula cell differs in them: the edit text keeps
        // "=A1*2" and the shown text is the result.
        std::u16string edit, shown;
    } cells[] = {{0, 0, u"12", u"12"}, {0, 1, u"=A1*2", u"24"}, {0, 2, u"Total", u"Total"}, {1, 2, u"3.5", u"3.5"}};
    for (const auto& c : cells) {
        int kind = 0;
        EXPECT_EQ(again->GetCellEditText(c.col, c.row, kind), c.edit) << c.col << "," << c.row;
        EXPECT_EQ(again->GetCellDisplayText(c.col, c.row), c.shown) << c.col << "," << c.row;
    }
    Finish(*app);
}

// A workbook LibreOffice wrote with a red rectangle over B2:D6, printed with "/p" on a
// configuration no installer has run on: the page shows the rectangle and the cells beside it.
TEST_F(AppTest, PrintingALibreOfficeWorkbookShowsItsShape)
{
    // The converter and the page renderer are separate programs, so a machine without them skips
    // the test and does not fail it.
    if (::access("/usr/bin/soffice", X_OK) != 0 || ::access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice or /usr/bin/pdftoppm is missing";
    const std::string dir = m_config.file("lo");
    std::filesystem::create_directories(dir);
    std::FILE* f = std::fopen((dir + "/shape.fods").c_str(), "w");
    ASSERT_NE(f, nullptr);
    // A flat OpenDocument file, written as plain XML. The rectangle hangs in the second cell of
    // row 2 and ends in D6; four empty cells follow, so the words stand in G2, clear of the shape
    // but in one of its rows.
    std::fputs(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles><style:style style:name="gr1" style:family="graphic">
  <style:graphic-properties draw:fill="solid" draw:fill-color="#ff0000" draw:stroke="none"/>
 </style:style></office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="Sheet1">
  <table:table-row><table:table-cell office:value-type="string"><text:p>Hello</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell/><table:table-cell>
   <draw:rect draw:style-name="gr1" svg:width="3cm" svg:height="2cm" svg:x="0.5cm" svg:y="0.2cm"
    table:end-cell-address="Sheet1.D6" table:end-x="0.1cm" table:end-y="0.1cm"/>
  </table:table-cell><table:table-cell table:number-columns-repeated="4"/>
  <table:table-cell office:value-type="string"><text:p>Beside the shape</text:p></table:table-cell></table:table-row>
 </table:table></office:spreadsheet></office:body>
</office:document>
)", f);
    std::fclose(f);
    // The conversion gets its own home and profile folder, so a running office or the user's
    // settings do not interfere. It runs inside the folder because the output is written to the
    // working folder. timeout ends a conversion that hangs after 180 seconds, which gives a status
    // other than 0.
    const std::string convert = "cd '" + dir + "' && HOME='" + dir + "' /usr/bin/timeout 180 /usr/bin/soffice --headless "
                                "-env:UserInstallation=file://" + dir + "/profile --convert-to xlsx shape.fods > /dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    const std::string pdf = dir + "/shape.xlsx.pdf";
    InstallXlsxRoute(); // as the program's entry point does
    // The count is static and covers the whole process, so the test compares with the value before
    // its own job.
    const int jobs = CSView::s_nJobsPrinted;
    // The PDF printer writes into the working folder.
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // Start returns once the job has been printed, so the working folder needs to differ for this
    // one call.
    auto app = Start({u"/p", qvwin::FromUtf8(dir + "/shape.xlsx")});
    std::filesystem::current_path(was);
    ASSERT_EQ(CSView::s_nJobsPrinted, jobs + 1) << "the job printed";
    // The page at 40 dpi: red pixels, and dark ones in the shape's rows right of it.
    std::string ppm;
    // Without an output name pdftoppm writes the page as a binary PPM image to its standard
    // output, so no picture file is needed. The options ask for the first page alone.
    if (std::FILE* p = ::popen(("/usr/bin/pdftoppm -r 40 -f 1 -l 1 '" + pdf + "'").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            ppm.append(buf, n);
        ::pclose(p);
    }
    int w = 0, h = 0, max = 0, used = 0;
    // %n stores how many characters were read and does not count as a result, so three numbers
    // give 3. For a header of "P6", "331 468" and "255" on three lines, used is 14.
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used), 3) << pdf;
    // One white-space byte stands between the header and the pixels, and each pixel takes three
    // bytes. The check comes before the loops, so that a shortened image cannot make them read
    // past the end.
    ASSERT_GE(ppm.size(), size_t(used) + 1 + size_t(w) * size_t(h) * 3);
    const auto* px = reinterpret_cast<const unsigned char*>(ppm.data()) + used + 1;
    // Rows follow one another from the top, w pixels each, so the address is the row times the
    // width plus the column, times three bytes.
    auto at = [&](int x, int y) { return px + (size_t(y) * size_t(w) + size_t(x)) * 3; };
    // Start values that no pixel produces: with no red on the page bottom stays -1 and top stays
    // h, and the assertion below fails before the box is used.
    int top = h, bottom = -1, right = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const unsigned char* c = at(x, y); c[0] > 200 && c[1] < 60 && c[2] < 60) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
    ASSERT_GE(bottom, top) << "no red on the page " << pdf;
    int ink = 0;
    // Only the rows of the red box are searched, from three pixels right of its edge. The gap
    // keeps the blended pixels at the edge of the shape from counting as text.
    for (int y = top; y <= bottom; ++y)
        for (int x = right + 3; x < w; ++x)
            // Text 5 pixels high is mostly grey at this resolution: any pixel well off the paper's
            // white counts.
            if (const unsigned char* c = at(x, y); c[0] < 160 && c[1] < 160 && c[2] < 160)
                ++ink;
    EXPECT_GT(ink, 20) << "the cells beside the shape are printed " << pdf;
    Finish(*app);
}

// A print without a display starts without the splash, which nobody could see, and still sets up
// the default printer: the page is the printer's A4, upright.
TEST_F(AppTest, AHeadlessPrintStartsWithoutTheSplashOnThePrintersPaper)
{
    // The opposite condition to most window tests: this one needs a machine on which no display
    // answers.
    if (qvcore::CanShowWindows())
        GTEST_SKIP() << "a display answers: the splash shows";
    const std::string dir = m_config.file("print");
    std::filesystem::create_directories(dir);
    std::FILE* f = std::fopen((dir + "/book.csv").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("Name,Count\nApples,3\nPears,5\n", f);
    std::fclose(f);
    const int jobs = CSView::s_nJobsPrinted;
    const std::filesystem::path was = std::filesystem::current_path();
    // The PDF is written into the working folder, which is changed for the start alone and put
    // back straight after it.
    std::filesystem::current_path(dir);
    auto app = Start({u"/p", qvwin::FromUtf8(dir + "/book.csv")});
    std::filesystem::current_path(was);
    ASSERT_EQ(CSView::s_nJobsPrinted, jobs + 1) << "the job printed";
    // Compared with the ordinary start, the splash step is left out, while the loop below makes
    // sure that the steps around it still take place.
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "splash"), steps.end());
    for (const char* step : {"template", "default printer", "settings", "main frame", "shell command"})
        EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << step;
    EXPECT_EQ(CSAppSettings::Get().newSheetPaperSize, 9);
    EXPECT_EQ(CSAppSettings::Get().newSheetOrientation, 1);
    // The page size is an extra check; without the tool the rest of the test still counts.
    if (::access("/usr/bin/pdfinfo", X_OK) == 0) {
        std::string info;
        if (std::FILE* p = ::popen(("/usr/bin/pdfinfo '" + dir + "/book.csv.pdf'").c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
                info.append(buf, n);
            ::pclose(p);
        }
        // pdfinfo adds the name of a paper size it recognises in brackets after the measurements.
        EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
        EXPECT_EQ(info.find("landscape"), std::string::npos) << info;
    }
    Finish(*app);
}

// Asks for the state of two groups of commands before and during an entry. The groups must swap:
// the first is enabled while no cell is edited, the second only while one is.
TEST_F(AppTest, TheMainFrameGuardsCommandsWhileACellIsEntered)
{
    TestInputResetForTesting();
    auto app = Start({});
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    Window w = FirstWindow(*app);
    ASSERT_NE(w.view, nullptr);
    ::SetFocus(w.view->m_hWnd);
    TestPumpMessages();

    const UINT notEditing[] = {37034, 37035, 37182, 37174, 37175};
    const UINT editing[] = {ID_S_OK, ID_S_CANCEL};
    for (UINT id : notEditing)
        EXPECT_TRUE(IsEnabled(*frame, id)) << id;
    for (UINT id : editing)
        EXPECT_FALSE(IsEnabled(*frame, id)) << id;
    // A single character opens an entry in the active cell, which changes the edit mode the
    // command states depend on.
    TestInputText(u"x");
    TestPumpMessages();
    for (UINT id : notEditing)
        EXPECT_FALSE(IsEnabled(*frame, id)) << id << " while editing";
    for (UINT id : editing)
        EXPECT_TRUE(IsEnabled(*frame, id)) << id << " while editing";
    EXPECT_TRUE(IsEnabled(*frame, ID_S_SUM)) << "a grid is active";

    // The frame's cancel command drops the entry.
    frame->SendMessage(WM_COMMAND, ID_S_CANCEL, 0);
    TestPumpMessages();
    EXPECT_EQ(frame->GetEditMode(), CSEDIT_NONE);
    int kind = 0;
    // The cell is read back because leaving the edit mode alone would not show whether the "x" was
    // dropped or stored.
    EXPECT_EQ(w.book->GetActiveSheet()->GetCellEditText(0, 0, kind), u"");
    Finish(*app);
}

// Takes every command it is offered and counts them.
class TakeAll : public CCmdTarget {
public:
    explicit TakeAll(int& count) : m_count(count) {}
    // Claims ID_S_CANCEL alone, and only as a command. For another command, or a question about a
    // command's state, FALSE lets the routing go on, so the frame keeps working while the handler
    // is registered.
    BOOL OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO*) override
    {
        if (id != ID_S_CANCEL || code != int(CN_COMMAND))
            return FALSE;
        ++m_count;
        // TRUE says that the command has been dealt with, which stops the routing before it gets
        // to the view.
        return TRUE;
    }

private:
    // The handler is handed over to the frame, so the count is kept in the test, where it can be
    // read afterwards.
    int& m_count;
};

TEST_F(AppTest, ARegisteredHandlersCommandNeverReachesTheView)
{
    TestInputResetForTesting();
    auto app = Start({});
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    Window w = FirstWindow(*app);
    ASSERT_NE(w.view, nullptr);
    ::SetFocus(w.view->m_hWnd);
    TestPumpMessages();
    int taken = 0;
    // The frame already has handlers of its own after the start, so the test checks the difference
    // and not a fixed number.
    const size_t ribbonHandlers = frame->GetCommandHandlerCount();
    frame->AddCommandHandler(std::make_unique<TakeAll>(taken));
    // A null handler is ignored: the count below rises by one after two calls.
    frame->AddCommandHandler(nullptr);
    EXPECT_EQ(frame->GetCommandHandlerCount(), ribbonHandlers + 1);
    TestInputText(u"kept");
    TestPumpMessages();
    frame->SendMessage(WM_COMMAND, ID_S_CANCEL, 0);
    EXPECT_EQ(taken, 1);
    // The entry still being open is the proof that the view did not get the command; the count
    // alone shows just that the handler did.
    EXPECT_EQ(frame->GetEditMode(), CSEDIT_ENTER) << "the entry was not cancelled";
    // The cancel command would again end in the handler, so the entry is dropped by a direct call
    // before the program is closed.
    frame->CancelEdit();
    Finish(*app);
}

TEST_F(AppTest, AnotherProcessOpensAWorkbookButItsMacroWaitsForTheUser)
{
    auto app = Start({});
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    const std::u16string path = qvwin::FromUtf8(m_config.file("dde.qzs"));
    {
        auto* book = new CSWorkbook;
        ASSERT_TRUE(book->OnNewDocument());
        ASSERT_TRUE(book->OnSaveDocument(path.c_str()));
        book->OnCloseDocument();
    }
    // Empties the log of messages answered without a window, so that what is read next comes from
    // opening this file.
    HeadlessLogTakeForTesting();
    // The part after the # names a macro. The result 1 stands for the opened workbook, and does
    // not depend on the macro having run.
    EXPECT_EQ(frame->DoOpenFile((path + u"#Auto").c_str()), 1);
    const std::vector<std::u16string> log = HeadlessLogTakeForTesting();
    ASSERT_FALSE(log.empty()) << "the question was answered headless";
    // The question must name the macro, so that the user can tell what would run.
    EXPECT_NE(log.front().find(u"Auto"), std::u16string::npos);
    // A file that does not exist gives 0.
    EXPECT_EQ(frame->DoOpenFile(qvwin::FromUtf8(m_config.file("missing.qzs")).c_str()), 0);
    Finish(*app);
}

TEST_F(AppTest, LanguagesThatNameALocaleSetIt)
{
    auto app = Start({u"/Automation"});
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    // A null second argument asks for the current locale without changing it. The returned text
    // can be overwritten by the next setlocale, so it is copied into a string.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    frame->SetAppActiveLanguageID(1); // names no locale
    frame->OnLanguageChange();
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
    frame->SetAppActiveLanguageID(35538);
    frame->OnLanguageChange();
    // The named locale may not be installed, in which case the locale stays as it was; the check
    // applies only when it changed.
    if (std::string now = std::setlocale(LC_ALL, nullptr); now != before) {
        EXPECT_EQ(now, "en_US.UTF-8");
    }
    // The locale belongs to the process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_FALSE(CSMainFrame::IsPaintingServerRegistered()) << "no painting server in the store";
    Finish(*app);
}


TEST_F(AppTest, TheFunctionBoxFollowsTheSelectionAndIsKept)
{
    auto app = Start({});
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    Window w = FirstWindow(*app);
    ASSERT_NE(w.view, nullptr);
    CSDoc& sheet = *w.book->GetActiveSheet();
    // Puts 1, 2 and 3 into A1 to A3 by counting up from the character 1. Together with the 4 in
    // A10, column A sums to 10.
    for (int row : {0, 1, 2})
        sheet.SetCellText(0, row, std::u16string(1, char16_t(u'1' + row)));
    sheet.SetCellText(0, 9, u"4"); // the data ends at row 10
    sheet.SetCellText(1, 0, u"10");
    CSSpreadView& grid = *w.view->GetSpreadView();
    CSStatusBar& bar = frame->GetSheetStatusBar();
    ASSERT_NE(bar.m_hWnd, nullptr);
    EXPECT_EQ(bar.CommandToIndex(ID_S_INDICATOR_FUNCBOX), 2);

    frame->SendMessage(WM_COMMAND, ID_S_FUNCBOX_SUM, 0);
    // A RECT holds columns in left and right and rows in top and bottom, counted from 0 with both
    // ends included. In the second case A1:A2 gives 1 + 2 and B1 gives 10, so 13; in the last,
    // column A gives 10 and B1 another 10.
    const struct {
        std::vector<RECT> ranges;
        std::u16string text;
    } cases[] = {
        {{RECT{0, 0, 0, sheet.GetLastRow()}}, u"SUM = 10"},       // whole column A, up to row 10
        {{RECT{0, 0, 0, 1}, RECT{1, 0, 1, 0}}, u"SUM = 13"},      // two ranges, one argument each
        {{RECT{4, 19, 5, 29}}, u"SUM = 0"},                       // beyond the used area: its first cell
        {{RECT{0, 0, sheet.GetLastColumn(), sheet.GetLastRow()}}, u"SUM = 20"},
    };
    for (const auto& c : cases) {
        // The first range replaces the selection of the previous case; the others are added to it,
        // with their own top left cell as the active one.
        grid.SelectRangeWithActive(c.ranges[0], POINT{c.ranges[0].left, c.ranges[0].top});
        for (size_t i = 1; i < c.ranges.size(); ++i)
            grid.AddRange(c.ranges[i], POINT{c.ranges[i].left, c.ranges[i].top});
        // The pane's text is worked out when the bar is updated, so the update is asked for
        // directly and does not wait for an idle pass.
        bar.OnUpdateCmdUI(frame, FALSE);
        EXPECT_EQ(std::u16string(bar.GetPaneText(2).GetString()), c.text);
    }
    // The menu checks the current function only; choosing in it changes the function.
    HMENU loaded = nullptr;
    // loaded receives the menu that holds the popup. Destroying loaded later destroys the popup
    // too, so popup is not destroyed by itself.
    HMENU popup = bar.Impl().LoadFunctionMenu(loaded);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(::GetMenuState(popup, ID_S_FUNCBOX_SUM, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(::GetMenuState(popup, ID_S_FUNCBOX_MAX, MF_BYCOMMAND) & MF_CHECKED);
    ::DestroyMenu(loaded);
    RECT box{};
    bar.GetItemRect(2, &box);
    // The choice is laid down before the click, because a popup menu runs its own loop and the
    // click does not return until something has been chosen.
    TestPopupMenuChoose(ID_S_FUNCBOX_MAX);
    // The click lands two pixels inside the pane's box, clear of its border.
    bar.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(box.left + 2, box.top + 2));
    TestPumpMessages();
    // The selection is still the used area of the last case, with the values 1, 2, 3, 4 and 10.
    EXPECT_EQ(bar.Impl().FunctionBoxText(), u"MAX = 10");
    frame->SendMessage(WM_COMMAND, ID_S_FUNCBOX_NONE, 0);
    EXPECT_EQ(bar.Impl().FunctionBoxText(), u"");
    // Chosen last, so that a function other than the ones checked above is what the next program
    // has to find in the store.
    frame->SendMessage(WM_COMMAND, ID_S_FUNCBOX_AVERAGE, 0);
    Finish(*app);
    // The first application object is deleted before the next is made, since the program keeps
    // much of its state for the whole process.
    app.reset();

    auto again = Start({u"/Automation"});
    ASSERT_NE(GetSMainFrame(), nullptr);
    // The functions are single objects, so comparing addresses tells which one is chosen.
    EXPECT_EQ(GetSMainFrame()->GetSheetStatusBar().Impl().GetFunction(), &AVERAGEFunc)
        << "kept in Function Box / Function Name";
    Finish(*again);
}


// The current format tables are reached through one pointer for the process, which has to follow
// the active workbook. The test switches between two windows and compares that pointer after each
// change.
TEST_F(AppTest, WorkbookWindowsOpenMaximisedAndActivationSwitchesTheFormatTables)
{
    auto app = Start({});
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    Window first = FirstWindow(*app);
    ASSERT_NE(first.view, nullptr);
    CFrameWnd* firstFrame = first.view->GetParentFrame();
    ASSERT_NE(firstFrame, nullptr);
    EXPECT_TRUE(::IsZoomed(firstFrame->m_hWnd)) << "opened maximised";
    EXPECT_EQ(CSChildFrame::GetFirstPaneView(firstFrame), first.view);

    // A null path makes a new, empty workbook.
    auto* second = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->OpenDocumentFile(nullptr));
    ASSERT_NE(second, nullptr);
    POSITION views = second->GetFirstViewPosition();
    auto* secondView = dynamic_cast<CSView*>(second->GetNextView(views));
    ASSERT_NE(secondView, nullptr);
    CFrameWnd* secondFrame = secondView->GetParentFrame();
    EXPECT_TRUE(::IsZoomed(secondFrame->m_hWnd));

    frame->MDIActivate(firstFrame);
    EXPECT_EQ(frame->MDIGetActive(), firstFrame);
    CSCellFormatTable* const firstBook = CSCellFormatTable::Current();
    frame->MDIActivate(secondFrame);
    CSCellFormatTable* const secondBook = CSCellFormatTable::Current();
    EXPECT_NE(firstBook, secondBook) << "the second workbook's tables";
    // A view of another frame is not this frame's pane.
    CSChildFrame::ActivatePaneView(first.view, secondFrame);
    // The call above names a view and a frame that do not belong together, and it must change
    // neither the active window nor the current tables.
    EXPECT_EQ(frame->MDIGetActive(), secondFrame);
    EXPECT_EQ(CSCellFormatTable::Current(), secondBook);
    CSChildFrame::ActivatePaneView(first.view, firstFrame);
    EXPECT_EQ(firstFrame->GetActiveView(), first.view);
    EXPECT_EQ(CSCellFormatTable::Current(), firstBook);
    Finish(*app);
}

// The side of an icon's picture; 0 for an icon without one.
int IconSide(HICON icon)
{
    // GetIconInfo creates copies of both bitmaps of the icon, and the caller has to delete them.
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return 0;
    // An icon without a colour bitmap leaves this record zeroed, so the result is 0 for it as
    // well.
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // A picture that is not square also gives 0, so one number is enough to check both sides.
    return bm.bmWidth == bm.bmHeight ? bm.bmWidth : 0;
}

TEST_F(AppTest, TheFrameAndTheWorkbookWindowsShowTheProgramsIcons)
{
    auto app = Start({});
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    // The frame's class: the application icon, big and small.
    EXPECT_EQ(IconSide(HICON(::GetClassLongPtrW(frame->m_hWnd, GCLP_HICON))), 32);
    EXPECT_EQ(IconSide(HICON(::GetClassLongPtrW(frame->m_hWnd, GCLP_HICONSM))), 16);
    // A workbook's window: the document icon, in its class and as its big icon.
    Window first = FirstWindow(*app);
    ASSERT_NE(first.view, nullptr);
    CFrameWnd* child = first.view->GetParentFrame();
    ASSERT_NE(child, nullptr);
    const auto big = HICON(::SendMessageW(child->m_hWnd, WM_GETICON, 1 /* ICON_BIG */, 0));
    EXPECT_EQ(IconSide(big), 32);
    // LoadIcon returns a shared handle, the same one for the same resource each time, so the
    // handles themselves can be compared.
    EXPECT_EQ(big, ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(11453)));
    EXPECT_EQ(IconSide(HICON(::GetClassLongPtrW(child->m_hWnd, GCLP_HICON))), 32);
    EXPECT_NE(::GetClassLongPtrW(child->m_hWnd, GCLP_HICON), ::GetClassLongPtrW(frame->m_hWnd, GCLP_HICON));
    Finish(*app);
}

// The ribbon stands for the frame's menu: a workbook window that becomes active leaves the
// frame without a menu of its own (Alt would otherwise select a bar nobody sees), while its
// Window popup still lists the windows.
TEST_F(AppTest, TheRibbonFrameKeepsNoMenuOfItsOwnAsWindowsActivate)
{
    auto app = Start({});
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    Window first = FirstWindow(*app);
    ASSERT_NE(first.view, nullptr);
    EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr);
    ::SendMessageW(frame->m_hWnd, WM_COMMAND, ID_FILE_NEW, 0);
    TestPumpMessages();
    EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr);
    // The second window became active by being created; this goes back to the first by switching,
    // so both ways of activating a window are covered.
    first.view->GetParentFrame()->ActivateFrame();
    TestPumpMessages();
    EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr);
    Finish(*app);
}

// The window's layout record, written and read through an archive over memory.
std::vector<BYTE> StoreLayout(CSChildFrame& frame, bool withPlacement)
{
    CMemFile file;
    {
        // The inner block ends the archive before the file is read. An archive collects its output
        // in a buffer, and its destructor writes the rest to the file; without that the length
        // below would be too small.
        CArchive ar(&file, CArchive::store);
        if (withPlacement)
            frame.Serialize(ar);
        else
            CSChildFrame::SerializeSplitLayout(ar, &frame);
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    // After writing, the position is at the end of the file, and reading there would return
    // nothing.
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// Takes the bytes by value because CMemFile works directly on the buffer it is given. The
// parameter lives until the archive and the file are gone, and a caller's record is left
// unchanged.
void LoadLayout(CSChildFrame& frame, std::vector<BYTE> bytes)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    frame.Serialize(ar);
}

// Reads a 32-bit number stored low byte first: 2C 00 00 00 gives 44. A position too near the end
// gives -1, so a record that is too short fails a comparison and is not read past its end.
int Int(const std::vector<BYTE>& b, size_t at)
{
    return at + 4 <= b.size() ? int(DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24)
                              : -1;
}

TEST_F(AppTest, ATwoByTwoSplitIsStoredAndLoadedAndABadLayoutLeavesOnePane)
{
    auto app = Start({});
    Window w = FirstWindow(*app);
    ASSERT_NE(w.view, nullptr);
    auto* child = dynamic_cast<CSChildFrame*>(w.view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    CSplitterWnd& splitter = child->GetSplitter();
    ASSERT_TRUE(splitter.SplitColumn(300));
    ASSERT_TRUE(splitter.SplitRow(200));
    ASSERT_EQ(splitter.GetColumnCount(), 2);
    ASSERT_EQ(splitter.GetRowCount(), 2);

    // Written with the window split. It is kept as the good record for the loads below, because
    // the store without placement leaves the window with one pane.
    const std::vector<BYTE> record = StoreLayout(*child, true);
    EXPECT_EQ(Int(record, 0), 44) << "the placement first";
    EXPECT_EQ(Int(record, 44), 2) << "C";
    // The offsets add up like this: 44 bytes of placement, 4 for the column count and 16 that
    // belong to the columns put the row count at 64.
    EXPECT_EQ(Int(record, 44 + 4 + 16), 2) << "R";
    // The panes (0,0), (1,0), (0,1), (1,1): a flag and the view's kind each.
    const size_t panes = 44 + 4 + 16 + 4 + 16;
    ASSERT_EQ(record.size(), panes + 4 * 8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Int(record, panes + 8 * size_t(i)), 1);
        EXPECT_EQ(Int(record, panes + 8 * size_t(i) + 4), 1);
    }

    // Through the workbook's path the window shows one pane afterwards; loading splits again.
    const std::vector<BYTE> split = StoreLayout(*child, false);
    EXPECT_EQ(Int(split, 0), 2) << "no placement: C first";
    EXPECT_EQ(splitter.GetColumnCount(), 1);
    EXPECT_EQ(splitter.GetRowCount(), 1);
    LoadLayout(*child, record);
    EXPECT_EQ(splitter.GetColumnCount(), 2);
    EXPECT_EQ(splitter.GetRowCount(), 2);
    EXPECT_NE(dynamic_cast<CSView*>(splitter.GetPane(1, 1)), nullptr);

    // Damaged layouts: a count of 3, a negative width, a pane of an unknown kind, a placement
    // that does not say 44 bytes. Each leaves one pane.
    const struct {
        size_t at;
        int value;
    } damages[] = {{44, 3}, {48, -5}, {panes + 4, 7}, {0, 40}};
    for (const auto& d : damages) {
        // The good record is loaded before each damaged one, so the window starts with four panes
        // and the single pane afterwards is the work of the damaged record.
        LoadLayout(*child, record);
        ASSERT_EQ(splitter.GetColumnCount(), 2);
        std::vector<BYTE> bad = record;
        for (int k = 0; k < 4; ++k)
            bad[d.at + size_t(k)] = BYTE(DWORD(d.value) >> (8 * k));
        LoadLayout(*child, bad);
        EXPECT_EQ(splitter.GetColumnCount(), 1) << d.at;
        EXPECT_EQ(splitter.GetRowCount(), 1) << d.at;
        // One pane being left is not enough; it must still hold a sheet view, or the window would
        // have nothing to show.
        EXPECT_NE(CSChildFrame::GetFirstPaneView(child), nullptr);
    }
    Finish(*app);
}


TEST_F(AppTest, FullScreenTogglesTheFrameDataAndItsCheck)
{
    auto app = Start({});
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    class CheckUI : public CCmdUI {
    public:
        CheckUI() { m_nID = 37038; }
        void SetCheck(int check) override { checked = check; }
        // Neither 0 nor 1, so an update that never sets the check is noticed.
        int checked = -1;
    };
    // The same command is sent twice: the first turns full screen on and the second turns it off.
    for (DWORD expected : {1u, 0u}) {
        frame->SendMessage(WM_COMMAND, 37038, 0);
        EXPECT_EQ(frame->m_fullScreen, expected);
        EXPECT_EQ(bool(frame->IsFullScreen()), expected == 1);
        CheckUI ui;
        ui.DoUpdate(frame, TRUE);
        EXPECT_EQ(ui.checked, int(expected));
    }
    Finish(*app);
}


TEST_F(AppTest, TheOpenFilterDecidesTheTypeAndAllFilesTheExtension)
{
    auto app = Start({});
    ASSERT_NE(GetSMainFrame(), nullptr);
    // The open dialog's entries: all spreadsheets first, no entry of types 3, 4, 5, 8, 9, 10.
    const CSFileFilter open = BuildFileFilter(true, 1);
    // Filter entries are counted from 1, as the Windows file dialogs count them.
    EXPECT_EQ(open.defaultExt, u"qzs");
    EXPECT_EQ(open.initialIndex, 2) << "the native type after all spreadsheets";
    EXPECT_EQ(open.text.find(u"*.qvw"), std::u16string::npos);
    EXPECT_NE(open.text.find(u"|*.wk1;*.wk3;*.wk4;*.wks;*.123|"), std::u16string::npos) << "each item filters";
    // The last six characters are the pattern for all files, its bar on each side and the second
    // bar that ends the whole list.
    EXPECT_EQ(open.text.substr(open.text.size() - 6), u"|*.*||");
    const CSFileFilter save = BuildFileFilter(false, 14);
    EXPECT_EQ(FileTypeOfFilterEntry(save.text, save.initialIndex), 14);
    EXPECT_NE(save.text.find(u"*.qvw"), std::u16string::npos) << "older native files are saved";
    EXPECT_EQ(FileTypeOfFilterEntry(open.text, 1), 0) << "all spreadsheets: no one type";
    // An entry number past the end of the list is answered like an entry without a single type.
    EXPECT_EQ(FileTypeOfFilterEntry(open.text, 99), 0);

    // A native workbook under a .csv name.
    const std::u16string path = qvwin::FromUtf8(m_config.file("native.csv"));
    {
        auto* book = new CSWorkbook;
        ASSERT_TRUE(book->OnNewDocument());
        book->GetActiveSheet()->SetCellText(0, 0, u"42");
        // Fixes the native type before saving, so that the file's content and its .csv name
        // disagree. Opening can then follow the chosen entry or the name, and the test can tell
        // which.
        book->SetFileType(1);
        ASSERT_TRUE(book->OnSaveDocument(path.c_str()));
        book->OnCloseDocument();
    }
    // The last entry: all files.
    const int allFiles = int((std::count(open.text.begin(), open.text.end(), u'|') - 1) / 2);
    // The first case picks the native entry, whose type wins over the name. Under all files the
    // name decides, and .csv gives type 11.
    const struct {
        int entry;
        int type;
    } cases[] = {{2, 1}, {allFiles, 11}};
    for (const auto& c : cases) {
        // Without this a workbook left from the previous case would be activated, and the file
        // would not be read as the new type.
        app->CloseAllDocuments(FALSE);
        // Answers the next dialog with this title without a user: the button to press, then the
        // text for each control by its number.
        HeadlessScriptSetForTesting({{u"Open",
                                      IDOK,
                                      {{0x0471 /* cmb2 */, qvwin::FromLinuxPath(m_config.file(""))},
                                       {0x0470 /* cmb1 */, qvwin::FromUtf8(std::to_string(c.entry))},
                                       {0x047c /* cmb13 */, u"native.csv"}}}});
        // Goes in as the type offered first and comes out as the type decided by the entry or by
        // the name.
        int type = 1;
        CString chosen;
        ASSERT_TRUE(ShowFileDialog(4100, type, chosen, 0, true)) << c.entry;
        EXPECT_EQ(type, c.type) << c.entry;
        auto* book = dynamic_cast<CSWorkbook*>(app->OpenWorkbookAs(chosen, type));
        if (c.type == 1) {
            ASSERT_NE(book, nullptr);
            int kind = 0;
            EXPECT_EQ(book->GetActiveSheet()->GetCellEditText(0, 0, kind), u"42") << "read as a native workbook";
            EXPECT_EQ(app->OpenWorkbookAs(chosen, type), book) << "activated, not opened twice";
        }
    }
    // Removes the script, so that a dialog in the exit or in a later test is not answered by it.
    HeadlessScriptSetForTesting({});
    Finish(*app);
}


// Save As writes the chosen type under a name that says so: a name with another type's
// extension (or one the type does not know) gets the chosen type's added, as a name without
// one does; a name of the type's own, or any name under all files, stays. A file of the longer
// name is replaced only when the user agrees.
TEST_F(AppTest, SaveAsNamesTheFileAfterTheChosenType)
{
    auto app = Start({});
    ASSERT_NE(GetSMainFrame(), nullptr);
    // The type's number is taken from the program, so the test does not depend on how the types
    // are numbered.
    const int xlsx = CSWorkbook::GetFileTypeOfPath(u"x.xlsx");
    ASSERT_NE(xlsx, 1);
    const CSFileFilter save = BuildFileFilter(false, 1);
    // Looks for the filter entry of a type, since the save list has an order of its own. It
    // returns 0 when none of the first 31 entries has the type, and the loop over the cases stops
    // at such a value.
    auto entry = [&](int type) {
        for (int i = 1; i < 32; ++i)
            if (FileTypeOfFilterEntry(save.text, i) == type)
                return i;
        return 0;
    };
    // Each entry has a bar after its text and one after its pattern, and one more bar ends the
    // list. Two entries make 5 bars, and (5 - 1) / 2 = 2, the number of the last entry.
    const int allFiles = int((std::count(save.text.begin(), save.text.end(), u'|') - 1) / 2);
    CString title;
    // The script finds the dialog by its title, so the title comes from the same string resource
    // that the save dialog is opened with.
    title.LoadString(61441);
    // The typed name is what the user leaves in the name box and saved is the name that must come
    // back. An extension in capitals counts as the type's own, and ".2027" is treated as part of
    // the name.
    const struct {
        int entry;
        const char16_t* typed;
        const char16_t* saved; // the name the save takes
        int type;
    } cases[] = {
        {entry(1), u"book.xlsx", u"book.xlsx.qzs", 1},
        {entry(1), u"book", u"book.qzs", 1},
        {entry(1), u"book.QZS", u"book.QZS", 1},
        {entry(1), u"book.2027", u"book.2027.qzs", 1},
        {entry(xlsx), u"book.xlsx", u"book.xlsx", xlsx},
        {entry(xlsx), u"book.qzs", u"book.qzs.xlsx", xlsx},
        {allFiles, u"book.xlsx", u"book.xlsx", xlsx},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qvwin::ToUtf8(c.typed));
        ASSERT_GT(c.entry, 0);
        HeadlessScriptSetForTesting({{std::u16string(title.GetString()),
                                      IDOK,
                                      {{0x0471 /* cmb2 */, qvwin::FromLinuxPath(m_config.file(""))},
                                       {0x0470 /* cmb1 */, qvwin::FromUtf8(std::to_string(c.entry))},
                                       {0x047c /* cmb13 */, c.typed}}}});
        int type = 1;
        // Serves as the name offered by the dialog and is replaced by the full path that was
        // chosen.
        CString chosen = qvwin::FromLinuxPath(m_config.file("start.qzs")).c_str();
        ASSERT_TRUE(ShowFileDialog(0x8806, type, chosen, 61441, false));
        const std::u16string got(chosen.GetString(), size_t(chosen.GetLength()));
        const std::u16string want = std::u16string(u"\\") + c.saved;
        // Compares the end of the path, with the backslash so that a longer file name ending in
        // the same letters does not pass. The min keeps substr within range when the path is
        // shorter than expected.
        EXPECT_EQ(got.substr(got.size() - std::min(got.size(), want.size())), want) << qvwin::ToUtf8(got);
        EXPECT_EQ(type, c.type);
    }
    // A file of the longer name: kept when the user says no (nothing is saved), replaced on yes.
    std::ofstream(m_config.file("taken.xlsx.qzs")) << "kept";
    // The second script entry answers the question whether to replace the file. It is found by the
    // beginning of its text, which has the longer name, so a question about taken.xlsx would not
    // match.
    for (const int answer : {IDNO, IDYES}) {
        HeadlessScriptSetForTesting({{std::u16string(title.GetString()),
                                      IDOK,
                                      {{0x0471, qvwin::FromLinuxPath(m_config.file(""))},
                                       {0x0470, qvwin::FromUtf8(std::to_string(entry(1)))},
                                       {0x047c, u"taken.xlsx"}}},
                                     {u"taken.xlsx.qzs already exists", answer, {}}});
        int type = 1;
        CString chosen;
        EXPECT_EQ(ShowFileDialog(0x8806, type, chosen, 61441, false), answer == IDYES ? TRUE : FALSE);
        if (answer == IDYES) {
            const std::u16string got(chosen.GetString(), size_t(chosen.GetLength()));
            // The backslash and "taken.xlsx.qzs" are 15 characters together.
            EXPECT_EQ(got.substr(got.size() - 15), u"\\taken.xlsx.qzs");
        }
    }
    HeadlessScriptSetForTesting({});
    Finish(*app);
}

TEST_F(AppTest, TheSpellingPaneShowsTheFirstWrongWordOfAMarkedCell)
{
    auto app = Start({});
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    CSpeller* speller = app->GetSpeller();
    ASSERT_NE(speller, nullptr);
    // The test brings its own dictionary of two words, so the result does not depend on
    // dictionaries installed on the machine.
    const std::string folder = m_config.file("dict");
    std::filesystem::create_directories(folder);
    {
        FILE* aff = std::fopen((folder + "/en_US.aff").c_str(), "w");
        FILE* dic = std::fopen((folder + "/en_US.dic").c_str(), "w");
        ASSERT_TRUE(aff && dic);
        std::fputs("SET UTF-8\n", aff);
        // The first line of a .dic file is the number of words that follow.
        std::fputs("2\nhello\nworld\n", dic);
        std::fclose(aff);
        std::fclose(dic);
    }
    const std::u16string dictionaries = qvwin::FromUtf8(folder);
    speller->setDictionaryFolder(dictionaries.c_str());
    speller->setPrimarySpellLanguage(langEnglishUS);
    Window w = FirstWindow(*app);
    ASSERT_NE(w.view, nullptr);
    CSDoc& sheet = *w.book->GetActiveSheet();
    sheet.SetCellText(0, 0, u"hello wrold, wrold");
    sheet.SetCellText(1, 0, u"hello world");
    // Puts the spelling mark on one cell of the first row directly, through a format. The test
    // therefore does not depend on a spelling pass having gone over the sheet.
    auto mark = [&](int col) {
        CSFormat f;
        f.Record().SetSpellMark(true);
        sheet.ApplyFormatToRange(CSRange{col, 0, col, 0}, f, nullptr);
    };
    CSStatusBar& bar = frame->GetSheetStatusBar();
    // Moves to a cell of the first row, has the bar updated and returns the text of pane 1, which
    // follows the active cell.
    auto pane = [&](int col) {
        w.view->GetSpreadView()->MoveToCell(POINT{col, 0});
        bar.OnUpdateCmdUI(frame, FALSE);
        return std::u16string(bar.GetPaneText(1).GetString());
    };
    CSAppSettings::Get().autoRecognize = 1;
    // The cell already holds a wrong word here, so the empty pane comes from the missing mark and
    // not from the text.
    EXPECT_EQ(pane(0), u"") << "no mark on the cell";
    mark(0);
    mark(1);
    EXPECT_EQ(pane(0), u"wrold");
    // This cell carries the mark although its words are right. The mark alone does not fill the
    // pane; the words are looked up in the dictionary as well.
    EXPECT_EQ(pane(1), u"") << "every word is known";
    CSAppSettings::Get().autoRecognize = 0;
    EXPECT_EQ(pane(0), u"") << "automatic spelling off";
    // The folder belongs to this test and goes with it, so the speller is turned away from it
    // before the program ends.
    speller->setDictionaryFolder(nullptr);
    Finish(*app);
}

} // namespace

TEST_F(AppTest, PrintSetupFitsEveryOpenWorkbooksActiveSheetToPages)
{
    auto app = Start({});
    CSMainFrame* frame = GetSMainFrame();
    ASSERT_NE(frame, nullptr);
    POSITION pos = app->GetSTemplate()->GetFirstDocPosition();
    auto* book = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->GetNextDoc(pos));
    ASSERT_NE(book, nullptr);
    // A clean start, so that the flag checked below can only have been set by the command.
    book->SetModifiedFlag(FALSE);
    // The dialog is named by its template number instead of a title. The last two controls get 2
    // and 3, which must come back in the sheet's scaling.
    HeadlessScriptSetForTesting({{u"#11329", IDOK, {{1180, u"1"}, {1167, u"2"}, {1164, u"3"}}}});
    frame->SendMessage(WM_COMMAND, 57606, 0);
    HeadlessScriptSetForTesting({});
    // Elements 3 and 4 hold the two numbers that the script entered, and element 1 the kind of
    // scaling that OK stored.
    const std::array<int, 5> scaling = book->GetActiveSheet()->GetScaling();
    EXPECT_EQ(scaling[1], 2);
    EXPECT_EQ(scaling[3], 2);
    EXPECT_EQ(scaling[4], 3);
    EXPECT_TRUE(book->IsModified());
    // Cancel changes nothing.
    book->SetModifiedFlag(FALSE);
    // The script picks the other button, 1179, before it cancels. If Cancel stored the dialog's
    // state, element 1 and the modified flag would show it.
    HeadlessScriptSetForTesting({{u"#11329", IDCANCEL, {{1179, u"1"}}}});
    frame->SendMessage(WM_COMMAND, 57606, 0);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(book->GetActiveSheet()->GetScaling()[1], 2);
    EXPECT_FALSE(book->IsModified());
    Finish(*app);
}

namespace {

// Each sheet shown in the window keeps its own scroll position and selection; a sheet shown for
// the first time starts at A1.
TEST_F(AppTest, EachSheetKeepsItsOwnScrollPositionAndActiveCell)
{
    auto app = Start({});
    Window w = FirstWindow(*app);
    ASSERT_NE(w.view, nullptr);
    // Adds sheets until there are two, however many a new workbook starts with.
    while (w.book->GetSheetCount() < 2)
        w.book->OnInsertSheet();
    // Inserting may have changed the active sheet, so the test returns to the first one before it
    // scrolls.
    w.book->SetActiveSheet(0);
    CSSpreadView& grid = *w.view->GetSpreadView();
    grid.SetFirstRow(100, 0);
    grid.SetFirstColumn(3, 0);
    // The selection is E106:G109 with F107 active. The active cell is not a corner, so a restore
    // that took just the corner of the range would be noticed.
    grid.SelectRangeWithActive(RECT{4, 105, 6, 108}, POINT{5, 106});

    w.book->SetActiveSheet(1);
    EXPECT_EQ(grid.RowMap().m_nFirst, 0);
    EXPECT_EQ(grid.ColumnMap().m_nFirst, 0);
    EXPECT_EQ(grid.GetActiveCell().x, 0);
    EXPECT_EQ(grid.GetActiveCell().y, 0);
    // One range of one cell: the selection of the first sheet must not be carried over or added
    // to.
    ASSERT_EQ(grid.GetRangeList().size(), 1u);
    const RECT first{0, 0, 0, 0};
    EXPECT_TRUE(::EqualRect(&grid.GetRangeList().back().range, &first));
    // Gives the second sheet a state of its own, C4, so that the last switch can tell its own cell
    // from A1 and from the first sheet's.
    grid.SelectRangeWithActive(RECT{2, 3, 2, 3}, POINT{2, 3});

    w.book->SetActiveSheet(0);
    // The grid is one object for both sheets, so these values must have been saved when the sheet
    // was left and put back now.
    EXPECT_EQ(grid.RowMap().m_nFirst, 100);
    EXPECT_EQ(grid.ColumnMap().m_nFirst, 3);
    EXPECT_EQ(grid.GetActiveCell().x, 5);
    EXPECT_EQ(grid.GetActiveCell().y, 106);
    ASSERT_EQ(grid.GetRangeList().size(), 1u);
    const RECT kept{4, 105, 6, 108};
    EXPECT_TRUE(::EqualRect(&grid.GetRangeList().back().range, &kept));

    w.book->SetActiveSheet(1);
    EXPECT_EQ(grid.GetActiveCell().x, 2);
    EXPECT_EQ(grid.GetActiveCell().y, 3);
    Finish(*app);
}

} // namespace
