// A list change shows at once: the active view's rulers take the caret paragraph's new indents
// after lists are applied, promoted, demoted or removed, without a view command's help.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/view/RulerBar.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/user/TestInput.h"

#include <array>
#include <functional>

namespace {

// Starts the application with a real window, puts the caret in the first of two paragraphs and
// compares the ruler's left indent marker with the paragraph's own left indent around each list
// change. SetUp ends with one UpdateRulers call, so the first comparison starts from a current
// ruler. After that the test reads the marker before it refreshes anything itself.
class ListDisplay : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CWView::ResetLastZoomForTesting();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        view->GetParentFrame()->MoveWindow(0, 0, 1000, 700);
        view->SetFocus();
        TestPumpMessages();
        ruler = view->GetHRuler();
        ASSERT_NE(ruler, nullptr);
        body->InsertText(0, u"one\rtwo", nullptr, TRUE);
        body->SetCaret(1);
        view->UpdateRulers();
    }
    void TearDown() override
    {
        TestInputResetForTesting();
        // SetUp can stop at a failed assertion, so there may be no application to finish.
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    int IndentX() const { return ruler->Marker(CWHRulerBar::LeftIndent).left; }

    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    CWHRulerBar* ruler = nullptr;
};

} // namespace

TEST_F(ListDisplay, TheRulerShowsEachListChangeAtOnce)
{
    std::array<INT, 9> values;
    values.fill(-1);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other: demoting needs the label the first step made. Each lambda
    // reads caretPos when it runs, after earlier steps may have moved the caret.
    const Step steps[] = {
        {"a list applied", [&] { body->ApplyListStyle(0, 1, values, TRUE, FALSE); }},
        {"demoted", [&] { body->DemoteParagraphs(body->caretPos, body->caretPos); }},
        {"promoted", [&] { body->PromoteParagraphs(body->caretPos, body->caretPos); }},
        {"the list removed", [&] { body->RemoveListFormatting(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int before = IndentX();
        const int indent = body->GetParaStyle(0).m_nLeftIndent.value;
        s.change();
        ASSERT_NE(body->GetParaStyle(0).m_nLeftIndent.value, indent) << "the change moves the indent";
        // Read before the explicit UpdateRulers below; otherwise that call would hide a ruler the
        // change itself had left stale.
        const int shown = IndentX();
        EXPECT_NE(shown, before);
        view->UpdateRulers();
        EXPECT_EQ(IndentX(), shown) << "the ruler already showed the paragraph as it is";
    }
}
