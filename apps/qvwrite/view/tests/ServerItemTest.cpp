// The server item: what a container embeds of a document (extent and picture) and what goes
// with a copy of its selection.
#include "apps/qvwrite/view/ServerItem.h"

#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WOleDataSource.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ServerItem : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        view->SetFocus();
        TestPumpMessages();
    }
    void TearDown() override
    {
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }

    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

// Whether the source offers the format now (cached) or on request (delayed) alike.
bool Offers(COleDataSource& source, UINT format)
{
    IDataObject* data = source.GetDataObject();
    FORMATETC fe{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTORAGE};
    const bool offered = data->QueryGetData(&fe) == S_OK;
    data->Release();
    return offered;
}

std::u16string UnicodeTextOf(COleDataSource& source)
{
    IDataObject* data = source.GetDataObject();
    FORMATETC fe{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    std::u16string text;
    if (data->GetData(&fe, &medium) == S_OK) {
        if (auto* p = static_cast<const char16_t*>(::GlobalLock(medium.hGlobal))) {
            text = p;
            ::GlobalUnlock(medium.hGlobal);
        }
        ::ReleaseStgMedium(&medium);
    }
    data->Release();
    return text;
}

} // namespace

TEST_F(ServerItem, TheDocumentsEmbeddedItemIsOneOfItsOwn)
{
    auto* item = dynamic_cast<CWServerItem*>(doc->GetEmbeddedItem());
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsPlain());
    EXPECT_EQ(item->GetWDocument(), doc);
}

TEST_F(ServerItem, TheExtentIsTheTextsWidthAndTwoThirdsOfIt)
{
    ASSERT_NE(body->firstFrame, nullptr);
    body->firstFrame->width = 1500;
    CWServerItem item(doc, FALSE);
    CSize size;
    ASSERT_TRUE(item.OnGetExtent(DVASPECT_CONTENT, size));
    EXPECT_EQ(size.cx, 15000);
    EXPECT_EQ(size.cy, 10000);
    // A width that does not divide: the height is cut, not rounded.
    body->firstFrame->width = 1001;
    ASSERT_TRUE(item.OnGetExtent(DVASPECT_CONTENT, size));
    EXPECT_EQ(size.cx, 10010);
    EXPECT_EQ(size.cy, 6670);
}

TEST_F(ServerItem, WithoutAViewThereIsNeitherExtentNorPicture)
{
    CWDocument alone;
    CWServerItem item(&alone, FALSE);
    CSize size(7, 7);
    EXPECT_FALSE(item.OnGetExtent(DVASPECT_CONTENT, size));
    EXPECT_EQ(size.cx, 7);
    CDC dc;
    dc.Attach(::CreateCompatibleDC(nullptr));
    EXPECT_FALSE(item.OnDraw(&dc, size));
    ::DeleteDC(dc.Detach());
}

TEST_F(ServerItem, ThePictureIsTheTextAndTheViewKeepsItsZoom)
{
    TestInputText(u"Embedded words");
    TestPumpMessages();
    // Selected, but the picture shows no selection: its words stay dark on white.
    body->SetSelection(0, body->GetTextLength() - 3);
    view->SetZoom(4, 75);
    CWServerItem item(doc, FALSE);
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 1400, 900);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    RECT all{0, 0, 1400, 900};
    ::FillRect(mem, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    CDC dc;
    dc.Attach(mem);
    CSize size;
    EXPECT_FALSE(CWServerItem::IsDrawingForContainer());
    ASSERT_TRUE(item.OnDraw(&dc, size));
    EXPECT_FALSE(CWServerItem::IsDrawingForContainer());
    dc.Detach();
    // The words are dark on the white paper.
    int dark = 0;
    for (int y = 0; y < 900; y += 2)
        for (int x = 0; x < 1400; x += 2)
            dark += GetRValue(::GetPixel(mem, x, y)) < 100;
    EXPECT_GT(dark, 20);
    // No workspace colour around the page and no selection over the words: all else is light.
    int light = 0, samples = 0;
    for (int y = 0; y < 900; y += 3)
        for (int x = 0; x < 1400; x += 3, ++samples) {
            const COLORREF c = ::GetPixel(mem, x, y);
            light += GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240;
        }
    EXPECT_GT(light, samples * 98 / 100);
    // Formatting marks are the screen's: the picture is the same with them on.
    CWView::s_bShowMarks = TRUE;
    ::FillRect(mem, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    dc.Attach(mem);
    ASSERT_TRUE(item.OnDraw(&dc, size));
    dc.Detach();
    CWView::s_bShowMarks = FALSE;
    int marked = 0;
    for (int y = 0; y < 900; y += 2)
        for (int x = 0; x < 1400; x += 2)
            marked += GetRValue(::GetPixel(mem, x, y)) < 100;
    EXPECT_EQ(marked, dark);
    ::SelectObject(mem, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(mem);
    EXPECT_EQ(view->GetZoomMode(), 4);
    EXPECT_EQ(view->GetZoomPercent(), 75);
}

TEST_F(ServerItem, ACopyOffersTextAtOnceAndTheRichFormatsOnRequestADragTextAlone)
{
    TestInputText(u"one\rtwo");
    TestPumpMessages();
    body->SetSelection(0, body->GetTextLength() - 3);
    const UINT rtf = ::RegisterClipboardFormatW(u"Rich Text Format");
    const UINT native = ::RegisterClipboardFormatW(u"Orvanta Write 2004");
    const UINT embed = ::RegisterClipboardFormatW(u"Embed Source");
    struct Case {
        BOOL plain;
        bool rich;
    };
    for (const Case c : {Case{FALSE, true}, Case{TRUE, false}}) {
        CWServerItem item(doc, c.plain);
        COleDataSource* source = item.OnGetClipboardData(FALSE, nullptr, nullptr);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(UnicodeTextOf(*source), u"one\r\ntwo") << c.plain;
        EXPECT_TRUE(Offers(*source, CF_TEXT)) << c.plain;
        EXPECT_EQ(Offers(*source, rtf), c.rich) << c.plain;
        EXPECT_EQ(Offers(*source, native), c.rich) << c.plain;
        EXPECT_EQ(Offers(*source, embed), c.rich) << c.plain;
        // The rich formats wait in the source's own copy until asked for.
        auto* own = dynamic_cast<CWOleDataSource*>(source);
        EXPECT_EQ(own != nullptr, c.rich) << c.plain;
        if (own) {
            EXPECT_EQ(own->RenderCountForTesting(), 0);
        }
        source->InternalRelease();
    }
    // The view's copy puts such a source on the clipboard.
    ASSERT_TRUE(view->CopySelection());
    auto* copied = dynamic_cast<CWOleDataSource*>(COleDataSource::GetClipboardOwner());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->RenderCountForTesting(), 0);
    EXPECT_EQ(copied->GetClipboardDocument()->GetMainBody()->GetTextRange(0, 7), u"one\rtwo");
}

TEST_F(ServerItem, ACopyGoesThroughANewClipboardDocumentWithItsEmbedding)
{
    TestInputText(u"alpha beta");
    TestPumpMessages();
    auto* wapp = static_cast<CWApp*>(app.get());
    body->SetSelection(0, 5);
    ASSERT_TRUE(view->CopySelection());
    CWDocument* first = wapp->GetClipboardDocument();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, doc);
    CTextBody* held = first->GetMainBody();
    EXPECT_EQ(held->GetTextRange(0, held->GetTextLength() - 3), u"alpha");
    // The whole of it is selected, so its server item offers all of it.
    EXPECT_EQ(held->selStart, 0);
    EXPECT_EQ(held->selEnd, 5);
    // Besides text and the rich formats, the clipboard holds the embedding and its descriptor.
    for (const char16_t* name : {u"Embed Source", u"Object Descriptor", u"Orvanta Write 2004", u"Rich Text Format"})
        EXPECT_TRUE(::IsClipboardFormatAvailable(::RegisterClipboardFormatW(name))) << qvwin::ToUtf8(name);
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_UNICODETEXT));
    // The next copy replaces the document; the clipboard has what that copy took.
    body->SetSelection(6, 10);
    ASSERT_TRUE(view->CopySelection());
    CWDocument* second = wapp->GetClipboardDocument();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetMainBody()->GetTextRange(0, 4), u"beta");
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(h))), u"beta");
    GlobalUnlock(h);
    CloseClipboard();
    // Nothing selected: nothing is copied and the document stays.
    body->SetSelection(3, 3);
    EXPECT_FALSE(view->CopySelection());
    EXPECT_EQ(wapp->GetClipboardDocument(), second);
}
