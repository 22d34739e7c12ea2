/*
 * Checks the objects that hold other drawings, namely groups, documents and their root drawings,
 * along with the simple text drawing that serves as a plain member. Members are added to a group
 * and then read back by index, by id or through their own GetContainer, so both directions of the
 * parent link are covered. The box tests set a group's box and look at what happened to its
 * members. Several out values start from a junk value, which tells a written zero or null from an
 * untouched variable.
 */
#include "servers/qvdraw/tests/RecordingGraphics.h"
#include "servers/qvdraw/tests/ServerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace qvdraw_test;

namespace {

LONG_PTR IdOf(IDrawing* d)
{
    LONG_PTR id = 0;
    d->GetId(&id);
    return id;
}

} // namespace

using Containers = ServerTest;

TEST_F(Containers, GroupMembersAndStackingOrder)
{
    Ref<IDrawingGroup> group;
    ASSERT_EQ(Create(CLSID_Group, &group), S_OK);
    Ref<IDrawing> a, b, c, d;
    // std::addressof yields the address of the Ref itself even if the type overloads the address
    // operator, and the loop needs that to fill the four variables in place.
    for (Ref<IDrawing>* r : {std::addressof(a), std::addressof(b), std::addressof(c), std::addressof(d)})
        ASSERT_EQ(Create(CLSID_SimpleText, &r->p), S_OK);
    EXPECT_EQ(group->Add(nullptr, 0), E_INVALIDARG);
    // An index of -1 appends, and so does one past the end: 10 puts C after A and B. Index 1 then
    // inserts D before the member that held that place, B.
    group->Add(a, -1);
    group->Add(b, -1);
    group->Add(c, 10);
    group->Add(d, 1); // [A D B C]
    auto order = [&] {
        std::vector<LONG_PTR> ids;
        INT n = 0;
        group->Count(&n);
        for (INT i = 0; i < n; ++i) {
            Ref<IDrawing> m;
            group->Get(i, &m);
            ids.push_back(IdOf(m));
        }
        return ids;
    };
    EXPECT_EQ(order(), (std::vector<LONG_PTR>{IdOf(a), IdOf(d), IdOf(b), IdOf(c)}));
    Ref<IDrawingContainer> container;
    ASSERT_EQ(c->GetContainer(&container), S_OK);
    ASSERT_TRUE(container.p);
    LONG type = 9;
    container->GetContainerType(&type);
    EXPECT_EQ(type, 1);
    // The argument is not a target index. With -1, C moves one place down, from 3 to 2, and
    // changes places with B.
    c->put_Zorder(-1); // [A D C B]
    EXPECT_EQ(order(), (std::vector<LONG_PTR>{IdOf(a), IdOf(d), IdOf(c), IdOf(b)}));
    // Moves past either end leave the order alone: A is already at the bottom and B already at the
    // top.
    a->put_Zorder(-1);
    b->put_Zorder(1);
    EXPECT_EQ(order(), (std::vector<LONG_PTR>{IdOf(a), IdOf(d), IdOf(c), IdOf(b)}));
    // A value of 2 is not a step of two places: A passes all three other members and ends on top.
    a->put_Zorder(2);
    EXPECT_EQ(order(), (std::vector<LONG_PTR>{IdOf(d), IdOf(c), IdOf(b), IdOf(a)}));
    INT z = 0;
    b->get_Zorder(&z);
    EXPECT_EQ(z, 2);
    Ref<IDrawing> removed;
    // Removal also clears the member's link to its group, which the null container below confirms.
    // The drawing itself lives on through the references held here.
    EXPECT_EQ(group->RemoveById(IdOf(c), &removed), S_OK);
    EXPECT_EQ(removed.p, c.p);
    Ref<IDrawingContainer> none;
    c->GetContainer(&none);
    EXPECT_FALSE(none.p);
    EXPECT_EQ(group->RemoveById(12345678, nullptr), E_INVALIDARG);
    IDrawing* nothing = nullptr;
    EXPECT_EQ(group->Get(7, &nothing), E_INVALIDARG);
}

TEST_F(Containers, GroupBoxAndMirroring)
{
    Ref<IDrawing> group;
    ASSERT_EQ(Create(CLSID_Group, &group), S_OK);
    _tagAARect_i box{};
    group->GetBox(&box);
    // An empty group has no finite box: Xmin comes back as positive infinity, so code that reads a
    // group's box has to expect this before the first member is added.
    EXPECT_TRUE(std::isinf(box.Xmin) && box.Xmin > 0);
    Ref<IDrawingGroup> g;
    group.As(&g.p);
    Ref<IDrawing> left, right;
    ASSERT_EQ(Create(CLSID_AutoShape, &left), S_OK);
    ASSERT_EQ(Create(CLSID_AutoShape, &right), S_OK);
    _tagAARect_i lb{0, 0, 40, 20}, rb{60, 0, 100, 20};
    left->SetBox(&lb);
    right->SetBox(&rb);
    right->SetRotationA(30);
    g->Add(left, -1);
    g->Add(right, -1);
    group->GetBox(&box);
    EXPECT_EQ(box.Xmin, 0);
    // The group takes the member's box without its rotation. Turned by 30 degrees, the 40 by 20
    // box around x 80 would reach about 102.3, not 100.
    EXPECT_EQ(box.Xmax, 100);

    // A box with Xmin above Xmax asks for mirroring. The left member's span 0..40 becomes 100 - 40
    // = 60 to 100, and the other member's angle changes sign from 30 to -30.
    _tagAARect_i mirrored{100, 0, 0, 20};
    ASSERT_EQ(group->SetBox(&mirrored), S_OK);
    EXPECT_EQ(group->get_FlipX(), S_OK);
    _tagAARect_i after{};
    left->GetBox(&after);
    // The mirrored member may report its own edges in reverse order, so the smaller and larger
    // values are compared instead of Xmin and Xmax.
    EXPECT_NEAR(std::min(after.Xmin, after.Xmax), 60, 1e-4);
    EXPECT_NEAR(std::max(after.Xmin, after.Xmax), 100, 1e-4);
    float angle = 0;
    right->GetRotationA(&angle);
    EXPECT_NEAR(angle, -30, 1e-3);

    RecordingGraphics rg;
    ASSERT_EQ(group->Draw(&rg), S_OK);
    EXPECT_EQ(rg.calls.front(), "PushTransform");
    EXPECT_EQ(rg.calls.back(), "PopTransform");
    LONG shapeType = 0;
    group->get_ShapeType(&shapeType);
    EXPECT_EQ(shapeType, 203);
    Ref<IDrawing> copy;
    ASSERT_EQ(group->Clone(&copy), S_OK);
    Ref<IDrawingGroup> copyGroup;
    copy.As(&copyGroup.p);
    INT n = 9;
    // Clone gives a new group without the members: the original holds two, the copy none.
    copyGroup->Count(&n);
    EXPECT_EQ(n, 0);
}

TEST_F(Containers, RootDrawingsOfADocument)
{
    Ref<IDrawingDocument> doc;
    ASSERT_EQ(Create(CLSID_DrawingDocument, &doc), S_OK);
    Ref<IRootDrawing> r1, r2;
    ASSERT_EQ(doc->AddRoot(&r1), S_OK);
    ASSERT_EQ(doc->AddRoot(&r2), S_OK);
    EXPECT_NE(r1.p, r2.p);
    Ref<IDrawing> root;
    ASSERT_EQ(r1.As(&root.p), S_OK);
    Ref<IAttributeSet> set;
    root->GetAttributes(&set);
    LONG_PTR v = 0;
    set->GetAttribute1(443, &v);
    EXPECT_EQ(v, 1);
    set->GetAttribute1(385, &v);
    EXPECT_EQ(v, 0x08000000);
    set->GetAttribute1(831, &v);
    EXPECT_EQ(v, 0x00010001);
    // The non-null start value shows that GetParentSet writes a null for a root, whose attributes
    // have no parent to fall back on.
    IAttributeSet* parent = reinterpret_cast<IAttributeSet*>(1);
    set->GetParentSet(&parent);
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(IdOf(root), 0);

    RecordingGraphics g;
    root->Draw(&g);
    // A root without members still sets up its transform and attributes, issues one Draw and
    // undoes both in reverse order, though no path call is made.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"PushTransform", "PushAttributes", "SetAttributes", "Draw",
                                                  "PopAttributes", "PopTransform"}));
    Ref<IDrawingGroup> members;
    ASSERT_EQ(r1.As(&members.p), S_OK);
    Ref<IDrawing> group, inner;
    ASSERT_EQ(Create(CLSID_Group, &group), S_OK);
    ASSERT_EQ(Create(CLSID_SimpleText, &inner), S_OK);
    Ref<IDrawingGroup> gg;
    group.As(&gg.p);
    gg->Add(inner, -1);
    members->Add(group, -1);
    Ref<IDrawing> found;
    // GetById looks below the direct members: the text sits in the group, and the group sits in
    // the root.
    EXPECT_EQ(members->GetById(IdOf(inner), &found), S_OK);
    EXPECT_EQ(found.p, inner.p);
    Ref<IDrawingContainer> container;
    members.As(&container.p);
    INT pos = 0;
    // An unknown id is a soft miss here, S_FALSE with position -1, whereas RemoveById answers an
    // unknown id with E_INVALIDARG.
    EXPECT_EQ(container->getZorder(424242, &pos), S_FALSE);
    EXPECT_EQ(pos, -1);
    Ref<IDispatch> disp;
    EXPECT_EQ(r1.As(&disp.p), S_OK);
    // Creating a root by its registered class is refused.
    IUnknown* unk = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_RootDrawingRegistered, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&unk)),
              CLASS_E_CLASSNOTAVAILABLE);
}

// Neither the document nor a root drawing has a stream form; the root names no property pages.
TEST_F(Containers, RootAndDocumentPersistNothing)
{
    Ref<IDrawingDocument> doc;
    ASSERT_EQ(Create(CLSID_DrawingDocument, &doc), S_OK);
    Ref<IRootDrawing> root;
    ASSERT_EQ(doc->AddRoot(&root), S_OK);
    struct Case {
        IUnknown* object;
        CLSID clsid;
    };
    // The cases hold raw pointers without a reference of their own. The doc and root variables
    // above keep both objects alive for the whole loop.
    for (const Case& c : {Case{doc.p, CLSID_DrawingDocument}, Case{root.p, CLSID_RootDrawing}}) {
        Ref<IPersistStream> persist;
        ASSERT_EQ(c.object->QueryInterface(qvcom::uuid_of<IPersistStream>(), reinterpret_cast<void**>(&persist.p)),
                  S_OK);
        CLSID id{};
        EXPECT_EQ(persist->GetClassID(&id), S_OK);
        EXPECT_EQ(id, c.clsid);
        EXPECT_EQ(persist->GetClassID(nullptr), E_POINTER);
        // For IsDirty, S_OK means changed and S_FALSE would mean unchanged, so both objects report
        // themselves as changed although Save is not implemented.
        EXPECT_EQ(persist->IsDirty(), S_OK);
        EXPECT_EQ(persist->Load(nullptr), E_NOTIMPL);
        EXPECT_EQ(persist->Save(nullptr, TRUE), E_NOTIMPL);
        ULARGE_INTEGER size{};
        EXPECT_EQ(persist->GetSizeMax(&size), E_NOTIMPL);
        // The same object behind the interface.
        Ref<IUnknown> a, b;
        c.object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a.p));
        persist->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b.p));
        EXPECT_EQ(a.p, b.p);
    }
    Ref<ISpecifyPropertyPages> pages;
    ASSERT_EQ(root->QueryInterface(qvcom::uuid_of<ISpecifyPropertyPages>(), reinterpret_cast<void**>(&pages.p)), S_OK);
    // Both fields start with junk, so an empty list must be written as count 0 and a null pointer
    // and not merely left alone.
    CAUUID list{5, reinterpret_cast<GUID*>(1)};
    EXPECT_EQ(pages->GetPages(&list), S_OK);
    EXPECT_EQ(list.cElems, 0u);
    EXPECT_EQ(list.pElems, nullptr);
    EXPECT_EQ(pages->GetPages(nullptr), E_POINTER);
    Ref<ISpecifyPropertyPages> none;
    EXPECT_EQ(doc->QueryInterface(qvcom::uuid_of<ISpecifyPropertyPages>(), reinterpret_cast<void**>(&none.p)),
              E_NOINTERFACE);
}

TEST_F(Containers, SimpleTextDrawsItsBox)
{
    Ref<IDrawing> text;
    ASSERT_EQ(Create(CLSID_SimpleText, &text), S_OK);
    LONG_PTR type = 0;
    text->GetType(&type);
    EXPECT_EQ(type, 2);
    // Xmin and Xmax are reversed on purpose. The outline starts at (Xmin, Ymin), here (10,0), and
    // runs to x 0, so the order of the corners shows the mirroring.
    _tagAARect_i box{10, 0, 0, 5};
    text->SetBox(&box);
    RecordingGraphics g;
    text->Draw(&g);
    const std::vector<std::string> expected = {
        "PushTransform", "GetTransform", "ModifyTransform 1", "GetTransform", "PushAttributes", "SetAttributes",
        "ClearPath", "AddPath null", "M 10,0", "L 10,5 1", "L 0,5 1", "L 0,0 1", "L 10,0 1", "Z", "Draw",
        "ClearPath", "PopAttributes", "PopTransform"};
    EXPECT_EQ(g.calls, expected);
    IDrawing* copy = reinterpret_cast<IDrawing*>(1);
    EXPECT_EQ(text->Clone(&copy), E_NOTIMPL);
    // The out pointer is cleared on failure too, so a caller that ignores E_NOTIMPL does not keep
    // the old value.
    EXPECT_EQ(copy, nullptr);
    // The point (5,2) lies inside the box, yet the text reports no hit.
    _tagPoint_i p{5, 2};
    ULONG hit = 9;
    text->QueryHitPoint(&p, 1, &hit);
    EXPECT_EQ(hit, 0u);
}
