// Tables of contents: headings by level map, index lists, the entries' chain and records.
#include "apps/qvwrite/fields/Toc.h"

#include "apps/qvwrite/document/StyleTables.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldList.h"
#include "apps/qvwrite/formats/tests/ArchiveBytes.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/mfc/Exceptions.h"

namespace {

using qvwtest::Bytes;
using qvwtest::LoadBytes;
using qvwtest::StoreBytes;

class Tocs : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
        for (const char16_t* name : {u"(M) Heading 1", u"(M) Heading 2", u"(M) Heading 4", u"(M) TOC 1", u"(M) TOC 2"}) {
            NamedStyleEntry e;
            e.SetName(name);
            doc->namedStyles.push_back(e);
        }
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // A TOC field at the start of an empty first paragraph, then the given text.
    GFieldTOC* Toc(const std::u16string& text)
    {
        body->InsertText(0, u"\r" + text, nullptr, FALSE);
        auto* toc = new GFieldTOC(0, body);
        body->InsertField(toc, FALSE);
        doc->LayoutAllBodies();
        return toc;
    }
    void Heading(const char16_t* word, const char16_t* style)
    {
        const int at = int(body->GetText().find(word));
        body->ApplyParaStyleByName(style, at, at + 1);
    }
    std::u16string StyleNameAt(int pos)
    {
        const ParaRecord& p = body->paragraphs[body->FindParagraphAt(pos)];
        return p.named ? std::u16string(doc->namedStyles[size_t(p.style)].Name()) : u"";
    }
    // The list's entries as "text|text|..." with page numbers as their digits.
    static std::u16string Entries(GFieldTOC* toc)
    {
        std::u16string out;
        for (GFieldTOCEntry* e = toc->m_pFirstEntry; e; e = e->m_pNext)
            out += std::u16string(e->GetText(0)) + u"|";
        return out;
    }

    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(Tocs, HeadingsOfTheMappedLevelsWithTheirStyles)
{
    GFieldTOC* toc = Toc(u"Title\rSub\rDeep\rPlain");
    toc->Rebuild();
    EXPECT_EQ(Entries(toc), u"#15109|");
    toc->m_levelMap[u"Heading 1"] = 1;
    toc->m_levelMap[u"Heading 2"] = 2;
    toc->m_levelMap[u"Heading 4"] = 4;
    Heading(u"Title", u"(M) Heading 1");
    Heading(u"Sub", u"(M) Heading 2");
    Heading(u"Deep", u"(M) Heading 4");
    toc->m_nLeader = 2;
    toc->Rebuild();
    EXPECT_EQ(Entries(toc), u"Title|1|Sub|1|");
    GFieldTOCEntry* title = toc->m_pFirstEntry;
    ASSERT_TRUE(title && title->m_pNext && title->m_pNext->m_pNext);
    GFieldTOCEntry* sub = title->m_pNext->m_pNext;
    EXPECT_EQ(body->GetTextRange(1, 9), std::u16string(u"\1\t\1\r\1\t\1\r"));
    EXPECT_EQ(StyleNameAt(title->m_nPos), u"(M) TOC 1");
    EXPECT_EQ(StyleNameAt(sub->m_nPos), u"(M) TOC 2");
    // Targets point at the headings behind the list.
    EXPECT_EQ(body->GetTextRange(title->m_nTarget, title->m_nTarget + 5), u"Title");
    EXPECT_EQ(body->GetTextRange(sub->m_nTarget, sub->m_nTarget + 3), u"Sub");
    // The tab carries the leader as an underline.
    const GFontStyle& tab = body->GetFontStyleAt(title->m_nPos + 1);
    EXPECT_TRUE(tab.m_wEffects & GFontStyle::Underline);
    EXPECT_EQ(tab.m_nUnderlineKind, 2);
    // A second rebuild replaces the list rather than adding to it.
    const std::u16string before = body->GetText();
    toc->Rebuild();
    EXPECT_EQ(body->GetText(), before);
}

TEST_F(Tocs, IndexListsSortAndJoinEqualTexts)
{
    GFieldTOC* toc = Toc(u"one two three four");
    toc->m_nSource = GFieldTOC::IndexEntries;
    int at = 3;
    for (auto [text, hidden] : {std::pair{u"b", FALSE}, std::pair{u"A", TRUE}, std::pair{u"b", FALSE}}) {
        auto* e = new GFieldIndexEntry(at, body, CString(text), hidden);
        body->InsertField(e, FALSE);
        at += 4;
    }
    EXPECT_EQ(std::u16string(body->fields[2]->GetText(0)), u"");
    CWOptions::Get().m_bShowHiddenIndexEntries = TRUE;
    EXPECT_EQ(std::u16string(body->fields[2]->GetText(0)), u"A");
    toc->Rebuild();
    EXPECT_EQ(Entries(toc), u"A|1|b|1|1|");
    const int first = toc->m_pFirstEntry->m_nPos;
    EXPECT_EQ(body->GetTextRange(first, first + 10), std::u16string(u"\1\t\1\r\1\t\1, \1"));
}

TEST_F(Tocs, RecordsAndOwnerlessEntries)
{
    GFieldTOC* toc = Toc(u"Title");
    toc->m_levelMap[u"Heading 1"] = 1;
    Heading(u"Title", u"(M) Heading 1");
    toc->m_nLeader = 1;
    toc->Rebuild();
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { toc->Store(ar); }),
              Bytes().u8(17).u32(0).u8(1).u8(0).u8(3).u32(1).u8(0xFF).u16(0xFFFE).u8(9).wide(u"Heading 1", 9).u32(1).b);
    auto* index = new GFieldIndexEntry(body->GetTextLength() - 4, body, CString(u"key"), TRUE);
    body->InsertField(index, FALSE);
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { index->Store(ar); }),
              Bytes().u8(20).u32(index->m_nPos).u8(1).u8(0xFF).u16(0xFFFE).u8(3).wide(u"key", 3).u8(1).b);

    const auto list = StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *body, FALSE); });
    CTextBody* target = doc->GetBody(1);
    target->InsertText(0, body->GetText().substr(0, size_t(body->GetTextLength() - 3)), nullptr, FALSE);
    LoadBytes(list, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, FALSE); });
    ASSERT_EQ(target->fields.GetCount(), body->fields.GetCount());
    auto* back = static_cast<GFieldTOC*>(target->fields[0]);
    EXPECT_EQ(back->m_levelMap.at(u"Heading 1"), 1);
    EXPECT_EQ(Entries(back), u"Title|1|");
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *target, FALSE); }), list);

    // An entry naming a field that is no table of contents is damage.
    auto entry = Bytes().u32(1).u8(18).u32(0).u8(0).u8(0).u32(0).u32(0).b;
    target->Reset();
    target->InsertText(0, u"abc", nullptr, FALSE);
    bool damaged = false;
    try {
        LoadBytes(entry, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, FALSE); });
    } catch (CArchiveException* e) {
        damaged = e->m_cause == CArchiveException::badIndex;
        e->Delete();
    }
    EXPECT_TRUE(damaged);

    // The table of contents leaving the text alone (by the bookkeeping: a deletion would take
    // its list with it) leaves its entries without owner; updating one does nothing.
    GFieldTOCEntry* orphan = toc->m_pFirstEntry;
    body->RemoveRange(0, 1, FALSE, FALSE);
    EXPECT_EQ(orphan->m_pOwner, nullptr);
    const std::u16string text = body->GetText();
    orphan->Update();
    EXPECT_EQ(body->GetText(), text);
}

TEST_F(Tocs, ARebuildIsOneUndoStep)
{
    GFieldTOC* toc = Toc(u"Title\rSub");
    toc->m_levelMap[u"Heading 1"] = 1;
    Heading(u"Title", u"(M) Heading 1");
    toc->Rebuild();
    const std::u16string first = body->GetText();
    Heading(u"Sub", u"(M) Heading 1");
    doc->recordUndo = 1;
    toc->Rebuild();
    EXPECT_EQ(Entries(toc), u"Title|1|Sub|1|");
    EXPECT_NE(body->GetText(), first);
    doc->UndoSteps(1);
    EXPECT_EQ(body->GetText(), first);
}

// The text behind the list keeps its paragraph style and character format over rebuilds: the
// entries' level styles do not spread past the list.
TEST_F(Tocs, TheTextBehindTheListKeepsItsStyleAndFormat)
{
    GFieldTOC* toc = Toc(u"Title\rPlain");
    toc->m_levelMap[u"Heading 1"] = 1;
    Heading(u"Title", u"(M) Heading 1");
    body->ApplyParaStyleByName(u"(M) Heading 2", 0, 1);
    body->SetFontSize(0, 1, 300);
    for (int pass = 0; pass < 2; ++pass) {
        toc->Rebuild();
        GFieldTOCEntry* last = toc->LastEntry();
        ASSERT_NE(last, nullptr);
        const int behind = int(body->GetText().find(u'\r', size_t(last->m_nPos))) + 1;
        EXPECT_EQ(StyleNameAt(behind), u"(M) Heading 2") << pass;
        EXPECT_EQ(body->GetFontStyleAt(behind).m_nSize, 300) << pass;
        EXPECT_EQ(StyleNameAt(toc->m_pFirstEntry->m_nPos), u"(M) TOC 1") << pass;
    }
}

// A rebuild hands the new list to the views at once; under the layout lock it waits for the
// lock's release, as every other edit does.
TEST_F(Tocs, ARebuiltListIsShownAtOnceOrAtTheLocksRelease)
{
    GFieldTOC* toc = Toc(u"Title\rSub");
    toc->m_levelMap[u"Heading 1"] = 1;
    Heading(u"Title", u"(M) Heading 1");
    for (const bool locked : {false, true}) {
        if (locked)
            doc->LockLayout(0);
        toc->Rebuild();
        EXPECT_EQ(Entries(toc), u"Title|1|") << locked;
        EXPECT_EQ(body->redraw.first >= 0, locked);
        if (locked) {
            doc->LockLayout(1);
            EXPECT_EQ(body->redraw.first, -1);
        }
    }
    // Clearing the list shows its removal the same way.
    toc->ClearEntries();
    EXPECT_EQ(body->redraw.first, -1);
    EXPECT_EQ(body->GetText().substr(0, 2), u"\1\r");
}
