// STUB_sheet: a worksheet as the root of its drawing layer. The sheet's objects live in its
// list in stacking order (first drawn first); the stub records their undo steps, answers the
// Excel client anchors in cell terms, keeps the scene cache of the cells they cover and is the
// undo host that turns packed drawing commands into steps of the sheet's own undo list.
#pragma once

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/UndoHelp.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvo/objects/OrderedMap.h"
#include "libs/qvow/impex/Escher.h"

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

struct IQVChart;
class CSDoc;
class CSWorkbook;
class STUB_sheet;

namespace calcdraw {

// Context keys and object properties the sheet reads and writes.
// The owning CSWorkbook.
inline constexpr LONG key_workbook = 0x8053;
inline constexpr LONG key_sheet_root = 0x201;
inline constexpr LONG key_undo_host = 0x700;
inline constexpr LONG key_excel = 0x604;
inline constexpr LONG key_replaying = 0x702;
inline constexpr LONG key_options = 0xA001;
inline constexpr LONG key_hide_notes = 0x105;
inline constexpr LONG key_render_mark = 0x250;
// void*: the DRect of the sheet (in its units) a drawing pass paints; charts wholly away from it
// are not drawn (a printout drew every chart on every page).
inline constexpr LONG key_paint_rect = 0xA002;
inline constexpr LONG prop_ole_placeholder = 0x43003;
inline constexpr LONG prop_comment_key = 0x43005;
inline constexpr LONG prop_comment = 0x43006;
inline constexpr LONG prop_cell_comment = 0x4D001;
// The object's hyperlink the file gave it: its place in the workbook's CSFileLinks::shapeLinks
// plus 1.
inline constexpr LONG prop_file_link = 0x43010;

inline constexpr int kind_ole = 7;
inline constexpr int kind_chart = 8;
inline constexpr int kind_note = 10;

// Word 0: enable bits 0x08 other objects, 0x10 charts, 0x40 OLE objects. Word 1: a 2-bit field
// per kind at bits 3-4 (others), 5-6 (charts), 9-10 (OLE objects); an enabled kind whose
// field is 0 is hidden.
struct ObjectOptions {
    DWORD word0 = 0;
    DWORD word1 = 0;
};

// A cell range, inclusive unless said otherwise.
struct CellBox {
    INT32 left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CellBox&) const = default;
};

// What a walk over the sheet's objects calls: 1 to go on, 2 to stop.
class I_walk_group {
public:
    virtual ~I_walk_group() = default;
    virtual LONG visit(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_base_object> object) = 0;
};

// 10 a note of a cell comment (0x4D001 present), 8 an OLE object holding a chart, else the
// object's own kind (7 an OLE object); -1 for an empty object.
int GetObjectKind(qvo::TPtr<qvo::I_base_object> object, const qvo::ctx::c_ctx& ctx);
// The object's OLE part; empty when it has none.
qvo::TPtr<qvo::I_entity> GetDrawingOleObject(qvo::TPtr<qvo::I_base_object> object, const qvo::ctx::c_ctx& ctx);
// The chart behind the object's OLE part, with a reference the caller releases; null without.
IQVChart* GetDrawingChart(qvo::TPtr<qvo::I_base_object> object, const qvo::ctx::c_ctx& ctx);
// Whether a kind passes the options while the workbook's object switch is as given.
bool ObjectKindPasses(int kind, const ObjectOptions& options, bool flag, DWORD objectSwitch);
// A chart of no width or no height (its rows or columns collapsed) shows nothing, as in Excel:
// only its frame's outline would draw, as a stray line.
bool IsCollapsedChart(int kind, const qvo::DRect& rect);
// A chart whose frame, with its own size around it, lies wholly outside painted (the sheet's
// units); false for every other object and for an object without an anchor.
bool IsChartAwayFrom(const qvo::ctx::c_ctx& ctx, const qvo::TPtr<qvo::I_base_object>& object, const qvo::DRect& painted);

} // namespace calcdraw

class STUB_sheet : public qvo::O_entity_root,
                   public qvo::I_root_group,
                   public qvo::I_node,
                   public qvo::I_memento,
                   public qvo::I_render,
                   public qvo::impex::escher::I_page,
                   public qvo::undo::I_host {
public:
    class SceneCache;
    using object_list = qvo::T_ordered_map<qvo::TPtr<qvo::I_base_object>>;

    ~STUB_sheet() override;
    qvo::result32 final_construct(CSDoc* doc);

    // ---- the sheet side ----
    // The sheet's context: a level-4 sub-context of the workbook's drawing context.
    const qvo::ctx::c_ctx& Context() const { return m_ctx; }
    // A copy of the workbook's drawing context.
    qvo::ctx::c_ctx GetContext() const;
    // Null once the sheet document is gone: every operation then refuses with -1.
    CSDoc* Doc() const { return m_doc; }
    // The sheet lets go of its layer; the identities of the notes it remembers bind no more.
    void DetachDoc();
    // Puts the sheet under 0x201 (root group) and 0x700 (undo host) at level 6 of the view's.
    bool PublishToView(const qvo::ctx::c_ctx& view);
    // 1 (continue) from each visit in stacking order; the last visit's answer, 0 without objects.
    LONG walk_children(const qvo::ctx::c_ctx& ctx, calcdraw::I_walk_group& walker);
    // The first rectangle from proposed (or the object's anchor) on, stepping 10 right and 10
    // down, that no other object's bounds come within 5 of.
    qvo::DRect find_free_rect(const qvo::ctx::c_ctx& ctx, qvo::TPtr<qvo::I_base_object> object,
                              const qvo::DRect* proposed);
    qvo::result32 place_object_free(const qvo::ctx::c_ctx& ctx, qvo::TPtr<qvo::I_base_object> object,
                                    const qvo::DRect& rect);
    bool IsObjectShown(const qvo::ctx::c_ctx& ctx, qvo::TPtr<qvo::I_base_object> object, bool hideNotes,
                       const calcdraw::ObjectOptions& options);
    // The workbook's drawing-object switch (1 shows objects).
    DWORD ObjectSwitch() const;
    const object_list& Objects() const { return m_objects; }
    // Its own flag or the sheet document's.
    bool IsChartSheet() const;
    void SetChartSheet(bool on) { m_chartSheet = on; }
    SceneCache& Scene() { return *m_scene; }
    // Scene cache dirty, the sheet's state word cleared, its pagination invalidated; the
    // objects' bounds are gathered again for the next free place.
    void MarkSceneDirty(const qvo::ctx::c_ctx& ctx);
    // The bounds the free-place search has compared with a box (each other object's at most
    // once a step), counted from the sheet's start.
    size_t FreePlaceComparisonsForTesting() const { return m_free.compared; }
    // Counts the objects put on or taken off the sheet, so that views know to lay it out again.
    ULONG MembershipChanges() const { return m_membershipChanges; }

    // ---- comments and chart sheets ----
    // The note whose 0x43005 holds key; empty when none.
    qvo::TPtr<qvo::I_the_object> comment_find(const qvo::ctx::c_ctx& ctx, ULONG key);
    // The comment notes attached to the sheet, by key, also while one is off the sheet (the
    // cell's comment record still refers to it).
    void RememberNote(ULONG key, qvo::TPtr<qvo::I_base_object> note);
    qvo::TPtr<qvo::I_base_object> RememberedNote(ULONG key) const;
    // The first object of a chart sheet; empty otherwise.
    qvo::TPtr<qvo::I_the_object> ChartSheetChart(const qvo::ctx::c_ctx& ctx);
    // A "chvd" notice (tag, then the object): an object not yet on the sheet makes it a chart
    // sheet and goes in at index 0. Anything else changes nothing; true when adopted.
    bool AdoptChart(DWORD tag, qvo::TPtr<qvo::I_base_object> object);

    // ---- holder and root group ----
    qvo::object_iterator* iterate() override;
    LONG count() override;
    qvo::result32 apply_pose(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_base_object> obj, const qvo::D_pose* pose) override;
    qvo::result32 move_in(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_base_object> obj, const qvo::DRect& rect) override;
    qvo::result32 insert(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_base_object> obj, LONG index) override;
    qvo::result32 remove(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_base_object> obj) override;
    LONG index_of(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_base_object> obj) override;
    qvo::TPtr<qvo::I_group> group_objects(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_objects> objects) override;
    qvo::result32 reserved_op_1(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_objects> objects) override;
    qvo::result32 reserved_op_2(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_objects> objects) override;
    qvo::result32 reserved_op_3(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_objects> objects) override;
    qvo::result32 reserved_op_4(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_objects> objects) override;
    qvo::result32 delete_objects(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_objects> objects) override;
    // Bring forward, bring to front, send backward, send to back: one undo step each.
    qvo::result32 stack_op_1(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_objects> objects) override;
    qvo::result32 stack_op_2(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_objects> objects) override;
    qvo::result32 stack_op_3(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_objects> objects) override;
    qvo::result32 stack_op_4(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_objects> objects) override;
    qvo::result32 place_in(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_base_object> obj, const qvo::DRect& rect) override;
    qvo::DRect placement_rect(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_base_object> obj, const qvo::DRect* rect) override;

    // ---- node, memento, render ----
    qvo::TPtr<qvo::I_node> get_parent() override;
    qvo::smart_pointer<qvo::I_state> save_state(qvo::ctx::c_ctx ctx) override;
    // -1 for a missing state, one of another sheet, or once the sheet document is gone.
    qvo::result32 restore_state(qvo::ctx::c_ctx ctx, qvo::smart_pointer<qvo::I_state> state) override;
    qvo::result32 render(qvo::ctx::c_ctx ctx) override;

    // ---- Excel client anchors (only while key 0x604 holds 1) ----
    // 18 bytes in, four LONGs (left, top, right, bottom) out; null for anything else. An object
    // written while it still has the rectangle a read anchor gave it gets that anchor back.
    qvo::smart_pointer<qvo::arg::I_buff> decode_client_anchor(qvo::ctx::c_ctx ctx, const qvo::arg::I_buff* anchor) override;
    qvo::smart_pointer<qvo::arg::I_buff> encode_client_anchor(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_node> object) override;

    // ---- undo host ----
    bool accepts_undo(qvo::ctx::c_ctx ctx) override;
    // Wraps the command in a drawing step on the sheet's undo list; -1 once the sheet is gone.
    qvo::result32 add_undo(qvo::ctx::c_ctx ctx, qvo::smart_pointer<qvo::undo::I_cmd> entry) override;

    // Connects (or disconnects) the charts of the object, or of every object inside a group.
    // Connecting happens only while an undo or redo runs (0x702) or for a group.
    void SetChartsConnected(bool connect, const qvo::ctx::c_ctx& ctx, qvo::TPtr<qvo::I_base_object> object);

protected:
    STUB_sheet();

private:
    friend class STATE_sheet;
    qvo::result32 insertion(const qvo::ctx::c_ctx& ctx, const qvo::TPtr<qvo::I_base_object>& obj, LONG index);
    qvo::result32 stacking(const qvo::ctx::c_ctx& ctx, const qvo::TPtr<qvo::I_objects>& objects, int op);
    void take_out(const qvo::TPtr<qvo::I_base_object>& obj);
    void SceneChanged();
    // The object's bounds join the free-place index (or move in it) when it is up to date
    // (inserted: up to date before the object came in); else the index is dropped.
    void IndexObject(const qvo::ctx::c_ctx& ctx, const qvo::TPtr<qvo::I_base_object>& obj, bool inserted);
    void DropFreeIndex();
    bool BuildFreeIndex(const qvo::ctx::c_ctx& ctx);

    qvo::ctx::c_ctx m_ctx = qvo::ctx::c_ctx::local();
    CSDoc* m_doc = nullptr;
    object_list m_objects;
    ULONG m_membershipChanges = 0;
    // The objects' bounds by a grid of 5 units on their left and top: a box can be near only
    // the objects of its grid square and the eight around it, so a free place looks at those
    // instead of every object. Built on the first search after a change the sheet is told of
    // in general terms; the sheet's own insertions and moves keep it up to date.
    struct FreeEntry {
        qvo::DRect bounds;
        std::uint64_t cell;
    };
    struct FreeIndex {
        bool built = false;
        ULONG membership = 0; // the count of membership changes it was built for
        std::unordered_map<qvo::I_entity*, FreeEntry> objects;
        std::unordered_map<std::uint64_t, std::vector<qvo::I_entity*>> cells;
        size_t compared = 0;
    } m_free;
    bool m_chartSheet = false;
    SceneCache* m_scene = nullptr; // counted
    std::map<ULONG, qvo::TPtr<qvo::I_base_object>> m_notes;
    // The anchors read, by the whole-unit rectangle each gave: that rectangle cannot hold the
    // anchor's finer offsets, so an unmoved object is written with the words it was read with.
    std::map<std::array<LONG, 4>, std::array<BYTE, 18>> m_readAnchors;
};

namespace calcdraw {

// Creates the sheet's stub once (false when it exists or cannot be set up); the sheet document
// keeps it until it goes.
bool CreateSheetStub(CSDoc& doc);
// The sheet's stub, created on first need; null when it cannot be made.
STUB_sheet* GetSheetStub(CSDoc& doc);
// The stub when it exists, without creating it.
STUB_sheet* FindSheetStub(const CSDoc& doc);

} // namespace calcdraw
