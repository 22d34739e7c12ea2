// The page setup common dialog without a template: answered by the script, in its record's unit.
#include "platform/mfcui/PageSetupDialog.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/mfcui/Print.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

TEST(PageSetupDialog, TheDefaultPrintersPaperFollowsTheLocalesMeasurement)
{
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    const struct {
        const char* locale;
        short paper;
    } cases[] = {{"de_DE.UTF-8", DMPAPER_A4}, {"en_GB.UTF-8", DMPAPER_A4}, {"en_US.UTF-8", DMPAPER_LETTER},
                 {"C", DMPAPER_LETTER}};
    for (const auto& c : cases) {
        ::setenv("LC_ALL", c.locale, 1);
        CPageSetupDialog defaults(PSD_RETURNDEFAULT | PSD_INHUNDREDTHSOFMILLIMETERS);
        EXPECT_EQ(defaults.DoModal(), IDOK);
        EXPECT_EQ(defaults.GetPaperCode(), c.paper) << c.locale;
        EXPECT_EQ(defaults.GetPaperSize().cx, c.paper == DMPAPER_A4 ? 21000 : 21590) << c.locale;
        GlobalFree(defaults.m_psd.hDevMode);
        GlobalFree(defaults.m_psd.hDevNames);
    }
    if (old)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    // A set-up paper and orientation stand before the locale's.
    qvmfc::SetDefaultPrinterPaperForTesting(DMPAPER_A3, DMORIENT_LANDSCAPE);
    CPageSetupDialog set(PSD_RETURNDEFAULT | PSD_INHUNDREDTHSOFMILLIMETERS);
    EXPECT_EQ(set.DoModal(), IDOK);
    EXPECT_EQ(set.GetPaperCode(), DMPAPER_A3);
    EXPECT_EQ(set.GetOrientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(set.GetPaperSize().cx, 42000);
    GlobalFree(set.m_psd.hDevMode);
    GlobalFree(set.m_psd.hDevNames);
    qvmfc::SetDefaultPrinterPaperForTesting(0, DMORIENT_PORTRAIT);
}
