// The numbering page on a document's list styles: the placeholder of edited built-in lists,
// the limits of typed values, Cancel and the deletions that wait for OK.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/NumbersDlg.h"
#include "apps/qvwrite/document/WDocument.h"
#include "platform/mfcui/PropertySheet.h"

using namespace wpdtest;

namespace {

// Runs the page modeless, so a test can type, look at the document and press OK or Cancel in
// between. The fixture owns the page and the sheet; the document is a raw pointer that is given up
// through OnCloseDocument.
class Numbers : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        // The skip above returns from SetUp with doc still null, yet TearDown runs all the same,
        // which is why it tests each pointer.
        doc = new CWDocument;
    }
    void TearDown() override
    {
        // The order matters: the window goes first, then the sheet that holds a pointer to the
        // page, then the page, and last the document the page was given.
        if (sheet) {
            if (sheet->m_hWnd)
                sheet->DestroyWindow();
            sheet.reset();
        }
        page.reset();
        if (doc)
            doc->OnCloseDocument();
        DialogTest::TearDown();
    }
    // The requested value is an index into the document's listStyles; with 0 no entry is selected
    // in the page's list.
    void Open(int requested)
    {
        page = std::make_unique<CNumbersDlg>(requested, doc, doc->GetMainBody());
        sheet = std::make_unique<CPropertySheet>(u"Bullets and Numbering");
        sheet->AddPage(page.get());
        ASSERT_TRUE(sheet->Create(frame));
    }
    void Type(int id, const char16_t* text) { page->SetDlgItemText(id, text); }
    std::u16string Text(int id)
    {
        CString s;
        page->GetDlgItemText(id, s);
        return std::u16string(s.GetString());
    }
    void Ok() { sheet->PressButton(PSBTN_OK); }
    void Cancel() { sheet->PressButton(PSBTN_CANCEL); }
    CWDocument* doc = nullptr;
    std::unique_ptr<CNumbersDlg> page;
    std::unique_ptr<CPropertySheet> sheet;
};

} // namespace

TEST_F(Numbers, ASelectionWithoutNumberingDisablesTheEditing)
{
    const size_t before = doc->listStyles.size();
    ASSERT_GE(before, 12u);
    Open(0);
    EXPECT_EQ(page->m_styles.GetCurSel(), -1);
    EXPECT_FALSE(page->GetDlgItem(55271)->IsWindowEnabled());
    EXPECT_FALSE(page->GetDlgItem(55363)->IsWindowEnabled());
    // The placeholder waits at the end while the page is open.
    EXPECT_EQ(doc->listStyles.size(), before + 1);
    Cancel();
    EXPECT_EQ(doc->listStyles.size(), before);
}

TEST_F(Numbers, EditingABuiltInListMakesANewStyleOnOK)
{
    const size_t before = doc->listStyles.size();
    // A copy, since it has to keep the state before the edit for the comparison after OK.
    const GListFormat builtIn = doc->listStyles[6].value;
    Open(6);
    ASSERT_GE(page->m_styles.GetCurSel(), 0);
    EXPECT_EQ(page->EffectiveIndex(), 6);
    Type(55363, u"(");
    // The first edit moves the page from built-in entry 6 to the placeholder, whose index is the
    // old size of the list.
    EXPECT_EQ(page->EffectiveIndex(), int(before));
    Ok();
    ASSERT_EQ(doc->listStyles.size(), before + 1);
    // The name carries the position counted from 1: with 12 styles before, the new one sits at
    // index 12 and is called Custom List 13.
    const std::string n = std::to_string(before + 1);
    EXPECT_EQ(std::u16string(doc->listStyles[before].Name()), u"Custom List " + std::u16string(n.begin(), n.end()));
    EXPECT_EQ(std::u16string(doc->listStyles[before].value.m_levels[0].m_szPrefix), u"(");
    EXPECT_TRUE(doc->listStyles[6].value.IsEqual(builtIn));
    EXPECT_EQ(page->GetChosenListStyle(), int(before));
}

TEST_F(Numbers, TypedStartsAndIncrementsStayInTheirLimits)
{
    Open(7);
    struct Case {
        int id;
        const char16_t* typed;
        int kept;
        const char16_t* shown;
    };
    // Starts are held to 1 to 999 and increments to 1 to 10. A value beyond a limit becomes that
    // limit both in the level and in the edit: 1500 is kept and shown as 999, -3 as 1.
    const Case cases[] = {
        {55347, u"1500", 999, u"999"}, {55347, u"0", 1, u"1"}, {55347, u"42", 42, u"42"},
        {55238, u"25", 10, u"10"},     {55238, u"-3", 1, u"1"}, {55238, u"7", 7, u"7"},
    };
    for (const Case& c : cases) {
        Type(c.id, c.typed);
        // The index is asked for after each typed value, because an edit can move the page from
        // the built-in list to the placeholder.
        const GListLevel& level = doc->listStyles[size_t(page->EffectiveIndex())].value.m_levels[0];
        EXPECT_EQ(c.id == 55347 ? level.m_nStart : level.m_nStep, c.kept);
        EXPECT_EQ(Text(c.id), c.shown);
    }
    Cancel();
}

TEST_F(Numbers, ADistanceChangesTheBuiltInListItself)
{
    const size_t before = doc->listStyles.size();
    // Two different, unusual distances, so that a page writing its own values on opening, or
    // swapping the two, would be noticed.
    doc->listStyles[8].value.m_levels[0].m_nNumberIndent = 55;
    doc->listStyles[8].value.m_levels[0].m_nNumberGap = 66;
    Open(8);
    // Opening the page changes nothing.
    EXPECT_EQ(doc->listStyles[8].value.m_levels[0].m_nNumberIndent, 55);
    EXPECT_EQ(doc->listStyles[8].value.m_levels[0].m_nNumberGap, 66);
    page->m_indent.SetValue(120);
    // The notification is sent by hand so that the page's change handler runs. Unlike a typed
    // prefix, a new distance leaves the effective index at 8 and is stored in the built-in entry.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55212, EN_CHANGE), 0);
    EXPECT_EQ(page->EffectiveIndex(), 8);
    Ok();
    EXPECT_EQ(doc->listStyles[8].value.m_levels[0].m_nNumberIndent, 120);
    EXPECT_EQ(doc->listStyles.size(), before); // no placeholder kept
}

TEST_F(Numbers, DeletionsWaitForOK)
{
    ASSERT_EQ(std::u16string(doc->listStyles[6].Name()), u"Numbers"); // named built-ins stay
    ListStyleEntry custom = doc->listStyles[6];
    // Five characters: the four letters and the terminating zero.
    std::copy_n(u"Mine", 5, custom.name);
    doc->listStyles.push_back(custom);
    // Measured after the push, so the custom style is the last entry, at before - 1.
    const size_t before = doc->listStyles.size();
    Open(int(before) - 1);
    EXPECT_EQ(page->EffectiveIndex(), int(before) - 1);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55286, BN_CLICKED), 0);
    // The click has not touched the document yet. The lookup ignores case, so mine finds Mine.
    EXPECT_EQ(FindListStyleByName(doc->listStyles, u"mine"), int(before) - 1);
    Cancel();
    EXPECT_EQ(doc->listStyles.size(), before);
    EXPECT_EQ(FindListStyleByName(doc->listStyles, u"MINE"), int(before) - 1);

    // The same deletion again, this time confirmed: only OK takes the entry out, and the built-in
    // it was copied from stays.
    Open(int(before) - 1);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55286, BN_CLICKED), 0);
    Ok();
    EXPECT_EQ(FindListStyleByName(doc->listStyles, u"Mine"), -1);
    EXPECT_EQ(std::u16string(doc->listStyles[6].Name()), u"Numbers");

    // Built-in lists are refused.
    Open(6);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55286, BN_CLICKED), 0);
    EXPECT_EQ(page->EffectiveIndex(), 6);
    Cancel();
}

TEST_F(Numbers, ThePreviewStopsAtTheFirstLevelWithoutNumber)
{
    // One style code per level; the 0 at the third level ends the preview. The first level gives
    // 1., the second is indented by two spaces and puts the previous number before its own letter,
    // and the third leaves only its four spaces of indent.
    GListFormat f(std::array<int, GListFormat::Levels>{1, 2, 0, 1, 1, 1, 1, 1, 1});
    f.m_levels[1].m_bShowPrevious = 1;
    f.m_levels[0].SetSuffix(u".");
    EXPECT_EQ(CNumbersDlg::PreviewText(f), u"1.\r\n  1.a.\r\n    ");
    GListFormat nine(std::array<int, GListFormat::Levels>{1, 1, 1, 1, 1, 1, 1, 1, 1});
    const std::u16string text = CNumbersDlg::PreviewText(nine);
    // With all nine levels numbered, each line ends in a line feed, the last one too.
    EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 9);
}
