// The bullets page over the document's built-in bullet lists.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/BulletsDlg.h"
#include "apps/qvwrite/document/WDocument.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "support/qvshare/dialogs/FontColorPages.h"

using namespace wpdtest;

namespace {
class BulletsPage : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        doc = new CWDocument;
    }
    void TearDown() override
    {
        if (sheet && sheet->m_hWnd)
            sheet->DestroyWindow();
        sheet.reset();
        page.reset();
        if (doc)
            doc->OnCloseDocument();
        DialogTest::TearDown();
    }
    void Open(int requested)
    {
        page = std::make_unique<CWBulletsDlg>(requested, doc);
        sheet = std::make_unique<CPropertySheet>(u"Bullets");
        sheet->AddPage(page.get());
        ASSERT_TRUE(sheet->Create(frame));
    }
    CWDocument* doc = nullptr;
    std::unique_ptr<CWBulletsDlg> page;
    std::unique_ptr<CPropertySheet> sheet;
};
} // namespace

TEST_F(BulletsPage, NoBulletsDisablesTheEditing)
{
    Open(CWBulletsDlg::NoBullets);
    EXPECT_FALSE(page->GetDlgItem(55135)->IsWindowEnabled());
    EXPECT_FALSE(page->GetDlgItem(55134)->IsWindowEnabled());
    sheet->PressButton(PSBTN_CANCEL);
}

TEST_F(BulletsPage, SizeAndColourGoToEveryLevelOfThePresetOnOK)
{
    Open(1);
    ASSERT_TRUE(page->GetDlgItem(55135)->IsWindowEnabled());
    page->SetDlgItemText(55135, u"0");
    CString size;
    page->GetDlgItemText(55135, size);
    EXPECT_EQ(size, CString(u"Auto"));
    page->m_colours.SetCurSel(CXColor::kAutomatic);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55134, LBN_SELCHANGE), 0);
    sheet->PressButton(PSBTN_OK);
    for (const GListLevel& l : doc->listStyles[1].value.m_levels) {
        EXPECT_EQ(l.m_font.m_nSize, -1);
        EXPECT_EQ(l.m_font.m_crColor, 0x80000000u);
    }
}

TEST_F(BulletsPage, TheColourListSelectsTheNamedColourOfThePresetOnlyWhenItIsExact)
{
    const struct {
        COLORREF colour;
        int selected;
    } cases[] = {
        {RGB(255, 0, 0), 9}, {RGB(128, 128, 128), 7}, {RGB(255, 255, 255), 15},
        {0x80000000, CXColor::kAutomatic}, {RGB(250, 5, 5), LB_ERR}, // near red is no named colour
    };
    for (const auto& c : cases) {
        for (GListLevel& l : doc->listStyles[1].value.m_levels)
            l.m_font.m_crColor = c.colour;
        Open(1);
        EXPECT_EQ(page->m_colours.GetCurSel(), c.selected) << std::hex << c.colour;
        sheet->PressButton(PSBTN_CANCEL);
        sheet->DestroyWindow();
    }
}

TEST_F(BulletsPage, ACustomBulletListPicksThePresetWithItsSymbolAndFace)
{
    ListStyleEntry custom = doc->listStyles[3];
    custom.value.m_levels[0].m_nNumberGap = 99;
    doc->listStyles.push_back(custom);
    CWBulletsDlg dlg(int(doc->listStyles.size()) - 1, doc);
    EXPECT_EQ(dlg.m_nPreset, 3);
    EXPECT_EQ(dlg.m_presets[3].m_levels[0].m_nNumberGap, 99);
}

// Each preset button shows its bullet in the bullet's face: a symbol face's code in the dialog's
// own face is an empty box.
TEST_F(BulletsPage, EachPresetButtonDrawsItsBulletInTheBulletsFace)
{
    Open(CWBulletsDlg::NoBullets);
    for (int i = 0; i < 6; ++i) {
        const int id = 55126 + i + (i >= 2 ? 1 : 0);
        CWnd* button = page->GetDlgItem(id);
        ASSERT_NE(button, nullptr) << i;
        const HFONT font = HFONT(button->SendMessage(WM_GETFONT));
        ASSERT_NE(font, nullptr) << i;
        LOGFONTW lf{};
        ASSERT_GT(::GetObjectW(font, sizeof lf, &lf), 0) << i;
        EXPECT_EQ(std::u16string(lf.lfFaceName), std::u16string(page->m_presets[size_t(i)].m_levels[0].m_font.m_szFaceName))
            << i;
    }
    sheet->PressButton(PSBTN_CANCEL);
}
