// The options sheet over a workbook window being edited: the AutoCorrect page starts on the
// editor's selection, or its whole text when nothing is selected.
#include "apps/qvcalc/frame/OptionsSheet.h"

#include "apps/qvcalc/views/Edit.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Puts an editor into a known selection and reads which text a newly loaded options sheet offers
// for AutoCorrect. The fixture builds on the view fixture and adds an application whose main
// window is the test's frame. Each check makes its own sheet, since the text is taken when the
// settings are loaded into the pages.
class OptionsSheetEditor : public viewtest::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        ::SetFocus(hwnd());
        TestPumpMessages();
        app = std::make_unique<CWinApp>(u"calcoptions-test");
        app->m_pMainWnd = &frame;
    }
    void TearDown() override
    {
        // The frame belongs to the base fixture, so the application lets go of it before it is
        // destroyed.
        app->m_pMainWnd = nullptr;
        app.reset();
        ViewTest::TearDown();
    }
    std::u16string StartEntry()
    {
        CSOptionsPropertySheet sheet(nullptr);
        sheet.LoadSettingsIntoPages();
        return sheet.autoCorrect.GetCurrentItem().GetStrWith().GetString();
    }
    std::unique_ptr<CWinApp> app;
};

TEST_F(OptionsSheetEditor, TheAutoCorrectEntryStartsOnTheEditorsSelection)
{
    EXPECT_EQ(StartEntry(), u"") << "no editor";
    TestInputText(u"x");
    // The typed character opens the editor only once the messages have been pumped.
    TestPumpMessages();
    CSEdit* editor = frame.GetActiveEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetEditText(u"hello world");
    const struct {
        // The range 11 to 6 is a selection made backwards and still gives "world"; 3 to 3 is a
        // bare caret and gives the whole text.
        int start, end;
        const char16_t* entry;
    } cases[] = {{0, 5, u"hello"}, {11, 6, u"world"}, {3, 3, u"hello world"}};
    for (const auto& c : cases) {
        editor->SetSel(c.start, c.end);
        EXPECT_EQ(StartEntry(), c.entry) << c.start << "-" << c.end;
    }
    ::SendMessageW(editor->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
}

} // namespace
