// The application object: start-up order and exit, register-only starts, caption labels,
// window placement, the font list, the start-up lock and template titles.
#include "apps/qvwrite/application/WApp.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/automation/AApplication.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/frames/WMultiDocTemplate.h"

#include "platform/mfc/AfxResource.h"
#include "platform/com/Guid.h"
#include "platform/com/Moniker.h"
#include "platform/com/OleIdl.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Sync.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/RegistryTestDir.h"

#include "libs/qvcore/app/ServerRegistration.h"
#include "libs/qvmcommon/editor/SyntaxEditDoc.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvow/session/Session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using qvwtest::ReadValue;
using qvwtest::Steps;
using qvwtest::WriteValue;
// Adds nothing to the fixture. The fixture prepares the registry and folders but starts no
// program, so a test that calls Start also calls Finish, while a test of one part builds a bare
// CWApp.
class AppTest : public qvwtest::AppFixture {};

// Gives "Software\Orvanta 5.0\Orvanta Write\Caption". The last part repeats CWApp::CaptionSection,
// so the two must change together or the caption test reads and writes beside the program's own
// values.
const std::u16string CaptionKey = std::u16string(CWApp::ProgramKey) + u"\\Caption";

// The step list is compared whole, so a step that is added, dropped or moved in the start-up fails
// here. The "tip" step is absent because this test stores no setting for it.
TEST_F(AppTest, StartsInOrderOpensANewDocumentMaximisedAndEnds)
{
    // Gives the "bars key deleted" step something to delete. It must be written before Start, as
    // the deletion happens during start-up.
    WriteValue(u"Software\\Orvanta 5.0\\Orvanta Write\\EN_Bars-Controls", u"Layout", u"old");
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    const Steps expected = {"mutex taken",      "bars key deleted",  "ordinary start", "drawing servers",
                            "drawing session",  "framework started", "atl started",    "fonts",
                            "sockets and ole",  "field control",     "template",       "main frame",
                            "clipboard document", "type library",    "placement",      "shell command",
                            "started"};
    EXPECT_EQ(steps, expected);
    // The dialogs library's own pictures (which the language library lacks) are found.
    HINSTANCE dialogs = AfxFindResourceHandle(MAKEINTRESOURCE(16396), RT_BITMAP);
    EXPECT_NE(::FindResourceW(dialogs, MAKEINTRESOURCEW(16396), RT_BITMAP), nullptr);
    // A configuration no installer has run on gets the field control's class from the module
    // beside the program, so that field cells can be made.
    EXPECT_FALSE(ReadValue(HKEY_CLASSES_ROOT, u"CLSID\\{099965A3-4FFA-11CF-BCCD-444553540000}\\InprocServer32", u"")
                     .IsEmpty());
    // So do the drawing servers, so that shapes open and print.
    EXPECT_FALSE(ReadValue(HKEY_CLASSES_ROOT, u"CLSID\\{F823B88D-822C-4650-A166-D8585249F72A}\\InprocServer32", u"")
                     .IsEmpty());
    // And the chart server, so that a .docx chart prints, with every other server whose class
    // the program makes.
    EXPECT_FALSE(ReadValue(HKEY_CLASSES_ROOT, u"CLSID\\{5BB9831C-F0A8-4AFE-9110-AC802D69949B}\\InprocServer32", u"")
                     .IsEmpty());
    for (const QVServerClass& c : QVCommonServerClasses())
        EXPECT_FALSE(ReadValue(HKEY_CLASSES_ROOT, (u"CLSID\\" + std::u16string(c.clsid) + u"\\InprocServer32").c_str(), u"")
                         .IsEmpty())
            << qvwin::ToUtf8(c.clsid);
    // The type library is registered under its id and version.
    EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, u"TypeLib\\{274A8366-85E7-11D2-818E-0080AD4012CB}\\5.0", u""),
              CString(u"QVWrite 5.0 Type Library"));
    // Counted while the program runs, so that the exit can be checked as a difference. Other
    // sessions may be open as well, hence at least one and not exactly one.
    const size_t sessions = qvo::session::open_count();
    EXPECT_GE(sessions, 1u);
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Orvanta Write\\EN_Bars-Controls", u"Layout"),
              CString(u"<no key>"));
    // No placement stored yet: the main window opens maximised, with one new document.
    ASSERT_NE(GetWMainFrame(), nullptr);
    EXPECT_TRUE(GetWMainFrame()->IsZoomed());
    int documents = 0;
    // GetNextDoc moves pos on to the next document and sets it to null after the last one, which
    // is why the loop has no step of its own.
    for (POSITION pos = app->GetWTemplate()->GetFirstDocPosition(); pos;) {
        app->GetWTemplate()->GetNextDoc(pos);
        ++documents;
    }
    EXPECT_EQ(documents, 1);
    // The clipboard document is not listed among them.
    ASSERT_NE(app->GetClipboardDocument(), nullptr);
    EXPECT_EQ(app->GetClipboardDocument()->recordUndo, 0);

    // The lock was released: another start would not wait.
    {
        CWStartupLock other(0);
        EXPECT_TRUE(other.IsHeld());
    }
    // Drops the start-up steps, so that the comparison after Finish sees just what the exit
    // records.
    steps.clear();
    Finish(*app);
    EXPECT_EQ(steps, Steps{"exited"});
    EXPECT_EQ(qvo::session::open_count(), sessions - 1); // the program's session closed last
}

TEST_F(AppTest, AMinimisedPlacementReopensRestored)
{
    // Zeroed first so that the members not set below are stored as 0; length has to hold the
    // structure's size, as the window functions expect.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWMINIMIZED;
    // 600 wide (610 - 10) and 400 high (420 - 20). The width is measured again once the window is
    // open.
    placement.rcNormalPosition = {10, 20, 610, 420};
    // Has to come before Start, because the stored placement is read during start-up, at the
    // "placement" step.
    SaveWindowPlacement(CWApp::PlacementSection, placement);
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    ASSERT_NE(GetWMainFrame(), nullptr);
    // Neither minimised nor maximised leaves the restored state. A start without a stored
    // placement opens maximised, so the second check also shows that the stored one was used.
    EXPECT_FALSE(::IsIconic(GetWMainFrame()->m_hWnd));
    EXPECT_FALSE(GetWMainFrame()->IsZoomed());
    WINDOWPLACEMENT now{};
    now.length = sizeof now;
    ::GetWindowPlacement(GetWMainFrame()->m_hWnd, &now);
    EXPECT_EQ(now.rcNormalPosition.right - now.rcNormalPosition.left, 600);
    Finish(*app);
}

// The argument counts when it stands alone and is spelt in lower case. Another spelling, or a
// second argument beside it, gives an ordinary start.
TEST_F(AppTest, RegisterOnlyIsExactlyOneArgumentInItsOwnCase)
{
    struct Case {
        std::vector<std::u16string> args;
        bool registerOnly;
    };
    const Case cases[] = {
        {{u"/registeronly"}, true},
        {{u"/RegisterOnly"}, false},
        {{u"/registeronly", u"/n"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qvwin::ToUtf8(c.args.back()) + " of " + std::to_string(c.args.size()));
        // The registry store lasts for the whole test, so the types written in the first round
        // would still be there in the later ones and pass for theirs. Deleting a type that is not
        // there does no harm; the result is not looked at.
        for (const char16_t* type : {u".qzw", u".qzp", u".qzk"})
            RegDeleteKeyW(HKEY_CLASSES_ROOT, type);
        steps.clear();
        BOOL started = FALSE;
        auto app = Start(c.args, &started);
        EXPECT_EQ(app->IsRegisterOnly(), c.registerOnly);
        // Every start registers the document (.qzw); only the register-only one adds the others.
        EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, u".qzw", nullptr), CString(u"OrvantaWrite.Document"));
        // .qzp stands for the extra types: it is compared in every round, with .qzk checked as
        // well in the register-only one.
        const bool wroteTypes = ReadValue(HKEY_CLASSES_ROOT, u".qzp", nullptr) == CString(u"OrvantaWrite.Document");
        EXPECT_EQ(wroteTypes, c.registerOnly);
        if (c.registerOnly) {
            // Registered, then the program ends without showing a window.
            EXPECT_FALSE(started);
            EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, u".qzk", nullptr), CString(u"OrvantaWrite.Document"));
            // The main window exists although InitInstance returned FALSE; it is just not shown.
            // The assertion guards the use of the pointer on the next line.
            ASSERT_NE(app->m_pMainWnd, nullptr);
            EXPECT_FALSE(app->m_pMainWnd->IsWindowVisible());
        } else {
            EXPECT_TRUE(started);
        }
        // Needed after a register-only start too, since its hidden window still has to be
        // destroyed and the exit run.
        Finish(*app);
        // The flag is static and outlives the application object. Left set, it would carry over
        // into the next round; TearDown clears it only after the whole test.
        CQVApp::s_bRegisterOnly = FALSE;
    }
}

TEST_F(AppTest, AutomationClientsAndContainersReachTheRunningProgram)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    // The null name reads the key's default value, which is where a program id's class id is kept.
    // Start-up writes it, so clients can find the class by name.
    EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, u"OrvantaWrite.Application\\CLSID", nullptr),
              CString(u"{CA5A41A3-C5B9-11D2-A5C1-0080AD40126B}"));
    // Each client gets an application object of its own.
    IDispatch* first = nullptr;
    IDispatch* second = nullptr;
    // CLSCTX_LOCAL_SERVER asks for a class served by a running program, which here is the
    // application started above in this same process.
    ASSERT_EQ(CoCreateInstance(CLSID_WApplication, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&first)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_WApplication, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&second)),
              S_OK);
    // Both references are still held, so two different addresses mean two different objects.
    EXPECT_NE(first, second);
    // Stays null when the query fails. The check on the next line does not end the test, so the
    // release has to be guarded.
    IUnknown* own = nullptr;
    EXPECT_EQ(first->QueryInterface(IID_IApplication, reinterpret_cast<void**>(&own)), S_OK);
    if (own)
        own->Release();
    first->Release();
    second->Release();
    // A container gets a new document of the program's own class.
    const CLSID document = {0x379CA680, 0x093A, 0x11CF, {0x85, 0xAA, 0x00, 0x60, 0x8C, 0xF6, 0x71, 0x1A}};
    // The counts before, during and after are compared with each other, so the document opened by
    // the start itself does not matter.
    int before = 0;
    for (POSITION pos = app->GetWTemplate()->GetFirstDocPosition(); pos; ++before)
        app->GetWTemplate()->GetNextDoc(pos);
    IOleObject* embedded = nullptr;
    ASSERT_EQ(
        CoCreateInstance(document, nullptr, CLSCTX_LOCAL_SERVER, IID_IOleObject, reinterpret_cast<void**>(&embedded)),
        S_OK);
    int during = 0;
    for (POSITION pos = app->GetWTemplate()->GetFirstDocPosition(); pos; ++during)
        app->GetWTemplate()->GetNextDoc(pos);
    // Creating the object is enough to add its document to the template's list; nothing has been
    // loaded or shown yet.
    EXPECT_EQ(during, before + 1);
    // Let go of, it closes.
    embedded->Release();
    int after = 0;
    for (POSITION pos = app->GetWTemplate()->GetFirstDocPosition(); pos; ++after)
        app->GetWTemplate()->GetNextDoc(pos);
    EXPECT_EQ(after, before);
    Finish(*app);
    // A program that ended serves no one.
    IDispatch* late = nullptr;
    // The application object still exists here, so it is the exit run by Finish, not the object's
    // destruction, that withdraws the class.
    EXPECT_NE(CoCreateInstance(CLSID_WApplication, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&late)),
              S_OK);
}

TEST_F(AppTest, CaptionLabelsStopAtAGapAndStoreOnlyTheUsersOwn)
{
    // Every string resource now reads as "#" and its number, so the built-in labels are known
    // whatever the language: 14655 becomes "#14655". The digits are plain ASCII and can be widened
    // one by one.
    qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) {
        const std::string digits = std::to_string(id);
        out = u"#" + std::u16string(digits.begin(), digits.end());
        return TRUE;
    });
    WriteValue(CaptionKey.c_str(), u"0", u"Chart");
    WriteValue(CaptionKey.c_str(), u"1", u"Map");
    WriteValue(CaptionKey.c_str(), u"3", u"Listing");
    // With 2 missing, loading ends after 0 and 1, so neither 3 nor 39 is read. Both must also be
    // gone after storing, or they could come back once the numbers before them fill up.
    WriteValue(CaptionKey.c_str(), u"39", u"Stale");
    {
        // A bare application is enough, as loading and storing the labels do not need a started
        // program.
        CWApp app;
        app.LoadCaptionLabels();
        CStringArray& labels = app.GetCaptionLabels();
        // Four built-in labels and then Chart and Map make 6, so the user's own begin at index 4.
        // An assertion, because the lines below index up to 5.
        ASSERT_EQ(labels.GetSize(), 6);
        EXPECT_EQ(labels[0], CString(u"#14655"));
        EXPECT_EQ(labels[4], CString(u"Chart"));
        EXPECT_EQ(labels[5], CString(u"Map"));
        labels.Add(u"#14907"); // a built-in label again
        // The array now holds 8 labels. Storing leaves out the built-in ones and the repeated one
        // and numbers the rest from 0: Chart 0, Map 1, Scheme 2.
        labels.Add(u"Scheme");
        app.StoreCaptionLabels();
    }
    qvmfc::SetStringLoader(nullptr);
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, CaptionKey.c_str(), u"0"), CString(u"Chart"));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, CaptionKey.c_str(), u"1"), CString(u"Map"));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, CaptionKey.c_str(), u"2"), CString(u"Scheme"));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, CaptionKey.c_str(), u"3"), CString(u"<none>"));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, CaptionKey.c_str(), u"39"), CString(u"<none>"));
}

TEST_F(AppTest, FindFontTakesCharsetsAbove255AsAny)
{
    CWApp app;
    // The result is an int, so -1 (no list) and 0xFFFF, which is 65535 (no such face), are
    // different answers, and a caller has to allow for both.
    EXPECT_EQ(app.FindFont(u"Arial", 0), -1); // no list yet
    app.BuildFontList();
    const LPCTSTR first = app.GetFontFaceName(0);
    ASSERT_NE(first, nullptr) << "no fonts installed";
    const CString face(first);
    EXPECT_EQ(app.FindFont(face, 300), 0);
    EXPECT_EQ(app.FindFont(u"No Such Face At All", 300), 0xFFFF);
    // An index past the end gives null. The loop below relies on this to stop after the last face.
    EXPECT_EQ(app.GetFontFaceName(1 << 20), nullptr);
    // Every entry is found under its own name.
    for (int i = 0; app.GetFontFaceName(i); ++i)
        EXPECT_EQ(app.FindFont(app.GetFontFaceName(i), 300), i) << qvwin::ToUtf8(app.GetFontFaceName(i));
}

TEST_F(AppTest, TheStartupLockWaitsBoundedAndTakesAnAbandonedLock)
{
    std::atomic<bool> holding{false}, release{false};
    // A mutex belongs to a thread, and its owner can take it again without waiting, so the
    // competing holder has to be another thread.
    std::thread holder([&] {
        CWStartupLock lock(0);
        holding = lock.IsHeld();
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        const auto begin = std::chrono::steady_clock::now();
        CWStartupLock waiting(200);
        EXPECT_FALSE(waiting.IsHeld());
        // The wait is 200 ms; asking for 150 leaves room for a coarse timer. There is no upper
        // limit, so a slow machine does not fail the test.
        EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(150));
    }
    release = true;
    // The holder's lock is released by its destructor as the thread function ends, so after the
    // join the mutex is free.
    holder.join();
    {
        CWStartupLock after(1000);
        EXPECT_TRUE(after.IsHeld());
    }
    // A holder that ends without releasing leaves the lock abandoned: the next start takes it.
    std::thread vanishing([] {
        // A plain mutex under the same name, because a CWStartupLock would release it on
        // destruction. The handle stays open: a mutex goes with its last handle, and the next lock
        // would then create a fresh one instead of meeting the abandoned one.
        HANDLE mutex = CreateMutexW(nullptr, FALSE, CWStartupLock::Name);
        WaitForSingleObject(mutex, 0);
    });
    vanishing.join();
    CWStartupLock next(1000);
    EXPECT_TRUE(next.IsHeld());
}

// The start has already opened an untitled document, yet the first template gets number 1, so the
// two kinds do not share a count.
TEST_F(AppTest, NewTemplatesAreNumberedApartFromUntitledDocuments)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CString base;
    base.LoadString(14908);
    auto* first = dynamic_cast<CWDocument*>(app->NewFromTemplate(u"", TRUE));
    // A missing template file is treated like an empty path: a new document still comes back, and
    // it takes the next number.
    auto* second = dynamic_cast<CWDocument*>(app->NewFromTemplate(u"/no/such/template.qzp", TRUE));
    auto* plain = app->NewFromTemplate(u"", FALSE);
    ASSERT_TRUE(first && second && plain);
    EXPECT_EQ(first->GetTitle(), base + u"1");
    EXPECT_EQ(second->GetTitle(), base + u"2");
    EXPECT_EQ(first->typeCode, 201);
    EXPECT_NE(dynamic_cast<CWDocument*>(plain)->typeCode, 201);
    Finish(*app);
}

TEST_F(AppTest, ADocumentTooLargeForTheMemoryFailsToOpenWithAWord)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    // The process id keeps the folders of test runs going on at the same time apart.
    const std::string dir = ::testing::TempDir() + "qvw-oom-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/big.txt";
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("Some text.", f);
    std::fclose(f);
    auto count = [&] {
        int n = 0;
        for (POSITION pos = app->GetWTemplate()->GetFirstDocPosition(); pos; ++n)
            app->GetWTemplate()->GetNextDoc(pos);
        return n;
    };
    const int before = count();
    // Memory running out once the file is read, and while its window is shown.
    for (int step : {1, 2}) {
        SCOPED_TRACE(step);
        (void)HeadlessLogTakeForTesting();
        CWMultiDocTemplate::s_nOutOfMemoryForTesting = step;
        EXPECT_EQ(app->GetWTemplate()->OpenDocumentFile(qvwin::FromUtf8(file).c_str(), TRUE), nullptr);
        // Back at 0, the counter shows that the simulated shortage was really reached; otherwise
        // the null result could have come from some other failure.
        EXPECT_EQ(CWMultiDocTemplate::s_nOutOfMemoryForTesting, 0);
        // A failed open must not leave a half-made document in the template's list.
        EXPECT_EQ(count(), before);
        bool said = false;
        for (const std::u16string& line : HeadlessLogTakeForTesting())
            said = said || line.find(u"big.txt is too large to open") != std::u16string::npos;
        EXPECT_TRUE(said);
    }
    // The same file opens when there is memory for it.
    EXPECT_NE(app->GetWTemplate()->OpenDocumentFile(qvwin::FromUtf8(file).c_str(), TRUE), nullptr);
    EXPECT_EQ(count(), before + 1);
    Finish(*app);
    std::filesystem::remove_all(dir);
}

TEST_F(AppTest, SaveAsStartsInTheDocumentsOwnFolderWithItsName)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    const std::string dir = ::testing::TempDir() + "qvw-saveas-" + std::to_string(getpid());
    std::filesystem::create_directories(dir + "/elsewhere");
    // The current folder belongs to the whole process. It is put back at the end for the tests
    // that follow, and so that the folder being removed is not the current one.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir + "/elsewhere"); // the process works in another folder
    const std::string file = dir + "/letter.txt";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("Dear reader.", f);
    std::fclose(f);
    auto* doc = dynamic_cast<CWDocument*>(app->GetWTemplate()->OpenDocumentFile(qvwin::FromUtf8(file).c_str(), TRUE));
    ASSERT_NE(doc, nullptr);
    // Compares the name without its extension, so "Copy" is found whatever extension the save
    // adds.
    auto saved = [&](const std::string& folder, const std::string& stem) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().stem() == stem)
                return true;
        return false;
    };
    // Only a name typed: the copy lands beside the document.
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{1148, u"Copy"}}}});
    // The null path makes DoSave ask for a name, and TRUE lets the document take over the new
    // path, which GetPathName then returns below.
    EXPECT_TRUE(doc->DoSave(nullptr, TRUE));
    EXPECT_TRUE(saved(dir, "Copy"));
    EXPECT_FALSE(saved(dir + "/elsewhere", "Copy"));
    // Nothing typed: the name offered is the document's own.
    const std::string copy = qvwin::ToLinuxPath(doc->GetPathName().GetString());
    // rfind from position 0 tests for a beginning. The dot in it requires that an extension was
    // added to the typed name.
    EXPECT_EQ(copy.rfind(dir + "/Copy.", 0), 0u) << copy;
    // Removed so that finding it again proves that the second save wrote to the same place.
    std::filesystem::remove(copy);
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {}}});
    EXPECT_TRUE(doc->DoSave(nullptr, TRUE));
    EXPECT_TRUE(std::filesystem::exists(copy));
    HeadlessScriptSetForTesting({});
    std::filesystem::current_path(cwd);
    Finish(*app);
    std::filesystem::remove_all(dir);
}

// Something running under a name.
class RunningThing final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        *out = iid == IID_IUnknown ? this : nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Counts but does not delete, as the object lives on the test's stack; the count starts at 1
    // for the test itself.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    ULONG refs = 1;
};

TEST_F(AppTest, TheClipboardDocumentSkipsANameARunningObjectHas)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CString base;
    base.LoadString(38509);
    CString taken;
    // Built from the same text and the counter's present value, this is the title the next
    // clipboard document would otherwise take.
    taken.Format(u"%s %d", base.GetString(), CWMultiDocTemplate::s_nClipboardCounter);
    IMoniker* name = nullptr;
    ASSERT_EQ(CreateFileMoniker(taken, &name), S_OK);
    IRunningObjectTable* table = nullptr;
    ASSERT_EQ(GetRunningObjectTable(0, &table), S_OK);
    RunningThing thing;
    DWORD cookie = 0;
    // Register can report success with codes other than S_OK, hence SUCCEEDED. The cookie is
    // needed to take the entry out again.
    ASSERT_TRUE(SUCCEEDED(table->Register(0, &thing, name, &cookie)));
    app->RecreateClipboardDocument();
    ASSERT_NE(app->GetClipboardDocument(), nullptr);
    CString expected;
    // The counter stands one past the number last used. Were it 2 at first, "2" would be taken,
    // the document would get 3, the counter would become 4, and 4 - 1 gives 3.
    expected.Format(u"%s %d", base.GetString(), CWMultiDocTemplate::s_nClipboardCounter - 1);
    EXPECT_EQ(app->GetClipboardDocument()->GetTitle(), expected);
    // Needed beside the title check: had the taken name been used after all, the counter would
    // have moved by one and the expected title would equal it.
    EXPECT_NE(expected, taken);
    // The table refers to an object on this function's stack, so the entry has to go before the
    // function ends.
    table->Revoke(cookie);
    table->Release();
    name->Release();
    Finish(*app);
}

} // namespace

// Tools, Macros: a new macro's name and Create open the macro editor at the new macro, in a
// frame of the program's editor template.
TEST_F(AppTest, TheMacrosDialogOpensTheMacroEditor)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    ASSERT_NE(app->GetSyntaxEditDocTemplate(), nullptr);
    // Set before the command is sent, because the dialog runs inside SendMessage, which returns
    // after the script has answered it. The dialog is left through button 55114, not OK, with
    // "Foo" typed into field 55113.
    HeadlessScriptSetForTesting({{u"#1423", 55114, {{55113, u"Foo"}}}});
    GetWMainFrame()->SendMessage(WM_COMMAND, 1502, 0);
    HeadlessScriptSetForTesting({});
    CMFSyntaxEditDoc* editor = CMFMacroMgr::GetTheMFMacroMgr()->FindActiveMFSyntaxEditDoc();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetDocTemplate(), app->GetSyntaxEditDocTemplate());
    EXPECT_NE(editor->GetSplitedFrame(), nullptr);
    editor->OnCloseDocument();
    Finish(*app);
}

TEST_F(AppTest, TheTipOfTheDayShowsAtStartWhenItsSettingIsOn)
{
    // Written by hand because WriteValue stores text, while this setting is a DWORD.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0\\Orvanta Write\\Tip", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD on = 1;
    RegSetValueExW(key, u"StartUp", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    RegCloseKey(key);
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    // The size is unsigned, so with fewer than three steps the subtraction below would wrap round
    // to a huge index.
    ASSERT_GE(steps.size(), 3u);
    // Counting from the end keeps this test independent of the earlier steps; it fixes just that
    // the tip comes between the shell command and the end of the start-up.
    EXPECT_EQ(steps[steps.size() - 3], "shell command");
    EXPECT_EQ(steps[steps.size() - 2], "tip");
    EXPECT_EQ(steps.back(), "started");
    Finish(*app);
}
