// Captions: mark texts, counting per label and style, placement around an object, records.
#include "apps/qvwrite/fields/Caption.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/fields/FieldList.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/formats/tests/ArchiveBytes.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/mfc/Exceptions.h"

#include <vector>

namespace {

using qvwtest::Bytes;
using qvwtest::LoadBytes;
using qvwtest::StoreBytes;

// Exercises captions inside a real document body: their numbering, their placement around an
// object, their stored records, and the automatic caption for a new object. This loader fixes the
// default label to "Figure " and passes other ids on, so the expected texts do not depend on
// resources. The Captions fixture installs it and fills the main body with eight letters;
// CaptionCells adds COM and a field control server on top. Numbers depend on a caption's place in
// the body, so the tests mostly insert first and then call Update.
BOOL CaptionStrings(HINSTANCE instance, UINT id, std::u16string& out)
{
    if (id != 14655)
        return qvwtest::IdStrings(instance, id, out);
    out = u"Figure ";
    return TRUE;
}

class Captions : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        qvmfc::SetStringLoader(CaptionStrings);
        doc = new CWDocument;
        // Switched off before the first insertion, so the tests in this fixture record no undo.
        doc->recordUndo = 0;
        body = doc->GetMainBody();
        body->InsertText(0, u"abcdefgh", nullptr, FALSE);
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Inserts before updating, so that the number is counted from the caption's place among the
    // others. A fixed number of 0 means that the caption is counted. Each field takes one position
    // in the text, which shifts whatever follows it.
    GCaption* Add(int pos, const char16_t* label = nullptr, int fixed = 0)
    {
        auto* c = new GCaption(pos, nullptr, body, 0);
        if (label)
            c->m_strLabel = label;
        c->m_nFixedNumber = fixed;
        body->InsertField(c, FALSE);
        c->Update();
        return c;
    }
    static std::u16string Text(GField* f) { return f->GetText(0); }

    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST(FieldNumbers, MarkTexts)
{
    // Letter styles repeat one letter instead of counting in two digits: 54 is 2 * 26 + 2, so the
    // second letter appears three times, "bbb", and 27 gives "AA". Roman numerals end at 3999.
    // Zero, 4000 in Roman and the unknown style 9 all give an empty text.
    struct Case {
        int style, n;
        const char16_t* text;
    } cases[] = {
        {0, 12, u"12"}, {1, 4, u"iv"}, {1, 3999, u"mmmcmxcix"}, {1, 4000, u""}, {2, 3, u"C"},
        {3, 26, u"z"},  {2, 27, u"AA"}, {3, 54, u"bbb"},        {2, 0, u""},    {9, 1, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldnum::NumberText(c.style, c.n), c.text) << c.style << " " << c.n;
}

TEST_F(Captions, CountPerLabelAndKeepFixedNumbers)
{
    // The captions stand in text order. The fixed 7 sets the count for its label, so the next
    // "Figure " caption becomes 8, while "Table " runs on its own from 1 to 2.
    GCaption* a = Add(0);
    GCaption* b = Add(2, u"Table ");
    GCaption* c = Add(4, nullptr, 7);
    GCaption* d = Add(6);
    GCaption* e = Add(8, u"Table ");
    EXPECT_EQ(Text(a), u"Figure 1");
    EXPECT_EQ(Text(b), u"Table 1");
    EXPECT_EQ(Text(c), u"Figure 7");
    EXPECT_EQ(Text(d), u"Figure 8");
    EXPECT_EQ(Text(e), u"Table 2");
    // Another style counts on its own; a caption of the object's name shows the label alone.
    d->m_nNumStyle = 1;
    d->Update();
    EXPECT_EQ(Text(d), u"Figure i");
    e->m_bUseObjectName = 1;
    e->Update();
    EXPECT_EQ(Text(e), u"Table ");
    // Clone hands back the caption itself, not a copy.
    EXPECT_EQ(a->Clone(), a);
}

TEST_F(Captions, PlacementBelowOrAboveAnObject)
{
    // The object alone in its paragraph: one break after it, the caption two after it.
    body->InsertText(8, u"\r", nullptr, FALSE);
    auto* object = new GField(body, 9);
    object->m_nKind = GField::Image;
    body->InsertField(object, FALSE);
    // Set 1 is the one used for an Image object; placement 3 puts the caption below and 2 above.
    CWOptions::Get().m_captionSets[1].placement = 3;
    CWOptions::Get().m_captionSets[1].label = u"Picture ";
    const int length = body->GetTextLength();
    // The constructor inserts the break and works out the position, ignoring the 0 passed in, but
    // does not insert the caption: the text grows by one only. With the object at 9, the break is
    // at 10 and the caption belongs at 11.
    GCaption below(0, object, body, 0);
    EXPECT_EQ(body->GetTextLength(), length + 1);
    EXPECT_EQ(below.m_nPos, object->m_nPos + 2);
    EXPECT_EQ(body->text[object->m_nPos + 1], u'\r');
    EXPECT_EQ(below.m_strText.Str(), u"Picture 1");
    // Above an object inside a paragraph: two breaks, the caption just before the object.
    auto* inner = new GField(body, 3);
    inner->m_nKind = GField::Image;
    body->InsertField(inner, FALSE);
    CWOptions::Get().m_captionSets[1].placement = 2;
    CWOptions::Get().m_captionSets[1].useName = TRUE;
    // The object at 3 is pushed to 5 by breaks at 3 and 4. The caption's place is 4, between them,
    // so that once inserted it has a paragraph of its own between "abc" and the object.
    GCaption above(0, inner, body, 0);
    EXPECT_EQ(above.m_nPos, inner->m_nPos - 1);
    EXPECT_EQ(body->text[inner->m_nPos - 1], u'\r');
    EXPECT_EQ(body->text[inner->m_nPos - 2], u'\r');
    EXPECT_EQ(above.m_bUseObjectName, 1);
}

TEST_F(Captions, RecordsInBothVersionsAndCheckedObjectIndex)
{
    auto* object = new GField(body, 1);
    body->InsertField(object, FALSE);
    auto* c = new GCaption(3, nullptr, body, 0);
    c->m_pObject = object;
    c->m_strLabel = u"Fig";
    c->m_nFixedNumber = 4;
    body->InsertField(c, FALSE);
    c->Update();
    const auto now = StoreBytes([&](CArchive& ar) { c->Store(ar); });
    // The two records differ only in their strings: this one puts the Unicode mark FF, FFFE before
    // the length and writes wide characters, the old one has a plain length byte and ANSI text.
    // The last u32 is the object's index in the field list, here 0.
    EXPECT_EQ(now, Bytes()
                       .u8(11).u32(c->m_nPos).u32(0).u32(4).u32(4)
                       .u8(0xFF).u16(0xFFFE).u8(3).wide(u"Fig", 3)
                       .u8(0xFF).u16(0xFFFE).u8(4).wide(u"Fig4", 4)
                       .u32(0).u32(0).u32(0)
                       .b);
    const auto old = StoreBytes([&](CArchive& ar) { c->StoreOld(ar); });
    EXPECT_EQ(old, Bytes().u8(11).u32(c->m_nPos).u32(0).u32(4).u32(4).u8(3).ansi("Fig", 3).u8(4).ansi("Fig4", 4)
                       .u32(0).u32(0).u32(0).b);
    for (BOOL version : {FALSE, TRUE}) {
        const auto list = StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *body, version); });
        CTextBody* target = doc->GetBody(1);
        // The body is used for both versions; without the reset the second pass would add to the
        // fields of the first and the count of 2 would fail.
        target->Reset();
        target->InsertText(0, u"abcdefgh", nullptr, FALSE);
        LoadBytes(list, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, version); });
        ASSERT_EQ(target->fields.GetCount(), 2);
        auto* back = static_cast<GCaption*>(target->fields[1]);
        // The link is restored from the stored index, so it must point to the field read into this
        // body, not to the object in the source body.
        EXPECT_EQ(back->m_pObject, target->fields[0]);
        EXPECT_EQ(Text(back), u"Fig4");
    }
    // An object index at or past the caption itself is damage.
    std::vector<BYTE> bad(now.begin() + 1, now.end());
    bad[bad.size() - 4] = 5;
    GCaption lone(0, nullptr, body, 0);
    int cause = -1;
    try {
        LoadBytes(bad, [&](CArchive& ar) { lone.Load(ar); });
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::badIndex);
}

TEST_F(Captions, AnEarlierCaptionRenumbersTheLaterOnes)
{
    GCaption* later = Add(6);
    EXPECT_EQ(Text(later), u"Figure 1");
    // Numbered before it goes in, as a new caption is.
    auto* earlier = new GCaption(2, nullptr, body, 0);
    earlier->Update();
    body->InsertField(earlier, FALSE);
    // The later caption gets its new number from the insertion alone; nothing here calls its
    // Update.
    EXPECT_EQ(Text(earlier), u"Figure 1");
    EXPECT_EQ(Text(later), u"Figure 2");
}

TEST_F(Captions, ANewLabelLaysTheLineOutAgain)
{
    GCaption* c = Add(2);
    // Lays the text out once, so that there is a line count to compare with. After the label
    // changes, Update has to do the layout itself.
    body->ReformatRange(0, body->GetTextLength() - 3, TRUE, FALSE, TRUE);
    const int lines = body->lines.GetCount();
    // A label far wider than the column wraps its line at once.
    std::u16string label;
    for (int i = 0; i < 80; ++i)
        label += u"word ";
    c->m_strLabel = CString(label);
    c->Update();
    EXPECT_GT(body->lines.GetCount(), lines);
}

TEST_F(Captions, ANewObjectAtTheCaretGetsItsCaptionWhenTheOptionsAsk)
{
    struct Case {
        BOOL master, objects;
        std::vector<BYTE> kinds; // of the body's objects after the insertion
        // The object takes position 3 and leaves the caret at 4. With a caption at 3 the object
        // moves to 4 and the caret to 5. Both the master switch and the one for the kind must be
        // on.
        int caret;
    } cases[] = {
        {FALSE, TRUE, {GField::Ole}, 4},
        {TRUE, FALSE, {GField::Ole}, 4},
        {TRUE, TRUE, {GField::Caption, GField::Ole}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.master << c.objects);
        body->Reset();
        body->InsertText(0, u"abcdefgh", nullptr, FALSE);
        CWOptions::Get().m_bAutoCaption = c.master;
        CWOptions::Get().m_bAutoCaptionKind[0] = c.objects;
        body->SetCaret(3);
        body->InsertField(new GOle(3, nullptr, body), TRUE);
        std::vector<BYTE> kinds;
        for (int i = 0; i < body->fields.GetCount(); ++i)
            kinds.push_back(body->fields[i]->m_nKind);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(body->caretPos, c.caret) << "the caret goes behind the object";
        if (kinds.size() == 2) {
            auto* caption = static_cast<GCaption*>(body->fields[0]);
            EXPECT_EQ(caption->m_nPos, 3);
            EXPECT_EQ(caption->m_pObject, body->fields[1]);
            EXPECT_EQ(Text(caption), u"Figure 1");
        }
    }
}

TEST_F(Captions, AnObjectTakesTheFormatWaitingForTheNextCharacter)
{
    GFontStyle bold = body->GetFontStyleAt(0);
    bold.m_wEffects |= GFontStyle::Bold;
    body->pendingActive = 1;
    body->pendingFormat = bold;
    body->InsertField(new GOle(2, nullptr, body), FALSE);
    // The waiting format is used up by the object, so it cannot reach the next character as well;
    // the letter before the object keeps its own style.
    EXPECT_EQ(body->pendingActive, 0);
    EXPECT_TRUE(body->GetFontStyleAt(2).m_wEffects & GFontStyle::Bold);
    EXPECT_FALSE(body->GetFontStyleAt(1).m_wEffects & GFontStyle::Bold);
}


namespace {

// Captions beside field cells, which are items of the field control server registered here.
class CaptionCells : public Captions {
protected:
    void SetUp() override
    {
        Captions::SetUp();
        CoInitialize(nullptr);
        if (!qvcoretest::RegisterFieldControl(cookie))
            GTEST_SKIP() << "the field control server is missing";
        // Field items take their names from string 23418.
        qvmfc::SetStringLoader([](HINSTANCE instance, UINT id, std::u16string& out) -> BOOL {
            if (id != 23418)
                return CaptionStrings(instance, id, out);
            out = u"Field";
            return TRUE;
        });
    }
    void TearDown() override
    {
        // The document closes first, while COM and the server its field items come from are still
        // available.
        Captions::TearDown();
        if (cookie)
            CoRevokeClassObject(cookie);
        CoUninitialize();
    }
    DWORD cookie = 0;
};

} // namespace

// A caption named after its object shows the name of the cell behind an embedded object, and
// follows a rename at its next update; it carries no number.
TEST_F(CaptionCells, ANamedCaptionFollowsTheNameOfTheCellBehindItsObject)
{
    CQVCell* item = doc->CreateFieldItem(nullptr, 0);
    ASSERT_NE(item, nullptr);
    auto* object = new GOle(2, item, body);
    body->InsertField(object, FALSE);
    {
        CQVDoc::CCalcEngine current(doc);
        item->SetName(u"Total");
    }
    GCaption* caption = Add(5);
    // Add does not link an object, so its own Update still gives a "Figure " text; the name
    // appears only after the link and the flag are set and Update runs again.
    caption->m_pObject = object;
    caption->m_bUseObjectName = 1;
    caption->Update();
    EXPECT_EQ(Text(caption), u"Total");
    {
        CQVDoc::CCalcEngine current(doc);
        item->SetName(u"Sum");
    }
    caption->Update();
    EXPECT_EQ(Text(caption), u"Sum");
    // A plain field as the object keeps the label it has.
    caption->m_pObject = Add(1);
    caption->Update();
    EXPECT_EQ(Text(caption), u"Sum");
}
