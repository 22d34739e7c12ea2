#include "apps/qvwrite/drawing/AnchorUndo.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/objects/AnchorState.h"

using namespace qvo;

IMPLEMENT_DYNAMIC(WRAP_undo, CWOperationItem)
IMPLEMENT_DYNAMIC(WUOP_ins, CWOperationItem)
IMPLEMENT_DYNAMIC(WUOP_del, CWOperationItem)

// ---- UOP_anc ----

UOP_anc::~UOP_anc() = default;

AnchorSnapshot UOP_anc::Capture(const GFieldAnchor::IMPL& anchor, const ctx::c_ctx& ctx)
{
    AnchorSnapshot s;
    s.state = anchor.state;
    s.position = anchor.field->m_nPos;
    s.mode = anchor.mode();
    s.geometry = anchor.read_geometry(ctx);
    s.geometry.flags = 0;
    s.offsetX = anchor.offset_x;
    s.offsetY = anchor.offset_y;
    return s;
}

void UOP_anc::Restore(GFieldAnchor::IMPL& anchor, const AnchorSnapshot& s, const ctx::c_ctx& ctx)
{
    GFieldAnchor* field = anchor.field;
    CTextBody* body = field->m_pBody;
    const bool wasIn = anchor.state == GFieldAnchor::InText;
    auto putBack = [&] {
        if (s.position != field->m_nPos)
            field->SetPos(s.position);
        if (body)
            body->InsertField(field, TRUE);
    };
    if (s.position == field->m_nPos) {
        if (wasIn && s.state != GFieldAnchor::InText) {
            anchor.state = s.state;
            anchor.remove_placeholder_char();
        } else if (!wasIn && s.state == GFieldAnchor::InText) {
            anchor.state = s.state;
            putBack();
        }
        anchor.state = s.state;
    } else {
        if (wasIn)
            anchor.remove_placeholder_char();
        anchor.state = s.state;
        if (s.state == GFieldAnchor::InText)
            putBack();
    }
    if (anchor.state != GFieldAnchor::InText) {
        TPtr<I_base_object> obj = query<I_base_object>(anchor.object());
        TPtr<I_node> node = query<I_node>(obj);
        if (TPtr<IMP_page_group> group = query<IMP_page_group>(node ? node->get_parent() : TPtr<I_node>()))
            group->DropObject(obj);
    }
    if (anchor.holder && s.mode)
        anchor.holder->mode = s.mode;
    anchor.apply_geometry(ctx, s.geometry);
    anchor.offset_x = s.offsetX;
    anchor.offset_y = s.offsetY;
    anchor.relayout();
}

void UOP_anc::capture_before(const ctx::c_ctx& ctx)
{
    m_before = std::make_shared<AnchorSnapshot>(Capture(*m_anchor, ctx));
}

void UOP_anc::capture_after(const ctx::c_ctx& ctx)
{
    m_after = std::make_shared<AnchorSnapshot>(Capture(*m_anchor, ctx));
}

result32 UOP_anc::undo(ctx::c_ctx ctx)
{
    if (m_before)
        Restore(*m_anchor, *m_before, ctx);
    return ok;
}

result32 UOP_anc::redo(ctx::c_ctx ctx)
{
    if (m_after)
        Restore(*m_anchor, *m_after, ctx);
    return ok;
}

// ---- the anchor-change scope ----

AnchorChangeScope::AnchorChangeScope(GFieldAnchor::IMPL* anchor, const ctx::c_ctx& ctx) : m_tape(GetUndoTape(ctx))
{
    if (m_tape && anchor) {
        m_op = std::make_unique<UOP_anc>(anchor);
        m_op->capture_before(ctx);
    }
}

AnchorChangeScope::~AnchorChangeScope() = default;

void AnchorChangeScope::End(const ctx::c_ctx& ctx)
{
    if (!m_op)
        return;
    m_op->capture_after(ctx);
    m_tape->add(m_op.release());
}

// ---- WRAP_undo ----

WRAP_undo::WRAP_undo(const ctx::c_ctx& c, smart_pointer<undo::I_cmd> command) : ctx(c), cmd(std::move(command)) {}

WRAP_undo::~WRAP_undo() = default;

int WRAP_undo::Undo()
{
    ctx::c_ctx child = ctx::c_ctx::method(ctx);
    child.put_value<ULONG>(ReplayKey, 1);
    if (cmd)
        cmd->undo(child);
    ctx.put_value<ULONG>(RefreshKey, 1);
    return 1;
}

int WRAP_undo::Redo()
{
    ctx::c_ctx child = ctx::c_ctx::method(ctx);
    child.put_value<ULONG>(ReplayKey, 1);
    if (cmd)
        cmd->redo(child);
    ctx.put_value<ULONG>(RefreshKey, 1);
    return 1;
}

CString WRAP_undo::GetDescription()
{
    const WCHAR* name = cmd ? cmd->get_name() : nullptr;
    return CString(name ? name : u"");
}

// ---- WUOP_ins and WUOP_del ----

WUOP_ins::~WUOP_ins() = default;
WUOP_del::~WUOP_del() = default;

bool ApplyAnchorPlacement(GFieldAnchor* anchor, int operation)
{
    if (!anchor || !anchor->m_pBody)
        return false;
    CTextBody* body = anchor->m_pBody;
    const int pos = anchor->m_nPos;
    switch (operation) {
    case 1:
        body->DeleteRange(pos, pos + 1, TRUE);
        body->SetCaret(pos);
        return true;
    case 0:
        if (anchor->impl->state != GFieldAnchor::InText) {
            body->InsertField(anchor, TRUE);
            anchor->impl->state = GFieldAnchor::InText;
            anchor->impl->attach_to_page_group(anchor->impl->get_context());
        }
        body->SetCaret(pos + 1);
        return true;
    default:
        return false;
    }
}

// ---- the document's undo host ----

namespace {

class IMP_document_undo_host : public O_entity_root, public undo::I_host {
public:
    result32 final_construct(CWDocument* document)
    {
        m_document = document;
        return ok;
    }
    bool accepts_undo(ctx::c_ctx) override { return m_document && m_document->recordUndo && m_document->undoStack; }
    // The wrapper keeps the context that passed the command (not the host's own: the context
    // holds the host).
    result32 add_undo(ctx::c_ctx c, smart_pointer<undo::I_cmd> entry) override
    {
        if (!accepts_undo(c) || !entry)
            return failed;
        auto* wrap = new WRAP_undo(c, std::move(entry));
        if (!m_document->undoStack->Push(wrap)) {
            delete wrap;
            return failed;
        }
        return ok;
    }

private:
    CWDocument* m_document = nullptr;
};

} // namespace

TPtr<undo::I_host> CreateDocumentUndoHost(CWDocument* document)
{
    return create_entity<undo::I_host, IMP_document_undo_host>(document);
}
