/*
 * Walks the spelling check over a document's text word by word, from the current slide to the last
 * and then round to the slides before it. The provider reads the starting slide from the
 * selection, so tests set that before StartCheck. GetNextWord returns 0 with a word and 1 at the
 * end, and the editing and showing calls act on the word it found last.
 */
#include "apps/qvshow/doc/SpellTextProvider.h"

#include "ShowTestEnv.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/Text.h"

namespace {

class Spelling : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        doc = NewDoc();
        // Four added to the one a new document has make five slides, indexes 0 to 4.
        for (int i = 0; i < 4; ++i)
            doc->NewSlideCommand();
    }
    void TearDown() override
    {
        doc->UndoStack().Clear();
        doc.reset();
        ShowTest::TearDown();
    }
    // The returned text belongs to the object on the slide, so callers must not delete it.
    CPText* AddText(int slideIndex, const char16_t* text)
    {
        CPSlideObject* o = doc->Slides()->GetAt(slideIndex)->NewObject(202, nullptr);
        o->GetText()->StoreText(text);
        return o->GetText();
    }
    Doc doc;
};

} // namespace

TEST_F(Spelling, StartsAtTheCurrentSlideAndWrapsRound)
{
    for (int i = 0; i < 5; ++i) {
        const std::u16string word = u"w" + std::u16string(1, char16_t(u'1' + i));
        AddText(i, word.c_str());
    }
    doc->GetSelection()->SelectSlide(doc->Slides()->GetAt(2).get(), CPSelection::kReplace);
    auto* p = new CPSpellTextProvider(doc.get());
    ASSERT_TRUE(p->StartCheck());
    std::vector<std::u16string> words;
    SpellItem item;
    // Each word is copied at once because the next call fills the same item again.
    while (p->GetNextWord(item) == 0)
        words.emplace_back(item.text);
    EXPECT_EQ(words, (std::vector<std::u16string>{u"w3", u"w4", u"w5", u"w1", u"w2"}));
    EXPECT_EQ(p->GetNextWord(item), 1);
    EXPECT_TRUE(p->ReturnToStart());
    EXPECT_EQ(doc->GetSelection()->GetCurrentSlide(), doc->Slides()->GetAt(2).get());
    p->Destroy();
}

TEST_F(Spelling, NoTextAnywhere)
{
    auto* p = new CPSpellTextProvider(doc.get());
    EXPECT_FALSE(p->StartCheck());
    SpellItem item;
    EXPECT_EQ(p->GetNextWord(item), 1);
    p->Destroy();
}

TEST_F(Spelling, DeleteAndReplaceWords)
{
    CPText* text = AddText(0, u"one two three");
    CPText* other = AddText(3, u"two again");
    doc->GetSelection()->SelectSlide(doc->Slides()->GetFirst().get(), CPSelection::kReplace);
    auto* p = new CPSpellTextProvider(doc.get());
    ASSERT_TRUE(p->StartCheck());
    SpellItem item;
    ASSERT_EQ(p->GetNextWord(item), 0); // one
    ASSERT_EQ(p->GetNextWord(item), 0); // two
    SpellItem none;
    // The word deleted is the one found last; the empty item passed in does not choose it. One
    // space goes with it, leaving "one three".
    EXPECT_TRUE(p->DeleteWord(none));
    EXPECT_EQ(text->GetString(), u"one three");
    ASSERT_EQ(p->GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), u"three");
    EXPECT_TRUE(p->DeleteWord(none)); // the last word takes the space before it
    EXPECT_EQ(text->GetString(), u"one");
    ASSERT_EQ(p->GetNextWord(item), 0); // on to the next slide with text
    EXPECT_EQ(std::u16string(item.text), u"two");
    SpellItem too{u"too"};
    EXPECT_TRUE(p->ReplaceAll(too));
    EXPECT_EQ(other->GetString(), u"too again");
    p->Destroy();
}

TEST_F(Spelling, TheWordFoundIsShownOnItsSlide)
{
    AddText(1, u"alpha");
    CPText* third = AddText(3, u"beta gamma");
    // Slide 2 has no text, so the search goes forward to slide 3 and finds "beta"; "alpha" on
    // slide 1 would come only after wrapping round.
    doc->GetSelection()->SelectSlide(doc->Slides()->GetAt(2).get(), CPSelection::kReplace);
    auto* p = new CPSpellTextProvider(doc.get());
    EXPECT_FALSE(p->ShowCurrentWord()); // nothing found yet
    ASSERT_TRUE(p->StartCheck());
    SpellItem item;
    ASSERT_EQ(p->GetNextWord(item), 0);
    EXPECT_EQ(std::u16string(item.text), u"beta");
    ASSERT_TRUE(p->ShowCurrentWord());
    CPSelection* selection = doc->GetSelection();
    EXPECT_EQ(selection->GetCurrentSlide(), doc->Slides()->GetAt(3).get());
    ASSERT_EQ(selection->GetObjectCount(), 1);
    EXPECT_EQ(selection->Objects().front()->GetText(), third);
    p->Destroy();
}
