// GFieldAnchor: the anchor of a drawing object in the text flow, inline field kind 22 at its
// placeholder character. Its IMPL keeps the character in or out of the text, registers the
// object with the page group where the anchor lies, pins in-line objects to their line and
// records every change for undo.
#pragma once

#include "apps/qvwrite/drawing/AnchorRecord.h"
#include "apps/qvwrite/fields/Field.h"
#include "libs/qvo/objects/ObjectInterfaces.h"

#include <memory>
#include <optional>

class CFrame;
class CWPlaceHolder;
class CWDocument;
class IMP_page_group;
namespace qvo::impex {
class I_node_map;
}

// The geometry exchanged with an object: flag bit 0 keeps the rectangle, bit 1 the rotation.
struct AnchorGeometry {
    LONG flags = 0;
    qvo::DRect rect{};
    float angle = 0;
};

class GFieldAnchor : public GField {
public:
    enum State : INT { InText = 0, OutOfText = 1, Pending = 2, HolderGone = 4 };
    static constexpr LONG ImplPropertyKey = 0x4E002;

    class IMPL {
    public:
        IMPL(GFieldAnchor* field, INT state, CWPlaceHolder* holder);
        virtual ~IMPL();

        qvo::ctx::c_ctx get_context() const;
        CWDocument* document() const;
        void register_with_object();
        static IMPL* find_anchor_of_object(qvo::TPtr<qvo::I_entity> object);
        // A table cell's objects go with the page of the text that holds the table.
        CFrame* find_page_frame(int frameIndex) const;
        void remove_placeholder_char();
        // frameIndex: the page being drawn, for a cell whose table may stand on any page.
        void attach_to_page_group(qvo::ctx::c_ctx ctx, int frameIndex = -1);
        // Whether the object still lies in the group that the last attach found for the anchor's
        // place, and the anchor is still there (body, position, page): a new attach would change
        // nothing.
        bool attached_in_place() const;
        void detach_from_group();
        // Inserts the field into its body and registers the object; one anchor change.
        bool attach_object(qvo::ctx::c_ctx ctx);
        void on_object_removed(qvo::ctx::c_ctx ctx);
        void on_object_changed(qvo::ctx::c_ctx ctx, const qvo::DRect& rect, int pos);
        void on_object_moved(qvo::ctx::c_ctx ctx, int pos, const AnchorGeometry& geometry);
        void on_object_moved_to_group(qvo::ctx::c_ctx ctx, const qvo::DRect& rect, int pos, IMP_page_group* group,
                                      LONG index);
        // One undoable command (string 19120) through the view's undo host.
        void set_placement_mode(qvo::ctx::c_ctx ctx, INT mode);
        AnchorGeometry read_geometry(qvo::ctx::c_ctx ctx) const;
        void apply_geometry(qvo::ctx::c_ctx ctx, const AnchorGeometry& geometry) const;
        SIZE get_object_size() const;
        // Pins an in-line object to the DC's current position; screen or printer.
        void draw(HDC dc, int frameIndex, CWView* view);
        // Binds a loaded anchor by its node identity; false when not pending. An identity the
        // map does not know gives state 4 and no placeholder (reported through unbound).
        bool resolve_loaded_object(qvo::ctx::c_ctx ctx, qvo::impex::I_node_map* map, bool* unbound = nullptr);
        static GFieldAnchor* clone_with_object(const GFieldAnchor& source, qvo::ctx::c_ctx ctx);
        // Binds and inserts a copy; false when not pending.
        bool insert_copy(CTextBody* target, int pos, qvo::ctx::c_ctx ctx);
        // Re-lays out the text of the frame that holds the anchor.
        void relayout() const;
        void refresh(const qvo::ctx::c_ctx& ctx) const;

        // The placement mode (the pending record's while pending; 0 without either).
        INT mode() const;
        qvo::TPtr<qvo::I_entity> object() const;

        GFieldAnchor* field;
        CWPlaceHolder* holder;
        double offset_x = 0;
        double offset_y = 0;
        // The box of a line of exact height that draws the anchor next, in the DC's logical
        // units; draw() takes it.
        std::optional<RECT> line_box;
        // An in-line object whose line has an exact height shows only the line's part of it:
        // the line's top and bottom in the page's drawing coordinates, from its last draw().
        std::optional<std::pair<double, double>> line_band;
        INT state;
        // Where the last attach found the object's group: the body holding the page, the anchor's
        // position, the page of the main text (-1 for other bodies) and the group.
        struct Attachment {
            CTextBody* body = nullptr;
            int pos = -1;
            int page = -1;
            qvo::TPtr<IMP_page_group> group;
        } attached;
        // Pending while state is 2: a loaded record, or a copied node.
        struct PendingRecord {
            INT mode = 0;
            INT outOfText = 0;
            DWORD nodeId = 0;
            qvo::TPtr<qvo::I_node> node;
        };
        std::unique_ptr<PendingRecord> pending;
    };

    GFieldAnchor(int pos, INT state, CWPlaceHolder* holder, CTextBody* body);
    ~GFieldAnchor() override;

    void OnPosChanged(int previous) override;
    // States 4 and 2 delete the field (no placeholder owns it); state 0 records the removal and
    // takes the object off its page; state 1 does nothing (its placeholder owns it).
    void Release() override;
    // Throws CArchiveException for a short or damaged record, or one out of the text.
    void Load(CArchive& ar) override;
    // Throws CArchiveException when the record cannot be built.
    void Store(CArchive& ar) override;
    // Mode 5: the object's bounds; else 0 wide and 1 high.
    SIZE Measure(SIZE& size, HDC dc, int& ascent, int page) override;
    void Draw(HDC dc, BOOL shading, int page, CWView* view) override;
    // The box of the line of exact height that the next Draw is in (null: a line that holds
    // the object whole); an in-line object is cut to it where its page draws it.
    void SetLineBox(const RECT* box);
    // Copies go through the anchor's own copy (clone_with_object); null here.
    GField* Duplicate() const override;
    GField* Clone() override;

    // A pending field read from the archive (kind byte already read).
    static std::unique_ptr<GFieldAnchor> CreateFromArchive(CTextBody* body, CArchive& ar);
    // Shows the anchor mark while formatting marks are shown.
    static BOOL showMarks;

    std::unique_ptr<IMPL> impl;
};
