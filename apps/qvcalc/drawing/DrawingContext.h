// CSDrawingContext: the workbook's drawing-layer context (a level-3 root; every sheet's context
// is a level-4 sub-context of it), its signal bus, its drawing-object switch and the commands
// that bind loaded charts to their data once the drawings are read.
#pragma once

#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layout/SignalBus.h"

#include <memory>
#include <vector>

class CSWorkbook;
class CSDoc;

namespace qvo::impex {
class I_node_map;
}
namespace qvo::zoo::ole {
class I_client_item;
}

// A command run with the node map of a drawing load, then dropped.
class CSBaseDGSIECmd {
public:
    virtual ~CSBaseDGSIECmd();
    virtual int Execute(const qvo::ctx::c_ctx& ctx, qvo::impex::I_node_map* map) = 0;
};

// Commands in the reverse of their arrival (pushed at the head).
class CSDGSIECmdList {
public:
    void Push(std::unique_ptr<CSBaseDGSIECmd> command);
    // Runs every command with the map, newest first, and empties the list.
    void RunAll(const qvo::ctx::c_ctx& ctx, qvo::impex::I_node_map* map);
    void Clear() { m_commands.clear(); }
    const std::vector<std::unique_ptr<CSBaseDGSIECmd>>& Commands() const { return m_commands; }

private:
    std::vector<std::unique_ptr<CSBaseDGSIECmd>> m_commands; // head first
};

class CSDrawingContext {
public:
    explicit CSDrawingContext(CSWorkbook* workbook);
    ~CSDrawingContext();
    CSDrawingContext(const CSDrawingContext&) = delete;
    CSDrawingContext& operator=(const CSDrawingContext&) = delete;

    // The root context, the bus under 0x53, styles, late binding and the kinds' exports, the
    // resource manager and the user-interface units. Negative when the OLE kinds could not
    // register.
    qvo::result32 Setup();
    // A fresh stand-alone context; the bus is released.
    void Reset();

    qvo::ctx::c_ctx ctx = qvo::ctx::c_ctx::local();
    CSWorkbook* workbook = nullptr;
    qvo::TPtr<qvo::signals::I_bus> bus;
    // 1 shows drawing objects.
    DWORD objectSwitch = 1;
    CSDGSIECmdList commands;
    // The OLE client items of the workbook's drawing objects (inserted or loaded), destroyed
    // with the context.
    std::vector<qvo::zoo::ole::I_client_item*> items;
};

namespace calcdraw {
// A new client item owned by the workbook whose context ctx reaches; an item without owner
// (the caller destroys it) when ctx reaches none.
qvo::zoo::ole::I_client_item* CreateWorkbookClientItem(qvo::ctx::c_ctx ctx);
// An item that never became an object leaves its workbook and is destroyed; null does nothing.
void DiscardWorkbookClientItem(qvo::ctx::c_ctx ctx, qvo::zoo::ole::I_client_item* item);
// Ends in-place activation of the workbook's drawing items; true when one was active.
bool DeactivateWorkbookItems(CSWorkbook& workbook);
}

namespace calcdraw {

// Creates the workbook's drawing context once; false when one exists or the set-up failed
// (then none is kept).
bool CreateDrawingContext(CSWorkbook& workbook);
void DestroyDrawingContext(CSWorkbook& workbook);
// The holder, made on first need; null when it cannot be set up.
CSDrawingContext* GetDrawingHolder(CSWorkbook& workbook);
// A copy of the workbook's context; a stand-alone one when none can be made.
qvo::ctx::c_ctx GetDrawingContext(CSWorkbook& workbook);
// The workbook that owns the sheet, null for a sheet outside a workbook.
CSWorkbook* WorkbookOf(CSDoc& doc);
// The scene-changed notice to every sheet that has a stub, from the last sheet to the first.
void MarkAllScenesChanged(CSWorkbook& workbook, const qvo::ctx::c_ctx& ctx);
// Shapes, pictures and charts come from in-process servers that set-up registers; a
// configuration no installer has run on gets them from the modules beside the program. False
// when a module is missing or refuses, or the classes are still not there.
bool RegisterDrawingServersIfMissing();

} // namespace calcdraw
