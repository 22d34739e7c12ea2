// Pasting the objects of contents, index and drawings between documents.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/Creators.h"

#include <string>

using namespace qvo;

namespace {

std::u16string Shown(const CTextBody* body)
{
    std::u16string s = body->GetTextRange(0, body->GetTextLength() - 3);
    for (char16_t& c : s)
        if (c == 1)
            c = u'#';
    return s;
}

class PasteKinds : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        CWOptions::Get().m_nSmartCutPaste = 0;
        source = new CWDocument;
        target = new CWDocument;
        from = source->GetMainBody();
        into = target->GetMainBody();
    }
    void TearDown() override
    {
        source->OnCloseDocument();
        target->OnCloseDocument();
        WriteTest::TearDown();
    }
    CWDocument* source = nullptr;
    CWDocument* target = nullptr;
    CTextBody* from = nullptr;
    CTextBody* into = nullptr;
};

} // namespace

TEST_F(PasteKinds, ContentsAndIndexObjectsAreCopied)
{
    from->InsertText(0, u"a bc d", nullptr, FALSE);
    auto* toc = new GFieldTOC(1, from);
    from->InsertField(toc, FALSE);
    auto* entry = new GFieldTOCEntry(2, from, toc, CString(u"Heading"), 0, TRUE);
    toc->AppendEntry(entry);
    from->InsertField(entry, FALSE);
    auto* index = new GFieldIndexEntry(5, from, CString(u"term"), TRUE);
    from->InsertField(index, FALSE);
    ASSERT_EQ(Shown(from), u"a## b#c d");
    into->InsertText(0, u"xy", nullptr, FALSE);
    into->SetCaret(1);
    from->SetSelection(0, 9);
    into->PasteFromBody(*from, FALSE);
    EXPECT_EQ(Shown(into), u"xa## b#c dy");

    GField* tocCopy = into->GetFieldAt(2);
    GField* entryCopy = into->GetFieldAt(3);
    GField* indexCopy = into->GetFieldAt(6);
    ASSERT_TRUE(tocCopy && entryCopy && indexCopy);
    ASSERT_EQ(tocCopy->m_nKind, GField::TOC);
    ASSERT_EQ(entryCopy->m_nKind, GField::TOCEntry);
    ASSERT_EQ(indexCopy->m_nKind, GField::IndexEntry);
    EXPECT_NE(tocCopy, toc);
    // The entry joins the pasted contents, not the source's, and points at its new place.
    auto* pastedEntry = static_cast<GFieldTOCEntry*>(entryCopy);
    EXPECT_EQ(pastedEntry->m_pOwner, tocCopy);
    EXPECT_EQ(static_cast<GFieldTOC*>(tocCopy)->m_pFirstEntry, pastedEntry);
    EXPECT_EQ(pastedEntry->m_nTarget, 3);
    EXPECT_EQ(pastedEntry->m_strText, CString(u"Heading"));
    EXPECT_EQ(entry->m_pOwner, toc);
    EXPECT_EQ(toc->m_pFirstEntry, entry);
    EXPECT_EQ(static_cast<GFieldIndexEntry*>(indexCopy)->m_strText, CString(u"term"));
    EXPECT_EQ(static_cast<GFieldIndexEntry*>(indexCopy)->m_bHidden, 1);
}

TEST_F(PasteKinds, AnEntryWithoutItsContentsStandsAlone)
{
    from->InsertText(0, u"ab", nullptr, FALSE);
    auto* toc = new GFieldTOC(0, from);
    from->InsertField(toc, FALSE);
    auto* entry = new GFieldTOCEntry(2, from, toc, CString(u"Only"), 0, FALSE);
    toc->AppendEntry(entry);
    from->InsertField(entry, FALSE);
    ASSERT_EQ(Shown(from), u"#a#b");
    from->SetSelection(1, 4);
    into->PasteFromBody(*from, FALSE);
    EXPECT_EQ(Shown(into), u"a#b");
    GField* copy = into->GetFieldAt(1);
    ASSERT_TRUE(copy && copy->m_nKind == GField::TOCEntry);
    EXPECT_EQ(static_cast<GFieldTOCEntry*>(copy)->m_pOwner, nullptr);
    EXPECT_EQ(toc->m_pFirstEntry, entry);
    EXPECT_EQ(entry->m_pOwner, toc);
}

class PasteDrawings : public qvwtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        if (IsSkipped())
            return;
        CWOptions::Get().m_nSmartCutPaste = 0;
        source = new CWDocument;
        target = new CWDocument;
        ASSERT_EQ(sty::setup(source->context), ok);
        ASSERT_EQ(sty::setup(target->context), ok);
        source->GetMainBody()->InsertText(0, u"ab", nullptr, FALSE);
        target->GetMainBody()->InsertText(0, u"xy", nullptr, FALSE);
        source->LayoutAllBodies();
        target->LayoutAllBodies();
    }
    void TearDown() override
    {
        if (source)
            source->OnCloseDocument();
        if (target)
            target->OnCloseDocument();
        DrawingTest::TearDown();
    }
    CWDocument* source = nullptr;
    CWDocument* target = nullptr;
};

TEST_F(PasteDrawings, AnInLineDrawingObjectIsCopiedIntoTheTargetsDrawings)
{
    CTextBody* from = source->GetMainBody();
    CTextBody* into = target->GetMainBody();
    TPtr<I_the_object> shape = zoo::create_autoshape(source->context, DRect{0, 0, 200, 100}, 1, {});
    GFieldAnchor* anchor = wdraw::InsertDrawingObject(*from, 1, query<I_entity>(shape), CWPlaceHolder::InLine);
    ASSERT_TRUE(anchor);
    ASSERT_EQ(Shown(from), u"a#b");
    into->SetCaret(1);
    from->SetSelection(0, 3);
    into->PasteFromBody(*from, FALSE);
    EXPECT_EQ(Shown(into), u"xa#by");
    GField* copy = into->GetFieldAt(2);
    ASSERT_TRUE(copy && copy->m_nKind == GField::Anchor);
    auto* pasted = static_cast<GFieldAnchor*>(copy);
    EXPECT_EQ(pasted->impl->state, GFieldAnchor::InText);
    TPtr<I_entity> object = pasted->impl->object();
    ASSERT_TRUE(object);
    EXPECT_NE(object->identity(), shape->identity());
    EXPECT_EQ(pasted->impl->document(), target);
    // The source keeps its own object.
    EXPECT_EQ(from->GetFieldAt(1), anchor);
}
