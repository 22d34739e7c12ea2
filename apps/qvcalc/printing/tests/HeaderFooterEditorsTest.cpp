/*
 * Drives the header and footer dialog through its controls and checks what reaches its two
 * records. Each test fills the public records, creates the dialog, then feeds it focus changes,
 * text and commands as a user would. The target object remembers which edit last had the focus,
 * and the code and font buttons act on that section alone. Edits on one tab reach their record
 * when the tab changes or on OK, so the records must be read after that step.
 */
#include "apps/qvcalc/printing/HeaderFooterEditors.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/WString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Text(CWnd& w, int id)
{
    CString s;
    static_cast<CDialog&>(w).GetDlgItemText(id, s);
    return s.GetString();
}

class HeaderFooterEditors : public ::testing::Test {
protected:
    // Scripted dialog answers outlive a test, so they are cleared on both sides of each one.
    void SetUp() override
    {
        qvmfc::SetStringLoader(nullptr);
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override { HeadlessScriptSetForTesting({}); }
};

} // namespace

TEST_F(HeaderFooterEditors, CodeButtonsNeedATargetSection)
{
    CSFormatHeaderFooterDialog d(nullptr, false);
    d.header.offset = 48;
    ASSERT_TRUE(d.Create(CSIDD_HEADER_FOOTER_DIALOG, nullptr));
    // The offset counts 96 to the inch: 48 / 96 = 0.5.
    EXPECT_EQ(Text(d, CSIDC_HF_OFFSET), u"0.5\"");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d.m_hWnd, CSIDC_HF_PAGE)));
    // The sheet button stays enabled without a target, so InsertCode itself has to refuse, as the
    // end of this test checks.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.m_hWnd, CSIDC_HF_SHEET)));
    // Into the centre section: "Page &P of &N".
    d.target.OnFocus(d.m_hWnd, CSIDC_HF_CENTRE);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.m_hWnd, CSIDC_HF_PAGE)));
    HWND centre = ::GetDlgItem(d.m_hWnd, CSIDC_HF_CENTRE);
    ::SendMessageW(centre, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"Page "));
    d.target.InsertCode(d.m_hWnd, CSIDC_HF_PAGE);
    ::SendMessageW(centre, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u" of "));
    d.target.InsertCode(d.m_hWnd, CSIDC_HF_PAGES);
    EXPECT_EQ(Text(d, CSIDC_HF_CENTRE), u"Page &P of &N");
    // After a click into the offset edit nothing is inserted.
    d.target.OnFocus(d.m_hWnd, CSIDC_HF_OFFSET);
    d.target.InsertCode(d.m_hWnd, CSIDC_HF_SHEET);
    EXPECT_EQ(Text(d, CSIDC_HF_CENTRE), u"Page &P of &N");
    EXPECT_EQ(Text(d, CSIDC_HF_OFFSET), u"0.5\"");
    d.DestroyWindow();
}

TEST_F(HeaderFooterEditors, TabsKeepBothRecordsAndTheFirstPage)
{
    CSFormatHeaderFooterDialog d(nullptr, true);
    d.header.text[0] = u"Head";
    d.footer.text[2] = u"&P";
    d.firstPage = 10;
    ASSERT_TRUE(d.Create(CSIDD_HEADER_FOOTER_DIALOG, nullptr));
    d.SetDlgItemText(CSIDC_HF_LEFT, u"New head");
    d.SelectTab(1);
    EXPECT_EQ(Text(d, CSIDC_HF_RIGHT), u"&P");
    // Changing the tab stored the typed text in the header record before the footer's values took
    // over the same edits.
    EXPECT_EQ(d.header.text[0], CString(u"New head"));
    d.SetDlgItemText(CSIDC_HF_OFFSET, u"1.2 cm");
    d.SetDlgItemText(CSIDC_HF_FIRST_PAGE, u"x12");
    ::SendMessageW(d.m_hWnd, WM_COMMAND, IDOK, 0);
    // 1.2 cm / 2.54 * 96 = 45.35, stored as 45. The unit typed with the number decides the
    // conversion.
    EXPECT_EQ(d.footer.offset, 45);
    EXPECT_EQ(d.firstPage, 10); // not an integer: kept
    d.DestroyWindow();
}

TEST_F(HeaderFooterEditors, TheFontButtonStoresTheChosenFontInPoints)
{
    CSFormatHeaderFooterDialog d(nullptr, false);
    lstrcpynW(d.footer.font[2].lfFaceName, u"Liberation Sans", LF_FACESIZE);
    d.footer.font[2].lfHeight = 10;
    const LONG headerHeight = d.header.font[2].lfHeight;
    ASSERT_TRUE(d.Create(CSIDD_HEADER_FOOTER_DIALOG, nullptr));
    d.SelectTab(1);
    // Without a target section the button does nothing.
    HeadlessScriptSetForTesting({{u"Font", IDOK, {{1, u"Liberation Serif"}}}});
    // The refused call leaves the scripted answer unused, so the button click below still finds
    // it.
    EXPECT_FALSE(d.target.ChooseFont(&d, d.footer));
    d.target.OnFocus(d.m_hWnd, CSIDC_HF_RIGHT);
    ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(CSIDC_HF_FONT, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(d.m_hWnd, CSIDC_HF_FONT)));
    EXPECT_EQ(std::u16string(d.footer.font[2].lfFaceName), u"Liberation Serif");
    EXPECT_EQ(d.footer.font[2].lfHeight, 10); // the size kept, in points
    HeadlessScriptSetForTesting({{u"Font", IDOK, {{2, u"140"}, {3, u"700"}}}});
    EXPECT_TRUE(d.target.ChooseFont(&d, d.footer));
    // The font dialog counts in tenths of a point and the record in whole points: 140 becomes 14.
    EXPECT_EQ(d.footer.font[2].lfHeight, 14);
    EXPECT_EQ(d.footer.font[2].lfWeight, 700);
    // Cancel changes nothing; the header's fonts were never touched.
    HeadlessScriptSetForTesting({{u"Font", IDCANCEL, {}}});
    EXPECT_FALSE(d.target.ChooseFont(&d, d.footer));
    EXPECT_EQ(d.footer.font[2].lfHeight, 14);
    EXPECT_EQ(d.header.font[2].lfHeight, headerHeight);
    d.DestroyWindow();
}
