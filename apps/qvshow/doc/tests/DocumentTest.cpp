/*
 * Checks the editing model around CPDoc: slides and masters, the selection, undo, observer hints,
 * page setup, layouts, notes pages and the calls an import filter makes. Most cases take a
 * document from NewDoc, which has one master and one title slide, run commands on it and compare
 * slide numbers, the current slide and the undo state. Inserting, deleting and moving slides shows
 * at once. A chosen layout or a new page size is only queued, and a slide takes it up in
 * RefreshLayout, so a case has to call that before it reads the result. Global settings come from
 * one shared instance.
 */
#include "apps/qvshow/doc/PDoc.h"

#include "ShowTestEnv.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"

namespace {

using qvshowtest::HintRecorder;

class Document : public qvshowtest::ShowTest {
protected:
    // Lists the slide numbers in collection order, so one comparison covers both which slides are
    // there and how they are arranged.
    static std::vector<int> Numbers(const CPSlideCollection* c)
    {
        std::vector<int> out;
        for (const auto& s : c->Elements())
            out.push_back(s->GetId());
        return out;
    }
    // Refreshes first because a chosen layout waits until then; GetLayoutId alone would still give
    // the layout built last.
    static int LayoutOf(CPSlide* s)
    {
        s->RefreshLayout();
        return s->GetLayoutId();
    }
};

} // namespace

TEST_F(Document, NewDocumentHasOneMasterAndATitleSlide)
{
    Doc doc = NewDoc();
    ASSERT_EQ(doc->Masters()->GetCount(), 1);
    // Master numbers have the top bit set and would be negative as int, hence the unsigned
    // comparison. Slides are numbered separately from 1.
    EXPECT_EQ(unsigned(doc->Masters()->GetFirst()->GetId()), 0x80000001u);
    ASSERT_EQ(doc->Slides()->GetCount(), 1);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    EXPECT_EQ(slide->GetId(), 1);
    EXPECT_EQ(LayoutOf(slide), 2);
    EXPECT_EQ(slide->GetMaster(), doc->Masters()->GetFirst().get());
    EXPECT_EQ(doc->GetSelection()->GetCurrentSlide(), slide);
    // Building the initial master and slide leaves no undo step, so a user cannot undo back to an
    // empty document.
    EXPECT_FALSE(doc->UndoStack().CanUndo());
    EXPECT_EQ(doc->CurrentCollection(), doc->Slides());
}

TEST_F(Document, NewSlideTakesTheNextLayoutAndANeverReusedNumber)
{
    Doc doc = NewDoc();
    CPSlide* second = doc->NewSlideCommand();
    ASSERT_TRUE(second);
    // The layout follows from the current slide: after the title slide with layout 2 comes 3, and
    // after a slide with layout 3 comes 3 again.
    EXPECT_EQ(LayoutOf(second), 3);
    EXPECT_EQ(second->GetId(), 2);
    EXPECT_TRUE(doc->UndoStack().CanUndo());
    CPSlide* third = doc->NewSlideCommand();
    EXPECT_EQ(LayoutOf(third), 3);

    // Deleting the newest slide does not free its number.
    doc->GetSelection()->DeleteSlides(1);
    CPSlide* fourth = doc->NewSlideCommand();
    // Number 3 went to the deleted slide and the counter does not step back, so the next slide
    // gets 4.
    EXPECT_EQ(fourth->GetId(), 4);
    EXPECT_EQ(Numbers(doc->Slides()), (std::vector<int>{1, 2, 4}));
}

TEST_F(Document, InsertGoesAfterTheCurrentSlide)
{
    Doc doc = NewDoc();
    for (int i = 0; i < 4; ++i)
        doc->NewSlideCommand();
    ASSERT_EQ(Numbers(doc->Slides()), (std::vector<int>{1, 2, 3, 4, 5}));
    // NewSlideCommand has left the last slide current, so the one at index 2 is selected to move
    // the insertion point into the middle.
    doc->Slides()->GetAt(2)->Select(int(CPSelection::kReplace));
    CPSlide* inserted = doc->NewSlideCommand();
    // Position and number are independent: the new slide stands at index 3 but gets number 6, the
    // next from the counter.
    EXPECT_EQ(doc->Slides()->IndexOf(inserted), 3);
    EXPECT_EQ(inserted->GetId(), 6);
    EXPECT_EQ(doc->GetSelection()->GetCurrentSlide(), inserted);
}

TEST_F(Document, UndoAndRedoOfInsertedSlides)
{
    Doc doc = NewDoc();
    for (int i = 0; i < 3; ++i)
        doc->NewSlideCommand();
    // Each inserted slide is an undo step of its own, so three undos lead back to the first slide
    // alone.
    EXPECT_EQ(doc->UndoStack().UndoCount(), 3u);
    std::vector<std::vector<int>> expected = {{1, 2, 3}, {1, 2}, {1}};
    for (const auto& e : expected) {
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Numbers(doc->Slides()), e);
    }
    EXPECT_FALSE(doc->UndoStack().CanUndo());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(Numbers(doc->Slides()), (std::vector<int>{1, 2, 3, 4}));

    // A new action after an undo empties the redo list.
    doc->Undo();
    EXPECT_TRUE(doc->UndoStack().CanRedo());
    doc->Slides()->GetFirst()->Select(int(CPSelection::kReplace));
    doc->NewSlideCommand();
    EXPECT_FALSE(doc->UndoStack().CanRedo());
}

TEST_F(Document, DuplicateAppendsCopiesAndSelectsTheLast)
{
    Doc doc = NewDoc();
    for (int i = 0; i < 4; ++i)
        doc->NewSlideCommand();
    CPSelection* sel = doc->GetSelection();
    HintRecorder rec;
    doc->AddObserver(&rec);
    // kReplace clears the earlier selection and 0 adds to it, which leaves exactly the slides at
    // indexes 1 and 3 selected.
    sel->SelectSlide(doc->Slides()->GetAt(1).get(), CPSelection::kReplace);
    sel->SelectSlide(doc->Slides()->GetAt(3).get(), 0);
    doc->DuplicateSelectedSlides();
    // The copies get numbers 6 and 7 and go to the end, not next to the slides they were made
    // from.
    EXPECT_EQ(Numbers(doc->Slides()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(sel->GetCurrentSlide(), doc->Slides()->GetLast().get());
    EXPECT_EQ(sel->GetSlideCount(), 1);
    // Observers must hear of each copy separately, so two duplicated slides mean two insertion
    // hints.
    int inserted = 0;
    for (const auto& h : rec.hints)
        inserted += h.first == CPDoc::kHintSlideInserted;
    EXPECT_EQ(inserted, 2);
    doc->RemoveObserver(&rec);
}

TEST_F(Document, NavigationAtTheEndsChangesNothing)
{
    Doc doc = NewDoc();
    doc->NewSlideCommand();
    doc->NewSlideCommand();
    CPSelection* sel = doc->GetSelection();
    HintRecorder rec;
    doc->AddObserver(&rec);
    doc->GoToNextSlide(); // already on the last
    EXPECT_FALSE(rec.Saw(CPDoc::kHintGoToSlide));
    doc->GoToFirstSlide();
    EXPECT_EQ(sel->GetCurrentSlide()->GetId(), 1);
    // Forgets the hint of the jump to the first slide, which would otherwise hide whether the next
    // call sends one.
    rec.hints.clear();
    doc->GoToPreviousSlide();
    EXPECT_FALSE(rec.Saw(CPDoc::kHintGoToSlide));
    doc->GoToNextSlide();
    EXPECT_EQ(sel->GetCurrentSlide()->GetId(), 2);
    ASSERT_TRUE(rec.Saw(CPDoc::kHintGoToSlide));
    doc->GoToLastSlide();
    EXPECT_EQ(sel->GetCurrentSlide()->GetId(), 3);
    // No current slide: nothing moves.
    sel->GetSlides()->RemoveAll();
    rec.hints.clear();
    doc->GoToNextSlide();
    doc->GoToPreviousSlide();
    EXPECT_FALSE(rec.Saw(CPDoc::kHintGoToSlide));
    doc->RemoveObserver(&rec);
}

TEST_F(Document, ObserversHearHintsInRegistrationOrder)
{
    Doc doc = NewDoc();
    // Writes its tag to a log shared by several observers, so the log shows who was called and in
    // which order. GetCookie hands out the address of cookie, which the document fills in when it
    // registers the observer.
    struct Ordered final : IPDocObserver {
        std::vector<int>* log;
        int tag;
        int cookie = 0;
        void OnNotify(IPDocObserver*, UINT, LPARAM) override { log->push_back(tag); }
        void SetSubject(IPSObserver*) override {}
        int* GetCookie() override { return &cookie; }
    };
    std::vector<int> log;
    Ordered a{}, b{}, c{};
    a.log = b.log = c.log = &log;
    a.tag = 1, b.tag = 2, c.tag = 3;
    doc->AddObserver(&b);
    doc->AddObserver(&a);
    doc->AddObserver(&c);
    // A null observer is ignored: the log below holds three tags, not four.
    doc->AddObserver(nullptr);
    // Cookies count from 1 in the order of registration, and b was added first.
    EXPECT_EQ(b.cookie, 1);
    doc->Notify(4, 0);
    EXPECT_EQ(log, (std::vector<int>{2, 1, 3}));
    doc->RemoveObserver(&a);
    // This observer was not registered and carries a cookie that was not given out. Removing it
    // must leave the others in place.
    Ordered stranger{};
    stranger.cookie = 77;
    doc->RemoveObserver(&stranger);
    log.clear();
    doc->Notify(4, 0);
    EXPECT_EQ(log, (std::vector<int>{2, 3}));
    // The observers are locals declared after the document and are destroyed before it, so they
    // have to be unregistered while they still exist.
    doc->RemoveObserver(&b);
    doc->RemoveObserver(&c);
}

TEST_F(Document, SubjectNotifySelectsTheNamedSlideFirst)
{
    Doc doc = NewDoc();
    doc->NewSlideCommand();
    HintRecorder rec;
    doc->AddObserver(&rec);
    // Registering an observer also gives it the subject through which it can send hints itself.
    ASSERT_TRUE(rec.subject);
    // The last argument is a slide number. Slide 2 is current after the insertion, so slide 1
    // becoming current shows that the hint was acted on as well as passed on.
    rec.subject->Notify(nullptr, CPDoc::kHintGoToSlide, 1);
    EXPECT_EQ(doc->GetSelection()->GetCurrentSlide()->GetId(), 1);
    EXPECT_TRUE(rec.Saw(CPDoc::kHintGoToSlide));
    doc->RemoveObserver(&rec);
}

TEST_F(Document, SnappingToSidesAndGrid)
{
    Doc doc = NewDoc();
    CPGlobalSettings& g = CPGlobalSettings::Instance();
    struct Case {
        int sides;
        float x, y;
        float ex, ey;
        bool snapped;
    };
    // The grid step is 0.2 cm in points: 72 points per inch times 0.3937008 inches per cm gives
    // 28.3465, and a fifth of that is 5.66929.
    const float step = float(0.2 * (72 * 0.3937008));
    const Case cases[] = {
        {1, 5, 270, 0, 270, true},
        {1, 715, 270, 720, 270, true},
        {1, 360, -9, 360, 0, true},
        {1, 360, 545, 360, 540, true},
        {0, 367, 270, 360 + step, 270, false},
        {0, 353, 270, 360 - step, 270, false},
        {0, 5, 270, 360 - 63 * step, 270, false},
    };
    for (const Case& c : cases) {
        g.snapToSlideSide = c.sides;
        CPPointF pt{c.x, c.y};
        // SnapPoint changes the point in place. Its result says only whether a side caught the
        // point, so a move to the grid still returns false.
        EXPECT_EQ(doc->Settings().SnapPoint(pt), c.snapped) << c.x << "," << c.y;
        EXPECT_NEAR(pt.x, c.ex, 1e-3) << c.x;
        EXPECT_NEAR(pt.y, c.ey, 1e-3) << c.y;
    }
    EXPECT_NEAR(360 + step, 365.66929f, 1e-4);
    // Grid off: only the sides snap.
    doc->Settings().snapToGrid = 0;
    g.snapToSlideSide = 0;
    CPPointF pt{367, 100};
    EXPECT_FALSE(doc->Settings().SnapPoint(pt));
    EXPECT_EQ(pt.x, 367);
}

TEST_F(Document, PageSetupUndoRestoresTheSizeAndSlidesFollowLazily)
{
    Doc doc = NewDoc();
    doc->NewSlideCommand();
    HintRecorder rec;
    doc->AddObserver(&rec);
    // A reference into the live settings, so each check below sees the values after the latest
    // change or undo.
    CPPageSetupSettings& ps = doc->Settings().pageSetup;
    doc->ChangePageSetup(8, 0, 800, 600);
    EXPECT_EQ(ps.sizeKind, 8);
    EXPECT_EQ(ps.width, 800);
    EXPECT_EQ(ps.height, 600);
    EXPECT_TRUE(rec.Saw(CPDoc::kHintPageSetup));
    // Besides changing the settings, the call queues one command for the slides to take up later.
    EXPECT_EQ(doc->UpdateCommandCount(), 1);
    ASSERT_EQ(doc->UndoStack().LastUndo()->Entries().size(), 1u);
    EXPECT_EQ(doc->UndoStack().LastUndo()->Entries()[0]->GetCommandId(), 1026);

    // A slide catches up with the queued change when it is next used.
    CPSlide* slide = doc->Slides()->GetFirst().get();
    // UpdateIndex tells how many queued commands the slide has taken up. It trails the document's
    // count until the refresh.
    EXPECT_EQ(slide->UpdateIndex(), 0);
    slide->RefreshLayout();
    EXPECT_EQ(slide->UpdateIndex(), 1);

    rec.hints.clear();
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(ps.sizeKind, 12);
    EXPECT_EQ(ps.width, 720);
    EXPECT_EQ(ps.height, 540);
    EXPECT_TRUE(rec.Saw(CPDoc::kHintPageSetup));
    // Undo does not take the first command back out of the queue but adds a second one, because
    // some slides may already have taken up the first.
    EXPECT_EQ(doc->UpdateCommandCount(), 2);
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(ps.width, 800);
    EXPECT_EQ(ps.height, 600);

    // A standard kind with the other orientation.
    doc->ChangePageSetup(7, 2, 0, 0);
    // A standard kind brings its own size, so the zeros passed for width and height are not used.
    EXPECT_EQ(ps.width, 72);
    EXPECT_EQ(ps.height, 576);
    doc->Undo();
    // Undo restores kind, orientation and size together, here to the custom 800 by 600 set before.
    EXPECT_EQ(ps.sizeKind, 8);
    EXPECT_EQ(ps.orientation, 0);
    EXPECT_EQ(ps.width, 800);
    doc->RemoveObserver(&rec);
}

TEST_F(Document, SlidesMadeLaterStartAfterTheQueuedCommands)
{
    Doc doc = NewDoc();
    doc->ChangePageSetup(0, 0, 0, 0);
    CPSlide* slide = doc->NewSlideCommand();
    // The change was queued before this slide existed. Starting at 0 would make its first refresh
    // apply a page change that is older than the slide.
    EXPECT_EQ(slide->UpdateIndex(), 1);
}

TEST_F(Document, DeleteSlidesSelectsTheFollowingOrTheLast)
{
    struct Case {
        std::vector<int> select; // indexes, last is current
        std::vector<int> left;
        int current;
    };
    // The field select holds positions from 0, while left and current hold slide numbers. So {2}
    // deletes slide 3, and slide 4, which came after it, becomes current. For {1, 2} slides 2 and
    // 3 go, and 4 is again the next one left.
    const Case cases[] = {
        {{2}, {1, 2, 4, 5}, 4},
        {{4}, {1, 2, 3, 4}, 4},
        {{1, 2}, {1, 4, 5}, 4},
        {{3, 4}, {1, 2, 3}, 3},
        {{4, 1}, {1, 3, 4}, 4}, // the end was deleted: the new last slide
        {{0, 1, 2, 3, 4}, {}, 0},
    };
    for (const Case& c : cases) {
        Doc doc = NewDoc();
        for (int i = 0; i < 4; ++i)
            doc->NewSlideCommand();
        CPSelection* sel = doc->GetSelection();
        // The last inserted slide is still selected and would be deleted along with the slides of
        // the case.
        sel->GetSlides()->RemoveAll();
        for (int i : c.select)
            sel->SelectSlide(doc->Slides()->GetAt(i).get(), 0);
        sel->DeleteSlides(1);
        EXPECT_EQ(Numbers(doc->Slides()), c.left);
        CPSlide* cur = sel->GetCurrentSlide();
        // No slide has number 0, so it stands for no current slide once all of them are deleted.
        EXPECT_EQ(cur ? cur->GetId() : 0, c.current);
        // Each deleted slide is an undo step of its own.
        for (size_t i = 0; i < c.select.size(); ++i)
            ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Numbers(doc->Slides()), (std::vector<int>{1, 2, 3, 4, 5}));
    }
}

TEST_F(Document, MovingASlideStopsAtTheEndsAndUndoes)
{
    Doc doc = NewDoc();
    for (int i = 0; i < 3; ++i)
        doc->NewSlideCommand();
    CPSlide* first = doc->Slides()->GetFirst().get();
    // MoveBy returns the index the slide ends at, not the distance covered. From index 0 a move by
    // 2 gives 2; a further move by 10 stops at 3, the last of four positions.
    EXPECT_EQ(first->MoveBy(2), 2);
    EXPECT_EQ(Numbers(doc->Slides()), (std::vector<int>{2, 3, 1, 4}));
    EXPECT_EQ(first->MoveBy(10), 3);
    EXPECT_EQ(Numbers(doc->Slides()), (std::vector<int>{2, 3, 4, 1}));
    doc->Undo();
    EXPECT_EQ(Numbers(doc->Slides()), (std::vector<int>{2, 3, 1, 4}));
    doc->Undo();
    EXPECT_EQ(Numbers(doc->Slides()), (std::vector<int>{1, 2, 3, 4}));
    doc->Redo();
    EXPECT_EQ(Numbers(doc->Slides()), (std::vector<int>{2, 3, 1, 4}));
    // The redo has put the slide back at index 2, so moving by -9 stops at 0.
    EXPECT_EQ(first->MoveBy(-9), 0);
}

TEST_F(Document, LayoutChangeIsUndoneAtTheNextRefresh)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    // Builds layout 2 first, so that the undo below has a finished layout to go back to.
    slide->RefreshLayout();
    doc->GetSelection()->SetSlidesLayout(5);
    EXPECT_EQ(LayoutOf(slide), 5);
    doc->Undo();
    EXPECT_EQ(slide->GetLayoutId(), 5); // not at once
    EXPECT_EQ(LayoutOf(slide), 2);
    doc->Redo();
    // Redo takes the same way as undo: the layout is chosen again and built when LayoutOf
    // refreshes the slide.
    EXPECT_EQ(LayoutOf(slide), 5);
}

TEST_F(Document, CustomLayoutRecordsMapToTheFirstEqualRow)
{
    Doc doc = NewDoc();
    auto* slide = static_cast<CPNormalSlide*>(doc->Slides()->GetFirst().get());
    struct Case {
        int row; // -1: a record of no row
        int expected;
    };
    // A layout given as geometry and kinds is searched for from the first row. Row 24 is found as
    // 20 and row 25 as 21, so a later row does not keep its own number when an earlier one is
    // equal. A record that matches no row, made here with the kind 99, ends up as layout 7.
    for (Case c : {Case{3, 3}, Case{24, 20}, Case{25, 21}, Case{26, 7}, Case{28, 7}, Case{-1, 7}}) {
        BYTE kinds[8] = {};
        int geometry = 5;
        if (c.row >= 0) {
            const SlideLayoutRecord* r = qvshow::layouts::GetLayoutRecord(c.row);
            geometry = r->geometry;
            for (int i = 0; i < 8; ++i)
                kinds[i] = BYTE(r->kinds[size_t(i)]);
        } else {
            kinds[0] = 99;
        }
        slide->SetLayout(geometry, kinds);
        EXPECT_EQ(LayoutOf(slide), c.expected) << c.row;
    }
    int geometry = 0;
    BYTE kinds[8] = {};
    slide->SetLayoutId(40);
    slide->GetLayout(&geometry, kinds);
    EXPECT_EQ(geometry, 7);
}

TEST_F(Document, FinishLoadingDropsMastersNoSlideUses)
{
    Doc doc(new CPDoc);
    // The first argument names the master that the new one belongs to, and -1 stands for none. The
    // third master below is tied to the first by its number.
    CPMasterSlide* used = doc->AppendImportedMaster(-1, 7);
    CPMasterSlide* unused = doc->AppendImportedMaster(-1, 7);
    CPMasterSlide* title = doc->AppendImportedMaster(used->GetId(), 7);
    ASSERT_TRUE(used && unused && title);
    ASSERT_TRUE(doc->AppendImportedSlide(used->GetId(), 7));
    ASSERT_TRUE(doc->AppendImportedSlide(title->GetId(), 7));
    // Runs after all slides are appended, since only then is it known which masters are in use.
    // The first slide keeps one master and the second keeps the title master; nothing refers to
    // the remaining one.
    ASSERT_TRUE(doc->FinishLoading());
    std::vector<int> masters = Numbers(doc->Masters());
    EXPECT_EQ(masters, (std::vector<int>{used->GetId(), title->GetId()}));
    EXPECT_EQ(doc->Slides()->GetAt(1)->GetMaster(), static_cast<CPSlide*>(title));
    // Loading leaves nothing to undo, even though masters were removed on the way.
    EXPECT_FALSE(doc->UndoStack().CanUndo());
}

TEST_F(Document, AnUnknownMasterNumberFallsBackToTheFirstMaster)
{
    Doc doc(new CPDoc);
    ASSERT_TRUE(doc->AppendImportedSlide(int(0x80000009u), 0));
    // The master made on demand stands in for an unknown number.
    EXPECT_TRUE(doc->FinishLoading());
    EXPECT_EQ(doc->Masters()->GetCount(), 1);
}

TEST_F(Document, ShowMastersSwitchesTheCurrentCollection)
{
    Doc doc = NewDoc();
    HintRecorder rec;
    doc->AddObserver(&rec);
    doc->ShowMasters();
    EXPECT_EQ(doc->CurrentCollection(), doc->Masters());
    // Switching the view also moves the selection, so the current slide belongs to the collection
    // now shown.
    EXPECT_TRUE(doc->GetSelection()->GetCurrentSlide()->IsMaster());
    EXPECT_TRUE(rec.Saw(CPDoc::kHintSlidesChanged));
    // Duplicating works on slides only.
    doc->DuplicateSelectedSlides();
    EXPECT_EQ(doc->Slides()->GetCount(), 1);
    doc->ShowSlides();
    EXPECT_EQ(doc->CurrentCollection(), doc->Slides());
    EXPECT_EQ(doc->GetSelection()->GetCurrentSlide()->GetId(), 1);
    doc->RemoveObserver(&rec);
}

TEST_F(Document, NotesSlidesShareTheirSlidesNumber)
{
    Doc doc = NewDoc();
    doc->NewSlideCommand();
    CPSlide* slide = doc->Slides()->GetAt(1).get();
    // The first call for a document makes the notes master as well. That takes number 3 from the
    // slide counter after slides 1 and 2, while the notes slide reuses its slide's number; the
    // next new slide therefore gets 4.
    CPNotesSlide* notes = slide->GetOrCreateNotesSlide(0, false);
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->GetId(), slide->GetId());
    ASSERT_TRUE(doc->NotesMaster());
    EXPECT_EQ(doc->NotesMaster()->GetId(), 3); // from the slide counter
    EXPECT_EQ(notes->GetMaster(), doc->NotesMaster());
    // A second call returns the existing notes slide and makes no other.
    EXPECT_EQ(slide->GetOrCreateNotesSlide(0, false), notes);
    EXPECT_EQ(doc->NewSlideCommand()->GetId(), 4);
}

TEST_F(Document, ClosingAnnouncesItself)
{
    Doc doc = NewDoc();
    HintRecorder rec;
    doc->AddObserver(&rec);
    // OnCloseDocument deletes the document, as in MFC, so the owning pointer gives it up first;
    // otherwise it would be deleted twice. For the same reason the recorder is not unregistered
    // afterwards.
    CPDoc* raw = doc.release();
    raw->OnCloseDocument();
    ASSERT_FALSE(rec.hints.empty());
    EXPECT_EQ(rec.hints.back().first, CPDoc::kHintClosing);
}

TEST_F(Document, LayoutChangeKeepsFilledPlaceholders)
{
    Doc doc = NewDoc();
    auto* slide = static_cast<CPNormalSlide*>(doc->Slides()->GetFirst().get());
    slide->RefreshLayout();
    ASSERT_EQ(slide->PlaceholdersByKind().size(), 2u);
    // On the title layout, kind 15 is the title and kind 16 the subtitle.
    CPSlideObject* title = slide->FindPlaceholder(15);
    CPSlideObject* subtitle = slide->FindPlaceholder(16);
    ASSERT_TRUE(title && subtitle);
    // True while the placeholder still shows its prompt. This state decides below whether a layout
    // change may drop the object.
    EXPECT_TRUE(title->IsOriginalImpl());
    // A slide master has no centre title: the title takes the default centre-title box and
    // links to the master's title.
    EXPECT_EQ(slide->GetMaster()->FindPlaceholder(3), nullptr);
    CPSlideObject* masterTitle = slide->GetMaster()->FindPlaceholder(1);
    ASSERT_TRUE(masterTitle);
    EXPECT_EQ(title->MasterLinkId(), masterTitle->GetId());
    CPRectF titleBox;
    title->GetBoundingRect(titleBox);
    // The default box is given in fractions of the 720 by 540 page: its left edge is at 48.24
    // points and its bottom at 283.5.
    EXPECT_NEAR(titleBox.left, 0.067f * 720, 1e-3);
    EXPECT_NEAR(titleBox.bottom, 0.525f * 540, 1e-3);
    // Filling the subtitle: it now shows text instead of its prompt.
    slide->Factory()->MakeTextObject(subtitle);
    subtitle->GetText()->StoreText(u"kept");
    EXPECT_FALSE(subtitle->IsOriginalImpl());
    CPRectF before;
    subtitle->GetBoundingRect(before);

    doc->GetSelection()->SetSlidesLayout(6); // blank
    slide->RefreshLayout();
    EXPECT_EQ(slide->FindPlaceholder(15), nullptr);
    ASSERT_EQ(slide->FindPlaceholder(16), subtitle);
    // The blank layout has no place for the subtitle, which -1 records. The object survives
    // because it holds text, while the empty title is removed.
    EXPECT_EQ(subtitle->GetPlacementId(), -1);
    CPRectF after;
    subtitle->GetBoundingRect(after);
    EXPECT_NE(after, before); // moved aside
    EXPECT_EQ(slide->ObjectCount(), 1);

    // One undo brings the title layout back at the next refresh.
    ASSERT_TRUE(doc->Undo());
    slide->RefreshLayout();
    EXPECT_EQ(slide->GetLayoutId(), 2);
    EXPECT_TRUE(slide->FindPlaceholder(15));
    // The kept subtitle goes back to its old place as the same object, so its text is not lost or
    // copied.
    EXPECT_EQ(slide->FindPlaceholder(16), subtitle);
    EXPECT_EQ(subtitle->GetPlacementId(), 1);

    // A layout with more placeholders makes the missing ones.
    doc->GetSelection()->SetSlidesLayout(5);
    slide->RefreshLayout();
    EXPECT_TRUE(slide->FindEmptyPlaceholder(13));
    EXPECT_EQ(slide->ObjectCount(), 4); // title, two bodies and the kept subtitle
}

TEST_F(Document, UndoingALayoutChoiceRestoresLayoutZero)
{
    Doc doc = NewDoc();
    auto* slide = static_cast<CPNormalSlide*>(doc->Slides()->GetFirst().get());
    doc->GetSelection()->SetSlidesLayout(0); // the slide master's own layout
    slide->RefreshLayout();
    ASSERT_EQ(slide->GetLayoutId(), 0);
    ASSERT_TRUE(slide->FindPlaceholder(1));
    // The refresh has used up the choice, so nothing is waiting any more.
    EXPECT_FALSE(slide->HasPendingLayout());

    doc->GetSelection()->SetSlidesLayout(6); // blank
    slide->RefreshLayout();
    ASSERT_EQ(slide->GetLayoutId(), 6);
    EXPECT_EQ(slide->FindPlaceholder(1), nullptr);

    // Layout 0 waits after the undo (the new-slide command already reads it) and is built at
    // the next refresh.
    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(slide->HasPendingLayout());
    // Layout 0 is a real layout, so the number alone cannot tell a waiting choice from none;
    // HasPendingLayout has to be asked for that.
    EXPECT_EQ(slide->ChosenLayout(), 0);
    EXPECT_EQ(slide->GetLayoutId(), 6);
    slide->RefreshLayout();
    EXPECT_EQ(slide->GetLayoutId(), 0);
    // The placeholders were removed with the blank layout and are made anew, so they come back
    // empty.
    EXPECT_TRUE(slide->FindEmptyPlaceholder(1));
    EXPECT_TRUE(slide->FindEmptyPlaceholder(2));

    ASSERT_TRUE(doc->Redo());
    slide->RefreshLayout();
    EXPECT_EQ(slide->GetLayoutId(), 6);
    EXPECT_EQ(slide->FindPlaceholder(1), nullptr);
}

TEST_F(Document, NotesPagesHaveTheirPlaceholdersAndText)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    CPNotesSlide* notes = slide->GetOrCreateNotesSlide(0, false);
    ASSERT_TRUE(notes);
    CPSlideObject* image = notes->FindPlaceholder(11);
    CPSlideObject* body = notes->FindPlaceholder(12);
    ASSERT_TRUE(image && body);
    CPRectF box;
    body->GetBoundingRect(box);
    EXPECT_EQ(box, (CPRectF{54, 342, 486, 666}));
    ASSERT_TRUE(notes->HasNotesText());
    notes->SetNotesText(u"Say hello");
    EXPECT_EQ(notes->GetNotesText(), u"Say hello");
    ASSERT_EQ(body->GetText()->ParaRuns().size(), 1u);
    // "Say hello" has nine characters and the run ends at 10, because the closing paragraph mark
    // counts too. An empty text keeps one run for the same reason, ending at 1.
    EXPECT_EQ(body->GetText()->ParaRuns()[0].end, 10);
    notes->SetNotesText(u"");
    EXPECT_EQ(body->GetText()->ParaRuns()[0].end, 1);
    DWORD colour = 0;
    notes->GetSchemeColor(4, &colour);
    EXPECT_EQ(colour, 0x0063FFu); // notes pages follow no master scheme of slides
    // Making the notes page and setting its text directly adds no undo steps.
    EXPECT_FALSE(doc->UndoStack().CanUndo());

    // A second notes body replaces the first.
    CPSlideObject* second = notes->NewObject(1, nullptr);
    ASSERT_TRUE(notes->SetPlaceholder(second, 12));
    EXPECT_EQ(notes->FindPlaceholder(12), second);
    // The replaced body is gone from the page altogether and can no longer be found by its id; it
    // does not stay as an ordinary object.
    EXPECT_EQ(notes->LookupObject(body->GetId()), nullptr);
}

TEST_F(Document, FilterSideOfTheDocument)
{
    Doc doc(new CPDoc);
    // The first argument chooses what is made: 1 gives a master and 0 a slide on the master named
    // by the second argument. Both 3 and 4 give the same spare slide, which stays outside the
    // slide collection, and 9 gives nullptr.
    CPSlide* m1 = doc->FilterCreateSlide(1, -1, 7);
    CPSlide* m2 = doc->FilterCreateSlide(1, -1, 7);
    ASSERT_TRUE(m1 && m2);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc->FilterCreateSlide(0, m1->GetId(), 7));
    CPSlide* spare = doc->FilterCreateSlide(3, 0, 0);
    ASSERT_TRUE(spare);
    EXPECT_EQ(doc->FilterCreateSlide(4, 0, 0), spare);
    EXPECT_EQ(doc->FilterCreateSlide(9, 0, 0), nullptr);
    ASSERT_TRUE(doc->FinishLoading());
    EXPECT_EQ(doc->Slides()->IndexOf(spare), -1);
    // Masters and slides share one index here, masters first. One master and three slides are
    // left, so index 0 is the master, 1 to 3 are the slides and 4 is past the end.
    EXPECT_EQ(doc->FilterGetSlideCount(), 4); // the unused master is gone
    int isMaster = -1, number = -1, flags = -1;
    EXPECT_EQ(doc->FilterGetSlide(0, &isMaster, &number, &flags), m1);
    EXPECT_EQ(isMaster, 1);
    CPSlide* first = doc->FilterGetSlide(1, &isMaster, &number, &flags);
    EXPECT_EQ(first, doc->Slides()->GetFirst().get());
    EXPECT_EQ(isMaster, 0);
    // For a slide, the number returned is that of its master, not its own.
    EXPECT_EQ(number, m1->GetId());
    EXPECT_EQ(flags, 7);
    EXPECT_EQ(doc->FilterGetSlide(4, nullptr, nullptr, nullptr), nullptr);

    // The filter's sizes have eight units to a point: 4896 becomes 612 and 6336 becomes 792. Code
    // 1 is stored as kind 11 and turned back into 1 when read.
    doc->FilterSetSlideSize(1, 4896, 6336);
    int code = -1, w = 0, h = 0;
    doc->FilterGetSlideSize(&code, &w, &h);
    EXPECT_EQ(doc->Settings().pageSetup.sizeKind, 11);
    EXPECT_EQ(doc->Settings().pageSetup.width, 612);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(w, 4896);
    EXPECT_EQ(h, 6336);
    doc->FilterSetSlideSize(9, 800, 0); // custom; a zero height keeps the current one
    EXPECT_EQ(doc->Settings().pageSetup.sizeKind, 8);
    // 800 units divided by 8 give 100 points.
    EXPECT_EQ(doc->Settings().pageSetup.width, 100);
    EXPECT_EQ(doc->Settings().pageSetup.height, 792);

    // There are none until notes settings have been set, so a caller has to check for null. Index
    // 5 stays null even afterwards, as the two are stored separately.
    EXPECT_EQ(doc->FilterGetHeadersFooters(4), nullptr);
    CPHeaderFooterSettings notes;
    notes.footer = u"page";
    doc->SetNotesHeadersFooters(&notes);
    ASSERT_TRUE(doc->FilterGetHeadersFooters(4));
    EXPECT_EQ(doc->FilterGetHeadersFooters(4)->footer, u"page");
    EXPECT_EQ(doc->FilterGetHeadersFooters(5), nullptr);
}

TEST_F(Document, CommandsRouteThroughTheDocument)
{
    Doc doc = NewDoc();
    // Stands in for a menu item and remembers how the command handler set it. The value -1 remains
    // if Enable was not called, so an unrouted command is not mistaken for a disabled one.
    struct Probe final : CCmdUI {
        int enabled = -1;
        void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    };
    auto update = [&](UINT id) {
        Probe ui;
        ui.m_nID = id;
        doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.enabled;
    };
    // 57643 undoes and 57644 redoes, as the slide counts below show. Each is enabled only while
    // its list has something in it.
    EXPECT_EQ(update(57643), 0);
    doc->NewSlideCommand();
    EXPECT_EQ(update(57643), 1);
    EXPECT_EQ(update(57644), 0);
    EXPECT_TRUE(doc->OnCmdMsg(57643, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(doc->Slides()->GetCount(), 1);
    EXPECT_EQ(update(57644), 1);
    EXPECT_TRUE(doc->OnCmdMsg(57644, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(doc->Slides()->GetCount(), 2);
    EXPECT_EQ(update(40207), 1);
    doc->ShowMasters();
    // The state depends on the view: command 40207 is available for slides but not while the
    // masters are shown.
    EXPECT_EQ(update(40207), 0);
    doc->ShowSlides();
    EXPECT_TRUE(doc->OnCmdMsg(40200, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(doc->Slides()->GetCount(), 3);
}

TEST_F(Document, SlidesUseTheirOwnHeadersAndFootersElseTheDocuments)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    // The slide's own settings come first, then the document's; with neither set, the result is
    // null.
    EXPECT_EQ(slide->GetHeadersFooters(), nullptr);
    CPHeaderFooterSettings shared;
    shared.footer = u"shared";
    doc->SetSlideHeadersFooters(&shared);
    ASSERT_TRUE(slide->GetHeadersFooters());
    EXPECT_EQ(slide->GetHeadersFooters()->footer, u"shared");
    CPHeaderFooterSettings own;
    own.footer = u"own";
    slide->SetHeadersFooters(&own);
    EXPECT_EQ(slide->GetHeadersFooters()->footer, u"own");
    // Null removes the slide's own settings, which brings the shared ones back into effect.
    slide->SetHeadersFooters(nullptr);
    EXPECT_EQ(slide->GetHeadersFooters()->footer, u"shared");
}

#include "platform/user/TestInput.h"

namespace {

TEST_F(Document, TheNewSlideCommandAsksForTheLayoutWhileTheSettingIsOn)
{
    CPGlobalSettings& settings = CPGlobalSettings::Instance();
    // The settings are shared by the whole process, and this case needs the new-slide dialog
    // switched on.
    settings.ResetForTesting();
    ASSERT_EQ(settings.newSlideDialog, 1);
    Doc doc = NewDoc();
    const int before = doc->Slides()->GetCount();
    // Cancel inserts nothing.
    HeadlessScriptSetForTesting({{u"#17180", IDCANCEL, {}}});
    EXPECT_EQ(doc->NewSlideCommand(), nullptr);
    EXPECT_EQ(doc->Slides()->GetCount(), before);
    // OK inserts the preselected layout (after the title slide, the next one: 3); the check box
    // turns the dialog off.
    HeadlessScriptSetForTesting({{u"#17180", IDOK, {{55000, u"1"}}}});
    CPSlide* slide = doc->NewSlideCommand();
    ASSERT_NE(slide, nullptr);
    // OK with nothing chosen takes the preselected layout, and the script's value "1" for control
    // 55000 has ticked the check box.
    EXPECT_EQ(LayoutOf(slide), 3);
    EXPECT_EQ(settings.newSlideDialog, 0);
    // Off: no dialog, the current slide's layout at once.
    HeadlessScriptSetForTesting({{u"#17180", IDCANCEL, {}}});
    // The script holds a Cancel answer: if the dialog came up, the command would return null and
    // insert nothing.
    ASSERT_NE(doc->NewSlideCommand(), nullptr);
    // The entry can be taken only if no dialog has used it up, which shows that none was opened.
    EXPECT_TRUE(HeadlessScriptTake(u"#17180", u"", nullptr)) << "the dialog was not shown";
    // One slide came from the OK answer and one from the command without the dialog; the cancelled
    // call added none.
    EXPECT_EQ(doc->Slides()->GetCount(), before + 2);
    // Clears the script and the settings again, so that later cases in the same process do not
    // meet this one's answers.
    HeadlessScriptSetForTesting({});
    settings.ResetForTesting();
}

} // namespace
