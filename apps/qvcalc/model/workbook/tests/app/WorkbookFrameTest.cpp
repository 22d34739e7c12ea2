// The workbook in the program: its spelling command (a session over the selection from the active
// cell, with the cell in spelling entry; a second command ends it) and the entry a close
// commits first.
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/DocumentLoops.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/SheetSpelling.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "libs/qvow/sheet/UiUnits.h"
#include "platform/user/TestInput.h"
#include "support/qvspell/Speller.h"

namespace {

using WorkbookSpelling = frametest::ProgramTest;

TEST_F(WorkbookSpelling, TheCommandRunsOverTheSelectionAndASecondOneEndsIt)
{
    CSpeller* speller = app->GetSpeller();
    ASSERT_NE(speller, nullptr);
    SpellItem probe;
    probe.text = u"hello";
    if (speller->spellWord(probe).kind != 0)
        GTEST_SKIP() << "no English dictionary";
    sheet->SetCellText(0, 0, u"fine");
    sheet->SetCellText(1, 1, u"teh");
    sheet->SetCellText(4, 4, u"qzxvb"); // outside the selection
    grid().SelectRangeWithActive(RECT{0, 0, 2, 2}, POINT{0, 0});
    book->OnSpelling(RECT{0, 0, 2, 2}, grid());
    ASSERT_TRUE(speller->isInSpell());
    EXPECT_EQ(GetSheetSpellingSheet(), sheet);
    EXPECT_EQ(grid().GetFrameData()->GetEditMode(), CSEDIT_SPELL);
    EXPECT_EQ(grid().GetActiveCell().x, 1) << "the first wrong word's cell";
    EXPECT_EQ(grid().GetActiveCell().y, 1);

    book->OnSpelling(RECT{0, 0, 2, 2}, grid());
    EXPECT_FALSE(speller->isInSpell());
    EXPECT_EQ(GetSheetSpellingSheet(), nullptr);
    EXPECT_EQ(grid().GetFrameData()->GetEditMode(), CSEDIT_NONE);
    speller->endSpell();
}

using WorkbookFrame = frametest::ProgramTest;

TEST_F(WorkbookFrame, AskingToSaveCommitsTheEntryInProgressFirst)
{
    grid().SelectRangeWithActive(RECT{2, 3, 2, 3}, POINT{2, 3});
    CSFrameData& data = *grid().GetFrameData();
    data.BeginEdit(u"42", CSEDIT_ENTER);
    ASSERT_EQ(data.GetEditMode(), CSEDIT_ENTER);
    HeadlessScriptSetForTesting({{u"Save changes", IDNO, {}}});
    EXPECT_TRUE(book->SaveModified());
    EXPECT_EQ(data.GetEditMode(), CSEDIT_NONE);
    CSCell* cell = sheet->FindCellAt(2, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetValueString(*sheet->ctx()), u"42");
}

TEST_F(WorkbookFrame, TheUnitOptionChangesTheDrawingLayersUnitInEveryWorkbook)
{
    auto* second = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->OpenDocumentFile(nullptr));
    ASSERT_NE(second, nullptr);
    for (CSWorkbook* wb : {book, second})
        ASSERT_NE(calcdraw::GetDrawingHolder(*wb), nullptr);
    CSAppSettings::Get().metric = 1;
    ApplySettingsToDocuments();
    for (CSWorkbook* wb : {book, second})
        EXPECT_DOUBLE_EQ(calcdraw::GetDrawingHolder(*wb)->ctx.get<double>(qvo::key_points_to_unit), 1.0 / 72);
    CSAppSettings::Get().metric = 0;
    ApplySettingsToDocuments();
    for (CSWorkbook* wb : {book, second})
        EXPECT_DOUBLE_EQ(calcdraw::GetDrawingHolder(*wb)->ctx.get<double>(qvo::key_points_to_unit), 2.54 / 72);
}

} // namespace
