// The font page over a character format: mixed attributes stay mixed, the automatic colour and
// an empty size are kept as such, and a required complete format is enforced.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/FontDlg.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "platform/mfcui/PropertySheet.h"

using namespace wpdtest;

namespace {
class FontPage : public DialogTest {
protected:
    // False means only that the sheet could not be created. Whether OK stored anything is read
    // afterwards from page.m_bStored. The window is destroyed here if OK left it open, because the
    // sheet is a local and the page belongs to the caller.
    bool RunOk(CWFontDlg& page)
    {
        CPropertySheet sheet(u"Font");
        sheet.AddPage(&page);
        if (!sheet.Create(frame))
            return false;
        sheet.PressButton(PSBTN_OK);
        if (sheet.m_hWnd)
            sheet.DestroyWindow();
        return true;
    }
    static GFontStyle Format()
    {
        GFontStyle f;
        f.SetFaceName(u"Liberation Serif");
        f.SetSize(42);
        f.SetColor(GFontStyle::AutoColour);
        return f;
    }
};
} // namespace

TEST_F(FontPage, MixedBoldStaysUndefinedAndAutomaticColourIsKept)
{
    GFontStyle f = Format();
    f.m_wEffects = GFontStyle::Bold;
    // The mask names the effects whose state is known. Bold is set in m_wEffects but missing here,
    // so its value does not count and the page must start with XFP_MIXED_STYLE.
    f.m_wEffectMask = GFontStyle::Underline | GFontStyle::StrikeOut; // bold mixed
    CWFontDlg page(&f, FALSE);
    EXPECT_TRUE(page.m_dwFlags & XFP_MIXED_STYLE);
    EXPECT_TRUE(page.m_dwFlags & XFP_NO_RESULT);
    ASSERT_TRUE(RunOk(page));
    EXPECT_TRUE(page.m_bStored);
    EXPECT_EQ(f.m_crColor, GFontStyle::AutoColour);
    EXPECT_EQ(std::u16string(f.m_szFaceName), u"Liberation Serif");
    EXPECT_EQ(f.m_wEffectMask & GFontStyle::Underline, GFontStyle::Underline);
}

TEST_F(FontPage, AnEmptySizeIsStoredUnset)
{
    GFontStyle f = Format();
    // A size of -1 means none is set; it has to come back as -1 rather than as 0 or a default.
    f.m_nSize = -1;
    CWFontDlg page(&f, FALSE);
    ASSERT_TRUE(RunOk(page));
    EXPECT_EQ(f.m_nSize, -1);
}

TEST_F(FontPage, ARequiredCompleteFormatIsNotStoredWhenIncomplete)
{
    GFontStyle f = Format(); // automatic colour: incomplete
    // The 7 is a marker: finding it unchanged after OK shows that a refused store does not write
    // the result either.
    int result = 7;
    CWFontDlg page(&f, TRUE, &result);
    ASSERT_TRUE(RunOk(page));
    EXPECT_FALSE(page.m_bStored);
    EXPECT_EQ(result, 7);
}
