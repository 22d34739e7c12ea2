// The view's screen-colour galleries and the page background: previews that go back, a colour
// or picture behind the pages on the screen, on paper and in the native file; and a page
// effect copied alone, offered as its own record and as a picture, pasted back from the record.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvcore/ribbon/GalleryItems.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Utf.h"
#include "platform/win/WinBase.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/internal/ControlCmdUI.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr UINT CmdUndo = 57643;

std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string ClipboardBytes(UINT format)
{
    std::string bytes;
    if (!OpenClipboard(nullptr))
        return bytes;
    if (HANDLE h = GetClipboardData(format)) {
        bytes.assign(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return bytes;
}

void OfferOnClipboard(UINT format, const std::string& bytes)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    SetClipboardData(format, h);
    CloseClipboard();
}

COLORREF PixelOf(const std::string& png, int x, int y)
{
    HBITMAP bitmap = GdiLoadBitmapPng(png.c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return c;
}

class PageBackground : public qvwtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CWView::ResetLastZoomForTesting();
        TestInputResetForTesting();
        saved = CWOptions::Get().m_colours;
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
        // The ribbon's own swatches.
        items = CXTPControlGalleryItems::CreateItems(&bars, 38979);
        CGalleryItemColor::AddStandardColors(items);
        gallery.SetItems(items);
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        CWOptions::Get().m_colours = saved;
        if (app)
            Finish(*app);
        // The whole-page zoom of a test is not the next test's starting zoom.
        CWView::ResetLastZoomForTesting();
        AppFixture::TearDown();
    }
    void Command(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    int Checked(UINT id)
    {
        class CheckUI : public CCmdUI {
        public:
            explicit CheckUI(UINT i) { m_nID = i; }
            void SetCheck(int c) override { checked = c; }
            int checked = -1;
        } ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.checked;
    }
    // The gallery's swatch of colour chosen, as the toolkit reports it; the handler's result.
    LRESULT Choose(UINT id, COLORREF colour)
    {
        int index = -1;
        for (int i = 0; i < gallery.GetItemCount(); ++i)
            if (CWView::GalleryItemColour(gallery.GetItem(i)) == colour)
                index = i;
        gallery.SetSelectedItem(index);
        NMXTPCONTROL nm{};
        nm.hdr.idFrom = id;
        nm.hdr.code = CBN_XTP_EXECUTE;
        nm.pControl = &gallery;
        LRESULT result = -1;
        AFX_NOTIFY notify{&result, &nm.hdr};
        view->OnCmdMsg(id, int(MAKELONG(100, WM_NOTIFY)), &notify, nullptr);
        return result;
    }
    // A hover report: the swatch's colour, or -1 when the pointer left.
    void Hover(UINT id, INT32 value)
    {
        LRESULT result = 0;
        AFX_NOTIFY notify{&result, reinterpret_cast<NMHDR*>(&value)};
        view->OnCmdMsg(id, int(MAKELONG(1224, WM_NOTIFY)), &notify, nullptr);
    }
    // A 40 x 20 picture, red on its left half and blue on its right.
    std::string MakePicture()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 40;
        info.bmiHeader.biHeight = 20;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
        const RECT left{0, 0, 20, 20}, right{20, 0, 40, 20};
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
        SelectObject(dc, old);
        DeleteDC(dc);
        const std::string path = m_config.file("picture.png");
        EXPECT_TRUE(GdiSaveBitmapPng(bitmap, path.c_str()));
        DeleteObject(bitmap);
        return path;
    }
    void UsePicture(const std::string& path, int placement)
    {
        CPageBackground& bg = view->m_pageBackground;
        bg.SetDefaultState();
        bg.m_nPicture = 1;
        bg.m_strPath = CString(qvwin::FromUtf8(path).c_str());
        bg.m_nPlacement = placement;
        GetBackgroundImage(bg);
        ASSERT_EQ(bg.Width(), 40);
        view->Invalidate(TRUE);
        TestPumpMessages();
    }
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    std::array<COLORREF, 10> saved{};
    CXTPCommandBars bars;
    CXTPControlGalleryItems* items = nullptr;
    CXTPControlGallery gallery;
};

} // namespace

TEST_F(PageBackground, ColourGalleriesPreviewThenChooseAndCheckTheirSwatch)
{
    auto& colours = CWOptions::Get().m_colours;
    // Hovering previews the option only; leaving the gallery brings the view's value back.
    struct Case {
        UINT gallery;
        size_t option;
    } cases[] = {{38973, 0}, {38975, 1}, {38977, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gallery);
        const COLORREF before = view->m_aViewColors[c.option];
        Hover(c.gallery, INT32(RGB(255, 255, 153)));
        EXPECT_EQ(colours[c.option], RGB(255, 255, 153));
        EXPECT_EQ(view->m_aViewColors[c.option], before);
        Hover(c.gallery, -1);
        EXPECT_EQ(colours[c.option], before);
        // Choosing sets both, and the gallery checks that swatch.
        EXPECT_EQ(Choose(c.gallery, RGB(51, 153, 102)), 1);
        EXPECT_EQ(colours[c.option], RGB(51, 153, 102));
        EXPECT_EQ(view->m_aViewColors[c.option], RGB(51, 153, 102));
        qvtool::ControlCmdUI ui;
        ui.m_nID = c.gallery;
        ui.m_pControl = &gallery;
        view->OnCmdMsg(c.gallery, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        EXPECT_EQ(gallery.GetCheckedItem(), int(RGB(51, 153, 102)));
    }
    // No swatch chosen: result 0, nothing changes.
    EXPECT_EQ(Choose(38975, 0x123456), 0);
    EXPECT_EQ(colours[1], RGB(51, 153, 102));
    // The text colour gallery takes the swatch's own colour too.
    body->InsertText(0, u"word", nullptr, FALSE);
    body->SetSelection(0, 4);
    EXPECT_EQ(Choose(38986, RGB(0, 128, 0)), 1);
    EXPECT_EQ(body->GetFontStyleAt(2).m_crColor, RGB(0, 128, 0));
}

TEST_F(PageBackground, AColourBackgroundIsTheScreensPageColourIsSavedAndIsPrinted)
{
    auto& colours = CWOptions::Get().m_colours;
    EXPECT_EQ(Choose(38979, RGB(255, 204, 153)), 1);
    EXPECT_TRUE(view->m_pageBackground.IsColorBackgroundSet());
    EXPECT_EQ(view->m_pageBackground.m_nColorKind, 1);
    EXPECT_EQ(view->m_pageBackground.m_color, RGB(255, 204, 153));
    EXPECT_EQ(colours[0], RGB(255, 204, 153));
    EXPECT_EQ(Checked(38978), FALSE);
    // The colour dialog starts at the background's colour and gives the second kind.
    HeadlessScriptSetForTesting({{u"Color", IDOK, {{1, u"0x0099CCFF"}}}});
    Command(38980);
    EXPECT_EQ(view->m_pageBackground.m_nColorKind, 2);
    EXPECT_EQ(view->m_pageBackground.m_color, COLORREF(0x99CCFF));
    EXPECT_EQ(view->m_crPageColor, COLORREF(0x99CCFF));
    EXPECT_TRUE(doc->IsModified());

    // Kept in the file: a document opened without a view holds it, and prints it.
    body->InsertText(0, u"Coloured paper", nullptr, FALSE);
    doc->LayoutAllBodies();
    const std::string path = m_config.file("coloured.qzw");
    ASSERT_TRUE(doc->OnSaveDocument(CString(qvwin::FromUtf8(path).c_str())));
    auto* copy = new CWDocument;
    ASSERT_TRUE(copy->OnOpenDocument(CString(qvwin::FromUtf8(path).c_str())));
    EXPECT_EQ(copy->GetPageBackground().m_nColorKind, 2);
    EXPECT_EQ(copy->GetPageBackground().m_color, COLORREF(0x99CCFF));
    if (access("/usr/bin/pdftoppm", X_OK) == 0) {
        const std::string pdf = m_config.file("coloured.pdf"), png = m_config.file("coloured");
        ASSERT_TRUE(copy->SavePdf(CString(qvwin::FromUtf8(pdf).c_str())));
        Output("/usr/bin/pdftoppm -r 20 -png -singlefile '" + pdf + "' '" + png + "'");
        // A corner of the paper, outside every margin.
        EXPECT_EQ(PixelOf(png + ".png", 3, 3), COLORREF(0x99CCFF));
    }
    copy->OnCloseDocument();

    // None: white, checked.
    Command(38978);
    EXPECT_EQ(view->m_pageBackground.m_color, COLORREF(0xFFFFFF));
    EXPECT_EQ(Checked(38978), TRUE);
    EXPECT_EQ(colours[0], COLORREF(0xFFFFFF));
}

TEST_F(PageBackground, APictureIsCentredTiledOrStretchedOverThePageAndStopsThePreview)
{
    const std::string picture = MakePicture();
    const std::string png = m_config.file("screen.png");
    view->SendMessage(WM_COMMAND, 38836, 0); // whole page: the top of the page is in sight
    TestPumpMessages();
    struct Case {
        int placement;
        bool cornerRed, rightBlue;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        UsePicture(picture, c.placement);
        const RECT shown = view->GetPageDeviceRect(0);
        ASSERT_TRUE(UserSaveWindowPng(view->m_hWnd, png.c_str()));
        // Halfway down, where the page is not greyed as header or footer.
        const int middle = (shown.top + shown.bottom) / 2;
        const COLORREF corner = PixelOf(png, shown.left + 2, middle);
        EXPECT_EQ(corner == RGB(255, 0, 0), c.cornerRed) << std::hex << corner;
        // Stretched, the right half of the page is the picture's blue half.
        const COLORREF right = PixelOf(png, shown.right - 20, middle);
        EXPECT_EQ(right == RGB(0, 0, 255), c.rightBlue) << std::hex << right;
    }
    // A picture covers the page: the page-colour preview leaves the option alone.
    const COLORREF before = CWOptions::Get().m_colours[0];
    Hover(38973, INT32(RGB(255, 255, 153)));
    EXPECT_EQ(CWOptions::Get().m_colours[0], before);
    // Choosing a colour drops the picture.
    EXPECT_EQ(Choose(38979, RGB(204, 255, 204)), 1);
    EXPECT_TRUE(view->m_pageBackground.IsEmpty());
    EXPECT_EQ(view->m_pageBackground.m_pImage, nullptr);
}

TEST_F(PageBackground, AnEffectCopiedAloneGoesAsItsRecordAndPictureAndPastesBack)
{
    body->InsertText(0, u"a b", nullptr, FALSE);
    auto* effect = new GPageFX(1, body);
    effect->m_fx.SetText(CString(u"Wave"));
    effect->SetSize(300, 150);
    body->InsertField(effect, FALSE);
    doc->LayoutAllBodies();
    const UINT record = RegisterClipboardFormatW(u"Orvanta PageFX");

    // Text around it: no effect formats.
    body->SetSelection(0, 3);
    ASSERT_TRUE(view->CopySelection());
    EXPECT_TRUE(ClipboardBytes(record).empty());
    // The effect alone: its record, and its picture at 96 pixels per inch.
    body->SetSelection(1, 2);
    ASSERT_TRUE(view->CopySelection());
    const std::string bytes = ClipboardBytes(record);
    EXPECT_FALSE(bytes.empty());
    const std::string dib = ClipboardBytes(CF_DIB);
    ASSERT_GE(dib.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib.data(), sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, MulDiv(300, 96, 254));
    EXPECT_EQ(header.biHeight, MulDiv(150, 96, 254));

    // The record alone on the clipboard pastes a new effect at the caret, one undo step.
    OfferOnClipboard(record, bytes);
    body->ClearSelection();
    body->SetCaret(body->GetTextLength() - 3);
    const int fields = body->fields.GetCount();
    ASSERT_TRUE(view->PasteFromClipboard());
    ASSERT_EQ(body->fields.GetCount(), fields + 1);
    auto* pasted = dynamic_cast<GPageFX*>(body->fields[fields]);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(std::u16string(pasted->GetText(0)), u"Wave");
    Command(CmdUndo);
    EXPECT_EQ(body->fields.GetCount(), fields);

    // A record that does not read changes nothing.
    OfferOnClipboard(record, std::string("\x01\x02", 2));
    const std::u16string text = body->GetText();
    EXPECT_FALSE(view->PasteFromClipboard());
    EXPECT_EQ(body->GetText(), text);
    EXPECT_EQ(body->fields.GetCount(), fields);
}
