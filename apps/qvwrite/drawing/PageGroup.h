// IMP_page_group: the root group of the drawing layer for one page of the main text or one text
// frame. Objects are kept in stacking order (the first at the bottom) in drawing coordinates of
// the page, 0.1 mm from its top-left corner; placing an object ties it to the text through its
// placeholder and anchor.
#pragma once

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "platform/win/WinDef.h"

#include <map>
#include <vector>

class CFrame;

class IMP_page_group : public qvo::O_entity_root,
                       public qvo::I_root_group,
                       public qvo::I_node,
                       public qvo::I_memento,
                       public qvo::I_render {
public:
    QVO_INTERFACE_ID(IMP_page_group, 0x4E100);
    using ObjectPtr = qvo::TPtr<qvo::I_base_object>;

    // A page group for the page or frame; empty only when out of memory.
    static qvo::TPtr<IMP_page_group> Create(INT pageIndex, CFrame* frame, qvo::ctx::c_ctx ctx);
    ~IMP_page_group() override;
    qvo::result32 final_construct(INT pageIndex, CFrame* frame);

    // ---- root group: 0 success, -1 refused, -2 not supported ----
    qvo::object_iterator* iterate() override;
    LONG count() override { return LONG(m_objects.size()); }
    // The object's anchor hears that it moved (-1: empty, not here, or no anchor).
    qvo::result32 apply_pose(qvo::ctx::c_ctx c, ObjectPtr object, const qvo::D_pose* pose) override;
    // Places the object at the rectangle through its placeholder (-1 for an empty object).
    qvo::result32 move_in(qvo::ctx::c_ctx c, ObjectPtr object, const qvo::DRect& rect) override;
    // Places an object not yet here at its own rectangle (-1 when empty or already here).
    qvo::result32 insert(qvo::ctx::c_ctx c, ObjectPtr object, LONG index) override;
    // Takes an object off the page; its placeholder leaves the text (-1 when absent or without
    // placeholder).
    qvo::result32 remove(qvo::ctx::c_ctx c, ObjectPtr object) override;
    LONG index_of(qvo::ctx::c_ctx c, ObjectPtr object) override;
    qvo::TPtr<qvo::I_group> group_objects(qvo::ctx::c_ctx, qvo::TPtr<qvo::I_objects>) override { return {}; }
    qvo::result32 reserved_op_1(qvo::ctx::c_ctx, qvo::TPtr<qvo::I_objects>) override { return qvo::not_implemented; }
    qvo::result32 reserved_op_2(qvo::ctx::c_ctx, qvo::TPtr<qvo::I_objects>) override { return qvo::not_implemented; }
    qvo::result32 reserved_op_3(qvo::ctx::c_ctx, qvo::TPtr<qvo::I_objects>) override { return qvo::not_implemented; }
    qvo::result32 reserved_op_4(qvo::ctx::c_ctx, qvo::TPtr<qvo::I_objects>) override { return qvo::not_implemented; }
    // Objects with a placeholder leave the page; one undo step.
    qvo::result32 delete_objects(qvo::ctx::c_ctx c, qvo::TPtr<qvo::I_objects> objects) override;
    // Bring forward, bring to front, send backward, send to back; one undo step each.
    qvo::result32 stack_op_1(qvo::ctx::c_ctx c, qvo::TPtr<qvo::I_objects> objects) override;
    qvo::result32 stack_op_2(qvo::ctx::c_ctx c, qvo::TPtr<qvo::I_objects> objects) override;
    qvo::result32 stack_op_3(qvo::ctx::c_ctx c, qvo::TPtr<qvo::I_objects> objects) override;
    qvo::result32 stack_op_4(qvo::ctx::c_ctx c, qvo::TPtr<qvo::I_objects> objects) override;
    // A free rectangle, then placed there.
    qvo::result32 place_in(qvo::ctx::c_ctx c, ObjectPtr object, const qvo::DRect& rect) override;
    // The rectangle (the object's own without one) moved by 30 until no other object's bounds
    // lie within 5 of it on every side.
    qvo::DRect placement_rect(qvo::ctx::c_ctx c, ObjectPtr object, const qvo::DRect* rect) override;

    // A page group is a top node.
    qvo::TPtr<qvo::I_node> get_parent() override { return {}; }
    qvo::smart_pointer<qvo::I_state> save_state(qvo::ctx::c_ctx c) override;
    // -1 for no state or a state of another group.
    qvo::result32 restore_state(qvo::ctx::c_ctx c, qvo::smart_pointer<qvo::I_state> state) override;
    // Every object bottom first, in a child context holding 123 under key 0x250.
    qvo::result32 render(qvo::ctx::c_ctx c) override;
    // As render, onto dc in device pixels that device maps onto drawing's coordinates: an in-line
    // object whose line has an exact height is cut to the line there.
    qvo::result32 RenderOnDevice(qvo::ctx::c_ctx c, HDC dc, const qvo::DRect& device, const qvo::DRect& drawing);

    // Takes the object out of its present parent and inserts it (index -1: at the top); false
    // when it was here already.
    bool AdoptObject(qvo::ctx::c_ctx c, ObjectPtr object, LONG index);
    // Takes an object of this group out of the list; others are left alone.
    void DropObject(ObjectPtr object);
    // Moves every object by (dx, dy); a shift shorter than one unit moves nothing.
    void MoveObjects(qvo::ctx::c_ctx c, double dx, double dy);
    // After a load: orders by the integer property 0x43004 (0 when absent), which goes.
    void SortByStoredOrder(qvo::ctx::c_ctx c);
    const std::vector<ObjectPtr>& Objects() const { return m_objects; }

    CFrame* frame = nullptr;
    INT pageIndex = 0;
    INT pageKey = 0;

    static constexpr LONG StoredOrderKey = 0x43004;

private:
    bool IsMember(const ObjectPtr& o) const;
    void Renumber();
    void Erase(const ObjectPtr& o);
    void InsertAt(const ObjectPtr& o, LONG index);
    // Place through the placeholder (place: with a rectangle; else the object's own).
    qvo::result32 PlaceThroughHolder(qvo::ctx::c_ctx c, ObjectPtr object, const qvo::DRect* rect);
    template <class Change>
    qvo::result32 WholeGroupStep(qvo::ctx::c_ctx c, Change change);
    std::vector<ObjectPtr> InStackingOrder(qvo::ctx::c_ctx c, qvo::TPtr<qvo::I_objects> objects, bool topFirst);

    std::vector<ObjectPtr> m_objects;
    std::map<qvo::I_entity*, LONG> m_index; // keyed by identity()
};
