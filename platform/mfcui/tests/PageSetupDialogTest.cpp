// The page setup common dialog without a template: answered by the script, in its record's unit.
#include "platform/mfcui/PageSetupDialog.h"

#include "platform/user/TestInput.h"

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
    CPageSetupDialog defaults(PSD_RETURNDEFAULT);
    EXPECT_EQ(defaults.DoModal(), IDOK);
    HeadlessLogTakeForTesting();
}
