// The status bar's spelling menu over a misspelt active cell: the speller's suggestions in its
// order above the word's commands, a chosen suggestion entered into the cell, a word added to
// the user dictionary taking the cell's mark away, and the bare menu where no suggestion is
// offered or no language is set.
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/StatusBar.h"
#include "apps/qvcalc/frame/TextSpelling.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvspell/Speller.h"

namespace {

// Tests the status bar's spelling menu in two ways: by loading it and listing its items, and by
// queuing a choice and right-clicking the pane. SetUp switches recognition and suggestions on in
// the shared application settings, and TearDown puts the defaults back. Cell marks are read from
// the workbook's format tables.
class SpellingMenu : public frametest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        SpellItem probe;
        probe.text = u"hello";
        if (!GetTextSpeller() || GetTextSpeller()->spellWord(probe).kind != 0)
            GTEST_SKIP() << "no English dictionary";
        CSAppSettings::Get().autoRecognize = 1;
        CSAppSettings::Get().alwaysSuggest = 1;
    }
    void TearDown() override
    {
        // The settings object is shared by the whole process, so a test's changes, such as the
        // spelling language, would otherwise carry over into the next test.
        CSAppSettings::Get() = CSAppSettings();
        ProgramTest::TearDown();
    }
    CSStatusBar& bar() { return frame->GetSheetStatusBar(); }
    bool Marked()
    {
        // Current() below depends on this call: the cell's record index only has meaning in its
        // own workbook's tables.
        book->MakeFormatTablesCurrent();
        const CSCell* c = sheet->FindCell(0, 0);
        if (!c)
            return false;
        const CSCellFormat& r = CSCellFormatTable::Current()->GetAt(c->GetRecordIndex());
        // The bit in alignment counts only together with the flag that says the format sets it, so
        // both are required.
        return r.IsSet(CSCF_SPELLMARK) && (r.alignment & 0x20) != 0;
    }
    // Items top-down: id, or 0 for a separator; disabled ones negative.
    static std::vector<int> Items(HMENU menu)
    {
        std::vector<int> ids;
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            const UINT state = ::GetMenuState(menu, UINT(i), MF_BYPOSITION);
            // Separators are recognised by state and listed as 0, which negation leaves unchanged.
            const int id = (state & MF_SEPARATOR) ? 0 : int(::GetMenuItemID(menu, i));
            ids.push_back((state & MF_GRAYED) ? -id : id);
        }
        return ids;
    }
    static std::u16string ItemText(HMENU menu, int pos)
    {
        char16_t text[256] = {};
        ::GetMenuStringW(menu, UINT(pos), text, 256, MF_BYPOSITION);
        return text;
    }
    // Clicks the middle of the pane. The menu opens in answer to the click, so a test must queue
    // its choice with TestPopupMenuChoose beforehand.
    void RightClickSpellingPane()
    {
        RECT pane{};
        bar().GetItemRect(bar().CommandToIndex(ID_S_INDICATOR_SPELLING), &pane);
        bar().SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM((pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2));
        TestPumpMessages();
    }
};

} // namespace

TEST_F(SpellingMenu, SuggestionsComeFirstInTheSpellersOrderAndAChoiceIsEntered)
{
    sheet->SetCellText(0, 0, u"Helo wrld");
    ASSERT_TRUE(Marked());
    CSStatusBarImpl& impl = bar().Impl();
    // The misspelt word and its suggestions are read after this refresh, which brings the pane up
    // to date with the new cell text.
    impl.UpdateSpellingPane();
    ASSERT_EQ(impl.GetMisspeltWord(), u"Helo");
    const std::vector<std::u16string> offered = impl.GetSuggestions();
    ASSERT_FALSE(offered.empty());
    // The menu shows at most ten suggestions, however many the speller offers.
    const int n = int(std::min<size_t>(offered.size(), 10));

    HMENU loaded = nullptr;
    // Two handles come back: the returned one is the menu to inspect, and loaded is the one the
    // caller must destroy.
    HMENU menu = impl.LoadSpellingMenu(loaded, true);
    ASSERT_NE(menu, nullptr);
    std::vector<int> expected;
    for (int i = 0; i < n; ++i)
        expected.push_back(ID_S_SPELL_SUGGESTION_0 + n - 1 - i);
    for (int id : {0, int(ID_S_SPELL_ADD_WORD), 0, int(ID_S_SPELL_AUTO_RECOGNIZE), int(ID_S_TOOLS_SPELLING)})
        expected.push_back(id);
    EXPECT_EQ(Items(menu), expected);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(ItemText(menu, i), offered[size_t(i)]) << i;
        // Slots follow the ids and not the positions: with three suggestions, offered[0] sits in
        // slot 2.
        EXPECT_EQ(impl.SuggestionSlotForTesting(n - 1 - i), offered[size_t(i)]) << "the slot of the item's command";
    }
    EXPECT_TRUE(::GetMenuState(menu, ID_S_SPELL_AUTO_RECOGNIZE, MF_BYCOMMAND) & MF_CHECKED);
    ::DestroyMenu(loaded);

    // The first suggestion chosen from the pane's menu replaces the word in the cell.
    TestPopupMenuChoose(ID_S_SPELL_SUGGESTION_0 + n - 1);
    RightClickSpellingPane();
    int kind = 0;
    // Only the first misspelt word is replaced; "wrld" is wrong too but stays as it was.
    EXPECT_EQ(sheet->GetCellEditText(0, 0, kind), offered[0] + u" wrld");
}

TEST_F(SpellingMenu, WithoutSuggestionsOrLanguageTheMenuStaysBare)
{
    sheet->SetCellText(0, 0, u"Helo wrld");
    CSStatusBarImpl& impl = bar().Impl();
    impl.UpdateSpellingPane();
    // The negative entry is a disabled item that takes the place of the suggestions; the word can
    // still be added to the dictionary.
    const std::vector<int> bare{-37078, 0, int(ID_S_SPELL_ADD_WORD), 0, int(ID_S_SPELL_AUTO_RECOGNIZE),
                                int(ID_S_TOOLS_SPELLING)};
    // Each case removes one condition for suggestions and keeps the other, so either alone must be
    // enough to give the bare menu.
    struct Case {
        const char* what;
        bool mainBar;
        DWORD alwaysSuggest;
    } cases[] = {{"in-place bar", false, 1}, {"suggestions off", true, 0}};
    for (const Case& c : cases) {
        CSAppSettings::Get().alwaysSuggest = c.alwaysSuggest;
        HMENU loaded = nullptr;
        HMENU menu = impl.LoadSpellingMenu(loaded, c.mainBar);
        ASSERT_NE(menu, nullptr) << c.what;
        EXPECT_EQ(Items(menu), bare) << c.what;
        EXPECT_EQ(impl.SuggestionSlotForTesting(0), u"") << c.what;
        ::DestroyMenu(loaded);
    }
    // A correct cell: the pane's own commands only.
    sheet->SetCellText(0, 0, u"Hello world");
    HMENU loaded = nullptr;
    HMENU menu = impl.LoadSpellingMenu(loaded, true);
    ASSERT_NE(menu, nullptr);
    // Suggestions are still switched off from the last case, yet the disabled item and the add
    // command are gone too: those depend on a misspelt word.
    EXPECT_EQ(Items(menu), (std::vector<int>{int(ID_S_SPELL_AUTO_RECOGNIZE), int(ID_S_TOOLS_SPELLING)}));
    ::DestroyMenu(loaded);
    CSAppSettings::Get().spellLanguage = -1;
    EXPECT_EQ(impl.LoadSpellingMenu(loaded, true), nullptr) << "no spelling language";
    // A null result doesn't rule out a loaded menu, so the handle is checked separately.
    if (loaded)
        ::DestroyMenu(loaded);
}

TEST_F(SpellingMenu, AnAddedWordLosesItsMark)
{
    sheet->SetCellText(0, 0, u"Qzxvbo");
    ASSERT_TRUE(Marked());
    bar().Impl().UpdateSpellingPane();
    ASSERT_EQ(bar().Impl().GetMisspeltWord(), u"Qzxvbo");
    TestPopupMenuChoose(ID_S_SPELL_ADD_WORD);
    RightClickSpellingPane();
    // The cell's text was never changed, so the mark can only go if the cell is checked again
    // after the word is added.
    EXPECT_FALSE(Marked()) << "the active sheets were checked again";
}
