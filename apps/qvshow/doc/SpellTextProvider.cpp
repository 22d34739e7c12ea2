/*
 * Feeds the spelling session one word at a time and applies its edits to the document. The
 * position is a slide index, an object id and a word index, looked up afresh on each call, so no
 * pointer to a slide or text is kept between calls. StartCheck has to run first, because it sets
 * all three; GetNextWord then moves the word index and lets Advance find the next text when one
 * runs out. The showing and editing methods act on the word that GetNextWord reached last.
 */
#include "apps/qvshow/doc/SpellTextProvider.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/Text.h"
#include "support/qvspell/Languages.h"

CPSpellTextProvider::~CPSpellTextProvider() = default;

CPSpellTextProvider* CPSpellTextProvider::Create(CPDoc* doc) { return doc ? new CPSpellTextProvider(doc) : nullptr; }

CPSlide* CPSpellTextProvider::SlideAt(int index) const
{
    CPSlideCollection* c = m_doc ? m_doc->CurrentCollection() : nullptr;
    return c ? c->GetAt(index).get() : nullptr;
}

CPSlideObject* CPSpellTextProvider::FindTextObject(CPSlide* slide, int afterId) const
{
    if (!slide)
        return nullptr;
    // With afterId 0 the first object is already a candidate; otherwise everything up to and
    // including that id is skipped. For ids 4, 7, 9 and afterId 7 only 9 is tested. An id that is
    // not on the slide skips them all and gives null.
    bool passed = afterId == 0;
    for (CPSlideObject* o : slide->ObjectsInZOrder()) {
        if (!passed) {
            passed = o->GetId() == afterId;
            continue;
        }
        CPText* t = o->GetText();
        // A text can be non-empty and still hold no word. The word count is required so that
        // GetNextWord can take word 0 of whatever object is found here.
        if (o->TextImpl() != CPImplKind::None && t && !t->GetString().empty() && t->CountWords() > 0)
            return o;
    }
    return nullptr;
}

CPSlideObject* CPSpellTextProvider::CurrentObject() const
{
    CPSlide* slide = SlideAt(m_currentSlide);
    return slide ? slide->LookupObject(m_currentObject) : nullptr;
}

bool CPSpellTextProvider::ShowCurrentWord()
{
    CPSlide* slide = SlideAt(m_currentSlide);
    CPSlideObject* object = CurrentObject();
    // The index is negative before the first GetNextWord and after DeleteWord removed word 0.
    if (!m_doc || !slide || !object || m_currentWord < 0)
        return false;
    CPSelection* selection = m_doc->GetSelection();
    selection->SelectSlide(slide, CPSelection::kReplace | CPSelection::kNotify);
    selection->SelectObject(object, 0xF0000004);
    // The word is shown in the object's editor: editing begins where it has not yet.
    if (!object->TextEditor())
        m_doc->Notify(4, LPARAM(object));
    CPText* text = object->GetText();
    // If the word is missing, the object stays selected without a text range and the answer is
    // still true.
    if (const CPWord* word = text ? text->GetWord(m_currentWord) : nullptr)
        object->SelectText(word->start, word->end);
    return true;
}

CPText* CPSpellTextProvider::CurrentText() const
{
    CPSlideObject* o = CurrentObject();
    return o ? o->GetText() : nullptr;
}

bool CPSpellTextProvider::StartCheck()
{
    // GetNextWord increments before it reads, so -1 makes its first call return word 0.
    m_currentWord = -1;
    if (!m_doc)
        return false;
    CPSelection* sel = m_doc->GetSelection();
    sel->DeselectObjects(0xF0000000u);
    CPSlideCollection* c = m_doc->CurrentCollection();
    CPSlide* current = sel->GetCurrentSlide();
    // The current slide may belong to another collection and then has no index to start from.
    // Passing this test also means the collection holds at least one slide, so the modulo below
    // never divides by zero.
    if (!c || !current || c->IndexOf(current) < 0)
        return false;
    m_startSlide = m_currentSlide = c->IndexOf(current);
    const int count = c->GetCount();
    // The start slide is tried before the wrap is compared. With 4 slides and start 2 the order is
    // 2, 3, 0, 1.
    do {
        if (CPSlideObject* o = FindTextObject(SlideAt(m_currentSlide), 0)) {
            m_currentObject = o->GetId();
            return true;
        }
        m_currentSlide = (m_currentSlide + 1) % count;
    } while (m_currentSlide != m_startSlide);
    return false;
}

bool CPSpellTextProvider::ReturnToStart()
{
    CPSlide* slide = SlideAt(m_startSlide);
    // SlideAt gives null without a document, so this test also covers the use of m_doc below.
    if (!slide)
        return false;
    m_doc->GetSelection()->DeselectObjects(0xF0000000u);
    m_doc->GetSelection()->SelectSlide(slide, 0xF0000004u);
    return true;
}

bool CPSpellTextProvider::Advance()
{
    // The rest of the current slide comes first; only then do later slides follow, each from its
    // first object.
    if (CPSlideObject* next = FindTextObject(SlideAt(m_currentSlide), m_currentObject)) {
        m_currentObject = next->GetId();
        return true;
    }
    CPSlideCollection* c = m_doc->CurrentCollection();
    const int count = c ? c->GetCount() : 0;
    if (count == 0)
        return false;
    // The round ends at the start slide, which was handled first. With 4 slides, start 2 and
    // current 0, only slide 1 is still tried. On failure the position stays as it was.
    for (int i = (m_currentSlide + 1) % count; i != m_startSlide; i = (i + 1) % count)
        if (CPSlideObject* o = FindTextObject(SlideAt(i), 0)) {
            m_currentSlide = i;
            m_currentObject = o->GetId();
            return true;
        }
    return false;
}

int CPSpellTextProvider::GetNextWord(SpellItem& item)
{
    ++m_currentWord;
    CPText* text = CurrentText();
    if (!text)
        return 1;
    // In a text of three words index 3 is past the end, so the session moves to the next object
    // and begins at word 0.
    if (m_currentWord >= text->CountWords()) {
        if (!Advance())
            return 1;
        m_currentWord = 0;
        text = CurrentText();
        if (!text)
            return 1;
    }
    const CPWord* w = text->GetWord(m_currentWord);
    // item.text points into m_word, so it is valid only until the next call or until the provider
    // is destroyed.
    m_word = w ? w->text : std::u16string();
    item.text = m_word.c_str();
    item.language = ELanguage(GetDefaultLang());
    return 0;
}

bool CPSpellTextProvider::ReplaceWord(const SpellItem& replacement)
{
    CPSlideObject* o = CurrentObject();
    CPText* text = o ? o->GetText() : nullptr;
    const CPWord* w = text ? text->GetWord(m_currentWord) : nullptr;
    if (!w)
        return false;
    // The word is copied because w comes from the text that ReplaceRange is about to change. The
    // word index stays, so GetNextWord goes on with the index after it.
    const CPWord word = *w;
    text->ReplaceRange(word.start, word.end, replacement.text ? replacement.text : u"");
    m_doc->Notify(65540, LPARAM(o));
    return true;
}

bool CPSpellTextProvider::ReplaceAll(const SpellItem& replacement)
{
    CPText* text = CurrentText();
    const CPWord* w = text ? text->GetWord(m_currentWord) : nullptr;
    if (!w)
        return false;
    // Both strings are copied before the loop, which also rewrites the text that w came from. The
    // loop covers the whole current collection, not just the slides still to be checked.
    const std::u16string word = w->text;
    const std::u16string with = replacement.text ? replacement.text : u"";
    for (const auto& slide : m_doc->CurrentCollection()->Elements())
        for (CPSlideObject* o : slide->ObjectsInZOrder())
            if (CPText* t = o->GetText(); t && !t->GetString().empty())
                t->ReplaceWord(word, with);
    return true;
}

bool CPSpellTextProvider::DeleteWord(const SpellItem&)
{
    CPSlideObject* o = CurrentObject();
    CPText* text = o ? o->GetText() : nullptr;
    const CPWord* w = text ? text->GetWord(m_currentWord) : nullptr;
    if (!w)
        return false;
    const CPWord word = *w;
    const bool last = m_currentWord == text->CountWords() - 1;
    // A text's only word needs no neighbour (no range at -1).
    int first = word.start, end = word.end;
    // Taking one neighbour avoids a doubled or trailing space: "one two three" without "two"
    // becomes "one three". "three" starts at 8, so its range starts at 7 and "one two" remains.
    if (last && first > 0)
        --first;
    else if (!last)
        ++end;
    text->ReplaceRange(first, end, u"");
    m_doc->Notify(65540, LPARAM(o));
    // The following words moved down by one. After word 1 is deleted the index becomes 0, and
    // GetNextWord reads the new word 1, which was word 2; without this step it would be skipped.
    --m_currentWord;
    return true;
}
