#include "apps/qvwrite/document/StyleTables.h"

#include "WriteTestEnv.h"

#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/mfc/Exceptions.h"

#include <vector>

namespace {

std::vector<UINT> g_shownIds;
int RecordMessageId(LPCWSTR, UINT, UINT helpId)
{
    g_shownIds.push_back(helpId);
    return IDOK;
}

class StyleTables : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    FontStyleEntry Named(const char16_t* name, INT size)
    {
        FontStyleEntry e;
        e.SetName(name);
        e.value = doc->fontStyles[0].value;
        e.value.m_nSize = size;
        return e;
    }
    CWDocument* doc = nullptr;
};

// A list object of a given list style, as the list field will be.
class ListUser : public GField {
public:
    ListUser(int style) : m_style(style) { m_nKind = List; }
    int GetListStyle() const override { return m_style; }
    int m_style;
};

} // namespace

TEST_F(StyleTables, NamedClashesAreRenamed)
{
    const int body = doc->AddFontStyle(Named(u"Body", 40), TRUE);
    EXPECT_EQ(body, 5);
    EXPECT_EQ(doc->AddFontStyle(Named(u"body", 40), TRUE), body) << "names compare without case";
    const int one = doc->AddFontStyle(Named(u"Body", 50), TRUE);
    EXPECT_EQ(std::u16string(doc->fontStyles[size_t(one)].name), u"Body_1");
    EXPECT_EQ(doc->fontStyles[size_t(one)].type, 0);
    EXPECT_EQ(doc->AddFontStyle(Named(u"Body", 50), TRUE), one);
    const int two = doc->AddFontStyle(Named(u"Body", 60), TRUE);
    EXPECT_EQ(std::u16string(doc->fontStyles[size_t(two)].name), u"Body_2");
    // Without renaming the entry is overwritten and its runs laid out again.
    CTextBody* main = doc->GetMainBody();
    main->charRuns[0] = CharRun{0, SHORT(body), 0};
    main->selEnd = 1;
    main->drawnSelEnd = main->pendingSelEnd = 0;
    EXPECT_EQ(doc->AddFontStyle(Named(u"Body", 70), FALSE), body);
    EXPECT_EQ(doc->fontStyles[size_t(body)].value.m_nSize, 70);
    EXPECT_EQ(main->drawnSelEnd, 1) << "the views are refreshed";
    // A name longer than 31 units is cut.
    const int longName = doc->AddFontStyle(Named(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", 10), TRUE);
    EXPECT_EQ(std::u16string(doc->fontStyles[size_t(longName)].name).size(), 31u);
}

TEST_F(StyleTables, EqualUnnamedFormatsAreShared)
{
    GFontStyle f = doc->fontStyles[0].value;
    f.m_nSize = 99;
    const int a = doc->FindOrAddFontStyle(f);
    const size_t count = doc->fontStyles.size();
    EXPECT_EQ(doc->FindOrAddFontStyle(f), a);
    EXPECT_EQ(doc->fontStyles.size(), count);
    GParaStyle p(0);
    p.m_nSpaceAfter = {77, 1};
    const int pa = doc->FindOrAddParaStyle(p);
    EXPECT_EQ(doc->FindOrAddParaStyle(p), pa);
    p.m_tabs[2].pos = 300;
    EXPECT_NE(doc->FindOrAddParaStyle(p), pa) << "unnamed paragraph formats compare their tabs";
}

TEST_F(StyleTables, CompactionRenumbersEveryReference)
{
    GFontStyle unused = doc->fontStyles[0].value;
    unused.m_nSize = 11;
    const int gone = doc->FindOrAddFontStyle(unused); // 5, unused
    GFontStyle used = doc->fontStyles[0].value;
    used.m_nSize = 22;
    const int kept = doc->FindOrAddFontStyle(used); // 6
    ASSERT_EQ(gone + 1, kept);
    NamedStyleEntry n;
    n.SetName(u"Mine");
    n.font = kept;
    n.para = 1;
    const int named = doc->AddNamedStyle(n, FALSE);
    CTextBody* header = doc->GetBody(2);
    header->charRuns[0] = CharRun{0, SHORT(kept), 0};
    GParaStyle p(0);
    p.m_nLeftIndent = {5, 1};
    const int unusedPara = doc->FindOrAddParaStyle(p);
    EXPECT_EQ(unusedPara, 8);

    doc->CompactStyleTables();
    EXPECT_EQ(header->charRuns[0].style, kept - 1);
    EXPECT_EQ(doc->namedStyles[size_t(named)].font, kept - 1);
    EXPECT_EQ(doc->fontStyles.size(), 6u);
    EXPECT_EQ(doc->paraStyles.size(), 8u) << "the unused unnamed paragraph format is gone";
    EXPECT_EQ(doc->fontStyles[size_t(kept - 1)].value.m_nSize, 22);
    EXPECT_EQ(doc->namedStyles.size(), 9u) << "an unused named entry stays";

    // Deleting the named style turns its users into direct references.
    CTextBody* main = doc->GetMainBody();
    main->charRuns[0] = CharRun{0, SHORT(named), 1};
    EXPECT_TRUE(doc->DeleteNamedStyle(named));
    EXPECT_EQ(main->charRuns[0].named, 0);
    EXPECT_EQ(main->charRuns[0].style, kept - 1);
    EXPECT_EQ(doc->namedStyles.size(), 8u);
}

TEST_F(StyleTables, ListStylesBuiltInOrInUseAreKept)
{
    EXPECT_FALSE(doc->DeleteListStyle(5));
    ListStyleEntry extra;
    extra.SetName(u"Mine");
    extra.value = GListFormat(u'-');
    const int index = doc->AddListStyle(extra, FALSE);
    ASSERT_EQ(index, 12);
    CTextBody* main = doc->GetMainBody();
    main->fields.Append(new ListUser(12));
    EXPECT_FALSE(doc->DeleteListStyle(12));
    EXPECT_EQ(doc->listStyles.size(), 13u);
    main->RemoveFieldAt(0);
    EXPECT_TRUE(doc->DeleteListStyle(12));
    EXPECT_EQ(doc->listStyles.size(), 12u);
}

// A refused deletion says why: a built-in list style, or one a list object uses; an index past the
// table is refused without a message.
TEST_F(StyleTables, RefusedListStyleDeletionsShowTheirMessage)
{
    g_shownIds.clear();
    qvmfc::SetMessageBoxHook(RecordMessageId);
    ListStyleEntry extra;
    extra.SetName(u"Mine");
    extra.value = GListFormat(u'-');
    ASSERT_EQ(doc->AddListStyle(extra, FALSE), 12);
    doc->GetMainBody()->fields.Append(new ListUser(12));
    EXPECT_FALSE(doc->DeleteListStyle(5));
    EXPECT_FALSE(doc->DeleteListStyle(12));
    EXPECT_FALSE(doc->DeleteListStyle(40));
    qvmfc::SetMessageBoxHook(nullptr);
    EXPECT_EQ(g_shownIds, (std::vector<UINT>{14627u, 14628u}));
    doc->GetMainBody()->RemoveFieldAt(0);
}

TEST_F(StyleTables, DefaultEntriesAndOutOfRangeIndices)
{
    const INT W = doc->GetSection(0).format.PrintableWidth();
    EXPECT_EQ(std::u16string(doc->fontStyles[4].value.m_szFaceName), u"Courier New");
    EXPECT_EQ(doc->fontStyles[1].value.GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(doc->fontStyles[0].code, u'N');
    const TabStops& t7 = doc->paraStyles[7].value.m_tabs;
    ASSERT_EQ(t7.UsedCount(), 3);
    EXPECT_EQ(t7[0].pos, 64);
    EXPECT_EQ(t7[1].pos, W / 2);
    EXPECT_EQ(t7[1].kind, 1);
    EXPECT_EQ(t7[2].pos, W - 64);
    EXPECT_EQ(t7[2].kind, 2);
    // The text's styles keep the default stops every 12.7 mm up to the right edge's stop.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const TabStops& t = doc->paraStyles[size_t(i)].value.m_tabs;
        // Styles 4 and 5 are indented: their own stop at the indent comes first.
        std::vector<int> want;
        if (i == 4 || i == 5)
            want.push_back(64);
        for (int at = TabStops::DefaultInterval; at < W; at += TabStops::DefaultInterval)
            want.push_back(at);
        std::vector<int> got;
        for (int k = 0; k < TabStops::Count; ++k)
            if (t[k].pos != TabStops::Free && t[k].pos < W) {
                EXPECT_EQ(t[k].kind, 0) << t[k].pos;
                got.push_back(t[k].pos);
            }
        EXPECT_EQ(got, want);
        ASSERT_EQ(t.UsedCount(), int(want.size()) + 1);
        EXPECT_EQ(t[t.UsedCount() - 1].pos, W);
        EXPECT_EQ(t[t.UsedCount() - 1].kind, 2);
    }
    EXPECT_EQ(doc->paraStyles[1].value.m_nSpaceBefore.value, 42);
    EXPECT_EQ(doc->paraStyles[0].value.m_nSpaceBefore.defined, 0);
    EXPECT_EQ(doc->namedStyles[5].para, 4);
    EXPECT_EQ(doc->listStyles[0].value.Level(1).m_chBullet, 0xF0B7);
    EXPECT_EQ(doc->listStyles[0].value.Level(4).m_font.m_nSize, 35);
    EXPECT_EQ(doc->listStyles[5].value.Level(1).m_font.m_szFaceName[0], 0);
    EXPECT_EQ(doc->listStyles[9].value.BuildNumberText(1), u"1)");
    EXPECT_EQ(doc->GetMainBody()->paragraphs[0].named, 1);
    EXPECT_EQ(doc->GetBody(3)->paragraphs[0].style, 7);

    // An index that names no entry reads entry 0.
    EXPECT_EQ(&doc->FontStyleAt(-1), &doc->fontStyles[0].value);
    EXPECT_EQ(&doc->FontStyleAt(999), &doc->fontStyles[0].value);
    EXPECT_EQ(&doc->ParaStyleAt(-1), &doc->paraStyles[0].value);
}
