// The drawing layer's undo meets the document's: WRAP_undo carries a packed drawing command on
// the document's stack, WUOP_ins and WUOP_del put an anchor's placeholder into or out of the
// text, and UOP_anc (on the drawing layer's tape) restores an anchor's snapshot.
#pragma once

#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/undo/OperationItem.h"
#include "libs/qvo/layout/UndoHelp.h"

#include <memory>
#include <optional>

// What undo keeps of an anchor.
struct AnchorSnapshot {
    INT state = 0;
    INT position = 0;
    // The placement mode: undoing a wrap-mode change brings the old mode back.
    INT mode = 0;
    AnchorGeometry geometry;
    double offsetX = 0;
    double offsetY = 0;
};

class UOP_anc final : public qvo::undo::I_op {
public:
    explicit UOP_anc(GFieldAnchor::IMPL* anchor) : m_anchor(anchor) {}
    ~UOP_anc() override;
    void capture_before(const qvo::ctx::c_ctx& ctx);
    void capture_after(const qvo::ctx::c_ctx& ctx);
    // Apply the before (undo) or after (redo) snapshot; a missing one does nothing.
    qvo::result32 undo(qvo::ctx::c_ctx ctx) override;
    qvo::result32 redo(qvo::ctx::c_ctx ctx) override;
    qvo::result32 discard(qvo::ctx::c_ctx) override { return qvo::ok; }

    static AnchorSnapshot Capture(const GFieldAnchor::IMPL& anchor, const qvo::ctx::c_ctx& ctx);
    static void Restore(GFieldAnchor::IMPL& anchor, const AnchorSnapshot& snapshot, const qvo::ctx::c_ctx& ctx);

private:
    GFieldAnchor::IMPL* m_anchor;
    std::shared_ptr<AnchorSnapshot> m_before;
    std::shared_ptr<AnchorSnapshot> m_after;
};

// Opens with the tape of the context (none: records nothing) and captures the snapshot before;
// End hands the operation with its after snapshot to the tape.
class AnchorChangeScope {
public:
    AnchorChangeScope(GFieldAnchor::IMPL* anchor, const qvo::ctx::c_ctx& ctx);
    ~AnchorChangeScope();
    AnchorChangeScope(const AnchorChangeScope&) = delete;
    AnchorChangeScope& operator=(const AnchorChangeScope&) = delete;
    void End(const qvo::ctx::c_ctx& ctx);
    // Drops the operation (nothing changed).
    void Cancel() { m_op.reset(); }

private:
    qvo::TPtr<qvo::undo::I_tape> m_tape;
    std::unique_ptr<UOP_anc> m_op;
};

class WRAP_undo : public CWOperationItem {
    DECLARE_DYNAMIC(WRAP_undo)
public:
    static constexpr LONG ReplayKey = 0x702;
    static constexpr LONG RefreshKey = 0x8100;
    WRAP_undo(const qvo::ctx::c_ctx& ctx, qvo::smart_pointer<qvo::undo::I_cmd> cmd);
    ~WRAP_undo() override;
    // The command undoes in a child context holding the replay flag; the stored context gets
    // the refresh flag. 1.
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;

    qvo::ctx::c_ctx ctx;
    qvo::smart_pointer<qvo::undo::I_cmd> cmd;
};

// Puts the anchor's placeholder into the text (0) or takes it out (1); false for other codes.
bool ApplyAnchorPlacement(GFieldAnchor* anchor, int operation);

class WUOP_ins : public CWOperationItem {
    DECLARE_DYNAMIC(WUOP_ins)
public:
    WUOP_ins(GFieldAnchor* anchor, const CString& description) : anchor(anchor), m_description(description) {}
    ~WUOP_ins() override;
    int Undo() override { return ApplyAnchorPlacement(anchor, 1) ? 1 : 0; }
    int Redo() override { return ApplyAnchorPlacement(anchor, 0) ? 1 : 0; }
    CString GetDescription() override { return m_description; }
    GFieldAnchor* anchor;

private:
    CString m_description;
};

class WUOP_del : public CWOperationItem {
    DECLARE_DYNAMIC(WUOP_del)
public:
    WUOP_del(GFieldAnchor* anchor, const CString& description) : anchor(anchor), m_description(description) {}
    ~WUOP_del() override;
    int Undo() override { return ApplyAnchorPlacement(anchor, 0) ? 1 : 0; }
    int Redo() override { return ApplyAnchorPlacement(anchor, 1) ? 1 : 0; }
    CString GetDescription() override { return m_description; }
    GFieldAnchor* anchor;

private:
    CString m_description;
};

// The document's undo host under key 0x700 of a context: wraps each packed command in a
// WRAP_undo on the document's stack while the document records undo.
qvo::TPtr<qvo::undo::I_host> CreateDocumentUndoHost(CWDocument* document);
