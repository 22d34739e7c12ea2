// The framework's picture commands on the picture selected in the text: which selection reaches
// a picture, what brightness, contrast, levels and save do to it, and the pixel operations on
// damaged or unusual bitmaps.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/tests/PictureTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/PictureRectItem.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/OleDropTarget.h"
#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Path.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Sent as WM_COMMAND by Command(), so the numbers must stay equal to the ones the view handles;
// otherwise a step does nothing and the pixel checks fail.
constexpr UINT CmdSavePicture = 45165, CmdContrastMore = 55248, CmdContrastLess = 55249, CmdAutoLevels = 55250,
               CmdBrightMore = 55251, CmdBrightLess = 55252;

// Column 0 is below the middle grey of 128 and the other above it, so a contrast step moves the
// two pixels in opposite directions. The row is ignored.
COLORREF Greys(int x, int) { return x == 0 ? RGB(100, 100, 100) : RGB(150, 150, 150); }

constexpr UINT CmdEditObject = 38511;
// Global because the message box hook is a plain function and cannot carry test state. A test
// clears it before it starts counting.
std::vector<std::u16string> g_messages;
// Answers IDOK at once, so a message box does not wait for a user. Null text is kept as an empty
// string, since a string cannot be built from a null pointer.
int RecordMessage(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

// Starts the application for each test with the text "a", picture, "b". Position 0 is the "a", 1
// the picture and 2 the "b", and the selections in the tests rely on these numbers.
class ViewPictureCommands : public qvwtest::AppFixture {
protected:
    // The class object is registered once for the whole suite. COM has to be initialised first,
    // and the cookie is kept for the revocation at the end.
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_registered = qvwtest::RegisterPictureObject(s_cookie);
    }
    // The revocation comes before CoUninitialize because it needs COM to be running still.
    static void TearDownTestSuite()
    {
        if (s_registered)
            CoRevokeClassObject(s_cookie);
        s_registered = false;
        CoUninitialize();
    }
    void SetUp() override
    {
        // A skip here leaves app null and the test body unrun, but TearDown still runs.
        if (!s_registered)
            GTEST_SKIP() << "the picture object is not built beside the tests";
        AppFixture::SetUp();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        // The typed text goes to the window with the focus, and the pump delivers it, so both
        // letters are in the body before the picture is inserted.
        view->SetFocus();
        TestInputText(u"ab");
        TestPumpMessages();
        // A picture of two grey pixels after "a".
        picture = new GImage(1, qvwtest::MakeDib(2, 1, Greys), body);
        ASSERT_TRUE(picture->HasPicture());
        picture->SetSize(200, 100);
        body->InsertField(picture, TRUE);
        Select(0, 0);
        view->AfterEdit(view->GetPageCount());
        TestPumpMessages();
        // Typing and inserting count as edits. Clearing the flag here lets a later IsModified()
        // speak for the commands alone.
        doc->SetModifiedFlag(FALSE);
    }
    // The script is emptied before Finish so that an answer left by a failed test cannot be taken
    // while the application closes. app is null when SetUp skipped or stopped early.
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    // The caret goes to the end given second, so Select(2, 1) makes a backward selection with the
    // caret at 1.
    void Select(int from, int to)
    {
        body->SetSelection(from, to);
        body->SetCaret(to);
    }
    // SendMessage returns when the handler is done; the pump then deals with messages the handler
    // posted.
    void Command(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    // The test pixels are grey, so one channel stands for all three.
    BYTE Red(int x) const { return GetRValue(qvwtest::DibPixel(picture->GetDib(), x, 0)); }

    std::unique_ptr<CWApp> app;
    // Borrowed pointers: the fixture deletes none of them, and they are not to be used once Finish
    // has closed the application.
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    GImage* picture = nullptr;
    static inline bool s_registered = false;
    static inline DWORD s_cookie = 0;
};

TEST_F(ViewPictureCommands, TheCaretHidesOverASelectionOrASelectedObjectAndShowsWhileDraggingOver)
{
    EXPECT_TRUE(view->ShouldShowCaret());
    Select(0, 1);
    EXPECT_FALSE(view->ShouldShowCaret());
    Select(1, 1);
    view->SelectPicture(picture);
    EXPECT_FALSE(view->ShouldShowCaret());
    // Text dragged over the view shows where it would drop, whatever is selected.
    COleDataSource source;
    const std::u16string words = u"dropped";
    // Two bytes for each UTF-16 unit, and one more unit for the terminator that CF_UNICODETEXT
    // requires.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (words.size() + 1) * 2);
    memcpy(GlobalLock(h), words.c_str(), (words.size() + 1) * 2);
    GlobalUnlock(h);
    // The source takes over the memory handle, so no GlobalFree follows.
    source.CacheGlobalData(CF_UNICODETEXT, h);
    COleDataObject data;
    data.Attach(source.GetDataObject(), TRUE);
    int x = 0, y = 0;
    view->GetCaretRect(body, 0, x, y, nullptr);
    view->DocToDevice(x, y);
    // The point is taken from the caret rectangle at position 0, in device units, and moved
    // slightly inwards so that it falls on the text.
    view->OnDragEnter(&data, MK_LBUTTON, CPoint(x + 1, y + 2));
    EXPECT_TRUE(view->ShouldShowCaret());
    view->OnDragLeave();
    view->DeselectObjects();
    Select(2, 2);
    EXPECT_TRUE(view->ShouldShowCaret());
}

// The commands reach the picture in two ways: a selection covering exactly its one character, made
// in either direction, or an object selection with the caret at the picture. Selecting 1 to 3 also
// starts at the picture but fails, because it covers the "b" too.
TEST_F(ViewPictureCommands, OnlyAPictureAtTheSelectionsStartIsReached)
{
    struct Case {
        const char* what;
        int from, to;
        bool slot;
        bool reached;
    } cases[] = {
        {"a caret before the picture", 1, 1, false, false},
        {"the picture selected as a character", 1, 2, false, true},
        {"the same selection made backwards", 2, 1, false, true},
        {"the picture and the next character", 1, 3, false, false},
        {"a letter selected", 0, 1, false, false},
        {"the picture selected as an object, caret before it", 1, 1, true, true},
        {"an object selected, caret on a letter", 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An object selection would otherwise last into the next case and make a plain text
        // selection look as if it had reached the picture.
        view->DeselectObjects();
        Select(c.from, c.to);
        if (c.slot)
            view->SelectPicture(picture);
        CQVOleRectItem* item = view->GetSelectedOleRectItem();
        EXPECT_EQ(item != nullptr, c.reached);
        EXPECT_EQ(bool(view->CanBrightMore()), c.reached);
        EXPECT_EQ(bool(view->CanSavePictureFile()), c.reached);
        // The cast gives null for a null item, so the cases that reach nothing pass over this
        // check.
        if (auto* pictureItem = dynamic_cast<CWPictureRectItem*>(item)) {
            EXPECT_EQ(pictureItem->GetPicture(), picture);
        }
    }
}

TEST_F(ViewPictureCommands, TheCommandsChangeThePicturesPixelsAndMarkTheDocument)
{
    // Nothing selected: the commands leave the picture alone.
    Command(CmdBrightMore);
    EXPECT_EQ(Red(0), 100);
    EXPECT_FALSE(doc->IsModified());

    Select(1, 2);
    // The steps build on one another, so their order matters. For the left pixel, 100 is 28 below
    // 128; 5 % more makes 29.4, cut to 29, giving 99. Then 5 % less of 29 is 27.55, cut to 27,
    // giving 101.
    struct Step {
        UINT command;
        int left, right;
    } steps[] = {
        {CmdBrightMore, 112, 162}, // 5 % of 255 each way
        {CmdBrightLess, 100, 150},
        {CmdContrastMore, 99, 151}, // 5 % further from the middle grey
        {CmdContrastLess, 101, 149}, // not quite back: each step rounds towards the middle
        {CmdAutoLevels, 0, 255},    // the darkest to black, the lightest to white
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        Command(s.command);
        EXPECT_EQ(Red(0), s.left);
        EXPECT_EQ(Red(1), s.right);
    }
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ViewPictureCommands, SaveWritesThePictureToTheChosenFileAndChangesNothing)
{
    Select(1, 2);
    const std::string png = m_config.file("saved.png");
    // The first round cancels the dialog, which must leave no file behind.
    HeadlessScriptSetForTesting({{u"Save As", IDCANCEL, {}}});
    Command(CmdSavePicture);
    EXPECT_FALSE(std::filesystem::exists(png));

    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{1148, qvwin::FromLinuxPath(png)}}}});
    Command(CmdSavePicture);
    ASSERT_TRUE(std::filesystem::exists(png));
    GImage back(0, nullptr);
    ASSERT_TRUE(back.LoadPicture(CString(qvwin::FromLinuxPath(png).c_str())));
    // Reading the saved file back proves that it holds the picture's pixels and is not merely
    // present.
    EXPECT_EQ(GetRValue(qvwtest::DibPixel(back.GetDib(), 1, 0)), 150);
    EXPECT_FALSE(doc->IsModified());

    // A file that cannot be written: a message, nothing else.
    const std::string nowhere = m_config.file("missing/folder/saved.png");
    // Two answers in the order they are needed: the file dialog, then the failure message.
    HeadlessScriptSetForTesting({{u"Save As", IDOK, {{1148, qvwin::FromLinuxPath(nowhere)}}},
                                 {u"picture could not be saved", IDOK, {}}});
    Command(CmdSavePicture);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // The message took its answer.
    HeadlessAnswer unused;
    // An answer can be taken once. Finding none left proves that the message appeared; the absent
    // file alone would not tell it from a silent failure.
    EXPECT_FALSE(HeadlessScriptTake(u"", u"The picture could not be saved.", &unused));
}

// Each case damages one property of a good bitmap. The offsets are those of BITMAPINFOHEADER:
// width at 4, bits a pixel at 14, compression at 16, colours used at 32.
TEST(PictureRectItem, PixelOperationsRefuseBitmapsTheyCannotRead)
{
    const std::vector<BYTE> good = qvwtest::MakeDib(2, 1, Greys);
    struct Case {
        const char* what;
        std::vector<BYTE> dib;
    } cases[] = {
        {"no header", {}},
        {"header cut short", std::vector<BYTE>(good.begin(), good.begin() + 30)},
        {"rows cut short", std::vector<BYTE>(good.begin(), good.end() - 4)},
        {"8 bits a pixel",
         [&] {
             auto d = good;
             d[14] = 8;
             return d;
         }()},
        {"compressed", [&] {
             auto d = good;
             d[16] = 1;
             return d;
         }()},
        {"a palette larger than the bytes", [&] {
             auto d = good;
             // The two low bytes make 65535 palette entries of four bytes each, far more than the
             // bitmap holds.
             d[32] = 0xFF;
             d[33] = 0xFF;
             return d;
         }()},
        {"no width", [&] {
             auto d = good;
             d[4] = 0;
             return d;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The operations work on a copy, so the comparison at the end shows that a refusal leaves
        // the bytes exactly as they were.
        std::vector<BYTE> dib = c.dib;
        EXPECT_FALSE(CWPictureRectItem::AdjustBrightness(dib, 5));
        EXPECT_FALSE(CWPictureRectItem::AdjustContrast(dib, 5));
        EXPECT_FALSE(CWPictureRectItem::AutoLevels(dib));
        EXPECT_EQ(dib, c.dib);
    }
}

TEST(PictureRectItem, PixelOperationsKeepAlphaAndClampTheirChannels)
{
    // One top-down 32-bit pixel: blue 250, green 5, red 128, alpha 77.
    qvwtest::Bytes b;
    // A 40-byte header, so the pixel is at bytes 40 to 43. The negative height marks the rows as
    // top-down.
    b.u32(40).u32(1).u32(unsigned(-1)).u16(1).u16(32).u32(0).u32(4).u32(0).u32(0).u32(0).u32(0);
    b.u8(250).u8(5).u8(128).u8(77);
    std::vector<BYTE> dib = b.b;
    // 10 % of 255 is 25 after cutting: 250 becomes 275 and is held at 255, 5 becomes 30, and 128
    // becomes 153.
    ASSERT_TRUE(CWPictureRectItem::AdjustBrightness(dib, 10));
    EXPECT_EQ((std::vector<int>{dib[40], dib[41], dib[42], dib[43]}), (std::vector<int>{255, 30, 153, 77}));
    // 100 % doubles the distance from 128: 30 would fall to -68 and is held at 0, while 153 is 25
    // above and becomes 178.
    ASSERT_TRUE(CWPictureRectItem::AdjustContrast(dib, 100));
    EXPECT_EQ((std::vector<int>{dib[40], dib[41], dib[42], dib[43]}), (std::vector<int>{255, 0, 178, 77}));
    // One value a channel: nothing to stretch.
    ASSERT_TRUE(CWPictureRectItem::AutoLevels(dib));
    EXPECT_EQ((std::vector<int>{dib[40], dib[41], dib[42], dib[43]}), (std::vector<int>{255, 0, 178, 77}));
}

// No picture editor is registered here, so reaching the editor shows its message.
TEST_F(ViewPictureCommands, ADoubleClickAndTheEditObjectCommandOpenThePictureInTheEditor)
{
    g_messages.clear();
    qvmfc::SetMessageBoxHook(&RecordMessage);
    // At the middle of the character at pos.
    const auto clickAt = [&](int pos) {
        int x = 0, y = 0;
        SIZE size{};
        view->GetCaretRect(body, pos, x, y, &size);
        int next = 0, y2 = 0;
        view->GetCaretRect(body, pos + 1, next, y2, nullptr);
        view->DocToDevice(x, y);
        view->DocToDevice(next, y2);
        view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM((x + next) / 2, y + view->ToDevice(size.cy, FALSE) / 2));
        TestPumpMessages();
    };
    // On a letter: a word, not the editor.
    clickAt(2);
    EXPECT_TRUE(g_messages.empty());
    clickAt(1);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find(u"picture editor"), std::u16string::npos);
    EXPECT_EQ(body->caretPos, 1);
    EXPECT_EQ(picture->GetEditItem(), nullptr);
    // The command reaches the picture at the caret, and nothing elsewhere.
    Select(2, 2);
    Command(CmdEditObject);
    EXPECT_EQ(g_messages.size(), 1u);
    Select(1, 1);
    Command(CmdEditObject);
    EXPECT_EQ(g_messages.size(), 2u);
    // The hook is shared by the whole program, so it is taken out before other tests run.
    qvmfc::SetMessageBoxHook(nullptr);
}

} // namespace
