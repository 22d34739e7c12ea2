// The main frame's own commands: the placement stored on close, undo and redo tooltips, files
// handed over by other processes and the spelling language.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/frames/WMultiDocTemplate.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/mfcui/CommCtrl.h"
#include "platform/user/TestInput.h"
#include "platform/win/Utf.h"

#include <string>

namespace {

using qvwtest::ReadValue;

// Each test starts the application itself and ends with Finish, since closing the frame or
// replacing the string loader is part of what is tested.
class MainFrame : public qvwtest::AppFixture {};

// Reads the stored window flags. A key that cannot be opened gives 0xFFFFFFFF, which equals
// neither of the values the test expects.
DWORD ReadFlags()
{
    HKEY key = nullptr;
    const std::u16string path = std::u16string(CWApp::ProgramKey) + u"\\QVWRITEWP";
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0xFFFFFFFF;
    DWORD value = 0, type = 0, size = sizeof value;
    RegQueryValueExW(key, u"Flags", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

TEST_F(MainFrame, ClosingStoresWhetherItWasMaximisedAndClosesTheClipboardDocument)
{
    // Maximised comes first, so the second pass has to replace a stored flag with 0.
    for (bool maximised : {true, false}) {
        SCOPED_TRACE(maximised);
        BOOL started = FALSE;
        auto app = Start({}, &started);
        ASSERT_TRUE(started);
        CWMainFrame* frame = GetWMainFrame();
        ASSERT_NE(frame, nullptr);
        frame->ShowWindow(maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        // Checked before the close, so that the null afterwards is known to come from closing.
        ASSERT_NE(app->GetClipboardDocument(), nullptr);
        // The frame is destroyed by this message and its pointer must not be used again; the
        // application object lives on until Finish.
        frame->SendMessage(WM_CLOSE, 0, 0);
        EXPECT_EQ(ReadFlags(), maximised ? DWORD(WPF_RESTORETOMAXIMIZED) : 0u);
        EXPECT_EQ(app->GetClipboardDocument(), nullptr);
        Finish(*app);
    }
}

TEST_F(MainFrame, UndoTooltipsNameTheActionAndAreCutPerCharacterForm)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    // A tooltip prefix long enough to need cutting in both forms.
    qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) {
        // 300 characters exceed both limits checked below, 255 for the wide form and 127 for the
        // narrow one, so the lengths show the cut whatever action name follows.
        out = id == 14931 ? std::u16string(300, u'u') : std::u16string(u"Redo ");
        return TRUE;
    });
    NMTTDISPINFOW wide{};
    wide.hdr.idFrom = 57643;
    wide.hdr.code = TTN_GETDISPINFOW;
    LRESULT result = 1;
    // Called directly with 0 as wParam, so the command has to be taken from idFrom in the header.
    EXPECT_TRUE(frame->OnNotify(0, reinterpret_cast<LPARAM>(&wide), &result));
    ASSERT_NE(wide.lpszText, nullptr);
    EXPECT_EQ(std::u16string(wide.lpszText).size(), 255u);
    NMTTDISPINFOA ansi{};
    ansi.hdr.idFrom = 57643;
    ansi.hdr.code = TTN_GETDISPINFOA;
    EXPECT_TRUE(frame->OnNotify(0, reinterpret_cast<LPARAM>(&ansi), &result));
    ASSERT_NE(ansi.lpszText, nullptr);
    EXPECT_EQ(std::string(ansi.lpszText).size(), 127u);
    NMTTDISPINFOW redo{};
    redo.hdr.idFrom = 57644;
    redo.hdr.code = TTN_GETDISPINFOW;
    EXPECT_TRUE(frame->OnNotify(0, reinterpret_cast<LPARAM>(&redo), &result));
    // Found at position 0, so the text begins with the prefix; the action's name after it is left
    // open.
    EXPECT_EQ(std::u16string(redo.lpszText).rfind(u"Redo ", 0), 0u);
    // The loader holds for the whole process and has to be gone before other code loads strings.
    qvmfc::SetStringLoader(nullptr);
    Finish(*app);
}

TEST_F(MainFrame, AMacroNamedByAnotherProgramRunsOnlyWhenTheUserAgrees)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    const std::string path = m_config.file("handed.qzw");
    {
        // Writes a real file to hand over. Closing the document also deletes it, as MFC documents
        // do, so there is no delete and the pointer is dead afterwards.
        auto* doc = new CWDocument;
        doc->GetMainBody()->InsertText(0, u"handed over", nullptr, FALSE);
        ASSERT_TRUE(doc->OnSaveDocument(CString(qvwin::FromUtf8(path).c_str())));
        doc->OnCloseDocument();
    }
    // Empties the log, so that what is read later comes from opening the file alone.
    HeadlessLogTakeForTesting();
    // The macro's name follows the path after a number sign; the frame has to split the two before
    // it opens the file.
    const std::u16string named = qvwin::FromUtf8(path) + u"#AutoRun";
    EXPECT_EQ(frame->DoOpenFile(named.c_str()), 1);
    const auto log = HeadlessLogTakeForTesting();
    bool asked = false;
    // The name and the answer must stand in the same line, so a No given to some other question
    // does not count.
    for (const auto& line : log)
        asked = asked || (line.find(u"AutoRun") != std::u16string::npos && line.find(u"-> No") != std::u16string::npos);
    EXPECT_TRUE(asked) << "the unattended answer is No";
    // The document itself is open.
    bool open = false;
    for (POSITION pos = app->GetWTemplate()->GetFirstDocPosition(); pos;)
        open = open || app->GetWTemplate()->GetNextDoc(pos)->GetPathName().Find(u"handed.qzw") >= 0;
    EXPECT_TRUE(open);
    // 0 reports that nothing was opened, against the 1 above for a document that opened without
    // its macro.
    EXPECT_EQ(frame->DoOpenFile(qvwin::FromUtf8(m_config.file("missing.qzw")).c_str()), 0);
    Finish(*app);
}

TEST_F(MainFrame, TheSpellingLanguageMessageSetsTheApplicationsLanguage)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    // The message carries the address of a WORD, not the language itself, and the value is read
    // while SendMessage runs.
    WORD language = 0x0407;
    EXPECT_EQ(GetWMainFrame()->SendMessage(CWMainFrame::WM_SETSPELLINGLANGUAGE, 0, reinterpret_cast<LPARAM>(&language)),
              1);
    EXPECT_EQ(app->GetSpellingLanguage(), 0x0407);
    // A null pointer is answered with 1 as well but leaves the language as it was.
    EXPECT_EQ(GetWMainFrame()->SendMessage(CWMainFrame::WM_SETSPELLINGLANGUAGE, 0, 0), 1);
    EXPECT_EQ(app->GetSpellingLanguage(), 0x0407);
    Finish(*app);
}

// A settings change of "Windows" (or of no named section) renews the printer's measuring context;
// other sections, "windows" among them, do not.
TEST_F(MainFrame, ASettingsChangeOfWindowsRenewsThePrintersMeasuringContext)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    // The section name is compared with regard to case, which is why the third entry expects no
    // renewal.
    const struct {
        const char16_t* section;
        int renewals;
    } cases[] = {{u"Windows", 1}, {nullptr, 1}, {u"windows", 0}, {u"intl", 0}};
    for (const auto& c : cases) {
        // The counter is static and only the difference counts, so renewals at start or in earlier
        // cases do not matter.
        const int before = CWMainFrame::s_printerRenewalsForTesting;
        frame->SendMessage(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(c.section));
        EXPECT_EQ(CWMainFrame::s_printerRenewalsForTesting - before, c.renewals) << (c.section ? "named" : "none");
    }
    // After the renewals there must still be a context to measure with.
    EXPECT_NE(CTextBody::GetMeasureDC(FALSE), nullptr);
    Finish(*app);
}

} // namespace
