// The go-to operations: pages by number and by step, and the number field's text.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/GotoOps.h"

#include "platform/user/TestInput.h"

namespace {

TEST(ViewGotoNumber, TextsOfTheNumberField)
{
    struct Case {
        const char16_t* text;
        bool ok, relative;
        int n;
    } const cases[] = {
        {u"5", true, false, 5},   {u"  12", true, false, 12}, {u"+3", true, true, 3}, {u"-1", true, true, -1},
        {u"0", false, false, 0},  {u"+0", false, true, 0},    {u"", false, false, 0}, {u"x1", false, false, 0},
        {u"+", false, true, 0},   {u"99999999999", false, false, 0},
    };
    for (const Case& c : cases) {
        bool relative = false;
        int n = 0;
        EXPECT_EQ(ParseGotoNumber(c.text, relative, n), c.ok);
        if (c.ok) {
            EXPECT_EQ(relative, c.relative);
            EXPECT_EQ(n, c.n);
        }
    }
}

class ViewGoto : public qvwtest::AppFixture {};

TEST_F(ViewGoto, PagesByNumberAndByStep)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    CTextBody* body = view->GetWDocument()->GetMainBody();
    body->InsertText(0, u"one\ftwo\fthree\ffour\ffive", nullptr, TRUE);
    view->GetWDocument()->LayoutAllBodies();
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_EQ(view->GetPageCount(), 5);
    auto page = [&] { return body->FindFrameIndexAt(body->caretPos); };
    GoToPage(true, 999, body, view);
    EXPECT_EQ(page(), 4);
    EXPECT_EQ(body->GetTextRange(body->caretPos, body->caretPos + 4), u"five");
    GoToPage(false, -1, body, view);
    EXPECT_EQ(page(), 3);
    GoToPage(true, 1, body, view);
    GoToPage(false, -1, body, view);
    EXPECT_EQ(page(), 0);
    GoToPage(false, 0, body, view);
    EXPECT_EQ(body->caretPos, 0);
    Finish(*app);
}

} // namespace
