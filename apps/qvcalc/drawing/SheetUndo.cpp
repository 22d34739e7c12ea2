/*
 * Wraps a packed drawing command as a step of the sheet's undo list and plays it in either
 * direction. Undo and redo share one routine, which finds the sheet's stub, runs the command,
 * marks the scene and workbook changed, and pushes a copy of the step onto the opposite list. A
 * separate memento captures the layer's objects with their anchors.
 */
#include "apps/qvcalc/drawing/SheetUndo.h"

#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "libs/qvo/core/RefCount.h"

#include <cstring>
#include <typeinfo>

namespace {

constexpr LPARAM kHintDrawing = 23;

std::vector<BYTE> MarkerBlock()
{
    std::vector<BYTE> block(8, 0);
    const DWORD id = kDrawingStepId;
    // Low byte first: 59508 is 0xE874, so the block starts 74 E8 00 00 and its last four bytes
    // stay 0.
    for (int i = 0; i < 4; ++i)
        block[size_t(i)] = BYTE(id >> (8 * i));
    return block;
}

} // namespace

SSUndoRedoCmd::SSUndoRedoCmd(qvo::smart_pointer<qvo::undo::I_cmd> command) : m_command(std::move(command))
{
    data = MarkerBlock();
    // A null command or a null name leaves the label empty.
    if (m_command)
        if (const WCHAR* name = m_command->get_name())
            m_label = name;
}

SSUndoRedoCmd::SSUndoRedoCmd(const SSUndoRedoCmd& other)
    : CSTable::SSUndoRedoBuff(other), action(other.action), m_command(other.m_command), m_label(other.m_label)
{
}

SSUndoRedoCmd::~SSUndoRedoCmd() = default;

STATE_sheet::STATE_sheet(const qvo::ctx::c_ctx& ctx, STUB_sheet* sheet) : m_sheet(sheet)
{
    if (!sheet)
        return;
    m_objects = sheet->Objects().items();
    // One anchor state per object, so the same index fits both vectors; a null sheet leaves both
    // empty.
    for (const qvo::TPtr<qvo::I_base_object>& o : m_objects)
        m_anchors.push_back(qvo::ReadAnchorState(ctx, qvo::query<qvo::I_anchor>(o)));
}

STATE_sheet::~STATE_sheet() = default;

qvo::TPtr<qvo::I_entity> STATE_sheet::owner()
{
    return m_sheet ? qvo::TPtr<qvo::I_entity>(static_cast<qvo::I_root_group*>(m_sheet.get())) : qvo::TPtr<qvo::I_entity>();
}

const char* STATE_sheet::type_name()
{
    return typeid(*this).name();
}

namespace calcdraw {

qvo::smart_pointer<qvo::I_state> MakeSheetState(const qvo::ctx::c_ctx& ctx, STUB_sheet* sheet)
{
    return qvo::smart_pointer<qvo::I_state>(qvo::make_counted<STATE_sheet>(ctx, sheet));
}

namespace {

bool Play(CSDoc& doc, CSTable::SSUndoRedoBuff* record, bool undo)
{
    // A null record or one of another kind casts to null, and the return below comes before
    // anything has changed.
    auto* step = dynamic_cast<SSUndoRedoCmd*>(record);
    STUB_sheet* stub = FindSheetStub(doc);
    if (!step || !stub)
        return false;
    qvo::ctx::c_ctx method = qvo::ctx::c_ctx::method(stub->Context());
    // Set before the command runs, so that whatever it calls with this context can see that it is
    // a replay.
    method.put_value(key_replaying, LONG{1});
    if (const auto& command = step->Command())
        undo ? command->undo(method) : command->redo(method);
    stub->MarkSceneDirty(method);
    CSWorkbook* wb = doc.GetWorkbookDocument();
    if (wb)
        wb->SetModifiedFlag();
    auto copy = std::make_unique<SSUndoRedoCmd>(*step);
    // Taken before the push, because moving the copy into the argument would leave nothing to read
    // the label from.
    const CString label(copy->Label());
    if (undo)
        doc.PushDrawingRedo(std::move(copy), label);
    else
        doc.PushDrawingUndo(std::move(copy), int(kDrawingStepId), label, false);
    if (wb)
        wb->UpdateAllViewsIfAllowed(kHintDrawing);
    return true;
}

} // namespace

bool UndoDrawingCommand(CSDoc& doc, CSTable::SSUndoRedoBuff* record)
{
    return Play(doc, record, true);
}

bool RedoDrawingCommand(CSDoc& doc, CSTable::SSUndoRedoBuff* record)
{
    return Play(doc, record, false);
}

} // namespace calcdraw
