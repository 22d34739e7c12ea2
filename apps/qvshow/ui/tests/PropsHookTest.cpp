// The property-sheet hooks: Apply replacing itself and Cancel taking it back, OK as one step,
// geometry given alone, the pages' unit options, the background sheet of several slides, and
// the commands that open them at their pages.
#include "apps/qvshow/ui/PropsHook.h"

#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/mfc/CString.h"
#include "support/graphics/public/DrawingTypes.h"

#include <bit>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr LONG kFill = 385;

LONG_PTR Bits(float v) { return LONG_PTR(std::bit_cast<INT32>(v)); }

class PropsHook : public qvshowtest::ShowTest {
protected:
    void TearDown() override
    {
        CPShowPropsHook::SetSheetRunnerForTesting(nullptr);
        qvshowtest::ShowTest::TearDown();
    }
    // Objects of the given boxes on the first slide, all selected, each filled red.
    std::vector<CPSlideObject*> Place(CPDoc* doc, std::vector<CPRectF> boxes)
    {
        CPSlide* slide = doc->Slides()->GetFirst().get();
        doc->GetSelection()->SelectSlide(slide, CPSelection::kReplace);
        std::vector<CPSlideObject*> objects;
        for (CPRectF& b : boxes) {
            CPSlideObject* o = slide->NewObject(1, &b);
            o->SetAttribute(kFill, 0x0000FF);
            doc->GetSelection()->AddObject(o);
            objects.push_back(o);
        }
        return objects;
    }
    static std::optional<LONG_PTR> Own(IAttributeSet* set, LONG id)
    {
        LONG_PTR v = 0;
        if (!set || set->GetAttribute1(id, &v) != S_OK)
            return std::nullopt;
        return v;
    }
    static std::optional<LONG_PTR> Fill(CPSlideObject* o)
    {
        IAttributeSet* set = o->GetAttributeSet();
        auto v = Own(set, kFill);
        if (set)
            set->Release();
        return v;
    }
    static CPRectF Box(CPSlideObject* o)
    {
        CPRectF b;
        o->GetBoundingRect(b);
        return b;
    }
    // What the pages write into the working set: the catcher's attributes.
    static IAttributeSet* Working(IUnknown* catcher)
    {
        IQVAttrSupport* support = nullptr;
        EXPECT_EQ(catcher->QueryInterface(qvcom::uuid_of<IQVAttrSupport>(), reinterpret_cast<void**>(&support)), S_OK);
        IUnknown* set = nullptr;
        EXPECT_EQ(support->GetAttributtes(&set), S_OK);
        support->Release();
        IAttributeSet* attrs = nullptr;
        set->QueryInterface(qvcom::uuid_of<IAttributeSet>(), reinterpret_cast<void**>(&attrs));
        set->Release();
        attrs->Release(); // the catcher keeps its own reference
        return attrs;
    }
    static void Apply(IUnknown* catcher)
    {
        IQVAttrSupport* support = nullptr;
        catcher->QueryInterface(qvcom::uuid_of<IQVAttrSupport>(), reinterpret_cast<void**>(&support));
        EXPECT_EQ(support->Update(), S_OK);
        support->Release();
    }
};

TEST_F(PropsHook, ApplyReplacesItselfAndTheSheetsEndDecides)
{
    struct Case {
        std::vector<LONG_PTR> applied; // fills applied in turn with Apply
        std::optional<LONG_PTR> lastWritten; // written after the last Apply, before the end
        INT_PTR result;
        LONG_PTR expected;
        size_t newSteps;
    };
    const Case cases[] = {
        {{0x00FF00, 0xFF0000}, std::nullopt, IDCANCEL, 0x0000FF, 0}, // Apply twice, Cancel: as before
        {{}, 0x00FF00, IDOK, 0x00FF00, 1}, // OK alone: one step
        {{0x00FF00, 0xFF0000}, 0x00FFFF, IDOK, 0x00FFFF, 1}, // Apply, Apply, change, OK: one step
        {{}, 0x00FF00, IDCANCEL, 0x0000FF, 0}, // Cancel without Apply changes nothing
    };
    for (const Case& c : cases) {
        Doc doc = NewDoc();
        auto objects = Place(doc.get(), {{10, 10, 50, 50}, {60, 10, 90, 50}});
        const size_t before = doc->UndoStack().UndoCount();
        CPShowPropsHook::SetSheetRunnerForTesting([&](ULONG count, IUnknown** faces, UINT) -> INT_PTR {
            EXPECT_EQ(count, 2u);
            IAttributeSet* working = Working(faces[1]);
            for (LONG_PTR fill : c.applied) {
                working->SetAttribute(kFill, fill);
                Apply(faces[1]);
                EXPECT_EQ(Fill(objects[0]), fill);
                EXPECT_EQ(Fill(objects[1]), fill);
                EXPECT_EQ(doc->UndoStack().UndoCount(), before + 1) << "each Apply replaces the one before";
            }
            if (c.lastWritten)
                working->SetAttribute(kFill, *c.lastWritten);
            return c.result;
        });
        ASSERT_TRUE(doc->OnCmdMsg(42144, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(Fill(objects[0]), c.expected);
        EXPECT_EQ(Fill(objects[1]), c.expected);
        EXPECT_EQ(doc->UndoStack().UndoCount(), before + c.newSteps);
        if (c.newSteps) {
            EXPECT_TRUE(doc->Undo());
            EXPECT_EQ(Fill(objects[0]), 0x0000FF);
            EXPECT_EQ(Fill(objects[1]), 0x0000FF) << "both objects in the one step";
        }
    }
}

TEST_F(PropsHook, GeometryGivenAloneChangesOnlyThat)
{
    struct Case {
        std::vector<std::pair<LONG, LONG_PTR>> written;
        CPRectF first, second; // expected boxes
        float rotation;
    };
    // Objects at (10, 10, 50, 50) and (60, 20, 90, 50).
    const Case cases[] = {
        {{{CPShowPropsHook::kWidth, Bits(100)}}, {10, 10, 110, 50}, {60, 20, 160, 50}, 0},
        {{{CPShowPropsHook::kHeight, Bits(0.5f)}}, {10, 10, 50, 50}, {60, 20, 90, 50}, 0}, // below a point
        {{{CPShowPropsHook::kRotation, Bits(30)}}, {10, 10, 50, 50}, {60, 20, 90, 50}, 30},
        // All four sides: the selection moves as a whole by the first object's move.
        {{{CPShowPropsHook::kLeft, Bits(110)}, {CPShowPropsHook::kRight, Bits(150)},
          {CPShowPropsHook::kTop, Bits(15)}, {CPShowPropsHook::kBottom, Bits(55)}},
         {110, 15, 150, 55}, {160, 25, 190, 55}, 0},
        // Only the left: no move.
        {{{CPShowPropsHook::kLeft, Bits(110)}}, {10, 10, 50, 50}, {60, 20, 90, 50}, 0},
        // Scales in percent of each object's own size; -1 is no value.
        {{{CPShowPropsHook::kScaleX, 200}, {CPShowPropsHook::kScaleY, -1}}, {10, 10, 90, 50}, {60, 20, 120, 50}, 0},
    };
    for (const Case& c : cases) {
        Doc doc = NewDoc();
        auto objects = Place(doc.get(), {{10, 10, 50, 50}, {60, 20, 90, 50}});
        CPShowPropsHook::SetSheetRunnerForTesting([&](ULONG, IUnknown** faces, UINT) -> INT_PTR {
            for (const auto& [id, value] : c.written)
                Working(faces[1])->SetAttribute(id, value);
            return IDOK;
        });
        ASSERT_TRUE(doc->OnCmdMsg(42144, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(Box(objects[0]), c.first) << c.written.front().first;
        EXPECT_EQ(Box(objects[1]), c.second) << c.written.front().first;
        EXPECT_NEAR(objects[0]->GetRotation(), c.rotation, 0.01);
        EXPECT_NEAR(objects[1]->GetRotation(), c.rotation, 0.01);
    }
}

TEST_F(PropsHook, TheHookShowsTheFirstObjectAndTellsThePagesTheUnit)
{
    Doc doc = NewDoc();
    auto objects = Place(doc.get(), {{10, 20, 50, 80}, {60, 10, 90, 50}});
    const struct {
        const char* locale;
        UINT unit;
        double factor;
    } locales[] = {{"en_US.UTF-8", 16602, 1.0 / 72}, {"de_DE.UTF-8", 16603, 2.54 / 72}};
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    for (const auto& l : locales) {
        setenv("LC_ALL", l.locale, 1);
        CPShowPropsHook* hook = CPShowPropsHook::CreateObjectPropsHook(doc->GetSelection());
        ASSERT_TRUE(hook);
        CString expected;
        if (!expected.LoadString(l.unit))
            expected = l.unit == 16602 ? u"\"" : u" cm";
        BSTR unitName = SysAllocString(u"UnitName");
        BSTR factorName = SysAllocString(u"Pt2Unit");
        BSTR missing = SysAllocString(u"PositionNoSlide");
        VARIANT v{};
        EXPECT_EQ(hook->GetAttributeValue(unitName, &v), S_OK);
        ASSERT_EQ(v.vt, VT_BSTR);
        EXPECT_EQ(std::u16string(v.bstrVal), std::u16string(expected.GetString())) << l.locale;
        VariantClear(&v);
        // The catcher answers the same options.
        EXPECT_EQ(hook->Catcher()->GetAttributeValue(factorName, &v), S_OK);
        ASSERT_EQ(v.vt, VT_R8);
        EXPECT_DOUBLE_EQ(v.dblVal, l.factor) << l.locale;
        EXPECT_EQ(hook->HasAttribute(unitName), S_OK);
        EXPECT_EQ(hook->HasAttribute(missing), S_FALSE);
        EXPECT_EQ(hook->GetAttributeFlag(factorName), E_INVALIDARG) << "not a boolean";
        EXPECT_EQ(hook->GetAttributeValue(missing, &v), E_INVALIDARG);
        EXPECT_EQ(hook->GetAttributeValue(unitName, nullptr), E_INVALIDARG);
        SysFreeString(unitName);
        SysFreeString(factorName);
        SysFreeString(missing);

        // The source set: the first object's attributes and geometry, the slide's size.
        IUnknown* source = nullptr;
        EXPECT_EQ(hook->GetAttributtes(nullptr), E_INVALIDARG);
        ASSERT_EQ(hook->GetAttributtes(&source), S_OK);
        source->Release();
        IAttributeSet* set = hook->SourceSet();
        EXPECT_EQ(Own(set, kFill), 0x0000FF);
        const std::pair<LONG, float> geometry[] = {{CPShowPropsHook::kLeft, 10},   {CPShowPropsHook::kTop, 20},
                                                   {CPShowPropsHook::kRight, 50},  {CPShowPropsHook::kBottom, 80},
                                                   {CPShowPropsHook::kWidth, 40},  {CPShowPropsHook::kHeight, 60},
                                                   {CPShowPropsHook::kSlideWidth, 720},
                                                   {CPShowPropsHook::kSlideHeight, 540}};
        for (const auto& [id, value] : geometry)
            EXPECT_EQ(Own(set, id), Bits(value)) << id;
        // Pages: the object's drawing's; the catcher serves no pages.
        CAUUID pages{};
        ASSERT_EQ(hook->GetPages(&pages), S_OK);
        EXPECT_GT(pages.cElems, 0u);
        CoTaskMemFree(pages.pElems);
        void* p = nullptr;
        EXPECT_EQ(hook->Catcher()->QueryInterface(qvcom::uuid_of<ISpecifyPropertyPages>(), &p), E_NOINTERFACE);
        DWORD out = 0;
        EXPECT_EQ(hook->TranslateColor(0, 0, 0x123456, nullptr), E_INVALIDARG);
        EXPECT_EQ(hook->TranslateColor(0, 0, 0xFE123456, &out), S_OK);
        EXPECT_EQ(out, 0x123456u) << "an explicit colour resolves to itself";
        hook->Delete();
    }
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    // Nothing selected: no hook, and the command shows no sheet.
    doc->GetSelection()->ClearObjects();
    EXPECT_EQ(CPShowPropsHook::CreateObjectPropsHook(doc->GetSelection()), nullptr);
    bool ran = false;
    CPShowPropsHook::SetSheetRunnerForTesting([&](ULONG, IUnknown**, UINT) -> INT_PTR {
        ran = true;
        return IDOK;
    });
    doc->OnCmdMsg(42144, CN_COMMAND, nullptr, nullptr);
    EXPECT_FALSE(ran);
}

TEST_F(PropsHook, ASheetWithoutPagesThatCanBeMadeIsNotShown)
{
    // No page class of the object's drawing is registered here: the real sheet has nothing to
    // show, answers Cancel and changes nothing.
    Doc doc = NewDoc();
    auto objects = Place(doc.get(), {{10, 10, 50, 50}});
    const size_t before = doc->UndoStack().UndoCount();
    CPShowPropsHook* hook = CPShowPropsHook::CreateObjectPropsHook(doc->GetSelection());
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook->RunSheet(nullptr, 0), IDCANCEL);
    hook->Delete();
    EXPECT_EQ(doc->UndoStack().UndoCount(), before);
    EXPECT_EQ(Fill(objects[0]), 0x0000FF);
}

TEST_F(PropsHook, APageHoldingTheHookPastTheSheetKeepsItAlive)
{
    Doc doc = NewDoc();
    Place(doc.get(), {{10, 10, 50, 50}});
    IUnknown* kept[2] = {};
    CPShowPropsHook::SetSheetRunnerForTesting([&](ULONG, IUnknown** faces, UINT) -> INT_PTR {
        for (int i = 0; i < 2; ++i) {
            kept[i] = faces[i];
            kept[i]->AddRef();
        }
        return IDCANCEL;
    });
    ASSERT_TRUE(doc->OnCmdMsg(42144, CN_COMMAND, nullptr, nullptr));
    // The command has let its hook go; the page's references still answer.
    BSTR unitName = SysAllocString(u"UnitName");
    for (IUnknown* face : kept) {
        IQVAttrSupport2* support = nullptr;
        ASSERT_EQ(face->QueryInterface(qvcom::uuid_of<IQVAttrSupport2>(), reinterpret_cast<void**>(&support)), S_OK);
        EXPECT_EQ(support->HasAttribute(unitName), S_OK);
        support->Release();
    }
    SysFreeString(unitName);
    EXPECT_EQ(kept[0]->Release(), 1u);
    EXPECT_EQ(kept[1]->Release(), 0u) << "the last reference frees the hook";
}

TEST_F(PropsHook, CommandsOpenTheSheetAtTheirPages)
{
    Doc doc = NewDoc();
    Place(doc.get(), {{10, 10, 50, 50}});
    const std::pair<UINT, UINT> commands[] = {{42144, 0}, {42313, 2}, {42263, 5}, {42290, 5}, {42169, 6}, {42267, 8}};
    for (const auto& [id, page] : commands) {
        UINT shown = 99;
        CPShowPropsHook::SetSheetRunnerForTesting([&](ULONG, IUnknown**, UINT first) -> INT_PTR {
            shown = first;
            return IDCANCEL;
        });
        EXPECT_TRUE(doc->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
        EXPECT_EQ(shown, page) << id;
    }
}

TEST_F(PropsHook, TheBackgroundSheetAppliesToEverySelectedSlide)
{
    Doc doc = NewDoc();
    doc->InsertNewSlide(12, false, false);
    doc->InsertNewSlide(12, false, false);
    CPSelection* sel = doc->GetSelection();
    sel->SelectSlide(doc->Slides()->GetAt(0).get(), CPSelection::kReplace);
    sel->SelectSlide(doc->Slides()->GetAt(2).get(), CPSelection::kExtend);
    const size_t before = doc->UndoStack().UndoCount();
    for (INT_PTR result : {IDCANCEL, IDOK}) {
        CPShowPropsHook::SetSheetRunnerForTesting([&](ULONG, IUnknown** faces, UINT first) -> INT_PTR {
            EXPECT_EQ(first, 0u);
            IAttributeSet* working = Working(faces[1]);
            working->SetAttribute(kFill, 0x00FF00);
            Apply(faces[1]);
            EXPECT_EQ(Own(doc->Slides()->GetAt(2)->Background(), kFill), 0x00FF00);
            working->SetAttribute(kFill, 0x00FFFF);
            return result;
        });
        ASSERT_TRUE(doc->OnCmdMsg(17295, CN_COMMAND, nullptr, nullptr));
    }
    EXPECT_EQ(doc->UndoStack().UndoCount(), before + 1) << "the cancelled sheet left nothing";
    for (int i : {0, 2}) {
        EXPECT_EQ(Own(doc->Slides()->GetAt(i)->Background(), kFill), 0x00FFFF) << i;
        EXPECT_FALSE(doc->Slides()->GetAt(i)->FollowsMasterBackground()) << i;
    }
    EXPECT_TRUE(doc->Slides()->GetAt(1)->FollowsMasterBackground()) << "not selected";
    EXPECT_TRUE(doc->Undo());
    EXPECT_TRUE(doc->Slides()->GetAt(0)->FollowsMasterBackground());
    EXPECT_TRUE(doc->Slides()->GetAt(2)->FollowsMasterBackground());
    EXPECT_NE(Own(doc->Slides()->GetAt(2)->Background(), kFill), 0x00FFFF);
}

} // namespace
