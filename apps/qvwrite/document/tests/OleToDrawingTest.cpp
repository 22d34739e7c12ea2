// An embedded object of the text becomes a drawing object in line at its place.
#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/docx/tests/OleTestObject.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

namespace {

class OleToDrawing : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        CWView* view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        cookie = oletest::RegisterTestClass();
    }
    void TearDown() override
    {
        CoRevokeClassObject(cookie);
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    DWORD cookie = 0;
    std::unique_ptr<CWApp> app;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(OleToDrawing, TheObjectsCopyStandsInLineAtItsPlace)
{
    body->InsertText(0, u"ab", nullptr, FALSE);
    auto* object = new GOle(1, doc->CreateItem(doc->CreateOleItem()), body);
    object->m_nWidth = 200;
    object->m_nHeight = 100;
    body->InsertField(object, FALSE);
    doc->LayoutAllBodies();
    // Without an object in its item there is nothing to copy.
    EXPECT_FALSE(object->ConvertToDrawingObject(body));
    EXPECT_EQ(body->GetFieldAt(1), object);
    ASSERT_TRUE(object->GetItem()->CreateNewItem(oletest::kClass));

    ASSERT_TRUE(object->ConvertToDrawingObject(body));
    GField* placed = body->GetFieldAt(1);
    ASSERT_TRUE(placed && placed->m_nKind == GField::Anchor);
    auto* anchor = static_cast<GFieldAnchor*>(placed);
    EXPECT_EQ(anchor->impl->state, GFieldAnchor::InText);
    ASSERT_NE(anchor->impl->holder, nullptr);
    EXPECT_EQ(anchor->impl->holder->mode, CWPlaceHolder::InLine);
    EXPECT_TRUE(anchor->impl->object());
    // The text's own object stays for the caller to remove, after the anchor.
    EXPECT_EQ(body->GetFieldAt(2), object);
}
