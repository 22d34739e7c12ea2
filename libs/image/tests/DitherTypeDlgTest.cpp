/*
 * Runs the colour reduction prompt from scripted answers, so no user is needed: a test queues an
 * answer for dialog "#613", calls QuantizeImage or PromptWithDitherTypeDialog, then checks the
 * picture, the choice or the log. Script, log, message hook and prompt are process-wide, so the
 * fixture resets them around each test. One test works differently and clicks the real controls
 * from a subclass of the dialog.
 */
#include "libs/image/Dib.h"
#include "libs/image/Image.h"
#include "libs/image/ImageFunctions.h"
#include "libs/image/quantize/IMGDitherTypeDlg.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace image_detail;

namespace {

// The caller owns the result. A row is 4 pixels of 3 bytes, 12 in all, and the largest value is 11
// * 20 + 7 = 227, so no byte wraps. The three bytes of a pixel differ by 20 each, so the pixels
// are not neutral greys.
Image* GreyPicture()
{
    DibPtr dib = NewDib(4, 2, 24, 0);
    for (uint32_t y = 0; y < 2; ++y) {
        uint8_t* row = DibRowFromTop(dib.get(), y);
        for (uint32_t x = 0; x < 12; ++x)
            row[x] = uint8_t(x * 20 + y * 7);
    }
    return new Image(dib.release());
}

// Global because the hook is a plain function and cannot reach the fixture.
std::vector<std::u16string> g_messages;

// Answering IDOK lets the code that showed the message go on as if the user had closed it. A null
// text is stored as an empty string.
int recordMessage(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

class DitherTypeDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDitherPrompt(&PromptWithDitherTypeDialog);
        HeadlessScriptSetForTesting({});
        // Taking the log empties it, which the tests rely on when they expect exactly one entry.
        HeadlessLogTakeForTesting();
        g_messages.clear();
        qvmfc::SetMessageBoxHook(&recordMessage);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        HeadlessScriptSetForTesting({});
        SetDitherPrompt(&PromptWithDitherTypeDialog);
    }
};

TEST_F(DitherTypeDialog, ScriptedChoiceReachesQuantizeImage)
{
    struct Case {
        // Control id and the text to put in it.
        std::vector<std::pair<int, std::u16string>> values;
        uint16_t bitCount;
    };
    const Case cases[] = {
        {{{1001, u"1"}}, 4},                   // 16 grey levels
        {{{1002, u"1"}}, 1},                   // 2 grey levels
        {{{1004, u"1"}}, 8},                   // 256 grey levels
        {{{1005, u"8"}}, 8},                   // optimised palette of 8
    };
    for (const Case& c : cases) {
        HeadlessScriptSetForTesting({{u"#613", IDOK, c.values}});
        std::unique_ptr<Image> image(GreyPicture());
        // The fourth case sets only the colour count, so its depth of 8 is the dialog's default.
        ASSERT_EQ(QuantizeImage(image.get()), 1);
        DibHeader h = ReadDibHeader(image->get_dib());
        EXPECT_EQ(h.bitCount, c.bitCount);
        std::vector<std::u16string> log = HeadlessLogTakeForTesting();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], u"Dialog \"Colour Reduction\" -> OK (scripted)");
    }
}

TEST_F(DitherTypeDialog, DefaultAnswerUsesTheDefaults)
{
    DitherChoice choice;
    // 17 is put in before the call and must come back, which shows that the dialog starts from the
    // caller's choice.
    choice.colors = 17;
    ASSERT_TRUE(PromptWithDitherTypeDialog(choice));
    EXPECT_EQ(choice.colors, 17);
    EXPECT_EQ(choice.bitDepth, 8);
    EXPECT_TRUE(choice.optimized);
    std::vector<std::u16string> log = HeadlessLogTakeForTesting();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], u"Dialog \"Colour Reduction\" -> OK (default)");
}

TEST_F(DitherTypeDialog, CancelLeavesThePicture)
{
    // The script also picks another depth, so the test fails if a cancelled dialog still passes
    // its values on.
    HeadlessScriptSetForTesting({{u"#613", IDCANCEL, {{1001, u"1"}}}});
    std::unique_ptr<Image> image(GreyPicture());
    void* before = image->get_dib();
    EXPECT_EQ(QuantizeImage(image.get()), 0);
    // Compares addresses: the picture must keep the very same block, not an equal copy.
    EXPECT_EQ(image->get_dib(), before);
}

TEST_F(DitherTypeDialog, ColourCountOutOfRangeKeepsTheDialogOpen)
{
    // The values just outside the accepted range of 1 to 255.
    for (const char16_t* bad : {u"0", u"256"}) {
        // Two answers for one call: the first is refused with a message, and the dialog, still
        // open, takes the second.
        HeadlessScriptSetForTesting({{u"#613", IDOK, {{1005, bad}}}, {u"#613", IDOK, {{1005, u"12"}}}});
        DitherChoice choice;
        ASSERT_TRUE(PromptWithDitherTypeDialog(choice));
        EXPECT_EQ(choice.colors, 12);
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0], u"Please enter an integer between 1 and 255.");
        g_messages.clear();
    }
}

// Clicking a depth sets it and enables or disables the palette controls.
class CClickDlg : public CIMGDitherTypeDlg {
public:
    // Each field starts at the opposite of what the test expects, so a click that never ran cannot
    // pass.
    BOOL m_enabledAfter4 = TRUE, m_enabledAfter8 = FALSE;
    int m_depthAfter1 = 0;
    BOOL OnInitDialog() override
    {
        // The base class has to set up the controls before they are clicked.
        CIMGDitherTypeDlg::OnInitDialog();
        ::SendMessageW(::GetDlgItem(m_hWnd, 1001), BM_CLICK, 0, 0);
        m_enabledAfter4 = ::IsWindowEnabled(::GetDlgItem(m_hWnd, 1005));
        ::SendMessageW(::GetDlgItem(m_hWnd, 1000), BM_CLICK, 0, 0);
        m_enabledAfter8 = ::IsWindowEnabled(::GetDlgItem(m_hWnd, 1003));
        ::SendMessageW(::GetDlgItem(m_hWnd, 1002), BM_CLICK, 0, 0);
        // SendMessageW returns only after the click is handled, so the member is already up to
        // date.
        m_depthAfter1 = m_nBitDepth;
        return TRUE;
    }
};

TEST_F(DitherTypeDialog, DepthClicksToggleThePaletteControls)
{
    CClickDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(dlg.m_enabledAfter4);
    EXPECT_TRUE(dlg.m_enabledAfter8);
    EXPECT_EQ(dlg.m_depthAfter1, 1);
    // The clicked depth must also survive the closing of the dialog.
    EXPECT_EQ(dlg.m_nBitDepth, 1);
}

} // namespace
