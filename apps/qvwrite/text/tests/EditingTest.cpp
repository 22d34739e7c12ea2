#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/undo/FieldOps.h"
#include "apps/qvwrite/undo/TextOps.h"

namespace {

class Editing : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // The user text, without the terminators.
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }
    int BoldStyle()
    {
        GFontStyle bold = doc->FontStyleAt(0);
        bold.SetEffect(GFontStyle::Bold, 1);
        return doc->FindOrAddFontStyle(bold);
    }
    // Types as the view does: each character its own typing group.
    void Type(CTextBody* b, int pos, const std::u16string& s)
    {
        for (size_t i = 0; i < s.size(); ++i) {
            CWOpBigUndo* g = CWOpBigUndo::Open(doc, 14757u);
            b->InsertText(pos + int(i), s.substr(i, 1), nullptr, TRUE);
            if (g)
                g->Close();
        }
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(Editing, EmptyBodyClampsAndInsertsOneLetter)
{
    body->InsertChar(57, u'a', TRUE);
    EXPECT_EQ(body->GetTextLength(), 4);
    EXPECT_EQ(Text(), u"a");
    EXPECT_EQ(body->caretPos, 0);
    EXPECT_EQ(body->charRuns.Last().start, 3);
    EXPECT_EQ(body->lines.Last().start, 3);
}

TEST_F(Editing, PageBreakFollowsAParagraphEndExceptDuringReplay)
{
    body->InsertText(0, u"x\fy", nullptr, TRUE);
    EXPECT_EQ(Text(), u"x\r\fy");
    EXPECT_EQ(body->paragraphs.GetCount(), 3);
    EXPECT_EQ(body->lines.GetCount(), 3);
    EXPECT_EQ(body->lines[1].start, 3) << "the line after the break starts behind it";
    ASSERT_EQ(body->columnBlocks.GetCount(), 3);
    EXPECT_EQ(body->columnBlocks[1].start, 3);
    EXPECT_EQ(body->frameStarts.GetCount(), 3);
    // Inserting at the break's position goes before its paragraph end.
    body->InsertChar(2, u'z', FALSE);
    EXPECT_EQ(Text(), u"xz\r\fy");

    CWDocument* other = new CWDocument;
    other->undoStack->m_mode = 2;
    other->GetMainBody()->InsertText(0, u"x\fy", nullptr, TRUE);
    other->undoStack->m_mode = 0;
    EXPECT_EQ(other->GetMainBody()->GetTextRange(0, 3), u"x\fy");
    other->OnCloseDocument();
}

TEST_F(Editing, SmartQuotes)
{
    struct Case {
        SHORT language;
        const char16_t* typed;
        const char16_t* stored;
    };
    const Case cases[] = {
        {-1, u"(\"", u"(\u201C"}, {-1, u"a\"", u"a\u201D"}, {7, u"(\"", u"(\u201E"},
        {7, u"a\"", u"a\u201C"},   {-1, u" '", u" \u2018"}, {-1, u"a'", u"a\u2019"},
        {-1, u"\"", u"\u201C"},    // at the start of the body: after a space
    };
    for (const Case& c : cases) {
        CWOptions::Get().m_nSpellLanguage = c.language;
        body->DeleteRange(0, body->GetTextLength(), FALSE);
        body->InsertText(0, c.typed, nullptr, FALSE);
        EXPECT_EQ(Text(), c.stored) << c.language;
    }
    CWOptions::Get().m_bUseSmartQuotes = 0;
    body->DeleteRange(0, body->GetTextLength(), FALSE);
    body->InsertText(0, u"\"", nullptr, FALSE);
    EXPECT_EQ(Text(), u"\"");
}

TEST_F(Editing, DeletingABoldRunsOnlyCharacterThenTypingGivesBold)
{
    body->InsertText(0, u"abc", nullptr, FALSE);
    const int bold = BoldStyle();
    body->PointRunsAt(1, 2, SHORT(bold), 0);
    ASSERT_EQ(body->charRuns.GetCount(), 4);
    body->DeleteCharAt(1);
    EXPECT_EQ(Text(), u"ac");
    EXPECT_EQ(body->charRuns.GetCount(), 2) << "the emptied run is gone";
    body->InsertText(1, u"X", nullptr, TRUE);
    EXPECT_EQ(body->GetFontStyleAt(1).GetEffect(GFontStyle::Bold), 1);
    EXPECT_EQ(body->GetFontStyleAt(0).GetEffect(GFontStyle::Bold), 0);
    EXPECT_EQ(body->GetFontStyleAt(2).GetEffect(GFontStyle::Bold), 0);
}

TEST_F(Editing, DeletingAcrossTwoSectionBreaksRecordsThemFirst)
{
    body->InsertText(0, u"a\bb\bc", nullptr, FALSE);
    EXPECT_EQ(Text(), u"a\r\bb\r\bc");
    ASSERT_EQ(doc->GetSectionCount(), 3);
    EXPECT_EQ(doc->GetSection(1).start, 3);
    EXPECT_EQ(doc->GetSection(2).start, 6);
    doc->undoStack->Clear();
    body->DeleteRange(1, 6, TRUE);
    EXPECT_EQ(Text(), u"ac");
    EXPECT_EQ(doc->GetSectionCount(), 1);
    auto* group = dynamic_cast<CWOpBigUndo*>(doc->undoStack->Slot(doc->undoStack->GetTop()));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->m_pNested->GetUndoCount(), 3);
    auto* first = dynamic_cast<CWOpDeleteSection*>(group->m_pNested->Slot(0));
    auto* second = dynamic_cast<CWOpDeleteSection*>(group->m_pNested->Slot(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_LT(first->index, second->index);
    EXPECT_NE(dynamic_cast<CWOpDeleteText*>(group->m_pNested->Slot(2)), nullptr);

    // A deletion in a header records an empty group, which vanishes.
    CTextBody* header = doc->GetBody(2);
    const int before = doc->undoStack->GetUndoCount();
    header->InsertText(0, u"hd", nullptr, FALSE);
    header->DeleteRange(0, 2, TRUE);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), before + 2);

    // Undo brings the text back.
    doc->undoStack->Undo(-1);
    doc->undoStack->Undo(-1);
    doc->undoStack->Undo(-1);
    EXPECT_EQ(Text(), u"a\r\bb\r\bc");
}

TEST_F(Editing, OvertypingAnObjectIsOneGroupOfTwo)
{
    body->InsertText(0, u"ab", nullptr, FALSE);
    auto* date = new GField(nullptr, 1);
    date->m_nKind = GField::DateTime;
    body->InsertField(date, TRUE);
    EXPECT_EQ(Text(), u"a\x01" u"b");
    doc->undoStack->Clear();
    body->OverwriteChar(1, u'z');
    EXPECT_EQ(Text(), u"azb");
    EXPECT_EQ(body->fields.GetCount(), 0);
    ASSERT_EQ(doc->undoStack->GetUndoCount(), 1);
    auto* group = dynamic_cast<CWOpBigUndo*>(doc->undoStack->Slot(doc->undoStack->GetTop()));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_pNested->GetUndoCount(), 2);
    EXPECT_EQ(group->GetDescription(), CString(u"#14856"));

    // Over a tab, a line break, a paragraph end or a page break the character is inserted.
    body->InsertText(3, u"\t", nullptr, FALSE);
    body->OverwriteChar(3, u'q');
    EXPECT_EQ(Text(), u"azbq\t");
    body->OverwriteChar(body->GetTextLength() - 3, u'e');
    EXPECT_EQ(Text(), u"azbq\te");
}

// A section or page break is never typed over either: the letter goes in before the paragraph end
// the break follows, and undo takes out only the letter.
TEST_F(Editing, OvertypingABreakInsertsBeforeIt)
{
    const std::u16string breaks[] = {u"\b", u"\f"};
    for (const std::u16string& brk : breaks) {
        SCOPED_TRACE(int(brk[0]));
        body->DeleteRange(0, body->GetTextLength() - 3, FALSE);
        body->InsertText(0, u"x" + brk + u"y", nullptr, FALSE);
        const std::u16string before = Text();
        ASSERT_EQ(before, u"x\r" + brk + u"y");
        const int sections = doc->GetSectionCount();
        doc->undoStack->Clear();
        body->OverwriteChar(2, u'q');
        EXPECT_EQ(Text(), u"xq\r" + brk + u"y");
        EXPECT_EQ(doc->GetSectionCount(), sections);
        doc->undoStack->Undo(-1);
        EXPECT_EQ(Text(), before);
    }
}

// An object whose kind keeps no deletion record of its own still leaves the text on both sides of it
// recorded: undo brings back all the text; only a recording kind comes back itself.
TEST_F(Editing, DeletingAroundAnObjectRecordsTheTextBesideIt)
{
    const BYTE kinds[] = {4, 5, 7, 16, 21, GField::DateTime};
    for (BYTE kind : kinds) {
        SCOPED_TRACE(int(kind));
        body->DeleteRange(0, body->GetTextLength() - 3, FALSE);
        body->InsertText(0, u"abcd", nullptr, FALSE);
        auto* object = new GField(nullptr, 2);
        object->m_nKind = kind;
        body->InsertField(object, TRUE);
        ASSERT_EQ(Text(), u"ab\x01" u"cd");
        doc->undoStack->Clear();
        body->DeleteRange(1, 4, TRUE);
        EXPECT_EQ(Text(), u"ad");
        doc->undoStack->Undo(-1);
        EXPECT_EQ(Text(), kind == GField::DateTime ? u"ab\x01" u"cd" : u"abcd");
    }
}

TEST_F(Editing, TypingUndoesInOneStepPerBody)
{
    doc->undoStack->Clear();
    Type(body, 0, u"abc");
    EXPECT_EQ(Text(), u"abc");
    ASSERT_EQ(doc->undoStack->GetUndoCount(), 3);
    doc->undoStack->Undo(-1);
    EXPECT_EQ(Text(), u"");
    doc->undoStack->Redo(-1);
    EXPECT_EQ(Text(), u"abc");
    doc->undoStack->Undo(2);
    EXPECT_EQ(Text(), u"a");

    CTextBody* header = doc->GetBody(2);
    doc->undoStack->Clear();
    Type(header, 0, u"h");
    Type(body, 1, u"m");
    doc->undoStack->Undo(-1);
    EXPECT_EQ(Text(), u"a");
    EXPECT_EQ(header->GetTextRange(0, 1), u"h");
}

TEST_F(Editing, InsertedObjectRedoInsertsAFreshCopy)
{
    auto* date = new GField(nullptr, 0);
    date->m_nKind = GField::DateTime;
    body->InsertField(date, TRUE);
    auto* op = dynamic_cast<CWOpInsertField*>(doc->undoStack->Slot(doc->undoStack->GetTop()));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetDescription(), CString(u"#14748"));
    doc->undoStack->Undo(-1);
    EXPECT_EQ(body->fields.GetCount(), 0);
    ASSERT_NE(op->copy, nullptr);
    doc->undoStack->Redo(-1);
    ASSERT_EQ(body->fields.GetCount(), 1);
    GField* first = body->fields[0];
    EXPECT_NE(first, op->copy);
    EXPECT_EQ(first->m_nKind, GField::DateTime);
    doc->undoStack->Undo(-1);
    doc->undoStack->Redo(-1);
    EXPECT_NE(body->fields[0], op->copy);
    EXPECT_EQ(op->liveObject, body->fields[0]);

    // An object removed meanwhile: the undo does nothing.
    body->RemoveRange(0, 1, FALSE, FALSE);
    EXPECT_EQ(op->Undo(), 0);
}

TEST_F(Editing, SelectionAndCaret)
{
    body->InsertText(0, u"hello", nullptr, FALSE);
    body->SetSelection(4, 1);
    EXPECT_EQ(body->selStart, 1);
    EXPECT_EQ(body->selEnd, 4);
    body->SetSelection(2, -1);
    EXPECT_EQ(body->selEnd, 5);
    body->pendingActive = 1;
    body->SetCaret(body->caretPos);
    EXPECT_EQ(body->pendingActive, 0) << "even without a move";
    int start = -1, end = -1;
    body->GetSelectionOrCaret(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    body->ClearSelection();
    EXPECT_EQ(body->selStart, body->selEnd);
    // Nothing selected: the caret, wherever the empty selection stands.
    body->SetCaret(3);
    body->selStart = body->selEnd = 1;
    body->GetSelectionOrCaret(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);

    CTextBody* note = new CTextBody(doc, CTextBody::FootnoteBody);
    note->InsertText(0, u"12", nullptr, FALSE);
    note->SetCaret(0);
    EXPECT_EQ(note->caretPos, 1);
    delete note;
}

TEST_F(Editing, ObjectLookupsByKind)
{
    EXPECT_EQ(body->CountEmbeddedObjects(), 0);
    EXPECT_EQ(body->CountOtherObjects(), 0);
    body->InsertText(0, u"abcdefghij", nullptr, FALSE);
    // A contents object with two entries (entry, text, tail), then a second contents object.
    auto add = [&](int pos, BYTE kind) {
        auto* f = new GField(body, pos);
        f->m_nKind = kind;
        body->InsertField(f, FALSE);
        return f;
    };
    GField* toc = add(0, GField::TOC);            // 0
    GField* entry1 = add(1, GField::TOCEntry);    // 1
    GField* tail1 = add(3, GField::TOCEntryTail); // 3
    GField* entry2 = add(4, GField::TOCEntry);    // 4
    add(6, GField::TOCEntryTail);                 // 6
    GField* toc2 = add(7, GField::TOC);           // 7
    GField* entry3 = add(8, GField::TOCEntry);    // 8
    GField* table = add(10, GField::Table);       // 10
    add(11, GField::Ole);                         // 11

    EXPECT_EQ(body->FindTocBefore(5), toc);
    EXPECT_EQ(body->FindTocBefore(0), nullptr);
    EXPECT_EQ(body->FindTocBefore(9), toc2);
    EXPECT_EQ(body->FindTocEntryBefore(1), nullptr) << "after the contents object, before its first entry";
    EXPECT_EQ(body->FindTocEntryBefore(3), entry1);
    EXPECT_EQ(body->FindTocEntryBefore(6), entry2);
    EXPECT_EQ(body->FindTocEntryBefore(8), nullptr) << "the second contents object ends the search";
    EXPECT_EQ(body->FindTocEntryTailBefore(4), tail1);
    EXPECT_EQ(body->FindTocEntryTailBefore(3), nullptr) << "its entry ends the search";
    EXPECT_EQ(body->FindTocEntryAfter(2), entry2);
    EXPECT_EQ(body->FindTocEntryAfter(5), nullptr) << "no entry of the following contents";
    EXPECT_EQ(body->FindTocEntryAfter(7), entry3);

    EXPECT_EQ(body->GetTableFieldAt(10), table);
    EXPECT_EQ(body->GetTableFieldAt(11), nullptr) << "an embedded object";
    EXPECT_EQ(body->GetTableFieldAt(12), nullptr) << "text";
    EXPECT_EQ(body->GetTableFieldAt(body->GetTextLength() - 3), nullptr) << "the final paragraph mark";
    EXPECT_EQ(body->GetTableFieldAt(-1), nullptr);
    EXPECT_EQ(body->GetListFieldAt(10), nullptr);
    EXPECT_EQ(body->FindFieldAtOrBefore(2), 1) << "between two objects: the earlier";
    EXPECT_EQ(body->FindFieldAtOrBefore(3), 2);
    EXPECT_EQ(body->CountEmbeddedObjects(), 1);
    EXPECT_EQ(body->CountOtherObjects(), 8);

    auto* plain = new CWDocument;
    plain->GetMainBody()->InsertText(0, u"x", nullptr, FALSE);
    auto* lone = new GField(plain->GetMainBody(), 1);
    plain->GetMainBody()->InsertField(lone, FALSE);
    EXPECT_EQ(plain->GetMainBody()->FindFieldAtOrBefore(0), -1) << "before the first";
    plain->OnCloseDocument();
}
