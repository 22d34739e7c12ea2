// The loops over the open workbooks: changed options reach every sheet of every workbook (the
// default format and the spelling marks too), the automatic-spelling switch re-marks the active
// sheets, and the current format tables are the caller's again afterwards.
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/DocumentLoops.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/OptionsSheet.h"
#include "apps/qvcalc/frame/StatusBar.h"
#include "apps/qvcalc/frame/TextSpelling.h"
#include "apps/qvcalc/formatdlg/FontPage.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "platform/mfc/AppProfile.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvspell/Speller.h"

namespace {

// Runs the program with its open workbook and checks that settings changed in one place arrive in
// the sheets. A test changes the shared CSAppSettings directly and calls ApplySettingsToDocuments,
// or lets a scripted Options dialog or the status bar's switch do both, then reads the sheets
// back. The settings and the current format tables are global to the process. So TearDown puts
// fresh settings back, and the helpers that look up a cell's format record make the workbook's own
// tables current first.
class DocumentLoops : public frametest::ProgramTest {
protected:
    void TearDown() override
    {
        // Get() hands out the one shared object, so assigning to it resets every setting at once.
        // Without this a limit such as maxRow 999 would carry over into the next test.
        CSAppSettings::Get() = CSAppSettings();
        ProgramTest::TearDown();
    }
    CSWorkbook* SecondBook()
    {
        // A null path makes the template create a new, untitled document. The cast gives null when
        // that fails, which the callers assert on before they use the workbook.
        auto* second = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->OpenDocumentFile(nullptr));
        TestPumpMessages();
        return second;
    }
};

} // namespace

TEST_F(DocumentLoops, EverySheetOfEveryWorkbookTakesTheSettings)
{
    CSWorkbook* second = SecondBook();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, book);
    CSAppSettings& s = CSAppSettings::Get();
    // Both limits are last indexes counted from 0, so 999 means 1000 rows and 99 means 100
    // columns.
    s.maxRow = 999;
    s.maxCol = 99;
    // The three current table pointers are noted before the loops run. The loops switch them for
    // each workbook, and the end of the test compares them with these values.
    CSCellFormatTable* const records = CSCellFormatTable::Current();
    CCCellFormatTable* const cellFormats = CCCellFormatTable::CCellFormats;
    CCNumberFormatTable* const numberFormats = CCNumberFormatTable::NumFormats;
    std::vector<std::pair<CSWorkbook*, CSCellFormatTable*>> visited;
    // The table pointer is taken inside the callback, because the visited workbook's tables are
    // current only during its visit. Read after the loop, both entries would show the caller's
    // table.
    ForEachOpenWorkbook([&](CSWorkbook& wb) { visited.emplace_back(&wb, CSCellFormatTable::Current()); });
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited[0].first, book);
    EXPECT_EQ(visited[1].first, second);
    EXPECT_NE(visited[0].second, visited[1].second) << "each workbook's own tables while visited";
    ApplySettingsToDocuments();
    for (CSWorkbook* wb : {book, second}) {
        // A workbook without sheets would pass the inner loop without one check, so the count is
        // asserted first.
        ASSERT_GT(wb->GetSheetCount(), 0);
        for (int i = 0; i < wb->GetSheetCount(); ++i) {
            EXPECT_EQ(wb->GetSheet(i)->GetLastRow(), 999) << i;
            EXPECT_EQ(wb->GetSheet(i)->GetLastColumn(), 99) << i;
        }
    }
    EXPECT_EQ(CSCellFormatTable::Current(), records);
    EXPECT_EQ(CCCellFormatTable::CCellFormats, cellFormats);
    EXPECT_EQ(CCNumberFormatTable::NumFormats, numberFormats);
}

TEST_F(DocumentLoops, OkOnTheOptionsSheetAppliesThemToTheOpenSheets)
{
    // The script stands ready before the command is sent, since the dialog takes its answers from
    // it: 500 goes into the rows box, then OK closes the dialog.
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{CSIDC_OPT_ROWS, u"500"}}}});
    Command(ID_S_TOOLS_OPTIONS);
    // The box holds a count and the setting a last index, so 500 rows become 500 - 1 = 499.
    EXPECT_EQ(CSAppSettings::Get().maxRow, 499);
    EXPECT_EQ(sheet->GetLastRow(), 499) << "the open sheet took the new limit";
}

TEST_F(DocumentLoops, OkOnTheOptionsSheetGivesTheOpenSheetsTheNewDefaultFormat)
{
    // Were 14 already the default, the formats applied below would not differ from it and the test
    // would prove nothing.
    ASSERT_NE(CSAppSettings::Get().fontSize, 14);
    // Row 5 and cell A1 at 14 points of their own.
    CSFormat big;
    big.Record().size = 14;
    big.Record().flags |= CSCF_SIZE;
    // The range is left, top, right, bottom from 0, so this is row 5 over its full width. That
    // width is what gives the row a record of its own, which is asserted below.
    sheet->ApplyFormatToRange({0, 4, sheet->GetLastColumn(), 4}, big, nullptr);
    sheet->SetCellText(0, 0, u"x");
    sheet->ApplyFormatToRange({0, 0, 0, 0}, big, nullptr);
    ASSERT_NE(sheet->GetRowRecord(4), nullptr);
    // Tells whether A1's record carries a size of its own. The cell holds only a record index,
    // which has a meaning only in its own workbook's table, so that table is made current before
    // the lookup.
    auto ownSize = [&] {
        book->MakeFormatTablesCurrent();
        const CSCell* c = sheet->FindCell(0, 0);
        return c && CSCellFormatTable::Current()->GetAt(c->GetRecordIndex()).IsSet(CSCF_SIZE);
    };
    ASSERT_TRUE(ownSize());

    // One OK changes three things: the default size becomes 14, automatic cell size goes off and
    // the column width becomes 120.
    HeadlessScriptSetForTesting({{u"Options", IDOK,
                                  {{CSIDC_FONT_SIZES, u"14"}, {CSIDC_OPT_AUTO_CELL_SIZE, u"0"},
                                   {CSIDC_OPT_COLUMN_SIZE, u"120"}}}});
    Command(ID_S_TOOLS_OPTIONS);
    ASSERT_EQ(CSAppSettings::Get().fontSize, 14);
    book->MakeFormatTablesCurrent();
    CSFormat shown;
    sheet->GetDefaultDisplayFormat(shown);
    EXPECT_EQ(shown.Record().size, 14) << "the open sheet shows the new default";
    EXPECT_EQ(sheet->GetDefaultColumnWidth(), 120);
    // The row's own 14 now equals the default 14, so its record says nothing more and is dropped;
    // null means the row has none.
    EXPECT_EQ(sheet->GetRowRecord(4), nullptr) << "the row only repeated the new default";
    EXPECT_FALSE(ownSize()) << "the cell's own size is the default now";
}

TEST_F(DocumentLoops, TheAutomaticSpellingSwitchReMarksTheActiveSheets)
{
    SpellItem probe;
    probe.text = u"hello";
    // A correctly spelled word must come back with kind 0. If there is no speller, or it rejects
    // even this word, the marks cannot be tested and the test is skipped instead of failing.
    if (!GetTextSpeller() || GetTextSpeller()->spellWord(probe).kind != 0)
        GTEST_SKIP() << "no English dictionary";
    // Checking is off before the text is typed, so the marks seen later can come only from the
    // switch and not from the entry.
    CSAppSettings::Get().autoRecognize = 0;
    sheet->SetCellText(0, 0, u"Helo wrld");
    auto marked = [&] {
        book->MakeFormatTablesCurrent();
        const CSCell* c = sheet->FindCell(0, 0);
        if (!c)
            return false;
        const CSCellFormat& r = CSCellFormatTable::Current()->GetAt(c->GetRecordIndex());
        // Both parts are needed for a mark: the record's CSCF_SPELLMARK flag and bit 0x20 of its
        // alignment.
        return r.IsSet(CSCF_SPELLMARK) && (r.alignment & 0x20) != 0;
    };
    ASSERT_FALSE(marked()) << "typed while checking was off";
    // The first toggle takes the setting from 0 to 1 and marks the text already there; the second
    // takes it back and the mark must go.
    frame->GetSheetStatusBar().Impl().ToggleAutoRecognize();
    EXPECT_EQ(CSAppSettings::Get().autoRecognize, 1u);
    EXPECT_TRUE(marked()) << "the switch re-checked the sheet";
    frame->GetSheetStatusBar().Impl().ToggleAutoRecognize();
    EXPECT_FALSE(marked());
}

TEST_F(DocumentLoops, SpellingSwitchedOnInTheOptionsReMarksEveryOpenSheet)
{
    SpellItem probe;
    probe.text = u"hello";
    if (!GetTextSpeller() || GetTextSpeller()->spellWord(probe).kind != 0)
        GTEST_SKIP() << "no English dictionary";
    CSAppSettings::Get().autoRecognize = 0;
    // A second sheet of the same workbook that is not the active one. It shows whether the Options
    // dialog reaches further than the sheet in view.
    CSDoc* other = book->GetSheet(1);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, sheet);
    for (CSDoc* d : {sheet, other})
        d->SetCellText(0, 0, u"Helo wrld");
    auto marked = [&](CSDoc* d) {
        book->MakeFormatTablesCurrent();
        const CSCell* c = d->FindCell(0, 0);
        if (!c)
            return false;
        const CSCellFormat& r = CSCellFormatTable::Current()->GetAt(c->GetRecordIndex());
        return r.IsSet(CSCF_SPELLMARK) && (r.alignment & 0x20) != 0;
    };
    ASSERT_FALSE(marked(sheet));
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{CSIDC_OPT_AUTO_RECOGNIZE, u"1"}}}});
    Command(ID_S_TOOLS_OPTIONS);
    ASSERT_EQ(CSAppSettings::Get().autoRecognize, 1u);
    EXPECT_TRUE(marked(sheet));
    EXPECT_TRUE(marked(other)) << "not only the active sheet";
    // Switched off again there, the marks go.
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{CSIDC_OPT_AUTO_RECOGNIZE, u"0"}}}});
    Command(ID_S_TOOLS_OPTIONS);
    EXPECT_FALSE(marked(sheet));
    EXPECT_FALSE(marked(other));
}

TEST_F(DocumentLoops, TheSpellingSwitchAndTheOptionsPushTheSpellingSettingsToTheApplication)
{
    const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    ASSERT_NE(profile, nullptr);
    if (CSAppSettings::Get().spellLanguage == 0)
        GTEST_SKIP() << "no spelling language: the colour is not taken";
    // The colour is written to the profile and not to the settings object, so 5 can reach the
    // application only if the toggle loads the spelling settings from the profile again.
    profile->WriteProfileInt(u"Spelling", u"Spell Error Foreground Color", 5);
    frame->GetSheetStatusBar().Impl().ToggleAutoRecognize();
    EXPECT_EQ(app->GetSpellErrorColor(), 5) << "reloaded and applied";

    // Two answers are queued: the first presses the Defaults button, the second leaves the dialog
    // with Cancel. The colour checked afterwards therefore owes nothing to an OK.
    HeadlessScriptSetForTesting({{u"Options", CSIDC_OPT_DEFAULTS, {}}, {u"Options", IDCANCEL, {}}});
    Command(ID_S_TOOLS_OPTIONS);
    EXPECT_EQ(app->GetSpellErrorColor(), CSAppSettings::Get().spellErrorColor) << "the defaults applied at once";
    EXPECT_NE(app->GetSpellErrorColor(), 5);
}

TEST_F(DocumentLoops, SheetsAtThePreviousDefaultsTakeTheNewOnesAndTheViewOptions)
{
    const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    ASSERT_NE(profile, nullptr);
    CSWorkbook* second = SecondBook();
    ASSERT_NE(second, nullptr);
    CSDoc* own = second->GetSheet(0);
    ASSERT_NE(own, nullptr);
    // The second workbook's sheet has a margin, a header text and a zoom of its own.
    std::array<int, 4> margins = own->GetMargins();
    margins[0] = 50;
    own->SetMargins(margins);
    CSHeaderFooterData header = own->GetHeader();
    header.text[0] = u"Own";
    own->SetHeader(header);
    own->SetZoom(150);
    // The setup above has edited the workbooks, so the flags are cleared here. IsModified then
    // tells only what ApplySettingsToDocuments did.
    book->SetModifiedFlag(FALSE);
    second->SetModifiedFlag(FALSE);

    CSAppSettings& s = CSAppSettings::Get();
    const int oldLeft = sheet->GetMargins()[0];
    // A sheet follows a new default only where its value equals the previous one, so the first
    // sheet must start out at the default margin.
    ASSERT_EQ(oldLeft, s.pageMargins[0]);
    s.SetLeftMargin(*profile, oldLeft + 24);
    CSHeaderFooterData newHeader = s.header;
    newHeader.text[0] = u"Left text";
    s.SetHeaderDefaults(*profile, newHeader);
    s.zoom = 75;
    s.viewGrid = 0;
    s.viewFormulas = 1;
    s.autoCalc = 0;
    ApplySettingsToDocuments();

    EXPECT_EQ(sheet->GetMargins()[0], oldLeft + 24);
    EXPECT_EQ(sheet->GetHeader().text[0], CString(u"Left text"));
    EXPECT_TRUE(book->IsModified());
    // 50 was not the previous default, so it counts as the sheet's own value and is not replaced
    // by oldLeft + 24.
    EXPECT_EQ(own->GetMargins()[0], 50) << "a margin of the sheet's own stays";
    EXPECT_EQ(own->GetHeader().text[0], CString(u"Own"));
    // The view options know no such exception: grid, formulas and automatic calculation change on
    // both sheets, unlike margin, header and zoom.
    for (CSDoc* d : {sheet, own}) {
        EXPECT_FALSE(d->GetShowGrid());
        EXPECT_TRUE(d->IsShowingFormulas());
        EXPECT_FALSE(d->GetAutoCalc());
    }
    EXPECT_EQ(sheet->GetZoom(), 75);
    EXPECT_EQ(own->GetZoom(), 150) << "the sheet's own zoom";

    // Options that change nothing of a sheet's defaults leave the workbooks unmodified.
    book->SetModifiedFlag(FALSE);
    // Nothing changed since the last call, so the previous and the new defaults are the same and
    // no sheet has anything to take over.
    ApplySettingsToDocuments();
    EXPECT_FALSE(book->IsModified());
}
