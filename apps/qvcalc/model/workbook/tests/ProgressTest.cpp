#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"

#include <memory>

using booktest::BookTest;

namespace {

// The main window: its frame data writes down what reaches the status bar.
class RecordingFrame : public CFrameWnd, public CSFrameData {
public:
    CFrameWnd* GetFrameWnd() override { return this; }
    std::vector<std::string> calls;

protected:
    void ShowProgress(std::u16string_view text) override { calls.push_back("begin " + booktest::U8(text)); }
    void ShowProgressRange(int total) override { calls.push_back("range " + std::to_string(total)); }
    void ShowProgressPos(int value) override { calls.push_back("pos " + std::to_string(value)); }
    void CloseProgress() override { calls.push_back("end"); }
};

using Calls = std::vector<std::string>;

class Progress : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        if (!AfxGetApp())
            m_app = std::make_unique<CWinApp>(u"calcprogress-test");
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
        m_previousMain = AfxGetApp()->m_pMainWnd;
        AfxGetApp()->m_pMainWnd = &frame;
    }
    void TearDown() override
    {
        AfxGetApp()->m_pMainWnd = m_previousMain;
        frame.DestroyWindow();
        m_app.reset();
        BookTest::TearDown();
    }
    // A native file of three sheets, a number in A1 of each.
    std::string ThreeSheetFile(const std::string& name)
    {
        CSAppSettings::Get().worksheetCount = 3;
        const std::string path = TempPath(name);
        CSWorkbook* wb = NewBook();
        for (int i = 0; i < 3; ++i)
            Enter(*wb->GetSheet(i), 0, 0, u"1");
        EXPECT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        Close(wb);
        CSAppSettings::Get().worksheetCount = 2;
        return path;
    }
    RecordingFrame frame;

private:
    std::unique_ptr<CWinApp> m_app;
    CWnd* m_previousMain = nullptr;
};

} // namespace

TEST_F(Progress, NestedOperationsShowOneDisplayAndNothingWhileSwitchedOff)
{
    frame.BeginProgress(u"Outer");
    frame.SetProgressRange(50);
    frame.BeginProgress(u"Inner");
    frame.SetProgressRange(7);
    frame.SetProgressPos(40); // only the outermost level moves the display
    frame.EndProgress();
    frame.SetProgressPos(10);
    frame.EndProgress();
    frame.EndProgress(); // one end too many ends nothing
    EXPECT_EQ(frame.calls, (Calls{"begin Outer", "range 50", "pos 10", "end"}));
    EXPECT_EQ(frame.GetProgressDepth(), 0);

    // Switched off twice, on once: still off. A begin then does not count, so its end cannot
    // close a display begun before.
    frame.calls.clear();
    frame.BeginProgress(u"Before");
    frame.EnableProgress(FALSE);
    frame.EnableProgress(FALSE);
    frame.EnableProgress(TRUE);
    frame.BeginProgress(u"Hidden");
    frame.SetProgressPos(5);
    frame.EndProgress();
    EXPECT_FALSE(frame.IsProgressEnabled());
    frame.EnableProgress(TRUE);
    EXPECT_EQ(frame.GetProgressDepth(), 1);
    frame.EndProgress();
    EXPECT_EQ(frame.calls, (Calls{"begin Before", "end"}));
}

TEST_F(Progress, OpeningAndSavingShowEverySheetsSliceUnderTheirTexts)
{
    const std::string path = ThreeSheetFile("progress.qzs");
    frame.calls.clear();
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    // The display starts over the new workbook's two sheets and follows the file's three; sheet
    // 0, read last, lays out its pages in its own slice; the end fills the display whatever its
    // range.
    EXPECT_EQ(frame.calls, (Calls{"begin #10092", "range 200", "range 300", "pos 100", "pos 200", "pos 300", "pos 0",
                                  "pos 2000", "end"}));
    EXPECT_EQ(frame.GetProgressDepth(), 0);

    frame.calls.clear();
    wb->SetPathName(booktest::Path16(path), FALSE);
    wb->SetModifiedFlag(TRUE);
    wb->OnSaveCommand();
    EXPECT_EQ(frame.calls, (Calls{"begin #10093", "range 300", "pos 100", "pos 200", "pos 300", "pos 2000", "end"}));
    EXPECT_FALSE(wb->IsModified());

    // A file that does not open still closes its display.
    frame.calls.clear();
    EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(TempPath("missing.qzs"))));
    ASSERT_FALSE(frame.calls.empty());
    EXPECT_EQ(frame.calls.front(), "begin #10092");
    EXPECT_EQ(frame.calls.back(), "end");
    EXPECT_EQ(frame.GetProgressDepth(), 0);
    Close(wb);
}

TEST_F(Progress, ASheetsOperationHasItsOwnDisplayExceptInsideTheWorkbooksOne)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    CSDoc& second = *wb->GetSheet(1);
    for (int row = 0; row < 4; ++row)
        Enter(second, 0, row, u"1");
    frame.calls.clear();
    second.ClearRange({0, 0, 0, 3}, CSCLEAR_ALL);
    ASSERT_GE(frame.calls.size(), 4u);
    EXPECT_EQ(frame.calls[0], "begin #10094");
    EXPECT_EQ(frame.calls[1], "range 100");
    EXPECT_EQ(frame.calls[frame.calls.size() - 2], "pos 100");
    EXPECT_EQ(frame.calls.back(), "end");

    // Inside a bulk operation the sheet's steps move within its slice (100 to 200) of the
    // workbook's display, which neither a sheet's begin nor its end touches.
    for (int row = 0; row < 4; ++row)
        Enter(second, 0, row, u"1");
    wb->SetBulkOperationForTesting(TRUE);
    wb->BeginProgress(CSSTR_SAVING);
    frame.calls.clear();
    second.ClearRange({0, 0, 0, 3}, CSCLEAR_ALL);
    ASSERT_FALSE(frame.calls.empty());
    for (const std::string& call : frame.calls) {
        ASSERT_EQ(call.rfind("pos ", 0), 0u) << call;
        const int pos = std::stoi(call.substr(4));
        EXPECT_GE(pos, 100);
        EXPECT_LE(pos, 200);
    }
    EXPECT_EQ(frame.GetProgressDepth(), 1);
    wb->EndProgress();
    wb->SetBulkOperationForTesting(FALSE);
    EXPECT_EQ(frame.GetProgressDepth(), 0);
    Close(wb);
}

TEST_F(Progress, ATemplateIsReadWithoutMovingTheDisplay)
{
    const std::string templ = ThreeSheetFile("progress.qxt");
    frame.calls.clear();
    frame.BeginProgress(u"Outer");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->NewFromTemplate(booktest::Path16(templ)));
    EXPECT_EQ(wb->GetSheetCount(), 3);
    EXPECT_TRUE(frame.IsProgressEnabled());
    frame.EndProgress();
    EXPECT_EQ(frame.calls, (Calls{"begin Outer", "end"}));
    Close(wb);
}

TEST_F(Progress, TheSpellingReCheckShowsItsTextAndTheWorkbooksTitle)
{
    // What the status bar's spelling switch and the dictionary's Add run on each active sheet
    // (the switch itself is tested with the program).
    CSWorkbook* wb = NewBook();
    wb->SetTitle(u"Budget");
    CSDoc& sheet = *wb->GetActiveSheet();
    Enter(sheet, 1, 2, u"word");
    frame.calls.clear();
    sheet.RecheckSpelling();
    ASSERT_FALSE(frame.calls.empty());
    EXPECT_EQ(frame.calls.front(), "begin #10174 Budget");
    EXPECT_EQ(frame.calls.back(), "end");
    EXPECT_EQ(frame.GetProgressDepth(), 0);
    Close(wb);
}

TEST_F(Progress, NewDefaultsShowTheirProgressUnderEachSheetsName)
{
    // What OK on the options sheet runs on every workbook once the defaults changed.
    CSWorkbook* wb = NewBook();
    Enter(*wb->GetSheet(0), 1, 2, u"word");
    Calls expected;
    for (int i = 0; i < wb->GetSheetCount(); ++i)
        expected.push_back("begin #10174 " + booktest::U8(wb->GetSheet(i)->GetSheetName()));
    frame.calls.clear();
    {
        const CSAppSettingsChange change;
        CSAppSettings::Get().fontSize = 15;
        wb->ApplyOptions();
    }
    Calls begun;
    for (const std::string& call : frame.calls)
        if (call.rfind("begin ", 0) == 0)
            begun.push_back(call);
    EXPECT_EQ(begun, expected);
    EXPECT_EQ(frame.GetProgressDepth(), 0);
    // Applied again, nothing differs: no progress.
    frame.calls.clear();
    wb->ApplyOptions();
    EXPECT_TRUE(frame.calls.empty());
    CSAppSettings::Get() = CSAppSettings();
    Close(wb);
}
