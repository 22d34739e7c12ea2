// A Range of several areas changes its formats as one step: one undo takes the change back from
// every area, and a protected area refuses it everywhere.
#include "apps/qvcalc/automation/AutoInterfaces.h"
#include "apps/qvcalc/automation/AutoSheets.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <gtest/gtest.h>

namespace {

class RangeFormat : public booktest::BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        book = NewBook();
        ASSERT_TRUE(book->OnNewDocument());
        sheet = book->GetSheet(0);
        ASSERT_NE(sheet, nullptr);
    }
    void TearDown() override
    {
        Close(book);
        BookTest::TearDown();
    }
    LONG BoldOf(std::vector<CSRange> list)
    {
        IQVSRange* range = nullptr;
        EXPECT_EQ(calcauto::CSAutoRange::Create(book, sheet, std::move(list), &range), S_OK);
        IQVSFont* font = nullptr;
        LONG bold = -1;
        if (range && SUCCEEDED(range->get_Font(&font)) && font) {
            font->get_Bold(&bold);
            font->Release();
        }
        if (range)
            range->Release();
        return bold;
    }
    HRESULT PutBold(std::vector<CSRange> list)
    {
        IQVSRange* range = nullptr;
        HRESULT hr = calcauto::CSAutoRange::Create(book, sheet, std::move(list), &range);
        IQVSFont* font = nullptr;
        if (SUCCEEDED(hr) && SUCCEEDED(hr = range->get_Font(&font)))
            hr = font->put_Bold(1);
        if (font)
            font->Release();
        if (range)
            range->Release();
        return hr;
    }

    CSWorkbook* book = nullptr;
    CSDoc* sheet = nullptr;
    const CSRange a1a2{0, 0, 0, 1};
    const CSRange c3{2, 2, 2, 2};
};

TEST_F(RangeFormat, OneUndoTakesBackTheChangeOfEveryArea)
{
    ASSERT_EQ(PutBold({a1a2, c3}), S_OK);
    EXPECT_EQ(BoldOf({a1a2}), 1);
    EXPECT_EQ(BoldOf({c3}), 1);
    sheet->Undo();
    EXPECT_EQ(BoldOf({a1a2}), 0) << "the first area's change is part of the one step";
    EXPECT_EQ(BoldOf({c3}), 0);
}

TEST_F(RangeFormat, AProtectedAreaRefusesTheChangeEverywhere)
{
    // A1:A2 unlocked, C3 locked; then the sheet is protected.
    for (const auto& [area, locked] : {std::pair{a1a2, 0}, std::pair{c3, 1}}) {
        IQVSRange* range = nullptr;
        ASSERT_EQ(calcauto::CSAutoRange::Create(book, sheet, {area}, &range), S_OK);
        ASSERT_EQ(range->put_Locked(locked), S_OK);
        range->Release();
    }
    sheet->Protect(u"");
    booktest::Shown().clear();
    EXPECT_EQ(PutBold({a1a2, c3}), S_OK);
    EXPECT_EQ(booktest::Shown().size(), 1u) << "the sheet says why, once";
    EXPECT_EQ(BoldOf({a1a2}), 0) << "nothing changed in the unlocked area either";
    EXPECT_EQ(BoldOf({c3}), 0);
    EXPECT_EQ(PutBold({a1a2}), S_OK);
    EXPECT_EQ(BoldOf({a1a2}), 1) << "the unlocked area alone takes it";
}

} // namespace
