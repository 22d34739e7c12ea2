#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/automation/ASelection.h"
#include "apps/qvwrite/automation/tests/DispatchCaller.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"
#include "apps/qvwrite/text/GrowTable.h"

#include "platform/gdi/Gdi.h"

namespace {

// Lines drawn into a white bitmap at 96 dpi, the line's origin at the bitmap's top left.
class DrawLines : public qvwtest::LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(GetDC(nullptr), 400, 60);
        old = SelectObject(dc, bitmap);
    }
    void TearDown() override
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        LayoutTest::TearDown();
    }
    void Paint()
    {
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        RECT all{0, 0, 400, 60};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetMapMode(dc, MM_LOMETRIC);
        body->DrawLines(1, 0, dc, nullptr, 0, 0);
        SetMapMode(dc, MM_TEXT);
    }
    // The right end of the ink in the row through the letters, in 0.1 mm.
    int InkRight() const
    {
        int right = -1;
        for (int x = 0; x < 400; ++x)
            if (GetPixel(dc, x, 20) != RGB(255, 255, 255))
                right = x;
        return right < 0 ? -1 : (right + 1) * 254 / 96;
    }
    // The sum of the first segment's kept advances over the line's characters (0.01 mm).
    long long KeptAdvances() const
    {
        const LineSegment& s = (*body->lines[0].segments)[0];
        long long sum = 0;
        for (int i = 0; s.advances && i < body->lines[1].start - s.end; ++i)
            sum += s.advances[i];
        return s.advances ? sum : -1;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

} // namespace

// Text put into or taken from a painted line through the object model, which breaks no line,
// is measured again for the next paint: the line draws the new text's whole width.
TEST_F(DrawLines, APaintAfterAnEditThroughTheObjectModelDrawsTheNewTextsWidth)
{
    struct Case {
        const char16_t* call;
        LONG pos;
        VARIANT (*argument)();
        const char16_t* now;
        int ink;
        long long advances;
    } const cases[] = {
        {u"Insert", 0, [] { return qvwtest::Str(u"run "); }, u"run text", 370, 3750},
        {u"Insert", 2, [] { return qvwtest::Str(u"x"); }, u"texxt", 245, 2500},
        {u"Delete", 0, [] { return qvwtest::I4(2); }, u"xt", 95, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        body->Reset();
        Put(u"text");
        body->ReformatAll();
        Paint();
        // Boxed letters of 50 leave 5 on each side: the last ends 5 before the text's end.
        EXPECT_NEAR(InkRight(), 195, 3);
        ASSERT_EQ(KeptAdvances(), 2000);
        IDispatch* text = CAText::Create(body);
        ASSERT_NE(text, nullptr);
        qvwtest::Caller call(text);
        call.Call(call.Id(c.call), DISPATCH_METHOD, {qvwtest::I4(c.pos), c.argument()}, nullptr);
        text->Release();
        ASSERT_EQ(body->GetText().substr(0, std::char_traits<char16_t>::length(c.now) + 1),
                  std::u16string(c.now) + u"\r");
        // The edit forgot the widths it made wrong; the paint measures and keeps them.
        ASSERT_EQ(KeptAdvances(), -1);
        Paint();
        EXPECT_NEAR(InkRight(), c.ink, 3);
        EXPECT_EQ(KeptAdvances(), c.advances);
    }
}

// A font applied to one paragraph's letters forgets the measured widths of its own lines only:
// a long document's import applies a font run by run, and each dropped every line's widths.
TEST_F(DrawLines, AFontAppliedToOneLineForgetsTheWidthsOfThatLineOnly)
{
    Put(u"one\rtwo\rsix");
    body->ReformatAll();
    ASSERT_EQ(body->lines.GetCount(), 4);
    auto kept = [&](int line) {
        const LineSegment& s = (*body->lines[line].segments)[0];
        return s.advances != nullptr;
    };
    SetMapMode(dc, MM_LOMETRIC);
    body->DrawLines(3, 0, dc, nullptr, 0, 0);
    SetMapMode(dc, MM_TEXT);
    for (int line = 0; line < 3; ++line)
        ASSERT_TRUE(kept(line)) << line;
    GFontStyle big;
    big.SetFaceName(u"");
    big.m_nSize = 200;
    body->ApplyFontStyle(4, 7, big);
    ASSERT_EQ(body->GetFontStyleAt(5).m_nSize, 200);
    EXPECT_TRUE(kept(0));
    EXPECT_FALSE(kept(1)) << "the changed line is measured again";
    EXPECT_TRUE(kept(2));
}
