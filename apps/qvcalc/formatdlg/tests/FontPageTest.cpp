#include "apps/qvcalc/formatdlg/FontPage.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "platform/win/WinBase.h"

#include <gtest/gtest.h>

TEST(FontPage, OnlyTouchedAttributesAreWritten)
{
    calctest::FormatTables tables;
    CSFormat loaded;
    loaded.Record().SetBold(true);
    loaded.Record().size = 10;
    loaded.Record().flags |= CSCF_SIZE;
    CSFontPage page;
    page.LoadFromFormat(loaded);
    EXPECT_EQ(page.PickerIndex(), 0); // no font colour: the first colour
    // The size changes to 20 points; nothing else is touched.
    LOGFONTW lf = page.GetLOGFONT();
    lf.lfHeight = -MulDiv(20, 96, 72);
    page.SetLOGFONT(lf);
    page.Touch(CSCF_SIZE);
    CSFormat result;
    page.WriteToFormat(result);
    EXPECT_TRUE(result.Record().IsSet(CSCF_SIZE));
    EXPECT_EQ(result.Record().size, 20);
    EXPECT_FALSE(result.Record().IsSet(CSCF_BOLD));
    EXPECT_FALSE(result.Record().IsSet(CSCF_FONT));
    EXPECT_FALSE(result.Record().IsSet(CSCF_TEXTCOLOR));

    // The style list writes bold and italic together; 600 counts as bold.
    lf.lfWeight = 600;
    lf.lfItalic = 0;
    page.SetLOGFONT(lf);
    page.Touch(CSCF_ITALIC);
    page.ChooseColour(5);
    CSFormat styled;
    page.WriteToFormat(styled);
    EXPECT_TRUE(styled.Record().IsBold());
    EXPECT_TRUE(styled.Record().IsSet(CSCF_ITALIC));
    EXPECT_EQ(styled.Record().GetTextColor(), 21);

    // A face the application's list does not hold is not written.
    std::u16string face = u"No Such Face";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    page.SetLOGFONT(lf);
    page.Touch(CSCF_FONT);
    CSFormat named;
    page.WriteToFormat(named);
    EXPECT_FALSE(named.Record().IsSet(CSCF_FONT));
}
