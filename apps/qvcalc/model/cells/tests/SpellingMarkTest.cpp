// The spelling mark of typed texts while words are checked as typed.
#include "apps/qvcalc/frame/TextSpelling.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvspell/Speller.h"

using booktest::BookTest;

namespace {

class SpellingMark : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        CSAppSettings::Get().autoRecognize = 1;
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
        SpellItem probe;
        probe.text = u"hello";
        if (GetTextSpeller()->spellWord(probe).kind != 0)
            GTEST_SKIP() << "no English dictionary";
    }
    void TearDown() override
    {
        Close(m_wb);
        BookTest::TearDown();
    }
    bool Marked(int col, int row)
    {
        const CSCell* c = m_sheet->FindCell(WORD(row), BYTE(col));
        if (!c)
            return false;
        const CSCellFormat& r = CSCellFormatTable::Current()->GetAt(c->GetRecordIndex());
        return r.IsSet(CSCF_SPELLMARK) && (r.alignment & 0x20);
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

} // namespace

TEST_F(SpellingMark, TypedTextsWithARejectedWordAreMarked)
{
    std::u16string wrong;
    EXPECT_EQ(CheckTextSpelling(u"Hello, world's end", &wrong), 1);
    EXPECT_EQ(CheckTextSpelling(u"Hello wrld again", &wrong), 0);
    EXPECT_EQ(wrong, u"wrld");
    EXPECT_EQ(CheckTextSpelling(u"12 + 3", nullptr), 1);

    struct Case {
        const char16_t* typed;
        bool marked;
    } cases[] = {
        {u"Helo wrld", true}, {u"Hello world", false}, {u"=\"wrld\"", false}, {u"42", false}, {u"Speling", true},
    };
    for (const Case& c : cases) {
        Enter(*m_sheet, 0, 0, c.typed);
        EXPECT_EQ(Marked(0, 0), c.marked) << booktest::U8(c.typed);
    }
    // Checking off and the sheet checked again: the mark goes.
    CSAppSettings::Get().autoRecognize = 0;
    m_sheet->RecheckSpelling();
    EXPECT_FALSE(Marked(0, 0));
    CSAppSettings::Get().autoRecognize = 1;
    m_sheet->RecheckSpelling();
    EXPECT_TRUE(Marked(0, 0));
}

// The misspelt word goes out only with a rejection: a passing text or a null one empties it;
// with automatic spelling off nothing is checked and it is left alone.
TEST_F(SpellingMark, TheWordGoesOutOnlyWithARejection)
{
    std::u16string wrong = u"old";
    EXPECT_EQ(CheckTextSpelling(u"Hello world", &wrong), 1);
    EXPECT_EQ(wrong, u"");
    EXPECT_EQ(CheckTextSpelling(u"Hello wrld", &wrong), 0);
    EXPECT_EQ(wrong, u"wrld");
    EXPECT_EQ(CheckTextSpelling(nullptr, &wrong), 1);
    EXPECT_EQ(wrong, u"");
    CSAppSettings::Get().autoRecognize = 0;
    wrong = u"kept";
    EXPECT_EQ(CheckTextSpelling(u"Hello wrld", &wrong), 1) << "automatic spelling off";
    EXPECT_EQ(wrong, u"kept");
    CSAppSettings::Get().autoRecognize = 1;
}
