// List labels: counting through the labels of a style, level texts, the label record, and
// the width a label takes in its paragraph.
#include "apps/qvwrite/fields/ListLabel.h"

#include "apps/qvwrite/document/StyleTables.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldList.h"
#include "apps/qvwrite/formats/tests/ArchiveBytes.h"
#include "apps/qvwrite/text/TextBody.h"

#include <string>

namespace {

using qvwtest::Bytes;
using qvwtest::LoadBytes;
using qvwtest::StoreBytes;

class ListLabels : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
        body->InsertText(0, u"abcdefgh", nullptr, FALSE);
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // A new list style of the given level kinds; returns its index.
    int AddStyle(const std::array<int, 9>& kinds)
    {
        ListStyleEntry e;
        e.value = GListFormat(kinds);
        doc->listStyles.push_back(e);
        return int(doc->listStyles.size()) - 1;
    }
    GListFormat& StyleAt(int style) { return doc->listStyles[size_t(style)].value; }
    // Inserts a label before the n-th letter of the text (labels go in from the front).
    GList* Label(int letter, int style, BOOL continuing, int level)
    {
        const int pos = int(body->GetText().find(char16_t(u'a' + letter)));
        auto* label = new GList(pos, body, style, continuing, level);
        body->InsertField(label, FALSE);
        return label;
    }
    static std::u16string Text(GList* l) { return l->GetText(0); }

    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

constexpr std::array<int, 9> kDecimal{1, 1, 1, 1, 1, 1, 1, 1, 1};

} // namespace

TEST_F(ListLabels, ContinuingLabelsCountOnAndCloseUpWhenOneLeaves)
{
    const int style = AddStyle(kDecimal);
    const int other = AddStyle(kDecimal);
    GList* a = Label(0, style, FALSE, 1);
    GList* b = Label(1, style, TRUE, 1);
    GList* c = Label(2, style, TRUE, 1);
    EXPECT_EQ(Text(a), u"1.");
    EXPECT_EQ(Text(b), u"2.");
    EXPECT_EQ(Text(c), u"3.");
    EXPECT_EQ(c->FindPrevious(), b);
    EXPECT_EQ(c->FindListStart(), a);
    EXPECT_EQ(a->FindListStart(), a);
    EXPECT_EQ(a->FindPrevious(), nullptr);
    EXPECT_EQ(b->GetStyleName().Str(), u"QVWriteListStyle " + std::u16string(1, char16_t(u'0' + style / 10)) +
                                           std::u16string(1, char16_t(u'0' + style % 10)));
    // A step of 5 counts 1, 6, 11.
    StyleAt(style).Level(1).m_nStep = 5;
    a->Renumber();
    EXPECT_EQ(Text(c), u"11.");
    StyleAt(style).Level(1).m_nStep = 1;
    // The middle label moves to another list: the last one follows the first again.
    b->SetListStyle(other);
    EXPECT_EQ(Text(b), u"1.");
    EXPECT_EQ(Text(c), u"2.");
    EXPECT_EQ(c->FindPrevious(), a);
    // A continuing label without an earlier one starts its count.
    GList* lone = Label(3, AddStyle(kDecimal), TRUE, 1);
    EXPECT_EQ(Text(lone), u"1.");
    EXPECT_EQ(lone->FindListStart(), nullptr);
}

TEST_F(ListLabels, LevelsTakeCountersFromTheLabelAbove)
{
    const int style = AddStyle(kDecimal);
    StyleAt(style).Level(1).m_nStart = 4;
    GList* top = Label(0, style, FALSE, 1);
    GList* second = Label(1, style, TRUE, 2);
    GList* third = Label(2, style, TRUE, 2);
    EXPECT_EQ(Text(top), u"4.");
    EXPECT_EQ(second->m_anCounter[0], 4);
    EXPECT_EQ(second->m_anCounter[1], 1);
    EXPECT_EQ(Text(second), u"4.1.");
    EXPECT_EQ(Text(third), u"4.2.");
    // A deeper label in between does not decide: the next level-1 label follows the first.
    GList* back = Label(3, style, TRUE, 1);
    EXPECT_EQ(Text(back), u"5.");

    // From level 7 to level 2 leaves nothing of level 7.
    StyleAt(style).Level(7).SetPrefix(u"L7-");
    third->m_nLevel = 7;
    third->Renumber();
    EXPECT_NE(Text(third).find(u"L7-"), std::u16string::npos);
    third->m_nLevel = 2;
    third->Renumber();
    EXPECT_EQ(Text(third), u"4.2.");

    // A bullet level never continues a count.
    const int bullets = AddStyle({101, 101, 101, 101, 101, 101, 101, 101, 101});
    StyleAt(bullets).Level(1).m_nStart = 3;
    Label(4, bullets, FALSE, 1)->m_anCounter[0] = 9;
    GList* bullet = Label(5, bullets, TRUE, 1);
    EXPECT_EQ(bullet->m_anCounter[0], 3);
}

TEST_F(ListLabels, LabelTextEndsBeforeThePartThatWouldPass127)
{
    const int style = AddStyle(kDecimal);
    for (GListLevel& l : StyleAt(style).m_levels) {
        l.SetPrefix(u"ppppppppppppppp");
        l.SetSuffix(u"sssssssssssssss");
    }
    GList* deep = Label(0, style, FALSE, 9);
    const std::u16string t = Text(deep);
    // Each level gives 15 + 1 + 15 units: four whole levels fit, the fifth prefix does not.
    EXPECT_EQ(t.size(), 124u);
    EXPECT_EQ(t.back(), u's');
}

TEST_F(ListLabels, RecordRoundTripsAndFileLevelsAreChecked)
{
    const int style = AddStyle(kDecimal);
    Label(0, style, FALSE, 1);
    GList* b = Label(1, style, TRUE, 3);
    Bytes expected;
    expected.u8(6).u32(b->m_nPos).u32(style).u32(3).u32(1).u32(1).u32(1);
    for (int i = 3; i < 9; ++i)
        expected.u32(1);
    expected.u32(1);
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { b->Store(ar); }), expected.b);

    const auto list = StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *body, FALSE); });
    CTextBody* target = doc->GetBody(1);
    target->InsertText(0, u"abcdefgh", nullptr, FALSE);
    LoadBytes(list, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, FALSE); });
    ASSERT_EQ(target->fields.GetCount(), 2);
    ASSERT_EQ(target->fields[1]->m_nKind, GField::List);
    auto* back = static_cast<GList*>(target->fields[1]);
    EXPECT_EQ(back->m_nLevel, 3);
    EXPECT_EQ(Text(back), u"1.1.1.");
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *target, FALSE); }), list);

    // A level outside 1..9 from a file reads as level 1.
    Bytes bad;
    bad.u8(6).u32(0).u32(style).u32(12);
    for (int i = 0; i < 10; ++i)
        bad.u32(1);
    GList odd;
    odd.m_pBody = body;
    LoadBytes(std::vector<BYTE>(bad.b.begin() + 1, bad.b.end()), [&](CArchive& ar) { odd.Load(ar); });
    EXPECT_EQ(odd.m_nLevel, 1);

    std::unique_ptr<GField> copy(b->Clone());
    EXPECT_EQ(copy->m_pOrigin, b);
    EXPECT_EQ(static_cast<GList*>(copy.get())->m_nLevel, 3);
    EXPECT_EQ(copy->GetString().Str(), b->GetString().Str());
    // Compaction moves the style index down by the entries removed before it.
    std::vector<int> removed(size_t(style) + 1, 0);
    removed[size_t(style)] = 2;
    copy->RemapListStyle(removed);
    EXPECT_EQ(copy->GetListStyle(), style - 2);
}

TEST_F(ListLabels, WidthFollowsIndentsTabsOrTheNumberIndent)
{
    const int style = AddStyle(kDecimal);
    GList* label = Label(0, style, FALSE, 1);
    SIZE size{};
    int ascent = 0;
    // Centred: the label's own width.
    body->SetParaAlignment(0, 1, 2);
    label->Measure(size, nullptr, ascent, 0);
    const int natural = size.cx;
    EXPECT_GT(natural, 0);
    EXPECT_LT(natural, 200);
    EXPECT_GT(ascent, 0);
    // Left-aligned with a hanging indent: the label reaches the left indent.
    body->SetParaAlignment(0, 1, 1);
    body->SetParaLeftIndent(0, 1, 300);
    body->SetParaFirstLineIndent(0, 1, 0);
    label->Measure(size, nullptr, ascent, 0);
    EXPECT_EQ(size.cx, 300);
    body->SetParaAlignment(0, 1, 2);

    // An undefined format: the number indent widens to the label, and the width is gap + space.
    StyleAt(style).m_bDefined = 0;
    StyleAt(style).Level(1).m_nNumberIndent = 0;
    StyleAt(style).Level(1).m_nNumberGap = 64;
    label->Renumber();
    EXPECT_EQ(StyleAt(style).Level(1).m_nNumberIndent, 64 + natural);
    label->Measure(size, nullptr, ascent, 0);
    EXPECT_EQ(size.cx, 64 + natural);
}

// The texts of the levels above show beneath a numbered level but not beneath a bullet: the
// label's text keeps them, its measured width does not.
TEST_F(ListLabels, ABulletLevelMeasuresWithoutTheLevelsAbove)
{
    const int style = AddStyle({1, 101, 1, 1, 1, 1, 1, 1, 1});
    Label(0, style, FALSE, 1);
    GList* label = Label(1, style, TRUE, 2);
    body->SetParaAlignment(0, body->GetTextLength() - 1, 2);
    const auto width = [&] {
        SIZE size{};
        int ascent = 0;
        label->Measure(size, nullptr, ascent, 0);
        return size.cx;
    };
    const int alone = width();
    StyleAt(style).Level(2).m_bShowPrevious = 1;
    label->Renumber();
    EXPECT_EQ(Text(label).substr(0, 2), u"1.");
    EXPECT_EQ(width(), alone);
    // A numbered level shows the levels above in its width too.
    StyleAt(style).Level(2).m_nKind = 1;
    label->Renumber();
    EXPECT_EQ(Text(label).substr(0, 3), u"1.1");
    EXPECT_GT(width(), alone);
}
