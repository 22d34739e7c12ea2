// The page setup common dialog without a template: answered by the script, in its record's unit.
#include "platform/mfcui/PageSetupDialog.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

TEST(PageSetupDialog, ScriptAnswersInTheRecordsUnit)
{
    CPageSetupDialog mm(PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS);
    EXPECT_EQ(mm.GetPaperSize().cx, 21000);
    HeadlessScriptSetForTesting({{u"Page Setup", IDOK, {{1155, u"12.5"}, {1057, u"1"}}}});
    EXPECT_EQ(mm.DoModal(), IDOK);
    RECT margins{};
    mm.GetMargins(&margins, nullptr);
    EXPECT_EQ(margins.left, 1250);
    EXPECT_EQ(mm.GetOrientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(mm.GetPaperSize().cx, 29700);

    CPageSetupDialog inches(PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES);
    EXPECT_EQ(inches.GetPaperSize().cx, 8268);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(inches.DoModal(), IDCANCEL);
    // The default printer's handles come back (the caller's to free), with its paper.
    CPageSetupDialog defaults(PSD_RETURNDEFAULT);
    EXPECT_EQ(defaults.DoModal(), IDOK);
    ASSERT_NE(defaults.m_psd.hDevMode, nullptr);
    ASSERT_NE(defaults.m_psd.hDevNames, nullptr);
    EXPECT_EQ(defaults.GetPaperCode(), DMPAPER_LETTER);
    EXPECT_EQ(defaults.GetPaperSize().cx, 21590);
    GlobalFree(defaults.m_psd.hDevMode);
    GlobalFree(defaults.m_psd.hDevNames);
    HeadlessLogTakeForTesting();
}

TEST(PageSetupDialog, DevModeGivesAndTakesOrientationAndPaper)
{
    CPageSetupDialog dlg(PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS);
    dlg.m_psd.hDevMode = GlobalAlloc(GHND, sizeof(DEVMODEW));
    auto* dm = static_cast<DEVMODEW*>(GlobalLock(dlg.m_psd.hDevMode));
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    dm->dmOrientation = DMORIENT_LANDSCAPE;
    dm->dmPaperSize = DMPAPER_A4;
    GlobalUnlock(dlg.m_psd.hDevMode);
    // The script chooses the third paper (Legal); OK writes it with the orientation back.
    HeadlessScriptSetForTesting({{u"Page Setup", IDOK, {{1137, u"2"}}}});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetOrientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(dlg.GetPaperSize().cx, 35560);
    dm = static_cast<DEVMODEW*>(GlobalLock(dlg.m_psd.hDevMode));
    EXPECT_EQ(dm->dmPaperSize, 5);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    GlobalUnlock(dlg.m_psd.hDevMode);
    // Cancel leaves the DEVMODE alone.
    HeadlessScriptSetForTesting({{u"Page Setup", IDCANCEL, {{1056, u"1"}}}});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    dm = static_cast<DEVMODEW*>(GlobalLock(dlg.m_psd.hDevMode));
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    GlobalUnlock(dlg.m_psd.hDevMode);
    GlobalFree(dlg.m_psd.hDevMode);
    HeadlessLogTakeForTesting();
}
