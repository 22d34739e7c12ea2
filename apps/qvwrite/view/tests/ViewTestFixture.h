// A started application with its first document's view focused, for the view's editing and
// command tests: the test input, the headless dialog answers and the zoom the views share are
// reset around each test.
#pragma once

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/user/TestInput.h"

#include <memory>
#include <string>

namespace qvwtest {

class ViewTestFixture : public AppFixture {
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
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        // The zoom commands leave their zoom for the next views of the process.
        CWView::ResetLastZoomForTesting();
        AppFixture::TearDown();
    }
    // The view focused, its messages handled (after a set-up of the test's own).
    void FocusView()
    {
        view->SetFocus();
        TestPumpMessages();
    }
    // The main text without the body's closing marks.
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }

    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace qvwtest
