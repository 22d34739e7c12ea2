// The selection's command topics routed through the document: distribute with gaps or overlaps,
// the align and distribute updates, nudging and deleting as steps of their own.
#include "apps/qvshow/ui/SelectionCommands.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/internal/ControlCmdUI.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Settings.h"
#include "libs/qvcore/ribbon/ShapesFormat.h"
#include "libs/qvdialogs/setup/QvDialogsDll.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "support/graphics/public/DrawingTypes.h"

#include <cstring>

namespace {

class SelectionCommands : public qvshowtest::ShowTest {
protected:
    struct Ui : CCmdUI {
        void Enable(BOOL on) override
        {
            enabled = on;
            CCmdUI::Enable(on);
        }
        void SetCheck(int c) override
        {
            checked = c;
            CCmdUI::SetCheck(c);
        }
        BOOL enabled = -1;
        int checked = -1;
    };
    static std::pair<BOOL, int> Update(CPDoc* doc, UINT id)
    {
        Ui ui;
        ui.m_nID = id;
        ui.DoUpdate(doc, TRUE);
        return {ui.enabled, ui.checked};
    }
    // Objects of the given boxes on the first slide, all selected.
    std::vector<CPSlideObject*> Place(CPDoc* doc, std::vector<CPRectF> boxes)
    {
        CPSlide* slide = doc->Slides()->GetFirst().get();
        for (CPSlideObject* o : slide->ObjectsInZOrder())
            o->RemoveWithUndo();
        doc->GetSelection()->SelectSlide(slide, CPSelection::kReplace);
        std::vector<CPSlideObject*> objects;
        for (CPRectF& b : boxes) {
            CPSlideObject* o = slide->NewObject(1, &b);
            doc->GetSelection()->AddObject(o);
            objects.push_back(o);
        }
        return objects;
    }
    static float Left(CPSlideObject* o)
    {
        CPRectF b;
        o->GetBoundingRect(b);
        return b.left;
    }
};

TEST_F(SelectionCommands, DistributeLeavesEqualGapsOrEqualOverlaps)
{
    Doc doc = NewDoc();
    const struct {
        std::vector<CPRectF> boxes;
        bool toSlide;
        std::vector<float> lefts; // in left-edge order of the input
    } cases[] = {
        // 100 + 50 + 50 wide in the span 0..500 (the outer boxes): gaps of (500 - 200) / 4 = 75
        // before the first, between them and after the last.
        {{{0, 0, 100, 10}, {450, 0, 500, 10}, {200, 0, 250, 10}}, false, {75, 375, 250}},
        // Wider than the slide: 400 + 400 + 400 on 720 overlap by (1200 - 720) / 2 = 240.
        {{{0, 0, 400, 10}, {10, 0, 410, 10}, {20, 0, 420, 10}}, true, {0, 160, 320}},
        // Relative to the slide, the gaps span its width: (720 - 300) / 4 = 105.
        {{{0, 0, 100, 10}, {300, 0, 400, 10}, {600, 0, 700, 10}}, true, {105, 310, 515}},
    };
    for (const auto& c : cases) {
        auto objects = Place(doc.get(), c.boxes);
        doc->GetSelection()->alignToSlide = c.toSlide ? 1 : 0;
        ASSERT_TRUE(doc->OnCmdMsg(IMP_commands_selection_objects_arrange::kCmdDistributeH, CN_COMMAND, nullptr, nullptr));
        for (size_t i = 0; i < objects.size(); ++i)
            EXPECT_NEAR(Left(objects[i]), c.lefts[i], 0.01) << i;
        EXPECT_TRUE(doc->Undo());
        EXPECT_NEAR(Left(objects[1]), c.boxes[1].left, 0.01) << "one step";
    }
    doc->GetSelection()->alignToSlide = 0;
}

TEST_F(SelectionCommands, AColourPreviewLeavesTheObjectsAndTheHistoryAsTheyWere)
{
    Doc doc = NewDoc();
    auto objects = Place(doc.get(), {{10, 10, 50, 50}, {60, 10, 90, 50}});
    objects[0]->SetAttribute(385, 0x00FF00);
    const size_t steps = doc->UndoStack().UndoCount();
    auto fill = [&](CPSlideObject* o, LONG_PTR* value) {
        IAttributeSet* set = o->GetAttributeSet();
        const bool present = set && set->GetAttribute1(385, value) == S_OK;
        if (set)
            set->Release();
        return present;
    };
    LONG_PTR before0 = 0, before1 = 0;
    const bool had0 = fill(objects[0], &before0), had1 = fill(objects[1], &before1);
    for (LONG colour : {0x0000FFL, 0x00FFFFL, -1L}) {
        PColorNotify n;
        n.color = colour;
        LRESULT result = 0;
        AFX_NOTIFY notify{&result, &n.hdr};
        EXPECT_TRUE(doc->OnCmdMsg(IMP_commands_selection::kPickerFill,
                                  int(MAKELONG(IMP_commands_selection::kPickerChanged, WM_NOTIFY)), &notify, nullptr));
        EXPECT_EQ(result, 1);
        LONG_PTR now = 0;
        EXPECT_EQ(fill(objects[0], &now), had0);
        EXPECT_EQ(now, before0) << colour;
        EXPECT_EQ(fill(objects[1], &now), had1) << "absent stays absent";
    }
    EXPECT_EQ(doc->UndoStack().UndoCount(), steps) << "no preview steps";
    (void)before1;
}

// The drawing tools' galleries and colour buttons (requests on 1001): a set applied goes to
// every selected object as one undo step, a query gathers the objects' attributes (nobody
// answered it, so the colour buttons stayed grey and the galleries did nothing), a preview
// leaves the objects and the history as they were.
TEST_F(SelectionCommands, TheFormatGalleriesApplyQueryAndPreviewTheSelectedObjectsAttributes)
{
    Doc doc = NewDoc();
    auto objects = Place(doc.get(), {{10, 10, 50, 50}, {60, 10, 90, 50}});
    constexpr LONG kLineWidth = 459, kLineColor = 448;
    objects[0]->SetAttribute(kLineColor, 0x0000FF);
    auto value = [](CPSlideObject* o, LONG id) {
        IAttributeSet* set = o->GetAttributeSet();
        LONG_PTR v = -1;
        if (set) {
            set->GetAttribute1(id, &v);
            set->Release();
        }
        return v;
    };
    auto send = [&](UINT code, IAttributeSet* set, bool end = false) {
        QVATTRIBUTES_REQUEST request{};
        request.hdr.idFrom = IMP_commands_selection::kTopicGallery;
        request.hdr.code = code;
        request.pSet = set;
        request.bEndPreview = end;
        LRESULT result = 0;
        AFX_NOTIFY notify{&result, &request.hdr};
        doc->OnCmdMsg(IMP_commands_selection::kTopicGallery, int(MAKELONG(code, WM_NOTIFY)), &notify, nullptr);
        return result;
    };
    auto newSet = [] {
        IAttributeSet* set = nullptr;
        CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, qvcom::uuid_of<IAttributeSet>(),
                         reinterpret_cast<void**>(&set));
        return set;
    };
    IAttributeSet* wide = newSet();
    ASSERT_NE(wide, nullptr);
    wide->SetAttribute(508, 1);
    const float six = 6.0f;
    LONG_PTR bits = 0;
    std::memcpy(&bits, &six, sizeof six);
    wide->SetAttribute(kLineWidth, bits);

    struct Case {
        const char* what;
        UINT code;
        bool end;
        LRESULT answer;
        LONG_PTR width0; // the first object's line width afterwards (-1: none of its own)
        size_t steps;    // undo steps added
    };
    const Case cases[] = {
        {"preview", IMP_commands_selection::kGalleryPreview, false, 1, -1, 0},
        {"preview ends", IMP_commands_selection::kGalleryPreview, true, 1, -1, 0},
        {"apply", IMP_commands_selection::kGalleryApply, false, 1, bits, 1},
    };
    for (const Case& c : cases) {
        const size_t before = doc->UndoStack().UndoCount();
        EXPECT_EQ(send(c.code, wide, c.end), c.answer) << c.what;
        EXPECT_EQ(value(objects[0], kLineWidth), c.width0) << c.what;
        EXPECT_EQ(value(objects[1], kLineWidth), c.width0) << c.what;
        EXPECT_EQ(doc->UndoStack().UndoCount(), before + c.steps) << c.what;
    }

    // The query fills the request's set from the selected object (its own attributes and those it
    // takes from its parents); without objects nobody answers.
    doc->GetSelection()->SelectOnlyObject(objects[0]);
    IAttributeSet* asked = newSet();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(send(IMP_commands_selection::kGalleryQuery, asked), 1);
    LONG_PTR colour = 0, width = 0;
    EXPECT_EQ(asked->GetAttribute1(kLineColor, &colour), S_OK);
    EXPECT_EQ(colour, 0x0000FF);
    EXPECT_EQ(asked->GetAttribute1(kLineWidth, &width), S_OK);
    EXPECT_EQ(width, bits);
    asked->Release();
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(value(objects[0], kLineWidth), -1) << "both objects in one step";
    EXPECT_EQ(value(objects[1], kLineWidth), -1);
    EXPECT_EQ(value(objects[0], kLineColor), 0x0000FF);
    wide->Release();
    doc->GetSelection()->ClearObjects();
    IAttributeSet* none = newSet();
    EXPECT_EQ(send(IMP_commands_selection::kGalleryQuery, none), 0);
    EXPECT_EQ(send(IMP_commands_selection::kGalleryApply, nullptr), 0) << "no set";
    none->Release();
}

TEST_F(SelectionCommands, UpdatesFollowTheSelection)
{
    Doc doc = NewDoc();
    auto one = Place(doc.get(), {{10, 10, 50, 50}});
    EXPECT_EQ(Update(doc.get(), 42084).first, FALSE) << "one object, not relative to the slide";
    EXPECT_EQ(Update(doc.get(), IMP_commands_selection_objects_arrange::kCmdGroup).first, FALSE);
    doc->OnCmdMsg(IMP_commands_selection_objects_arrange::kCmdRelativeToSlide, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Update(doc.get(), IMP_commands_selection_objects_arrange::kCmdRelativeToSlide).second, 1);
    EXPECT_EQ(Update(doc.get(), 42084).first, TRUE) << "one object aligns to the slide";
    doc->OnCmdMsg(42086, CN_COMMAND, nullptr, nullptr); // right
    EXPECT_NEAR(Left(one[0]), 680, 0.01);
    doc->OnCmdMsg(IMP_commands_selection_objects_arrange::kCmdRelativeToSlide, CN_COMMAND, nullptr, nullptr);
    // Nudge right by 5 points; delete; nothing selected disables both.
    doc->OnCmdMsg(IMP_commands_selection_objects_arrange::kCmdNudgeRight, CN_COMMAND, nullptr, nullptr);
    EXPECT_NEAR(Left(one[0]), 685, 0.01);
    EXPECT_EQ(Update(doc.get(), IMP_commands_selection_objects_arrange::kCmdDelete).first, TRUE);
    doc->OnCmdMsg(IMP_commands_selection_objects_arrange::kCmdDelete, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(doc->GetSelection()->GetObjectCount(), 0);
    EXPECT_EQ(Update(doc.get(), IMP_commands_selection_objects_arrange::kCmdDelete).first, FALSE);
    EXPECT_EQ(Update(doc.get(), 42144).first, FALSE);
    auto two = Place(doc.get(), {{10, 10, 50, 50}, {60, 10, 90, 50}});
    EXPECT_EQ(Update(doc.get(), IMP_commands_selection_objects_arrange::kCmdGroup).first, TRUE);
    EXPECT_EQ(Update(doc.get(), 42144).first, TRUE);
    // The request that asks whether objects are selected.
    BYTE answer[16] = {};
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, reinterpret_cast<NMHDR*>(answer)};
    EXPECT_TRUE(doc->OnCmdMsg(IMP_commands_selection::kTopicSelection,
                              int(MAKELONG(IMP_commands_selection::kQuerySelected, WM_NOTIFY)), &notify, nullptr));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(answer[0], 1);
}

TEST_F(SelectionCommands, TheShapesGalleryGivesTheSelectedObjectsTheChosenShape)
{
    Doc doc = NewDoc();
    auto two = Place(doc.get(), {{10, 10, 50, 50}, {60, 10, 90, 50}});
    ASSERT_EQ(two[0]->GetShapeType(), 1);
    auto choose = [&](INT32 type) {
        QVSHAPE_REQUEST request{};
        request.hdr.idFrom = 43003;
        request.hdr.code = IMP_commands_selection::kShapeGalleryChosen;
        request.nShapeType = type;
        LRESULT result = -1;
        AFX_NOTIFY notify{&result, &request.hdr};
        EXPECT_TRUE(doc->OnCmdMsg(IMP_commands_selection::kShapeGallery,
                                  int(MAKELONG(IMP_commands_selection::kShapeGalleryChosen, WM_NOTIFY)), &notify, nullptr));
        EXPECT_EQ(result, 0);
    };
    doc->UndoStack().Clear();
    choose(3); // an ellipse
    EXPECT_EQ(two[0]->GetShapeType(), 3);
    EXPECT_EQ(two[1]->GetShapeType(), 3);
    EXPECT_EQ(doc->UndoStack().UndoCount(), 2u) << "each object its own step";
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(two[0]->GetShapeType() + two[1]->GetShapeType(), 1 + 3);
    // Nothing selected: nothing changes.
    doc->GetSelection()->ClearObjects();
    choose(5);
    EXPECT_NE(two[0]->GetShapeType(), 5);
    EXPECT_NE(two[1]->GetShapeType(), 5);
}

TEST_F(SelectionCommands, TheRibbonsSizeBoxesSetTheSelectedObjectsWidthAndHeight)
{
    CPGlobalSettings& settings = CPGlobalSettings::Instance();
    const int measure = settings.usMeasure;
    settings.usMeasure = 1; // inches
    SetLang(0x0409);        // as the program starts: the units' names
    Doc doc = NewDoc();
    auto two = Place(doc.get(), {{10, 10, 50, 50}, {60, 20, 90, 60}});
    CXTPControlEdit edit;
    using Arrange = IMP_commands_selection_objects_arrange;
    auto send = [&](UINT id, UINT code, int delta = 0) {
        NMXTPUPDOWN n{};
        n.hdr.idFrom = id;
        n.hdr.code = code;
        n.pControl = &edit;
        n.iDelta = delta;
        LRESULT result = 0;
        AFX_NOTIFY notify{&result, &n.hdr};
        EXPECT_TRUE(doc->OnCmdMsg(id, int(MAKELONG(code, WM_NOTIFY)), &notify, nullptr));
        EXPECT_EQ(result, 1);
    };
    auto box = [](CPSlideObject* o) {
        CPRectF b{};
        o->GetBoundingRect(b);
        return b;
    };
    auto shown = [&](UINT id) {
        qvtool::ControlCmdUI ui;
        ui.m_nID = id;
        ui.m_pControl = &edit;
        EXPECT_TRUE(doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr));
        return std::u16string(edit.GetEditText().GetString());
    };
    // Without focus the boxes show the first selected object's size in inches.
    EXPECT_EQ(shown(Arrange::kCmdWidthBox), u"0.56 in");
    EXPECT_EQ(shown(Arrange::kCmdHeightBox), u"0.56 in");
    // A typed width: every selected object takes it, keeping its left edge, each its own step.
    doc->UndoStack().Clear();
    edit.SetEditText(u"1");
    send(Arrange::kCmdWidthBox, Arrange::kEditEntered);
    EXPECT_EQ(box(two[0]), (CPRectF{10, 10, 82, 50}));
    EXPECT_EQ(box(two[1]), (CPRectF{60, 20, 132, 60}));
    EXPECT_EQ(doc->UndoStack().UndoCount(), 2u);
    // A height in centimetres, keeping the top edge.
    edit.SetEditText(u"2.54 cm");
    send(Arrange::kCmdHeightBox, Arrange::kEditEntered);
    EXPECT_EQ(box(two[0]), (CPRectF{10, 10, 82, 82}));
    EXPECT_EQ(box(two[1]), (CPRectF{60, 20, 132, 92}));
    // No number: the last width entered again.
    two[1]->SetWidth(10, true);
    edit.SetEditText(u"wide");
    send(Arrange::kCmdWidthBox, Arrange::kEditEntered);
    EXPECT_EQ(box(two[1]).right, 132);
    // The spin steps from the box's value and shows the result.
    edit.SetEditText(u"72 pt");
    send(Arrange::kCmdWidthBox, Arrange::kSpinUp, 18);
    EXPECT_EQ(box(two[0]).right, 10 + 90);
    EXPECT_EQ(std::u16string(edit.GetEditText().GetString()), u"1.25 in");
    // Nothing selected: the boxes are empty and nothing changes.
    doc->GetSelection()->ClearObjects();
    EXPECT_EQ(shown(Arrange::kCmdWidthBox), u"");
    edit.SetEditText(u"3");
    send(Arrange::kCmdWidthBox, Arrange::kEditEntered);
    EXPECT_EQ(box(two[0]).right, 10 + 90);
    settings.usMeasure = measure;
}

} // namespace

#include "apps/qvshow/ui/MinuteEdit.h"
#include "apps/qvshow/ui/SlideCommands.h"
#include "platform/user/TestInput.h"

namespace {

class SlideCommands : public qvshowtest::ShowTest {
protected:
    // Four slides with the first two selected.
    static void SelectTwo(CPDoc* doc)
    {
        for (int i = 0; i < 3; ++i)
            doc->InsertNewSlide(12, false, false);
        CPSelection* sel = doc->GetSelection();
        sel->SelectSlide(doc->Slides()->GetAt(0).get(), CPSelection::kReplace);
        sel->SelectSlide(doc->Slides()->GetAt(1).get(), CPSelection::kExtend);
        ASSERT_EQ(sel->GetSlideCount(), 2);
    }
    static const CPAnimationSettings& Animation(CPDoc* doc, int i) { return doc->Slides()->GetAt(i)->Animation(); }
};

TEST_F(SlideCommands, GalleryTypesAndHiding)
{
    const std::pair<UINT, int> types[] = {{40425, 0}, {40402, 0}, {40407, 13}, {40411, 29}, {40430, 20},
                                          {40453, 2}, {40460, 30}, {40441, 0}};
    for (const auto& [id, type] : types)
        EXPECT_EQ(IMP_commands_selection_transition::TypeOfCommand(id), type) << id;
    Doc doc = NewDoc();
    SelectTwo(doc.get());
    doc->OnCmdMsg(40430, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Animation(doc.get(), 0).effect, 20);
    EXPECT_EQ(Animation(doc.get(), 1).effect, 20);
    EXPECT_EQ(Animation(doc.get(), 2).effect, 0) << "not selected";
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(Animation(doc.get(), 1).effect, 0) << "one step for both";
    // One hidden and one shown: both hidden; then both shown again.
    doc->Slides()->GetAt(1)->Animation().flags |= 0x0004;
    doc->OnCmdMsg(IMP_commands_selection_transition::kCmdHide, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(Animation(doc.get(), 0).flags & 0x0004);
    EXPECT_TRUE(Animation(doc.get(), 1).flags & 0x0004);
    doc->OnCmdMsg(IMP_commands_selection_transition::kCmdHide, CN_COMMAND, nullptr, nullptr);
    EXPECT_FALSE(Animation(doc.get(), 0).flags & 0x0004);
    EXPECT_FALSE(Animation(doc.get(), 1).flags & 0x0004);
}

TEST_F(SlideCommands, TheTransitionDialogAppliesToTheSelectionOrAll)
{
    Doc doc = NewDoc();
    SelectTwo(doc.get());
    HeadlessScriptSetForTesting({{u"Slide Transition", 55019,
                                  {{55017, u"5"}, {55016, u"1"}, {55050, u"1"}, {55051, u"1:15"}}}});
    doc->OnCmdMsg(IMP_commands_selection_transition::kCmdTransition, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Animation(doc.get(), 1).effect, 5);
    EXPECT_EQ(Animation(doc.get(), 1).speed, 2);
    EXPECT_EQ(Animation(doc.get(), 1).advanceTime, 75);
    EXPECT_EQ(Animation(doc.get(), 2).effect, 0) << "not selected";
    HeadlessScriptSetForTesting({{u"Slide Transition", 55021, {{55017, u"9"}, {55050, u"0"}}}});
    doc->OnCmdMsg(IMP_commands_selection_transition::kCmdTransition, CN_COMMAND, nullptr, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Animation(doc.get(), i).effect, 9) << i;
        EXPECT_FALSE(Animation(doc.get(), i).flags & 0x0400) << i;
    }
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(Animation(doc.get(), 3).effect, 0) << "one step";
    HeadlessScriptSetForTesting({});
}

TEST_F(SlideCommands, TimesAndShownValues)
{
    Doc doc = NewDoc();
    SelectTwo(doc.get());
    IMP_commands_selection_transition* t = doc->GetSelection()->TransitionCommands();
    t->EnterTime(u"1:02:05");
    EXPECT_EQ(t->m_time, 3725);
    EXPECT_EQ(CPMinuteEdit::Format(t->m_time), u"01:02:05");
    EXPECT_EQ(Animation(doc.get(), 1).advanceTime, 3725);
    EXPECT_TRUE(Animation(doc.get(), 1).flags & 0x0400);
    t->StepTime(false);
    EXPECT_EQ(Animation(doc.get(), 0).advanceTime, 3724);
    t->EnterTime(u"75");
    EXPECT_EQ(CPMinuteEdit::Format(t->m_time), u"01:15");
    // Mixed values show -1; mixed flags clear.
    CPAnimationSettings other = Animation(doc.get(), 1);
    other.speed = 2;
    other.flags = WORD(other.flags & ~0x0400);
    doc->Slides()->GetAt(1)->Animation() = other;
    t->RefreshShown();
    EXPECT_EQ(t->m_speed, -1);
    EXPECT_EQ(t->m_time, -1);
    EXPECT_FALSE(t->m_automatic);
    EXPECT_EQ(t->m_type, 0);
    // Apply to all: every slide and its master take the shown values.
    t->m_type = 7;
    t->m_speed = 1;
    t->m_automatic = true;
    t->m_time = 5;
    doc->OnCmdMsg(IMP_commands_selection_transition::kCmdApplyAll, CN_COMMAND, nullptr, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Animation(doc.get(), i).effect, 7) << i;
        EXPECT_EQ(Animation(doc.get(), i).advanceTime, 5) << i;
    }
    EXPECT_EQ(doc->Slides()->GetAt(0)->GetMaster()->Animation().effect, 7);
}

TEST_F(SlideCommands, TheRibbonsTimeEditSetsTheSelectedSlidesAdvanceTime)
{
    Doc doc = NewDoc();
    SelectTwo(doc.get());
    CXTPControlEdit edit;
    auto send = [&](UINT code, int delta = 0) {
        NMXTPUPDOWN n{};
        n.hdr.idFrom = IMP_commands_selection_transition::kCmdTimeEdit;
        n.hdr.code = code;
        n.pControl = &edit;
        n.iDelta = delta;
        LRESULT result = 0;
        AFX_NOTIFY notify{&result, &n.hdr};
        EXPECT_TRUE(doc->OnCmdMsg(IMP_commands_selection_transition::kCmdTimeEdit, int(MAKELONG(code, WM_NOTIFY)),
                                  &notify, nullptr));
        EXPECT_EQ(result, 1);
    };
    // Typed: "1:30" is 90 seconds for both selected slides, shown formatted.
    edit.SetEditText(u"1:30");
    send(IMP_commands_selection_transition::kEditEntered);
    EXPECT_EQ(Animation(doc.get(), 0).advanceTime, 90);
    EXPECT_EQ(Animation(doc.get(), 1).advanceTime, 90);
    EXPECT_TRUE(Animation(doc.get(), 1).flags & 0x0400);
    EXPECT_NE(Animation(doc.get(), 2).advanceTime, 90) << "not selected";
    EXPECT_EQ(std::u16string(edit.GetEditText().GetString()), u"01:30");
    // The spin steps a second up and down.
    send(IMP_commands_selection_transition::kSpinUp, 1);
    EXPECT_EQ(Animation(doc.get(), 0).advanceTime, 91);
    EXPECT_EQ(std::u16string(edit.GetEditText().GetString()), u"01:31");
    send(IMP_commands_selection_transition::kSpinDown, -1);
    send(IMP_commands_selection_transition::kSpinDown, -1);
    EXPECT_EQ(Animation(doc.get(), 1).advanceTime, 89);
}

} // namespace

#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/ui/ColorSchemeSheet.h"

namespace {

TEST_F(SlideCommands, TheColorSchemeGoesToTheMasterOrTheSelectedSlides)
{
    Doc doc = NewDoc();
    SelectTwo(doc.get());
    CPSlide* master = doc->Slides()->GetAt(0)->GetMaster();
    auto* masterSlide = dynamic_cast<CPMasterSlide*>(master);
    ASSERT_NE(masterSlide, nullptr);
    const CPColorScheme standard = master->ColorScheme();
    ASSERT_GE(masterSlide->Schemes().Find(standard), 0);
    // A slide of a scheme of its own: the sheet starts on the custom page with its colours, and
    // 12321 gives that scheme to the selected slides.
    CPColorScheme own = standard;
    own.SetColor(0, 255);
    CPSlide* current = doc->GetSelection()->GetCurrentSlide();
    ASSERT_NE(current, nullptr);
    current->SetColorScheme(own, false);
    HeadlessScriptSetForTesting({{u"Color Scheme", 12321, {}}});
    doc->OnCmdMsg(IMP_commands_selection_slide::kCmdColorScheme, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(doc->Slides()->GetAt(0)->EffectiveColorScheme().GetColor(0), 255u);
    EXPECT_EQ(doc->Slides()->GetAt(1)->EffectiveColorScheme().GetColor(0), 255u);
    EXPECT_TRUE(doc->Slides()->GetAt(2)->EffectiveColorScheme().Equals(standard)) << "not selected";
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(current->EffectiveColorScheme().GetColor(0), 255u) << "one step: its own scheme again";
    EXPECT_TRUE(doc->Slides()->GetAt(2)->EffectiveColorScheme().Equals(standard));
    // OK from the custom page: the master takes it and every slide follows the master.
    HeadlessScriptSetForTesting({{u"Color Scheme", IDOK, {}}});
    doc->OnCmdMsg(IMP_commands_selection_slide::kCmdColorScheme, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(master->ColorScheme().GetColor(0), 255u);
    EXPECT_EQ(doc->Slides()->GetAt(3)->EffectiveColorScheme().GetColor(0), 255u);
    // A deleted scheme comes back when the sheet is cancelled.
    const int count = masterSlide->Schemes().GetCount();
    HeadlessScriptSetForTesting({{u"Color Scheme", 55040, {}}, {u"Color Scheme", IDCANCEL, {}}});
    doc->OnCmdMsg(IMP_commands_selection_slide::kCmdColorScheme, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(masterSlide->Schemes().GetCount(), count);
    HeadlessScriptSetForTesting({});
}

TEST_F(SlideCommands, MastersOfferTheDefaultSchemesAndUseTheSecond)
{
    Doc doc = NewDoc();
    auto* master = dynamic_cast<CPMasterSlide*>(doc->Slides()->GetFirst()->GetMaster());
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->Schemes().GetCount(), 12);
    EXPECT_EQ(master->ColorScheme().GetColor(0), 0xFFFFFFu) << "a white background";
    EXPECT_EQ(master->ColorScheme().GetColor(4), 0x53DFFBu);
    CPColorSchemeSheet sheet(master->Schemes(), master->ColorScheme());
    EXPECT_EQ(sheet.m_page, CPColorSchemeSheet::kStandardPage);
    EXPECT_EQ(sheet.m_selected, 1);
}

} // namespace

#include "apps/qvshow/ui/SlideDesignDlg.h"

namespace {

TEST_F(SlideCommands, TheDesignGridFollowsTheCurrentSlideAndSetsLayouts)
{
    Doc doc = NewDoc();
    SelectTwo(doc.get());
    CPSlideDesignDlg design;
    design.Attach(doc.get());
    EXPECT_TRUE(design.m_enabled);
    // A cell chosen: the selected slides take its layout (row 18 is code 22).
    design.OnSelectCell(18);
    auto layoutOf = [](CPSlide* s) {
        auto* n = dynamic_cast<CPNormalSlide*>(s);
        return n && n->PendingLayout() > 0 ? n->PendingLayout() : s->GetLayoutId();
    };
    EXPECT_EQ(layoutOf(doc->Slides()->GetAt(1).get()), 22);
    EXPECT_NE(layoutOf(doc->Slides()->GetAt(2).get()), 22) << "not selected";
    // 256 for a slide of layout 22 selects cell 18.
    design.m_row = 0;
    doc->GetSelection()->SelectSlide(doc->Slides()->GetAt(0).get(), CPSelection::kReplace);
    doc->Notify(CPDoc::kHintGoToSlide, 0);
    EXPECT_EQ(design.m_row, 18);
    doc->Notify(CPDoc::kHintClosing, 0);
    EXPECT_FALSE(design.m_enabled);
    design.Detach();
    doc->Notify(CPDoc::kHintOpened, 0);
    EXPECT_FALSE(design.m_enabled) << "detached: no longer told";
}

} // namespace
