/*
 * Checks how print options set for one printer are stored and how they change the printable area.
 * The dialog edits a mask and values pair: a bit in the mask says that the printer overrides an
 * option, and the same bit in the values says how. Results are read back from the profile, from
 * the dialog's edited copy and from the page rectangle of a sheet.
 */
#include "apps/qvcalc/printing/PrintOptionsDlg.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

namespace {

// The settings and printer options are reached through static Get calls and shared by all tests,
// so both are reset before and after each one.
class PrintOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        profile.SetRegistryKey(u"Orvanta 5.0", u"Print Options Test");
        CSAppSettings::Get() = CSAppSettings();
        CSPrinterOptions::Get().Reset();
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        CSAppSettings::Get() = CSAppSettings();
        CSPrinterOptions::Get().Reset();
    }
    // Declared before the profile, so the directory is made first and removed last.
    TempConfigDir dir;
    qvmfc::AppProfile profile;
};

} // namespace

TEST_F(PrintOptions, OkWithoutChangesStoresTheEmptyOverride)
{
    HeadlessScriptSetForTesting({{u"#11336", IDOK, {}}});
    CSPrintOptionsDlg d(profile, u"Laser");
    ASSERT_EQ(d.DoModal(), IDOK);
    const SSPrintViewOptions stored = CSAppSettings::GetPrinterPrintOptions(profile, u"Laser");
    // An override with nothing in it is stored with mask 0x40000, not 0.
    EXPECT_EQ(stored.mask, 0x40000u);
    EXPECT_EQ(stored.values, 0u);
}

TEST_F(PrintOptions, AnOverrideClearsColumnHeadingsOnOnePrinterOnly)
{
    // The defaults print column headings (16 px off the printable height).
    SSPrintViewOptions defaults = CSAppSettings::Get().printOptions;
    defaults.values |= 0x2;
    defaults.mask |= 0x2;
    CSAppSettings::Get().printOptions = defaults;
    CSPrinterOptions::Get().SetOptions(u"Laser", defaults);
    CSPrinterOptions::Get().SetOptions(u"Inkjet", defaults);

    HeadlessScriptSetForTesting({{u"#11336", IDOK, {{1268, u"0"}}}});
    CSPrintOptionsDlg d(profile, u"Laser");
    ASSERT_EQ(d.DoModal(), IDOK);
    // The mask bit stays set while the value bit is clear: headings are overridden to off, which
    // differs from having no override.
    EXPECT_EQ(d.Edited().mask & 0x2, 0x2u);
    EXPECT_EQ(d.Edited().values & 0x2, 0u);

    calctest::FormatTables tables;
    CSDoc sheet(nullptr, u"S");
    CSPageRect laser, inkjet;
    CSPrinterOptions::Get().SelectPrinterForTesting(u"Laser");
    sheet.GetPrintableRect(laser);
    CSPrinterOptions::Get().SelectPrinterForTesting(u"Inkjet");
    sheet.GetPrintableRect(inkjet);
    // Only the laser printer lost the headings, so its rectangle is 16 pixels taller; the inkjet
    // printer keeps the defaults.
    EXPECT_EQ((laser.bottom - laser.top) - (inkjet.bottom - inkjet.top), 16);
}

TEST_F(PrintOptions, ColoursAndResets)
{
    SSPrintViewOptions stored;
    stored.mask = 0x8000;
    // The colour index sits from bit 19 upwards.
    stored.values = 10u << 19; // below 16: shown as entry 0
    CSAppSettings::Get().SetPrinterPrintOptions(profile, u"Laser", stored);
    CSPrintOptionsDlg d(profile, u"Laser");
    ASSERT_TRUE(d.Create(CSIDD_PRINT_OPTIONS, nullptr));
    EXPECT_EQ(::SendMessageW(::GetDlgItem(d.m_hWnd, CSIDC_PRINT_COLOUR), CB_GETCURSEL, 0, 0), 0);
    d.ResetOverrides();
    EXPECT_EQ(d.Edited().mask, 0u);
    // The reset is written to the profile at once, without OK: the stored 0x8000 has given way to
    // the empty override.
    EXPECT_EQ(CSAppSettings::GetPrinterPrintOptions(profile, u"Laser").mask, 0x40000u);
    d.DestroyWindow();
}
