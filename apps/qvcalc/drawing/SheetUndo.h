// Drawing steps on a sheet's undo list: SSUndoRedoCmd wraps one packed drawing command (its
// block is the drawing marker 59508 and 0), STATE_sheet is the sheet's layer as a memento, and
// the sheet document plays drawing steps through UndoDrawingCommand and RedoDrawingCommand.
#pragma once

#include "apps/qvcalc/model/sheet/Table.h"
#include "libs/qvo/layout/UndoHelp.h"
#include "libs/qvo/objects/AnchorState.h"
#include "libs/qvo/objects/ObjectInterfaces.h"

#include <string>
#include <vector>

class CSDoc;
class STUB_sheet;

inline constexpr DWORD kDrawingStepId = 59508;

class SSUndoRedoCmd : public CSTable::SSUndoRedoBuff {
public:
    // Holds one reference to the command; the block is 59508, 0.
    explicit SSUndoRedoCmd(qvo::smart_pointer<qvo::undo::I_cmd> command);
    // The same command (one more reference) and a copy of the block.
    SSUndoRedoCmd(const SSUndoRedoCmd& other);
    SSUndoRedoCmd& operator=(const SSUndoRedoCmd&) = delete;
    ~SSUndoRedoCmd() override;
    const char16_t* Label() const override { return m_label.c_str(); }
    const qvo::smart_pointer<qvo::undo::I_cmd>& Command() const { return m_command; }
    int action = 0;
    DWORD further[2] = {0, 0};

private:
    qvo::smart_pointer<qvo::undo::I_cmd> m_command;
    std::u16string m_label;
};

// A memento of a sheet's layer: its objects in stacking order and each one's anchor state.
class STATE_sheet : public qvo::I_state {
public:
    STATE_sheet(const qvo::ctx::c_ctx& ctx, STUB_sheet* sheet);
    ~STATE_sheet() override;
    qvo::TPtr<qvo::I_entity> owner() override;
    const char* type_name() override;
    void* data() override { return this; }
    LONG query_extension() override { return 0; }
    STUB_sheet* sheet() const { return m_sheet.get(); }
    const std::vector<qvo::TPtr<qvo::I_base_object>>& objects() const { return m_objects; }
    const std::vector<qvo::AnchorState>& anchors() const { return m_anchors; }

private:
    qvo::TPtr<STUB_sheet> m_sheet;
    std::vector<qvo::TPtr<qvo::I_base_object>> m_objects;
    std::vector<qvo::AnchorState> m_anchors;
};

namespace calcdraw {

// A new counted state of the sheet's layer.
qvo::smart_pointer<qvo::I_state> MakeSheetState(const qvo::ctx::c_ctx& ctx, STUB_sheet* sheet);
// For a drawing step: plays the command (0x702 set), sends the scene-changed notice, marks the
// workbook modified, moves a copy to the other list and updates the views (hint 23). False for
// any other record or when the sheet has no stub.
bool UndoDrawingCommand(CSDoc& doc, CSTable::SSUndoRedoBuff* record);
bool RedoDrawingCommand(CSDoc& doc, CSTable::SSUndoRedoBuff* record);

} // namespace calcdraw
